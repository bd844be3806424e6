/*
 * Builds, checks and reads grids of point codes in two forms: a run, which derives the index from
 * the position and stores just the codes with upper bits, or one stored code per position. TGridC
 * fills either form, and GetGridPoint rebuilds the full code through the view's cursor. Run
 * entries must stay in increasing position order, because the cursor step and the binary search
 * both depend on it.
 */
#include "Geometry/GridC.h"

#include <algorithm>
#include <cassert>
#include <type_traits>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

// The passes of an entity are a list that grows and is handed on whole.
static_assert(std::is_nothrow_move_constructible_v<GridC> &&
              std::is_nothrow_move_assignable_v<GridC>);

namespace {
std::uint64_t EntryPosition(const CGridVal& entry)
{
    return entry.code & CGridVal::kIndexMask;
}

// Whether position p of a run starting at point start names a point a code
// can hold; beyond it explicit entries would also collide, their position
// field being as wide as an index.
bool RunReaches(std::uint64_t start, std::uint64_t position)
{
    // The first test keeps the unsigned subtraction from wrapping.
    return start <= CGridVal::kMaxPointIndex && position <= CGridVal::kMaxPointIndex - start;
}
}  // namespace

bool IsConsistentGrid(const GridC& grid)
{
    if (!grid.run)
        return grid.values.size() == grid.count;
    if (grid.count != 0 && !RunReaches(grid.start, grid.count - 1))
        return false;
    if (grid.values.size() > grid.count)
        return false;
    // Lowest position the next entry may have, so duplicates and backward steps fail.
    std::uint64_t next = 0;
    for (const CGridVal& entry : grid.values) {
        if (EntryPosition(entry) < next || EntryPosition(entry) >= grid.count)
            return false;
        next = EntryPosition(entry) + 1;
    }
    return true;
}

CGridVal GetGridPoint(FGridC& view, std::uint64_t position)
{
    assert(position < view.count);
    const bool closing = view.closed && position + 1 == view.count;
    if (!view.run)
        return view.values[closing ? 0 : position];

    const std::uint64_t entries = view.values.size();
    if (position == view.cursorPosition + 1) {
        // Stepping forward passes at most one entry, the one at the position just left, so no
        // search is needed.
        if (view.cursorSlot < entries &&
            EntryPosition(view.values[view.cursorSlot]) == view.cursorPosition)
            ++view.cursorSlot;
        view.cursorPosition = position;
    } else if (position != view.cursorPosition) {
        view.cursorPosition = position;
        const auto first = std::lower_bound(
            view.values.begin(), view.values.end(), position,
            [](const CGridVal& entry, std::uint64_t p) { return EntryPosition(entry) < p; });
        view.cursorSlot = static_cast<std::uint64_t>(first - view.values.begin());
    }
    // In run form a closing position takes the point of position 0 but the upper bits of its own
    // entry; plain form returns the first code whole.
    const std::uint64_t index = closing ? view.start : view.start + position;
    if (view.cursorSlot < entries && EntryPosition(view.values[view.cursorSlot]) == position)
        return CGridVal::FromCode(index | view.values[view.cursorSlot].UpperBits());
    return CGridVal::FromCode(index);
}

TGridC::TGridC(const CGridVal* codes, std::size_t n)
{
    const bool isClosed = n >= 2 && codes[0].PointIndex() == codes[n - 1].PointIndex();
    // Indices 5, 6, 7, 5 are closed: three are tested, and the run gets start 5 and count 4.
    const std::size_t tested = n - (isClosed ? 1 : 0);
    // An empty list counts as a run, so the plain branch can read codes[0].
    bool consecutive = n == 0 || RunReaches(codes[0].PointIndex(), n - 1);
    for (std::size_t k = 1; consecutive && k < tested; ++k)
        consecutive = codes[k].PointIndex() == codes[k - 1].PointIndex() + 1;

    if (consecutive) {
        // The closing code's own index is never read: position n - 1 of a
        // closed grid reads start.
        for (std::size_t k = 0; k < n; ++k)
            Append(codes[k]);
    } else {
        run = false;
        start = codes[0].PointIndex();
        count = n;
        values.assign(codes, codes + n);
    }
    closed = isClosed;
}

void TGridC::Append(const CGridVal& value)
{
    if (count == 0)
        start = value.PointIndex();
    else if (!RunReaches(start, count))
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    // With start 5, code 0x4000007 appended at position 2 is stored as 0x4000002 and reads back as
    // 0x4000007.
    if (value.UpperBits() != 0)
        values.push_back(CGridVal::FromCode(value.UpperBits() | count));
    ++count;
}

void TGridC::AppendExplicit(const CGridVal& value)
{
    if (count == 0) {
        run = false;
        start = value.PointIndex();
    }
    values.push_back(value);
    ++count;
}
