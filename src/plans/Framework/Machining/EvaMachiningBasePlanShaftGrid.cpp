/*
 * Rasterises machining passes into a grid that keeps the lowest point per cell, then ranks the
 * covered cells for profiling. AllocateShaftGridCells must size the cells first, because CoverLine
 * ignores lines while the vector is smaller than the grid. CoverFragOnShaftGrid then breaks a frag
 * into straight edges and feeds them to CoverLine, and ShaftProfileCandidates reads the finished
 * cells. The steps share the cell vector, indexed as column + row * nx.
 */
#include "plans/Framework/Machining/EvaMachiningBasePlanShaftGrid.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/ToolBoxSet/ArcChords.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/Toolpath/FragIterator.h"

namespace {
// Bytes a cell needs, record and bookkeeping, when the budget is judged.
constexpr std::uint64_t kBytesPerCell = 13;

// The parameter interval [first, last] of the line p..q (along one
// coordinate) inside [lower, upper].
std::pair<double, double> IntervalInside(double p, double q, double lower, double upper)
{
    // Divides by q - p, so callers must handle p == q themselves. For p = 0, q = 10 and bounds
    // 4..6 the result is 0.4..0.6; with p = 10, q = 0 it is again 0.4..0.6, as the tests follow
    // the direction of travel.
    const auto at = [&](double bound) { return (bound - p) / (q - p); };
    double first = 0, last = 1;
    if (p < lower)
        first = at(lower);
    else if (p > upper)
        first = at(upper);
    if (q > upper)
        last = at(upper);
    else if (q < lower)
        last = at(lower);
    return {first, last};
}

std::pair<std::int32_t, std::int32_t> ClampedRange(std::int32_t a, std::int32_t b,
                                                   std::int32_t count)
{
    if (a > b)
        std::swap(a, b);
    // Needs count >= 1, since std::clamp requires its low bound not to exceed the high one;
    // CoverLine returns early on an empty grid. Indices beyond the grid land in its border cells.
    return {std::clamp(a, 0, count - 1), std::clamp(b, 0, count - 1)};
}

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
}  // namespace

void BoxLineCover::CoverLine(Cxyz<float> p, Cxyz<float> q)
{
    if (m_grid.nx <= 0 || m_grid.ny <= 0 || m_cells.size() < static_cast<std::size_t>(m_grid.count))
        return;
    const auto lower = [](const Cxyz<float>& a, const Cxyz<float>& b) {
        if (a.z != b.z)
            return a.z < b.z;
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    };
    // From here z does not fall from p to q, so the point where the line enters a cell is also its
    // lowest point there. Ties on z are broken by y, then x, so a segment gives the same points
    // whichever end is passed first.
    if (lower(q, p))
        std::swap(p, q);

    const auto [firstColumn, lastColumn] =
        ClampedRange(m_grid.CellX(p.x), m_grid.CellX(q.x), m_grid.nx);
    for (std::int32_t i = firstColumn; i <= lastColumn; ++i) {
        // A line of constant x lies in one column for its whole length, and computing its interval
        // would divide by zero.
        const auto [f, e] =
            p.x == q.x ? std::pair<double, double>{0, 1}
                       : IntervalInside(p.x, q.x, m_grid.xBounds[i], m_grid.xBounds[i + 1]);
        const double yLow = std::min(p.y, q.y), yHigh = std::max(p.y, q.y);
        // The clamp keeps rounding in the interpolation from pushing y past the line's ends and so
        // into a row it never reaches.
        const auto yAt = [&](double t) {
            return p.y == q.y ? static_cast<double>(p.y)
                              : std::clamp(p.y + t * (q.y - p.y), yLow, yHigh);
        };
        const auto [firstRow, lastRow] =
            ClampedRange(m_grid.CellY(yAt(f)), m_grid.CellY(yAt(e)), m_grid.ny);
        for (std::int32_t j = firstRow; j <= lastRow; ++j) {
            const double d =
                p.y == q.y
                    ? 0.0
                    : IntervalInside(p.y, q.y, m_grid.yBounds[j], m_grid.yBounds[j + 1]).first;
            // The line is inside the cell once it has entered both the column and the row, hence
            // the later of the two. From (0,0,0) to (10,5,10) with cells of 5, column 1 gives f =
            // 0.5 and row 0 gives d = 0, so the point is (5, 2.5, 5).
            const double t = std::max(f, d);
            SShaftProfileCell point;
            if (p.x == q.x && p.y == q.y) {
                point.x = p.x;
                point.y = p.y;
            } else {
                point.x = static_cast<float>(p.x + t * (q.x - p.x));
                point.y = static_cast<float>(p.y + t * (q.y - p.y));
            }
            point.z = p.z == q.z ? p.z : static_cast<float>(p.z + t * (q.z - p.z));
            point.covered = 1;
            SShaftProfileCell& cell = m_cells[static_cast<std::size_t>(i + j * m_grid.nx)];
            // The covered flag is tested first because an untouched cell holds z = 0, which is not
            // a height. On equal z the earlier point stays.
            if (!cell.covered || cell.z > point.z)
                cell = point;
        }
    }
}

void CoverFragOnShaftGrid(const CFragQueries& frag, BoxTranslate<BoxLineCover>& cover,
                          const Quaternion& rotation)
{
    const Quaternion* turn = IsIdentityQuaternion(rotation) ? nullptr : &rotation;
    const auto edge = [&](const Cxyz<double>& a, const Cxyz<double>& b) {
        cover.CoverLine(ToFloat(a), ToFloat(b));
    };
    CFragIterator walk(frag, false);
    do {
        // In a do-while, continue jumps to the condition, so walk.Next() still runs and the walk
        // moves on.
        if (!walk.loaded)
            continue;
        if (IsHelicalKind(walk.kind))
            ForEachFlatArcChord(walk.IsHelixSegment(), walk.start, walk.centre, walk.end,
                                cover.ChordTolerance(), turn, edge);
        else if (IsVerticalArcKind(walk.kind))
            ForEachVerticalArcChord(walk.IsVerticalArcOfKind6(), walk.start, walk.centre, walk.end,
                                    cover.ChordTolerance(), turn, edge);
        else if (IsLineKind(walk.kind))
            edge(TurnedPoint(walk.start, turn), TurnedPoint(walk.end, turn));
    } while (walk.Next());
}

void AllocateShaftGridCells(const CBoxGrid& grid, std::vector<SShaftProfileCell>& cells)
{
    // A negative count would turn into a huge unsigned number and fail the budget test, so it is
    // treated as zero.
    const std::uint64_t count = grid.count > 0 ? static_cast<std::uint64_t>(grid.count) : 0;
    if (ToolBoxSetMemoryBudget() < kBytesPerCell * count)
        throw CPlanAbortException(kMsgTerminatedShortOfMemory);
    cells.assign(count, SShaftProfileCell{});
}

std::vector<std::int32_t> ShaftProfileCandidates(const CBoxGrid& grid,
                                                 const std::vector<SShaftProfileCell>& cells)
{
    std::vector<std::pair<float, std::int32_t>> keyed;
    if (cells.size() < static_cast<std::size_t>(std::max(grid.count, 0)))
        return {};
    const auto cellAt = [&](std::int32_t i, std::int32_t j) -> const SShaftProfileCell& {
        return cells[static_cast<std::size_t>(i + j * grid.nx)];
    };
    for (std::int32_t i = 0; i < grid.nx; ++i)
        for (std::int32_t j = 0; j < grid.ny; ++j) {
            const SShaftProfileCell& cell = cellAt(i, j);
            if (!cell.covered)
                continue;
            // Starting from the cell's own height keeps the key at or below zero: z = -5 beside a
            // highest neighbour of 3 gives -8, a local peak gives 0. Uncovered neighbours are left
            // out, as their zero is no height.
            float top = cell.z;
            for (std::int32_t ii = std::max(i - 1, 0); ii <= std::min(i + 1, grid.nx - 1); ++ii)
                for (std::int32_t jj = std::max(j - 1, 0); jj <= std::min(j + 1, grid.ny - 1); ++jj)
                    if (cellAt(ii, jj).covered)
                        top = std::max(top, cellAt(ii, jj).z);
            keyed.emplace_back(cell.z - top, i + j * grid.nx);
        }
    // Ascending order puts the most negative key first, and the pair's second member settles ties,
    // so the order is repeatable.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::int32_t> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed)
        order.push_back(entry.second);
    return order;
}
