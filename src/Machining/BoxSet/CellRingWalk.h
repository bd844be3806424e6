#pragma once
#include <algorithm>
#include <array>
#include <cstdlib>
#include <concepts>
#include <cstdint>
#include <utility>

#include "Core/HeapContainers.h"
#include "Machining/BoxSet/BoxGrid.h"

// The ring walk of the cell kernels (drop cutter, side profile, shaft
// profile): from a home cell outwards, ring k = 1, 2, ... until every side
// is closed, each ring's sides in the order row +k, row -k, column -k,
// column +k. A kernel takes part through a visitor:
//   ProfileHeight(d2)  the height of its profile above its base at squared
//                      distance d2 from the axis, -1 out of reach (the
//                      visitor applies its own radius limit)
//   ThresholdBase()    what the profile height is raised by; the drop's rises
//                      while it finds contacts, so it is read at every test
//   VisitCell(cell, h) the cell's lists above h + ThresholdBase()
// and may add
//   PassesBelow(cell, d2)  true when nothing in the cell at squared distance
//                      d2 can matter, found without the profile height:
//                      the walk then steps on without it; false out of reach
// Nothing at or below a cell's threshold (profile height plus base) can
// matter, so a side closes as soon as the set's top is below it, and a cell
// whose top plus the margin is below its threshold lets the walk jump its
// whole skip run: the profile only rises with distance.

// Search flags: the side of a ring that left the grid while still in reach,
// a stock model's grid missed by the axis, a cell in reach off the grid.
inline constexpr std::uint32_t kRingLeftMinusX = 0x1;
inline constexpr std::uint32_t kRingLeftPlusX = 0x10;
inline constexpr std::uint32_t kRingLeftMinusY = 0x100;
inline constexpr std::uint32_t kRingLeftPlusY = 0x1000;
inline constexpr std::uint32_t kRingStockGridMissed = 0x11111;
inline constexpr std::uint32_t kRingCellOffGrid = 0x100000;

template <class V>
concept CellRingVisitor = requires(V& v, double d2, std::int32_t cell)
{
    {
        v.ProfileHeight(d2)
        } -> std::convertible_to<double>;
    {
        v.ThresholdBase()
        } -> std::convertible_to<double>;
    v.VisitCell(cell, d2);
};

template <class V>
concept CellRingPassTest = requires(V& v, double d2, std::int32_t cell)
{
    {
        v.PassesBelow(cell, d2)
        } -> std::convertible_to<bool>;
};

// What the walk reads of a cell structure: the grid's boundaries, the cell
// tops with their margin, the skip runs (+x, -x, +y, -y; null when the set
// keeps none) and the set's top height.
struct SCellRingGrid
{
    const CBoxGrid* grid = nullptr;
    const float* cellTops = nullptr;
    const std::array<std::int32_t, 4>* skipRuns = nullptr;
    float topMargin = 0;
    double top = 0;
};

namespace cell_ring_walk {
// The squared distance from a coordinate to the nearest boundary of the cell
// at offset from the home cell; 0 for the home line. Off the grid the grid's
// edge stands in for the missing boundary: exact for the first line outside,
// never farther than the true one beyond.
inline double AcrossSquared(const TArray<double>& bounds, std::int32_t lines, std::int32_t home,
                            std::int32_t offset, double at)
{
    if (offset == 0)
        return 0;
    const std::int32_t line = home + offset;
    const std::int32_t edge = std::clamp(offset > 0 ? line : line + 1, 0, lines);
    const double d = bounds[static_cast<std::size_t>(edge)] - at;
    return offset > 0 ? (d > 0 ? d * d : 0) : (d < 0 ? d * d : 0);
}
}  // namespace cell_ring_walk

// The rings around (column, row), which must lie on the grid; the home cell
// is the caller's. Flags gather the sides and cells that left the grid in
// reach; the caller's fallback must then cover what the grid did not.
template <CellRingVisitor V>
void WalkCellRings(const SCellRingGrid& set, std::int32_t column, std::int32_t row, double x,
                   double y, V& visitor, std::uint32_t& flags)
{
    using cell_ring_walk::AcrossSquared;
    const CBoxGrid& g = *set.grid;
    const auto inReach = [&](double h) {
        return h != -1 && !(set.top < h + visitor.ThresholdBase());
    };
    const auto lowCell = [&](std::int32_t cell, double h) {
        return set.skipRuns != nullptr &&
               set.cellTops[cell] + set.topMargin < h + visitor.ThresholdBase();
    };
    // A side of ring k: along x for a row side (sideRow fixed), along y for a
    // column side; the run index of the + direction, then of the - one.
    const auto walkSide = [&](bool rowSide, std::int32_t k, std::int32_t sign, std::uint32_t flag,
                              bool& closed) {
        const std::int32_t sc = rowSide ? column : column + sign * k;
        const std::int32_t sr = rowSide ? row + sign * k : row;
        const double across = rowSide ? AcrossSquared(g.yBounds, g.ny, row, sign * k, y)
                                      : AcrossSquared(g.xBounds, g.nx, column, sign * k, x);
        const double hMiddle = visitor.ProfileHeight(across);
        if (!inReach(hMiddle)) {
            closed = true;
            return;
        }
        if (sc < 0 || sc >= g.nx || sr < 0 || sr >= g.ny) {
            flags |= flag;
            closed = true;
            return;
        }
        const std::int32_t middle = sc + sr * g.nx;
        visitor.VisitCell(middle, hMiddle);
        const bool middleLow = lowCell(middle, hMiddle);
        const std::int32_t last = rowSide ? k - 1 : k;
        const int runPlus = rowSide ? 0 : 2;
        for (const std::int32_t dir : {1, -1}) {
            const int run = dir > 0 ? runPlus : runPlus + 1;
            std::int32_t step = middleLow ? set.skipRuns[middle][run] : 1;
            for (std::int32_t off = std::max(step, 1); off <= last;) {
                const std::int32_t c = rowSide ? sc + dir * off : sc;
                const std::int32_t r = rowSide ? sr : sr + dir * off;
                const double d2 =
                    rowSide ? across + AcrossSquared(g.xBounds, g.nx, column, dir * off, x)
                            : across + AcrossSquared(g.yBounds, g.ny, row, dir * off, y);
                const bool onGrid = c >= 0 && c < g.nx && r >= 0 && r < g.ny;
                // A cell passed over this way is one the visit would leave
                // untouched, and the profile only rises farther out: the
                // side's end, in reach or off the grid, is found as before.
                if constexpr (CellRingPassTest<V>) {
                    if (onGrid && visitor.PassesBelow(c + r * g.nx, d2)) {
                        ++off;
                        continue;
                    }
                }
                const double h = visitor.ProfileHeight(d2);
                if (!inReach(h))
                    break;
                if (!onGrid) {
                    flags |= kRingCellOffGrid;
                    break;
                }
                const std::int32_t cell = c + r * g.nx;
                visitor.VisitCell(cell, h);
                step = lowCell(cell, h) ? set.skipRuns[cell][run] : 1;
                off += std::max(step, 1);
            }
        }
    };
    std::array<bool, 4> closed{};  // row +k, row -k, column -k, column +k
    for (std::int32_t k = 1; !(closed[0] && closed[1] && closed[2] && closed[3]); ++k) {
        if (!closed[0])
            walkSide(true, k, 1, kRingLeftPlusY, closed[0]);
        if (!closed[1])
            walkSide(true, k, -1, kRingLeftMinusY, closed[1]);
        if (!closed[2])
            walkSide(false, k, -1, kRingLeftMinusX, closed[2]);
        if (!closed[3])
            walkSide(false, k, 1, kRingLeftPlusX, closed[3]);
    }
}

// A cell of a window about a home cell: its index less the home cell's,
// and its column and row offsets plus the window's half-widths, which index
// the window's tables of columns and rows.
struct SCellRingStep
{
    std::int32_t cell;
    std::uint8_t column;
    std::uint8_t row;
};

// The cells of a window of columns and rows either side of a home cell, in
// the order WalkCellRings meets them: ring by ring, each ring's sides in
// turn, a side's middle cell, then outwards in the + direction, then in the
// - one. Where every cell in a walk's reach lies in the window and on the
// grid, a walk may take them in this order without the sides' bookkeeping.
struct SCellRingOrder
{
    // A wider window costs a walk more than the sides it spares.
    static constexpr std::int32_t kMaxHalfWidth = 7;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    TArray<SCellRingStep> steps;
    TArray<std::uint32_t> ringEnds;  // the end in steps of ring k at k - 1
};

// Empty when either half-width is not in 1 to kMaxHalfWidth; nx is the
// grid's columns.
inline SCellRingOrder CellRingOrderOf(std::int32_t columns, std::int32_t rows, std::int32_t nx)
{
    SCellRingOrder order;
    const std::int32_t most = SCellRingOrder::kMaxHalfWidth;
    if (columns < 1 || rows < 1 || columns > most || rows > most)
        return order;
    order.columns = columns;
    order.rows = rows;
    const auto add = [&](std::int32_t dc, std::int32_t dr) {
        if (std::abs(dc) <= columns && std::abs(dr) <= rows)
            order.steps.push_back({dc + dr * nx, static_cast<std::uint8_t>(dc + columns),
                                   static_cast<std::uint8_t>(dr + rows)});
    };
    for (std::int32_t k = 1; k <= std::max(columns, rows); ++k) {
        for (const std::int32_t sign : {1, -1}) {
            add(0, sign * k);
            for (const std::int32_t dir : {1, -1})
                for (std::int32_t off = 1; off <= k - 1; ++off)
                    add(dir * off, sign * k);
        }
        for (const std::int32_t sign : {-1, 1}) {
            add(sign * k, 0);
            for (const std::int32_t dir : {1, -1})
                for (std::int32_t off = 1; off <= k; ++off)
                    add(sign * k, dir * off);
        }
        order.ringEnds.push_back(static_cast<std::uint32_t>(order.steps.size()));
    }
    return order;
}

// The stock-model form: the visit is the test as well (false closes a side
// or ends a direction), given the column and row offsets from the home cell.
// pass may spare the visit cells it would leave untouched, answering from
// what the visit would do:
//   pass.SideEnds(dc, dr, rowSide)  true when no cell of the side, from its
//                      middle (dc, dr) at this ring through every later ring,
//                      would be touched: the side closes there
//   pass.Cells(dc, dr, alongColumns, dir, count)  how many cells from (dc,
//                      dr) on, at most count, stepping dir along the side
//                      (across the columns for a row side), would be left
//                      untouched: the walk steps over them
// A side or a direction ends for good at its first false, so sparing a cell
// that would have ended it changes nothing the visits see.
template <class Visit, class Pass> void WalkStockCellRings(Visit&& visit, Pass&& pass)
{
    visit(0, 0);
    std::array<bool, 4> closed{};
    for (std::int32_t i = 1; !(closed[0] && closed[1] && closed[2] && closed[3]); ++i) {
        const auto side = [&](bool rowSide, std::int32_t sign, bool& isClosed) {
            const std::int32_t dc = rowSide ? 0 : sign * i;
            const std::int32_t dr = rowSide ? sign * i : 0;
            if (pass.SideEnds(dc, dr, rowSide) || !visit(dc, dr)) {
                isClosed = true;
                return;
            }
            const std::int32_t last = rowSide ? i - 1 : i;
            for (const std::int32_t dir : {1, -1})
                for (std::int32_t off = 1; off <= last;) {
                    const std::int32_t c = rowSide ? dir * off : dc;
                    const std::int32_t r = rowSide ? dr : dir * off;
                    const std::int32_t passed = pass.Cells(c, r, rowSide, dir, last - off + 1);
                    if (passed > 0) {
                        off += passed;
                        continue;
                    }
                    if (!visit(c, r))
                        break;
                    ++off;
                }
        };
        if (!closed[0])
            side(true, 1, closed[0]);
        if (!closed[1])
            side(true, -1, closed[1]);
        if (!closed[2])
            side(false, -1, closed[2]);
        if (!closed[3])
            side(false, 1, closed[3]);
    }
}

// The pass that spares nothing.
struct SStockCellsUnpassed
{
    bool SideEnds(std::int32_t, std::int32_t, bool) const { return false; }
    std::int32_t Cells(std::int32_t, std::int32_t, bool, std::int32_t, std::int32_t) const
    {
        return 0;
    }
};

template <class Visit> void WalkStockCellRings(Visit&& visit)
{
    WalkStockCellRings(std::forward<Visit>(visit), SStockCellsUnpassed{});
}
