#pragma once
#include <cstdint>
#include <span>

#include "Display/EvaTessArea.h"
#include "Display/EvaTriangulatedSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/FullTriangulatedSurface.h"

// The display modes of the parameter-space views.
inline constexpr std::int32_t kModeTrimCurve3D = 4;
inline constexpr std::int32_t kModeParameterEdges = 8;
inline constexpr std::int32_t kModeParameterArrows = 9;
inline constexpr std::int32_t kModeParameterEdgesAlso = 10;
inline constexpr std::int32_t kModeParameterInspection = 16;

// The evaluator of a full triangulated surface: a triangulated surface's in
// 3D, and in the parameter-space modes its facets, run kind by run kind, and
// the facets the triangulator set apart, over the vertex parameters. Holds
// the surface for reading for its life; one thread.
class EvaFullTriangulatedSurface : public EvaTriangulatedSurface
{
public:
    // An entity that is not a full triangulated surface raises 5726.
    EvaFullTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                               const Quaternion& rotation, std::int32_t depth);
    EvaFullTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                               std::int32_t primaryMode, std::int32_t secondaryMode,
                               std::int32_t depth);

    void Draw(CTessDisplayDrawBase& context, float scale) override;
    void VisitPoints(CPointVisitor& visitor) override;

private:
    const CFullTriangulatedSurface* m_full = nullptr;
};

// The evaluator of the untrimmed view of a full surface: the facets of the
// untrimmed parameter rectangle, with the parameter grid in inspection mode.
// Holds the view and its full surface for reading for its life; one thread.
class EvaUntrimmedTriangulatedSurface : public EvaTessArea
{
public:
    // A full surface key of none raises 5718, one naming another class 5726.
    EvaUntrimmedTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                                    const Quaternion& rotation, std::int32_t depth);
    EvaUntrimmedTriangulatedSurface(CEntityDatabase& database, const CEntityKey& key,
                                    std::int32_t primaryMode, std::int32_t secondaryMode,
                                    std::int32_t depth);

    void Draw(CTessDisplayDrawBase& context, float scale) override;
    void VisitPoints(CPointVisitor& visitor) override;
    // Nothing to prepare: its 3D facet drawing finds no active vertices.
    void PrepareVertices() override {}
    // The full surface's edges: its facet groups over its vertices (in the
    // view), not the untrimmed groups.
    void DrawEdges(CTessDisplayDrawBase& context, bool silhouettes, bool lift,
                   const Cxyz<float>& viewDirection) override;
    // The full surface's facet triangles, which the edge table is built of.
    void AddAllTriangles() override;

private:
    void HoldFullSurface();

    CEntityHolderR<CFullTriangulatedSurface> m_full;
};

// The evaluator of one trimming curve of a full surface: its grids over the
// surface's vertices in mode 4, over the vertex parameters otherwise. Holds
// the curve and its full surface for reading for its life; one thread.
class EvaTriangulatedSurfacePCurve : public EvaTessBase
{
public:
    // A full surface key of none raises 5718, one naming another class 5726,
    // a curve index outside the surface's trim curves "Bad input data.".
    EvaTriangulatedSurfacePCurve(CEntityDatabase& database, const CEntityKey& key,
                                 const Quaternion& rotation, std::int32_t depth);
    EvaTriangulatedSurfacePCurve(CEntityDatabase& database, const CEntityKey& key,
                                 std::int32_t primaryMode, std::int32_t secondaryMode,
                                 std::int32_t depth);

    void Draw(CTessDisplayDrawBase& context, float scale) override;
    void VisitPoints(CPointVisitor& visitor) override;

private:
    void HoldFullSurface();
    const TrimCurveGrids& Grids() const;

    CEntityHolderR<CFullTriangulatedSurface> m_full;
};

// The factory's creators of the full surface and its two views.
std::span<const SEvaluatorCreatorRow> FullTriangulatedSurfaceEvaluatorCreators();
