#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Builtins/BuiltinTestSupport.h"
#include "Builtins/EntityBuiltinsFixture.h"
#include "Core/NumberText.h"
#include "Database/EntityAttributes.h"
#include "plans/Drilling/DrillingDataPlan.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"

namespace {
// A plan of the kind whose first output is a new collection of the type.
CEntityKey PlanWithOutput(SEntityMacroFixture& f, std::int32_t kind, std::int32_t output,
                          std::int32_t collectionType, CEntityKey& collection)
{
    const CEntityKey plan = f.Create(kind);
    CEntityHolderW<CPlanBase> held;
    held.Attach(&f.database, plan);
    EXPECT_TRUE(held->CreateOutput(output, collectionType, false, "Kavrel undocumented parameter"));
    collection = held->FindOutputKey(output);
    return plan;
}

// A drilling data plan whose hole shape is a Composite Holes plan, with the
// outputs of both.
struct SDrillingPlans
{
    CEntityKey shapes = kNoEntity, holesPlan = kNoEntity, holes = kNoEntity, plan = kNoEntity;
};

SDrillingPlans DrillingPlans(SEntityMacroFixture& f)
{
    SDrillingPlans made;
    made.holesPlan = PlanWithOutput(f, 5229, 7658, kTypeEntityCollection, made.shapes);
    made.plan = PlanWithOutput(f, 5221, 7531, 5098, made.holes);
    f.Edit(made.plan, [&](CPlanBase& p) {
        for (CPlanIORecord& input : p.Inputs())
            if (input.parameterId == 7662)
                input.key = made.holesPlan;
    });
    return made;
}

std::size_t MemberCount(SEntityMacroFixture& f, CEntityKey collection)
{
    CEntityHolderR<CEntityCollection> held(&f.database, collection);
    return held->GetMembers().Size();
}
}  // namespace

TEST(DrillingBuiltins, DrillingRecordsComeInSevens)
{
    struct Case
    {
        const char* name;
        const char* values;
        std::size_t holes;  // or the run-time error when none is expected
        bool fails;
    };
    const Case cases[] = {
        {"none", "[r: ]", 0, false},
        {"one blind, version 0", "[r: 1, 2, 3, 0, 0, 1, 0]", 1, false},
        {"eight values", "[r: 1, 2, 3, 0, 0, 1, 1, 9]", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SEntityMacroFixture f;
        CEntityKey holes = kNoEntity;
        const CEntityKey plan = PlanWithOutput(f, 5221, 7531, 5098, holes);
        f.CompileOrFail(
            std::string("bool add(const entity& e) { AddDrillingDataToPlanVersioned(0, [e: e], ") +
            c.values + "); return true; }\n");
        const std::string answer = f.Call("add", "bool", plan);
        if (c.fails) {
            EXPECT_EQ(answer, RunTimeErrorAt(1));
        }
        EXPECT_EQ(MemberCount(f, holes), c.holes);
    }
}

TEST(DrillingBuiltins, ThroughHolesAreAboveZero)
{
    SEntityMacroFixture f;
    CEntityKey holes = kNoEntity;
    const CEntityKey plan = PlanWithOutput(f, 5221, 7531, 5098, holes);
    f.CompileOrFail(
        "bool add(const entity& e) { AddDrillingDataToPlanVersioned(99, [e: e], "
        "[r: 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0, 0, 1, 0.5]); return true; }\n");
    f.Call("add", "bool", plan);
    CEntityHolderR<CEntityCollection> collection(&f.database, holes);
    ASSERT_EQ(collection->GetMembers().Size(), 3u);
    const bool through[] = {false, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        CEntityHolderR<CDrillingData> hole(&f.database, collection->GetMembers().Elements()[i]);
        EXPECT_EQ(hole->throughHole, through[i]) << i;
        EXPECT_EQ(hole->shapeKey, kNoEntity) << "the plan reads no hole shape";
    }

    // A plan without the holes output raises whatever the list holds.
    const CEntityKey bare = f.Create(5221);
    f.CompileOrFail("bool add(const entity& e) { AddDrillingDataToPlanVersioned(1, [e: e], [r: ]); "
                    "return true; }\n");
    EXPECT_EQ(f.Call("add", "bool", bare).rfind("Record is not of expected type.", 0), 0u);
}

TEST(DrillingBuiltins, EqualHoleShapesAreOneEntity)
{
    SEntityMacroFixture f;
    CEntityKey shapes = kNoEntity;
    const CEntityKey plan = PlanWithOutput(f, 5229, 7658, kTypeEntityCollection, shapes);
    f.CompileOrFail(
        "bool add(const entity& e, const real& d) { AddHoleShapeToPlan(1, [e: e], [r: d, 10, 10, "
        "2, 6, 6]); return true; }\n"
        "bool noParts(const entity& e) { AddHoleShapeToPlan(1, [e: e], [r: ]); return true; }\n"
        "bool odd(const entity& e) { AddHoleShapeToPlan(1, [e: e], [r: 1, 2]); return true; }\n"
        "bool one(const entity& e) { add(e, 5.0001); return add(e, 5.0004); }\n");
    f.Call("one", "bool", plan);
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(kTypeCompositeHoleShape).Size(), 1u);
    {
        CEntityHolderR<CEntityCollection> collection(&f.database, shapes);
        // The collection keeps its order, so the one shape stands in it twice.
        ASSERT_EQ(collection->GetMembers().Size(), 2u);
        EXPECT_EQ(collection->GetMembers().Elements()[0], collection->GetMembers().Elements()[1]);
        CEntityHolderR<CCompositeHoleShape> shape(&f.database,
                                                  collection->GetMembers().Elements()[0]);
        EXPECT_EQ(shape->lengths, (std::vector<double>{5, 2}));
    }
    f.Call("noParts", "bool", plan);
    EXPECT_EQ(MemberCount(f, shapes), 3u);
    EXPECT_EQ(f.database.GetEntityStore().GetKeysOfType(kTypeCompositeHoleShape).Size(), 2u);
    EXPECT_EQ(f.Call("odd", "bool", plan), RunTimeErrorAt(3));
    EXPECT_EQ(MemberCount(f, shapes), 3u);
}

TEST(DrillingBuiltins, DepthAndDiameterOfTheFirstShapeOfACompositeHolesPlan)
{
    SEntityMacroFixture f;
    f.CompileOrFail(
        "real depth(const entity& e) { return GetDrillingDataDepth(e, -1.0); }\n"
        "real diameter(const entity& e) { return GetDrillingDataDiameter(e, -1.0); }\n");
    CEntityKey shapes = kNoEntity;
    const CEntityKey plan = PlanWithOutput(f, 5229, 7658, kTypeEntityCollection, shapes);
    EXPECT_EQ(f.Call("depth", "real", plan), "[r: -1]")
        << "a plan without a shape gives the default";
    EXPECT_EQ(f.Call("diameter", "real", plan), "[r: -1]");
    EXPECT_EQ(f.Call("depth", "real", kNoEntity), "[r: -1]");
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, shapes);
        EntityList keys(false);
        keys.Add(f.database.FindCompositeHoleShape(HoleShapeKey({5, 10, 3}, {8, 6, 6}, {8, 6, 0})));
        keys.Add(f.database.FindCompositeHoleShape(HoleShapeKey({1}, {2}, {2})));
        collection->AddKeys(keys);
    }
    EXPECT_EQ(f.Call("depth", "real", plan), "[r: 18]");
    EXPECT_EQ(f.Call("diameter", "real", plan), "[r: 6]") << "the start diameter of the last part";

    // Another plan kind is refused; a plan without the shapes output too.
    CEntityKey holes = kNoEntity;
    const CEntityKey drillingPlan = PlanWithOutput(f, 5221, 7531, 5098, holes);
    EXPECT_EQ(f.Call("depth", "real", drillingPlan).rfind("Record is not of the expected type.", 0),
              0u);
    EXPECT_EQ(f.Call("depth", "real", f.Create(5229)).rfind("Record is not of expected type.", 0),
              0u);
}

TEST(DrillingBuiltins, PositionsMakeBlindHolesOfOneZeroShape)
{
    SEntityMacroFixture f;
    CEntityKey holes = kNoEntity;
    const CEntityKey plan = PlanWithOutput(f, 5221, 7531, 5098, holes);
    f.CompileOrFail(
        "bool add(const entity& e) { AddDrillingDataToPlan([e: e], [r: 1, 2.5, 3, 4, 5, 6]); "
        "return true; }\n"
        "bool again(const entity& e) { AddNewFormatDrillingDataToPlan([e: e], [r: 7, 8, 9]); "
        "return true; }\n"
        "bool odd(const entity& e) { AddDrillingDataToPlan([e: e], [r: 7, 8]); return true; }\n"
        "entity shapes(const entity& e) { return EvaluateE(e, 7662); }\n");
    ASSERT_EQ(f.Call("add", "bool", plan), "[b: true]");
    const std::string firstShapes = f.Call("shapes", "entity", plan);
    ASSERT_EQ(f.Call("again", "bool", plan), "[b: true]");
    EXPECT_EQ(f.Call("odd", "bool", plan), RunTimeErrorAt(3));

    const std::vector<CEntityKey> made = f.Members(holes);
    ASSERT_EQ(made.size(), 3u);
    CEntityKey shape = kNoEntity;
    for (const CEntityKey key : made) {
        CEntityHolderR<CDrillingData> hole(&f.database, key);
        EXPECT_FALSE(hole->throughHole);
        EXPECT_EQ(hole->axis, (Cxyz<double>{0, 0, 1}));
        if (shape == kNoEntity)
            shape = hole->shapeKey;
        EXPECT_EQ(hole->shapeKey, shape) << "every hole shares the one zero shape";
    }
    {
        CEntityHolderR<CCompositeHoleShape> zero(&f.database, shape);
        EXPECT_EQ(zero->lengths, (std::vector<double>{0}));
        EXPECT_EQ(zero->topDiameters, (std::vector<double>{0}));
    }
    {
        CEntityHolderR<CDrillingData> hole(&f.database, made[0]);
        EXPECT_EQ(hole->position, (Cxyz<double>{1, 2.5, 3}));
    }
    // One "Composite hole shape" collection per call, each holding the shape;
    // the run's evaluator of the plan takes the newest as its hole shape.
    const EntityList& collections =
        f.database.GetEntityStore().GetKeysOfType(kTypeEntityCollection);
    std::size_t named = 0;
    CEntityKey newest = kNoEntity;
    for (const CEntityKey key : collections.Elements()) {
        if (key == holes)
            continue;
        CEntityHolderR<CEntityCollection> collection(&f.database, key);
        EXPECT_EQ(collection->GetMembers().Elements(), (std::vector<CEntityKey>{shape}));
        ++named;
        newest = std::max(newest, key);
    }
    EXPECT_EQ(named, 2u);
    EXPECT_NE(firstShapes, "[e: 0]");
    EXPECT_EQ(f.Call("shapes", "entity", plan), EntityLiteral({newest}));
    {
        CEntityHolderR<CPlanBase> stored(&f.database, plan);
        EXPECT_EQ(DrillingHoleShapePlanOf(*stored), kNoEntity) << "the stored input stays";
    }
    // Named from the millimetre values even while inches are shown.
    LengthUnitIndex = 1;
    f.CompileOrFail("bool add(const entity& e) { AddDrillingDataToPlan([e: e], [r: 25.4, 0, 1]); "
                    "return true; }\n");
    f.Call("add", "bool", plan);
    LengthUnitIndex = 0;
    {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&f.database, f.Members(holes).back(), true);
        EXPECT_EQ(attributes->name, "(25.4,  0,  1)");
    }
}

TEST(DrillingBuiltins, CycleDepthsAndDiametersOverTheParts)
{
    SEntityMacroFixture f;
    const SDrillingPlans plans = DrillingPlans(f);
    const CEntityKey shapes = plans.shapes, holesPlan = plans.holesPlan, holes = plans.holes,
                     plan = plans.plan;
    f.CompileOrFail(
        "real depth(const entityList& e, const int& s, const int& n, const real& from) {"
        " return GetDrillingCycleDepth(e, s, n, from, -1.0); }\n"
        "real d13(const entityList& e) { return depth(e, 1, 3, 2); }\n"
        "real d01(const entityList& e) { return depth(e, 0, 1, 0); }\n"
        "real d07(const entityList& e) { return depth(e, 0, 7, 0); }\n"
        "real d00(const entityList& e) { return depth(e, 0, 0, 0); }\n"
        "real top(const entityList& e) { return GetDrillingCycleHighestDiameter(e, -1.0); }\n"
        "real shank(const entityList& e) { return GetDrillingCycleShankDiameter(e, -1.0); }\n");
    EXPECT_EQ(f.CallWith("d13", "real", {plan}), "[r: -1]") << "no shape yet: the default";
    EXPECT_EQ(f.CallWith("top", "real", {}), "[r: -1]");
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, shapes);
        collection->AddKey(
            f.database.FindCompositeHoleShape(HoleShapeKey({5, 10, 3}, {8, 6, 6}, {8, 6, 0})));
    }
    const struct
    {
        const char* function;
        const char* value;
    } cases[] = {
        {"d13", "[r: 11]"},
        {"d01", "[r: 5]"},
        {"d07", "[r: 18]"},
        {"top", "[r: 8]"},
        // The drilling depth and diameter default to the shape's depth and the
        // diameter of its last part.
        {"d00", "[r: 18]"},
        {"shank", "[r: 6]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        EXPECT_EQ(f.CallWith(c.function, "real", {plan, holes}), c.value);
    }
    // A plan that does not declare the parameter keeps the default; one of
    // another kind is refused where a drilling data plan is needed.
    EXPECT_EQ(f.CallWith("shank", "real", {holesPlan}), "[r: -1]");
    EXPECT_EQ(
        f.CallWith("top", "real", {holesPlan}).rfind("Record is not of the expected type.", 0), 0u);
    // Without a hole shape plan the shape queries raise.
    CEntityKey otherHoles = kNoEntity;
    const CEntityKey bare = PlanWithOutput(f, 5221, 7531, 5098, otherHoles);
    EXPECT_EQ(f.CallWith("top", "real", {bare}).rfind("Record is not of expected type.", 0), 0u);
}

TEST(DrillingBuiltins, HighestDiameterOfAShapeWithoutParts)
{
    SEntityMacroFixture f;
    const SDrillingPlans plans = DrillingPlans(f);
    const CEntityKey shapes = plans.shapes, plan = plans.plan;
    {
        CTypedDtbObjectPtrW<CEntityCollection> collection;
        collection.Attach(&f.database, shapes);
        collection->AddKey(f.database.FindCompositeHoleShape(HoleShapeKey({}, {}, {})));
    }
    f.CompileOrFail(
        "real top(const entityList& e) { return GetDrillingCycleHighestDiameter(e, -1.0); }\n");
    EXPECT_EQ(f.CallWith("top", "real", {plan}), "[r: 0]");
}

TEST(DrillingBuiltins, CycleTypeNames)
{
    const SValueCase cases[] = {
        {"string", "DrillingCycleName(0)", "[s: Spot Drilling Cycle ]"},
        {"string", "DrillingCycleName(2)", "[s: Deep Drilling Cycle - chip breaker ]"},
        {"string", "DrillingCycleName(7)", "[s: Boring Cycle - spindle orientate ]"},
        {"string", "DrillingCycleName(8)", "[s: Bore Milling Cycle ]"},
        {"string", "DrillingCycleName(-1)", "[s: Spot Drilling Cycle ]"},
        {"string", "DrillingCycleName(9)", "[s: Spot Drilling Cycle ]"},
        {"bool", "IsBoreMilling(8)", "[b: true]"},
        {"bool", "IsBoreMilling(7)", "[b: false]"},
        {"bool", "IsBoreMilling(9)", "[b: false]"},
    };
    ExpectValues(cases);
}
