#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Geometry/GridC.h"
#include "Tessellation/TriangulatedSurface.h"

// A parameter range (min, max); unset it holds the float sentinels of an
// empty box as doubles.
using ParameterRange = std::pair<double, double>;
ParameterRange EmptyParameterRange();
// Minimum, then maximum, as doubles.
void WriteParameterRange(EntityArchive& archive, const ParameterRange& range);
void ReadParameterRange(EntityArchive& archive, ParameterRange& range);

// One trimming curve as grids of point codes over the surface's vertices
// (and, index for index, over their parameters).
using TrimCurveGrids = std::vector<GridC>;

// A triangulated surface that also keeps what the triangulator knew in the
// surface's parameter space: the parameters of every vertex, the facets of
// the untrimmed rectangle and of the classes it set apart, the trimming
// curves and the parameter ranges. Only the inherited facet groups take part
// in bounds, transformed copies and 3D point visits; the rest serves the
// parameter-space plan and displays. Filled once under a write reference.
class CFullTriangulatedSurface : public CTriangulatedSurface
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CFullTriangulatedSurface();

    void Save(EntityArchive& archive) override;
    // Version 1 has no plan key; any other than 1 and 2 raises 5712.
    void Load(EntityArchive& archive) override;

    std::vector<std::pair<double, double>> vertexParameters;  // (u, v) per vertex
    std::vector<FacetGroup> untrimmedFacetGroups;
    // Class 2 only when the writer reversed the orientation; otherwise those
    // facets are part of facetGroups and this stays without facets.
    std::vector<FacetGroup> class2FacetGroups;
    std::vector<FacetGroup> class0FacetGroups;
    std::vector<TrimCurveGrids> trimCurveGrids;
    ParameterRange uRange;
    ParameterRange vRange;
    CEntityKey planKey = kNoEntity;  // the tessellation plan that made it
    bool hasClass2Facets = false;
};

// Counts in 8 bytes (read from 8 or 4), bounded by the bytes left (5709).
void WriteTrimCurveGrids(EntityArchive& archive, const std::vector<TrimCurveGrids>& curves);
void ReadTrimCurveGrids(EntityArchive& archive, std::vector<TrimCurveGrids>& curves);

// The untrimmed parameter rectangle of a full surface, as a light view that
// names the full surface. Its source and work-plane keys are those of the
// surface it was made from; its own box stays empty. Reports the full
// surface as a reference, so that a reference walk keeps it.
class CUntrimmedTriangulatedSurface : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CUntrimmedTriangulatedSurface() : CTessGeometryBase(kTypeUntrimmedTriangulatedSurface) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712

    CEntityKey fullSurfaceKey = kNoEntity;
};

// One trimming curve of a full surface, as a light view that names the
// surface and the curve's index among its trim curve grids. Reports the full
// surface as a reference.
class CTriangulatedSurfacePCurve : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CTriangulatedSurfacePCurve() : CTessGeometryBase(kTypeTriangulatedSurfacePCurve) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712

    CEntityKey fullSurfaceKey = kNoEntity;
    std::int32_t curveIndex = 0;  // checked by the evaluator, not on reading
};
