/*
 * Checks the passes that rest finishing writes for a steep-walled pocket, from the plan's
 * evaluation to the linking plan that takes them in. The pocket is evaluated once, and its
 * database, evaluator and passes are shared by the tests that call PocketRun(), which first assert
 * that the evaluation raised nothing. The geometry is judged in three ways: a ball dropped at each
 * point, a cutter moved along each feed, and the engine's own gouge checker. The last two tests
 * hand made-up passes straight to an evaluator, so that exact point counts, log lines and frag
 * numbers can be expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/BoxSet/BoxSetGougeChecks.h"
#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Linking/EvaGeneralLinkerPlan.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/RestFinishing/RestFinishingFixture.h"
#include "Support/FailureText.h"
#include "Support/PartGougeCheck.h"

// A pocket as rest finishing meets it: leaning walls meeting at right
// angles in plan over a flat floor. The passes of the plan's Ø4 ball, left
// by the Ø10 reference, run along the floor's corners and across the walls'
// corners, cut nowhere into the part, and the rest finishing linking plan
// links them.

namespace {
using Point = Cxyz<double>;
// Must agree with the ToolCutterDiameter of 4 and ToolCornerRadius of 2 that SPocketRun sets,
// because the drops, both cutters and the height limits are built on it.
constexpr double kRadius = 2;
constexpr double kTolerance = 0.01;  // the plan's StepMachTolerance
const double kDegree = std::acos(-1.0) / 180;

// The floor x 0..40, y 0..30 at z 0 and four walls leaning out at the angle
// up to z 20, with the top round them 10 wide.
PencilMesh Pocket(double degrees)
{
    const float h = 20;
    // How far a wall leans out over its height. At 80 degrees 20 / tan 80 is about 3.53, so the
    // rim spans x -3.53..43.53 and y -3.53..33.53.
    const auto a = static_cast<float>(h / std::tan(degrees * kDegree));
    // Each entry becomes a surface of its own in SurfacesOf: the floor, the four walls, and the
    // top, whose four quads share the last entry.
    PencilMesh mesh(6);
    AddQuad(mesh[0], {0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0});
    AddQuad(mesh[1], {0, 0, 0}, {0, 30, 0}, {-a, 30 + a, h}, {-a, -a, h});
    AddQuad(mesh[2], {40, 0, 0}, {40 + a, -a, h}, {40 + a, 30 + a, h}, {40, 30, 0});
    AddQuad(mesh[3], {0, 0, 0}, {-a, -a, h}, {40 + a, -a, h}, {40, 0, 0});
    AddQuad(mesh[4], {0, 30, 0}, {40, 30, 0}, {40 + a, 30 + a, h}, {-a, 30 + a, h});
    // The top's outer edges, 10 beyond the rim: 50 + a is the floor's 40, the lean a and the 10.
    const float r0 = -a - 10, r1 = 50 + a, s0 = -a - 10, s1 = 40 + a;
    // The first two strips take the full width and the other two only the rim's span in y, so the
    // ring closes round the opening without overlapping itself.
    AddQuad(mesh[5], {r0, s0, h}, {r1, s0, h}, {r1, -a, h}, {r0, -a, h});
    AddQuad(mesh[5], {r0, 30 + a, h}, {r1, 30 + a, h}, {r1, s1, h}, {r0, s1, h});
    AddQuad(mesh[5], {r0, -a, h}, {-a, -a, h}, {-a, 30 + a, h}, {r0, 30 + a, h});
    AddQuad(mesh[5], {40 + a, -a, h}, {r1, -a, h}, {r1, 30 + a, h}, {40 + a, 30 + a, h});
    return mesh;
}

// One output frag's points, with the entity type of the toolpath that holds them. The type is what
// tells a pass along the floor from one across a wall corner.
struct SPass
{
    std::int32_t type;
    std::vector<Point> points;
};

// Goes from the plan's MachiningPasses output to the collection, from each member frag to its
// toolpath, and there to the one pass the frag names by index. The plan must have been evaluated
// first. The result keeps the collection's order, and adjacency receives the key of the
// collection's frag adjacency.
std::vector<SPass> ReadPasses(CEntityDatabase& database, CEntityKey plan, CEntityKey& adjacency)
{
    std::vector<SPass> out;
    CEntityHolderR<CPlanBase> read(&database, plan);
    CEntityHolderR<CMachiningPassesCollection> passes(
        &database, read->FindOutputKey(MachParam::MachiningPasses));
    adjacency = passes->fragAdjacencyKey;
    for (const CEntityKey member : passes->GetMembers().Elements()) {
        CEntityHolderR<CToolpathFrag> frag(&database, member);
        CEntityHolderR<CTessLinearBase> toolpath(&database, frag->toolpathKey);
        SPass pass{database.GetEntityStore().GetEntityType(frag->toolpathKey), {}};
        FGridC view(toolpath->passes.at(frag->passIndex));
        for (std::uint64_t p = 0; p < view.count; ++p) {
            // The pass holds indices into the toolpath's points, not coordinates. The points are
            // floats, which is why the tolerances below have 1e-4 added.
            const Cxyz<float> q = toolpath->points.Point(GetGridPoint(view, p).PointIndex());
            pass.points.push_back({q.x, q.y, q.z});
        }
        out.push_back(pass);
    }
    return out;
}

// The tip height of a ball of the radius dropped at (x, y) onto the
// triangles, found by brute force: the highest of its rests on each face,
// on points along each edge and on each vertex; nothing when it meets none.
std::optional<double> DropBall(const PencilMesh& mesh, double x, double y, double r)
{
    // Holds the height of the ball's centre, not of its tip, throughout the search; the radius
    // comes off once, at the return.
    std::optional<double> centre;
    // A ball that touches q has its centre sqrt(r^2 - d^2) above it, d being the distance in plan.
    // With r = 2 a point 1.2 away puts the centre 1.6 higher; a point farther away than r can't be
    // touched.
    const auto offer = [&](const Point& q) {
        const double d2 = (q.x - x) * (q.x - x) + (q.y - y) * (q.y - y);
        if (d2 > r * r)
            return;
        const double z = q.z + std::sqrt(r * r - d2);
        centre = centre ? std::max(*centre, z) : z;
    };
    for (const std::vector<PencilFacet>& face : mesh)
        for (const PencilFacet& f : face) {
            const Point a{f[0].x, f[0].y, f[0].z}, b{f[1].x, f[1].y, f[1].z},
                c{f[2].x, f[2].y, f[2].z};
            Point n = Cross(b - a, c - a);
            n = n / Length(n);
            // The normal is turned upwards, so the result doesn't depend on the order of the
            // triangle's corners.
            if (n.z < 0)
                n = -n;
            // An upright triangle gives no height to rest at, and n.z is a divisor below. Its
            // edges are still offered afterwards.
            if (n.z > 1e-9) {
                // The ball on the face's plane: its contact below the centre
                // along the normal, when that lies on the face.
                const double zc = (Dot(n, a) - n.x * x - n.y * y + r) / n.z;
                const Point q = Point{x, y, zc} - n * r;
                // Barycentric weights of the contact, v for b and w for c. The contact lies on the
                // triangle when neither is negative and they add up to at most 1; otherwise only
                // the edges can hold the ball.
                const Point v0 = b - a, v1 = c - a, v2 = q - a;
                const double d00 = Dot(v0, v0), d01 = Dot(v0, v1), d11 = Dot(v1, v1);
                const double d20 = Dot(v2, v0), d21 = Dot(v2, v1);
                const double den = d00 * d11 - d01 * d01;
                const double v = (d11 * d20 - d01 * d21) / den;
                const double w = (d00 * d21 - d01 * d20) / den;
                if (v >= 0 && w >= 0 && v + w <= 1)
                    centre = centre ? std::max(*centre, zc) : zc;
            }
            for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
                // Samples are at most 0.02 apart and include both ends, so vertices need no step
                // of their own: an edge 0.05 long gives 3 steps and 4 samples. Sampling can miss a
                // little of the true height but can't add to it.
                const int steps = static_cast<int>(Length(q - p) / 0.02) + 1;
                for (int k = 0; k <= steps; ++k)
                    offer(p + (q - p) * (static_cast<double>(k) / steps));
            }
        }
    if (!centre)
        return std::nullopt;
    return *centre - r;
}

// The evaluated pocket with what the tests read from it: the passes, the adjacency key and the
// number of fillet sequences.
struct SPocketRun
{
    SPocketRun() : mesh(Pocket(80))
    {
        // The box reaches about 1.5 past the rim on each side, so all four wall corners lie inside
        // the boundary up to the top.
        plan = plans.MakeRestPlan(
            mesh, SMachiningBaseDatabase::Box(-5, 45, -5, 35),
            {{ToolParam::ToolCutterDiameter, "4"}, {ToolParam::ToolCornerRadius, "2"}});
        evaluator = plans.Evaluator(plan);
        LiveWorkUnit unit;
        // An exception is kept as text instead of leaving the constructor, so each test can assert
        // on it and show what was thrown.
        failure = FailureText([&] { evaluator->Evaluate(&unit); });
        sequences = evaluator->FilletContext().sequences.size();
        passes = ReadPasses(plans.database, plan, adjacencyKey);
    }

    // Declared before the evaluator, and so destroyed after it: the evaluator is made over this
    // database.
    SRestFinishingDatabase plans;
    PencilMesh mesh;
    CEntityKey plan = kNoEntity;
    std::unique_ptr<EvaRestFinishingPassesPlan> evaluator;
    std::string failure;
    std::size_t sequences = 0;
    std::vector<SPass> passes;
    CEntityKey adjacencyKey = kNoEntity;
};

// The run is made once for the tests that read it, and goes before the
// worker's heap does at exit.
class RestFinishingPassesOutput : public ::testing::Test
{
protected:
    // Built by whichever test asks first, so each test can also run alone. A test that changes the
    // run must leave it fit for the others, as the closed pass test does by clearing the thin
    // toolpath.
    static SPocketRun& PocketRun()
    {
        if (!s_run)
            s_run = std::make_unique<SPocketRun>();
        return *s_run;
    }
    static void TearDownTestSuite() { s_run.reset(); }

private:
    static inline std::unique_ptr<SPocketRun> s_run;
};

TEST_F(RestFinishingPassesOutput, PocketPassesRunAlongTheFloorAndAcrossTheWallCorners)
{
    SPocketRun& run = PocketRun();
    ASSERT_EQ(run.failure, "<no exception>");
    std::map<std::int32_t, std::size_t> kinds;
    for (const SPass& pass : run.passes)
        ++kinds[pass.type];
    EXPECT_GT(kinds[5249], 0u) << "along the floor's corners";
    EXPECT_GT(kinds[5250], 0u) << "across the walls' corners";
    // The two lookups above insert their keys even when no pass has that type, so a size of 2
    // means that no third type turned up.
    EXPECT_EQ(kinds.size(), 2u);
    std::size_t floorPasses = 0;
    for (const SPass& pass : run.passes) {
        ASSERT_GE(pass.points.size(), 2u);
        const Point a = pass.points.front(), b = pass.points.back();
        if (pass.type == 5250) {
            // Across a wall corner that rises at atan(tan 80 / sqrt 2), 76
            // degrees: the pass stays near one height of it.
            EXPECT_LT(std::fabs(b.z - a.z), 2 * kRadius);
            continue;
        }
        // Along the floor's corners: near the floor, round the pocket.
        double highest = -1e9, xs = 0, ys = 0;
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const Point& p : pass.points) {
            highest = std::max(highest, p.z);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        xs = x1 - x0;
        ys = y1 - y0;
        // Counts a pass that stays below z 5 and spans more than 20 in x or y. One that stays at z
        // 0.5 and runs from x 5 to 35 counts; a short piece in a corner doesn't.
        floorPasses += highest < 2 * kRadius + 1 && std::max(xs, ys) > 20 ? 1 : 0;
    }
    EXPECT_GT(floorPasses, 0u);
    // The steep corners' stations climb: four corners, passes at many
    // heights up to the rim.
    double lowest = 1e9, highest = -1e9;
    for (const SPass& pass : run.passes)
        if (pass.type == 5250)
            for (const Point& p : pass.points) {
                lowest = std::min(lowest, p.z);
                highest = std::max(highest, p.z);
            }
    // The walls are 20 high, so the corner passes together must climb more than half of that.
    EXPECT_GT(highest - lowest, 10);
}

// Compares each pass point, which is a tip position, with the height where the ball would come to
// rest at the same x and y. A point under that height has cut into the part by the difference.
void ExpectNoPointBelowADrop(const SPocketRun& run)
{
    ASSERT_EQ(run.failure, "<no exception>");
    std::size_t checked = 0, deepest = 0;
    double worst = 0;
    for (const SPass& pass : run.passes)
        for (const Point& p : pass.points) {
            const std::optional<double> drop = DropBall(run.mesh, p.x, p.y, kRadius);
            if (!drop)
                continue;  // met nothing: in the air
            ++checked;
            const double below = *drop - p.z;
            if (below > worst) {
                worst = below;
                // Counts how often the worst depth was exceeded; it isn't the index of a point,
                // and only adds to the failure text.
                ++deepest;
            }
        }
    // Without this the test would pass on no passes at all, or on points that all lie off the
    // mesh.
    EXPECT_GT(checked, 0u);
    EXPECT_LE(worst, kTolerance + 1e-4) << deepest;
}

TEST_F(RestFinishingPassesOutput, NoPassPointComesBelowADropOfThePlansBall)
{
    ExpectNoPointBelowADrop(PocketRun());
}

TEST_F(RestFinishingPassesOutput, OneFragGroupASequenceInOrderAndTheLinkingPlanLinksThem)
{
    SPocketRun& run = PocketRun();
    ASSERT_EQ(run.failure, "<no exception>");
    ASSERT_NE(run.adjacencyKey, kNoEntity);
    CEntityDatabase& database = run.plans.database;
    {
        // The holder ends with this block, before the linking plan is created and edited in the
        // same database.
        CEntityHolderR<CFragAdjacency> adjacency(&database, run.adjacencyKey);
        EXPECT_EQ(adjacency->fragGroups.size(), run.sequences);
        std::map<std::int64_t, std::int64_t> chain;
        // The expected links join each group to the next: three sequences give {0: 1, 1: 2}, and a
        // single one gives no link.
        for (std::size_t i = 1; i < run.sequences; ++i)
            chain[static_cast<std::int64_t>(i - 1)] = static_cast<std::int64_t>(i);
        EXPECT_EQ(adjacency->groupLinks, chain);
        std::size_t numbered = 0;
        for (const std::vector<std::int32_t>& group : adjacency->fragGroups)
            numbered += group.size();
        // Equal totals mean that the groups hold as many entries as there are output frags.
        EXPECT_EQ(numbered, run.passes.size());
    }
    CEntityKey linking = kNoEntity;
    database.CreateEntity(kTypeRestFinishingPassesLinkingPlan, linking);
    SRestFinishingDatabase& plans = run.plans;
    plans.BindInput(linking, MachParam::MachiningPasses, run.plan);
    {
        // CreateOutputs needs an evaluator, and this one stands on the rest finishing plan, not on
        // the linking plan being edited.
        EvaPlan evaluator(database, run.plan, EvaPlan::SInteractive{});
        plans.Edit(linking, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(evaluator)); });
    }
    EvaGeneralLinkerPlan linker(database, linking);
    LiveWorkUnit unit;
    EXPECT_EQ(FailureText([&] { EXPECT_TRUE(linker.Evaluate(&unit)); }), "<no exception>");
}

// The passes as the machine would cut them, each frag one run of feeds,
// against the pocket's own triangles: the cutter is tested along every
// move, not only at its points.
TEST_F(RestFinishingPassesOutput, TheGougeCheckerAndABruteForceCutterFindNoGouge)
{
    SPocketRun& run = PocketRun();
    ASSERT_EQ(run.failure, "<no exception>");
    std::vector<SPartTriangle> part;
    for (const std::vector<PencilFacet>& face : run.mesh)
        for (const PencilFacet& f : face)
            part.push_back(
                {{f[0].x, f[0].y, f[0].z}, {f[1].x, f[1].y, f[1].z}, {f[2].x, f[2].y, f[2].z}});
    std::vector<SCanonMove> moves;
    for (const SPass& pass : run.passes) {
        SCanonMove traverse;
        traverse.kind = ECanonMoveKind::kTraverse;
        // Each traverse starts where the previous pass ended, so the moves form one unbroken
        // chain. The first has nothing before it and gets zero length.
        traverse.start = moves.empty() ? pass.points.front() : moves.back().end;
        traverse.end = pass.points.front();
        traverse.tool = 1;
        moves.push_back(traverse);
        // Starts at 1 because a feed joins a point to the one before it: n points give n - 1
        // feeds.
        for (std::size_t k = 1; k < pass.points.size(); ++k) {
            SCanonMove feed;
            feed.start = pass.points[k - 1];
            feed.end = pass.points[k];
            feed.tool = 1;
            moves.push_back(feed);
        }
    }
    // The float points of the written toolpath add their rounding.
    const CheckToolTable tools{
        {1, {ECheckCutterShape::kBallNose, kRadius, -(kTolerance + 1e-4), 0}}};
    const SGougeReport brute = CheckGouges(moves, part, tools);
    // Guards against a check that looked at too little: there must be more samples than passes.
    EXPECT_GT(brute.samples, run.passes.size());
    EXPECT_TRUE(brute.Passed()) << brute.Describe();

    // The engine's own gouge checker over the plan's output.
    SCheckerSettings settings;
    settings.step = 0.05;
    settings.gougeTolerance = kTolerance;
    SCheckerTool tool;
    // A corner radius equal to the cutter radius makes the cutter a ball, the same one the brute
    // force check uses.
    tool.cutter.InitFromRadii(kRadius, kRadius);
    tool.surfaceBoxWidth = 0.2;
    CToolpathChecker checker(run.plans.database, run.plan, settings, tool);
    ASSERT_NE(checker.tessellationsKey, kNoEntity);
    ASSERT_GT(checker.walker.fragCount, 0u);
    // The gouge test is built here only when the checker doesn't hold one already, from the
    // checker's own tessellations, cutter and extents.
    if (!checker.triangleMachining)
        checker.triangleMachining = MakeBoxSetGougeTest(
            run.plans.database, checker.tessellationsKey, IdentityOrientation(), checker.toolCutter,
            tool.surfaceBoxWidth, checker.walker.collection->GetExtents(0, 0, 0), tool.thicknessZ);
    std::list<GougeRecord> gouges;
    EXPECT_TRUE(checker.CheckGouges(gouges, nullptr).ran);
    // An empty gouge list means something only if the checker dropped the cutter at least once.
    EXPECT_GT(checker.dropCount, 0);
    // The text is streamed only when the expectation fails, so front() is reached only when the
    // list holds a gouge.
    EXPECT_TRUE(gouges.empty()) << gouges.size() << " gouges, the first at "
                                << gouges.front().point.x << ", " << gouges.front().point.y << ", "
                                << gouges.front().point.z;
}

// Makes a projected pass with nothing but tips set; every other field of a sample keeps its
// default.
ProjectedPass PassThrough(const std::vector<Point>& tips)
{
    ProjectedPass pass;
    for (const Point& tip : tips) {
        CFilletProjection sample;
        sample.tip = tip;
        pass.push_back(sample);
    }
    return pass;
}

TEST_F(RestFinishingPassesOutput, ClosedPassesAreClosedWhenTheirEndsMeetOrTheMoveIsClear)
{
    SPocketRun& run = PocketRun();
    ASSERT_EQ(run.failure, "<no exception>");
    struct SCase
    {
        const char* name;
        Point last;
        // closed says that a closing point was added, not that the ends meet: equal ends need
        // none, so that case expects false and keeps its 4 points.
        bool closed, logged;
    };
    const SCase cases[] = {
        {"equal ends", {5, 5, 1}, false, false},
        {"within the tolerance", {5.005, 5, 1}, true, false},
        {"apart, over the floor", {30, 5, 1}, true, true},
        {"apart, through the wall", {-10, 5, 1}, false, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectedPass pass = PassThrough({{5, 5, 1}, {5, 10, 1}, {20, 10, 1}, c.last});
        // The log belongs to the shared run and keeps growing, so each case compares the count
        // before and after its own call.
        const std::size_t lines = run.plans.LinesWith("gap in cyclic");
        run.evaluator->FillPipeThinToolpath(true, pass);
        EXPECT_EQ(pass.size(), c.closed ? 5u : 4u);
        if (c.closed) {
            // The added point must equal the first exactly, not just within the tolerance.
            EXPECT_EQ(pass.back().tip, pass.front().tip);
        }
        EXPECT_EQ(run.plans.LinesWith("gap in cyclic") - lines, c.logged ? 1u : 0u);
        // The evaluator is shared by the cases and by other tests, so what this case wrote is
        // removed.
        run.evaluator->thinToolpath.Clear();
    }
    // Only the case ending at x 30 gives this text, as 30 - 5 = 25; the one ending at x -10 has a
    // gap of 15.
    EXPECT_EQ(run.plans.LinesWith("EvaRestFinishingPassesPlan::FillPipeThinToolpath: gap in cyclic "
                                  "greater than pointtol: 25 between (30, 5, 1) and (5, 5, 1)"),
              1u);
}

// Uses a database of its own, because the frag numbers expected below start at 0 and the shared
// run already holds written passes.
TEST_F(RestFinishingPassesOutput, SequencesOpenGroupsInOrderAndUnwrittenPassesLinkNothing)
{
    SRestFinishingDatabase plans;
    const CEntityKey plan = plans.MakeRestPlan(
        Pocket(80), SMachiningBaseDatabase::Box(-5, 45, -5, 35),
        {{ToolParam::ToolCutterDiameter, "4"}, {ToolParam::ToolCornerRadius, "2"}});
    const auto evaluator = plans.Evaluator(plan);
    TList<CProjectedFilletSequence> projected;
    for (int k = 0; k < 2; ++k) {
        CProjectedFilletSequence& sequence = projected.emplace_back();
        const double y = 5 + 10 * k;
        for (const bool empty : {false, true, false}) {
            // Each sequence gets a full, an empty and a full pass. The empty one takes no frag
            // number, so the two sequences yield frags 0, 1 and 2, 3.
            ProjectedPass pass =
                empty ? ProjectedPass{} : PassThrough({{5, y, 1}, {20, y, 1}, {35, y, 1}});
            sequence.AddPass(pass);
        }
        // Called once the sequence has all its passes.
        sequence.FillOrder();
    }
    evaluator->WriteProjectedSequences(projected);
    CFragAdjacency* adjacency = evaluator->FragAdjacency();
    ASSERT_NE(adjacency, nullptr);
    EXPECT_EQ(evaluator->OutputFrags().Size(), 4u);
    EXPECT_EQ(adjacency->fragGroups, (std::vector<std::vector<std::int32_t>>{{0, 1}, {2, 3}}));
    EXPECT_EQ(adjacency->groupLinks, (std::map<std::int64_t, std::int64_t>{{0, 1}}));
    // Within each sequence the second written pass follows the first, over
    // the pass that wrote nothing; nothing links one sequence to the next.
    for (const auto& [next, previous] : {std::pair{1, 0}, std::pair{3, 2}})
        EXPECT_NE(std::find(adjacency->followPairs.begin(), adjacency->followPairs.end(),
                            std::pair{next, previous}),
                  adjacency->followPairs.end());
    // Frag 2 opens the second sequence, so it must not follow frag 1. The order between sequences
    // is carried by groupLinks alone.
    EXPECT_EQ(
        std::find(adjacency->followPairs.begin(), adjacency->followPairs.end(), std::pair{2, 1}),
        adjacency->followPairs.end());
}
}  // namespace
