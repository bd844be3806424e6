/*
 * Hands the segments of a tool box set's walk to the machining kernels, narrowing the coordinates
 * to single precision on the way. The drop, shaft and side profile visitors hold only a reference
 * to their kernel, so results gather there and the kernel must outlive the walk.
 * HorizontalLevelCollector instead keeps its own counts and height lists, which grow over the walk
 * and depend on the order of the segments.
 */
#include "Machining/ToolBoxSet/KernelSegmentVisitors.h"

#include <cmath>
#include <limits>

#include "Machining/BoxSet/ShaftProfiler.h"
#include "Machining/BoxSet/ToolDropPos.h"
#include "Machining/Fibre/SideProfileSegment.h"

namespace {
// The drop, shaft and side profiles take an arc as its chord: their reach
// tests are built on straight edges and the arcs they meet are small.
constexpr double kNoChordTolerance = -1;
}  // namespace

void SDropSegmentVisitor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                               const SSegmentTag&)
{
    drop.DropOnEdge(ToFloatPoint(start), ToFloatPoint(end), 0);
}

void SDropSegmentVisitor::Helix(bool clockwise, const Cxyz<double>& start,
                                const Cxyz<double>& centre, const Cxyz<double>& end,
                                const SSegmentTag& tag)
{
    // The negative tolerance asks for no subdivision, so the callback gets the single chord from
    // start to end and the arc's bulge is left out.
    ForEachFlatArcChord(clockwise, start, centre, end, kNoChordTolerance, tag.rotation,
                        [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                            drop.DropOnEdge(ToFloatPoint(a), ToFloatPoint(b), 0);
                        });
}

void SDropSegmentVisitor::Vertex(const Cxyz<double>& point)
{
    drop.DropOnVertex(ToFloatPoint(point), 0, 0);
}

bool SDropSegmentVisitor::AcceptsFrag(const FloatBox& range) const
{
    return drop.AreaInReach(range);
}

void SShaftSegmentVisitor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                const SSegmentTag&)
{
    profiler.AddEdgeDistances(ToFloatPoint(start), ToFloatPoint(end));
}

void SShaftSegmentVisitor::Helix(bool clockwise, const Cxyz<double>& start,
                                 const Cxyz<double>& centre, const Cxyz<double>& end,
                                 const SSegmentTag& tag)
{
    ForEachFlatArcChord(clockwise, start, centre, end, kNoChordTolerance, tag.rotation,
                        [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                            profiler.AddEdgeDistances(ToFloatPoint(a), ToFloatPoint(b));
                        });
}

// The height picks the band and the horizontal distance from the profiler's axis is recorded in
// it. With a base of 10 and slices of 1, a point at 12.5 falls into band 2.
void SShaftSegmentVisitor::Vertex(const Cxyz<double>& point)
{
    // The band is taken before anything is converted: a NaN, or a height
    // beyond 32-bit bands, never reaches an integer.
    const double band = std::floor((point.z - profiler.BaseZ) / profiler.SliceHeight);
    // Written as a negated range so that NaN, which fails both comparisons, is turned away too.
    // The floor matters below the base: -0.1 becomes -1 and is dropped, where a plain cast would
    // make it band 0.
    if (!(band >= 0 && band <= std::numeric_limits<std::int32_t>::max()))
        return;
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    profiler.RecordDistance(static_cast<std::int32_t>(band),
                            std::hypot(px - profiler.X, py - profiler.Y), true);
}

bool SShaftSegmentVisitor::AcceptsFrag(const FloatBox& range) const
{
    return profiler.AreaInReach(range, CShaftProfiler::kOffStockGrid);
}

void SSideProfileSegmentVisitor::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                      const SSegmentTag&)
{
    profile.AddEdge(ToFloatPoint(start), ToFloatPoint(end));
}

void SSideProfileSegmentVisitor::Helix(bool clockwise, const Cxyz<double>& start,
                                       const Cxyz<double>& centre, const Cxyz<double>& end,
                                       const SSegmentTag& tag)
{
    ForEachFlatArcChord(clockwise, start, centre, end, kNoChordTolerance, tag.rotation,
                        [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                            profile.AddEdge(ToFloatPoint(a), ToFloatPoint(b));
                        });
}

bool SSideProfileSegmentVisitor::AcceptsFrag(const FloatBox& range) const
{
    return profile.AreaInReach(range);
}

HorizontalLevelCollector::HorizontalLevelCollector(float low, float high, float heightOffset)
    : lowest(low), highest(high), offset(heightOffset)
{
}

void HorizontalLevelCollector::Count(double startZ, double endZ)
{
    // Levelness is judged in single precision: ends at 5 and 5.00000001 both round to 5 and count
    // as level.
    const auto z0 = static_cast<float>(startZ);
    const auto z1 = static_cast<float>(endZ);
    ++segmentCount;
    if (z0 != z1) {
        ++nonHorizontalCount;
        return;
    }
    // Only the last recorded height is compared, so levels 5, 5, 3, 5 record 5, 3, 5 and a height
    // can recur in the lists. The flag is needed because lastHeight starts at 0, and a first level
    // at 0 would otherwise pass for a repeat.
    if (levelRecorded && z0 == lastHeight)
        return;
    // Both limits are inclusive. A level outside them leaves lastHeight alone, so returning from
    // it to the last recorded height adds nothing.
    if (z0 >= lowest && z0 <= highest) {
        lastHeight = z0;
        // Both lists grow together, so equal indices belong to the same level as long as neither
        // is reordered alone.
        heights.push_back(z0);
        offsetHeights.push_back(z0 + offset);
        levelRecorded = true;
    }
}

void HorizontalLevelCollector::Line(const Cxyz<double>& start, const Cxyz<double>& end,
                                    const SSegmentTag&)
{
    Count(start.z, end.z);
}

void HorizontalLevelCollector::Helix(bool, const Cxyz<double>& start, const Cxyz<double>&,
                                     const Cxyz<double>& end, const SSegmentTag&)
{
    Count(start.z, end.z);
}

void HorizontalLevelCollector::VerticalArc(bool, const Cxyz<double>& start, const Cxyz<double>&,
                                           const Cxyz<double>& end, const SSegmentTag&)
{
    // Does not go through Count, because an arc in a vertical plane leaves its end height in
    // between: even with equal ends it must not record a level.
    ++segmentCount;
    if (static_cast<float>(start.z) != static_cast<float>(end.z))
        ++nonHorizontalCount;
}
