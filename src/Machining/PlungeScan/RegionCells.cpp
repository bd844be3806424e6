/*
 * Lays cells over a region given as covered intervals on crossing x and y fibres, then labels,
 * filters, copies and measures them. BuildRegionCells sweeps the grid and lets RegionEdge turn
 * intervals into pieces on the cells' sides. LabelPiecesByGroup writes group numbers into piece
 * tags and corners, and CopyGroupRows filters by them for Assign and RebuildRows, so labelling
 * comes first. MayLeavePartUnreached fills knownCorners, which KnownCorner reads back. Points are
 * drawn from the engine's pool, so cells are handed back to it before their rows are destroyed.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/PlungeScan/CellFillWalk.h"
#include "Machining/PlungeScan/CellModifier.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"

namespace {
bool HasTagged(const BPseries* series, std::int32_t tag)
{
    return series && std::any_of(series->begin(), series->end(),
                                 [tag](const BetweenScanPieces& p) { return p.tag == tag; });
}

// Copies hold links into the cells they came from: none survives, the
// next subdivision links the copies afresh.
void ClearPartners(PathCell& cell)
{
    cell.ForEachSeries([](BPseries& series) {
        for (BetweenScanPieces& piece : series) {
            piece.start.partner = nullptr;
            piece.finish.partner = nullptr;
        }
    });
}

// The tag of the piece of the series that lies at t along it, -1 when none
// does or it starts cut.
std::int32_t TagAt(const BPseries& series, bool alongY, double t)
{
    // For pieces over 0 to 5 and 5 to 9, t = 5 passes over the first and is answered by the
    // second. A t in a gap between pieces falls through to -1.
    for (auto it = series.begin(); it != series.end(); ++it) {
        if (it->empty())
            continue;
        if (!(ScanCoordinate(it->front(), alongY) <= t && t <= ScanCoordinate(it->back(), alongY)))
            continue;
        // A line laid across the series split it where they cross: the piece
        // that ends there and the one that starts there both hold t. The
        // later one's start is the crossing, cut or not; the earlier one's
        // start lies elsewhere and says nothing of the line.
        auto next = std::next(it);
        while (next != series.end() && next->empty())
            ++next;
        if (t == ScanCoordinate(it->back(), alongY) && next != series.end() &&
            ScanCoordinate(next->front(), alongY) == t)
            continue;
        return it->start.kind != ScanEndOpen ? -1 : it->tag;
    }
    return -1;
}
}  // namespace

// Cuts one grid edge against the sorted intervals of its fibre and tells whether the high corner
// is covered. For an edge from 10 to 20 and intervals 5 to 12 and 18 to 30 it appends corner 10 to
// 12, then 18 to corner 20, and returns true. The cursor belongs to the caller and only moves
// forward, so the edges of a fibre must come in ascending order.
bool PlungeScanClassConstStep::RegionEdge(const SWalkEdgeArgs& edge, bool border)
{
    ScanPointPool& pool = Pool();
    auto at = [&](double u) { return ScanLinePoint(edge.alongY, edge.fixed, u); };
    const FibreIntervalList& fibre = edge.fibre;
    std::size_t& k = edge.cursor;
    while (k < fibre.size() && edge.high > fibre[k].high) {
        // An interval that began before this edge is entered at the low corner. The flag after
        // each end is true where that end is the interval's own.
        const bool fromCorner = fibre[k].low <= edge.low;
        const BetweenScanPoint start =
            fromCorner ? DropCorner(edge.lowCell, at(edge.low)) : DropPoint(at(fibre[k].low));
        edge.series.AppendPieceFromEnds(start, !fromCorner, DropPoint(at(fibre[k].high)), true,
                                        border, pool);
        ++k;
    }
    const bool covered = k < fibre.size() && fibre[k].low <= edge.high;
    // An interval over the whole edge adds no piece: the side stays empty and only the returned
    // true records the cover.
    if (covered && fibre[k].low > edge.low) {
        const BetweenScanPoint start = DropPoint(at(fibre[k].low));
        edge.series.AppendPieceFromEnds(start, true, DropCorner(edge.ownCell, at(edge.high)), false,
                                        border, pool);
    }
    return covered;
}

// Cell (i, j) owns the corner at Position(i), Position(j), the horizontal side running left from
// it and the vertical side running down, so column 0 gets no horizontal side and row 0 no vertical
// one. Two working rows are enough: current takes row j while previous holds row j - 1.
void PlungeScanClassConstStep::BuildRegionCells(bool border)
{
    ScanPointPool& pool = Pool();
    StartRows();
    const CFibreSet& xs = weave.xFibres;
    const CFibreSet& ys = weave.yFibres;
    const std::int32_t nx = xs.count, ny = ys.count;
    cellWalkDone = 0;
    const auto columns = static_cast<std::size_t>(nx);
    TArray<PathCell> current(columns), previous(columns);
    // The edges of an x fibre are met one row apart, so each column keeps its cursor across rows,
    // while a y fibre is walked within one row.
    TArray<std::size_t> columnCursor(columns, 0);

    for (std::int32_t j = 0; j < ny; ++j) {
        const double y = ys.Position(j);
        std::size_t rowCursor = 0;
        for (std::int32_t i = 0; i < nx; ++i) {
            const auto ci = static_cast<std::size_t>(i);
            const double x = xs.Position(i);
            PathCell& c = current[ci];
            StartWorkingCell(c, i, j);
            bool covered = i >= 1;
            if (i >= 1)
                covered = RegionEdge({c.horizontal, ys.Fibre(j), rowCursor, false, y,
                                      xs.Position(i - 1), x, current[ci - 1], c},
                                     border);
            if (j >= 1) {
                const bool verticalCovered =
                    RegionEdge({c.vertical, xs.Fibre(i), columnCursor[ci], true, x,
                                ys.Position(j - 1), y, previous[ci], c},
                               border);
                // Where both sides exist, both fibres must cover the corner. In column 0 the
                // corner is flagged below whatever the vertical fibre says.
                covered = i >= 1 ? covered && verticalCovered : verticalCovered;
            }
            // The inside flag of a region cell's corner marks it outside the region.
            if (!covered || i == 0)
                SetInside(c.corner, true);
        }
        if (j >= 1) {
            // Row j - 1 can be stored only now, because the vertical edges just walked used its
            // cells as their low ends.
            StoreRow(rows[static_cast<std::size_t>(j - 1)], previous, j - 1);
            for (std::size_t ci = 0; ci < columns; ++ci)
                current[ci].lowerHasPieces = 0;
            for (const PathCell& p : rows[static_cast<std::size_t>(j - 1)])
                current[static_cast<std::size_t>(p.column)].lowerHasPieces =
                    p.horizontal.empty() ? 0 : 1;
        }
        std::swap(current, previous);
    }
    if (ny >= 1)
        StoreRow(rows[static_cast<std::size_t>(ny - 1)], previous, ny - 1);
    // A piece's destructor frees its nodes instead of returning them, so the working cells are
    // reset into the pool before the arrays go out of scope.
    for (PathCell& cell : previous)
        cell.Reset(pool);
    for (PathCell& cell : current)
        cell.Reset(pool);
}

// Carries group numbers across the grid: column[c] holds the group at the corner last visited in
// column c, -1 before the first. For the cell at hand, entry c - 1 stands for the corner to its
// left and entry c for the one below, so the latter is read before it is overwritten.
void PlungeScanClassConstStep::LabelPiecesByGroup(const PlungeProfiles& profiles)
{
    TArray<std::int32_t> groupOf;
    for (const PlungeProfile& profile : profiles)
        groupOf.push_back(profile.group);
    const std::span<const std::int32_t> groups(groupOf.data(), groupOf.size());
    TArray<std::int32_t> column(static_cast<std::size_t>(std::max(weave.xFibres.count, 0)), -1);
    auto columnValue = [&](std::int32_t c) -> std::int32_t& {
        return column[static_cast<std::size_t>(c)];
    };
    for (TList<PathCell>& row : rows) {
        for (PathCell& cell : row) {
            if (cell.column < 0 || static_cast<std::size_t>(cell.column) >= column.size())
                continue;
            const std::int32_t fromLeft = cell.column == 0 ? -1 : columnValue(cell.column - 1);
            const std::int32_t atCorner = cell.horizontal.TagRunsForward(groups, fromLeft);
            cell.CornerGroup() = atCorner;
            const std::int32_t fromBelow = columnValue(cell.column);
            columnValue(cell.column) = atCorner;
            cell.vertical.TagRunsForward(groups, fromBelow);
            for (std::size_t j = 0; j < cell.extras.size(); ++j) {
                PathCellExtraSeries& line = cell.extras[j];
                // The first seriesCount lines have a fixed x and end on the horizontal side, the
                // others a fixed y and end on the vertical one. Both sides lie at the cell's high
                // end, so they must be tagged first and the tag found there is carried backward
                // along the line.
                const bool fixedX = j < static_cast<std::size_t>(cell.seriesCount);
                const std::int32_t start = fixedX ? TagAt(cell.horizontal, false, line.coordinate)
                                                  : TagAt(cell.vertical, true, line.coordinate);
                line.series.TagRunsBackward(groups, start);
            }
        }
    }
}

// Row numbers are kept: a row that loses its cells stays as an empty list. Returns the last row's
// index, -1 for an empty source. The source may be this engine itself, but destination must be a
// separate array, as it is cleared at the start.
std::int32_t PlungeScanClassConstStep::CopyGroupRows(PlungeScanClassConstStep& source,
                                                     TArray<TList<PathCell>>& destination,
                                                     std::int32_t group)
{
    ScanPointPool& pool = Pool();
    const std::size_t ny = source.rows.size();
    destination.clear();
    destination.resize(ny);
    for (std::size_t r = 0; r < ny; ++r) {
        TList<PathCell>& row = source.rows[r];
        TList<PathCell>* previous = r > 0 ? &source.rows[r - 1] : nullptr;
        auto position = previous ? previous->begin() : row.end();
        for (auto it = row.begin(); it != row.end(); ++it) {
            PScellModNeigh neighbours(row, it, previous, position);
            PathCell copy;
            copy.CopyFrom(*it, pool);
            bool holds = copy.horizontal.KeepTagged(group, pool);
            // The call stands before the or so that it runs even when holds is already true; the
            // other way round, pieces of other groups would stay in the copy.
            holds = copy.vertical.KeepTagged(group, pool) || holds;
            for (PathCellExtraSeries& line : copy.extras)
                holds = line.series.KeepTagged(group, pool) || holds;
            // A cell without a piece of the group is still kept when a neighbour's series has one.
            // The neighbours are looked up in the source, whose pieces are not filtered.
            holds = holds || HasTagged(neighbours.leftSeries, group) ||
                    HasTagged(neighbours.lowerSeries, group);
            if (copy.CornerGroup() != group)
                SetInside(copy.corner, true);
            else if (copy.cornerComputed)
                holds = true;
            if (!holds) {
                copy.Reset(pool);
                continue;
            }
            ClearPartners(copy);
            PathCell& kept = destination[r].emplace_back();
            kept.column = copy.column;
            kept.row = copy.row;
            kept.lowerHasPieces = copy.lowerHasPieces;
            kept.corner = copy.corner;
            kept.cornerComputed = copy.cornerComputed;
            kept.MoveFrom(copy);
        }
    }
    return static_cast<std::int32_t>(ny) - 1;
}

void PlungeScanClassConstStep::Assign(PlungeScanClassConstStep& other, std::int32_t group)
{
    // Releasing the cells first, as is done below, would empty the source when both engines are
    // the same.
    if (&other == this) {
        RebuildRows(group);
        return;
    }
    // The old cells' points go back to the pool they came from.
    ReleaseCells();
    resolution = other.resolution;
    evaluator = other.evaluator;
    pointPool = other.pointPool;
    piecePool = other.piecePool;
    previousFragKeys = other.previousFragKeys;
    cellWalkDone = other.cellWalkDone;
    offsetsDone = other.offsetsDone;
    weave.CopyLayout(other.weave);
    weave.CopyIntervals(other.weave);
    TArray<TList<PathCell>> copied;
    CopyGroupRows(other, copied, group);
    rows.swap(copied);
    while (!copied.empty())
        copied.pop_back();
    rawSet = other.rawSet;
}

// The filtered rows are built beside the old ones, which must stay whole until the last cell is
// copied, because neighbours are read from them. After the swap, rebuilt holds the old rows.
void PlungeScanClassConstStep::RebuildRows(std::int32_t group)
{
    TArray<TList<PathCell>> rebuilt;
    CopyGroupRows(*this, rebuilt, group);
    rows.swap(rebuilt);
    for (TList<PathCell>& row : rebuilt)
        for (PathCell& cell : row)
            cell.Reset(Pool());
    while (!rebuilt.empty())
        rebuilt.pop_back();
}

// The snapshot holds points from this engine's pool. End it through RestoreRows, which puts it in
// place of the current rows, or ReleaseRows, which drops it; both return points to the pool.
TArray<TList<PathCell>> PlungeScanClassConstStep::CopyRows()
{
    TArray<TList<PathCell>> copy(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (const PathCell& cell : rows[r]) {
            PathCell& kept = copy[r].emplace_back();
            kept.CopyFrom(cell, Pool());
            ClearPartners(kept);
        }
    return copy;
}

void PlungeScanClassConstStep::RestoreRows(TArray<TList<PathCell>>& saved)
{
    rows.swap(saved);
    ReleaseRows(saved);
}

void PlungeScanClassConstStep::ReleaseRows(TArray<TList<PathCell>>& saved)
{
    for (TList<PathCell>& row : saved)
        for (PathCell& cell : row)
            cell.Reset(Pool());
    while (!saved.empty())
        saved.pop_back();
}

namespace {
// The series runs the whole side, from corner to corner, in pieces each of
// which starts where the one before ended, with no point inside: the side
// joins the two corners.
bool SpansSide(const BPseries& series, const BetweenScanPoint& from, const BetweenScanPoint& to)
{
    // Coordinates are compared exactly, so the smallest gap between pieces or at a corner breaks
    // the side. An empty series fails here, and the caller handles that case beforehand.
    double x = from.x, y = from.y;
    bool open = true;
    for (const BetweenScanPieces& piece : series) {
        if (!open || piece.empty() || piece.front().x != x || piece.front().y != y ||
            piece.start.kind != ScanEndOpen)
            return false;
        if (std::any_of(piece.begin(), piece.end(),
                        [](const BetweenScanPoint& p) { return IsInside(p); }))
            return false;
        x = piece.back().x;
        y = piece.back().y;
        open = piece.finish.kind == ScanEndOpen;
    }
    return !series.empty() && x == to.x && y == to.y;
}

// Finds the representative of a joined set and shortens the path on the way by pointing each
// visited entry at its grandparent. With the chain 3 to 2 to 1 to 0, a call for 3 links 3 to 1,
// steps to 1 and returns 0.
std::int32_t Root(TArray<std::int32_t>& parent, std::int32_t i)
{
    while (parent[static_cast<std::size_t>(i)] != i) {
        auto& up = parent[static_cast<std::size_t>(i)];
        up = parent[static_cast<std::size_t>(up)];
        i = up;
    }
    return i;
}
}  // namespace

// Joins outside corners at least half the offset from the reference into connected parts, and
// returns true when some part has no corner at the full offset. With an offset of 10, joined
// corners at 6 and 7 make such a part; one at 11 joined to them clears it, and a corner at 4
// belongs to no part. Each call also replaces knownCorners.
bool PlungeScanClassConstStep::MayLeavePartUnreached(const PlungeScanSettings& settings,
                                                     ToolBoxSet& reference)
{
    const double full = settings.offset;
    const double half = full / 2;
    const CFibreSet& xs = weave.xFibres;
    const CFibreSet& ys = weave.yFibres;
    SNearSegments near;
    TArray<std::int32_t> parent;
    TArray<std::uint8_t> reached;
    knownCorners.assign(rows.size(), {});
    auto join = [&](std::int32_t a, std::int32_t b) {
        a = Root(parent, a);
        b = Root(parent, b);
        if (a == b)
            return;
        // Only a root's reached flag is read at the end, so the flag of the absorbed root must be
        // merged into the one that stays.
        parent[static_cast<std::size_t>(b)] = a;
        reached[static_cast<std::size_t>(a)] |= reached[static_cast<std::size_t>(b)];
    };
    // The corners the rescan's fill will hold, row by row as it walks them:
    // the stored cells and the new ones it makes between them, whose sides
    // are the two-point pieces it lays from an outside neighbour.
    struct SCorner
    {
        std::int32_t column = 0;
        BetweenScanPoint point;
        bool outside = false;
        std::int32_t node = -1;
        const PathCell* cell = nullptr;  // null for a cell the fill makes
    };
    TArray<SCorner> lowerCorners, corners;
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(rows.size()); ++r) {
        corners.clear();
        const TList<PathCell>& row = rows[static_cast<std::size_t>(r)];
        const FibreIntervalList& fibre = ys.Fibre(r);
        const double y = ys.Position(r);
        WalkFillColumns(
            row, fibre, xs, cellWalkDone != 0, nullptr,
            [&](std::int32_t column, double x, TList<PathCell>::const_iterator next, bool stored,
                bool inRegion, bool cornerInRegion) {
                SCorner corner;
                corner.column = column;
                // A computed corner is reused; otherwise the point is dropped here, provided the
                // region holds it. A column that meets neither condition leaves no record, and
                // KnownCorner then answers null.
                if (stored && next->cornerComputed)
                    corner.point = next->corner;
                else if (inRegion && cornerInRegion)
                    corner.point = DropPoint({x, y});
                else
                    return;
                corner.cell = stored ? &*next : nullptr;
                const BetweenScanPoint& p = corner.point;
                corner.outside =
                    !IsInside(p) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
                SKnownCorner& known = knownCorners[static_cast<std::size_t>(r)].emplace_back();
                known.column = column;
                known.point = p;
                if (corner.outside) {
                    const double d =
                        NearestSegmentDistance3DNear({p.x, p.y, p.z}, settings.searchRadius,
                                                     reference, settings.heightScale, near);
                    known.distance = d;
                    known.measured = true;
                    if (d >= half) {
                        corner.node = static_cast<std::int32_t>(parent.size());
                        parent.push_back(corner.node);
                        reached.push_back(d >= full ? 1 : 0);
                    }
                }
                corners.push_back(corner);
            });
        // Each corner joins the one to its left and the one below where the
        // side between them holds no inside point.
        std::size_t below = 0;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const SCorner& c = corners[i];
            if (c.node == -1)
                continue;
            auto joined = [&](const SCorner& other, const BPseries* side) {
                if (other.node == -1)
                    return false;
                // The fill lays a two-point piece on a side it finds empty.
                return !side || side->empty() || SpansSide(*side, other.point, c.point);
            };
            if (i > 0 && corners[i - 1].column == c.column - 1 &&
                joined(corners[i - 1], c.cell ? &c.cell->horizontal : nullptr))
                join(corners[i - 1].node, c.node);
            // Relies on both corner lists ascending by column, so below never has to move back
            // within a row.
            while (below < lowerCorners.size() && lowerCorners[below].column < c.column)
                ++below;
            if (below < lowerCorners.size() && lowerCorners[below].column == c.column &&
                joined(lowerCorners[below], c.cell ? &c.cell->vertical : nullptr))
                join(lowerCorners[below].node, c.node);
        }
        lowerCorners.swap(corners);
    }
    for (std::size_t i = 0; i < parent.size(); ++i)
        if (parent[i] == static_cast<std::int32_t>(i) && !reached[i])
            return true;
    return false;
}

// The caller's cursor only moves forward, so ask for a row's columns in ascending order and start
// each row with a cursor of 0. It stops on the entry found, so the same column can be asked for
// again. The pointer leads into knownCorners and does not outlast the next MayLeavePartUnreached.
const PlungeScanClassConstStep::SKnownCorner*
PlungeScanClassConstStep::KnownCorner(std::int32_t row, std::int32_t column,
                                      std::size_t& cursor) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= knownCorners.size())
        return nullptr;
    const TArray<SKnownCorner>& known = knownCorners[static_cast<std::size_t>(row)];
    while (cursor < known.size() && known[cursor].column < column)
        ++cursor;
    return cursor < known.size() && known[cursor].column == column ? &known[cursor] : nullptr;
}
