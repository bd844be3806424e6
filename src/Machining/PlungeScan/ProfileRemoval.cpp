#include <algorithm>
#include <iterator>

#include "Machining/PlungeScan/CellModifier.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"

namespace {
constexpr std::int32_t kRemovalConnectorTag = -10;

}  // namespace

bool PlungeScanClassConstStep::IsRemovedEnd(const ScanEndRecord& end,
                                            const TArray<std::int32_t>& numbers)
{
    return end.kind != ScanEndOpen &&
           std::find(numbers.begin(), numbers.end(), end.profileIndex) != numbers.end();
}

void PlungeScanClassConstStep::SplitSideAt(BPseries& series, bool alongY, double fixed, double t,
                                           std::int32_t row)
{
    ScanPointPool& pool = Pool();
    for (auto it = series.begin(); it != series.end(); ++it) {
        if (it->size() < 2 || !(ScanCoordinate(it->front(), alongY) < t) ||
            !(t < ScanCoordinate(it->back(), alongY)))
            continue;
        BetweenScanPoint drop = DropPoint(ScanLinePoint(alongY, fixed, t));
        drop.value = 0;
        // The piece keeps its start; the part beyond the drop, its end.
        const auto after = series.emplace(std::next(it));
        after->tag = it->tag;
        after->finish = it->finish;
        after->AppendPoint(drop, pool);
        auto beyond = it->begin();
        while (beyond != it->end() && !(ScanCoordinate(*beyond, alongY) > t))
            ++beyond;
        after->splice(after->cend(), *it, beyond, it->end());
        it->AppendPoint(drop, pool);
        it->finish = ScanEndRecord{};
        RedirectLinks(row, &*it, false, &*after);
        it = after;
    }
}

void PlungeScanClassConstStep::RedirectLinks(std::int32_t row, const BetweenScanPieces* from,
                                             bool fromStart, BetweenScanPieces* to)
{
    const auto ny = static_cast<std::int32_t>(rows.size());
    for (std::int32_t r = std::max(row - 1, 0); r <= std::min(row + 1, ny - 1); ++r)
        for (PathCell& cell : rows[static_cast<std::size_t>(r)])
            cell.ForEachSeries([&](BPseries& series) {
                for (BetweenScanPieces& piece : series)
                    for (ScanEndRecord* record : {&piece.start, &piece.finish})
                        if (record->partner == from && record->partnerIsStart == fromStart)
                            record->partner = to;
            });
}

void PlungeScanClassConstStep::BridgeSide(const SBridgeArgs& side,
                                          const TArray<std::int32_t>& numbers)
{
    ScanPointPool& pool = Pool();
    BPseries& series = side.series;
    auto connect = [&](BPseries::iterator before, const BetweenScanPoint& a,
                       const BetweenScanPoint& b) {
        if (ScanCoordinate(a, side.alongY) == ScanCoordinate(b, side.alongY))
            return;
        BetweenScanPieces& connector = *series.emplace(before);
        connector.InitFromEnds(a, b, pool, kRemovalConnectorTag);
    };
    auto openEnd = [](ScanEndRecord& record, BetweenScanPoint& p) {
        record = ScanEndRecord{};
        SetInside(p, false);
    };
    auto farPoint = [&] {
        BetweenScanPoint p = DropPoint(side.far);
        SetInside(p, false);
        return p;
    };
    auto nearPoint = [&]() -> BetweenScanPoint& {
        DropCornerPoint(*side.near, *side.nearComputed, side.nearAt);
        return *side.near;
    };
    if (side.first == side.stop) {
        if (side.deleting && evaluator)
            series.emplace(side.stop)->InitFromEnds(farPoint(), nearPoint(), pool,
                                                    kRemovalConnectorTag);
        return;
    }
    for (auto k = side.first; k != side.stop; ++k) {
        if (!IsRemovedEnd(k->start, numbers) || k->empty())
            continue;
        if (k == side.first) {
            openEnd(k->start, k->front());
            if (evaluator)
                connect(k, farPoint(), k->front());
            continue;
        }
        const auto previous = std::prev(k);
        if (previous->empty())
            continue;
        const bool walls = previous->finish.kind == ScanEndWall && k->start.kind == ScanEndWall;
        const bool sameSpan =
            ScanCoordinate(previous->front(), side.alongY) ==
                ScanCoordinate(k->front(), side.alongY) &&
            ScanCoordinate(previous->back(), side.alongY) == ScanCoordinate(k->back(), side.alongY);
        if (walls && sameSpan) {
            k->start = previous->start;
            k->front() = previous->front();
            RedirectLinks(side.row, &*previous, true, &*k);
            series.ErasePiece(previous, pool);
            continue;
        }
        openEnd(k->start, k->front());
        openEnd(previous->finish, previous->back());
        connect(k, previous->back(), k->front());
    }
    const auto last = std::prev(side.stop);
    if (IsRemovedEnd(last->finish, numbers) && !last->empty()) {
        openEnd(last->finish, last->back());
        if (evaluator)
            connect(side.stop, last->back(), nearPoint());
    }
}

void PlungeScanClassConstStep::RemoveProfiles(const TArray<std::int32_t>& numbers)
{
    if (numbers.empty())
        return;
    const CFibreSet& xs = weave.xFibres;
    const CFibreSet& ys = weave.yFibres;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        TList<PathCell>& row = rows[r];
        TList<PathCell>* previous = r > 0 ? &rows[r - 1] : nullptr;
        auto position = previous ? previous->begin() : row.end();
        const auto ri = static_cast<std::int32_t>(r);
        bool deleting = false;
        for (auto it = row.begin(); it != row.end(); ++it) {
            PathCell& cell = *it;
            const std::int32_t c = cell.column;
            const Cxy<double> cornerAt{xs.Position(c), ys.Position(ri)};
            if (!IsInside(cell.corner)) {
                deleting = false;
            } else {
                if (!cell.horizontal.empty())
                    deleting = IsRemovedEnd(cell.horizontal.back().finish, numbers);
                if (deleting) {
                    DropCornerPoint(cell.corner, cell.cornerComputed, cornerAt);
                    SetInside(cell.corner, false);
                }
            }
            PScellMod mod(row, it, previous, position, weave);
            if (!cell.HasExtraLines()) {
                if (c >= 1)
                    BridgeSide({cell.horizontal,
                                cell.horizontal.begin(),
                                cell.horizontal.end(),
                                false,
                                {xs.Position(c - 1), cornerAt.y},
                                &cell.corner,
                                &cell.cornerComputed,
                                cornerAt,
                                deleting,
                                ri},
                               numbers);
                if (ri >= 1)
                    BridgeSide({cell.vertical,
                                cell.vertical.begin(),
                                cell.vertical.end(),
                                true,
                                {cornerAt.x, ys.Position(ri - 1)},
                                &cell.corner,
                                &cell.cornerComputed,
                                cornerAt,
                                deleting,
                                ri},
                               numbers);
            } else {
                mod.BuildSubCells(false);
                for (std::int32_t k = 0; k < mod.columns; ++k) {
                    auto removedAt = [&](const CellSide& s, bool lastFinish) {
                        if (s.cursor.first == s.cursor.stop)
                            return false;
                        return lastFinish ? IsRemovedEnd(std::prev(s.cursor.stop)->finish, numbers)
                                          : IsRemovedEnd(s.cursor.first->start, numbers);
                    };
                    const CellFrame& topCell = mod.SubCell(k, mod.rows - 1);
                    bool on = removedAt(topCell.top, true) || removedAt(topCell.right, false);
                    for (std::int32_t i = 0; i < mod.rows; ++i) {
                        CellFrame& f = mod.SubCell(k, i);
                        if (f.right.cursor.first != f.right.cursor.stop)
                            on = removedAt(f.right, true);
                        BetweenScanPoint near;
                        bool nearComputed = false;
                        const Cxy<double> nearAt{f.xHigh, f.yHigh};
                        if (on) {
                            DropCornerPoint(near, nearComputed, nearAt);
                            SetInside(near, false);
                        }
                        BridgeSide({*f.top.series,
                                    f.top.cursor.first,
                                    f.top.cursor.stop,
                                    false,
                                    {f.xLow, f.yHigh},
                                    &near,
                                    &nearComputed,
                                    nearAt,
                                    on,
                                    ri},
                                   numbers);
                        BridgeSide({*f.right.series,
                                    f.right.cursor.first,
                                    f.right.cursor.stop,
                                    true,
                                    {f.xHigh, f.yLow},
                                    &near,
                                    &nearComputed,
                                    nearAt,
                                    on,
                                    ri},
                                   numbers);
                        // The bridges changed the series: the cursors of the
                        // sub-cells still to come are laid out again.
                        mod.BuildSubCells(false);
                    }
                }
            }
            const auto next = std::next(it);
            if (next != row.end() && next->column == c + 1)
                for (std::size_t j = static_cast<std::size_t>(next->seriesCount);
                     j < next->extras.size(); ++j)
                    SplitSideAt(cell.vertical, true, cornerAt.x, next->extras[j].coordinate, ri);
            if (r + 1 < rows.size())
                for (PathCell& above : rows[r + 1])
                    if (above.column == c)
                        for (std::int32_t j = 0; j < above.seriesCount; ++j)
                            SplitSideAt(cell.horizontal, false, cornerAt.y,
                                        above.extras[static_cast<std::size_t>(j)].coordinate, ri);
        }
    }
}
