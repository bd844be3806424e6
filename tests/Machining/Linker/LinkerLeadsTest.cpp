#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "OwnEngineFixture.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerHorizontalLeads.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Machining/Linker/LinkerRamps.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Core/MessageTable.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessToolpathKinds.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"
#include "plans/MachiningParameters/MachiningKinds.h"

namespace {
// Along-curve settings with no leads until a test sets them.
struct SAlongCurveRun : SOwnEngineRun
{
    SAlongCurveRun()
    {
        settings.PassesKind = 6;
        settings.HorizontalLeadInRadius = 0;
        settings.HorizontalLeadOutRadius = 0;
        settings.LinkVerticalLeadInRadius = 0;
        settings.LinkVerticalLeadOutRadius = 0;
        settings.LinkRampHeightOffset = 0;
    }

    // A frag along +X ending at the origin.
    CEntityKey Frag()
    {
        const CEntityKey toolpath =
            CreateTestToolpath(database, {{{-10, 0, 0}, {0, 0, 0}}, {0, 1}, {}, {}});
        return CreateWholePassFrag(database, toolpath, kTypeTestToolpath);
    }
};

bool Near(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) < 1e-3 &&
           std::fabs(a.z - b.z) < 1e-3;
}

// Facets of the tops of blocks (x0, x1, y0, y1) at the height.
std::vector<std::array<Cxyz<float>, 3>>
BlockTops(std::initializer_list<std::array<float, 4>> blocks, float top)
{
    std::vector<std::array<Cxyz<float>, 3>> facets;
    for (const auto& [x0, x1, y0, y1] : blocks) {
        facets.push_back({Cxyz<float>{x0, y0, top}, {x1, y0, top}, {x1, y1, top}});
        facets.push_back({Cxyz<float>{x0, y0, top}, {x1, y1, top}, {x0, y1, top}});
    }
    return facets;
}

// A level cut from a to b, the whole pass of a toolpath of its own.
CEntityKey LevelCut(CEntityDatabase& database, const Cxyz<float>& a, const Cxyz<float>& b)
{
    return CreateWholePassFrag(database, CreateTestToolpath(database, {{a, b}, {0, 1}, {}, 0.0}),
                               kTypeTestToolpath);
}

// Both horizontal leads of a link of kind 2, as written and where they
// leave the link to join them.
struct SLeads
{
    // True when nothing was written.
    bool Build(CLinkerEngine& engine, SHorizontalLeadSide& out, SHorizontalLeadSide& in)
    {
        return engine.BuildHorizontalLeads(outSet, inSet, out, in, OrderedFragEntry{2}, end, start);
    }

    EntityList outSet{false};
    EntityList inSet{false};
    Cxyz<double> end;
    Cxyz<double> start;
};

// Whether the points appear among the vertices in this order.
bool PassesInOrder(const std::vector<Cxyz<double>>& vertices,
                   const std::vector<Cxyz<double>>& points)
{
    std::size_t next = 0;
    for (const Cxyz<double>& v : vertices)
        if (next < points.size() && Near(v, points[next]))
            ++next;
    return next == points.size();
}
}  // namespace

TEST(AlongCurveLeads, TheLeadOutTurnsToTheSideRunsTheCompensationAndRises)
{
    SAlongCurveRun run;
    run.settings.MachineAlongCurveSide = 1;
    run.settings.MachineAlongCurveCutterComp = 1;
    run.settings.MachineAlongCurveCutterCompLength = 2;
    run.settings.HorizontalLeadOutRadius = 5;
    run.settings.LinkVerticalLeadOutRadius = 3;
    CLinkerEngine& engine = run.Engine();
    const CEntityKey frag = run.Frag();
    EntityList out(false);
    EntityList in(false);
    Cxyz<double> end;
    Cxyz<double> start{-1, -1, -1};
    engine.MakeAlongCurveLeads(frag, kNoEntity, out, in, end, start);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_TRUE(in.IsEmpty());
    EXPECT_EQ(run.TypeOf(out.Elements().front()), kTypeTessToolpathRampUp);
    EXPECT_TRUE(Near(end, {5, 10, 3}));
    EXPECT_TRUE(Near(start, {-1, -1, -1}));
    // The plan arc about (0, 5) to (5, 5), the run of 2 along the side and
    // the vertical arc about (5, 7, 3) to (5, 10, 3).
    const std::vector<Cxyz<double>> vertices = run.Vertices(out.Elements().front());
    EXPECT_TRUE(PassesInOrder(vertices, {{0, 0, 0}, {5, 5, 0}, {5, 7, 0}, {5, 10, 3}}));
    for (const Cxyz<double>& v : vertices)
        EXPECT_GE(v.y, -1e-6) << "the lead stays on the left of the cut";
}

TEST(AlongCurveLeads, NoRadiusAndNoRiseWriteNothing)
{
    SAlongCurveRun run;
    run.settings.MachineAlongCurveCutterComp = 1;
    run.settings.MachineAlongCurveCutterCompLength = 2;
    CLinkerEngine& engine = run.Engine();
    const CEntityKey frag = run.Frag();
    EntityList out(false);
    EntityList in(false);
    Cxyz<double> end;
    Cxyz<double> start;
    engine.MakeAlongCurveLeads(frag, frag, out, in, end, start);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(in.IsEmpty());
    // Without arcs only the points move by the compensation, along the
    // cut out of it and against the cut into it.
    EXPECT_TRUE(Near(end, {2, 0, 0}));
    EXPECT_TRUE(Near(start, {-12, 0, 0}));
}

TEST(AlongCurveLeads, TheSideFollowsTheSourceSideThenTheCompensation)
{
    struct SCase
    {
        std::int32_t side;
        std::int32_t comp;
        bool left;
    };
    const SCase cases[] = {{1, 0, true},  {1, 2, true},  {0, 1, true},
                           {0, 2, false}, {0, 0, false}, {2, 1, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " comp " << c.comp);
        SAlongCurveRun run;
        run.settings.MachineAlongCurveSide = c.side;
        run.settings.MachineAlongCurveCutterComp = c.comp;
        run.settings.HorizontalLeadInRadius = 4;
        CLinkerEngine& engine = run.Engine();
        EXPECT_EQ(engine.AlongCurveLeftSide(), c.left);
        // The lead-in arc comes from the side: its start lies 4 to it.
        const CEntityKey frag = run.Frag();
        EntityList out(false);
        EntityList in(false);
        Cxyz<double> end;
        Cxyz<double> start;
        engine.MakeAlongCurveLeads(kNoEntity, frag, out, in, end, start);
        ASSERT_EQ(in.Size(), 1u);
        EXPECT_EQ(run.TypeOf(in.Elements().front()), kTypeTessToolpathRampDown);
        EXPECT_TRUE(Near(start, {-14, c.left ? 4.0 : -4.0, 0}));
    }
}

// The horizontal leads of the last frag of raster passes over surfaces far
// below: nothing blocks them, so the lead-out is a whole quarter turn.
TEST(HorizontalLeads, ALeadOutAloneEndsAQuarterTurnRoundItsCircle)
{
    SAlongCurveRun run;
    run.settings.PassesKind = 1;
    run.settings.HorizontalLeadOutRadius = 5;
    run.settings.LiftAngle = 0;
    CLinkerEngine& engine = run.Engine();
    const CEntityKey frag = run.Frag();
    SHorizontalLeadSide out;
    out.frag = frag;
    out.point = {0, 0, 0};
    out.radius = 5;
    out.centre = {0, 5};
    out.sense = false;
    SHorizontalLeadSide in;
    SLeads leads;
    EXPECT_FALSE(leads.Build(engine, out, in));
    ASSERT_EQ(leads.outSet.Size(), 1u);
    EXPECT_TRUE(leads.inSet.IsEmpty());
    EXPECT_EQ(run.TypeOf(leads.outSet.Elements().front()), kTypeTessToolpathRampUp);
    const std::vector<Cxyz<double>> vertices = run.Vertices(leads.outSet.Elements().front());
    ASSERT_FALSE(vertices.empty());
    EXPECT_TRUE(Near(vertices.front(), {0, 0, 0}));
    EXPECT_TRUE(Near(vertices.back(), {5, 5, 0}));
    EXPECT_TRUE(Near(leads.end, {5, 5, 0}));
    EXPECT_EQ(out.trimmed, 0);
}

// Two cuts linked with horizontal leads on both sides: the cut, a 5077
// lead that turns off it in plan, the link, a 5078 lead that turns onto the
// next cut; nothing is left unwritten and the cuts keep their length.
TEST(HorizontalLeads, AFragPairIsLeftAndEnteredSideways)
{
    for (const double radius : {2.0, 0.5}) {
        SCOPED_TRACE(radius);
        SAlongCurveRun run;
        run.settings.PassesKind = 1;
        run.settings.HorizontalLeadOutRadius = radius;
        run.settings.HorizontalLeadInRadius = radius;
        run.settings.LinkVerticalLeadOutRadius = 1;
        run.settings.LinkVerticalLeadInRadius = 1;
        CLinkerEngine& engine = run.Engine();
        const CEntityKey from = run.Frag();
        const CEntityKey to = CreateWholePassFrag(
            run.database,
            CreateTestToolpath(run.database, {{{0, 10, 0}, {-10, 10, 0}}, {0, 1}, {}, {}}),
            kTypeTestToolpath);
        CEntityKey current = from;
        EXPECT_EQ(engine.LinkFragPair(current, to, OrderedFragEntry{2}, true, run.unit), to);
        EXPECT_EQ(current, from);
        const std::vector<CEntityKey> batch = engine.Batch().Elements();
        ASSERT_GE(batch.size(), 3u);
        EXPECT_EQ(batch.front(), from);
        EXPECT_EQ(run.TypeOf(batch[1]), kTypeTessToolpathRampUp);
        EXPECT_EQ(run.TypeOf(batch.back()), kTypeTessToolpathRampDown);
        // The lead-out starts where the cut ends and turns off its line.
        const std::vector<Cxyz<double>> out = run.Vertices(batch[1]);
        ASSERT_FALSE(out.empty());
        EXPECT_TRUE(Near(out.front(), {0, 0, 0}));
        EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const Cxyz<double>& p) {
            return std::fabs(p.y) > 1e-3 && std::fabs(p.z) < 1e-6;
        }));
        const std::vector<Cxyz<double>> in = run.Vertices(batch.back());
        ASSERT_FALSE(in.empty());
        EXPECT_TRUE(Near(in.back(), {0, 10, 0}));
    }
}

namespace {
// The run's own linking plan as host, with extension boundaries of its own:
// the segments given, none when empty.
struct SExtensionHost : ILinkerEngineHost
{
    explicit SExtensionHost(EvaGeneralLinkerPlan& plan) : plan(&plan) {}
    ILinkMoveLinker& MoveLinker() override { return plan->MoveLinker(); }
    void RecordInaccessibleFrag(CEntityKey frag, double span) override
    {
        plan->RecordInaccessibleFrag(frag, span);
    }
    void OutputLinkedFrags(const EntityList& batch, LiveWorkUnit& unit) override
    {
        plan->OutputLinkedFrags(batch, unit);
    }
    bool NearTrimBoundary(const Cxyz<double>&) override { return false; }
    bool NearestExtensionBoundaryPoint(const Cxy<double>& p, Cxy<double>& nearest) override
    {
        double best = -1;
        for (const auto& [a, b] : segments) {
            const Cxy<double> ab = b - a;
            const double t =
                std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / LengthSquared(ab), 0.0, 1.0);
            const Cxy<double> q = a + ab * t;
            const double d = LengthSquared(q - p);
            if (best < 0 || d < best) {
                best = d;
                nearest = q;
            }
        }
        return best >= 0;
    }

    EvaGeneralLinkerPlan* plan;
    std::vector<std::pair<Cxy<double>, Cxy<double>>> segments;
};

struct SExtensionRun : SAlongCurveRun
{
    SExtensionRun() : host(*linker)
    {
        settings.PassesKind = 4;
        settings.ProfileLinkRadius = 2;
        settings.LinkMinSmoothingAngle = 30 * std::numbers::pi / 180;
        settings.RampHeightOffset = 0;
        settings.RampStep = 0;
    }

    CLinkerEngine& Engine()
    {
        engine = std::make_unique<CLinkerEngine>(host, settings, context);
        engine->Prepare(EntityList(false), nullptr);
        return *engine;
    }

    SExtensionHost host;
};
}  // namespace

// Where an extension lead runs: straight on to a boundary ahead or aside,
// round a turn arc first when the boundary lies back over the frag within
// the smoothing angle; nowhere without boundaries.
TEST(ExtensionLeads, TheTargetIsAheadOrRoundATurnArcWhenItLiesBehind)
{
    struct SCase
    {
        const char* name;
        Cxy<double> a, b;  // the boundary segment
        double radius;
        std::int32_t answer;
        Cxy<double> target;
    };
    const SCase cases[] = {
        {"ahead", {10, -50}, {10, 50}, 2, 1, {10, 0}},
        {"aside", {-50, 8}, {50, 8}, 2, 1, {0, 8}},
        {"behind", {-10, -50}, {-10, 50}, 2, 3, {-10, 0}},
        {"behind without a radius", {-10, -50}, {-10, 50}, 0, 1, {-10, 0}},
        {"behind, past the angle", {-50, -10}, {-10, -10}, 2, 1, {-10, -10}},
        {"none", {0, 0}, {0, 0}, 2, 0, {0, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SExtensionRun run;
        if (c.answer != 0)
            run.host.segments.push_back({c.a, c.b});
        CLinkerEngine& engine = run.Engine();
        SExtensionTarget target;
        ASSERT_EQ(engine.FindExtensionTarget({0, 0}, {1, 0}, c.radius, target), c.answer);
        if (c.answer == 0)
            continue;
        EXPECT_NEAR(target.target.x, c.target.x, 1e-9);
        EXPECT_NEAR(target.target.y, c.target.y, 1e-9);
        if (c.answer == 1) {
            EXPECT_EQ(target.arcEnd.x, 0);
            EXPECT_EQ(target.arcEnd.y, 0);
            continue;
        }
        // The run leaves the turn circle along its tangent towards the target.
        EXPECT_NEAR(Length(target.arcEnd - target.centre), c.radius, 1e-9);
        const Cxy<double> r = target.arcEnd - target.centre;
        EXPECT_NEAR(r.x * target.direction.x + r.y * target.direction.y, 0, 1e-9);
        const Cxy<double> toTarget = target.target - target.arcEnd;
        EXPECT_NEAR(toTarget.x * target.direction.y - toTarget.y * target.direction.x, 0, 1e-9);
    }
}

// A core-roughing frag left towards a boundary ahead runs on at cutting
// height, turns up by its vertical arc and rises by the ramp height (never
// less than 1 mm); without extension boundaries it gets the ordinary lead
// and never heads for the origin.
TEST(ExtensionLeads, TheLeadOutRunsToTheBoundaryAndRisesOrTheFragGetsTheOrdinaryLead)
{
    struct SCase
    {
        const char* name;
        bool boundaries;
        double offset;  // LinkRampHeightOffset
        double top;     // the lead-out end's height
    };
    const SCase cases[] = {
        {"no rise", true, 0, 1},
        {"a small rise becomes 1", true, 0.25, 2},
        {"a rise above 1 stands", true, 3, 4},
        {"no boundaries", false, 0, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SExtensionRun run;
        run.settings.LinkVerticalLeadOutRadius = 1;
        run.settings.LinkRampHeightOffset = c.offset;
        if (c.boundaries)
            run.host.segments.push_back({{110, 50}, {110, 150}});
        CLinkerEngine& engine = run.Engine();
        const CEntityKey frag = CreateWholePassFrag(
            run.database,
            CreateTestToolpath(run.database, {{{90, 100, 0}, {100, 100, 0}}, {0, 1}, {}, {}}),
            kTypeTestToolpath);
        EntityList outSet(false);
        EntityList inSet(false);
        Cxyz<double> end;
        Cxyz<double> start;
        ASSERT_EQ(engine.MakeExtensionLeads(frag, kNoEntity, outSet, inSet, end, start),
                  c.boundaries);
        if (c.boundaries) {
            ASSERT_EQ(outSet.Size(), 1u);
            EXPECT_TRUE(inSet.IsEmpty());
            EXPECT_EQ(run.TypeOf(outSet.Elements().front()), kTypeTessToolpathRampUp);
            const std::vector<Cxyz<double>> lead = run.Vertices(outSet.Elements().front());
            EXPECT_TRUE(PassesInOrder(lead, {{100, 100, 0}, {110, 100, 0}}));
            EXPECT_TRUE(Near(lead.back(), {111, 100, c.top}));
            EXPECT_TRUE(Near(end, {111, 100, c.top}));
            continue;
        }
        EXPECT_TRUE(outSet.IsEmpty());
        // The last frag of the toolpath is left by its ordinary lead.
        OrderedFragEntry link{2};
        CEntityKey pending = frag;
        engine.LinkFrag(pending, link, run.unit);
        engine.LinkLastFrag(link, false, run.unit);
        int leads = 0;
        for (const CEntityKey piece : engine.Batch().Elements()) {
            const std::int32_t type = run.TypeOf(piece);
            if (type != kTypeTessToolpathRampUp && type != kTypeTessToolpathRampDown)
                continue;
            ++leads;
            for (const Cxyz<double>& p : run.Vertices(piece))
                EXPECT_GT(std::hypot(p.x, p.y), 50) << p.x << ", " << p.y;
        }
        EXPECT_GT(leads, 0);
    }
}

// A blocked lead-in of an open frag ramps down the stretch of its pass
// before its start (after it in the stored order when the frag is
// reversed) for the fall over the slope, top first; a pass too short
// before the start gives no ramp rather than a steeper one.
TEST(HorizontalLeads, AnOpenFragRampsDownItsPassBeforeItsStart)
{
    struct SCase
    {
        const char* name;
        std::uint64_t from, to;  // vertices of the pass the frag covers
        bool reversed;
        double top;
        bool ramp;
        double topX;
        double directionX;
    };
    const SCase cases[] = {
        {"room before the start", 1, 2, false, 3, true, 4, 1},
        {"reversed: room after it in the pass", 0, 1, true, 3, true, 16, -1},
        {"exactly the room there is", 1, 2, false, 5, true, 0, 1},
        {"too little room", 1, 2, false, 6, false, 0, 0},
        {"at the pass's start", 0, 1, false, 3, false, 0, 0},
        {"no fall", 1, 2, false, 0, false, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SAlongCurveRun run;
        CLinkerEngine& engine = run.Engine();
        const CEntityKey toolpath = CreateTestToolpath(
            run.database, {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {0, 1, 2}, {}, 0.0});
        CEntityKey frag = kNoEntity;
        CreateFragOfToolpath(frag, run.database, toolpath, 0, true,
                             FragPosition{c.from, {}, c.from == 0 ? 0 : 2}, true,
                             FragPosition{c.to, {}, 2}, false, c.reversed, false);
        CFragQueriesHolder queries(run.database, frag, Quaternion{0, 0, 0, 1}, 0);
        SProfileRampRecord ramp;
        Cxy<double> direction;
        ASSERT_EQ(engine.BuildRampAlongPass(*queries.Get(), c.top, 0.5, ramp, direction), c.ramp);
        if (!c.ramp) {
            EXPECT_TRUE(ramp.positions.empty());
            continue;
        }
        ASSERT_EQ(ramp.positions.size(), 2u);
        EXPECT_NEAR(ramp.positions.front().position.point.x, c.topX, 1e-6);
        EXPECT_NEAR(direction.x, c.directionX, 1e-9);
        // Written, it falls from the top there to the frag's start.
        CPipeThinToolpath pieces;
        WriteClosedProfileRamp(pieces, *queries.Get(), ramp.positions, ramp.topHeight);
        const std::vector<Cxyz<double>> written =
            run.Vertices(engine.WriteLinkToolpath(pieces, kTypeTessToolpathRampDown));
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(Near(written.front(), {c.topX, 0, c.top}));
        EXPECT_TRUE(Near(written.back(), {10, 0, 0}));
    }
}

// The lead-out of a level cut from (-60, 0, 0) to the origin over the
// blocks, searched, on the circle of the radius about (0, radius) on the
// cut's left, with the plan arc and vertical lead-out radius 10 of a raster
// linking that the test then adjusts.
struct SLeadOutAtOrigin
{
    SLeadOutAtOrigin(std::initializer_list<std::array<float, 4>> blocks, double radius)
        : run(BlockTops(blocks, 30))
    {
        run.settings.PassesKind = 1;
        run.settings.HorizontalLeadOutRadius = radius;
        run.settings.LinkVerticalLeadOutRadius = 10;
        run.settings.LiftAngle = 0;
        out.frag = LevelCut(run.database, {-60, 0, 0}, {0, 0, 0});
        out.point = {0, 0, 0};
        out.radius = radius;
        out.centre = {0, radius};
        out.search = true;
    }
    // The leads built by the engine of the settings as they stand.
    bool Build() { return leads.Build(run.Engine(), out, in); }

    SOwnEngineRun run;
    SHorizontalLeadSide out;
    SHorizontalLeadSide in;
    SLeads leads;
};

// A vertical lead-out that stays blocked while every round trims the cut a
// little more would go on as long as the trim allows: past the cap of
// rounds it is left to the link movement, with a warning and no trim and
// no plan arc. When the rounds settle by themselves, nothing is said.
TEST(HorizontalLeads, ARoundCapLeavesAnEverBlockedLeadOutToTheLinkMovement)
{
    struct SCase
    {
        const char* name;
        float wallX;  // where a block ahead of the cut's end begins
        bool capped;
    };
    for (const SCase c : {SCase{"the trim grows every round", 11.9f, true},
                          SCase{"the retries end it", 17.9f, false}}) {
        SCOPED_TRACE(c.name);
        // A block ahead of the cut and a plateau beside it, both 30 high:
        // the lead arc, whose cutter of radius 9.99 reaches the nearer block
        // from the cut's end, clears it once trimmed; the vertical lead-out
        // rising towards the plateau never does.
        SLeadOutAtOrigin side({{c.wallX, 80, -40, 19}, {-80, 80, 20, 60}}, 2);
        SOwnEngineRun& run = side.run;
        run.settings.LinkMaxAllowedTrimming = 40;
        run.settings.TrimmingStyleIs0 = false;
        run.settings.TrimmingStyleIs1 = true;
        EXPECT_FALSE(side.Build());
        const SHorizontalLeadSide& out = side.out;
        const SLeads& leads = side.leads;
        EXPECT_EQ(run.Logged(MessageText(kMsgHorizontalLeadsBlocked)), c.capped);
        EXPECT_EQ(out.trimmed, 0);
        ASSERT_EQ(leads.outSet.Size(), 1u);
        const std::vector<Cxyz<double>> lead = run.Vertices(leads.outSet.Elements().front());
        ASSERT_FALSE(lead.empty());
        EXPECT_TRUE(Near(lead.front(), {0, 0, 0}));
        EXPECT_TRUE(Near(lead.back(), leads.end));
        if (c.capped) {
            for (const Cxyz<double>& p : lead)
                EXPECT_NEAR(p.y, 0, 1e-6) << "no plan arc off the cut";
        }
    }
}

// Two cuts 500 apart with lead circles of 100 whose common tangent runs
// along x = 100: with nothing in the way the lead-out arc, the joining
// movement and the lead-in arc go out as one chain with no vertical leads,
// and the link has nothing left to join. The joining movement goes at feed
// whole: its descent onto the lead-in, at the ramp angle, is too shallow for
// a rapid before it to stop far enough above the cut. A retract style of 2, a wall across the
// tangent, or a block beside the lead-in arc where the tangent meets it (which only the search on
// the lead-in arc at the tangent sees) leaves the leads apart.
TEST(HorizontalLeads, TwoLeadCirclesAreJoinedDirectlyAlongTheirTangentWhenAllOfItIsClear)
{
    struct SCase
    {
        const char* name;
        std::array<float, 4> block;  // x0, x1, y0, y1 of a block 30 high
        bool retractStyle2;
        bool joined;
    };
    const SCase cases[] = {
        {"open ground", {-100, -99, -100, -99}, false, true},
        {"retract style 2", {-100, -99, -100, -99}, true, false},
        {"a wall across the tangent", {60, 140, 249, 251}, false, false},
        {"a block beside the lead-in arc", {101, 106, 415, 425}, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SOwnEngineRun run(BlockTops({c.block}, 30));
        run.settings.PassesKind = 1;
        run.settings.HorizontalLeadOutRadius = 100;
        run.settings.HorizontalLeadInRadius = 100;
        run.settings.LinkVerticalLeadOutRadius = 1;
        run.settings.LinkVerticalLeadInRadius = 1;
        run.settings.MaxRampAngle = 2 * std::numbers::pi / 180;
        run.settings.RampStep = 2;
        run.settings.RampHeightOffset = 0;
        run.settings.RetractStyleIs2 = c.retractStyle2;
        CLinkerEngine& engine = run.Engine();
        const CEntityKey from = LevelCut(run.database, {-100, 0, 0}, {0, 0, 0});
        const CEntityKey to = LevelCut(run.database, {0, 500, 0}, {-100, 500, 0});
        CFragQueriesHolder a(run.database, from, Quaternion{0, 0, 0, 1}, 0);
        CFragQueriesHolder b(run.database, to, Quaternion{0, 0, 0, 1}, 0);
        SHorizontalLeadSide out =
            engine.HorizontalLeadSide(from, *a.Get(), a->GetFragEndPosition(), 100, false);
        SHorizontalLeadSide in =
            engine.HorizontalLeadSide(to, *b.Get(), b->GetFragStartPosition(), 100, true);
        SLeads leads;
        EXPECT_FALSE(leads.Build(engine, out, in));
        if (!c.joined) {
            EXPECT_EQ(leads.outSet.Size(), 1u);
            EXPECT_FALSE(Near(leads.end, leads.start));
            continue;
        }
        EXPECT_TRUE(leads.outSet.IsEmpty());
        EXPECT_TRUE(Near(leads.end, {100, 400, 2}));
        EXPECT_TRUE(Near(leads.start, leads.end));
        std::vector<std::int32_t> types;
        Cxyz<double> at{0, 0, 0};
        for (const CEntityKey piece : leads.inSet.Elements()) {
            types.push_back(run.TypeOf(piece));
            const std::vector<Cxyz<double>> points = run.Vertices(piece);
            ASSERT_FALSE(points.empty());
            EXPECT_TRUE(Near(points.front(), at)) << "each piece starts where the last ended";
            at = points.back();
        }
        EXPECT_TRUE(Near(at, {0, 500, 0}));
        EXPECT_FALSE(types.empty());
        EXPECT_EQ(std::count(types.begin(), types.end(), kTypeTessToolpathRapid), 0);
        EXPECT_TRUE(PassesInOrder(run.Vertices(leads.inSet.Elements().back()),
                                  {{100, 400, 2}, {0, 500, 0}}));
    }
}

// A lead-in arc of radius 20 about (0, 20) turns onto a cut along +X at the
// origin from (-20, 20), through the quarter below and left of its centre.
// A block beside that quarter drops the arc for a vertical lead, or with
// trimming allowed moves the entry along the cut until the arc clears it; a
// block beside the other three quarters, which the lead never passes,
// leaves it alone.
TEST(HorizontalLeads, TheLeadInTrimSearchProbesTheQuarterTheLeadRuns)
{
    struct SCase
    {
        const char* name;
        std::array<float, 4> block;  // x0, x1, y0, y1 of a block 30 high
        bool trimming;
        bool arc;
        bool trimmed;
    };
    const SCase cases[] = {
        {"nothing near", {-100, -99, -100, -99}, false, true, false},
        {"beside the lead's quarter", {-30, -25, 0, 6}, false, false, false},
        {"beside it, trimming allowed", {-30, -25, 0, 6}, true, true, true},
        {"beside the other quarters", {25, 30, 14, 26}, false, true, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SOwnEngineRun run(BlockTops({c.block}, 30));
        run.settings.PassesKind = 1;
        run.settings.HorizontalLeadInRadius = 20;
        run.settings.LinkVerticalLeadInRadius = 1;
        run.settings.MaxRampAngle = 0;
        run.settings.TrimmingStyleIs0 = !c.trimming;
        run.settings.TrimmingStyleIs1 = c.trimming;
        run.settings.TrimmingStyleIs2 = false;
        run.settings.LinkMaxAllowedTrimming = 40;
        CLinkerEngine& engine = run.Engine();
        const CEntityKey to = LevelCut(run.database, {0, 0, 0}, {100, 0, 0});
        CFragQueriesHolder queries(run.database, to, Quaternion{0, 0, 0, 1}, 0);
        SHorizontalLeadSide in = engine.HorizontalLeadSide(
            to, *queries.Get(), queries->GetFragStartPosition(), 20, true);
        ASSERT_NEAR(in.centre.y, 20, 1e-9);
        SHorizontalLeadSide out;
        SLeads leads;
        EXPECT_FALSE(leads.Build(engine, out, in));
        EXPECT_TRUE(leads.outSet.IsEmpty());
        ASSERT_EQ(leads.inSet.Size(), 1u);
        const std::vector<Cxyz<double>> lead = run.Vertices(leads.inSet.Elements().front());
        ASSERT_FALSE(lead.empty());
        EXPECT_TRUE(Near(lead.front(), leads.start));
        EXPECT_EQ(in.trimmed > 0, c.trimmed);
        EXPECT_TRUE(Near(lead.back(), {in.trimmed, 0, 0}));
        const bool arc =
            std::any_of(lead.begin(), lead.end(), [](const Cxyz<double>& p) { return p.y > 5; });
        EXPECT_EQ(arc, c.arc);
    }
}

// A level cut from the origin to (100, 0, 0) with horizontal leads of
// radius 20 whose quarters pass blocks, 30 high, beside its two ends:
// with trimming allowed each lead's search moves where it meets the cut
// along it until its arc clears the blocks. The cut is then cut from where
// its lead-in ends to where its lead-out starts, once: from the approach
// to the retract every piece starts where the one before it ended. A
// second cut beside it is linked to the first by the same leads. Ramping
// down to the passes takes the place of the leads at every end: a lead
// arc written beside the ramp, or beside the vertical lead-out the ramp
// comes with, would be left by a jump back along the cut.
TEST(HorizontalLeads, TheCutsStartAndEndWhereTheirLeadsMeetThem)
{
    struct SCase
    {
        const char* name;
        bool ramp;
        bool pair;
    };
    const SCase cases[] = {
        {"leads, one cut", false, false},
        {"leads, two cuts", false, true},
        {"ramping down to the passes, one cut", true, false},
        {"ramping down to the passes, two cuts", true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SOwnEngineRun run(BlockTops(
            {{-30, -25, 0, 6}, {-30, -25, -6, 0}, {125, 130, 0, 6}, {125, 130, -6, 0}}, 30));
        run.settings.PassesKind = 1;
        run.settings.HorizontalLeadInRadius = 20;
        run.settings.HorizontalLeadOutRadius = 20;
        run.settings.LinkVerticalLeadInRadius = 1;
        run.settings.LinkVerticalLeadOutRadius = 1;
        run.settings.MaxRampAngle = 0;
        run.settings.LiftAngle = 0;
        run.settings.TrimmingStyleIs0 = false;
        run.settings.TrimmingStyleIs1 = true;
        run.settings.TrimmingStyleIs2 = false;
        run.settings.LinkMaxAllowedTrimming = 40;
        run.settings.LinkRampHeightOffset = 2;
        run.settings.ProfileRampScanForward = 10;
        run.settings.ProfileRampDropPerStep = 0;
        run.context.LinkRampDownToPasses = c.ramp;
        CLinkerEngine& engine = run.Engine();
        const OrderedFragEntry link{2};
        // Vertices every 20 along each cut: a ramp along it walks them.
        const auto cut = [&](float y, bool leftwards) {
            std::vector<Cxyz<float>> points;
            std::vector<std::uint64_t> codes;
            for (int k = 0; k <= 5; ++k) {
                points.push_back({static_cast<float>(leftwards ? 100 - 20 * k : 20 * k), y, 0});
                codes.push_back(k);
            }
            return CreateWholePassFrag(run.database,
                                       CreateTestToolpath(run.database, {points, codes, {}, 0.0}),
                                       kTypeTestToolpath);
        };
        engine.LinkFrag(cut(0, false), link, run.unit);
        if (c.pair)
            engine.LinkFrag(cut(80, true), link, run.unit);
        engine.LinkLastFrag(link, false, run.unit);
        // Each piece from where it starts to where it ends, as cut: a piece of
        // a cut starts and ends where its frag does, inside the cut's moves.
        std::vector<std::array<Cxyz<double>, 2>> cuts;
        Cxyz<double> last;
        bool first = true;
        CEntityKey before = kNoEntity;
        for (const CEntityKey piece : engine.Batch().Elements()) {
            CFragQueriesHolder queries(run.database, piece, Quaternion{0, 0, 0, 1}, 0);
            const Cxyz<double> from = queries->GetFragStartPoint();
            const Cxyz<double> to = queries->GetFragEndPosition().point;
            if (!first) {
                EXPECT_TRUE(Near(from, last))
                    << "a piece of type " << run.TypeOf(piece) << " starts at " << from.x << ", "
                    << from.y << ", " << from.z << " after " << last.x << ", " << last.y << ", "
                    << last.z;
            }
            if (run.TypeOf(piece) == kTypeTestToolpath) {
                cuts.push_back({from, to});
                // The ramp into the cut runs back along it from as far along
                // it as the scan reaches, not round the rest of the pass.
                if (c.ramp) {
                    ASSERT_NE(before, kNoEntity);
                    const std::vector<Cxyz<double>> ramp = run.Vertices(before);
                    double along = 0;
                    for (std::size_t k = 1; k < ramp.size(); ++k)
                        along += std::hypot(ramp[k].x - ramp[k - 1].x, ramp[k].y - ramp[k - 1].y);
                    EXPECT_NEAR(along, 10, 1e-3) << "the ramp into the cut";
                }
            }
            last = to;
            before = piece;
            first = false;
        }
        ASSERT_EQ(cuts.size(), c.pair ? 2u : 1u);
        if (!c.ramp) {
            EXPECT_GT(cuts.front()[0].x, 1e-3) << "the lead-in moved along the cut";
            EXPECT_LT(cuts.front()[1].x, 100 - 1e-3) << "the lead-out moved back along the cut";
        }
    }
}

// The vertical arc onto the top of a ramp along a closed pass runs back
// along the pass's start direction. With a wall standing behind the start
// the arc, and the descent to it, would reach into the wall: the ramp's top
// is then reached from straight above.
TEST(VerticalLeads, TheArcOntoARampGivesWayToAWallBehindItsStart)
{
    struct SCase
    {
        const char* name;
        bool wall;
    };
    for (const SCase c : {SCase{"open floor", false}, SCase{"a wall behind the start", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<Cxyz<float>, 3>> facets = BlockTops({{-80, 80, -80, 80}}, -10);
        if (c.wall) {
            const std::vector<std::array<Cxyz<float>, 3>> wall =
                BlockTops({{-80, -4, -40, 40}}, 30);
            facets.insert(facets.end(), wall.begin(), wall.end());
        }
        SOwnEngineRun run(facets);
        run.settings.LinkVerticalLeadInRadius = 10;
        run.settings.RetractStyleNonZero = true;
        run.settings.RetractStyleIs2 = true;
        CLinkerEngine& engine = run.Engine();
        const CEntityKey from = LevelCut(run.database, {10, 20, 0}, {30, 20, 0});
        const CEntityKey loop = CreateWholePassFrag(
            run.database,
            CreateTestToolpath(run.database,
                               {{{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {0, 0, 0}},
                                {0, 1, 1, 1, 1},
                                {},
                                0.0}),
            kTypeTestToolpath);
        {
            CEntityHolderW<CToolpathFrag> held;
            held.Attach(&run.database, loop);
            held->closed = true;
        }
        FragPosition start;
        {
            CFragQueriesHolder queries(run.database, loop, Quaternion{0, 0, 0, 1}, 0);
            start = queries->GetFragStartPosition();
        }
        const double rise = 3;
        const EntityList keys =
            engine.LinkIntoFragAt(from, loop, start, rise, OrderedFragEntry{2}, false);
        ASSERT_GT(keys.Size(), 0u);
        std::vector<Cxyz<double>> points;
        for (const CEntityKey key : keys.Elements()) {
            const std::vector<Cxyz<double>> piece = run.Vertices(key, 0.5);
            points.insert(points.end(), piece.begin(), piece.end());
        }
        ASSERT_FALSE(points.empty());
        EXPECT_TRUE(Near(points.back(), {0, 0, rise})) << "it ends on the ramp's top";
        const bool arcStart = std::any_of(points.begin(), points.end(), [&](const auto& p) {
            return Near(p, {-10, 0, rise + 10});
        });
        EXPECT_EQ(arcStart, !c.wall);
        const bool towardsWall = std::any_of(points.begin(), points.end(),
                                             [](const Cxyz<double>& p) { return p.x < -1; });
        EXPECT_EQ(towardsWall, !c.wall) << "only the arc reaches back past the start";
    }
}

// A cut that ends short of a block whose corner its lead-out arc, a quarter
// turn of radius 20, passes nearer than the cutter's radius of 9.99, and a
// second block that the vertical lead off a shortened arc meets when it
// leaves along the cut but not along the arc's turn. No trim is allowed, so
// the arc's search ends at once, finding it blocked. However the leads end
// up, the cutter follows none of them into the first block.
TEST(HorizontalLeads, ALeadArcIsNeverWrittenIntoTheModel)
{
    constexpr double kRadius = 9.99;     // the fixture's cutter
    constexpr double kTolerance = 0.01;  // mm, its plan's
    const std::array<float, 4> block{14.5f, 40, -40, -5.1f};
    SLeadOutAtOrigin side({block, {35, 60, 10, 30}}, 20);
    SOwnEngineRun& run = side.run;
    run.settings.TrimmingStyleIs0 = true;
    run.settings.TrimmingStyleIs1 = false;
    run.settings.TrimmingStyleIs2 = false;
    side.Build();
    const SLeads& leads = side.leads;
    ASSERT_EQ(leads.outSet.Size(), 1u);
    // How far the cutter at p, below the block's top, stays from the block
    // in plan; a piece of the lead on the circle is followed round it.
    const auto clearance = [&](const Cxyz<double>& p) {
        const double dx = std::max({block[0] - p.x, 0.0, p.x - block[1]});
        const double dy = std::max({block[2] - p.y, 0.0, p.y - block[3]});
        return std::hypot(dx, dy) - kRadius;
    };
    const auto onCircle = [](const Cxyz<double>& p) {
        return std::fabs(std::hypot(p.x, p.y - 20) - 20) < 1e-3 && std::fabs(p.z) < 1e-6;
    };
    double nearest = 1e300;
    for (const CEntityKey key : leads.outSet.Elements()) {
        const std::vector<Cxyz<double>> lead = run.Vertices(key);
        for (std::size_t k = 0; k + 1 < lead.size(); ++k) {
            const Cxyz<double>& a = lead[k];
            const Cxyz<double>& b = lead[k + 1];
            const bool arc = onCircle(a) && onCircle(b);
            const double from = std::atan2(a.y - 20, a.x), to = std::atan2(b.y - 20, b.x);
            for (int i = 0; i <= 20; ++i) {
                const double t = i / 20.0;
                const double angle = from + t * (to - from);
                const Cxyz<double> p =
                    arc ? Cxyz<double>{20 * std::cos(angle), 20 + 20 * std::sin(angle), 0}
                        : a + (b - a) * t;
                if (p.z < 30 - kRadius)
                    nearest = std::min(nearest, clearance(p));
            }
        }
    }
    EXPECT_GE(nearest, -kTolerance);
}

// A lead-in of radius 20 that rises three quarters of a turn from 30 below
// its cut, as a ramped lead along a 3-D cut does, passes over a small
// plateau at its point opposite the cut. The arc is cut at a height in
// proportion to the angle it has swept, 20 below the cut there: a plateau
// as high comes into the cutter, one 24 below does not. A probe that took
// that point for the middle of the arc's rise would pass 15 below the cut
// and find both clear.
TEST(HorizontalLeads, ALeadArcPastAHalfTurnIsProbedAtTheHeightsItIsCutAt)
{
    struct SCase
    {
        const char* name;
        float plateau;  // height of the plateau's top
        bool blocked;
    };
    for (const SCase c : {SCase{"into the plateau", -20, true}, SCase{"over it", -24, false}}) {
        SCOPED_TRACE(c.name);
        // A floor far off takes the base of the model below the arc.
        std::vector<std::array<Cxyz<float>, 3>> facets =
            BlockTops({{-0.5, 0.5, 39.5, 40.5}}, c.plateau);
        const std::vector<std::array<Cxyz<float>, 3>> floor =
            BlockTops({{200, 210, 200, 210}}, -40);
        facets.insert(facets.end(), floor.begin(), floor.end());
        SOwnEngineRun run(facets);
        run.settings.PassesKind = 1;
        CLinkerEngine& engine = run.Engine();
        // Counter-clockwise from (20, 20) round through (0, 40) and
        // (-20, 20) onto a cut along +X from the origin.
        SHorizontalLeadSide in;
        in.frag = LevelCut(run.database, {0, 0, 0}, {100, 0, 0});
        in.point = {0, 0, 0};
        in.centre = {0, 20};
        in.radius = 20;
        in.sense = false;
        EXPECT_EQ(engine.IsLeadArcBlocked(in, true, {20, 20}, -30), c.blocked);
    }
}
