#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "OwnEngineFixture.h"
#include "Machining/Linker/LinkerEngine.h"
#include "Machining/Linker/LinkerHorizontalLeads.h"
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
    EntityList outSet(false);
    EntityList inSet(false);
    Cxyz<double> end;
    Cxyz<double> start;
    EXPECT_FALSE(
        engine.BuildHorizontalLeads(outSet, inSet, out, in, OrderedFragEntry{2}, end, start));
    ASSERT_EQ(outSet.Size(), 1u);
    EXPECT_TRUE(inSet.IsEmpty());
    EXPECT_EQ(run.TypeOf(outSet.Elements().front()), kTypeTessToolpathRampUp);
    const std::vector<Cxyz<double>> vertices = run.Vertices(outSet.Elements().front());
    ASSERT_FALSE(vertices.empty());
    EXPECT_TRUE(Near(vertices.front(), {0, 0, 0}));
    EXPECT_TRUE(Near(vertices.back(), {5, 5, 0}));
    EXPECT_TRUE(Near(end, {5, 5, 0}));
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
