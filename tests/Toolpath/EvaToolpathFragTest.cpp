#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Core/MathConstants.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/EvaToolpathFrag.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Toolpath/ToolpathFixture.h"

namespace {
constexpr const char* kWrongType =
    "Entity wrong type in evaluator. [exception thrown from evaluator\\EvaluatorHolder, line 267.]";

const std::vector<Cxyz<float>> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};

EvaluatorHolder<EvaToolpathFrag> FragEvaluator(CEntityDatabase& database, CEntityKey key)
{
    return EvaluatorHolder<EvaToolpathFrag>(database, key, IdentityOrientation(), 0);
}

class EvaOther : public EvaBase
{
public:
    using EvaBase::EvaBase;
};
}  // namespace

TEST(EvaToolpathFrag, FactoryMakesItForFragKeysThroughBothCreators)
{
    SToolpathFixture f;
    const CEntityKey frag = f.AddWholePassFrag(f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}}));
    CEntityKey key = frag;
    Quaternion orientation = IdentityOrientation();
    EXPECT_NE(dynamic_cast<EvaToolpathFrag*>(CreateEvaluator(f.Database(), key, orientation, 0).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<EvaToolpathFrag*>(CreateEvaluatorWithOptions(f.Database(), key, 0, 0).get()),
              nullptr);
    EXPECT_EQ(FragEvaluator(f.Database(), frag)->GetFrag().toolpathKey,
              CEntityHolderR<CToolpathFrag>(&f.Database(), frag)->toolpathKey);
}

TEST(EvaToolpathFrag, HolderRefusesOtherEvaluatorsAndKeepsItsOwn)
{
    SToolpathFixture f;
    RegisterTestEntityTypes();
    const CEntityKey frag = f.AddWholePassFrag(f.AddToolpath(kSquare, {{0, 1, 2, 3, 0}}));
    EvaluatorHolder<EvaToolpathFrag> holder = FragEvaluator(f.Database(), frag);
    EvaToolpathFrag* held = holder.Get();
    CEntityKey other = kNoEntity;
    ASSERT_TRUE(f.Database().CreateEntity(kTypeTestEntity, other));
    f.Database().GetEntityStore().CommitEntity(other);
    EXPECT_EQ(FailureText([&] { holder.Assign(std::make_unique<EvaOther>(f.Database(), other)); }), kWrongType);
    EXPECT_EQ(holder.Get(), held);
    EXPECT_EQ(FailureText([&] { FragEvaluator(f.Database(), other); }), kWrongType);
}

TEST(EvaToolpathFrag, FrameOfTheToolpathPoints)
{
    struct Case
    {
        const char* name;
        MsArray points;
        bool planar, flat;
        double height;
    };
    const Case cases[] = {
        {"horizontal plane, height rounded to float", MsArray(true, 0, 0, 0.1), true, true,
         static_cast<double>(0.1f)},
        {"vertical plane", MsArray(true, 1, 0, 0.1), true, false, 0},
        {"points in space", MsArray(), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SToolpathFixture f;
        const CEntityKey frag =
            f.AddWholePassFrag(f.AddToolpath({{0, 0, 0.1f}, {2, 0, 0.1f}}, {{0, 1}}, c.points));
        const EvaluatorHolder<EvaToolpathFrag> eva = FragEvaluator(f.Database(), frag);
        EXPECT_EQ(eva->IsPlanar(), c.planar);
        EXPECT_EQ(eva->IsFlat(), c.flat);
        EXPECT_EQ(eva->GetPlanarHeight(), c.height);
        EXPECT_EQ(GetFragPlanarOffset(f.Database(), eva->GetFrag()), c.points.planar ? double(0.1f) : 0);
    }
}

TEST(EvaToolpathFrag, OwnEndsFollowTheReversedFlag)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 1, 2}});
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const EvaluatorHolder<EvaToolpathFrag> eva =
            FragEvaluator(f.Database(), f.AddWholePassFrag(path, 0, reversed));
        EXPECT_EQ(eva->GetFragStartPoint(), (Cxyz<double>{reversed ? 3.0 : 0.0, 0, 0}));
        EXPECT_EQ(eva->GetFragEndPosition().point, (Cxyz<double>{reversed ? 0.0 : 3.0, 0, 0}));
        EXPECT_EQ(eva->GetFragStartPosition().code, reversed ? 2 : 0);
        EXPECT_DOUBLE_EQ(eva->GetFragLength(), 3);
    }
}

TEST(EvaToolpathFrag, LengthsOfLinesArcsAndHelices)
{
    struct Case
    {
        const char* name;
        std::vector<Cxyz<float>> points;
        std::vector<std::uint64_t> codes;
        double length, planLength;
    };
    const double helixPlan = Pi * 2;  // half turn of radius 2
    const Case cases[] = {
        {"closed square", kSquare, {0, 1, 2, 3, 0}, 8, 8},
        {"rising line", {{0, 0, 0}, {3, 0, 4}}, {0, 1}, 5, 3},
        {"flat half turn", {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}, {0, kAnticlockwiseEntry | 1, 2}, helixPlan, helixPlan},
        {"helix half turn rising 3",
         {{2, 0, 0}, {0, 0, 0}, {-2, 0, 3}},
         {0, kClockwiseEntry | 1, 2},
         std::sqrt(helixPlan * helixPlan + 9),
         helixPlan},
        {"quarter vertical arc of radius 2", {{2, 0, 0}, {0, 0, 0}, {0, 0, 2}}, {0, kUpperVerticalEntry | 1, 2}, Pi, Pi},
        {"arc of no known form", {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}, {0, 0xC000000 | 1, 2}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SToolpathFixture f;
        EvaluatorHolder<EvaToolpathFrag> eva =
            FragEvaluator(f.Database(), f.AddWholePassFrag(f.AddToolpath(c.points, {c.codes})));
        EXPECT_NEAR(eva->GetFragLength(), c.length, 1e-9);
        EXPECT_NEAR(eva->GetFragPlanLength(), c.planLength, 1e-9);
        EXPECT_NEAR(eva->GetCachedFragLength(), c.length, 1e-9);
    }
}

TEST(EvaToolpathFrag, LengthBetweenTwoPositions)
{
    SToolpathFixture f;
    const CEntityKey path = f.AddToolpath({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{0, 1, 2}});
    const EvaluatorHolder<EvaToolpathFrag> eva = FragEvaluator(f.Database(), f.AddWholePassFrag(path));
    EXPECT_DOUBLE_EQ(eva->GetFragLengthBetween({1, {1, 0, 0}, 0}, {2, {4, 3, 0}, 2}), 6);
    EXPECT_DOUBLE_EQ(eva->GetFragPlanLengthBetween({0, {0, 0, 0}, 0}, {1, {2, 0, 0}, 2}), 2);
}

TEST(EvaToolpathFrag, FragWithoutToolpathRaises)
{
    SToolpathFixture f;
    CEntityKey frag = kNoEntity;
    ASSERT_TRUE(f.Database().CreateEntity(kTypeToolpathFrag, frag));
    f.Database().GetEntityStore().CommitEntity(frag);
    EXPECT_EQ(FailureText([&] { FragEvaluator(f.Database(), frag); }),
              "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, line 64.]");
}
