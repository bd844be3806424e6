/*
 * Slices the stock left by the tool sets into loops at a stack of heights. Evaluate prepares the
 * sets, has ComputeZLevels fill ZLevels and completes ThinSettings, then takes the levels off the
 * back of the list, lowest first. One weave serves all levels: each turn adds the cutters' cover,
 * builds the loops and has TraceLoopGroup turn each group into Passes, which is written as an
 * entity. Levels and settings must be complete before the first group is traced.
 */
#include "plans/StockModel/Eva2DStockModelPlan.h"

#include <algorithm>
#include <cmath>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityDatabase.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/StockModel/LevelSegmentCollector.h"
#include "Machining/StockModel/StockModelMessages.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/StockModel/StockModelPlans.h"

using namespace MachParam;

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};
// The settling angle of the thin passes' corners, radians as a float.
constexpr float kCornerAngle = 0.0001f;
constexpr double kWeaveSetting = 0.01;

// The state of an angle of zero, cosine 1 and sine 0, until Evaluate fills in the plan's
// tolerances.
CPipeThinSettings ClearedThinSettings()
{
    CPipeThinSettings s;
    s.mode = 0;
    s.cornerCosine = 1.0;
    s.turnLimit = 0;
    return s;
}

// The tallest profile and widest radius of a cutter as its table keeps them.
double ProfileHeight(const CCutter& cutter)
{
    // The last entry is taken for the tallest, so the table must run upward. A cutter without a
    // table counts as high as its corner radius.
    return cutter.profile.empty() ? cutter.cornerRadius : cutter.profile.back().height;
}
double ProfileRadius(const CCutter& cutter)
{
    return cutter.profile.empty() ? cutter.radius
                                  : std::max(cutter.radius, cutter.profile.back().radius);
}
}  // namespace

Eva2DStockModelPlan::Eva2DStockModelPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaStockModelPlanBase(database, planKey), ThinSettings(ClearedThinSettings())
{
}

Eva2DStockModelPlan::~Eva2DStockModelPlan() = default;

void Eva2DStockModelPlan::ComputeZLevels()
{
    // Seeded with both ends of the Z range, so there are levels to choose from even when the tool
    // sets add none.
    CLevelSegmentCollector collector;
    collector.Levels = {PosZLo, PosZHi};
    collector.MinZ = PosZLo;
    collector.MaxZ = PosZHi;
    for (auto& holder : ToolSets)
        collector.CollectSet(*holder.Get());
    ZLevels = ChooseStockZLevels(std::move(collector.Levels), std::move(collector.OffsetLevels),
                                 PosZHi, static_cast<float>(GetRealParameter(StockModelMinZStep)),
                                 static_cast<float>(GetRealParameter(StockModelMaxZStep)));
}

void Eva2DStockModelPlan::TraceLoopGroup(const CZProfileWeave& weave, const WeaveLoopGroup& group,
                                         double z)
{
    // Passes is reused from group to group, so the loops of the last one must go first.
    Passes.Clear();
    Passes.Init(ThinSettings, ThinSettings);
    Passes.height = z;
    const std::vector<SWeaveCrossing>& crossings = weave.crossings;
    const auto count = static_cast<std::int32_t>(crossings.size());
    // Links are indices that may point nowhere; each is tested before it is used to index the
    // crossings.
    const auto valid = [count](std::int32_t c) { return c >= 0 && c < count; };
    for (std::size_t i = 0; i < group.size(); ++i) {
        const std::int32_t first = group[i].second;
        if (!valid(first))
            continue;
        const Cxy<float> s = weave.CrossingPoint(crossings[static_cast<std::size_t>(first)]);
        PipePoint last{s.x, s.y, z};
        Passes.StartPass(last, false, i == 0 ? kFirstLoopPassKind : kOtherLoopPassKind, false);
        std::int32_t previous = first;
        std::int32_t h = crossings[static_cast<std::size_t>(first)].next;
        // A loop is never longer than the crossings; the count guards a
        // broken link.
        for (std::int32_t steps = 0; valid(h) && h != first && steps < count; ++steps) {
            const std::int32_t next = crossings[static_cast<std::size_t>(h)].next;
            const Cxy<float> before =
                weave.CrossingPoint(crossings[static_cast<std::size_t>(previous)]);
            const Cxy<float> after =
                valid(next) ? weave.CrossingPoint(crossings[static_cast<std::size_t>(next)])
                            : before;
            // A spike runs out to a point and straight back. For (0,0), (5,0), (5,3), (5,0), (9,0)
            // the point (5,3) has equal neighbours and is dropped; the second (5,0) then equals
            // the last point written and is dropped too, leaving (0,0), (5,0), (9,0).
            const bool spike = valid(next) && before.x == after.x && before.y == after.y;
            if (!spike) {
                const Cxy<float> p = weave.CrossingPoint(crossings[static_cast<std::size_t>(h)]);
                if (p.x != last.x || p.y != last.y) {
                    last = {p.x, p.y, z};
                    Passes.AddPoint(last, false);
                }
            }
            // Advances past a dropped spike as well: the spike test compares neighbours in the
            // loop, while last holds the point last written.
            previous = h;
            h = next;
        }
        // The walk stops before it returns to the first crossing, so the start point is repeated
        // to close the pass.
        Passes.AddPoint({s.x, s.y, z}, false);
        Passes.EndChain();
    }
}

bool Eva2DStockModelPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    {
        LiveWorkUnit child(unit, 0.01f);
        if (!PrepareToolSets(child))
            return false;
    }
    EvaToolBoxBoundaries& boundary = BoundaryToolBoxSet();
    RequireStockRegion(boundary.region, &Database());

    ComputeZLevels();
    const auto minStep = static_cast<float>(GetRealParameter(StockModelMinZStep));
    // Each turn of the slicing loop uses two levels, cutting at the lower and writing at the
    // upper. Levels 30, 20, 10 with a minimum step of 1 become 30, 20, 10, 9, so that 10 also gets
    // its slice, cut at 9.
    if (!ZLevels.empty())
        ZLevels.push_back(ZLevels.back() - minStep);

    ThinSettings.mode = 1;
    ThinSettings.tolerance = GetRealParameter(ThinCurveTolerance);
    ThinSettings.minCosine = std::cos(GetAngleParameter(ThinAngleTolerance));
    ThinSettings.value3 = GetRealParameter(ThinSegmentLengthMin);
    ThinSettings.maxLength = 0;
    ThinSettings.snapToPieceEnds = false;
    ThinSettings.cornerCosine = std::cos(static_cast<double>(kCornerAngle));
    ThinSettings.turnLimit = std::sin(static_cast<double>(kCornerAngle));

    if (ToolSets.empty()) {
        // Nothing cut the block: there is no cutter to slice with.
        CLogFilePtr(kLogWarning, &Database()).AppendString(MessageText(kMsgStockNoToolSets));
        return true;
    }

    // The weave starts at the lowest level or below it, at the bottom of the deepest set. Sets
    // with an empty region have no say in this.
    double z0 = ZLevels.empty() ? PosZLo : ZLevels.back();
    double tallest = 0, widest = 0;
    for (auto& holder : ToolSets) {
        const ToolBoxSet& set = *holder.Get();
        if (set.region.count)
            z0 = std::min(z0, static_cast<double>(set.region.zmin));
        // Taken over all sets, because one box per level serves every cutter.
        tallest = std::max(tallest, ProfileHeight(set.cutter));
        widest = std::max(widest, ProfileRadius(set.cutter));
    }

    const CCutter& firstCutter = ToolSets.front().Get()->cutter;
    CZProfileWeave weave(boundary, 2 * Resolution + 1, Resolution, z0, 0, firstCutter);
    weave.upward = true;
    weave.chordTolerance = kWeaveSetting;
    // What is outside the boundary counts as cut: the gaps are the stock.
    weave.FillFromToolBoxSet(boundary, 0, 0, true);

    const auto levelCount = static_cast<float>(ZLevels.size());
    LiveWorkUnit slicing(unit, 0.9f);
    while (ZLevels.size() >= 2) {
        // Read before the new height replaces it, since the bottom of the box depends on the
        // height sliced before.
        const double previous = weave.sliceHeight;
        const double current = ZLevels.back();
        ZLevels.pop_back();
        weave.sliceHeight = current;
        // A cutter centred outside the layout still reaches into it by up to its radius, so the
        // box is widened by the largest.
        const auto reach = static_cast<float>(widest);
        weave.box[0] = weave.layoutX.first - reach;
        weave.box[1] = weave.layoutX.second + reach;
        weave.box[2] = weave.layoutY.first - reach;
        weave.box[3] = weave.layoutY.second + reach;
        // With the last height 10, a tallest profile of 25 and the current height 20, the box runs
        // from -15 to 20. A tip below -15 has its whole profile under 10, the height already
        // sliced.
        weave.box[4] = static_cast<float>(std::min(previous - tallest, current));
        weave.box[5] = static_cast<float>(current);
        for (auto& holder : ToolSets) {
            ToolBoxSet& set = *holder.Get();
            // With a single set the weave still holds that set's cutter from its construction.
            if (ToolSets.size() > 1)
                weave.cutter = set.cutter;
            VisitToolBoxSetInRegion(weave, set, kIdentity);
        }
        weave.CloseBorders();
        {
            LiveWorkUnit loops;
            weave.BuildLoops(nullptr, nullptr, false);
        }
        // The current level is already popped, so this is the next one up; the loop condition
        // ensures that it exists.
        const double above = ZLevels.back();
        for (const WeaveLoopGroup& group : weave.loopGroups) {
            TraceLoopGroup(weave, group, above);
            CEntityKey key = kNoEntity;
            EntityList frags;
            {
                LiveWorkUnit write;
                Passes.WriteToolpath(key, Database(), frags, nullptr, kTypeTess2DStockModelSlice,
                                     write, static_cast<std::int32_t>(ZLevels.size()) - 1);
            }
            // A group for which no entity was written leaves the key at kNoEntity and adds nothing
            // to the output.
            if (key != kNoEntity)
                GetPlan().AddToOutputCollection(kParamTessellations, key);
        }
        // With four levels at the start the three turns report 1/3, 2/3 and 1.
        if (levelCount > 1)
            slicing.SetProgress(1.0f - (static_cast<float>(ZLevels.size()) - 1) / (levelCount - 1));
        // Only the loops go; the weave itself is carried to the next level up, which is why the
        // levels are taken from the bottom.
        weave.ClearLoops();
    }
    return true;
}
