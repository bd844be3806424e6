#include <algorithm>
#include <cstdint>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"

namespace {
constexpr std::int32_t kSpanTag = 0;
constexpr std::int32_t kConnectorTag = -1;

// Exactly one piece whose ends both simply stop: the edge lies wholly in
// the region and carries nothing of its outline.
bool IsPlainSpan(const BPseries& series)
{
    return series.size() == 1 && series.front().start.kind == ScanEndOpen &&
           series.front().finish.kind == ScanEndOpen;
}

}  // namespace

BetweenScanPoint& PlungeScanClassConstStep::ScanCorner(PathCell& cell, const Cxy<double>& at,
                                                       const PlungeScanSettings& settings)
{
    if (!cell.cornerComputed) {
        cell.corner = ScanPoint(at, settings, nullptr, false);
        cell.cornerComputed = true;
    }
    return cell.corner;
}

BetweenScanPoint& PlungeScanClassConstStep::DropCorner(PathCell& cell, const Cxy<double>& at)
{
    DropCornerPoint(cell.corner, cell.cornerComputed, at);
    return cell.corner;
}

bool PlungeScanClassConstStep::WalkEdge(const SWalkEdgeArgs& edge,
                                        const PlungeScanSettings& settings)
{
    ScanPointPool& pool = Pool();
    auto at = [&](double u) { return ScanLinePoint(edge.alongY, edge.fixed, u); };
    bool changed = false;
    bool hasPending = false;
    BetweenScanPoint pending;
    auto startOf = [&](const SFibreInterval& interval) {
        if (interval.low <= edge.low)
            return ScanCorner(edge.lowCell, at(edge.low), settings);
        const BetweenScanPoint start = ScanPoint(at(interval.low), settings, nullptr, false);
        changed = true;
        const BetweenScanPoint from = hasPending ? pending : DropCorner(edge.lowCell, at(edge.low));
        edge.series.AppendTwoPointPiece(from, start, pool, kConnectorTag);
        return start;
    };
    const FibreIntervalList& fibre = edge.fibre;
    std::size_t& k = edge.cursor;
    while (k < fibre.size() && edge.high > fibre[k].high) {
        const BetweenScanPoint start = startOf(fibre[k]);
        const BetweenScanPoint end = ScanPoint(at(fibre[k].high), settings, nullptr, false);
        edge.series.AppendTwoPointPiece(start, end, pool, kSpanTag);
        pending = end;
        hasPending = true;
        changed = true;
        ++k;
    }
    if (k < fibre.size() && fibre[k].low <= edge.high) {
        const BetweenScanPoint start = startOf(fibre[k]);
        edge.series.AppendTwoPointPiece(start, ScanCorner(edge.ownCell, at(edge.high), settings),
                                        pool, kSpanTag);
    } else if (hasPending) {
        edge.series.AppendTwoPointPiece(pending, DropCorner(edge.ownCell, at(edge.high)), pool,
                                        kConnectorTag);
    }
    if (!edge.series.empty())
        edge.series.RebuildArea(edge.alongY, edge.fixed, *this, settings);
    return changed;
}

void PlungeScanClassConstStep::StartRows()
{
    if (!evaluator)
        ThrowSourceLocationException("Machining\\PlungeScanClassConstStep", 2100, kMsgBadInputData);
    ReleaseCells();
    rows.clear();
    rows.resize(static_cast<std::size_t>(std::max(weave.yFibres.count, 0)));
}

void PlungeScanClassConstStep::StartWorkingCell(PathCell& cell, std::int32_t column,
                                                std::int32_t row)
{
    cell.Reset(Pool());
    cell.corner = BetweenScanPoint{};
    cell.cornerComputed = false;
    cell.column = column;
    cell.row = row;
    cell.lowerHasPieces = 0;
}

std::uint64_t PlungeScanClassConstStep::StoreRow(TList<PathCell>& row, TArray<PathCell>& cells,
                                                 std::int32_t j)
{
    std::uint64_t stored = 0;
    bool leftVertical = false;
    for (PathCell& p : cells) {
        const bool hasVertical = !p.vertical.empty();
        const bool outsideCorner = p.cornerComputed && !IsInside(p.corner);
        if (outsideCorner || !p.horizontal.empty() || hasVertical || leftVertical ||
            p.lowerHasPieces) {
            p.row = j;
            StoreCell(row, p);
            ++stored;
        }
        leftVertical = hasVertical;
    }
    return stored;
}

PathCell& PlungeScanClassConstStep::StoreCell(TList<PathCell>& row, PathCell& cell)
{
    PathCell& stored = row.emplace_back();
    stored.column = cell.column;
    stored.row = cell.row;
    stored.lowerHasPieces = cell.lowerHasPieces;
    stored.corner = cell.corner;
    stored.cornerComputed = cell.cornerComputed;
    stored.MoveFrom(cell);
    return stored;
}

bool PlungeScanClassConstStep::WalkCells(const PlungeScanSettings& settings, LiveWorkUnit* progress)
{
    ScanPointPool& pool = Pool();
    StartRows();
    const CFibreSet& xs = weave.xFibres;
    const CFibreSet& ys = weave.yFibres;
    const std::int32_t nx = xs.count, ny = ys.count;
    cellWalkDone = 1;

    const auto columns = static_cast<std::size_t>(nx);
    TArray<PathCell> current(columns), previous(columns);
    TArray<std::size_t> columnCursor(columns, 0);
    TArray<std::uint8_t> previousActive(columns, 0), currentActive(columns, 0);
    TArray<std::uint8_t> previousH(columns, 0), currentH(columns, 0);
    std::uint64_t stored = 0;

    for (std::int32_t j = 0; j < ny; ++j) {
        const double y = ys.Position(j);
        std::size_t rowCursor = 0;
        bool leftV = false;
        for (std::int32_t i = 0; i < nx; ++i) {
            const auto ci = static_cast<std::size_t>(i);
            const double x = xs.Position(i);
            PathCell& c = current[ci];
            StartWorkingCell(c, i, j);
            bool h0 = false, v0 = false;
            if (i >= 1)
                h0 = WalkEdge({c.horizontal, ys.Fibre(j), rowCursor, false, y, xs.Position(i - 1),
                               x, current[ci - 1], c},
                              settings);
            if (j >= 1)
                v0 = WalkEdge({c.vertical, xs.Fibre(i), columnCursor[ci], true, x,
                               ys.Position(j - 1), y, previous[ci], c},
                              settings);
            const bool h = h0 || (!c.horizontal.empty() && !IsPlainSpan(c.horizontal));
            const bool v = v0 || (!c.vertical.empty() && !IsPlainSpan(c.vertical));
            currentActive[ci] = (previousH[ci] || v || h || leftV) ? 1 : 0;
            currentH[ci] = h ? 1 : 0;
            leftV = v;
            if (progress)
                progress->SetProgress(LiveWorkUnit::kKeepProgress);
        }

        if (j >= 1) {
            TList<PathCell>& row = rows[static_cast<std::size_t>(j - 1)];
            bool leftVertical = false;  // P(i - 1) had a vertical series
            for (std::int32_t i = 0; i < nx; ++i) {
                const auto ci = static_cast<std::size_t>(i);
                PathCell& p = previous[ci];
                PathCell& c = current[ci];
                const bool rightActive = ci + 1 < columns && previousActive[ci + 1];
                if (!previousActive[ci] && !rightActive && IsPlainSpan(p.vertical))
                    p.vertical.ReleaseAll(pool);
                if (!previousActive[ci] && !currentActive[ci] && IsPlainSpan(p.horizontal))
                    p.horizontal.ReleaseAll(pool);
                if (previousActive[ci]) {
                    const Cxy<double> at{xs.Position(i), ys.Position(j - 1)};
                    if (i >= 1) {
                        PathCell& pl = previous[ci - 1];
                        if (!IsInside(p.corner) && !IsInside(pl.corner) && p.horizontal.empty()) {
                            const BetweenScanPoint a = DropCorner(pl, {xs.Position(i - 1), at.y});
                            const BetweenScanPoint b = DropCorner(p, at);
                            p.horizontal.AppendTwoPointPiece(a, b, pool, kConnectorTag);
                        }
                    }
                    if (!IsInside(p.corner) && !IsInside(c.corner) && c.vertical.empty()) {
                        const BetweenScanPoint a = DropCorner(p, at);
                        const BetweenScanPoint b = DropCorner(c, {at.x, y});
                        c.vertical.AppendTwoPointPiece(a, b, pool, kConnectorTag);
                    }
                }
                const bool hasHorizontal = !p.horizontal.empty();
                const bool hasVertical = !p.vertical.empty();
                if (hasHorizontal || hasVertical || leftVertical || p.lowerHasPieces) {
                    StoreCell(row, p);
                    ++stored;
                }
                leftVertical = hasVertical;
                c.lowerHasPieces = hasHorizontal ? 1 : 0;
            }
        }
        std::swap(current, previous);
        std::swap(currentActive, previousActive);
        std::swap(currentH, previousH);
        if (progress)
            progress->SetProgress(static_cast<float>(j + 1) / static_cast<float>(ny));
    }

    if (ny >= 1)
        stored += StoreRow(rows[static_cast<std::size_t>(ny - 1)], previous, ny - 1);
    for (PathCell& cell : previous)
        cell.Reset(pool);
    for (PathCell& cell : current)
        cell.Reset(pool);

    CLogFilePtr(kLogReportCategory | kLogInformation, GetThreadLogContext())
        .AppendText("Number of cells stored ")
        .AppendUnsigned(stored)
        .AppendText(" out of ")
        .AppendUnsigned(static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny));
    return true;
}
