#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Boundary/AreaDetectionFixture.h"
#include "plans/Boundary/EvaAreaDetectTheoreticalRestPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {

struct STheoreticalRestDatabase : SAreaDetectionDatabase
{
    // One toolpath per polyline, its frags gathered in a passes collection.
    CEntityKey Passes(const std::vector<std::vector<Cxyz<float>>>& lines)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CMachiningPassesCollection> collection(
                &database, kTypeMachiningPassesCollection, key);
        }
        for (const std::vector<Cxyz<float>>& line : lines) {
            CPipeThinToolpath pipe;
            pipe.Init(CPipeThinSettings{}, CPipeThinSettings{});
            pipe.StartPass({line[0].x, line[0].y, line[0].z}, true,
                           CPipeThinToolpath::kGeneralPassKind, false);
            for (std::size_t i = 1; i < line.size(); ++i)
                pipe.AddPoint({line[i].x, line[i].y, line[i].z}, true);
            pipe.EndChain();
            CEntityKey toolpath = kNoEntity;
            EntityList frags;
            LiveWorkUnit unit;
            pipe.WriteToolpath(toolpath, database, frags, nullptr, kTypeTessToolpathMill, unit,
                               1000);
            CEntityHolderW<CMachiningPassesCollection> collection;
            collection.Attach(&database, key);
            for (const CEntityKey frag : frags.Elements())
                collection->AddKey(frag);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A plan of the kind whose MachiningPasses output is the collection.
    CEntityKey PassesPlan(std::int32_t kind, CEntityKey passes)
    {
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        Edit(plan, [&](CPlanBase& p) { p.BindOutput(MachiningPasses, passes, false, "Output."); });
        return plan;
    }

    CEntityKey Plan(CEntityKey surfaces, const AreaTexts& texts = {},
                    const FloatBox& box = Box(-15, 25, -10, 10))
    {
        return MakeAreaPlan(kTypeDetectTheoreticalRestAreasPlan, surfaces, box, texts);
    }

    bool Validates(CEntityKey plan)
    {
        EvaPlan evaluator(database, plan, EvaPlan::SInteractive{});
        return evaluator.ValidateParameters();
    }
};
}  // namespace

TEST(EvaAreaDetectTheoreticalRestPlan, WarnsWhenTheReferenceCutterIsNoLarger)
{
    struct SCase
    {
        const char* diameter;
        const char* corner;
        std::size_t warnings;
    };
    // The plan's cutter is a Ø6 ball.
    const SCase cases[] = {{"6", "3", 1}, {"4", "2", 1}, {"20", "10", 0}, {"8", "2", 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.diameter);
        STheoreticalRestDatabase db;
        const CEntityKey plan =
            db.Plan(db.MakeFlatSurfaces(0), {{RestReferenceToolCutterDiameter, c.diameter},
                                             {RestReferenceToolCornerRadius, c.corner}});
        {
            CScopedThreadDatabase context(&db.database);
            EvaAreaDetectTheoreticalRestPlan evaluator(db.database, plan);
            EXPECT_TRUE(evaluator.Evaluate(nullptr));
            // A plane has no corner: no reference pass, and nothing rebuilt.
            EXPECT_EQ(evaluator.ReferencePassCount(), 0);
        }
        EXPECT_EQ(db.LinesWith("warning: Reference cutter is smaller than the target cutter, are "
                               "they the correct way round?"),
                  c.warnings);
    }
}

TEST(EvaAreaDetectTheoreticalRestPlan, AZeroReferenceCornerRadiusFailsValidation)
{
    STheoreticalRestDatabase db;
    for (const auto& [corner, validates] :
         std::vector<std::pair<const char*, bool>>{{"0", false}, {"-1", false}, {"0.5", true}}) {
        SCOPED_TRACE(corner);
        // The stepover's default reads a tessellation tolerance these
        // surfaces do not carry.
        EXPECT_EQ(db.Validates(
                      db.Plan(db.MakeFlatSurfaces(0), {{ToolParam::ToolStepOver, "1"},
                                                       {RestReferenceToolCornerRadius, corner}})),
                  validates);
    }
}

TEST(EvaAreaDetectTheoreticalRestPlan, OnlyAPencilPlanGivesPassesToJudgeBy)
{
    STheoreticalRestDatabase db;
    const CEntityKey passes = db.Passes({{{0, 0, 0}, {10, 0, 0}}});
    struct SCase
    {
        CEntityKey input;
        std::size_t keys;
    };
    const SCase cases[] = {{kNoEntity, 0},
                           {db.MakeSourcePlan(MachiningPasses, passes), 0},
                           {db.PassesPlan(kTypePencilPassesPlan, passes), 1}};
    for (const SCase& c : cases) {
        const CEntityKey plan = db.Plan(db.MakeFlatSurfaces(0));
        if (c.input != kNoEntity)
            db.BindInput(plan, MachiningPassesIn, c.input);
        CScopedThreadDatabase context(&db.database);
        EvaAreaDetectTheoreticalRestPlan evaluator(db.database, plan);
        EXPECT_EQ(evaluator.PencilPassKeys().Size(), c.keys);
    }
}

TEST(EvaAreaDetectTheoreticalRestPlan, NearAPencilPassMeansInsideItOrAtAJunction)
{
    STheoreticalRestDatabase db;
    // Ball r 3 against the reference's r 10: the limit is
    // sqrt(9 + 100) * 7 / 10, about 7.31.
    const CEntityKey passes =
        db.Passes({{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{30, 0, 0}, {40, 0, 0}}});
    const CEntityKey empty = db.Passes({});
    struct SCase
    {
        Cxyz<double> point;
        bool nearFull;
    };
    const SCase cases[] = {
        {{5, 1, 0}, true},     // beside the inside of the first pass
        {{12, -2, 0}, true},   // beyond the end where two passes meet
        {{27, 0, 0}, false},   // beyond a free end
        {{5, 20, 0}, false},   // too far from all
        {{5, 7.2, 0}, true},   // just inside the limit from the second pass
        {{2, 7.5, 0}, false},  // just outside it from both
    };
    for (const bool full : {true, false}) {
        const CEntityKey plan = db.Plan(db.MakeFlatSurfaces(0));
        db.BindInput(plan, MachiningPassesIn,
                     db.PassesPlan(kTypePencilPassesPlan, full ? passes : empty));
        CScopedThreadDatabase context(&db.database);
        EvaAreaDetectTheoreticalRestPlan evaluator(db.database, plan);
        // Asked twice in turn, so that the search starts where the last
        // one stopped.
        for (int round = 0; round < 2; ++round)
            for (const SCase& c : cases) {
                SCOPED_TRACE(c.point.x);
                SCOPED_TRACE(c.point.y);
                EXPECT_EQ(evaluator.IsNearPencilPass(c.point), full && c.nearFull);
            }
    }
}

namespace {
// A floor at z = 0 up to a wall at x = 10 rising to a plateau at z = 20:
// one concave edge along y.
CEntityKey FloorAndWall(STheoreticalRestDatabase& db)
{
    const auto quad = [&](Cxyz<float> a, Cxyz<float> b, Cxyz<float> c, Cxyz<float> d) {
        return MakeTriangulatedSurface(db.database, {a, b, c, d},
                                       {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}});
    };
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessSurfaceCollection> collection(&db.database, kTypeTessSurfaceCollection,
                                                          key);
        collection->AddKey(quad({-30, -30, 0}, {10, -30, 0}, {10, 30, 0}, {-30, 30, 0}));
        collection->AddKey(quad({10, -30, 0}, {10, -30, 20}, {10, 30, 20}, {10, 30, 0}));
        collection->AddKey(quad({10, -30, 20}, {30, -30, 20}, {30, 30, 20}, {10, 30, 20}));
    }
    db.database.GetEntityStore().CommitEntity(key);
    return key;
}

// The step's cross-section sampled finely, dropped on by a ball of the
// radius centred at x: the point (x, z) of the section it rests on.
std::pair<double, double> ContactOfBall(double x, double radius)
{
    constexpr double kSample = 0.005;
    std::vector<std::pair<double, double>> section;
    for (double s = x - radius; s <= x + radius; s += kSample)
        section.push_back({s, s < 10 ? 0.0 : 20.0});
    for (double z = 0; z <= 20; z += kSample)
        section.push_back({10.0, z});
    double best = -1e9;
    std::pair<double, double> contact{x, 0};
    for (const auto& [px, pz] : section) {
        const double dx = px - x;
        if (std::fabs(dx) > radius)
            continue;
        const double centre = pz + std::sqrt(radius * radius - dx * dx);
        if (centre > best + 1e-9) {
            best = centre;
            contact = {px, pz};
        }
    }
    return contact;
}

// The last centre x, stepping towards the wall, at which the ball rests on
// the floor (onFloor) or below the plateau's edge.
double LastCentre(double radius, bool onFloor)
{
    double last = -30;
    for (double x = -5; x < 10; x += 0.01) {
        const auto [px, pz] = ContactOfBall(x, radius);
        if (onFloor ? pz > 0 : pz > 20 - 1e-6)
            break;
        last = x;
    }
    return last;
}

// The first centre x, stepping from the reference ball's towards the wall,
// at which the ball's contact on the section lies at least depth outside
// the reference ball resting in the corner with its centre at
// (centre.first, centre.second).
double FirstCentreWithMaterial(double radius, std::pair<double, double> centre, double depth)
{
    for (double x = centre.first; x < 10; x += 0.01) {
        const auto [px, pz] = ContactOfBall(x, radius);
        if (std::hypot(px - centre.first, pz - centre.second) - centre.second >= depth)
            return x;
    }
    return 10;
}
}  // namespace

TEST(EvaAreaDetectTheoreticalRestPlan, OutlinesTheRestAlongAConcaveEdge)
{
    // The fillet surfaces are facetted; the outline must not follow their
    // facets, however many there are.
    for (const char* facets : {"8", "30", "120"}) {
        SCOPED_TRACE(facets);
        STheoreticalRestDatabase db;
        // The outlines as detected, not offset.
        const CEntityKey plan =
            db.Plan(FloorAndWall(db), {{MachConstStepover, "0"}, {FilletNumberOfFacets, facets}});
        // An end lies within one scan step, and the end point tolerance, of
        // the change it marks.
        const double step =
            db.Real(plan, MachWeaveResolution) + db.Real(plan, MachFibreEndpointTolerance);
        const double reference = db.Real(plan, RestReferenceToolCornerRadius) +
                                 db.Real(plan, RestReferenceToolOverThickness);
        const double depth = db.Real(plan, RestMinMaterialDepth);
        {
            CScopedThreadDatabase context(&db.database);
            EvaAreaDetectTheoreticalRestPlan evaluator(db.database, plan);
            LiveWorkUnit unit;
            ASSERT_TRUE(evaluator.Evaluate(&unit));
            EXPECT_GT(evaluator.ReferencePassCount(), 0);
        }
        // Between the place where the reference cutter in the corner last
        // touches the floor and the place where the plan's ball starts to
        // climb the wall, found by dropping both balls on the section; and
        // only where the material the reference leaves in the corner is at
        // least the minimum depth thick at the plan's contact.
        const double referenceReach = LastCentre(reference, true);
        const double ballReach = LastCentre(3, false);
        ASSERT_NEAR(referenceReach, 10 - reference, 0.02);
        ASSERT_NEAR(ballReach, 7, 0.02);
        const double depthReach = FirstCentreWithMaterial(3, {referenceReach, reference}, depth);
        ASSERT_GT(depthReach, referenceReach + 1);
        ASSERT_LT(depthReach, ballReach - 1);

        const std::vector<std::vector<Cxyz<float>>> loops = db.Loops(plan);
        ASSERT_FALSE(loops.empty());
        double nearest = 1e9;
        double farthest = -1e9;
        for (const std::vector<Cxyz<float>>& loop : loops) {
            ASSERT_GE(loop.size(), 4u);
            EXPECT_EQ(loop.front().x, loop.back().x);
            EXPECT_EQ(loop.front().y, loop.back().y);
            float ylo = 1e9f;
            float yhi = -1e9f;
            for (const Cxyz<float>& p : loop) {
                SCOPED_TRACE(p.x);
                SCOPED_TRACE(p.y);
                ylo = std::min(ylo, p.y);
                yhi = std::max(yhi, p.y);
                nearest = std::min(nearest, static_cast<double>(p.x));
                farthest = std::max(farthest, static_cast<double>(p.x));
                // Beyond the box the loop turns along the region's edge
                // through cell corners, a step farther.
                const double reach = std::fabs(p.y) <= 10 ? step : 2 * step;
                EXPECT_GE(p.x, depthReach - reach);
                EXPECT_LE(p.x, ballReach + reach);
            }
            // The edge runs through the whole box of boundaries.
            EXPECT_LE(ylo, -10.0f);
            EXPECT_GE(yhi, 10.0f);
        }
        // One band: from the depth limit to the wall side.
        EXPECT_EQ(loops.size(), 1u);
        EXPECT_LE(nearest, depthReach + step);
        EXPECT_GE(farthest, ballReach - step);
        // Only the work plane and the fillet surfaces stay.
        CEntityStore& store = db.database.GetEntityStore();
        EXPECT_EQ(store.GetKeysOfType(kTypeMachiningPassesCollection).Size(), 0u);
        EXPECT_EQ(store.GetKeysOfType(kTypeTessToolpathMill).Size(), 0u);
        EXPECT_EQ(store.GetKeysOfType(kTypeTessWorkPlane).Size(), 1u);
    }
}
