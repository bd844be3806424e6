/*
 * Builds plans in a database, constructs an evaluator on them and checks which boundary collection
 * it ends up working with. The decision falls in the constructor: it either keeps the key the plan
 * was given or puts a new collection in its place, and the tests tell the two apart by comparing
 * BoundaryCollectionKey with the input key. A replacement is then judged by its stored extent and
 * by what was logged. Refused input surfaces as an exception out of the constructor, so those
 * cases build the evaluator inside a lambda.
 */
#include "plans/Framework/Machining/EvaMachBoundaryBasePlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MachiningBaseFixture.h"
#include "Core/Messages.h"
#include "Database/EntityAttributes.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Support/FailureText.h"

using namespace MachParam;

namespace {

// Returns the extent by value, because the holder through which the record is read ends with this
// function.
FloatBox ExtentOf(SMachiningBaseDatabase& plans, CEntityKey collection)
{
    CEntityHolderR<CTessBoundaryCollection> boundaries(&plans.database, collection);
    return boundaries->extent;
}

TEST(EvaMachBoundaryBasePlan, WithoutBoundariesThePlanFails)
{
    SMachiningBaseDatabase plans;
    // The collection exists but has no members, so the abort comes from its emptiness and not from
    // an unbound input, which fails with another text further down.
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {}, plans.MakeBoundaries({}));
    EXPECT_EQ(AbortMessage([&] { CBoundaryTestEvaluator evaluator(plans.database, plan); }),
              kMsgNoBoundaries);
    EXPECT_EQ(MessageText(kMsgNoBoundaries), "No boundaries were provided for the process.");
}

TEST(EvaMachBoundaryBasePlan, PlainKindsUseTheBoundariesAsTheyAre)
{
    SMachiningBaseDatabase plans;
    const CEntityKey boundaries = plans.MakeBoundaries({SMachiningBaseDatabase::Box(0, 10, 0, 20)});
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {}, boundaries);
    CBoundaryTestEvaluator evaluator(plans.database, plan);
    // An equal key means the evaluator took the input collection itself and made no offset or
    // boxed replacement.
    EXPECT_EQ(evaluator.BoundaryCollectionKey(), boundaries);
    EXPECT_EQ(evaluator.BoundaryToolBoxSet().frags.size(), 1u);
    EXPECT_FALSE(evaluator.SharedBoundaryBoxSet());
}

TEST(EvaMachBoundaryBasePlan, ConstraintWithoutAPlanIsNotOfTheExpectedType)
{
    SMachiningBaseDatabase plans;
    const CEntityKey plan = plans.MakePlan(kTypeRasterPassesPlan, {});
    // The input is cleared after MakePlan, because a plan made without a boundaries argument still
    // has one to measure, as the last test shows.
    plans.BindInput(plan, ConstraintBoundaries, kNoEntity);
    EXPECT_NE(FailureText([&] {
                  CBoundaryTestEvaluator evaluator(plans.database, plan);
              }).find("Record is not of expected type."),
              std::string::npos);
}

TEST(EvaMachBoundaryBasePlan, CoreRoughingWithoutAdaptationMachinesInsideABox)
{
    struct SCase
    {
        const char* trimOffset;
        FloatBox expected;
    };
    // The input spans 10 in x and 20 in y. The expected margin on a side is the larger of the
    // box's own length along that axis and the trim offset: an offset of 3 gives margins of 10 and
    // 20, so x runs from -10 to 20 and y from -20 to 40, while 25 exceeds both lengths and is used
    // on both axes.
    const SCase cases[] = {{"3", SMachiningBaseDatabase::Box(-10, 20, -20, 40)},
                           {"25", SMachiningBaseDatabase::Box(-25, 35, -25, 45)}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.trimOffset);
        SMachiningBaseDatabase plans;
        const CEntityKey boundaries =
            plans.MakeBoundaries({SMachiningBaseDatabase::Box(0, 10, 0, 20)});
        const CEntityKey plan = plans.MakePlan(
            kTypeCoreRoughingPassesPlan,
            {{CoreRoughingTrimOffset, c.trimOffset}, {CoreRoughAdaptPassesToBoundary, "false"}},
            boundaries);
        CBoundaryTestEvaluator evaluator(plans.database, plan);
        // With the key unchanged the extent read below would be that of the input, so the test
        // stops here.
        ASSERT_NE(evaluator.BoundaryCollectionKey(), boundaries);
        EXPECT_EQ(evaluator.BoundaryToolBoxSet().frags.size(), 1u);
        const FloatBox box = ExtentOf(plans, evaluator.BoundaryCollectionKey());
        EXPECT_FLOAT_EQ(box.xmin, c.expected.xmin);
        EXPECT_FLOAT_EQ(box.xmax, c.expected.xmax);
        EXPECT_FLOAT_EQ(box.ymin, c.expected.ymin);
        EXPECT_FLOAT_EQ(box.ymax, c.expected.ymax);
    }
}

TEST(EvaMachBoundaryBasePlan, CoreRoughingOverNoBoundariesStillFails)
{
    SMachiningBaseDatabase plans;
    // This kind replaces its boundaries with a box, but an empty collection has no extent to build
    // one from and has to abort as it does for raster plans.
    const CEntityKey plan =
        plans.MakePlan(kTypeCoreRoughingPassesPlan, {{CoreRoughAdaptPassesToBoundary, "false"}},
                       plans.MakeBoundaries({}));
    EXPECT_EQ(AbortMessage([&] { CBoundaryTestEvaluator evaluator(plans.database, plan); }),
              kMsgNoBoundaries);
}

TEST(EvaMachBoundaryBasePlan, UndercutFixOffsetsZProfileBoundariesOutward)
{
    SMachiningBaseDatabase plans;
    const CEntityKey boundaries = plans.MakeBoundaries({SMachiningBaseDatabase::Box(0, 10, 0, 20)});
    const CEntityKey plan = plans.MakePlan(
        kTypeAreaClearancePassesPlan,
        {{ProfileOffsetBoundaryToFixUndercutRemoval, "true"}, {StepMachTolerance, "0.5"}},
        boundaries);
    std::unique_ptr<CBoundaryTestEvaluator> made;
    // Building inside the lambda turns an exception into readable text. The assertion also has to
    // end the test on failure, since made would still be null when it is dereferenced below.
    ASSERT_EQ(
        FailureText([&] { made = std::make_unique<CBoundaryTestEvaluator>(plans.database, plan); }),
        "<no exception>");
    CBoundaryTestEvaluator& evaluator = *made;
    ASSERT_NE(evaluator.BoundaryCollectionKey(), boundaries);
    // The distance is the plan's StepMachTolerance, so the box from 0 to 10 should grow to about
    // -0.5 to 10.5.
    EXPECT_TRUE(Logged(plans, "warning: Offsetting Z profile boundary by 0.5"));

    const FloatBox box = ExtentOf(plans, evaluator.BoundaryCollectionKey());
    // The weave places the offset within its fibre spacing.
    const float spacing = static_cast<float>(plans.Real(plan, MachWeaveResolution));
    EXPECT_NEAR(box.xmin, -0.5f, spacing);
    EXPECT_NEAR(box.xmax, 10.5f, spacing);
    EXPECT_NEAR(box.ymin, -0.5f, spacing);
    EXPECT_NEAR(box.ymax, 20.5f, spacing);

    CEntityHolderR<CTessBoundaryCollection> offset(&plans.database,
                                                   evaluator.BoundaryCollectionKey());
    // Guards the front() call below, which has no defined result on an empty list.
    ASSERT_FALSE(offset->GetMembers().Elements().empty());
    CEntityHolderR<CToolpathFrag> frag(&plans.database, offset->GetMembers().Elements().front());
    CEntityAttributesHolderR name;
    name.OpenByKey(&plans.database, frag->toolpathKey, true);
    EXPECT_EQ(name->GetDisplayName(), "Offset Boundary");
}

TEST(EvaMachBoundaryBasePlan, AdaptedCoreRoughingOffsetsABoundaryByItsDiameter)
{
    SMachiningBaseDatabase plans;
    const CEntityKey boundaries = plans.MakeBoundaries({SMachiningBaseDatabase::Box(0, 10, 0, 20)});
    const CEntityKey plan = plans.MakePlan(kTypeCoreRoughingPassesPlan,
                                           {{CoreRoughAdaptPassesToBoundary, "true"}}, boundaries);
    CBoundaryTestEvaluator evaluator(plans.database, plan);
    ASSERT_NE(evaluator.BoundaryCollectionKey(), boundaries);
    EXPECT_FALSE(Logged(plans, "Offsetting Z profile boundary"));
    const FloatBox box = ExtentOf(plans, evaluator.BoundaryCollectionKey());
    // The diagonal of the 10 by 20 box is about 22.36, so xmin is expected near -22.36 and ymax
    // near 42.36, again within one fibre spacing of the weave.
    const double diameter = std::hypot(10.0, 20.0);
    const double spacing = plans.Real(plan, MachWeaveResolution);
    EXPECT_NEAR(box.xmin, -diameter, spacing);
    EXPECT_NEAR(box.ymax, 20 + diameter, spacing);
}

TEST(EvaMachBoundaryBasePlan, UndercutFixLeavesOtherKindsAndUnsetSwitchAlone)
{
    struct SCase
    {
        std::int32_t kind;
        const char* fix;
    };
    for (const SCase& c :
         {SCase{kTypeAreaClearancePassesPlan, "false"}, SCase{kTypeRasterPassesPlan, "true"}}) {
        SCOPED_TRACE(c.kind);
        SMachiningBaseDatabase plans;
        const CEntityKey boundaries =
            plans.MakeBoundaries({SMachiningBaseDatabase::Box(0, 10, 0, 20)});
        std::vector<std::pair<std::int32_t, CString>> texts;
        if (c.kind == kTypeAreaClearancePassesPlan)
            texts.push_back({ProfileOffsetBoundaryToFixUndercutRemoval, c.fix});
        const CEntityKey plan = plans.MakePlan(c.kind, texts, boundaries);
        CBoundaryTestEvaluator evaluator(plans.database, plan);
        // Both checks are needed: the key shows that no offset collection took over, and the log
        // shows that no offset was announced.
        EXPECT_EQ(evaluator.BoundaryCollectionKey(), boundaries);
        EXPECT_FALSE(Logged(plans, "Offsetting Z profile boundary"));
    }
}

TEST(EvaMachBoundaryBasePlan, MeasuresSeveralBoundariesByTheirDiagonalAndOneByItsDiameter)
{
    SMachiningBaseDatabase plans;
    // The two boxes together span 0 to 6 in x and 0 to 4 in y, so the expected value is the square
    // root of 36 + 16, about 7.2111. Neither box alone comes near that.
    const CEntityKey two =
        plans.MakePlan(kTypeRasterPassesPlan, {},
                       plans.MakeBoundaries({SMachiningBaseDatabase::Box(0, 3, 0, 1),
                                             SMachiningBaseDatabase::Box(5, 6, 3, 4)}));
    CBoundaryTestEvaluator several(plans.database, two);
    EXPECT_NEAR(several.MeasureConstraintBoundaries(plans.database), 7.2111, 1e-4);

    const CEntityKey one = plans.MakePlan(kTypeRasterPassesPlan, {});
    CBoundaryTestEvaluator single(plans.database, one);
    EXPECT_NEAR(single.MeasureConstraintBoundaries(plans.database), std::hypot(10.0, 20.0), 1e-4);
}

}  // namespace
