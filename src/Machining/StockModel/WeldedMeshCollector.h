#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/StripBuilder.h"

// Exact order of points without tolerance: points that differ in the last
// bit of a coordinate stay apart, +0.0 and -0.0 are one. A coordinate that is
// not a number orders before everything in x, as comparisons answer.
struct PointLessExact
{
    bool operator()(const Cxyz<float>& l, const Cxyz<float>& r) const
    {
        if (l.x < r.x)
            return true;
        if (l.x > r.x)
            return false;
        return r.y > l.y || (l.y == r.y && r.z > l.z);
    }
};

// Merges loose facets into an indexed mesh: every distinct point is appended
// once to the caller's list, and every triangle with three distinct corners
// goes by index to a strip builder. Destruction flushes the last strip. One
// thread: the one that runs the plan.
class CWeldedMeshCollector
{
public:
    CWeldedMeshCollector(std::vector<Cxyz<float>>& points, std::vector<std::uint32_t>& strips);
    ~CWeldedMeshCollector();
    CWeldedMeshCollector(const CWeldedMeshCollector&) = delete;
    CWeldedMeshCollector& operator=(const CWeldedMeshCollector&) = delete;

    std::int32_t AddVertex(const Cxyz<float>& point);
    // A facet with two equal corners adds its points and no triangle.
    void AddTriangle(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3);
    // Writes out the last strip and empties the map; the points stay.
    void Finish();

private:
    std::vector<Cxyz<float>>& Points;
    StripBuilder Strips;
    std::map<Cxyz<float>, std::int64_t, PointLessExact> PointMap;
};
