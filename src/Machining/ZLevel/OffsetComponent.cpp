/*
 * Turns one component of a region's Voronoi diagram into pass grids and links on a level record.
 * The offset loops go one by one through a sink into the plan's output toolpath, which is then
 * converted into the record's grids. Loop numbers double as pass numbers, so links and reversal
 * depend on the loops being emitted in index order. For a horizontal area the link helpers may
 * then swap the ends of chosen links, relying on the link list being sorted.
 */
#include "Machining/ZLevel/OffsetComponent.h"

#include <algorithm>

#include "Core/LiveWorkUnit.h"
#include "Core/MessageTable.h"
#include "Geometry/KernelWarning.h"
#include "Machining/Toolpath/PipeThinMessages.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/ZLevel/LevelPasses.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Voronoi/XoiDiagram.h"
#include "Voronoi/XoiRaceCurve.h"

namespace {
// The race curves' moves into the output toolpath, at its height.
class CPipeThinRaceSink final : public IRaceCurveSink
{
public:
    // The sink borrows the toolpath and reads its height at each call, so the toolpath must
    // outlive it and have its height set before the first point.
    explicit CPipeThinRaceSink(CPipeThinToolpath& toolpath) : m_toolpath(toolpath) {}
    virtual ~CPipeThinRaceSink() = default;

    double Height() const override { return m_toolpath.height; }
    void BeginPass(const Cxy<double>& point, bool flag, std::int32_t passKind) override
    {
        m_toolpath.BeginPass(point, flag, passKind);
    }
    void AddPoint(const Cxy<double>& point, bool flag) override
    {
        m_toolpath.AddPoint({point.x, point.y, m_toolpath.height}, flag);
    }
    void AddArcPoint(const Cxy<double>& point, const Cxy<double>& centre, double radius,
                     bool clockwise, bool suppressLongArcMark, bool flag) override
    {
        m_toolpath.AddArcPoint({point.x, point.y, m_toolpath.height}, centre, radius, clockwise,
                               suppressLongArcMark, flag);
    }
    void FinishPass() override { m_toolpath.EndChain(); }

private:
    CPipeThinToolpath& m_toolpath;
};

// The pass from which the chains of a horizontal area are cut outwards, or
// -1 when there is none to turn round.
std::int32_t ChooseReversalPass(const CLevelPasses& record, std::size_t mergeCount)
{
    // The result is an index into passGrids that is later compared with loop numbers, so both must
    // share one numbering.
    std::vector<std::int32_t> inner, outer;
    for (std::size_t i = 0; i < record.passGrids.size(); ++i) {
        if (record.passGrids[i].passKind == kInnerLoopKind)
            inner.push_back(static_cast<std::int32_t>(i));
        else if (record.passGrids[i].passKind == kOuterLoopKind)
            outer.push_back(static_cast<std::int32_t>(i));
    }
    // With one inner loop, one outer loop and exactly one merge this test fails and the next one
    // picks the outer loop; with no merges, or with two, the inner loop is taken.
    if (inner.size() == 1 && (mergeCount == 0 || (outer.size() == 1 && mergeCount > 1)))
        return inner.front();
    if (outer.size() == 1 && !inner.empty())
        return outer.front();
    return -1;
}
}  // namespace

bool IsAreaMode(std::int32_t mode)
{
    return mode >= 2 && mode <= 4;
}

void SplitLoopChains(const PositionOffsets& loops, std::vector<LoopChain>& chains,
                     std::vector<std::int32_t>& merges)
{
    const auto n = static_cast<std::int32_t>(loops.size());
    if (n == 0) {
        chains.emplace_back(0, 0);
        return;
    }
    std::int32_t a = 0;
    for (std::int32_t p = 1; p < n; ++p) {
        // Loop 0 starts the first chain whatever its own Outer list holds. Outer counts 0, 1, 1,
        // 2, 1 give the chains (0, 2) and (3, 4), with 3 as the only merge loop.
        const std::size_t outside = loops[static_cast<std::size_t>(p)].Outer.size();
        if (outside == 1)
            continue;
        chains.emplace_back(a, p - 1);
        if (outside > 1)
            merges.push_back(p);
        a = p;
    }
    chains.emplace_back(a, n - 1);
}

std::vector<LinkRange> FindChainLinkRanges(const CLevelPasses& record, std::int32_t m,
                                           std::vector<LoopChain> chains,
                                           std::vector<std::int32_t> merges)
{
    std::vector<LinkRange> ranges;
    const std::vector<LevelLink>& links = record.links;
    // Stays -1 until the chain that starts at m is met, so merge loops before it find no link in
    // the span m to b.
    std::int32_t b = -1;
    for (const auto& [s, e] : chains) {
        const bool merge = std::find(merges.begin(), merges.end(), s) != merges.end();
        if (s == m)
            b = e;
        else if (!merge)
            continue;
        // d follows the latest link that touches s until one that touches e ends the search. For
        // links (3, 1), (3, 2), (4, 3), (5, 4) and the chain 3 to 5, d passes the two outward
        // links to index 2 and last becomes 3.
        bool found = false;
        std::int32_t d = 0;
        std::int32_t last = 0;
        for (std::size_t k = 0; k < links.size(); ++k) {
            const auto [first, second] = links[k];
            const auto index = static_cast<std::int32_t>(k);
            // Of a merge loop's several outward links, just those leading into the chain from m
            // are turned, each as a range of its own.
            if (merge && first == s && second >= m && second <= b)
                ranges.emplace_back(index, index);
            if (first == s) {
                found = true;
                d = index;
                if (second == e) {
                    last = index;
                    break;
                }
            } else if (second == s) {
                found = true;
                d = index;
                if (first == e) {
                    last = index;
                    break;
                }
            } else if (found && first == e) {
                last = index;
                break;
            }
        }
        ranges.emplace_back(d, last);
    }
    return ranges;
}

void ReverseOutToInLinks(CLevelPasses& record, const PositionOffsets& loops)
{
    std::vector<LoopChain> chains;
    std::vector<std::int32_t> merges;
    SplitLoopChains(loops, chains, merges);
    const std::int32_t m = ChooseReversalPass(record, merges.size());
    if (m < 0 || record.links.empty())
        return;
    // Every range is found before any link turns.
    const std::vector<LinkRange> ranges = FindChainLinkRanges(record, m, chains, merges);
    const auto n = static_cast<std::int32_t>(record.links.size());
    // Ranges include both ends, and one whose end lies before its start turns nothing. A link
    // inside two ranges is swapped twice and keeps its direction.
    for (const auto& [d, e] : ranges)
        for (std::int32_t k = std::max(d, 0); k <= e && k < n; ++k)
            std::swap(record.links[static_cast<std::size_t>(k)].first,
                      record.links[static_cast<std::size_t>(k)].second);
}

void OffsetComponent(IOffsetComponentPlan& plan, CLevelPasses& record, VoiDiagram& diagram,
                     std::int32_t component, double h, std::int32_t mode, double passHeight,
                     LiveWorkUnit& unit)
{
    XoiDiagram offsets(plan.RealParameter(kParamVoronoiPolyEpsilon),
                       plan.RealParameter(kParamRadRadialPrecision),
                       plan.RealParameter(kParamRadAvoidBottleneck));
    BuildXoiDiagram(offsets, diagram, component, h);

    const bool area = IsAreaMode(mode);
    const bool smoothing = plan.BoolParameter(kParamProfileSmoothing);
    const double minOffset = area ? plan.RealParameter(kParamMinOffset) : 0;
    const double radExtra = area ? plan.RealParameter(kParamRadExtra) : 0;
    const double cornerOffsetTol =
        area && smoothing ? plan.RealParameter(kParamProfileSmoothingCornerOffsetTolerance) : 0;
    const double cornerTol =
        smoothing ? plan.RealParameter(kParamProfileSmoothingCornerTolerance) : 0;

    PositionOffsets loops;
    // The declaration is checked first because some plan kinds lack this parameter. Anti-vibration
    // changes only the first three values, to its step-in, zero and the corner tolerance; the last
    // four are the same in both calls.
    if (plan.DeclaresParameter(kParamAntiVibration) && plan.BoolParameter(kParamAntiVibration))
        ComputePositionOffsets(offsets, loops, plan.RealParameter(kParamAntiVibrationStepin), 0,
                               cornerTol, minOffset, radExtra, cornerOffsetTol, cornerTol);
    else
        ComputePositionOffsets(offsets, loops, minOffset, radExtra, cornerOffsetTol, minOffset,
                               radExtra, cornerOffsetTol, cornerTol);

    const bool contactOnly = plan.BoolParameter(kParamPosContactOnly);
    CPipeThinToolpath& output = plan.OutputPasses();
    // A copy, so the changed tolerance reaches Init without altering the plan's own settings,
    // which are passed beside it.
    CPipeThinSettings thinOffsets = plan.OutputSettings();
    thinOffsets.tolerance = plan.RealParameter(kParamThinOffsetCurveTolerance);
    // The plan may share this toolpath with scratch work of its own (the
    // horizontal area's flat-area loops): the component's passes start alone.
    output.Clear();
    output.Init(plan.OutputSettings(), thinOffsets);
    output.switchRule = true;
    output.compareSignals = contactOnly;
    output.horizontal = true;
    output.planeDirection = {0, 0};
    output.height = passHeight;

    const double maxRadius = plan.RealParameter(kParamProfileSmoothingMaxRadius);
    const double minDeviation = plan.EngineValue(kParamProfileSmoothingMinDeviation);
    const double minRadius = plan.EngineValue(kParamProfileSmoothingMinRadius);
    const double minChord = plan.EngineValue(kParamProfileSmoothingMinArcChordLength);
    CPipeThinRaceSink sink(output);
    for (std::size_t j = 0; j < loops.size(); ++j) {
        // Outside the area modes each loop is a boundary. In them, three loops with none, one and
        // no loop outside become an outer, an alternate and an inner pass, the kinds
        // ChooseReversalPass later looks for.
        const bool boundary = !area || loops[j].Outer.empty();
        const std::int32_t kind = !boundary ? CPipeThinToolpath::kAlternatePassKind
                                  : j == 0  ? kOuterLoopKind
                                            : kInnerLoopKind;
        const double radiusLimit = boundary ? maxRadius : -1.0;
        const bool allContact = area || !contactOnly;
        MakeCyclicRaceCurve(offsets, sink, loops[j], minDeviation, radiusLimit, minRadius, minChord,
                            kind, allContact);
        unit.SetProgress(LiveWorkUnit::kKeepProgress);
    }

    // Zigzag is tested first and overrides the mode, which also keeps such plans out of the
    // reversal at the end.
    if (plan.ZigZag())
        record.toolpathType = kTypeTessToolpathAreaClear;
    else if (mode == 0)
        record.toolpathType = kTypeTessToolpathWaterline;
    else if (mode == 3 || mode == 4)
        record.toolpathType = kTypeTessToolpathHorizontalArea;
    else
        record.toolpathType = kTypeTessToolpathAreaClear;

    // Only the toolpath type has been written to the record so far, so returning here adds no
    // points, grids, peak or links.
    if (output.largeCircle) {
        // The conversion would fail the whole plan; the component alone
        // loses its passes and the driver drops the empty record.
        KernelWarning().AppendString(MessageText(kMsgRemovedLargeCircularMove));
        output.Clear();
        output.largeCircle = false;
        return;
    }
    record.passPoints = TMsArray();
    record.passGrids.clear();
    output.ConvertToGrids(record.passPoints, record.passGrids);
    record.peakX = static_cast<float>(offsets.PeakPoint[0]);
    record.peakY = static_cast<float>(offsets.PeakPoint[1]);

    // Outer lists of none, {0} and {1} give the links (1, 0) and (2, 1). Sorting puts a chain's
    // links in the order that FindChainLinkRanges searches.
    if (area) {
        for (std::size_t j = 0; j < loops.size(); ++j)
            for (const std::int32_t k : loops[j].Outer)
                record.links.emplace_back(static_cast<std::int32_t>(j), k);
        std::sort(record.links.begin(), record.links.end());
    }

    // Must follow the sort; the turned links are not sorted again and keep their places in the
    // list.
    if (plan.BoolParameter(kParamMachHorzAreaPassOutToIn) &&
        record.toolpathType == kTypeTessToolpathHorizontalArea)
        ReverseOutToInLinks(record, loops);
    output.Clear();
}
