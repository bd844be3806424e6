/*
 * Builds small graphs of plans in a test database and checks what the database and the free
 * functions derive from them. A plan is created by its type number, its inputs are bound by key to
 * other plans, and the resolver is then asked for a group, a kind or the tessellations found
 * upstream. Two of the graphs are closed into a loop, where the functions differ: resolving a
 * group raises an error, while collecting input plans ends quietly. The last test needs no
 * database and compares two lookups that go by plan kind alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "Core/EntityTypeNumbers.h"
#include "PlanTestSupport.h"
#include "Support/FailureText.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/PlanGroups.h"

namespace {
// Three of these numbers name inputs given to BindOrDeclareInput; kMetaOperation names a
// parameter, whose default text selects what the meta plan does.
constexpr std::int32_t kGeometry = 6806;
constexpr std::int32_t kTessellations = 6810;
constexpr std::int32_t kMetaOperation = 6843;
constexpr std::int32_t kEditSurfacesInput = 7860;

// Plans of the program's kinds, given the inputs their classes will declare.
struct SPlanGroupFixture : SPlanFixture
{
    // Zero for input leaves the new plan as Create made it. A nonzero input with kNoEntity as
    // source is a different state: the input is there but leads nowhere, which the tests of
    // missing sources depend on.
    CEntityKey Plan(std::int32_t kind, std::int32_t input = 0, CEntityKey source = kNoEntity)
    {
        const CEntityKey key = Create(kind);
        if (input != 0)
            Edit(key, [&](CPlanBase& plan) { BindOrDeclareInput(plan, input, source); });
        return key;
    }
};
}  // namespace

// Group and kind are resolved separately. The meta plan takes both from its source, while a
// tessellation takes its group from what it tessellates (10 for a stock model, 6 for other
// geometry) and keeps its own kind.
TEST(CEntityDatabase, ResolvePlanGroupFollowsSourcePlans)
{
    SPlanGroupFixture fixture;
    const CEntityKey area = fixture.Plan(kTypeAreaClearancePassesPlan);
    const CEntityKey meta = fixture.Plan(kTypeMetaPlan, kSourcePlan, area);
    const CEntityKey stock = fixture.Plan(kTypeStockModelPlan);
    const CEntityKey ofStock = fixture.Plan(kTypeSurfaceTessellationPlan, kGeometry, stock);
    const CEntityKey ofGeometry = fixture.Plan(kTypeSurfaceTessellationPlan, kGeometry, area);
    const CEntityKey editing = fixture.Plan(kTypeToolpathEditingPlan, kSourcePlan, stock);
    // The editing plan now has two inputs that lead to plans of different kinds, so the expected
    // group 8 and the area clearance kind show that the passes input is preferred to the source
    // plan.
    fixture.Edit(editing,
                 [&](CPlanBase& plan) { BindOrDeclareInput(plan, kMachiningPassesIn, area); });
    const CEntityKey collection = fixture.Create(kTypeEntityCollection);

    struct Case
    {
        const char* name;
        CEntityKey key;
        std::int32_t group;
        std::int32_t kind;
    };
    // The last two rows are no plans. An existing entity gives group 0 and its own type, an
    // unknown key gives group 0 and kTypeUnknownEntity, and neither raises an error.
    const Case cases[] = {
        {"meta plan over area clearance", meta, 8, kTypeAreaClearancePassesPlan},
        {"tessellation of a stock model", ofStock, 10, kTypeSurfaceTessellationPlan},
        {"tessellation of geometry", ofGeometry, 6, kTypeSurfaceTessellationPlan},
        {"editing takes its passes input", editing, 8, kTypeAreaClearancePassesPlan},
        {"collection", collection, 0, kTypeEntityCollection},
        {"unknown key", 987654, 0, kTypeUnknownEntity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixture.database.ResolvePlanGroup(c.key), c.group);
        EXPECT_EQ(fixture.database.ResolvePlanKind(c.key), c.kind);
    }
}

// A plan that must look through its source has no answer of its own, so an unbound input, a key
// without an entity and a loop end in the same error.
TEST(CEntityDatabase, ResolvePlanGroupRefusesMissingAndCircularSources)
{
    SPlanGroupFixture fixture;
    const CEntityKey unbound = fixture.Plan(kTypeSelectPlan, kSourcePlan, kNoEntity);
    const CEntityKey missing = fixture.Plan(kTypeSelectPlan, kSourcePlan, 987654);
    const CEntityKey first = fixture.Plan(kTypeSelectPlan, kSourcePlan, kNoEntity);
    const CEntityKey second = fixture.Plan(kTypeSelectPlan, kSourcePlan, first);
    // The loop can be closed only after both plans exist, because second needs the key of first.
    // This relies on the source plan being the first input of a select plan.
    fixture.Edit(first, [&](CPlanBase& plan) { plan.Inputs()[0].key = second; });

    // MaskedLine puts N in place of the line number, so the expected text survives edits to the
    // source that raises the error.
    EXPECT_EQ(MaskedLine(FailureText([&] { fixture.database.ResolvePlanGroup(unbound); }),
                         "plans\\Framework\\PlanGroups"),
              "Record is not of expected type. [exception thrown from "
              "plans\\Framework\\PlanGroups, line N.]");
    EXPECT_EQ(MaskedLine(FailureText([&] { fixture.database.ResolvePlanKind(missing); }),
                         "plans\\Framework\\PlanGroups"),
              "Record is not of expected type. [exception thrown from "
              "plans\\Framework\\PlanGroups, line N.]");
    EXPECT_EQ(MaskedLine(FailureText([&] { fixture.database.ResolvePlanGroup(first); }),
                         "plans\\Framework\\PlanGroups"),
              "Record is not of expected type. [exception thrown from "
              "plans\\Framework\\PlanGroups, line N.]");
}

TEST(CollectRecursiveInputPlans, GathersTheTessellationsThatFeedAPlan)
{
    SPlanGroupFixture fixture;
    const CEntityKey surfaces = fixture.Plan(kTypeSurfaceTessellationPlan);
    const CEntityKey more = fixture.Plan(kTypeSurfaceTessellationPlan);
    // Makes a meta plan with surfaces on one input and more on two others, so that the collected
    // keys reveal which inputs an operation reads.
    auto meta = [&](int operation) {
        const CEntityKey key = fixture.Plan(kTypeMetaPlan, kTessellations, surfaces);
        fixture.Edit(key, [&](CPlanBase& plan) {
            BindOrDeclareInput(plan, kEditSurfacesInput, more, false);
            BindOrDeclareInput(plan, kSourcePlan, more, false);
            // The operation is stored as the text of the definition, hence the conversion from a
            // number.
            plan.FindParameter(kMetaOperation)->defaultText = std::to_string(operation);
        });
        return key;
    };
    struct Case
    {
        const char* name;
        CEntityKey key;
        std::vector<CEntityKey> found;
    };
    // Operation 0 reaches more through two inputs yet lists it once. Operations 1 and 2 follow
    // just the source plan, and 3 yields nothing. The select plan row shows that the walk goes on
    // through a meta plan to the tessellation behind it.
    const Case cases[] = {
        {"every input", meta(0), {surfaces, more}},
        {"the source plan", meta(1), {more}},
        {"another operation", meta(3), {}},
        {"a tessellation itself", surfaces, {surfaces}},
        {"a select plan over a meta plan",
         fixture.Plan(kTypeSelectPlan, kSourcePlan, meta(2)),
         {more}},
        {"the null key", kNoEntity, {}},
        {"another kind", fixture.Plan(kTypeAreaClearancePassesPlan), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityList keys(true);
        CollectRecursiveInputPlans(fixture.database, c.key, keys);
        std::vector<CEntityKey> expected = c.found;
        // The elements are compared as a sequence, and the collected keys are expected in
        // ascending order. Sorting here lets a case name its keys in whatever order reads best.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keys.Elements(), expected);
    }
}

// Unlike ResolvePlanGroup, which raises an error on the same loop, the collector must come to an
// end and leave the list empty, since no tessellation is on the way.
TEST(CollectRecursiveInputPlans, PlansThatNameEachOtherAreFollowedOnce)
{
    SPlanGroupFixture fixture;
    const CEntityKey first = fixture.Plan(kTypeSelectPlan, kSourcePlan, kNoEntity);
    const CEntityKey second = fixture.Plan(kTypeSelectPlan, kSourcePlan, first);
    fixture.Edit(first, [&](CPlanBase& plan) { plan.Inputs()[0].key = second; });
    EntityList keys;
    CollectRecursiveInputPlans(fixture.database, first, keys);
    EXPECT_TRUE(keys.IsEmpty());
}

// The writers share one table but not one list: each kind where they part
// keeps what its own writer draws.
TEST(PlanPictures, EachWriterDrawsItsOwnKinds)
{
    using enum EPlanPicture;
    struct Case
    {
        const char* name;
        std::int32_t kind;
        EPlanPicture bitmap;
        EPlanPicture vrml;
    };
    // Rows with two different pictures guard the places where the writers part. Area detection,
    // for example, is drawn as toolpaths in VRML and not at all in the bitmap, while five-axis
    // conversion is the reverse. A kind without a class still counts as toolpaths in both.
    const Case cases[] = {
        {"passes", kTypeRasterPassesPlan, kToolpaths, kToolpaths},
        {"kind with no class", kTypeUnregistered5145, kToolpaths, kToolpaths},
        {"area detection", kTypeDetectShallowAreasPlan, kNothing, kToolpaths},
        {"five-axis", kTypeFiveAxisConversionPlan, kToolpaths, kNothing},
        {"loaded toolpaths", kTypeLoadToolpathsPlan, kToolpaths, kNothing},
        {"transformed tessellation", kTypeTransformSurfaceTessellationPlan, kTessellation,
         kNothing},
        {"boundaries", kTypeBoundingBoxPlan, kNothing, kBoundaries},
        {"stock model", kTypeStockModelPlan, kStockModel, kStockModel},
        {"2D stock model", kType2DStockModelPlan, kNothing, kStockModel},
        {"post processor", kTypePostProcessorPlan, kNothing, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BitmapPictureOf(c.kind), c.bitmap);
        EXPECT_EQ(VRMLPictureOf(c.kind), c.vrml);
    }
}
