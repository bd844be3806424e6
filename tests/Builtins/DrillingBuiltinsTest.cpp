#include <gtest/gtest.h>

#include <string>

#include "Builtins/EntityBuiltinsFixture.h"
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
            EXPECT_EQ(answer, kRunTimeError);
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
    EXPECT_EQ(f.Call("odd", "bool", plan), kRunTimeError);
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
