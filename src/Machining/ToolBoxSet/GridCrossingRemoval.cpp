#include "Machining/ToolBoxSet/GridCrossingRemoval.h"

#include <vector>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// Reach of the chord query (mm): a chord meets the set when it runs this
// close to one of its segments and crosses it there.
constexpr double kMeetTolerance = 1e-4;

bool ChordMeetsSet(const CThinSeg& seg, ToolBoxSet& set)
{
    const PipePoint s = seg.Start();
    const PipePoint e = seg.End();
    IntervalList ranges;
    RadialCrossingList values;
    MeasureRadSegs2D query({s.x, s.y}, {e.x, e.y}, kMeetTolerance, nullptr, &ranges, &values);
    VisitToolBoxSet(set, query);
    SortRadialCrossings(values);
    for (const SegmentCrossing& value : values)
        for (const SInterval& range : ranges)
            if (range.low <= value.first && value.first <= range.high)
                return true;
    return false;
}
}  // namespace

std::int32_t RemoveCrossingsWithGrids(CPipeThinPass& pass, ToolBoxSet& set)
{
    std::int32_t total = 0;
    for (;;) {
        std::vector<TList<CThinSeg>::iterator> recorded;
        for (auto seg = pass.segs.begin(); seg != pass.segs.end(); ++seg)
            if (seg->kind != CCurveSegBase::kChainEnd && seg->kind != CCurveSegBase::kOpen &&
                ChordMeetsSet(*seg, set))
                recorded.push_back(seg);
        std::int32_t splits = 0;
        // A split inserts after its thin segment, so the recorded iterators
        // stay valid while the others are split.
        for (const auto seg : recorded) {
            if (pass.SplitThinSeg(seg))
                ++splits;
            else
                CLogFilePtr(kLogWarning | kLogReportCategory, GetThreadLogContext())
                    .AppendText("Failed to remove intersection between different grids.");
        }
        if (splits == 0)
            return total;
        total += splits;
    }
}
