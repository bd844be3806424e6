/*
 * Looks up each facet corner in an ordered map from point to list index and hands the three
 * indices to the strip builder.
 */
#include "Machining/StockModel/WeldedMeshCollector.h"

CWeldedMeshCollector::CWeldedMeshCollector(std::vector<Cxyz<float>>& points,
                                           std::vector<std::uint32_t>& strips)
    : Points(points), Strips(strips)
{
}

CWeldedMeshCollector::~CWeldedMeshCollector()
{
    // The caller's strip list must still be alive here, as the last strip is written to it.
    Finish();
}

void CWeldedMeshCollector::Finish()
{
    // A point added again after this gets a second list entry and a new index.
    PointMap.clear();
    Strips.Flush();
}

std::int32_t CWeldedMeshCollector::AddVertex(const Cxyz<float>& point)
{
    // The list size before the append is the new index: with 5 points held, a new point gets 5,
    // while a known one keeps its own.
    const auto [at, added] = PointMap.try_emplace(point, static_cast<std::int64_t>(Points.size()));
    if (added)
        Points.push_back(point);
    return static_cast<std::int32_t>(at->second);
}

void CWeldedMeshCollector::AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2,
                                       const Cxyz<float>& p3)
{
    const std::int32_t a = AddVertex(p1), b = AddVertex(p2), c = AddVertex(p3);
    if (p1 == p2 || p1 == p3 || p2 == p3)
        return;
    Strips.AddTriangleAnyRotation(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                                  static_cast<std::uint32_t>(c));
}
