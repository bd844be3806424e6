#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Display/EvaTessBase.h"
#include "Machining/StockModel/StockModel.h"
#include "Display/EvaTessRawSurface.h"
#include "Display/EvaTriangulatedSurface.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TriangulatedSurface.h"

// The facet walk shared by every facet visitor, instantiated per visitor
// type: a visitor V has AddFacet(p1, p2, p3, rotation or null), the rotation
// being that of an area whose points are not prepared. The walk runs on the
// caller's thread and keeps no state of its own.

inline constexpr std::int32_t kTypeTessUntrimmedSurface = 5030;
inline constexpr std::int32_t kTypeTessTrimmedSurface = 5032;
inline constexpr std::int32_t kTypeTessBadTrimmedSurface = 5042;
inline constexpr std::int32_t kTypeTessUntrimmedQuadSurface = 5043;
inline constexpr std::int32_t kTypeTessUntrimmedTriaSurface = 5044;

// An area of a type no walk knows: "Unspecified exception." from the walk.
[[noreturn]] void ThrowUnknownAreaKind();

// A facet point as a visitor takes it: rotated in double and rounded to
// float when a rotation other than the identity (w exactly 1) is given,
// else unchanged.
Cxyz<float> RotateFacetPoint(const Cxyz<float>& p, const Quaternion* rotation);

// Every triangle of every strip of an area's entity, from the area's
// prepared points when it has them (no rotation then), else from the
// entity's own with the area's rotation. Without strips, triples of
// consecutive points when the area kind takes its points so.
template <class V>
void VisitAreaFacets(V& visitor, const EvaTessArea& area,
                     const std::vector<Cxyz<float>>& entityPoints,
                     const std::vector<FacetGroup>& strips, bool triplesWithoutStrips)
{
    const bool prepared = area.HasPreparedPoints();
    const Cxyz<float>* points = prepared ? area.GetActiveVertices() : entityPoints.data();
    const std::size_t count = prepared ? area.GetActiveVertexCount() : entityPoints.size();
    const Quaternion* rotation = !prepared && area.HasRotation() ? &area.GetRotation() : nullptr;
    if (strips.empty() && triplesWithoutStrips) {
        for (std::size_t i = 0; i + 2 < count; i += 3)
            visitor.AddFacet(points[i], points[i + 1], points[i + 2], rotation);
        return;
    }
    for (const FacetGroup& strip : strips)
        ForEachFacetTriangle(strip.indexWords, count,
                             [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                 visitor.AddFacet(points[a], points[b], points[c], rotation);
                             });
}

// Placeholder: the untrimmed and trimmed surface evaluators and the stock
// model evaluator are missing, so no area of those kinds can be walked.
[[noreturn]] void VisitUnbuiltAreaKind(std::int32_t type);

// Hands every facet of the area to the visitor, with no box test. A null
// area and a surface collection give nothing.
template <class V> void VisitTessAreaTriangles(V& visitor, EvaTessBase* area)
{
    if (!area)
        return;
    switch (const std::int32_t type = area->GetEntityType()) {
    case kTypeTriangulatedSurface:
    case kTypeBadTriangulatedSurface:
        if (const auto* surface = dynamic_cast<const EvaTriangulatedSurface*>(area))
            VisitAreaFacets(visitor, *surface, surface->GetSurface().vertices,
                            surface->GetSurface().facetGroups, false);
        return;
    case kTypeTessStereoLithographySurface:
    case kTypeTessRawSurface:
        if (const auto* mesh = dynamic_cast<const EvaTessRawSurface*>(area))
            VisitAreaFacets(visitor, *mesh, mesh->GetMesh().vertices, mesh->GetMesh().facetGroups,
                            true);
        return;
    case kTypeTessSurfaceCollection:
        return;
    case kTypeTessUntrimmedSurface:
    case kTypeTessUntrimmedQuadSurface:
    case kTypeTessUntrimmedTriaSurface:
    case kTypeTessTrimmedSurface:
    case kTypeTessBadTrimmedSurface:
    case kTypeStockModel:
        VisitUnbuiltAreaKind(type);
    default:
        ThrowUnknownAreaKind();
    }
}
