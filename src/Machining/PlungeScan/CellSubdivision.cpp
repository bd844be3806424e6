#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_set>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/PlungeScan/CellModifier.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/PlungeScan/PlungeScanOwner.h"
#include "Machining/ToolBoxSet/SampleSpacing.h"
#include "Machining/Tools/StepControl.h"

namespace {
// A strong split may grow a cell this many times past the limit.
constexpr std::int64_t kStrongLimitFactor = 5;
constexpr std::int32_t kNoLimit = -1;

// More than one piece, or a piece that ends anything but openly.
bool CarriesEnds(const BPseries& series)
{
    if (series.size() > 1)
        return true;
    for (const BetweenScanPieces& piece : series)
        if (piece.start.kind != ScanEndOpen || piece.finish.kind != ScanEndOpen)
            return true;
    return false;
}

void ClearCutPartners(BPseries& series)
{
    for (BetweenScanPieces& piece : series) {
        if (piece.start.kind != ScanEndOpen)
            piece.start.partner = nullptr;
        if (piece.finish.kind != ScanEndOpen)
            piece.finish.partner = nullptr;
    }
}

bool OpenAtEnd(const BPseries& series)
{
    return !series.empty() && series.back().finish.kind == ScanEndOpen;
}

bool OpenAtStart(const BPseries& series)
{
    return !series.empty() && series.front().start.kind == ScanEndOpen;
}

// Whether the four sides agree at the frame's corners.
bool CornersAgree(const CellFrame& frame)
{
    const bool f = frame.corner;
    return f == OpenAtEnd(*frame.top.series) && f == OpenAtEnd(*frame.right.series) &&
           OpenAtStart(*frame.right.series) == OpenAtEnd(*frame.bottom.series) &&
           OpenAtStart(*frame.bottom.series) == OpenAtStart(*frame.left.series) &&
           OpenAtEnd(*frame.left.series) == OpenAtStart(*frame.top.series);
}

struct SBestSplit
{
    CellSplitDecision decision;
    CellSplitPlacement placement;
    std::int32_t column = 0;
    std::int32_t row = 0;
};
}  // namespace

std::uint32_t PlungeScanClassConstStep::PrepareCells()
{
    const std::int32_t nx = weave.xFibres.count;
    std::uint32_t active = 0, region = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        TList<PathCell>& row = rows[r];
        TList<PathCell>* previous = r > 0 ? &rows[r - 1] : nullptr;
        auto position = previous ? previous->begin() : row.end();
        bool inRegion = cellWalkDone != 0;
        std::int32_t nextColumn = 0;
        for (auto it = row.begin(); it != row.end(); ++it) {
            PScellModNeigh neighbours(row, it, previous, position);
            PathCell& cell = *it;
            if (inRegion && cell.column > nextColumn)
                region += static_cast<std::uint32_t>(cell.column - nextColumn);
            nextColumn = cell.column + 1;
            const bool busy = CarriesEnds(cell.horizontal) || CarriesEnds(cell.vertical) ||
                              (neighbours.lowerSeries && CarriesEnds(*neighbours.lowerSeries)) ||
                              (neighbours.leftSeries && CarriesEnds(*neighbours.leftSeries)) ||
                              !cell.extras.empty();
            if (busy) {
                cell.ForEachSeries(ClearCutPartners);
                ++active;
            } else if (inRegion) {
                ++region;
            }
            if (!cell.horizontal.empty())
                inRegion = cell.horizontal.back().finish.kind == ScanEndOpen;
        }
        if (inRegion && nx > nextColumn)
            region += static_cast<std::uint32_t>(nx - nextColumn);
    }
    return active + (cellWalkDone ? 0 : region);
}

void PlungeScanClassConstStep::ClearLinksInto(std::int32_t row, std::int32_t column,
                                              const PScellMod& modifier)
{
    // The series a split may re-cut: every link into them goes, from every
    // frame that can hold one; those frames are visited again before
    // subdivision ends.
    std::unordered_set<const BetweenScanPieces*> changing;
    auto collect = [&](const BPseries* series) {
        if (series)
            for (const BetweenScanPieces& piece : *series)
                changing.insert(&piece);
    };
    collect(&modifier.cell->horizontal);
    collect(&modifier.cell->vertical);
    collect(modifier.lowerSeries);
    collect(modifier.leftSeries);
    for (const PathCellExtraSeries& line : modifier.cell->extras)
        collect(&line.series);
    auto clear = [&](BPseries& series) {
        for (BetweenScanPieces& piece : series)
            for (ScanEndRecord* record : {&piece.start, &piece.finish})
                if (record->partner && changing.count(record->partner))
                    record->partner = nullptr;
    };
    const auto ny = static_cast<std::int32_t>(rows.size());
    for (std::int32_t r = std::max(row - 2, 0); r <= std::min(row + 1, ny - 1); ++r)
        for (PathCell& cell : rows[static_cast<std::size_t>(r)])
            if (cell.column >= column - 2 && cell.column <= column + 1)
                cell.ForEachSeries(clear);
}

std::int32_t PlungeScanClassConstStep::SubdivideCells(const PlungeScanSettings& settings,
                                                      ToolBoxSet* reference,
                                                      const SStepControl* limits,
                                                      LiveWorkUnit* progress)
{
    RequireMinHorizontalStep(settings);
    std::optional<SampleSpacingTest> spacing;
    if (limits)
        spacing.emplace(MakeCellSpacingTest(*limits));
    const SampleSpacingTest* test = spacing ? &*spacing : nullptr;
    const auto ny = static_cast<std::int32_t>(rows.size());
    const double m = settings.minHorizontalStep;
    std::int32_t r = 0, reached = 0;
    while (r <= ny - 1) {
        bool split = false;
        TList<PathCell>& row = rows[static_cast<std::size_t>(r)];
        TList<PathCell>* previous = r > 0 ? &rows[static_cast<std::size_t>(r - 1)] : nullptr;
        auto position = previous ? previous->begin() : row.end();
        for (auto it = row.begin(); it != row.end();) {
            bool again = false;
            {
                PScellMod modifier(row, it, previous, position, weave);
                std::optional<SBestSplit> best;
                modifier.frame.CollectEnds();
                if (!it->HasExtraLines()) {
                    if (!modifier.frame.ends.empty()) {
                        SBestSplit candidate;
                        candidate.decision = modifier.frame.DecideSplit(
                            candidate.placement, settings, reference, test, *this);
                        if (candidate.decision.wanted) {
                            modifier.BuildSubCells(true);
                            best = candidate;
                        }
                    }
                } else {
                    modifier.BuildSubCells(true);
                    for (CellFrame& sub : modifier.subCells) {
                        if (sub.ends.empty())
                            continue;
                        SBestSplit candidate;
                        candidate.decision =
                            sub.DecideSplit(candidate.placement, settings, reference, test, *this);
                        if (!candidate.decision.wanted)
                            continue;
                        if (best && best->decision.strong && !candidate.decision.strong)
                            continue;
                        const double width = candidate.placement.fixedX ? sub.xHigh - sub.xLow
                                                                        : sub.yHigh - sub.yLow;
                        if (!(width > m))
                            continue;
                        candidate.column = sub.column;
                        candidate.row = sub.row;
                        best = candidate;
                    }
                }
                // A placement that is no number lays no line.
                if (best && std::isfinite(best->placement.coordinate)) {
                    const std::int64_t size = static_cast<std::int64_t>(modifier.columns) *
                                              static_cast<std::int64_t>(modifier.rows);
                    const bool tooMany = size >= std::numeric_limits<std::int32_t>::max();
                    bool refused = tooMany;
                    bool allowed = !tooMany;
                    if (!tooMany && settings.subdivisionLimit != kNoLimit) {
                        const std::int64_t limit =
                            best->decision.strong
                                ? kStrongLimitFactor * settings.subdivisionLimit
                                : static_cast<std::int64_t>(settings.subdivisionLimit);
                        if (size >= limit)
                            refused = true;
                        allowed = !refused && CornersAgree(modifier.frame);
                    }
                    if (refused) {
                        if (evaluator)
                            evaluator->PlungeSplitRefused();
                        if (best->decision.strong)
                            CLogFilePtr(kLogReportCategory | kLogWarning, GetThreadLogContext())
                                .AppendText("Exceeded cell subdivision between x ")
                                .AppendDouble(modifier.frame.xLow)
                                .AppendText(", ")
                                .AppendDouble(modifier.frame.xHigh)
                                .AppendText(" and y ")
                                .AppendDouble(modifier.frame.yLow)
                                .AppendText(", ")
                                .AppendDouble(modifier.frame.yHigh)
                                .AppendText(" with strength");
                    } else if (allowed) {
                        for (std::size_t k = 0; k < modifier.frame.ends.size(); k += 2)
                            modifier.frame.ends[k].Record().partner = nullptr;
                        for (PathCellExtraSeries& line : it->extras)
                            ClearCutPartners(line.series);
                        ClearLinksInto(r, it->column, modifier);
                        const bool alongY = best->placement.fixedX;
                        modifier.InsertScan(alongY, alongY ? best->column : best->row,
                                            best->placement.coordinate, *this, settings, reference);
                        split = true;
                        again = true;
                    }
                }
            }
            if (!again)
                ++it;
            if (progress)
                progress->SetProgress(static_cast<float>(reached) / static_cast<float>(ny));
        }
        if (split) {
            r = std::max(r - 1, 0);
        } else {
            ++r;
            reached = std::max(reached, r);
        }
    }
    return ny - 1;
}
