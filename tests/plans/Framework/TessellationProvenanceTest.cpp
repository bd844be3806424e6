/*
 * Checks how a triangulated surface is traced to the plan behind it, and how work plane steps are
 * gathered along a chain of plans. SProvenance builds the graph in a database: surfaces carry
 * source, plan and work plane keys, collections list surfaces or sources, and plans are joined
 * through their outputs and inputs. The queries then walk that graph backwards from a surface or
 * from the last plan. Source keys such as 901 are bare numbers for which the tests create no
 * entity.
 */
#include "Tessellation/TessellationProvenance.h"

#include <gtest/gtest.h>

#include <vector>

#include "PlanTestSupport.h"
#include "Support/FailureText.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TessWorkPlane.h"
#include "plans/Framework/PlanWorkPlane.h"

namespace {
// Each test makes its own fixture, so keys and plans do not carry over from one test to the next.
struct SProvenance : SPlanFixture
{
    CEntityKey Collection(std::int32_t type, const std::vector<CEntityKey>& members)
    {
        // Filled in by the holder below, which creates the entity; the commit and the caller need
        // it after the holder is gone.
        CEntityKey key = kNoEntity;
        {
            // The inner scope ends the write hold before the entity is committed.
            CEntityHolderW<CEntityCollection> collection(&database,
                                                         static_cast<std::uint32_t>(type), key);
            EntityList list(false);
            for (const CEntityKey member : members)
                list.Add(member);
            collection->AddKeys(list);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The three keys are written exactly as passed, so a key left at kNoEntity gives a surface
    // that lacks that link; the tests use this to take away one link at a time.
    CEntityKey Surface(CEntityKey source, CEntityKey plan = kNoEntity,
                       CEntityKey workPlane = kNoEntity)
    {
        const CEntityKey key = MakeTwoTriangleSurface(database);
        CEntityHolderW<CTriangulatedSurface> surface;
        surface.Attach(&database, key);
        surface->sourceKey = source;
        surface->tessellationPlanKey = plan;
        surface->workPlaneKey = workPlane;
        return key;
    }

    // A plan of the kind with "Workplane" given (five reals a step, or none).
    CEntityKey Plan(std::int32_t type, const char* workplane = nullptr)
    {
        // With no text given, the plan keeps whatever its kind declares for the work plane, which
        // is enough for tests that never gather steps.
        const CEntityKey key = Create(type);
        if (workplane)
            Edit(key, [&](CPlanBase& plan) {
                // The tessellation kinds declare it themselves.
                if (CParameterDefinition* declared = plan.FindParameter(kParamWorkplane))
                    declared->defaultText = workplane;
                else
                    plan.DeclareParameter(kParamWorkplane, {0, MACRO_TYPE_REAL}, kUnitPlain,
                                          workplane, "true", "true", "", 0);
            });
        return key;
    }

    void Output(CEntityKey plan, std::int32_t id, CEntityKey output)
    {
        Edit(plan, [&](CPlanBase& p) { p.BindOutput(id, output, false, ""); });
    }
    // Points an input at another plan. A kind may have declared the input already, so an existing
    // record with this id gets the new key, and a record is declared only when none is found;
    // otherwise the plan would hold two records for one id.
    void Input(CEntityKey plan, std::int32_t id, CEntityKey input)
    {
        Edit(plan, [&](CPlanBase& p) {
            for (CPlanIORecord& record : p.Inputs())
                if (record.parameterId == static_cast<std::uint32_t>(id)) {
                    record.key = input;
                    return;
                }
            p.DeclareInput(id, kInputDependent, input, false, "");
        });
    }
};

// The tests vary only the x of each translation, so the list of x values shows both which steps
// were gathered and in what order.
std::vector<double> Translations(const CWorkPlaneTransform& transform)
{
    std::vector<double> xs;
    for (const WorkPlaneStep& step : transform.steps)
        xs.push_back(step.vector.x);
    return xs;
}
}  // namespace

TEST(TessellationProvenance, FindsThePlanByItsOutputThenByItsGeometrySource)
{
    SProvenance f;
    const CEntityKey source = 901;
    const CEntityKey surface = f.Surface(source);
    const CEntityKey first = f.Plan(kTypeSurfaceTessellationPlan);
    const CEntityKey second = f.Plan(kTypeSurfaceTessellationPlan);
    // The first plan gets an output that lists nothing, so the search has to pass over it and
    // reach the second plan, whose output lists the surface.
    f.Output(first, 7000, f.Collection(kTypeTessCollection, {}));
    const CEntityKey listing = f.Collection(kTypeTessCollection, {surface});
    f.Output(second, 7000, listing);
    {
        CEntityHolderR<CTriangulatedSurface> read(&f.database, surface);
        EXPECT_EQ(read->FindTessellationPlan(), second);
    }

    // Neither output lists it; the first plan's "Geometry" source lists its
    // source.
    f.Edit(second, [](CPlanBase& plan) { plan.Outputs().clear(); });
    // The link now runs through the source: the surface has source 901, the select plan's output
    // lists 901, and the first plan takes its geometry from that select plan.
    const CEntityKey geometryPlan = f.Plan(kTypeSelectPlan);
    f.Output(geometryPlan, kParamGeometry, f.Collection(kTypeEntityCollection, {source}));
    f.Input(first, kParamGeometry, geometryPlan);
    {
        CEntityHolderR<CTriangulatedSurface> read(&f.database, surface);
        EXPECT_EQ(read->FindTessellationPlan(), first);
    }
    // Source 902 is in no collection and the surface is in no output, so both ways of searching
    // come up empty.
    const CEntityKey stranger = f.Surface(902);
    CEntityHolderR<CTriangulatedSurface> read(&f.database, stranger);
    EXPECT_EQ(read->FindTessellationPlan(), kNoEntity);
}

TEST(TessellationProvenance, AllSurfacesTriangulatedReadsOnlyTriangulatedAreas)
{
    SProvenance f;
    const CEntityKey plan = f.Plan(kTypeSurfaceTessellationPlan);
    CEntityKey curve = kNoEntity;
    {
        // Creates the curve and stores its key; the temporary scope releases it so that the loop
        // can hold it again.
        CEntityHolderW<CTessSimpleCurve> made(&f.database, 5012, curve);
    }
    const CEntityKey workPlane = 903;
    struct Case
    {
        const char* name;
        std::vector<CEntityKey> keys;
        // allowMissing excuses a missing work plane only: the last two cases set it and are still
        // answered false.
        bool allowMissing, answer;
    };
    // No case binds an output or input of the plan, so a surface without a plan key cannot be
    // traced to it either.
    const Case cases[] = {
        {"empty", {}, false, true},
        {"a plan and a curve", {plan, curve}, false, true},
        {"complete", {f.Surface(1, plan, workPlane)}, false, true},
        {"no work plane", {f.Surface(1, plan)}, false, false},
        {"no work plane allowed", {f.Surface(1, plan)}, true, true},
        {"no source", {f.Surface(kNoEntity, plan, workPlane)}, true, false},
        {"no plan found", {f.Surface(1, kNoEntity, workPlane)}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityList keys(false);
        for (const CEntityKey key : c.keys)
            keys.Add(key);
        // Other kinds are held for writing: reading them would fail here.
        CEntityHolderW<CPlanBase> heldPlan;
        CEntityHolderW<CTessSimpleCurve> heldCurve;
        // Two keys mark the plan and curve case. Another case with two keys would also take these
        // holds.
        if (c.keys.size() == 2) {
            heldPlan.Attach(&f.database, plan);
            heldCurve.Attach(&f.database, curve);
        }
        EXPECT_EQ(AreAllSurfacesTriangulated(f.database, keys, c.allowMissing), c.answer);
    }
    EntityList none(false);
    // An empty key is an error, not a skipped entry, although an empty list above answers true.
    none.Add(kNoEntity);
    EXPECT_NE(FailureText([&] {
                  AreAllSurfacesTriangulated(f.database, none, true);
              }).find("Record is not of expected type."),
              std::string::npos);
}

TEST(TessellationProvenance, WorkPlanesAccumulateFromTheStartOfTheChain)
{
    SProvenance f;
    const CEntityKey tessellation = f.Plan(kTypeSurfaceTessellationPlan, "[r: 1, 10, 0, 0, 0]");
    const CEntityKey transform =
        f.Plan(kTypeTransformSurfaceTessellationPlan, "[r: 1, 20, 0, 0, 0]");
    // The transform plan comes last in the chain, yet its step of 20 follows the tessellation's
    // 10, and the origin ends at their sum, 30.
    f.Input(transform, kParamGeometry, tessellation);
    CWorkPlaneTransform gathered;
    EXPECT_TRUE(AccumulatePlanWorkPlane(f.database, transform, EntityList(true), gathered));
    EXPECT_EQ(Translations(gathered), (std::vector<double>{10, 20}));
    EXPECT_EQ(gathered.origin.x, 30.0);

    // An empty step list makes the answer false, and the transform passed in keeps the step of 5
    // it had before.
    const CEntityKey curves = f.Plan(kTypeCurveTessellationPlan, "[r: ]");
    CWorkPlaneTransform unchanged;
    unchanged.AddTranslation({5, 0, 0});
    EXPECT_FALSE(AccumulatePlanWorkPlane(f.database, curves, EntityList(true), unchanged));
    EXPECT_EQ(Translations(unchanged), std::vector<double>{5});
}

TEST(TessellationProvenance, MetaPlanFollowsTheInputThatCoversTheSources)
{
    SProvenance f;
    const CEntityKey a = f.Plan(kTypeSurfaceTessellationPlan, "[r: 1, 1, 0, 0, 0]");
    const CEntityKey b = f.Plan(kTypeSurfaceTessellationPlan, "[r: 1, 2, 0, 0, 0]");
    f.Output(a, 7000, f.Collection(kTypeTessCollection, {f.Surface(801)}));
    f.Output(b, 7000, f.Collection(kTypeTessCollection, {f.Surface(802)}));
    const CEntityKey meta = f.Plan(kTypeMetaPlan);
    f.Edit(meta, [&](CPlanBase& plan) {
        plan.DeclareIntegerParameter(kParamMetaOperation, 0, "true", "true", "", 0);
        plan.DeclareInput(kParamGeometry, kInputDependent, a, false, "");
        plan.DeclareInput(kParamSourcePlan, kInputDependent, b, false, "");
    });
    // Only b's output holds a surface with source 802, so b's step 2 is expected. Following the
    // first input, a, would give 1 instead.
    EntityList sources(true);
    sources.Add(802);
    CWorkPlaneTransform gathered;
    EXPECT_TRUE(AccumulatePlanWorkPlane(f.database, meta, sources, gathered));
    EXPECT_EQ(Translations(gathered), std::vector<double>{2});

    EntityList members = GetFirstOutputMembers(f.database, a);
    EntityList collected(true);
    // The members are surfaces; what is collected is the source key each one carries, here 801 for
    // the one surface of a.
    CollectSourceKeys(f.database, members, collected);
    EXPECT_EQ(collected.Elements(), std::vector<CEntityKey>{801});

    // A select plan that names itself as its source ends, not overflows.
    const CEntityKey loop = f.Plan(kTypeSelectPlan);
    f.Input(loop, kParamSourcePlan, loop);
    CWorkPlaneTransform looped;
    // MaskedLine puts N in place of the line number, so the expected text does not depend on where
    // in the source the exception is thrown.
    EXPECT_EQ(
        MaskedLine(FailureText([&] { AccumulatePlanWorkPlane(f.database, loop, sources, looped); }),
                   "plans\\Framework\\PlanWorkPlane"),
        "Bad input data. [exception thrown from plans\\Framework\\PlanWorkPlane, line N.]");
}
