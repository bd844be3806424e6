/*
 * Compiles small macro sources that call CreatePlan, runs them, and compares the returned text,
 * the told lines and the stored plans with exact expectations. Most tests work in memory: Compile
 * takes the source, Call answers with text such as "[e: 12]", and KeyOf turns that into the key
 * for a following Call. The last two write a macro to a scratch folder and go through
 * RunMacroFile. A wrong kind or unpaired lists must fail and leave no plan behind, while an
 * unknown name or an unusable text still yields a plan plus a line in the sink. Line numbers in
 * the expected texts count lines inside the macro strings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Database/DatabaseFactory.h"
#include "Macro/RunMacroFile.h"
#include "Builtins/PlanBuiltinsFixture.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"

namespace {
constexpr const char* kCreators =
    "entity make(const entity& passes) {\n"
    "  return CreatePlan(9911, [s: \"MachiningPassesIn\"], passes, [s: \"ToolCutterDiameter\"],\n"
    "                    [s: \"12.5\"], false);\n"
    "}\n"
    "real diameter(const entity& plan) { return EvaluateR(plan, 7275); }\n"
    "int instance(const entity& plan) { return EvaluateI(plan, 7300); }\n"
    "entity passes(const entity& plan) { return EvaluateE(plan, 7088); }\n"
    "entity compactMemory(const entity& passes) {\n"
    "  return CreatePlan(5195, [s: ], [e: ], [s: ], [s: ], false);\n"
    "}\n"
    "entity unpaired(const entity& passes) {\n"
    "  return CreatePlan(9911, [s: \"MachiningPassesIn\", \"Other\"], passes, [s: ], [s: ], "
    "false);\n"
    "}\n"
    "entity twoFunctions(const entity& passes) {\n"
    "  return CreatePlan(9911, [s: ], [e: ], [s: \"ToolCutterDiameter\"],\n"
    "                    [s: \"1; } real Evil() { return 2\"], false);\n"
    "}\n"
    "entity tooLarge(const entity& passes) {\n"
    "  return CreatePlan(9911, [s: ], [e: ], [s: \"ToolCutterDiameter\"],\n"
    "                    [s: \"3000000000\"], false);\n"
    "}\n";

// Takes the digits out of an entity literal: for "[e: 123]", 8 characters long, it skips the 4 of
// "[e: " and keeps 8 - 5 = 3, giving 123. An error text would make stoull throw or yield a
// meaningless key, so callers assert the "[e: " prefix first.
CEntityKey KeyOf(const std::string& literal)
{
    return std::stoull(literal.substr(4, literal.size() - 5));
}
}  // namespace

// The two plans come from identical calls, so whatever differs between them is given by creation
// itself: the key and the instance number.
TEST(CreatePlanBuiltin, BuildsPlansFromTheTemplateWithInputsAndTexts)
{
    SPlanMacroFixture f;
    const CEntityKey passes = f.Create(kTypeBareTestPlan);
    f.Compile(kCreators);
    ASSERT_TRUE(f.compiled) << (f.sink.lines.empty() ? "" : f.sink.lines.front());
    const std::string first = f.Call("make", "entity", passes);
    const std::string second = f.Call("make", "entity", passes);
    // Call returns the error text in place of a literal when the macro fails. Stopping here shows
    // that text in the test output instead of an exception out of KeyOf.
    ASSERT_EQ(first.rfind("[e: ", 0), 0u) << first;
    ASSERT_EQ(second.rfind("[e: ", 0), 0u) << second;
    EXPECT_NE(first, second);
    EXPECT_EQ(f.Call("diameter", "real", KeyOf(first)), "[r: 12.5]");
    EXPECT_EQ(f.Call("instance", "int", KeyOf(first)), "[i: 1]");
    // Instance numbers run on within the kind: the first plan has 1 and this one 2, so the
    // template takes no number of its own.
    EXPECT_EQ(f.Call("instance", "int", KeyOf(second)), "[i: 2]");
    EXPECT_EQ(f.Call("passes", "entity", KeyOf(second)), "[e: " + std::to_string(passes) + "]");
    // Only the two plans made by the macro count.
    EXPECT_EQ(f.database.GetPlanCount(kTypeToolTestPlan), 2u);
}

// Both refusals are runtime errors and not compile errors: the source compiles as a whole, and
// each bad call fails only when its function runs.
TEST(CreatePlanBuiltin, RefusesKindAndLengthsBeforeCreatingAnything)
{
    SPlanMacroFixture f;
    const CEntityKey passes = f.Create(kTypeBareTestPlan);
    f.Compile(kCreators);
    ASSERT_TRUE(f.compiled);
    // The name and text lists are all empty and so pair up, which leaves the kind as the one
    // reason to refuse.
    EXPECT_EQ(f.Call("compactMemory", "entity", passes),
              "A runtime error occured while executing t, line 9. CreatePlan: 5195 (Compact Memory "
              "Plan) is not a plan kind a macro may make. Give the number of a plan kind, such as "
              "5159 for a Boundaries plan.");
    // Two names stand against the single entity in passes. The kind is one that make uses with
    // success, so the lengths alone cause this refusal.
    EXPECT_EQ(
        f.Call("unpaired", "entity", passes),
        "A runtime error occured while executing t, line 12. CreatePlan: 2 input names do not "
        "pair up with 1 input entities. Give one entity for each input name, in the same order.");
    // Counts of zero after both failures show that the checks run before a plan is stored, with
    // nothing to undo.
    EXPECT_EQ(f.database.GetPlanCount(5195), 0u);
    EXPECT_EQ(f.database.GetPlanCount(kTypeToolTestPlan), 0u);
}

// A text that is not one expression is left out and told at the call,
// naming the parameter it was given for, so the user knows what to change.
TEST(CreatePlanBuiltin, TextThatIsNotOneExpressionIsLeftOutAndToldAtTheCall)
{
    // The first text would close a function body and open a second function if it were pasted in
    // as it stands. The second is a well-formed number, but 3000000000 is above 2147483647, the
    // largest 32-bit signed integer.
    const struct
    {
        const char* function;
        const char* text;
    } kCases[] = {{"twoFunctions", "1; } real Evil() { return 2"}, {"tooLarge", "3000000000"}};
    for (const auto& c : kCases) {
        SPlanMacroFixture f;
        f.Compile(kCreators);
        ASSERT_TRUE(f.compiled);
        // Neither function reads its argument, so no entity is needed.
        const std::string plan = f.Call(c.function, "entity", kNoEntity);
        ASSERT_EQ(plan.rfind("[e: ", 0), 0u) << plan;
        // The value 6 is what the parameter keeps from the template once the given text is left
        // out. The plan itself is still made and can be evaluated.
        EXPECT_EQ(f.Call("diameter", "real", KeyOf(plan)), "[r: 6]") << c.function;
        ASSERT_FALSE(f.sink.lines.empty()) << c.function;
        // The reference points into the sink's own vector, so it holds only while no further line
        // is added; no Call may come between here and the last check on it.
        const std::string& told = f.sink.lines.back();
        EXPECT_EQ(told.rfind("t(", 0), 0u) << told;
        EXPECT_NE(told.find("): error: CreatePlan: the text of parameter \"ToolCutterDiameter\" "
                            "of the plan of kind 9911"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find(std::string("is not one expression: ") + c.text), std::string::npos)
            << told;
    }
}

namespace {
// The call's lines that hold the marker: none when told is null, else one,
// at the call's line, with told after the kind: a kind of no name is told
// by its number alone, with no empty brackets after it.
void ExpectToldOnce(const std::vector<std::string>& lines, const char* marker, const char* told)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find(marker) != std::string::npos)
            found.push_back(line);
    // A null told marks a case with a known name, where even one line with the marker would be a
    // false alarm.
    if (!told) {
        EXPECT_TRUE(found.empty());
        return;
    }
    // This has to stop the function on failure, since the checks after it read found[0].
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].rfind("t(3): warning: CreatePlan: the plan of kind 9911 has no ", 0), 0u)
        << found[0];
    EXPECT_NE(found[0].find(told), std::string::npos) << found[0];
}
}  // namespace

// A misspelt name leaves its parameter at the template's text: the call
// says so at its line, with the name the kind has that is nearest, and the
// plan is made as before.
TEST(CreatePlanBuiltin, UnknownParameterNamesAreToldWithTheNearestKnownOne)
{
    // The cases cover a dropped letter, a difference in case only, a name close to nothing, and
    // the exact name. The second shows that names are matched with regard to case, although the
    // right spelling is still suggested.
    const struct
    {
        const char* name;
        const char* told;  // after the kind's name; null for nothing told
    } cases[] = {
        {"ToolCutterDiamter", "has no parameter \"ToolCutterDiamter\"; its text is not used. "
                              "Did you mean \"ToolCutterDiameter\"?"},
        {"toolcutterdiameter", "has no parameter \"toolcutterdiameter\"; its text is not used. "
                               "Did you mean \"ToolCutterDiameter\"?"},
        {"Frobnicate", "has no parameter \"Frobnicate\"; its text is not used."},
        {"ToolCutterDiameter", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SPlanMacroFixture f;
        // The source is built anew for each name, with the input lists left empty so that the
        // parameter name is the only thing that can be told.
        f.Compile(std::string("entity make(const entity& passes) {\n"
                              "  return CreatePlan(9911, [s: ], [e: ],\n"
                              "                    [s: \"") +
                  c.name + "\"], [s: \"12.5\"], false);\n}\n");
        ASSERT_TRUE(f.compiled);
        const std::string plan = f.Call("make", "entity", kNoEntity);
        ASSERT_EQ(plan.rfind("[e: ", 0), 0u) << plan;
        ExpectToldOnce(f.sink.lines, "has no parameter", c.told);
    }
}

// A misspelt input name leaves the input empty, and the plan would fail
// later for want of it, blaming whatever input it finds empty: the call
// says so at its line, with the input the kind has that is nearest.
TEST(CreatePlanBuiltin, UnknownInputNamesAreToldWithTheNearestKnownOne)
{
    // Same pattern as for parameters, with one more check: whether the entity given really reached
    // the plan.
    const struct
    {
        const char* name;
        const char* told;  // after the kind's name; null for nothing told
        bool read;         // the plan reads the entity given
    } cases[] = {
        {"MachiningPassesIm",
         "has no input \"MachiningPassesIm\"; its entity is not used. Did you mean "
         "\"MachiningPassesIn\"?",
         false},
        {"Toolpaths", "has no input \"Toolpaths\"; its entity is not used.", false},
        {"MachiningPassesIn", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SPlanMacroFixture f;
        const CEntityKey passes = f.Create(kTypeBareTestPlan);
        f.Compile(std::string("entity make(const entity& passes) {\n"
                              "  return CreatePlan(9911, [s: \"") +
                  c.name +
                  "\"], passes,\n"
                  "                    [s: ], [s: ], false);\n}\n"
                  "entity passes(const entity& plan) { return EvaluateE(plan, 7088); }\n");
        ASSERT_TRUE(f.compiled);
        const std::string plan = f.Call("make", "entity", passes);
        ASSERT_EQ(plan.rfind("[e: ", 0), 0u) << plan;
        // Comparing two booleans lets one line serve both outcomes. For an unknown name it asks
        // only that the answer differs from the passes key, without fixing what an empty input
        // reads as.
        EXPECT_EQ(f.Call("passes", "entity", KeyOf(plan)) == "[e: " + std::to_string(passes) + "]",
                  c.read);
        ExpectToldOnce(f.sink.lines, "has no input", c.told);
    }
}

namespace {

// Two raster passes plans and a tool plan, each given the passes and a
// diameter text; the values the macro reads back go to the log.
constexpr const char* kRasterMacro =
    "string Text(real r) { return RealToString(r, 3, false, \".\", true, false); }\n"
    "entity Raster(entityList passes) {\n"
    "  return CreatePlan(5124, [s: \"MachiningPassesIn\"], passes, [s: \"ToolCutterDiameter\"],\n"
    "                    [s: \"12.5\"], false);\n"
    "}\n"
    "entityList main(entity t, entityList inputs) {\n"
    "  entity first = Raster(inputs);\n"
    "  entity second = Raster(inputs);\n"
    "  entity tool = CreatePlan(9911, [s: \"MachiningPassesIn\"], inputs, [s: "
    "\"ToolCutterDiameter\"],\n"
    "                           [s: \"12.5\"], false);\n"
    "  LogFile(1, \"read \" + Text(EvaluateR(tool, 7275)));\n"
    "  LogFile(1, \"read \" + IntToString(EvaluateI(first, 7300)));\n"
    "  LogFile(1, \"read \" + IntToString(EvaluateI(second, 7300)));\n"
    "  entityList made;\n"
    "  made += first;\n"
    "  made += second;\n"
    "  made += tool;\n"
    "  return made;\n"
    "}\n"
    "entityList compactMemory(entity t, entityList inputs) {\n"
    "  entityList made;\n"
    "  made += CreatePlan(5195, [s: ], [e: ], [s: ], [s: ], false);\n"
    "  return made;\n"
    "}\n"
    "entityList unpaired(entity t, entityList inputs) {\n"
    "  entityList made;\n"
    "  made += CreatePlan(5124, [s: \"MachiningPassesIn\", \"Other\"], inputs, [s: ], [s: ], "
    "false);\n"
    "  return made;\n"
    "}\n"
    "entityList untexted(entity t, entityList inputs) {\n"
    "  entityList made;\n"
    "  made += CreatePlan(5124, [s: ], [e: ], [s: \"ToolCutterDiameter\"], [s: ], false);\n"
    "  return made;\n"
    "}\n";
}  // namespace

// Refusals run first and the successful main last, because the checks that no raster plan exists
// would fail once main has made some.
TEST(CreatePlanBuiltin, MacroFileCreatesRasterPlansCountedFromTheTemplate)
{
    SPlanMacroFixture f;
    CScratchFolder folder;
    const std::string path = folder / "raster.mco";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before RunMacroFile opens it. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << kRasterMacro;
    EntityList inputs;
    inputs.Add(f.Create(kTypeBareTestPlan));
    EntityList made;

    const std::string at = "A runtime error occured while executing " + path + ", line ";
    // The numbers 27, 32 and 22 are lines within kRasterMacro, counted by its \n marks and not by
    // the C++ string pieces, some of which share one macro line.
    const std::pair<const char*, std::string> refusals[] = {
        {"unpaired", at +
                         "27. CreatePlan: 2 input names do not pair up with 1 input entities. Give "
                         "one entity for each input name, in the same order."},
        {"untexted",
         at + "32. CreatePlan: 1 parameter names do not pair up with 0 parameter texts. Give one "
              "text for each parameter name, in the same order."},
        {"compactMemory", at + "22. CreatePlan: 5195 (Compact Memory Plan) is not a plan kind a "
                               "macro may make. Give the number of a plan kind, such as 5159 for "
                               "a Boundaries plan."},
    };
    // Capturing the structured binding refused in the lambda needs C++20.
    for (const auto& [refused, text] : refusals) {
        SCOPED_TRACE(refused);
        // However long the temporary folder, the reason ends with what to give.
        EXPECT_EQ(FailureText(
                      [&] { RunMacroFile(&f.database, path, refused, 0, inputs, made, &f.sink); }),
                  text);
    }
    // Even the raster kind has no entity at all here, template included, so a refused call does
    // not bring in the template either.
    EXPECT_TRUE(f.database.GetEntityStore().GetKeysOfType(kTypeRasterPassesPlan).IsEmpty());
    EXPECT_TRUE(f.database.GetEntityStore().GetKeysOfType(kTypeCompactMemoryPlan).IsEmpty());

    ASSERT_TRUE(RunMacroFile(&f.database, path, "main", 0, inputs, made, &f.sink));
    ASSERT_EQ(made.Size(), 3u);
    // The pending plan kinds add lines of their own; the macro's are marked.
    std::vector<std::string> read;
    // The prefix "information: read " is 18 characters long, which is where substr starts; the
    // line break at the end of each entry stays and is part of the expected values.
    for (const std::string& line : f.log.window.Texts())
        if (line.rfind("information: read ", 0) == 0)
            read.push_back(line.substr(18));
    EXPECT_EQ(read, (std::vector<std::string>{"12.5\n", "1\n", "2\n"}));
    const EntityList rasters = f.database.GetEntityStore().GetKeysOfType(kTypeRasterPassesPlan);
    // Three entities of the type exist though main made two plans: the template is stored along
    // with them. GetPlanCount below leaves it out and gives 2.
    EXPECT_EQ(rasters.Size(), 3u);
    // main adds first, second and then tool, so only elements 0 and 1 are raster plans.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(rasters.Contains(made.Elements()[i]));
    EXPECT_EQ(f.database.GetPlanCount(kTypeRasterPassesPlan), 2u);
}

// All kinds run against one fixture, so the check at the end covers every refused call at once.
TEST(CreatePlanBuiltin, ANumberThatIsNoPlanKindIsRefusedWithTheMacrosPlaceAndReason)
{
    SPlanMacroFixture f;
    CScratchFolder folder;
    const std::string path = folder / "kinds.mco";
    const auto refusal = [&](std::int64_t kind) {
        std::ofstream(path, std::ios::binary) << "entityList main(entity t, entityList inputs) {\n"
                                                 "  entityList made;\n"
                                                 "  made += CreatePlan("
                                              << kind
                                              << ", [s: ], [e: ], [s: ], [s: ], false);\n"
                                                 "  return made;\n"
                                                 "}\n";
        EntityList inputs, made;
        return FailureText([&] { RunMacroFile(&f.database, path, "main", 0, inputs, made); });
    };
    const std::string at = "A runtime error occured while executing " + path + ", line 3. ";
    struct Case
    {
        std::int64_t kind;
        const char* reason;
    };
    // Two reasons are told apart. A number that names no type, such as 5125, is "not an entity
    // type number"; a known type that cannot be made, such as 5106, is shown with its name in
    // brackets. Zero belongs to the second group because it has the name Null. The last two cases
    // are the largest 32-bit signed value and its negative.
    const Case cases[] = {
        {5125, "CreatePlan: 5125 is not an entity type number. Give the number of a plan kind, "
               "such as 5159 for a Boundaries plan."},
        {5213, "CreatePlan: 5213 is not an entity type number. Give the number of a plan kind, "
               "such as 5159 for a Boundaries plan."},
        {5126, "CreatePlan: 5126 is not an entity type number. Give the number of a plan kind, "
               "such as 5159 for a Boundaries plan."},
        {5106, "CreatePlan: 5106 (Entity Collection) is not a plan kind a macro may make. Give the "
               "number of a plan kind, such as 5159 for a Boundaries plan."},
        {5249, "CreatePlan: 5249 (Toolpath Mill (Shallow)) is not a plan kind a macro may make. "
               "Give the number of a plan kind, such as 5159 for a Boundaries plan."},
        {5128, "CreatePlan: 5128 (Machining Plan) is not a plan kind a macro may make. Give the "
               "number of a plan kind, such as 5159 for a Boundaries plan."},
        {5195, "CreatePlan: 5195 (Compact Memory Plan) is not a plan kind a macro may make. Give "
               "the number of a plan kind, such as 5159 for a Boundaries plan."},
        {9000, "CreatePlan: 9000 (Frame Window) is not a plan kind a macro may make. Give the "
               "number of a plan kind, such as 5159 for a Boundaries plan."},
        {0, "CreatePlan: 0 (Null) is not a plan kind a macro may make. Give the number of a plan "
            "kind, such as 5159 for a Boundaries plan."},
        {-1, "CreatePlan: -1 is not an entity type number. Give the number of a plan kind, such as "
             "5159 for a Boundaries plan."},
        {2147483647, "CreatePlan: 2147483647 is not an entity type number. Give the number of a "
                     "plan kind, such as 5159 for a Boundaries plan."},
        {-2147483647, "CreatePlan: -2147483647 is not an entity type number. Give the number of a "
                      "plan kind, such as 5159 for a Boundaries plan."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(refusal(c.kind), at + c.reason);
    }
    // Every other number of the range that is no plan kind, the same way.
    const std::set<std::int32_t> categories = {5, 6, 7, 8, 9, 11};
    std::size_t refused = 0;
    for (std::int32_t kind = 5000; kind <= 5300; ++kind) {
        // Numbers in these categories are passed over, as the loop is meant for those a macro may
        // not make.
        if (categories.count(GetEntityCategory(kind)))
            continue;
        SCOPED_TRACE(kind);
        const std::string text = refusal(kind);
        // The space after the number fits both wordings, "5125 is not" and "5106 (Entity", and
        // keeps a longer number from matching.
        EXPECT_EQ(text.rfind(at + "CreatePlan: " + std::to_string(kind) + " ", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with("such as 5159 for a Boundaries plan.")) << text;
        ++refused;
    }
    // Guards the loop itself: of the 301 numbers more than 150 must have been tried, so a change
    // in the categories cannot leave the loop passing with next to nothing checked.
    EXPECT_GT(refused, 150u);
    EXPECT_TRUE(f.database.GetEntityStore().GetKeysOfType(5195).IsEmpty());
}
