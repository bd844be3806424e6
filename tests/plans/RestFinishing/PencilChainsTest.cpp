/*
 * Feeds pencil chains made by hand to the evaluator's cleaning, contact path and end repair
 * stages, and checks which chains survive. GrooveItem and GrooveRun compute balls resting in the
 * groove z = |y|, and SHandRun puts them into the single chain list of an evaluator that already
 * holds the reference cutter. CSideTrimmer stands in for the surface trimmer, so a test decides
 * which side and what length of each path is left. The last test cancels a whole run and looks for
 * locks and entities left behind. Several tests compare the number of toolpath entities before and
 * after, since the paths written for judging must not stay.
 */
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/Exceptions.h"
#include "Machining/RestFinishing/FilletFixtures.h"
#include "Support/FailureText.h"
#include "plans/RestFinishing/RestFinishingFixture.h"

using namespace MachParam;
using namespace RestParam;

namespace {
// A ball of the radius in the groove z = |y| at x: its contacts on the wall
// y > 0 and on the wall y < 0, in that order or swapped.
SCornerItem GrooveItem(double radius, double x, double y = 0, bool swapped = false)
{
    // These are the unit normals of the two walls, pointing into the groove. The wall z = y, on
    // the side y > 0, has the normal (0, -1, 1) / sqrt 2, so its y part is negative.
    const FilletPoint up{0, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)};
    const FilletPoint down{0, 1 / std::sqrt(2.0), 1 / std::sqrt(2.0)};
    // With y = 0 the centre at height r * sqrt 2 is exactly r away from both walls; for r = 5 that
    // is 7.07. Another y only shifts the item sideways, so it no longer touches both walls
    // exactly.
    const SCornerItem item{{x, y, radius * std::sqrt(2.0)}, up, down};
    return swapped ? SCornerItem{item.centre, down, up} : item;
}

std::vector<SCornerItem> GrooveRun(double radius, const std::vector<double>& xs)
{
    std::vector<SCornerItem> items;
    // Repeated values of x are kept and give identical items, which the cleaning test relies on.
    for (const double x : xs)
        items.push_back(GrooveItem(radius, x));
    return items;
}

// A reference ball of the radius over the groove; trimming to the plan's
// boundaries as asked.
struct SHandRun
{
    SHandRun(double radius, bool trim, FloatBox box = GrooveBox()) : hand(radius)
    {
        // Kept in a named string because the settings list takes a bare character pointer, which
        // must stay valid until MakeRestPlan returns.
        const std::string diameter = std::to_string(2 * radius);
        plan = plans.MakeRestPlan(Groove(), box,
                                  {{RestReferenceToolCutterDiameter, diameter.c_str()},
                                   {ToolParam::ToolCutterDiameter, "1"},
                                   {ToolParam::ToolCornerRadius, "0.5"},
                                   {EnableTrimToBoundaries, trim ? "true" : "false"}});
        evaluator = plans.Evaluator(plan);
        // Same preparation as in a run: the contact paths are judged with the reference cutter,
        // not with the small ball of diameter 1 that the plan itself uses.
        evaluator->cutter = evaluator->ReferenceCutter();
        // The stages are called directly here, so nothing else resolves the boundaries before they
        // are needed for trimming.
        if (trim)
            evaluator->ResolveConstraintBoundaries();
        // List() and Add() use the front list, so one has to exist before either is called.
        evaluator->PencilChains().emplace_back();
    }
    TList<PencilChain>& List() { return evaluator->PencilChains().front(); }
    // The hand chain, copied into the evaluator's one list.
    PencilChain& Add(const std::vector<SCornerItem>& items)
    {
        return List().emplace_back(hand.Chain(items));
    }

    // Members are destroyed in reverse order: the evaluator goes first, while the hand-made chains
    // and the database it works on still exist.
    SRestFinishingDatabase plans;
    CHandChains hand;
    CEntityKey plan = kNoEntity;
    std::unique_ptr<EvaRestFinishingPassesPlan> evaluator;
};

// The first chain shrinks to one position and is dropped by the cleaning. The second has two items
// and passes the cleaning, but is dropped by the contact paths. The third loses its repeated 31,
// keeps four items and survives both stages.
TEST(PencilChains, CleaningAndContactPathsDropChainsOfTwoItemsOrFewer)
{
    SHandRun run(5, false);
    run.Add(GrooveRun(5, {10, 10, 10}));
    run.Add(GrooveRun(5, {20, 21}));
    run.Add(GrooveRun(5, {30, 31, 31, 32, 33}));
    run.evaluator->CleanChains();
    ASSERT_EQ(run.List().size(), 2u) << "the chain of one position goes";
    EXPECT_EQ(run.List().back().size(), 4u) << "the repeated item goes";
    const std::size_t before = run.plans.ToolpathEntities();
    run.evaluator->TestContactPaths(run.List());
    ASSERT_EQ(run.List().size(), 1u) << "two items write two empty paths";
    // Starting at x = 30 identifies the survivor as the third chain.
    EXPECT_EQ(run.List().front().front().Position(0, false).x, 30);
    EXPECT_EQ(run.plans.ToolpathEntities(), before);
}

TEST(PencilChains, OneContactPathLeftByTheBoundariesMustOutlastTheCornerRadius)
{
    // The paths lie either side of the groove: a box over y > 0 keeps one,
    // whose frag runs 0.75 along x.
    struct SCase
    {
        double radius;
        bool trim;
        FloatBox box;
        bool kept;
    };
    // The contacts of a ball lie at y = r / sqrt 2 on either side, which is 0.53 for r = 0.75. A
    // box from y = 0 therefore holds one of the two paths, and a box from y = 3 holds neither.
    const FloatBox half = SMachiningBaseDatabase::Box(0, 20, 0, 5);
    const FloatBox none = SMachiningBaseDatabase::Box(0, 20, 3, 5);
    // The length counts only when a single path is left: 0.75 is too short for r = 1 but enough
    // for r = 0.75, since an equal length passes. With both paths left the chain stays for r = 1
    // too, and with none it goes whatever its length.
    const SCase cases[] = {
        {1.0, true, half, false},  {0.75, true, half, true},       {1.0, false, half, true},
        {0.75, true, none, false}, {1.0, true, GrooveBox(), true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.radius) + (c.trim ? " trimmed " : " ") +
                     std::to_string(c.box.ymin));
        SHandRun run(c.radius, c.trim, c.box);
        // Steps of 0.25 are exact in binary, so the case where the length equals the radius does
        // not depend on rounding.
        run.Add(GrooveRun(c.radius, {10, 10.25, 10.5, 10.75}));
        const std::size_t before = run.plans.ToolpathEntities();
        run.evaluator->TestContactPaths(run.List());
        EXPECT_EQ(run.List().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(run.plans.ToolpathEntities(), before) << "no scratch path stays";
    }
}

// Keeps, of every pass on the kept side of the groove, the stretch of the
// given length from its start (all of it for a negative length); passes on
// the other side go whole.
class CSideTrimmer : public IPassTrimmer
{
public:
    enum ESide
    {
        kBoth,
        kPositiveY,
        kNegativeY,
        kNeither
    };
    CSideTrimmer(ESide side, double length) : m_side(side), m_length(length) {}
    bool WantsPreparationAtHeight() const override { return false; }
    void PrepareAtHeight(double, LiveWorkUnit&) override {}
    std::vector<std::vector<FragPositionPair>>
    Trim(const FMsArray& points, const std::vector<TGridC>& grids, LiveWorkUnit&) override
    {
        ++calls;
        // One entry for each grid, at the same index. An entry left empty means that nothing of
        // that pass is kept.
        std::vector<std::vector<FragPositionPair>> kept(grids.size());
        for (std::size_t g = 0; g < grids.size(); ++g) {
            FGridC view(grids[g]);
            // Remembers each point's place within the grid next to its coordinates, because a frag
            // position needs both.
            std::vector<std::pair<std::uint64_t, Cxyz<double>>> at;
            for (std::uint64_t p = 0; p < view.count; ++p) {
                const CGridVal code = GetGridPoint(view, p);
                const Cxyz<float> q = points.Point(code.PointIndex());
                at.emplace_back(p, Cxyz<double>{q.x, q.y, q.z});
            }
            // A single point has no length to keep. The side is read from the first point alone,
            // so a pass is expected to stay on one side of the groove.
            if (at.size() < 2 || !Keeps(at.front().second.y))
                continue;
            // The default end is the last point. It stands when the length is negative and also
            // when the pass is shorter than the length asked for.
            FragPosition end{at.back().first, at.back().second, FragPosition::kEnd};
            double walked = 0;
            for (std::size_t i = 1; m_length >= 0 && i < at.size(); ++i) {
                const Cxyz<double> d = at[i].second - at[i - 1].second;
                const double step = Length(d);
                if (walked + step >= m_length) {
                    // The cut is interpolated within the segment but carries the index of the
                    // segment's far point. With points 0.25 apart and a length of 0.25, the first
                    // segment already reaches it at a factor of 1, so the cut falls on the second
                    // point.
                    end = {at[i].first, at[i - 1].second + d * ((m_length - walked) / step),
                           FragPosition::kEnd};
                    break;
                }
                walked += step;
            }
            kept[g].push_back({{0, at.front().second, FragPosition::kStart}, end});
        }
        return kept;
    }
    std::size_t calls = 0;

private:
    bool Keeps(double y) const
    {
        // Both comparisons are strict, so a pass at y = 0 is kept by kBoth only. kNeither matches
        // none of the terms and drops everything.
        return m_side == kBoth || (m_side == kPositiveY && y > 0) ||
               (m_side == kNegativeY && y < 0);
    }
    ESide m_side;
    double m_length;
};

TEST(PencilChains, ContactPathsAreJudgedOnWhatTheSurfaceTrimmerKeepsWhileWriting)
{
    // The chain's two paths run 0.75 along x either side of the groove; the
    // trimmer cuts them as they are written, then the boundaries (a box
    // over y > 0 when trimming to them) cut what is left.
    struct SCase
    {
        const char* name;
        CSideTrimmer::ESide side;
        double length;
        bool trimToBoundaries;
        double radius;
        bool kept;
    };
    // Again the length decides only when one path is left. Both paths cut to 0.25 keep the chain
    // even for r = 1, while a single one of 0.25 fails for r = 0.3 and passes for r = 0.2. In the
    // last row the trimmer leaves y < 0 and the box leaves y > 0, so nothing remains although 0.75
    // would outlast r = 0.1.
    const SCase cases[] = {
        {"both whole", CSideTrimmer::kBoth, -1, false, 1.0, true},
        {"both cut short", CSideTrimmer::kBoth, 0.25, false, 1.0, true},
        {"one whole, short of r", CSideTrimmer::kPositiveY, -1, false, 1.0, false},
        {"one whole, outlasts r", CSideTrimmer::kPositiveY, -1, false, 0.75, true},
        {"one cut short of r", CSideTrimmer::kNegativeY, 0.25, false, 0.3, false},
        {"one cut, outlasts r", CSideTrimmer::kNegativeY, 0.25, false, 0.2, true},
        {"none", CSideTrimmer::kNeither, -1, false, 0.1, false},
        {"the boundaries keep the side the trimmer left", CSideTrimmer::kPositiveY, -1, true, 0.75,
         true},
        {"the boundaries drop the side the trimmer left", CSideTrimmer::kNegativeY, -1, true, 0.1,
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SHandRun run(c.radius, c.trimToBoundaries,
                     c.trimToBoundaries ? SMachiningBaseDatabase::Box(0, 20, 0, 5) : GrooveBox());
        run.Add(GrooveRun(c.radius, {10, 10.25, 10.5, 10.75}));
        CSideTrimmer trimmer(c.side, c.length);
        const std::size_t before = run.plans.ToolpathEntities();
        run.evaluator->TestContactPaths(run.List(), &trimmer);
        // A chain has one path for each of its two contacts, and each is handed to the trimmer
        // separately, even if the first one was dropped.
        EXPECT_EQ(trimmer.calls, 2u) << "each path is trimmed as it is written";
        EXPECT_EQ(run.List().size(), c.kept ? 1u : 0u);
        EXPECT_EQ(run.plans.ToolpathEntities(), before) << "no scratch path stays";
    }
}

TEST(PencilChains, PathsAreWrittenThroughTheSurfaceTrimmerOnlyWhenTrimmingSimultaneously)
{
    // The simultaneous setting alone, without trimming to surfaces, writes
    // nothing through the trimmer.
    SRestFinishingDatabase plans;
    const auto evaluator = plans.Evaluator(
        plans.MakeRestPlan(Groove(), GrooveBox(),
                           {{EnableTrimToSurfaces, "false"}, {TrimToSurfaceSimultanious, "true"}}));
    CSideTrimmer trimmer(CSideTrimmer::kNeither, -1);
    // A trimmer is planted on purpose, so the null WriteTrimmer below is due to the settings and
    // not to the lack of a trimmer.
    evaluator->surfaceTrimming.passTrimmer = &trimmer;
    EXPECT_FALSE(evaluator->TrimsToSurfacesWhileWriting());
    EXPECT_EQ(evaluator->WriteTrimmer(), nullptr);
    // Asked for with protected surfaces, the paths are written through the
    // surface trimmer the machining base set up.
    const CEntityKey simultaneous =
        plans.MakeRestPlan(Groove(), GrooveBox(),
                           {{EnableTrimToSurfaces, "true"}, {TrimToSurfaceSimultanious, "true"}});
    plans.BindInput(simultaneous, ProtectedSurfaces,
                    plans.MakeSourcePlan(kOutputTessellations, plans.SurfacesOf(Groove())));
    const auto trimming = plans.Evaluator(simultaneous);
    EXPECT_TRUE(trimming->TrimsToSurfacesWhileWriting());
    // Compares addresses: the paths have to go through the evaluator's own trimmer object and not
    // through another one.
    EXPECT_EQ(trimming->WriteTrimmer(), &trimming->surfaceTrimming.trimmer);
    // Without protected surfaces it fails rather than trim every path away.
    const CEntityKey unprotected =
        plans.MakeRestPlan(Groove(), GrooveBox(),
                           {{EnableTrimToSurfaces, "true"}, {TrimToSurfaceSimultanious, "true"}});
    EXPECT_NE(FailureText([&] { plans.Evaluator(unprotected); }), "");
}

// The limit grows with the radius. For r = 1 it is 0.05 squared = 0.0025, below the 0.01 of the
// near ends, so nothing is found. For r = 2.5 it is 0.125 squared = 0.015625, so the ends are
// close enough.
TEST(PencilChains, SingleContactEndsTakeTheContactsOfNearEnds)
{
    // Other chains start and end 0.1 from the single-contact start: squared
    // 0.01 against the squared limit (0.05 r)^2.
    struct SCase
    {
        double radius;
        bool repaired;
    };
    for (const SCase& c : {SCase{1.0, false}, SCase{2.5, true}}) {
        SCOPED_TRACE(c.radius);
        SHandRun run(c.radius, false);
        const double r = c.radius;
        std::vector<SCornerItem> lone = GrooveRun(r, {10, 11, 12, 13});
        PencilChain& chain = run.Add(lone);
        // Pointing both nodes at the same contact is what makes this a single-contact end.
        chain.front().nodeB = chain.front().nodeA;
        // Only the first item is near the lone end; the others lie at y = 2 and 4, far outside the
        // limit. The chain below mirrors this with its last item and has its contacts swapped.
        std::vector<SCornerItem> starting = {GrooveItem(r, 10, 0.1), GrooveItem(r, 10, 2),
                                             GrooveItem(r, 10, 4)};
        run.Add(starting);
        std::vector<SCornerItem> ending = {GrooveItem(r, 10, -4, true), GrooveItem(r, 10, -2, true),
                                           GrooveItem(r, 10, -0.1, true)};
        run.Add(ending);
        run.evaluator->RepairSingleContactEnds();
        const PencilChain& repaired = run.List().front();
        // An end that finds no near partner is removed rather than kept with one contact, so the
        // chain begins at x = 11 with three items left.
        if (!c.repaired) {
            ASSERT_EQ(repaired.size(), 3u);
            EXPECT_EQ(repaired.front().Position(0, false).x, 11);
            continue;
        }
        ASSERT_EQ(repaired.size(), 4u);
        const PencilChainItem& item = repaired.front();
        ASSERT_NE(item.nodeA, item.nodeB);
        const CCutter& cutter = run.evaluator->GetCutter();
        // Contacts are stored in coded form and can be decoded only together with the cutter.
        // Comparing the decoded points shows that the repaired item touches at two different
        // places, not merely through two nodes.
        const FilletPoint a = DecodeContactPoint(item.nodeA->contact, cutter);
        const FilletPoint b = DecodeContactPoint(item.nodeB->contact, cutter);
        EXPECT_NE(a, b);
        EXPECT_EQ(item.Position(0, false).x, 10) << "the item keeps its place";
    }
}

// Cancels the run once it has come past its inputs.
class CCancelAfterInputs : public IProgressRecord
{
public:
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { m_reached = percent; }
    // Goes on while the last published percentage is below 10 and asks the run to stop from then
    // on. The count starts at 0, so the run is never stopped before it has published anything.
    bool WaitWhileSuspendedAndGoOn() override { return m_reached < 10; }

private:
    std::int32_t m_reached = 0;
};

TEST(PencilChains, CancelDuringTheChainsLeavesNothingLocked)
{
    SRestFinishingDatabase plans;
    const CEntityKey plan = plans.MakeRestPlan(Groove(), GrooveBox());
    const std::size_t before = plans.ToolpathEntities();
    {
        // The evaluator has to be gone before the locks are tried below, because it holds its
        // references to the plan and the passes while it lives.
        const auto evaluator = plans.Evaluator(plan);
        CCancelAfterInputs record;
        LiveWorkUnitTiming timing(kTimingLive);
        // The unit is given pointers to the record and the timing, so both are declared before it
        // and outlive it.
        LiveWorkUnit unit(&record, &timing);
        EXPECT_THROW(evaluator->Evaluate(&unit), CPlanTerminationException);
        // Shows that the cancel came after the net was built. A cancel during the inputs would
        // leave less to release and prove less.
        EXPECT_FALSE(evaluator->PencilNet().chains.empty()) << "the net was built";
    }
    EXPECT_TRUE(plans.database.AcquireForRead(plan, false));
    CEntityKey passes = kNoEntity;
    {
        CEntityHolderR<CPlanBase> read(&plans.database, plan);
        // Copies the key out, so that this read reference has ended before the passes themselves
        // are tried.
        passes = read->Outputs().front().key;
    }
    EXPECT_TRUE(plans.database.AcquireForRead(passes, false));
    EXPECT_EQ(plans.ToolpathEntities(), before);
}
}  // namespace
