/*
 * Builds small meshes in code, runs the plan that blends concave corners with fillet surfaces, and
 * checks the blend's shape, the entities left behind, the parameter validation and the fillets'
 * use as input to a bounding box plan. SFilletDatabase wires each plan to an empty output
 * collection, a boundary box and a source plan offering the mesh. Evaluation fills that collection
 * and Fillets reads it back, so a plan must be evaluated first. Each case has its own database,
 * which keeps the entity counts meaningful.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Boundary/AreaDetectionFixture.h"
#include "plans/Boundary/BoundingBoxPlan.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/FilletSurfacesPlan.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamTessellationTolerance = 6813;

// Fillet plans over meshes built in code, inside one box of boundaries,
// with an empty surface collection as their output.
struct SFilletDatabase : SAreaDetectionDatabase
{
    CEntityKey Surfaces(const std::vector<CEntityKey>& areas)
    {
        CEntityKey key = kNoEntity;
        {
            // The holder creates the collection and sets key. Its scope closes before
            // CommitEntity, so the keys are all added by then.
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            for (const CEntityKey area : areas)
                collection->AddKey(area);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey Quad(Cxyz<float> a, Cxyz<float> b, Cxyz<float> c, Cxyz<float> d)
    {
        // Splits the quad along the diagonal a-c into triangles 0-1-2 and 0-2-3. The first index
        // is packed into the run's start word, so it is not repeated. Corner order decides which
        // way the surface faces.
        return MakeTriangulatedSurface(database, {a, b, c, d},
                                       {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}});
    }

    // A floor at z = 0 up to a wall at x = 10 rising to a plateau at z = 20:
    // one concave edge along y at x = 10, z = 0.
    CEntityKey Step()
    {
        // By the right-hand rule the floor and plateau face up and the wall faces -x, towards the
        // floor. The edge at z = 20 is therefore convex and should yield no fillet.
        return Surfaces({Quad({-30, -30, 0}, {10, -30, 0}, {10, 30, 0}, {-30, 30, 0}),
                         Quad({10, -30, 0}, {10, -30, 20}, {10, 30, 20}, {10, 30, 0}),
                         Quad({10, -30, 20}, {30, -30, 20}, {30, 30, 20}, {10, 30, 20})});
    }

    // Returns the plan wired but not evaluated. The default box spans y from -10 to 10, well
    // inside the mesh's -30 to 30, so the box and not the mesh limits the fillet's length.
    CEntityKey FilletPlan(CEntityKey surfaces, const AreaTexts& texts = {},
                          const FloatBox& box = Box(-15, 25, -10, 10))
    {
        CEntityKey plan = kNoEntity;
        // Throws because a fatal gtest assertion cannot be used in a function that returns a
        // value.
        if (!database.CreateEntity(static_cast<std::uint32_t>(kTypeFilletSurfacesPlan), plan))
            throw std::runtime_error("no fillet plan");
        const CEntityKey output =
            MakeCollection<CTessSurfaceCollection>(kTypeTessSurfaceCollection);
        Edit(plan, [&](CPlanBase& p) {
            p.Outputs().insert(
                p.Outputs().begin(),
                {static_cast<std::uint32_t>(kOutputTessellations), kOutputKind, output, false});
        });
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        BindInput(plan, ConstraintBoundaries,
                  MakeSourcePlan(kOutputBoundaries, MakeBoundaries({box})));
        // The cutter's default stepover reads the tessellation tolerance of
        // the plan that made the surfaces.
        const CEntityKey source = Make([](CPlanBase& p) {
            p.DeclareParameter(kParamTessellationTolerance, MachType::Real, kUnitDistance, "0.01",
                               "true", "true", "", 0);
        });
        Edit(source,
             [&](CPlanBase& p) { p.BindOutput(kOutputTessellations, surfaces, false, "Output."); });
        // Qualified because the member function Surfaces hides the parameter of the same name
        // inside this struct.
        BindInput(plan, MachParam::Surfaces, source);
        return plan;
    }

    std::vector<CEntityKey> Fillets(CEntityKey plan)
    {
        CEntityHolderR<CEntityCollection> collection(&database, OutputOf(plan));
        return collection->GetMembers().Elements();
    }

    // Counts over the whole database, including entities the fixture made itself, not just one
    // plan's output.
    std::size_t KeysOfType(std::int32_t type)
    {
        return database.GetEntityStore().GetKeysOfType(type).Size();
    }

    bool Validates(CEntityKey plan)
    {
        EvaPlan evaluator(database, plan, EvaPlan::SInteractive{});
        return evaluator.ValidateParameters();
    }
};
}  // namespace

TEST(EvaFilletSurfacesPlan, BlendsAConcaveEdgeWithTheBallAndLeavesNoTemporaries)
{
    SFilletDatabase db;
    const CEntityKey plan = db.FilletPlan(db.Step());
    ASSERT_TRUE(db.Validates(plan));
    // Read from the plan, so the expected list below follows the default flute length instead of
    // repeating it.
    const double flute = db.Real(plan, ToolFluteLength);
    {
        // The block keeps the evaluator alive while its body list is read, and ends it before the
        // database is examined for leftovers.
        EvaFilletSurfacesPlan evaluator(db.database, plan);
        LiveWorkUnit unit;
        ASSERT_TRUE(evaluator.Evaluate(&unit));
        // The default tool: a ball of diameter 10.
        EXPECT_EQ(evaluator.TemporaryBodyList(),
                  (std::vector<double>{10.0, 0.0, 10.0, 5.0 - flute}));
    }
    // Exactly one chain: the convex edge at the plateau must not count as a second.
    EXPECT_EQ(db.LinesWith("pencil chains 1"), 1u);
    const std::vector<CEntityKey> fillets = db.Fillets(plan);
    ASSERT_FALSE(fillets.empty());
    // The ball resting in the corner touches the floor at x = 5 and the
    // wall at z = 5: the blend lies between, below the ball.
    for (const CEntityKey key : fillets) {
        CEntityHolderR<CTessUntrimmedSurface> surface(&db.database, key);
        ASSERT_FALSE(surface->vertices.empty());
        for (const Cxyz<float>& p : surface->vertices) {
            EXPECT_GE(p.x, 4.9f);
            EXPECT_LE(p.x, 10.05f);
            EXPECT_GE(p.z, -0.05f);
            EXPECT_LE(p.z, 5.1f);
            // The ball's centre is at x = 5, z = 5, one radius from both floor and wall. A vertex
            // halfway along the blend, near (8.54, 1.46), is 5 away, and the sharp corner (10, 0)
            // about 7.07. Only vertices are measured, since a flat facet between two points on the
            // arc passes closer to the centre.
            EXPECT_GE(std::hypot(p.x - 5.0, p.z - 5.0), 5.0 - 0.05) << "inside the ball";
        }
    }
    // The run must leave no passes or pass collections behind; one work plane is expected to
    // remain.
    EXPECT_EQ(db.KeysOfType(kTypeMachiningPassesCollection), 0u);
    EXPECT_EQ(db.KeysOfType(kTypeTessToolpathMill), 0u);
    EXPECT_EQ(db.KeysOfType(kTypeTessWorkPlane), 1u);
}

TEST(EvaFilletSurfacesPlan, APartWithoutConcaveCornersStillRunsTheFilletMaker)
{
    SFilletDatabase db;
    const CEntityKey plan = db.FilletPlan(db.MakeFlatSurfaces(0));
    {
        EvaFilletSurfacesPlan evaluator(db.database, plan);
        LiveWorkUnit unit;
        ASSERT_TRUE(evaluator.Evaluate(&unit));
    }
    EXPECT_EQ(db.LinesWith("pencil chains 0"), 1u);
    // The output collection still exists and can be read; it simply has no members.
    EXPECT_TRUE(db.Fillets(plan).empty());
    EXPECT_EQ(db.KeysOfType(kTypeMachiningPassesCollection), 0u);
    EXPECT_EQ(db.KeysOfType(kTypeTessWorkPlane), 1u) << "the fillet maker's reference";
}

TEST(EvaFilletSurfacesPlan, ValidationRefusesNoFacetsAndANegativeThinningTolerance)
{
    struct SCase
    {
        const char* name;
        AreaTexts texts;
        bool validates;
    };
    // One facet is the lowest count accepted, so the first two failing values sit just past a
    // limit: 0 facets, and a tolerance below zero.
    const SCase cases[] = {
        {"the defaults", {}, true},
        {"one facet", {{FilletNumberOfFacets, "1"}}, true},
        {"no facets", {{FilletNumberOfFacets, "0"}}, false},
        {"a negative thinning tolerance", {{FilletThinTol, "-0.01"}}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database per case, so no parameter text carries over to the next.
        SFilletDatabase db;
        EXPECT_EQ(db.Validates(db.FilletPlan(db.MakeFlatSurfaces(0), c.texts)), c.validates);
    }
}

TEST(EvaBoundingBoxPlan, BoundsTheFilletsOfAFilletPlan)
{
    SFilletDatabase db;
    const CEntityKey fillets = db.FilletPlan(db.Step());
    {
        // The fillets must exist before the box plan runs, because it measures the collection this
        // evaluation fills.
        EvaFilletSurfacesPlan evaluator(db.database, fillets);
        LiveWorkUnit unit;
        ASSERT_TRUE(evaluator.Evaluate(&unit));
    }
    CEntityKey box = kNoEntity;
    ASSERT_TRUE(db.database.CreateEntity(kTypeBoundingBoxPlan, box));
    const CEntityKey output =
        db.MakeCollection<CTessBoundaryCollection>(kTypeTessBoundaryCollection);
    db.Edit(box, [&](CPlanBase& p) {
        p.Outputs().insert(p.Outputs().begin(), {static_cast<std::uint32_t>(kOutputBoundaries),
                                                 kOutputKind, output, false});
    });
    // The fillet plan itself is bound as the input, with no source plan in between, so this also
    // checks that its output can be consumed directly.
    db.BindInput(box, kParamSurfaces, fillets);
    {
        EvaBoundingBoxPlan evaluator(db.database, box);
        ASSERT_TRUE(evaluator.Evaluate(nullptr));
    }
    const auto loops = db.Loops(box);
    ASSERT_EQ(loops.size(), 1u);
    // Minimum and maximum start at opposite extremes, so the first point replaces both.
    float xmin = 1e30f, xmax = -1e30f, ymin = 1e30f, ymax = -1e30f;
    for (const Cxyz<float>& p : loops[0]) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    // The fillets' own extents, from their vertices.
    float fxmin = 1e30f, fxmax = -1e30f, fymin = 1e30f, fymax = -1e30f;
    for (const CEntityKey key : db.Fillets(fillets)) {
        CEntityHolderR<CTessUntrimmedSurface> surface(&db.database, key);
        for (const Cxyz<float>& p : surface->vertices) {
            fxmin = std::min(fxmin, p.x);
            fxmax = std::max(fxmax, p.x);
            fymin = std::min(fymin, p.y);
            fymax = std::max(fymax, p.y);
        }
    }
    // The box must match the fillet vertices closely; the looser checks further down tie both to
    // the expected position, so that two equally wrong results cannot agree and pass.
    EXPECT_NEAR(xmin, fxmin, 1e-3);
    EXPECT_NEAR(xmax, fxmax, 1e-3);
    EXPECT_NEAR(ymin, fymin, 1e-3);
    EXPECT_NEAR(ymax, fymax, 1e-3);
    // Along the corner between the constraint box's ends.
    EXPECT_NEAR(xmin, 5, 0.1);
    // The blend runs from the ball's contact with the floor at x = 5 to the wall at x = 10.
    EXPECT_NEAR(xmax, 10, 0.1);
    // The constraint box is 20 long in y, so more than three quarters of it must be covered, with
    // some room left for the ends.
    EXPECT_GT(ymax - ymin, 15);
}
