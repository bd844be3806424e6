#include <gtest/gtest.h>

#include "Builtins/EntityBuiltinsFixture.h"

namespace {
constexpr const char* kMissingRecord = "Record is not of expected type. [exception thrown from "
                                       "templates\\TypedDtbObjectPtrR, line 64.]";
constexpr const char* kUnknownRecord = "Record is not of expected type. [exception thrown from "
                                       "templates\\TypedDtbObjectPtrR, line 96.]";
constexpr const char* kWrongClass = "Record is not of the expected type. [exception thrown from "
                                    "templates\\TypedDtbObjectPtrR, line 111.]";

constexpr const char* kQueries =
    "bool isNull(const entity& e) { return IsNullKey(e); }\n"
    "int typeNumber(const entity& e) { return EntityTypeNumber(e); }\n"
    "int planType(const entity& e) { return PlanTypeNumber(e); }\n"
    "string label(const entity& e) { return EntityLabel(e); }\n"
    "bool isEmpty(const entity& e) { return IsCollectionEmpty(e); }\n"
    "entityList members(const entity& e) { return GetCollectionMembers(e); }\n"
    "bool fromLoad(const entity& e) { return IsFromLoadToolpathsPlan(e); }\n"
    "bool stock(const entity& e) { return IsStockModel(e); }\n";
}  // namespace

TEST(EntityBuiltins, TypeFamiliesTestTheNumberOnly)
{
    const SValueCase cases[] = {
        {"bool", "IsLinkerPlan(5129)", "[b: true]"},
        {"bool", "IsLinkerPlan(5252)", "[b: true]"},
        {"bool", "IsLinkerPlan(5215)", "[b: false]"},
        {"bool", "IsLinkerPlan(5234)", "[b: false]"},
        {"bool", "IsZProfilePassesPlan(5240)", "[b: true]"},
        {"bool", "IsZProfilePassesPlan(5124)", "[b: false]"},
        {"bool", "IsFiveAxisPlan(5245)", "[b: true]"},
        {"bool", "IsFiveAxisPlan(5124)", "[b: false]"},
        {"bool", "IsFiveAxisPlan(0)", "[b: false]"},
    };
    ExpectValues(cases);
}

TEST(EntityBuiltins, KeysTypesAndLabels)
{
    SEntityMacroFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const CEntityKey named = f.Named("Top Face");
    f.CompileOrFail(kQueries);
    EXPECT_EQ(f.Call("isNull", "bool", kNoEntity), "[b: true]");
    EXPECT_EQ(f.Call("isNull", "bool", named), "[b: false]");
    EXPECT_EQ(f.Call("typeNumber", "int", kNoEntity), "[i: 1]");
    EXPECT_EQ(f.Call("typeNumber", "int", 987654), "[i: 1]");
    EXPECT_EQ(f.Call("typeNumber", "int", named), "[i: 5100]");
    EXPECT_EQ(f.Call("planType", "int", plan), "[i: 9912]");
    EXPECT_EQ(f.Call("planType", "int", kNoEntity), kMissingRecord);
    EXPECT_EQ(f.Call("planType", "int", named), kWrongClass);
    EXPECT_EQ(f.Call("label", "string", named), "[s: Top Face]");
}

TEST(EntityBuiltins, CollectionMembersInTheirOrder)
{
    SEntityMacroFixture f;
    const CEntityKey a = f.Named("a");
    const CEntityKey b = f.Named("b");
    const CEntityKey filled = f.TessCollection({b, a});
    const CEntityKey none = f.TessCollection({});
    f.CompileOrFail(kQueries);
    EXPECT_EQ(f.Call("isEmpty", "bool", none), "[b: true]");
    EXPECT_EQ(f.Call("isEmpty", "bool", filled), "[b: false]");
    EXPECT_EQ(f.Call("members", "entityList", filled), EntityLiteral({b, a}));
    EXPECT_EQ(f.Call("members", "entityList", none), "[e: ]");
    EXPECT_EQ(f.Call("members", "entityList", kNoEntity), kMissingRecord);
    EXPECT_EQ(f.Call("members", "entityList", a), kWrongClass);
}

TEST(EntityBuiltins, LoadToolpathsAndStockModelPlans)
{
    SEntityMacroFixture f;
    const CEntityKey plan = f.Create(kTypeBareTestPlan);
    const CEntityKey loadToolpaths = f.Create(5214);
    const CEntityKey planOfPlans = f.Create(5175);
    const CEntityKey ledByLoad = f.Create(5175);
    const CEntityKey stockModel = f.Create(5141);
    const CEntityKey emptyOutput = f.TessCollection({});
    const CEntityKey loadFirst = f.TessCollection({loadToolpaths, plan});
    f.Edit(planOfPlans, [&](CPlanBase& p) { p.BindOutput(7088, emptyOutput, false, ""); });
    f.Edit(ledByLoad, [&](CPlanBase& p) { p.BindOutput(7088, loadFirst, false, ""); });
    f.CompileOrFail(kQueries);
    EXPECT_EQ(f.Call("fromLoad", "bool", kNoEntity), "[b: false]");
    EXPECT_EQ(f.Call("fromLoad", "bool", loadToolpaths), "[b: true]");
    EXPECT_EQ(f.Call("fromLoad", "bool", plan), "[b: false]");
    EXPECT_EQ(f.Call("fromLoad", "bool", planOfPlans), "[b: false]");
    EXPECT_EQ(f.Call("fromLoad", "bool", ledByLoad), "[b: true]");
    EXPECT_EQ(f.Call("fromLoad", "bool", f.Create(5175)), kMissingRecord);
    EXPECT_EQ(f.Call("stock", "bool", kNoEntity), "[b: false]");
    EXPECT_EQ(f.Call("stock", "bool", stockModel), "[b: true]");
    EXPECT_EQ(f.Call("stock", "bool", plan), "[b: false]");
}

TEST(EntityBuiltins, BoundingBoxJoinsCollectionsWithPoints)
{
    SEntityMacroFixture f;
    const CEntityKey square = f.Boundary({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}});
    const CEntityKey far = f.Boundary({{-1, 5, 0}, {1, 6, 0}});
    const CEntityKey first = f.TessCollection({square});
    const CEntityKey second = f.TessCollection({far});
    const CEntityKey empty = f.TessCollection({});
    const CEntityKey plain = f.Named("not a collection");
    f.CompileOrFail(
        "point lo(const entityList& e) {\n"
        "  point a = MakePoint(9, 9, 9); point b = a; GetBoundingBox(e, a, b); return a; }\n"
        "point hi(const entityList& e) {\n"
        "  point a = MakePoint(9, 9, 9); point b = a; GetBoundingBox(e, a, b); return b; }\n");
    EXPECT_EQ(f.CallWith("lo", "point", {first}), "[p: 0, 0, 0]");
    EXPECT_EQ(f.CallWith("hi", "point", {first}), "[p: 2, 3, 0]");
    EXPECT_EQ(f.CallWith("hi", "point", {first, empty}), "[p: 2, 3, 0]");
    EXPECT_EQ(f.CallWith("lo", "point", {empty, first, second}), "[p: -1, 0, 0]");
    EXPECT_EQ(f.CallWith("hi", "point", {first, second}), "[p: 2, 6, 0]");
    EXPECT_EQ(f.CallWith("lo", "point", {empty, empty}), RunTimeErrorAt(2));
    EXPECT_EQ(f.CallWith("lo", "point", {}), RunTimeErrorAt(2));
    EXPECT_EQ(f.CallWith("lo", "point", {plain}), kWrongClass);
    EXPECT_EQ(f.CallWith("lo", "point", {kNoEntity}), kMissingRecord);
}

TEST(EntityBuiltins, LevelsAndSelectionByLevel)
{
    SEntityMacroFixture f;
    const CEntityKey a = f.Named("a", 5);
    const CEntityKey b = f.Named("b", 2);
    const CEntityKey c = f.Named("c", 5);
    f.CompileOrFail(
        "intList levels(const entityList& e) { return GetLevels(e); }\n"
        "entityList onFive(const entityList& e) { return SelectByLevel(e, [i: 7, 5]); }\n"
        "entityList onNone(const entityList& e) { return SelectByLevel(e, [i: ]); }\n");
    EXPECT_EQ(f.CallWith("levels", "intList", {a, b, c}), "[i: 2, 5]");
    EXPECT_EQ(f.CallWith("levels", "intList", {}), "[i: ]");
    EXPECT_EQ(f.CallWith("onFive", "entityList", {a, b, c}), EntityLiteral({a, c}));
    EXPECT_EQ(f.CallWith("onNone", "entityList", {a, b, c}), "[e: ]");
}

TEST(EntityBuiltins, SelectionByColourWithinTolerance)
{
    SEntityMacroFixture f;
    const CEntityKey red = f.Named("red", 0, f.Colour(1.0f, 0.0f, 0.0f));
    const CEntityKey nearRed = f.Named("near red", 0, f.Colour(0.875f, 0.0f, 0.125f));
    const CEntityKey blue = f.Named("blue", 0, f.Colour(0.0f, 0.0f, 1.0f));
    const CEntityKey noColour = f.Named("no colour");
    f.CompileOrFail(
        "entityList exact(const entityList& e) { return SelectByColor(e, 0, 1, 0, 0, 0); }\n"
        "entityList loose(const entityList& e) { return SelectByColor(e, 0, 1, 0, 0, 0.125); }\n"
        "entityList negative(const entityList& e) { return SelectByColor(e, -1, 1, 0, 0, 1); }\n"
        "entityList beyond(const entityList& e) { return SelectByColor(e, 1, 1, 0, 0, 1); }\n");
    const std::vector<CEntityKey> all = {red, nearRed, blue};
    EXPECT_EQ(f.CallWith("exact", "entityList", all), EntityLiteral({red}));
    EXPECT_EQ(f.CallWith("loose", "entityList", all), EntityLiteral({red, nearRed}));
    EXPECT_EQ(f.CallWith("negative", "entityList", all), "[e: ]");
    EXPECT_EQ(f.CallWith("beyond", "entityList", all), "[e: ]");
    EXPECT_EQ(f.CallWith("exact", "entityList", {red, noColour}), kMissingRecord);
}

TEST(EntityBuiltins, SelectionByNameMatchesWildcardsOnTheLabel)
{
    SEntityMacroFixture f;
    const CEntityKey raster = f.Named("Raster Passes 1");
    const CEntityKey radial = f.Named("Radial Passes 12");
    const CEntityKey boundary = f.Named("Boundary");
    const CEntityKey accented = f.Named("Fläche 3");
    const CEntityKey unnamed = f.Named("");
    EntityList all;
    for (const CEntityKey key : {raster, radial, boundary, accented, unnamed})
        all.Add(key);
    f.CompileOrFail(
        "entityList select(const entityList& e, const string& p) { return SelectByName(e, p); }\n");
    struct Case
    {
        const char* pattern;
        std::vector<CEntityKey> selected;
    };
    const Case cases[] = {
        {"Boundary", {boundary}},
        {"boundary", {boundary}},
        {"Bound", {}},
        {"R*", {raster, radial}},
        {"*Passes ?", {raster}},
        {"*Passes ??", {radial}},
        {"r*a*s*", {raster, radial}},
        {"Fl?che ?", {accented}},
        {"FL*", {accented}},
        {"FLA*", {}},
        {"*", {raster, radial, boundary, accented, unnamed}},
        {"", {unnamed}},
        {"?*", {raster, radial, boundary, accented}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::unique_ptr<MList> result = MakeListFor("entityList");
        StringList pattern;
        pattern.Add(c.pattern);
        ASSERT_TRUE(f.context->CallFunction("select", result.get(), {&all, &pattern}));
        EXPECT_EQ(result->ToText(), EntityLiteral(c.selected));
    }
}

TEST(EntityBuiltins, SelectionsRaiseForEntitiesWithoutAttributes)
{
    SEntityMacroFixture f;
    const CEntityKey named = f.Named("a");
    f.CompileOrFail("entityList byName(const entity& e) { return SelectByName(e, \"*\"); }\n"
                    "intList levels(const entity& e) { return GetLevels(e); }\n"
                    "string label(const entity& e) { return EntityLabel(e); }\n");
    EXPECT_EQ(f.Call("byName", "entityList", named), EntityLiteral({named}));
    EXPECT_EQ(f.Call("byName", "entityList", 987654), kUnknownRecord);
    EXPECT_EQ(f.Call("levels", "intList", kNoEntity), kUnknownRecord);
    EXPECT_EQ(f.Call("label", "string", 987654), kUnknownRecord);
}
