#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/GeometryBase.h"

// The kernel's B-surface standard form as our interface hands it over:
// metres, vertices in u-major order, each (x, y, z) or, when rational,
// (x, y, z, w) with the coordinates multiplied by w.
struct SPKBSurfaceForm
{
    std::int32_t degreeU = 0, degreeV = 0;
    std::int32_t vertexCountU = 0, vertexCountV = 0;
    bool rational = false;
    std::vector<double> vertices;
    std::int32_t form = 0;
    std::vector<std::int32_t> multiplicitiesU, multiplicitiesV;
    std::vector<double> knotsU, knotsV;
    std::int32_t knotTypeU = 0, knotTypeV = 0;
    std::uint8_t periodicU = 0, periodicV = 0, closedU = 0, closedV = 0;
    std::int32_t selfIntersection = 0;
    std::int32_t convexity = 0;
};

// The B-curve standard form of an SP-curve's curve in (u, v): vertexDimension
// reals a vertex, u and v first, the weight third when rational.
struct SPKBCurveForm
{
    std::int32_t degree = 0;
    std::int32_t vertexCount = 0;
    std::int32_t vertexDimension = 2;
    bool rational = false;
    std::vector<double> vertices;
    std::int32_t form = 0;
    std::vector<std::int32_t> multiplicities;
    std::vector<double> knots;
    std::int32_t knotType = 0;
    std::uint8_t periodic = 0, closed = 0;
    std::int32_t selfIntersection = 0;
};

// The kernel's geometry copied into plain data holders: one surface class and
// one curve class cover every face, since the kernel hands out all geometry
// in B-spline form. Filled once by a loader, read through references later.
class CPKRationalBSplineSurface : public CGeometryBase
{
public:
    CPKRationalBSplineSurface() : CGeometryBase(kTypePKRationalBSplineSurface) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // Appends; the counts are copied as given and judged by the evaluator.
    void SetFromStandardForm(const SPKBSurfaceForm& form);

    std::int32_t degreeU = 0, degreeV = 0;
    std::int32_t vertexCountU = 0, vertexCountV = 0;
    // One row per u index, one value per v index; millimetres, divided by w.
    std::vector<std::vector<double>> x, y, z, w;
    std::vector<std::int32_t> multiplicitiesU, multiplicitiesV;
    std::vector<double> knotsU, knotsV;  // distinct values, unscaled
    std::int32_t form = 8700;
    std::int32_t knotTypeU = 8500, knotTypeV = 8500;
    std::uint8_t periodicU = 0, periodicV = 0, closedU = 0, closedV = 0;
    std::int32_t selfIntersection = 8550;
    std::int32_t convexity = 8600;
};

class CPKSPCurve : public CGeometryBase
{
public:
    CPKSPCurve() : CGeometryBase(kTypePKSPCurve) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void SetFromStandardForm(const SPKBCurveForm& form);

    CEntityKey surfaceKey = kNoEntity;  // left empty: the loop names the surface
    std::int32_t degree = 0;
    std::int32_t vertexCount = 0;
    std::vector<double> u, v;  // divided by the weight, unscaled
    std::vector<std::int32_t> multiplicities;
    std::vector<double> knots;
    std::vector<double> weights;
    std::int32_t form = 8650;
    std::int32_t knotType = 8500;
    std::uint8_t periodic = 0, closed = 0;
    std::int32_t selfIntersection = 8550;
};

class CPKBoundaryLoop : public CGeometryBase
{
public:
    CPKBoundaryLoop() : CGeometryBase(kTypePKBoundaryLoop) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;  // surface, then curves
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey surfaceKey = kNoEntity;
    std::vector<CEntityKey> curveKeys;  // in the kernel's order
};

class CPKTrimmedSurface : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 2;

    CPKTrimmedSurface() : CGeometryBase(kTypePKTrimmedSurface) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;  // surface, then loops
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // versions 1 and 2
    CEntityKey* GetKeyAddress() override { return &surfaceKey; }
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;
    bool IsReversed() override { return !orientation; }

    CEntityKey surfaceKey = kNoEntity;
    std::vector<CEntityKey> loopKeys;  // the first is the outer loop
    bool orientation = true;           // the face agrees with its surface
};
