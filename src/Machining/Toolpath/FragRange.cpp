/*
 * Puts positions in order along a stretch of toolpath. A comparison starts from grid order and is
 * then adjusted for a closed seam and a reversed direction. With a frag, the closed flag,
 * direction and walk start come from it; without one they come from the current grid or run
 * forwards. The points and the grid compared are the range's own in both cases.
 */
#include "Machining/Toolpath/FragRange.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"

namespace {

// A range whose current index lies outside its grids is a broken record; no
// query may read past the list for it.
const FGridC& CurrentGrid(const SFragRange& range)
{
    if (range.gridIndex >= range.grids.size())
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return range.grids[range.gridIndex];
}
}  // namespace

bool SFragRange::IsClosed() const
{
    if (frag != nullptr)
        return frag->GetFrag().closed;
    return CurrentGrid(*this).closed;
}

bool SFragRange::Direction() const
{
    return frag != nullptr && frag->GetFrag().reversed;
}

std::int64_t SFragRange::SeamIndex(const std::vector<FragPositionPair>& pairs) const
{
    if (!CurrentGrid(*this).closed)
        return -1;
    const std::size_t n = pairs.size();
    std::int64_t seam = -1;
    // The last round wraps to pair 0. For pieces at grid indices 5-7, 8-9 and 1-3 on a forward
    // range, 1 lies before 9, so the result is 2. With no pairs the loop does not run and -1
    // stands.
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t a = i < n ? i : 0;
        if (FragPositionLess(*this, pairs[a].first, pairs[i - 1].second))
            seam = static_cast<std::int64_t>(a);
    }
    return seam;
}

FragPosition SFragRange::WalkStart() const
{
    if (frag != nullptr)
        return frag->GetFragStartPosition();
    FGridC grid = CurrentGrid(*this);
    // Index 0 is provisional: an empty grid returns it with the point at the origin, otherwise the
    // first point is filled in and the index normalised.
    FragPosition start{0, {}, FragPosition::kStart};
    if (grid.count == 0)
        return start;
    const Cxyz<float> p = points.Point(GetGridPoint(grid, 0).PointIndex());
    start.point = {p.x, p.y, p.z};
    CTessLinearBase::NormalizePositionIndex(start, grid);
    return start;
}

bool FragPositionLess(const SFragRange& range, const FragPosition& a, const FragPosition& b)
{
    return GridPositionLess(range.points, CurrentGrid(range), range.IsClosed(), range.Direction(),
                            range.WalkStart(), a, b);
}

bool GridPositionLess(const FMsArray& points, FGridC grid, bool closed, bool reversed,
                      const FragPosition& seamStart, const FragPosition& a, const FragPosition& b)
{
    // A smaller index settles the order at once; an equal or larger one is left to
    // CompareGridPositions.
    bool r = a.index < b.index;
    if (!r)
        r = CompareGridPositions(a, b, points, grid);
    // Has to come before the reversal below, which would otherwise turn round the order of the two
    // seam positions.
    if (closed && AreSeamEquivalent(a, b) && !AreSeamEquivalent(a, seamStart))
        return r;
    return reversed ? !r : r;
}
