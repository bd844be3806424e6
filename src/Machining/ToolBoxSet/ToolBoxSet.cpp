/*
 * Sorts line and arc segments into the cells of a uniform XY grid, so that a query reads just the
 * cells within its reach. BuildCells runs a count pass over the elements, retries with larger
 * cells while the result is over budget, then runs a fill pass that walks the same elements in the
 * same way and writes into stores sized by the counts. Entries hold raw pointers into the point
 * and stamp stores, so those stores must not move once filled. The further tables for rows, spans,
 * key reach and near reach are derived from finished cells and do nothing until the set is built.
 */
#include "Machining/ToolBoxSet/ToolBoxSet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include <sys/mman.h>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityDatabase.h"
#include "Machining/ToolBoxSet/SegmentCoverage.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
// Null means the figures come from GetMemoryStatus. The pointer is shared by the whole process, so
// whoever installs a reader should put back the one that was answered.
ToolBoxSetMemoryReader g_memoryReader = nullptr;

// Reserves a store for count elements for the fill to write. The fill
// writes the entries in the order of the segments, scattered over the
// cells: on 2 MB pages a store of millions of entries faults in a few
// dozen times, not thousands, and the scattered writes stay within the
// TLB's reach. Smaller stores keep the heap's own pages.
template <class T> void ReserveStore(TArray<T>& store, std::size_t count)
{
    constexpr std::uintptr_t kLargePage = std::uintptr_t(1) << 21;
    store.clear();
    store.reserve(count);
    const auto begin = reinterpret_cast<std::uintptr_t>(store.data());
    // The start is rounded up and the end down, so the advice covers whole large pages inside the
    // block and never touches its neighbours. A block at 3 MB that is 6 MB long gives 4 MB to 8
    // MB, two pages; a block that spans no whole page gives last <= first and skips the call. The
    // advice is a hint, so its result is not needed.
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + count * sizeof(T)) & ~(kLargePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

template <class T> void SizeStore(TArray<T>& store, std::size_t count)
{
    // The advice has to come before the entries are first written, while the pages can still be
    // faulted in large.
    ReserveStore(store, count);
    store.resize(count);
}
}  // namespace

ToolBoxSetMemoryReader SetToolBoxSetMemoryReader(ToolBoxSetMemoryReader reader)
{
    const ToolBoxSetMemoryReader before = g_memoryReader;
    g_memoryReader = reader;
    return before;
}

std::uint64_t ToolBoxSetMemoryBudget()
{
    SMemoryStatus status;
    // Unknown figures lift the machine's limit, yet a build stays bounded, because OverBudget also
    // takes the content budget into account.
    const bool known = g_memoryReader ? g_memoryReader(status) : GetMemoryStatus(status);
    if (!known)
        return std::numeric_limits<std::uint64_t>::max();
    // Dividing before multiplying keeps the product from overflowing. With 8 GB of page file and
    // 16 GB of memory this is the smaller of 6 GB and 8 GB, so 6 GB.
    return std::min(3 * (status.availablePageFile / 4), status.totalPhysical / 2);
}

[[noreturn]] void ThrowToolBoxSetBadInput()
{
    ThrowSourceLocationException(kMsgBadInputData);
}

bool IsEmptyToolBoxRange(std::pair<float, float> range)
{
    // The negated comparison also catches NaN, which compares false with everything. Equal bounds
    // pass: {5, 5} is a range of zero width, not an empty one.
    return !(range.second >= range.first) || !std::isfinite(range.first) ||
           !std::isfinite(range.second);
}

ToolBoxSet::ToolBoxSet(CEntityDatabase* database, const CEntityKey& key, std::int32_t level)
    : EvaBase(database, key), region(EmptyFloatRange())
{
    if (level > kMaxEvaluatorDepth)
        ThrowSourceLocationException("Evaluator\\evaBase", 24, kMsgBadInputData);
}

ToolBoxSet::~ToolBoxSet() = default;

const ILogContext* ToolBoxSet::LogContext() const
{
    if (CEntityDatabase* database = GetDatabasePointer())
        return database;
    return GetThreadLogContext();
}

void ToolBoxSet::NextVisitStamp()
{
    // Stamps count 1 up to the largest value, then from the smallest up to -1. The next value
    // would be 0, which is what cleared stamps hold, so every shared segment would look visited
    // already; hence the clearing and the jump to 1. A set that was never filled starts at -1 and
    // takes this path on its first query.
    const std::int32_t before = visitStamp;
    // Through every negative value back to -1, without signed overflow.
    visitStamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(visitStamp) + 1u);
    if (before == -1) {
        std::fill(stamps.begin(), stamps.end(), 0);
        visitStamp = 1;
    }
}

CCutter ToolBoxSet::GetCutter() const
{
    // Narrower than this the offset is rounding, and the cutter's own tables
    // serve unchanged.
    constexpr double kMinRadialOffset = 1e-6;  // mm
    // Negative offsets end here too, so the cutter is never widened. A radius of 10 with an offset
    // of 0.5 gives 9.5 below, and the corner radius is passed on unreduced.
    if (cutterRadialOffset < kMinRadialOffset)
        return cutter;
    CCutter narrowed;
    narrowed.InitFromRadii(cutter.radius - cutterRadialOffset, cutter.cornerRadius);
    return narrowed;
}

void ToolBoxSet::BuildLineSpans()
{
    // A matching size marks the table as filled. A set without line entries matches at once and
    // keeps an empty table.
    if (!built || lineSpans.size() == lineEntries.size())
        return;
    lineSpans.resize(lineEntries.size());
    // Through the cells, which hold only entries the fill wrote.
    for (const CellRange<LineEntry>& cell : cellLines)
        for (const LineEntry* e = cell.begin; e != cell.end; ++e) {
            const Point3f* p = e->points;
            // The index is the entry's place in lineEntries, so both arrays can be read side by
            // side. A segment may run either way: x from 7 to 3 is stored as {3, 7}.
            lineSpans[static_cast<std::size_t>(e - lineEntries.data())] = {
                std::min(p[0].x, p[1].x), std::max(p[0].x, p[1].x)};
        }
}

void ToolBoxSet::BuildLineKeyReach()
{
    if (!built || lineKeyReach.size() == cellLines.size())
        return;
    lineKeyReach.resize(cellLines.size());
    for (std::size_t i = 0; i < cellLines.size(); ++i) {
        // Starting from 0 keeps both reaches from going negative. An entry with key 5 whose
        // segment runs from z 2 to z 9 reaches 3 below and 4 above; a search by key in sorted
        // cells must widen its height band by these amounts to miss no segment.
        double below = 0, above = 0;
        for (const LineEntry* e = cellLines[i].begin; e != cellLines[i].end; ++e) {
            const auto key = static_cast<double>(e->Key());
            const double z0 = e->points[0].z, z1 = e->points[1].z;
            below = std::max(below, key - std::min(z0, z1));
            above = std::max(above, std::max(z0, z1) - key);
        }
        lineKeyReach[i] = {static_cast<float>(below), static_cast<float>(above)};
    }
}

void ToolBoxSet::BuildNearReach(double cap)
{
    // The negated test turns away NaN as well as negative caps. A table built for a larger cap
    // serves smaller ones, so only a larger cap or a new layout causes the work to be done again.
    if (!built || !(cap >= 0) || (nearReach.size() == cellLines.size() && cap <= nearReachCap))
        return;
    constexpr float kFar = std::numeric_limits<float>::max();
    // Cells that nothing comes near keep these values: a distance beyond any reach, and a height
    // range turned inside out so that the first min and max replace it.
    nearReach.assign(cellLines.size(), SNearReach{kFar, kFar, -kFar});
    lineBounds.assign(cellLines.size(), SLineBounds{{kFar, kFar, kFar}, {-kFar, -kFar, -kFar}});
    nearReachCap = cap;
    const std::int32_t nx = grid.nx, ny = grid.ny;
    for (std::size_t i = 0; i < cellLines.size(); ++i) {
        const CellRange<LineEntry>& lines = cellLines[i];
        if (lines.empty())
            continue;
        // The whole segments' box, not the cell's share of them: the
        // nearest point of a segment may lie in another cell.
        Point3f low = lines.begin->points[0], high = low;
        for (const LineEntry* e = lines.begin; e != lines.end; ++e)
            for (const Point3f& q : {e->points[0], e->points[1]}) {
                low = {std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z)};
                high = {std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z)};
            }
        lineBounds[i] = {low, high};
        // Widening the box by the cap on each side finds the cells that can lie within it, and the
        // clamp keeps boxes that overhang the grid from indexing outside it.
        const SCellSpan columns =
            ClampedCellSpan(grid.CellX(double(low.x) - cap), grid.CellX(double(high.x) + cap), nx);
        const SCellSpan rows =
            ClampedCellSpan(grid.CellY(double(low.y) - cap), grid.CellY(double(high.y) + cap), ny);
        for (std::int32_t row = rows.first; row < rows.first + rows.count; ++row)
            for (std::int32_t column = columns.first; column < columns.first + columns.count;
                 ++column) {
                const double x0 = grid.xBounds[static_cast<std::size_t>(column)];
                const double x1 = grid.xBounds[static_cast<std::size_t>(column) + 1];
                const double y0 = grid.yBounds[static_cast<std::size_t>(row)];
                const double y1 = grid.yBounds[static_cast<std::size_t>(row) + 1];
                // The gap between two intervals, 0 where they overlap. A box from x 2 to 4 and a
                // cell from 10 to 20 give max(0, 2 - 20, 10 - 4) = 6.
                const double dx = std::max({0.0, double(low.x) - x1, x0 - double(high.x)});
                const double dy = std::max({0.0, double(low.y) - y1, y0 - double(high.y)});
                const double d = std::sqrt(dx * dx + dy * dy);
                // The widened rectangle has corners farther away than the cap: gaps of 4 and 4 are
                // 5.66 apart, past a cap of 5.
                if (d > cap)
                    continue;
                // Rounded down, so that it never passes for more than it is.
                float near = static_cast<float>(d);
                if (double(near) > d)
                    near = std::nextafter(near, 0.0f);
                SNearReach& cell = nearReach[static_cast<std::size_t>(row) * nx + column];
                // A segment listed in several cells is counted through each of them, which does no
                // harm, as minimum and maximum do not change on repetition.
                cell.xy = std::min(cell.xy, near);
                cell.zLow = std::min(cell.zLow, low.z);
                cell.zHigh = std::max(cell.zHigh, high.z);
            }
    }
}

bool ToolBoxSet::NothingWithin(const Cxyz<double>& p, double reach, double zfac) const
{
    // Before the first build the cap is -1, so no ordinary reach passes; a NaN reach fails as
    // well. A false answer means only that the caller has to search the cells.
    if (nearReach.size() != cellLines.size() || !(reach <= nearReachCap))
        return false;
    const std::int32_t column = grid.CellX(p.x), row = grid.CellY(p.y);
    if (column < 0 || column >= grid.nx || row < 0 || row >= grid.ny)
        return false;
    // The bounds below hold for the cell's whole rectangle.
    const auto c = static_cast<std::size_t>(column), r = static_cast<std::size_t>(row);
    if (!(p.x >= grid.xBounds[c] && p.x <= grid.xBounds[c + 1] && p.y >= grid.yBounds[r] &&
          p.y <= grid.yBounds[r + 1]))
        return false;
    const SNearReach& cell = nearReach[r * static_cast<std::size_t>(grid.nx) + c];
    // The stored distance is a lower bound for any point of the cell, so a larger value rules out
    // every line. Cells that nothing came near end here, before their inverted height range could
    // be read.
    if (double(cell.xy) > reach)
        return true;
    // Heights are compared as the measure scales them; a scale turns the
    // range over when negative.
    const double a = zfac == 1 ? double(cell.zLow) : double(cell.zLow) * zfac;
    const double b = zfac == 1 ? double(cell.zHigh) : double(cell.zHigh) * zfac;
    const double z = zfac == 1 ? p.z : p.z * zfac;
    // Min and max put a turned range right. Heights 2 to 5 with zfac -1 become -5 to -2; a point
    // at z 8 becomes -8, which is below -5 - 1 for a reach of 1, so nothing is within it.
    return z < std::min(a, b) - reach || z > std::max(a, b) + reach;
}

bool ToolBoxSet::LinesBeyond(std::size_t cell, const Cxyz<double>& p, double reach,
                             double zfac) const
{
    if (lineBounds.size() != cellLines.size())
        return false;
    // A cell without lines has an inverted box with huge bounds. Its gaps come out huge too, still
    // finite when squared as doubles, so the cell counts as beyond reach.
    const SLineBounds& box = lineBounds[cell];
    const double a = zfac == 1 ? double(box.low.z) : double(box.low.z) * zfac;
    const double b = zfac == 1 ? double(box.high.z) : double(box.high.z) * zfac;
    // The point's height is used as it comes, whereas NothingWithin scales it itself. Handing the
    // same point to both without regard to this gives wrong answers when zfac is not 1.
    const double dx = std::max({0.0, double(box.low.x) - p.x, p.x - double(box.high.x)});
    const double dy = std::max({0.0, double(box.low.y) - p.y, p.y - double(box.high.y)});
    const double dz = std::max({0.0, std::min(a, b) - p.z, p.z - std::max(a, b)});
    return dx * dx + dy * dy + dz * dz > reach * reach;
}

void ToolBoxSet::BuildRowSkipTables()
{
    const std::int32_t nx = grid.nx, ny = grid.ny;
    if (!built || nx <= 0 || ny <= 0)
        return;
    const auto cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // The values ny and -1 mean that no occupied row follows in that direction, so a walk along a
    // column can use them as its end test.
    rowUp.assign(cells, ny);
    rowDown.assign(cells, -1);
    auto hasEntries = [&](std::size_t cell) {
        return !cellLines[cell].empty() || !cellArcs[cell].empty();
    };
    for (std::int32_t column = 0; column < nx; ++column) {
        std::int32_t below = -1;
        for (std::int32_t row = 0; row < ny; ++row) {
            const auto cell = static_cast<std::size_t>(row * nx + column);
            // The cell is written before its own entries are looked at, so a row never names
            // itself. With five rows and only row 2 occupied, rowDown reads -1, -1, -1, 2, 2 and
            // rowUp reads 2, 2, 5, 5, 5.
            rowDown[cell] = below;
            if (hasEntries(cell))
                below = row;
        }
        std::int32_t above = ny;
        for (std::int32_t row = ny - 1; row >= 0; --row) {
            const auto cell = static_cast<std::size_t>(row * nx + column);
            rowUp[cell] = above;
            if (hasEntries(cell))
                above = row;
        }
    }
}

// The ends may come in either order. With n = 10, -3 and 2 give {0, 3}, while 12 and 15 give a
// first cell of 12 and a count of -2. Callers must therefore loop on the count and not use first
// before testing it.
SCellSpan ClampedCellSpan(std::int32_t a, std::int32_t b, std::int32_t n)
{
    const std::int32_t low = std::max(0, std::min(a, b));
    const std::int32_t high = std::min(n - 1, std::max(a, b));
    return {low, high - low + 1};
}

// The column and row must lie inside the grid, as the upper bounds are read without a check. The
// result is 0 inside the cell or on its edge; for a cell from 0 to 10 both ways, the point (13,
// -4) gives 9 + 16 = 25. Compare it with a squared reach.
double CellDistanceSquared(const CBoxGrid& grid, std::int32_t column, std::int32_t row, double x,
                           double y)
{
    const double x0 = grid.xBounds[static_cast<std::size_t>(column)];
    const double x1 = grid.xBounds[static_cast<std::size_t>(column) + 1];
    const double y0 = grid.yBounds[static_cast<std::size_t>(row)];
    const double y1 = grid.yBounds[static_cast<std::size_t>(row) + 1];
    const double dx = x < x0 ? x0 - x : (x > x1 ? x - x1 : 0);
    const double dy = y < y0 ? y0 - y : (y > y1 ? y - y1 : 0);
    return dx * dx + dy * dy;
}

float AutomaticToolBoxCellSize(std::pair<float, float> x, std::pair<float, float> y)
{
    // Below this the cells hold too little to pay for their ranges.
    constexpr float kMinAutomaticCell = 10.0f;  // mm
    // The shorter side decides: 20000 by 8000 gives cells of 16 mm. Any side below 5000 mm falls
    // to the floor of 10 mm.
    const float s = 0.002f * std::min(x.second - x.first, y.second - y.first);
    return s >= kMinAutomaticCell ? s : kMinAutomaticCell;
}

void ToolBoxSet::BuildToolBoxSetRoundEverything(bool flatArcs, float cellSize, float margin)
{
    if (built)
        return;
    if (region.count == 0) {
        CLogFilePtr(kLogWarning, LogContext())
            .AppendText("ToolBoxSet::BuildToolBoxSetRoundEverything: Attempting to build boxset "
                        "for invalid region");
        return;
    }
    // The margin widens XY alone, and heights get a fixed 1. A region from x 0 to 100 with margin
    // 5 is gridded from -6 to 106.
    const float w = margin + 1.0f;
    const std::pair<float, float> x{region.xmin - w, region.xmax + w};
    const std::pair<float, float> y{region.ymin - w, region.ymax + w};
    const std::pair<float, float> z{region.zmin - 1.0f, region.zmax + 1.0f};
    // Any size that is not a positive number is taken as automatic.
    if (!(cellSize > 0))
        cellSize = AutomaticToolBoxCellSize(x, y);
    // The build can give up over memory without raising anything, so callers learn the outcome
    // from built.
    BuildCells(x, y, z, cellSize, flatArcs, Quaternion{0, 0, 0, 1});
}

void ToolBoxSet::BuildCells(std::pair<float, float> xRange, std::pair<float, float> yRange,
                            std::pair<float, float> zRange, float cellSize, bool flatArcs,
                            const Quaternion& rotation)
{
    if (built)
        return;
    // Read once, so that all tries are measured against the same figure even if free memory
    // changes meanwhile.
    const std::uint64_t budget = ToolBoxSetMemoryBudget();
    if (IsEmptyToolBoxRange(xRange) || IsEmptyToolBoxRange(yRange) || !(cellSize > 0))
        return;
    const float largest = std::max(xRange.second - xRange.first, yRange.second - yRange.first);
    constexpr int kMaxTries = 10;
    // Each retry trades query speed for memory by larger cells.
    constexpr float kCellGrowth = 2.5f;
    // Before the first count tells how many points the set stores, the
    // floor alone bounds the cells: no real set comes near it.
    std::uint64_t content = CBoxGrid::kContentFloorBytes;
    for (int attempt = 0; attempt < kMaxTries && !built; ++attempt) {
        ToolBoxSetCount record;
        record.budget = budget;
        // A cap on the cell count keeps a tiny cell size over a wide range from allocating huge
        // count arrays before the budget is ever tested.
        const double maxCells = static_cast<double>(content) / kCellBytes;
        CountEntries(record, xRange, yRange, CappedCellSize(xRange, yRange, cellSize, maxCells),
                     zRange, flatArcs, rotation);
        // The cap may have enlarged the cells, so growth has to start from the size the grid
        // really used; growing the requested size could repeat the same grid.
        cellSize = grid.cellSize;
        content = std::max(content, ContentBudget(record));
        if (!record.OverBudget()) {
            FillCells(record);
            break;
        }
        // From 10 the sizes run 25, 62.5, 156.25. Over a range of 100 the last one is not tried,
        // as a single cell would already cover the set.
        cellSize *= kCellGrowth;
        if (cellSize > largest)
            break;
    }
    if (!built) {
        // An unbuilt set walks its elements; the grid of the last count
        // would only mislead the cell walks.
        grid = CBoxGrid();
    }
}

bool ToolBoxSetCount::OverBudget() const
{
    // A record not yet tied to a grid is never over budget. The content budget rises with the
    // points counted, so the limit moves during a count while the machine's share stays fixed.
    return grid && ToolBoxSet::EstimateBytes(*this, grid->count) >
                       std::min(budget, ToolBoxSet::ContentBudget(*this));
}

std::uint64_t ToolBoxSet::ContentBudget(const ToolBoxSetCount& record)
{
    // With points of 12 bytes, each stored point adds 3072 bytes to what the build may take.
    return CBoxGrid::kContentFloorBytes +
           kBytesPerPointByte * sizeof(Point3f) * static_cast<std::uint64_t>(record.pointCount);
}

std::uint64_t ToolBoxSet::EstimateBytes(const ToolBoxSetCount& record, std::int64_t cells)
{
    // The factors follow the layouts on a 64-bit target: two cell ranges of two pointers each, an
    // ArcEntry, a Point3f and a LineEntry. Change them together with those types. 1000 cells, 600
    // points and 500 lines come to 32000 + 7200 + 12000 = 51200 bytes. Tables built later on
    // demand are not included.
    return kCellBytes * static_cast<std::uint64_t>(cells) +
           32 * static_cast<std::uint64_t>(record.arcCount) +
           12 * static_cast<std::uint64_t>(record.pointCount) +
           24 * static_cast<std::uint64_t>(record.lineCount);
}

void ToolBoxSet::CountEntries(ToolBoxSetCount& record, std::pair<float, float> xRange,
                              std::pair<float, float> yRange, float cellSize,
                              std::pair<float, float> zRange, bool flatArcs,
                              const Quaternion& rotation)
{
    // The record is reset for each try, so the budget has to be carried over by hand.
    const std::uint64_t budget = record.budget;
    record = ToolBoxSetCount();
    record.budget = budget;
    record.grid = &grid;
    record.rotation = rotation;
    record.chordTolerance = chordTolerance;
    // This replaces the set's own grid, which the fill then uses as it stands. A record is
    // therefore valid only for the grid of the latest count.
    grid.Init(xRange, yRange, cellSize, zRange, gridFlag ? 1 : 0, flatArcs ? 1 : 0);
    record.cellLineCounts.assign(static_cast<std::size_t>(grid.count), 0);
    record.cellArcCounts.assign(static_cast<std::size_t>(grid.count), 0);
    // Counting goes through the same translation template and the same element walk as the fill. A
    // change that makes the two passes differ shows up as an overrun or as unfilled entries.
    BoxTranslate<ToolBoxSetCount> counter(record, grid);
    VisitToolBoxSetElements(*this, counter, rotation);
}

void ToolBoxSet::FillCells(const ToolBoxSetCount& record)
{
    const auto cells = static_cast<std::size_t>(grid.count);
    // Points are appended as the fill stores them, within the reserved
    // block, so that entries may point into it and it is written once.
    ReserveStore(points, static_cast<std::size_t>(record.pointCount));
    pointCount = 0;
    m_anyPointStored = false;
    m_lastStampId = -1;
    SizeStore(lineEntries, static_cast<std::size_t>(record.lineCount));
    SizeStore(arcEntries, static_cast<std::size_t>(record.arcCount));
    cellLines.assign(cells, CellRange<LineEntry>());
    static std::atomic<std::uint64_t> s_lastLayout{0};
    // Ids start at 1, leaving 0 for a set never filled. Relaxed order is enough, since the number
    // has to be unique but orders no other data.
    layoutId = s_lastLayout.fetch_add(1, std::memory_order_relaxed) + 1;
    // Emptying these tables makes their size tests fail, so the next request computes them from
    // the new cells.
    lineKeyReach.clear();
    nearReach.clear();
    lineBounds.clear();
    cellArcs.assign(cells, CellRange<ArcEntry>());
    LineEntry* nextLine = lineEntries.data();
    ArcEntry* nextArc = arcEntries.data();
    for (std::size_t i = 0; i < cells; ++i) {
        // Each cell starts empty at its own slice of the store, and AppendEntry moves the end
        // forward. Counts of 2, 0 and 3 give slices starting at 0, 2 and 2.
        cellLines[i].begin = cellLines[i].end = nextLine;
        nextLine += record.cellLineCounts[i];
        cellArcs[i].begin = cellArcs[i].end = nextArc;
        nextArc += record.cellArcCounts[i];
    }
    BoxTranslate<ToolBoxSet> filler(*this, record.rotation);
    VisitToolBoxSetElements(*this, filler, record.rotation);
    // This waits until both walks are over. A build that stays over budget never gets here, so an
    // unbuilt set still has its rows to walk.
    if (auto* raw = dynamic_cast<ToolBoxSetRaw*>(this); raw && raw->rowCount > 0 && !raw->keepRows)
        raw->ReleaseRows();
    // The number of ids is known only now. From here on the array must not be resized, because the
    // entries are about to point into it.
    stamps.assign(static_cast<std::size_t>(m_lastStampId + 1), 0);
    const bool ascending = keyOrder == -1;
    for (std::size_t i = 0; i < cells; ++i) {
        CellRange<LineEntry>& lines = cellLines[i];
        // With colours the word holds no key, so such cells stay in the order of the fill. Sorting
        // has to wait for the end of the walk, because slots point at entries by address while
        // segments are being added.
        if (!storeColors) {
            if (ascending)
                std::sort(lines.begin, lines.end,
                          [](const LineEntry& a, const LineEntry& b) { return a.Key() < b.Key(); });
            else
                std::sort(lines.begin, lines.end,
                          [](const LineEntry& a, const LineEntry& b) { return a.Key() > b.Key(); });
        }
        for (LineEntry* e = lines.begin; e != lines.end; ++e) {
            // The id and the pointer share the same storage, so the id is read out before the
            // pointer overwrites it.
            const std::int64_t id = e->stampId;
            e->stamp = id < 0 ? nullptr : &stamps[static_cast<std::size_t>(id)];
        }
        for (ArcEntry* e = cellArcs[i].begin; e != cellArcs[i].end; ++e) {
            const std::int64_t id = e->stampId;
            e->stamp = id < 0 ? nullptr : &stamps[static_cast<std::size_t>(id)];
        }
    }
    visitStamp = 1;
    // Set last, so that an exception during the fill leaves the set marked as unbuilt.
    built = true;
}

namespace {
std::uint64_t KeyWord(float z)
{
    // The float's bits fill the low half and the high half stays 0. The sign of a negative height
    // sits in bit 31, well clear of the chord mark in bit 63.
    std::uint32_t bits;
    std::memcpy(&bits, &z, sizeof bits);
    return bits;
}

// A pass that hands the fill more than its count sized is a fault of the
// coverage rules, never of the input: stop before writing past the stores.
[[noreturn]] void ThrowFillOverrun()
{
    ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
}
}  // namespace

// Shared by both add operations: the stored points of the segment (its
// start shared with the last stored point when equal) and its stamp id.
template <class Entry>
Entry& ToolBoxSet::AppendEntry(TArray<CellRange<Entry>>& ranges, const TArray<Entry>& store,
                               std::int32_t cell, std::int64_t*& slot, const Point3f* first,
                               std::size_t count)
{
    CellRange<Entry>& range = ranges[static_cast<std::size_t>(cell)];
    const std::size_t next = static_cast<std::size_t>(cell) + 1;
    // The next cell's begin never moves during the fill, so it marks where this cell's slice ends;
    // the last cell ends with the store.
    Entry* limit =
        next < ranges.size() ? ranges[next].begin : const_cast<Entry*>(store.data()) + store.size();
    if (range.end == limit)
        ThrowFillOverrun();
    Entry& entry = *range.end++;
    if (!slot) {
        // A chain A-B, B-C stores three points rather than four, as the second line begins at the
        // point the first one ended on.
        const bool shared = m_anyPointStored && points[std::size_t(pointCount) - 1] == first[0];
        const std::size_t needed = shared ? count - 1 : count;
        // Growing the array would move it and leave earlier entries pointing at freed memory, so
        // running out of capacity stops the fill.
        if (std::size_t(pointCount) + needed > points.capacity())
            ThrowFillOverrun();
        for (std::size_t k = shared ? 1 : 0; k < count; ++k)
            points.push_back(first[k]);
        pointCount = static_cast<std::int32_t>(points.size());
        m_anyPointStored = true;
        entry.stampId = -1;
        // The caller's slot now refers to this first entry, so that a second cell can still give
        // it an id.
        slot = &entry.stampId;
    } else {
        // The second cell assigns the id through the slot, which also updates the first entry. If
        // the last id was 7, a segment in cells 4, 5 and 6 has -1 after cell 4, then 8 in cells 4
        // and 5, then 8 in cell 6 as well.
        if (*slot == -1)
            *slot = ++m_lastStampId;
        entry.stampId = *slot;
    }
    // The segment's points are the last ones stored, also for its later cells. This holds only if
    // all cells of one segment are added before the next segment begins.
    entry.points = &points[std::size_t(pointCount) - count];
    return entry;
}

void ToolBoxSet::AddLineEntry(const Point3f& start, const Point3f& end, std::int32_t cell,
                              std::int64_t*& slot, const Point3f& keyPoint, bool reversed,
                              std::uint64_t color, bool verticalChord)
{
    // A walk may hand over a line turned round; swapping the ends back stores it in the element's
    // own direction, which also lets it share its start point.
    const Point3f ends[2] = {reversed ? end : start, reversed ? start : end};
    LineEntry& entry = AppendEntry(cellLines, lineEntries, cell, slot, ends, 2);
    // A colour loses its top bit here, since otherwise it could be read as the mark of a vertical
    // chord.
    entry.word = (storeColors ? color & ~LineEntry::kVerticalChord : KeyWord(keyPoint.z)) |
                 (verticalChord ? LineEntry::kVerticalChord : 0);
}

void ToolBoxSet::AddArcEntry(bool arcSense, const Point3f& start, const Point3f& centre,
                             const Point3f& end, std::int32_t cell, std::int64_t*& slot,
                             const Point3f& keyPoint, std::uint64_t color)
{
    // The end comes last so that a following segment can share it as its start.
    const Point3f arc[3] = {start, centre, end};
    ArcEntry& entry = AppendEntry(cellArcs, arcEntries, cell, slot, arc, 3);
    entry.arcSense = arcSense;
    // Arcs carry no chord mark, so their colour keeps all 64 bits.
    entry.word = storeColors ? color : KeyWord(keyPoint.z);
}
