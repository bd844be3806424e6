/*
 * Runs the plan query functions of the macro language from one small script and compares each
 * outcome with its exact text. The fixture compiles that script and builds plans whose inputs,
 * outputs and parameters are known; the tests then call a script function by name, on one plan
 * through Call or on a list of plans through CallList. Failures come back as text too, so values
 * and errors go through the same comparison. What a run has read or found outlives a single call,
 * so in some tests the order of the calls is part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Builtins/PlanBuiltinsFixture.h"
#include "Tessellation/EntityCollection.h"

namespace {
constexpr std::int32_t kGeometry = 6806;
constexpr std::int32_t kMetaOperation = 6843;
constexpr std::int32_t kTessellations = 6810;
constexpr std::int32_t kMachiningPassesOut = 6832;

constexpr const char* kQueries =
    "entity input(const entity& p) { return GetPlanInput(p, 7088); }\n"
    "entity inOther(const entity& p) { return GetPlanInput(p, 6841); }\n"
    "entity inAt0(const entity& p) { return GetPlanInputByIndex(p, 0); }\n"
    "entity inAt1(const entity& p) { return GetPlanInputByIndex(p, 1); }\n"
    "entity out(const entity& p) { return GetPlanOutput(p, 6832); }\n"
    "entity outOther(const entity& p) { return GetPlanOutput(p, 7088); }\n"
    "entity outAt0(const entity& p) { return GetPlanOutputByIndex(p, 0); }\n"
    "entity outAt1(const entity& p) { return GetPlanOutputByIndex(p, 1); }\n"
    "entity outAt2(const entity& p) { return GetPlanOutputByIndex(p, 2); }\n"
    "entity outAtMinus1(const entity& p) { return GetPlanOutputByIndex(p, -1); }\n"
    "real lowest(const entityList& l) { return GetMinInputReal(l, 6851, -1); }\n"
    "real highest(const entityList& l) { return GetMaxInputReal(l, 6851, -1); }\n"
    "real minStrategy(const entityList& l) { return GetMinInputReal(l, 7015, -1); }\n"
    "real minRecursive(const entity& p) { return GetMinInputRecursiveReal(p, 6851, -1); }\n"
    "real maxRecursive(const entity& p) { return GetMaxInputRecursiveReal(p, 6851, -1); }\n"
    "int asInt(const entity& p) { return EvaluateI(p, 6851); }\n"
    "string asText(const entity& p) { return EvaluateS(p, 7015); }\n";

constexpr std::int32_t kThickness = 6851;  // the real parameter the queries read
constexpr const char* kRunTimeError = "A runtime error occured while executing t, line 13.";

struct SPlanQueryFixture : SPlanMacroFixture
{
    SPlanQueryFixture() { Compile(kQueries); }

    // A plan of the kind with the real parameter the queries read.
    CEntityKey Valued(std::int32_t kind, double value)
    {
        const CEntityKey key = Create(kind);
        Edit(key, [&](CPlanBase& plan) {
            plan.DeclareRealParameter(kThickness, value, "true", "true", "");
        });
        return key;
    }

    // The source may be kNoEntity, which leaves the input in place to be bound later, as the test
    // with the loop needs.
    CEntityKey WithInput(std::int32_t kind, std::int32_t id, CEntityKey source)
    {
        const CEntityKey key = Create(kind);
        Edit(key, [&](CPlanBase& plan) { DeclareOrBind(plan, id, source); });
        return key;
    }

    // A kind that declares the input itself has its record bound; a second
    // record of the id would hide the first from the plan's parameters.
    static void DeclareOrBind(CPlanBase& plan, std::int32_t id, CEntityKey source)
    {
        // The record is taken by reference so that the new key reaches the plan. Only the key
        // changes; whatever else the kind declared for this input stays as it was.
        for (CPlanIORecord& record : plan.Inputs())
            if (record.parameterId == static_cast<std::uint32_t>(id)) {
                record.key = source;
                return;
            }
        plan.DeclareInput(id, kInputDependent, source, true, "");
    }

    // A meta plan of the operation with the inputs given, in order.
    CEntityKey Meta(int operation, const std::vector<std::pair<std::int32_t, CEntityKey>>& inputs)
    {
        const CEntityKey key = Create(kTypeMetaPlan);
        Edit(key, [&](CPlanBase& plan) {
            for (const auto& [id, source] : inputs)
                DeclareOrBind(plan, id, source);
            plan.DeclareIntegerParameter(kMetaOperation, operation, "true", "true", "", 0);
            // The parameter is looked up by its id, so this has to follow the declaration. The
            // default text repeats the value, for example "0" for operation 0.
            plan.FindParameter(kMetaOperation)->defaultText = std::to_string(operation);
        });
        return key;
    }

    // Hands all keys over as one list argument and gives back one of three texts: the failure
    // message, "not run" when CallFunction returns false, or the result, such as "[r: 0.02]".
    std::string CallList(const std::string& function, const std::vector<CEntityKey>& keys)
    {
        EntityList plans;
        for (const CEntityKey key : keys)
            plans.Add(key);
        RealList result;
        bool ran = false;
        const std::string failure =
            FailureText([&] { ran = context->CallFunction(function, &result, {&plans}); });
        // An exception also leaves ran false, so the failure is looked at first; otherwise its
        // message would be lost behind "not run".
        if (failure != "<no exception>")
            return failure;
        return ran ? result.ToText() : "not run";
    }
};

// Builds the text in which Call reports an entity: key 5 becomes "[e: 5]".
std::string Entity(CEntityKey key)
{
    return "[e: " + std::to_string(key) + "]";
}
}  // namespace

TEST(PlanQueryBuiltins, InputsAndOutputsByIdAndPosition)
{
    SPlanQueryFixture f;
    ASSERT_TRUE(f.compiled) << (f.sink.lines.empty() ? "" : f.sink.lines.front());
    const CEntityKey passes = f.Create(kTypeBareTestPlan);
    const CEntityKey linking = f.Create(kTypeChainTestPlan);
    f.BindInput(linking, passes);
    const CEntityKey first = f.Create(kTypeEntityCollection);
    const CEntityKey second = f.Create(kTypeEntityCollection);
    // The order of binding sets the positions: first becomes output 0 and second becomes output 1,
    // whatever the size of their ids.
    f.Edit(linking, [&](CPlanBase& plan) {
        plan.BindOutput(kMachiningPassesOut, first, true, "");
        plan.BindOutput(kTessellations, second, true, "");
    });

    struct Case
    {
        const char* function;
        CEntityKey plan;
        std::string expected;
    };
    // An id with nothing to return and a position out of range both give kNoEntity and no failure.
    // With two outputs, position 2 is one past the end and -1 lies before the start. The last row
    // shows that outAt0 accepts the null entity, while inAt0 fails on it in the next test.
    const Case cases[] = {
        {"input", linking, Entity(passes)},       {"inOther", linking, Entity(kNoEntity)},
        {"inAt0", linking, Entity(passes)},       {"inAt1", linking, Entity(kNoEntity)},
        {"out", linking, Entity(first)},          {"outOther", linking, Entity(kNoEntity)},
        {"outAt0", linking, Entity(first)},       {"outAt1", linking, Entity(second)},
        {"outAt2", linking, Entity(kNoEntity)},   {"outAtMinus1", linking, Entity(kNoEntity)},
        {"outAt0", kNoEntity, Entity(kNoEntity)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " of " + std::to_string(c.plan));
        EXPECT_EQ(f.Call(c.function, "entity", c.plan), c.expected);
    }
}

TEST(PlanQueryBuiltins, NullMissingAndNonPlanKeysFailAsTheReadReference)
{
    SPlanQueryFixture f;
    const CEntityKey collection = f.Create(kTypeEntityCollection);
    const std::string null = "Record is not of expected type. [exception thrown from "
                             "templates\\TypedDtbObjectPtrR, line 64.]";
    const std::string missing = "Record is not of expected type. [exception thrown from "
                                "templates\\TypedDtbObjectPtrR, line 96.]";
    const std::string notPlan =
        "Record is not of the expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 111.]";
    struct Case
    {
        const char* function;
        CEntityKey plan;
        std::string expected;
    };
    const Case cases[] = {
        {"input", kNoEntity, null},     {"inAt0", kNoEntity, null},  {"out", kNoEntity, null},
        {"input", 987654, missing},     {"outAt0", 987654, missing}, {"out", collection, notPlan},
        {"inAt0", collection, notPlan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " of " + std::to_string(c.plan));
        EXPECT_EQ(f.Call(c.function, "entity", c.plan), c.expected);
    }
    // In a list the null key is passed over, so the failure comes from the collection behind it.
    EXPECT_EQ(f.CallList("lowest", {kNoEntity, collection}), notPlan);
}

TEST(PlanQueryBuiltins, RangeOfARealOverPlansThatDeclareIt)
{
    SPlanQueryFixture f;
    const CEntityKey small = f.Valued(kTypeBareTestPlan, 0.01);
    const CEntityKey large = f.Valued(kTypeBareTestPlan, 0.02);
    const CEntityKey without = f.Create(kTypeBareTestPlan);
    struct Case
    {
        const char* function;
        std::vector<CEntityKey> plans;
        std::string expected;
    };
    // An empty list and a plan without the parameter both end in the fallback -1. Null keys and
    // plans without a value are skipped, so they never pull the minimum down to -1: large, without
    // and small give 0.01.
    const Case cases[] = {
        {"lowest", {}, "[r: -1]"},
        {"highest", {without}, "[r: -1]"},
        {"lowest", {kNoEntity, large}, "[r: 0.02]"},
        {"lowest", {large, without, small}, "[r: 0.01]"},
        {"highest", {small, large}, "[r: 0.02]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " of " + std::to_string(c.plans.size()));
        EXPECT_EQ(f.CallList(c.function, c.plans), c.expected);
    }
}

TEST(PlanQueryBuiltins, ValueCachedUnderAnotherTypeConvertsOrIsTheRunTimeError)
{
    SPlanQueryFixture f;
    const CEntityKey plan = f.Valued(kTypeBareTestPlan, 2.5);
    // Reading 2.5 as an integer gives 2, and the run keeps that value. The real query after it
    // converts the kept 2 and answers 2, not 2.5, so these two calls can't trade places.
    EXPECT_EQ(f.Call("asInt", "int", plan), "[i: 2]");
    EXPECT_EQ(f.CallList("lowest", {plan}), "[r: 2]");

    // A text has no real value: skipped while only its function is known, an
    // error once the run holds it as a text.
    EXPECT_EQ(f.CallList("minStrategy", {plan}), "[r: -1]");
    // This call has to stand between the two minStrategy calls: it is what turns the fallback -1
    // into the run-time error.
    EXPECT_EQ(f.Call("asText", "string", plan), "[s: Test]");
    EXPECT_EQ(f.CallList("minStrategy", {plan}), kRunTimeError);
}

TEST(PlanQueryBuiltins, RangeOverTheTessellationPlansThatFeedAPlan)
{
    SPlanQueryFixture f;
    const CEntityKey fine = f.Valued(kTypeSurfaceTessellationPlan, 0.01);
    const CEntityKey coarse = f.Valued(kTypeSurfaceTessellationPlan, 0.02);
    // The two tessellations hang on different input ids, so the walk must follow both: 0.01 comes
    // through kTessellations and 0.02 through kSourcePlan.
    const CEntityKey meta = f.Meta(0, {{kTessellations, fine}, {kSourcePlan, coarse}});
    const CEntityKey transform =
        f.WithInput(kTypeTransformSurfaceTessellationPlan, kGeometry, coarse);
    // Declares the same parameter with 0.5, yet the query is expected to give -1: the value of a
    // machining plan doesn't count, and no tessellation feeds this one.
    const CEntityKey machining = f.Valued(kTypeAreaClearancePassesPlan, 0.5);
    struct Case
    {
        const char* name;
        const char* function;
        CEntityKey plan;
        std::string expected;
    };
    // A tessellation plan asked about itself counts its own value, so fine gives 0.01. The null
    // entity gives the fallback here instead of a failure.
    const Case cases[] = {
        {"meta over two, smaller", "minRecursive", meta, "[r: 0.01]"},
        {"meta over two, larger", "maxRecursive", meta, "[r: 0.02]"},
        {"transform of a tessellation", "minRecursive", transform, "[r: 0.02]"},
        {"a tessellation itself", "maxRecursive", fine, "[r: 0.01]"},
        {"a machining plan", "minRecursive", machining, "[r: -1]"},
        {"the null entity", "minRecursive", kNoEntity, "[r: -1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.Call(c.function, "real", c.plan), c.expected);
    }
}

TEST(PlanQueryBuiltins, RecursiveQueriesOfARunKeepTheFirstPlansFound)
{
    SPlanQueryFixture f;
    const CEntityKey fine = f.Valued(kTypeSurfaceTessellationPlan, 0.01);
    const CEntityKey finer = f.Valued(kTypeSurfaceTessellationPlan, 0.005);
    const CEntityKey meta = f.Meta(0, {{kTessellations, fine}});
    EXPECT_EQ(f.Call("minRecursive", "real", meta), "[r: 0.01]");
    // The input changes between two calls of one run, but the second call still answers 0.01 from
    // the plans found by the first.
    f.BindInput(meta, finer);
    EXPECT_EQ(f.Call("minRecursive", "real", meta), "[r: 0.01]");
    // Compiling again begins a new run, so the plans are looked up afresh and finer is reached
    // with 0.005.
    f.Compile(kQueries);
    EXPECT_EQ(f.Call("minRecursive", "real", meta), "[r: 0.005]");
}

TEST(PlanQueryBuiltins, SourcePlansThatLeadBackEndTheWalk)
{
    SPlanQueryFixture f;
    const CEntityKey fine = f.Valued(kTypeSurfaceTessellationPlan, 0.01);
    // This plan and meta feed each other, so one must exist before the other: select starts with
    // an empty source and is bound to meta once that has a key.
    const CEntityKey select = f.WithInput(kTypeSelectPlan, kSourcePlan, kNoEntity);
    const CEntityKey meta = f.Meta(0, {{kSourcePlan, select}, {kTessellations, fine}});
    f.BindInput(select, meta);
    // From select the walk reaches meta, whose inputs are select again and fine. The repeated plan
    // adds nothing and fine gives 0.01; the next call enters the same loop at meta.
    EXPECT_EQ(f.Call("minRecursive", "real", select), "[r: 0.01]");
    EXPECT_EQ(f.Call("maxRecursive", "real", meta), "[r: 0.01]");
}
