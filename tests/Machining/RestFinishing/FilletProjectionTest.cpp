#include "Machining/RestFinishing/FilletProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/BoxSet/BoxSetFixtures.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/RestFinishing/FilletContext.h"
#include "Machining/RestFinishing/FilletFixtures.h"
#include "Support/FloatingPointTraps.h"
#include "Support/LogCapture.h"
#include "Machining/Tools/CutterOutline.h"
#include "Support/ListMaker.h"

namespace {
using Facet = std::array<Cxyz<float>, 3>;
constexpr double kReference = 5;
constexpr double kCutter = 2;

void AddQuad(std::vector<Facet>& facets, Cxyz<float> a, Cxyz<float> b, Cxyz<float> c, Cxyz<float> d)
{
    facets.push_back({a, b, c});
    facets.push_back({a, c, d});
}

// The floor z = 0 over x 0..30 and the wall x = 0 up to z 30, along y
// -10..30: the corner a Ø10 reference ball left along +y; or, far away, a
// plate that no push here meets.
std::vector<Facet> Corner()
{
    std::vector<Facet> facets;
    AddQuad(facets, {0, -10, 0}, {30, -10, 0}, {30, 30, 0}, {0, 30, 0});
    AddQuad(facets, {0, -10, 0}, {0, 30, 0}, {0, 30, 30}, {0, -10, 30});
    return facets;
}

std::vector<Facet> FarPlate()
{
    std::vector<Facet> facets;
    AddQuad(facets, {200, 200, 0}, {210, 200, 0}, {210, 210, 0}, {200, 210, 0});
    return facets;
}

// The plan's view of a box set over the facets for a Ø4 ball, and the
// floor-wall fillet of the reference ball along y 0..10.
struct SProjection
{
    explicit SProjection(const std::vector<Facet>& facets)
        : collection(MakeSurfaceCollection(database, {MakeFacets(database, facets)}))
    {
        cutter.InitFromRadii(kCutter, kCutter);
        reference.InitFromRadii(kReference, kReference);
        auto built = std::make_unique<EvaBoxSet>(database, collection, IdentityOrientation(), 0);
        built->BuildForCutter(-20, kCutter, kCutter, {1, -40, 240, -40, 240, -20, 40}, 1);
        built->KeepRawFacetCopies();
        holder.Assign(std::move(built));
        plan.surfaces = holder.Get();
        plan.cutter = &cutter;
        plan.reference = &reference;
        plan.log = &captured.database;
        plan.machTolerance = 0.01;
        plan.steps = {0.001, 0.01, -1, -1, -1};
        plan.PrepareCutters();
        context.plan = &plan;
        context.settings.minDepthOfCut = 0.01;
        context.settings.maxDepthOfCut = kCutter;
        context.settings.lowestZ = -10;
        const PencilChain& chain = hand.Chain(FloorWallCorner(kReference, 0, 1, 11));
        fillet = CFillet(chain, chain.begin(), chain.end(), hand.cutter, false);
    }

    SCapturedLogDatabase captured;
    CEntityDatabase& database = captured.database;
    CEntityKey collection;
    EvaluatorHolder<EvaBoxSet> holder;
    CCutter cutter, reference;
    SFilletPlan plan;
    CFilletContext context;
    CHandChains hand{kReference};
    CFillet fillet;
};

// One field of every sample of the pass, in order.
template <class T> std::vector<T> Column(const ProjectedPass& pass, T CFilletProjection::*field)
{
    std::vector<T> values;
    for (const CFilletProjection& sample : pass)
        values.push_back(sample.*field);
    return values;
}

std::vector<double> Ts(const ProjectedPass& pass)
{
    return Column(pass, &CFilletProjection::t);
}

TEST(FilletProjection, AcrossPassesTakeTwentyOneSamplesInTheirDirection)
{
    CHandChains hand(kReference);
    const PencilChain& chain = hand.Chain(FloorWallCorner(kReference, 0, 1, 11));
    CFillet fillet(chain, chain.begin(), chain.end(), hand.cutter, false);
    for (const bool rising : {false, true}) {
        SCOPED_TRACE(rising);
        CFilletSequence sequence;
        sequence.across = true;
        sequence.rising = rising;
        sequence.pieces.push_back(&fillet);
        sequence.positions = {0, 0.5, 1};
        CFilletContext context;
        CProjectedFilletSequence projected;
        context.CrossPasses(sequence, projected);
        ASSERT_EQ(projected.passes.size(), 3u);
        EXPECT_EQ(std::vector<std::uint64_t>(projected.order.begin(), projected.order.end()),
                  (std::vector<std::uint64_t>{0, 1, 2}));
        for (const ProjectedPass& pass : projected.passes) {
            const std::vector<double> ts = Ts(pass);
            ASSERT_EQ(ts.size(), 21u);
            EXPECT_EQ(ts.front(), rising ? 1 : 0);
            EXPECT_EQ(ts.back(), rising ? 0 : 1);
            EXPECT_NEAR(ts[5], rising ? 0.75 : 0.25, 1e-15);
        }
    }
}

TEST(FilletProjection, AlongPassesTakeTheirPositionsAlternatelyFromTheEnds)
{
    CHandChains hand(kReference);
    const PencilChain& chain = hand.Chain(FloorWallCorner(kReference, 0, 1, 11));
    CFillet fillet(chain, chain.begin(), chain.end(), hand.cutter, false);
    CFilletSequence sequence;
    sequence.pieces.push_back(&fillet);
    sequence.positions = {0.1, 0.2, 0.3, 0.4};
    struct SCase
    {
        bool clockwise;
        std::vector<double> order;
    };
    for (const SCase& c : {SCase{true, {0.1, 0.4, 0.2, 0.3}}, SCase{false, {0.4, 0.1, 0.3, 0.2}}}) {
        SCOPED_TRACE(c.clockwise);
        CFilletContext context;
        CProjectedFilletSequence projected;
        context.AlongPasses(sequence, projected, c.clockwise);
        ASSERT_EQ(projected.passes.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::vector<double> ts = Ts(projected.passes[i]);
            ASSERT_EQ(ts.size(), 11u) << "one sample a station";
            EXPECT_EQ(ts.front(), c.order[i]);
            EXPECT_EQ(projected.passes[i].front().s, 0);
            EXPECT_EQ(projected.passes[i].back().s, 1);
        }
    }
}

TEST(FilletProjection, ReservingLogsTheCountBeforeAndAfter)
{
    SCapturedLogDatabase captured;
    CProjectedFilletSequence projected;
    projected.ReservePasses(5, &captured.database);
    ProjectedPass working;
    working.push_back({});
    projected.AddPass(working);
    EXPECT_TRUE(working.empty());
    projected.ReservePasses(7, &captured.database);
    EXPECT_EQ(
        captured.window.Texts(),
        (std::vector<std::string>{"information: capacity of m_projListArr 0, reserving 5\n",
                                  "information: capacity of m_projListArr 1, reserving 7\n"}));
}

TEST(FilletProjection, APushThatMeetsNothingIsValidWithTheCuttersSideFacingIt)
{
    const CFloatingPointTraps traps;
    SProjection f(FarPlate());
    struct SCase
    {
        const char* name;
        FilletPoint direction;
        std::uint32_t parameter;
    };
    const double s = std::sqrt(0.5);
    const SCase cases[] = {
        {"horizontal", {1, 0, 0}, 16777215},
        {"vertical downwards", {0, 0, -1}, 0},
        {"45 degrees down", {s, 0, -s}, 8388608},
        {"upwards counts as horizontal", {0, s, s}, 16777215},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CFilletProjection sample = f.context.ProjectAlong(f.fillet, {0, 0, 10}, c.direction);
        EXPECT_FALSE(sample.Invalid());
        EXPECT_TRUE(ContactFlag(sample.contact.code));
        EXPECT_EQ(ContactSegment(sample.contact.code), 0);
        EXPECT_EQ(sample.contact.code & kContactParameterMax, c.parameter);
        EXPECT_TRUE(sample.sampled);
    }
}

TEST(FilletProjection, PushesMeasureTheRestMaterialAndMarkTooLittle)
{
    const CFloatingPointTraps traps;
    SProjection f(Corner());
    // Across the middle of the arc the Ø4 ball goes in until it sits in the
    // corner, its centre at (2, y, 2): 2.879 - 2 along the diagonal.
    const double d = kReference - kReference / std::sqrt(2.0) + kCutter / std::sqrt(2.0) - kCutter;
    const CFilletProjection middle = f.context.ProjectOnPiece(
        f.fillet, 0.5, 0.5, *f.fillet.GetSurfacePoint(0.5, 0.5), false, false);
    EXPECT_FALSE(middle.Invalid());
    EXPECT_NEAR(middle.travel, d * std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(middle.tip.x, kCutter, 1e-3);
    EXPECT_NEAR(middle.tip.y, 5, 1e-9);
    EXPECT_NEAR(middle.tip.z, 0, 1e-3);
    // On the floor's contact line there is nothing left to cut: the push
    // touches at once and the sample is marked, its tip and travel kept.
    const CFilletProjection edge =
        f.context.ProjectOnPiece(f.fillet, 0.5, 1, *f.fillet.GetSurfacePoint(0.5, 1), false, false);
    EXPECT_TRUE(edge.Invalid());
    EXPECT_LT(edge.travel, 0.01);
    EXPECT_NEAR(edge.tip.z, 0, 1e-3);
    // The middle's rest is thinner than a minimum depth of 1.5.
    f.context.settings.minDepthOfCut = 1.5;
    const CFilletProjection thin = f.context.ProjectOnPiece(
        f.fillet, 0.5, 0.5, *f.fillet.GetSurfacePoint(0.5, 0.5), false, false);
    EXPECT_TRUE(thin.Invalid());
    EXPECT_NEAR(thin.travel, middle.travel, 1e-9);
    EXPECT_EQ(thin.tip, middle.tip);
    // A point on the spine gives no direction to push along.
    const CFilletProjection spine =
        f.context.ProjectOnPiece(f.fillet, 0.5, 0.5, *f.fillet.GetSpinePoint(0.5), false, false);
    EXPECT_TRUE(spine.Invalid());
    EXPECT_TRUE(std::isfinite(spine.tip.x) && std::isfinite(spine.tip.y) &&
                std::isfinite(spine.tip.z));
}

TEST(FilletProjection, TipsWithinTheHorizontalLimitGetNothingBetweenThem)
{
    SProjection f(Corner());
    ProjectedPass pass;
    CFilletProjection a;
    a.piece = &f.fillet;
    a.direction = {0, 0, -1};
    CFilletProjection b = a;
    b.tip = {0, 0.0005, 0.3};
    pass.push_back(a);
    pass.push_back(b);
    EXPECT_EQ(f.context.RefinePass(pass, true), 0u);
    ASSERT_EQ(pass.size(), 2u);
    EXPECT_TRUE(pass.back().nearPrevious);
    EXPECT_FALSE(pass.front().nearPrevious);
    // Farther apart across the axis, a cusp limit of 0.01 wants samples
    // between them.
    pass.back().tip = {0, 3, 0.3};
    pass.back().nearPrevious = false;
    pass.back().start = {0, 3, 2};
    EXPECT_GT(f.context.RefinePass(pass, true), 0u);
    EXPECT_GT(pass.size(), 2u);
    EXPECT_FALSE(pass.back().nearPrevious);
}

TEST(FilletProjection, RefinementThatNeverConvergesIsCappedAndLoggedOncePerPass)
{
    SProjection f(Corner());
    // A far limit no step can meet.
    f.plan.steps = {-1, -1, 1e-9, -1, -1};
    CFilletSequence sequence;
    sequence.across = true;
    sequence.pieces.push_back(&f.fillet);
    sequence.positions = {0.5};
    CProjectedFilletSequence projected;
    f.context.CrossPasses(sequence, projected);
    ASSERT_EQ(projected.passes.size(), 1u);
    EXPECT_LE(projected.passes[0].size(), 21 + 20 * kMaxInsertsPerGap);
    EXPECT_GT(projected.passes[0].size(), 21u);
    std::size_t capped = 0;
    for (const std::string& line : f.captured.window.Texts())
        capped += line.find("did not refine") != std::string::npos ? 1 : 0;
    EXPECT_EQ(capped, 1u);
}

ProjectedPass PassOf(const std::vector<std::pair<double, double>>& travels, bool invalid)
{
    ProjectedPass pass;
    for (const auto& [x, travel] : travels) {
        CFilletProjection sample;
        sample.tip = {x, 0, 0};
        sample.travel = travel;
        sample.SetInvalid(invalid);
        pass.push_back(sample);
    }
    return pass;
}

TEST(FilletProjection, DepthFilterRestoresRunsDeepEnoughThroughout)
{
    struct SCase
    {
        const char* name;
        double first, second;
        bool valid;
    };
    const SCase cases[] = {
        {"0.95 and 1.2 below a = 1", 0.95, 1.2, false},
        {"1.0 and 1.2", 1.0, 1.2, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SFilletPlan plan;
        plan.machTolerance = 0.01;
        CFilletContext context;
        context.plan = &plan;
        context.settings.minDepthOfCut = 1.01;
        CProjectedFilletSequence sequence;
        ProjectedPass pass = PassOf({{0, 2}, {1, c.first}, {2, c.second}}, true);
        pass.front().SetInvalid(false);
        // The run reaches the end of the pass.
        sequence.AddPass(pass);
        context.DepthFilter(sequence);
        const ProjectedPass& filtered = sequence.passes.front();
        EXPECT_FALSE(filtered.front().Invalid());
        for (auto it = std::next(filtered.begin()); it != filtered.end(); ++it)
            EXPECT_EQ(it->Invalid(), !c.valid);
    }
}

TEST(FilletProjection, SpiralFilterJudgesEveryOtherInnerPass)
{
    // Passes far apart: none joins another, so every judged pass goes.
    for (const std::size_t n : {2u, 5u}) {
        SCOPED_TRACE(n);
        CFilletContext context;
        CProjectedFilletSequence sequence;
        for (std::size_t k = 0; k < n; ++k) {
            ProjectedPass pass =
                PassOf({{10.0 * k, 1}, {10.0 * k + 1, 1}, {10.0 * k + 2, 1}}, false);
            sequence.AddPass(pass);
        }
        context.SpiralFilter(sequence);
        for (std::size_t k = 0; k < n; ++k) {
            const bool judged = n == 5 && (k == 1 || k == 3);
            for (const CFilletProjection& sample : sequence.passes[k])
                EXPECT_EQ(sample.Invalid(), judged) << k;
        }
    }
    // A pass whose start meets its predecessor's end is kept on the surface,
    // and off it only when it meets its successor too.
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off);
        CFilletContext context;
        context.settings.spiralOffSurface = off;
        CProjectedFilletSequence sequence;
        for (const double x : {0.0, 2.5, 50.0}) {
            ProjectedPass pass = PassOf({{x, 1}, {x + 1, 1}, {x + 2, 1}}, false);
            sequence.AddPass(pass);
        }
        context.SpiralFilter(sequence);
        EXPECT_EQ(sequence.passes[1].front().Invalid(), off);
    }
}

// Publishes every percentage it is given.
class CPercents : public IProgressRecord
{
public:
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { percents.push_back(percent); }
    bool WaitWhileSuspendedAndGoOn() override { return true; }
    std::vector<std::int32_t> percents;
};

TEST(FilletProjection, ProjectionProgressSkipsSequencesTooShortToMachine)
{
    CHandChains hand(kReference);
    const PencilChain& longChain = hand.Chain(FloorWallCorner(kReference, 0, 1, 11));
    const PencilChain& shortChain = hand.Chain(FloorWallCorner(kReference, 20, 0.01, 11));
    SFilletPlan plan;
    plan.smoothTolerance = 0.02;
    CFilletContext context;
    context.plan = &plan;
    for (const PencilChain* chain : {&longChain, &shortChain, &longChain}) {
        CFillet& fillet = context.shallowFillets.emplace_back(*chain, chain->begin(), chain->end(),
                                                              hand.cutter, false);
        CFilletSequence& sequence = context.sequences.emplace_back();
        sequence.pieces.push_back(&fillet);
        sequence.positions = {0.5};
    }
    CPercents percents;
    LiveWorkUnitTiming timing(kTimingLive);
    TList<CProjectedFilletSequence> projected;
    {
        LiveWorkUnit unit(&percents, &timing);
        context.ProjectSequences(projected, unit);
        EXPECT_FLOAT_EQ(unit.Progress(), 1);
    }
    ASSERT_EQ(projected.size(), 3u);
    std::vector<std::size_t> passes;
    for (const CProjectedFilletSequence& sequence : projected)
        passes.push_back(sequence.passes.size());
    EXPECT_EQ(passes, (std::vector<std::size_t>{1, 0, 1}));
    EXPECT_EQ(percents.percents, (std::vector<std::int32_t>{33, 100}));
}
}  // namespace

namespace {
// A pass along the corner at t = 0.5, one sample a station, the middle one
// pushed from 1.5 aside: a sharp fold.
ProjectedPass FoldedPass(SProjection& f)
{
    ProjectedPass pass;
    for (std::int32_t k = 0; k < f.fillet.GetStationCount(); ++k) {
        const double s = f.fillet.GetStation(k);
        pass.push_back(f.context.ProjectOnPiece(f.fillet, s, 0.5, *f.fillet.GetSurfacePoint(s, 0.5),
                                                false, false));
    }
    CFilletProjection& middle = *std::next(pass.begin(), 5);
    middle =
        f.context.ProjectAlong(f.fillet, middle.start + FilletPoint{1.5, 0, 0}, middle.direction);
    middle.piece = &f.fillet;
    return pass;
}

double SharpestTurn(const ProjectedPass& pass)
{
    double sharpest = 1;
    for (auto it = std::next(pass.begin()); std::next(it) != pass.end(); ++it) {
        const FilletPoint in = it->tip - std::prev(it)->tip, out = std::next(it)->tip - it->tip;
        sharpest = std::min(sharpest, Dot(in, out) / (Length(in) * Length(out)));
    }
    return sharpest;
}

std::vector<FilletPoint> Tips(const ProjectedPass& pass)
{
    return Column(pass, &CFilletProjection::tip);
}

CProjectedFilletSequence AlongSequence(ProjectedPass& pass)
{
    CProjectedFilletSequence sequence;
    sequence.AddPass(pass);
    return sequence;
}

const double kCoarse = std::cos(25 * std::acos(-1.0) / 180);
const double kFine = std::cos(75 * std::acos(-1.0) / 180);
}  // namespace

TEST(FoldCleaning, ASharpFoldIsStraightenedWithinTheTolerance)
{
    const CFloatingPointTraps traps;
    SProjection f(Corner());
    ProjectedPass folded = FoldedPass(f);
    const double before = SharpestTurn(folded);
    ASSERT_LT(before, kFine);
    CProjectedFilletSequence sequence = AlongSequence(folded);
    f.context.CleanFolds(sequence, kCoarse, kFine, 0.01, 20);
    const ProjectedPass& cleaned = sequence.passes.front();
    EXPECT_GT(SharpestTurn(cleaned), before);
    // Every sample off the line the corner's samples lie on is one the
    // cleaning did not make, and every one it made comes within the
    // tolerance of the line between its neighbours or straightens the turn.
    double farthest = 0;
    for (const CFilletProjection& sample : cleaned)
        farthest = std::max(farthest, std::fabs(sample.tip.x - kCutter));
    EXPECT_LT(farthest, 1.5 - 0.1) << "the fold came in";
    for (auto it = std::next(cleaned.begin()); std::next(it) != cleaned.end(); ++it) {
        if (it->sampled)
            continue;
        const FilletPoint a = std::prev(it)->tip, b = std::next(it)->tip;
        const FilletPoint in = it->tip - a, out = b - it->tip;
        EXPECT_GT(Dot(in, out) / (Length(in) * Length(out)), before);
    }
}

TEST(FoldCleaning, PassesAndFoldsItMayNotTouchAreLeftAsTheyAre)
{
    struct SCase
    {
        const char* name;
        std::size_t keep;  // samples kept of the folded pass, 0 for all
        std::int32_t cycles;
        bool middleOnJoin, middleInserted;
    };
    const SCase cases[] = {
        {"two samples", 2, 20, false, false},
        {"no cycles", 0, 0, false, false},
        {"the fold's middle on a join", 0, 20, true, false},
        {"the fold's middle inserted by refinement", 0, 20, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SProjection f(Corner());
        CFilletJoin join(f.fillet, f.fillet);
        ProjectedPass pass = FoldedPass(f);
        if (c.keep > 0)
            pass.resize(c.keep);
        CFilletProjection& middle = *std::next(pass.begin(), c.keep > 0 ? 1 : 5);
        if (c.middleOnJoin)
            middle.piece = &join;
        if (c.middleInserted)
            middle.sampled = false;
        const std::vector<FilletPoint> before = Tips(pass);
        const FilletPoint fold = middle.tip;
        CProjectedFilletSequence sequence = AlongSequence(pass);
        f.context.CleanFolds(sequence, kCoarse, kFine, 0.01, c.cycles);
        const std::vector<FilletPoint> after = Tips(sequence.passes.front());
        if (c.middleOnJoin || c.middleInserted) {
            // Its neighbours may move; the fold's own sample is never
            // replaced.
            EXPECT_NE(std::find(after.begin(), after.end(), fold), after.end());
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

TEST(FoldCleaning, AStepIsClearUnlessItsLaterSampleIsInvalidOrNearAndDeep)
{
    SProjection f(Corner());
    CFilletProjection a, b;
    a.tip = {10, 5, 0};
    b.tip = {10, 5.0005, -3};  // deep in the floor
    EXPECT_TRUE(f.context.StepIsClear(a, b)) << "not near its previous: not tested";
    b.nearPrevious = true;
    EXPECT_FALSE(f.context.StepIsClear(a, b));
    b.tip.z = 0;
    EXPECT_TRUE(f.context.StepIsClear(a, b));
    b.SetInvalid(true);
    EXPECT_FALSE(f.context.StepIsClear(a, b));
    CFilletContext alone;
    b.SetInvalid(false);
    b.tip.z = -3;
    EXPECT_TRUE(alone.StepIsClear(a, b)) << "nothing to test against";
}

TEST(FoldCleaning, ATipUnderThePartIsRaisedOntoItAndOneAboveItIsKept)
{
    SProjection f(Corner());
    EXPECT_NEAR(f.context.LowestClearTip({10, 5, -3}), 0, 1e-6);
    EXPECT_EQ(f.context.LowestClearTip({10, 5, 4}), 4);
    // Over the wall's top edge, 1 from its axis, the narrowed ball rests on
    // it.
    const double narrow = kCutter - f.plan.machTolerance;
    EXPECT_NEAR(f.context.LowestClearTip({1, 5, -3}), 30 - narrow + std::sqrt(narrow * narrow - 1),
                1e-4);
    // Touching the wall from the side, 2 from it, the ball is not under it.
    EXPECT_NEAR(f.context.LowestClearTip({2, 5, -3}), 0, 1e-6);
    EXPECT_NEAR(f.context.LowestClearTip({2, 5, 3}), 3, 1e-6);
    // The floor within the tolerance above the tip leaves it where it is;
    // past the tolerance the tip goes onto the floor, not to where the
    // drop started.
    const double tolerance = f.plan.machTolerance;
    EXPECT_EQ(f.context.LowestClearTip({10, 5, -tolerance / 2}), -tolerance / 2);
    EXPECT_NEAR(f.context.LowestClearTip({10, 5, -2 * tolerance}), 0, 1e-6);
}

TEST(FoldCleaning, AMoveEndingAtATipJustDroppedAnswersAsAFreshOne)
{
    // The tips' drops for the narrowed ball serve the move's first and last
    // drops only where that is the same ball from the same start.
    struct Case
    {
        const char* name;
        FilletPoint from, to;
        bool clear;
    };
    const Case cases[] = {
        {"down into the floor", {10, 5, 1}, {10, 5, -3}, false},
        {"over the floor", {10, 5, 1}, {20, 5, 0}, true},
        {"up into the wall", {10, 5, 1}, {1, 5, 10}, false},
        {"beside the wall", {10, 5, 3}, {2.5, 5, 3}, true},
    };
    SProjection f(Corner());
    EXPECT_TRUE(f.plan.narrowIsBallClearance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.plan.lastNarrowDrops = {};
        EXPECT_EQ(f.context.MoveIsClear(c.from, c.to), c.clear);
        f.context.LowestClearTip(c.to);
        EXPECT_EQ(f.context.MoveIsClear(c.from, c.to), c.clear);
        f.context.LowestClearTip(c.from);
        f.context.LowestClearTip(c.to);
        EXPECT_EQ(f.context.MoveIsClear(c.from, c.to), c.clear);
        EXPECT_EQ(f.context.MoveIsClear(c.to, c.from), c.clear);
    }
    // A tolerance past the corner radius leaves the narrowed ball whole.
    f.plan.machTolerance = kCutter + 1;
    f.plan.PrepareCutters();
    EXPECT_FALSE(f.plan.narrowIsBallClearance);
}

namespace {
// The corner with a roof at z 6 jutting 5 from the wall.
std::vector<Facet> CornerUnderRoof()
{
    std::vector<Facet> facets = Corner();
    AddQuad(facets, {0, -10, 6}, {5, -10, 6}, {5, 30, 6}, {0, 30, 6});
    return facets;
}

// A push that leaves its ball touching at most marks the sample clear, and
// the narrowed ball's drop from the tolerance above its tip then does not
// rise: the tip's height is the same with the drop passed over. A ball
// pushed from under the roof, its shaft through it, is not clear and is
// still raised onto the roof.
TEST(FoldCleaning, APushLeavingItsBallClearSparesTheTipItsDrop)
{
    struct Case
    {
        const char* name;
        FilletPoint start, direction;
        bool clear, raised;
    };
    const Case cases[] = {
        {"onto the roof's edge from the side", {8.5, 5, 3}, {-1, 0, 0}, true, false},
        {"down onto the floor", {12, 5, 3.5}, {0.6, 0, -0.8}, true, false},
        {"meeting nothing", {15, 5, 3}, {1, 0, 0}, true, false},
        {"under the roof", {3, 5, 3}, {1, 0, 0}, false, true},
        {"from inside the floor", {15, 5, 1}, {1, 0, 0}, false, true},
    };
    SProjection f(CornerUnderRoof());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CFilletProjection sample = f.context.ProjectAlong(f.fillet, c.start, c.direction);
        EXPECT_EQ(sample.clear, c.clear);
        const double tolerance = f.plan.machTolerance;
        const FilletPoint tip = sample.tip;
        const double dropped =
            f.plan.surfaces->DropCutterPos(tip.x, tip.y, tip.z + tolerance, f.plan.narrowBall).TipZ;
        if (sample.clear) {
            EXPECT_EQ(dropped, tip.z + tolerance);
        }
        const double lowest = f.context.LowestClearTip(tip, sample.clear);
        EXPECT_EQ(lowest, f.context.LowestClearTip(tip));
        EXPECT_EQ(lowest > tip.z + tolerance, c.raised);
    }
}

// A sliver standing from the floor to its tip at p, edge on to a move
// along x.
std::vector<Facet> CornerWithNeedle(Cxyz<float> p)
{
    std::vector<Facet> facets = Corner();
    facets.push_back({p, {p.x, p.y + 0.001f, 0}, {p.x, p.y + 0.002f, 0}});
    return facets;
}

// A move between two samples whose pushed balls touch nothing is clear
// without its drops only when short enough: the needle beside a longer
// one, clear of both ends' balls, still reaches the thinned ball between
// them.
TEST(FoldCleaning, AMoveBetweenClearSamplesSkipsItsDropsOnlyWhenShort)
{
    struct Case
    {
        double length;
        bool clear;
    };
    const double r = kCutter;
    for (const Case c : {Case{0.3, true}, Case{0.45, false}}) {
        SCOPED_TRACE(c.length);
        // Just past the ball's radius from both ends' axes.
        const double h = std::sqrt(r * r - c.length * c.length / 4 + 0.0005);
        const FilletPoint from{20 - c.length / 2, 5, 1}, to{20 + c.length / 2, 5, 1};
        SProjection f(CornerWithNeedle({20, static_cast<float>(5 + h), 1 + kCutter}));
        for (const FilletPoint& end : {from, to})
            EXPECT_EQ(f.plan.surfaces->DropCutterPos(end.x, end.y, end.z, f.plan.ball).TipZ, end.z);
        EXPECT_EQ(LengthSquared(to - from) <= f.plan.clearMoveSquared, c.clear);
        f.plan.lastNarrowDrops = {};
        EXPECT_EQ(f.context.MoveIsClear(from, to), c.clear);
        EXPECT_EQ(f.context.MoveIsClear(from, to, nullptr, true), c.clear);
    }
}

// The floor z = 0 over x 0..30 beside a block whose top stands at z 10
// over x -30..0, its wall x = 0.
std::vector<Facet> StepDown()
{
    std::vector<Facet> facets;
    AddQuad(facets, {0, -10, 0}, {30, -10, 0}, {30, 30, 0}, {0, 30, 0});
    AddQuad(facets, {0, -10, 0}, {0, 30, 0}, {0, 30, 10}, {0, -10, 10});
    AddQuad(facets, {-30, -10, 10}, {0, -10, 10}, {0, 30, 10}, {-30, 30, 10});
    return facets;
}

// A move from a tip 2.2 from the wall, its flutes' top on the block's top
// (as a shank wider than the ball raises it), down to a tip over the floor:
// the ball, 2 wide, never meets the wall, and a shank wider than 2.2 goes
// into it under its top edge. Both ends are clear for every tool.
TEST(FoldCleaning, AMoveDownBesideAWallIsClearOnlyWhereTheBodyMissesIt)
{
    struct Case
    {
        const char* name;
        RealList body;
        bool clear;
    };
    const Case cases[] = {
        {"a shank of the ball's width", RealList(), true},
        {"a shank of 2.5", MakeList<RealList>(false, {5, 0, 5, 10}), false},
        {"a neck of 1.5", MakeList<RealList>(false, {3, 0, 3, 10}), true},
    };
    constexpr double kFlutes = 4;
    const FilletPoint from{2.2, 5, 10 - kFlutes}, to{6, 5, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProjection f(StepDown());
        CutterOutline outline;
        std::uint64_t cutting = 0;
        BuildCutterOutline(outline, cutting, kCutter, kCutter, 0, kFlutes, c.body, RealList());
        f.cutter.InitWithOutline(kCutter, kCutter, outline, cutting);
        f.plan.PrepareCutters();
        for (const FilletPoint& end : {from, to})
            EXPECT_EQ(f.context.LowestClearTip(end), end.z);
        f.plan.lastNarrowDrops = {};
        EXPECT_EQ(f.context.MoveIsClear(from, to), c.clear);
        EXPECT_EQ(f.context.MoveIsClear(to, from), c.clear);
    }
}
}  // namespace
