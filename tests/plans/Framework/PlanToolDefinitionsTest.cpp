/*
 * Tests the reading of cutter and tool definitions from a plan's parameters, and the expressions
 * that name cutters, drills and tools. A test makes a plan in a fresh database through
 * MakeToolDefinitionTestPlan, whose callback from Texts replaces declared default texts before
 * anything is evaluated. The plan is then read through an EvaPlan or by ReadToolDefinition. A text
 * that cannot be evaluated shows how far a read gets and which defaults are left behind. The name
 * expressions are checked twice, as exact text and by the names they compute.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Database/EntityDatabase.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanToolDefinitions.h"
#include "Support/TestToolPlan.h"

namespace {
// Declared texts replaced by id.
auto Texts(std::vector<std::pair<std::int32_t, const char*>> texts)
{
    // The list is captured by copy, but it holds bare pointers: a text taken from c_str() must
    // outlive the call that runs this callback. FindParameter's result is used unchecked, so an id
    // must be one the plan declares.
    return [texts](CPlanBase& plan) {
        for (const auto& [id, text] : texts)
            plan.FindParameter(id)->defaultText = text;
    };
}

// A call to a function the evaluator does not know; the parameter that has it as its text ends up
// without a value.
constexpr const char* kNoValue = "NoSuchFunction()";
}  // namespace

// The cutter is read in a fixed order, and the first parameter without a value ends the read. What
// was read before it stays, and what comes after keeps its default.
TEST(PlanToolDefinitions, CutterReadStopsAtTheFirstParameterWithoutValue)
{
    CEntityDatabase database;
    const CEntityKey key =
        MakeToolDefinitionTestPlan(database, Texts({{ToolParam::ToolRampDown, kNoValue}}));
    EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
    const CCutterDefinition cutter = ReadCutterDefinition(evaluator);
    EXPECT_EQ(cutter.CutterName, "Ball");
    EXPECT_EQ(cutter.ToolCutterDiameter, 10.0);
    EXPECT_EQ(cutter.ToolBodyDefinition.Elements(), (std::vector<double>{10, 0, 10, 20}));
    EXPECT_EQ(cutter.ToolSpindleSpeed, 4000);
    EXPECT_EQ(cutter.ToolCoolant, 1);
    EXPECT_EQ(cutter.ToolStepDown, 1.0);
    EXPECT_TRUE(cutter.ToolBottomCutting);
    // The failing parameter itself is left at zero. The tool type is read later, so it stays
    // kToolTypeNone, although the plan would give kToolTypeBallNose, as the next test shows.
    // HasCuttingData is set even though its group was cut short.
    EXPECT_EQ(cutter.ToolRampDown, 0.0);
    EXPECT_EQ(cutter.ToolToolType, kToolTypeNone);
    EXPECT_TRUE(cutter.HasCuttingData);

    // Here the failure comes near the start. The plan's corner radius is 5, as the name "10x5"
    // further down shows, so the zero below means that it was not reached.
    const CEntityKey early =
        MakeToolDefinitionTestPlan(database, Texts({{ToolParam::ToolCutterDiameter, kNoValue}}));
    EvaPlan second(database, early, EvaPlan::SInteractive{});
    const CCutterDefinition partial = ReadCutterDefinition(second);
    EXPECT_EQ(partial.ToolCornerRadius, 0.0) << "the rest of the geometry is skipped";
    EXPECT_EQ(partial.ToolCoolant, 0) << "and so are the later groups";
    EXPECT_EQ(partial.ToolToolType, kToolTypeNone);
}

// Unlike the cutter read, a tool parameter without a value costs just its own field: the tool
// number falls back to 1, the holder thickness to 0 and the database id to -1, while the name and
// the cutter are still read.
TEST(PlanToolDefinitions, ToolFieldsWithoutValueKeepTheirDefaults)
{
    using namespace ToolParam;
    CEntityDatabase database;
    const CEntityKey key =
        MakeToolDefinitionTestPlan(database, Texts({{ToolToolNumber, kNoValue},
                                                    {ToolHolderThickness, kNoValue},
                                                    {DatabaseIDForTool, kNoValue},
                                                    {DatabasesForHolder, "[s: \"Shop\"]"},
                                                    {DatabaseIDsForHolder, "[i: 1]"}}));
    const CToolDefinition tool = ReadToolDefinition(database, key);
    EXPECT_EQ(tool.ToolToolNumber, 1);
    EXPECT_EQ(tool.ToolHolderThickness, 0.0);
    EXPECT_EQ(tool.DatabaseIDForTool, -1);
    EXPECT_EQ(tool.ToolName, "T1");
    EXPECT_EQ(tool.Cutter.ToolToolType, kToolTypeBallNose);

    // No catalogue is loaded: the holder is its plain outline.
    EXPECT_EQ(tool.Holder.ToolHolderDefinition.Elements(),
              (std::vector<double>{0, 0, 32, 0, 32, 80}));
    EXPECT_TRUE(tool.Holder.Segments.empty());
    // The plan names database "Shop" and id 1 for the holder, but neither list is carried over
    // when the holder comes from the outline.
    EXPECT_TRUE(tool.Holder.DatabasesForHolder.IsEmpty());
    EXPECT_TRUE(tool.Holder.DatabaseIDsForHolder.IsEmpty());
    EXPECT_EQ(tool.Holder.ToolHolderName, "H63") << "the plan's name stays";
}

// Compares whole texts, so a changed space or argument fails here even where the computed name
// would stay the same.
TEST(PlanToolDefinitions, NameExpressions)
{
    EXPECT_EQ(MakeToolNameExpression(),
              "CutterName() + ((StringLength(ToolHolderName()) == 0) ? \"\" : \" + \") + "
              "ToolHolderName()");
    // The tail of a DistanceToString call. It starts with a comma and closes the parenthesis, so
    // the piece before it must leave the call open after its first argument.
    const char* const distance = ", GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)";
    EXPECT_EQ(MakeCutterNameExpression(),
              std::string("GetCutterTypeName(ToolToolType()) + \"[\" + DistanceToString("
                          "ToolCutterDiameter()") +
                  distance + " + \"x\" + DistanceToString(ToolCornerRadius()" + distance +
                  " + \" \" + DistanceToString(GetBodyLengthFromDefinition(ToolBodyDefinition(), "
                  "ToolFluteLength())" +
                  distance + " + \", \" + DistanceToString(ToolThicknessXY()" + distance +
                  " + ((ToolThicknessZ() == ToolThicknessXY()) ? \"\" : \",\" + "
                  "(DistanceToString(ToolThicknessZ()" +
                  distance + ")) + \"]\"");
    // The two escaped bytes are the degree sign in UTF-8. The "x" after them is no hex digit, so
    // it ends the escape and stays a letter of the text.
    EXPECT_EQ(MakeDrillNameExpression(),
              std::string("GetCutterTypeName(ToolToolType()) + \"[\" + DistanceToString("
                          "FluteDiameter()") +
                  distance + " + \", \" + DistanceToString(DrillingToolTipAngle()" + distance +
                  " + \"\xC2\xB0x\" + DistanceToString(GetBodyLengthFromDefinition("
                  "ToolBodyDefinition(), DrillingToolTipLength())" +
                  distance + " + \"]\"");
}

TEST(PlanToolDefinitions, NameExpressionsComputeTheNames)
{
    using namespace ToolParam;
    CEntityDatabase database;
    // Kept in named variables because Texts stores pointers into them.
    const CString cutterName = MakeCutterNameExpression();
    const CString toolName = MakeToolNameExpression();
    const CEntityKey key = MakeToolDefinitionTestPlan(
        database, Texts({{CutterName, cutterName.c_str()}, {ToolName, toolName.c_str()}}));
    EvaPlan evaluator(database, key, EvaPlan::SInteractive{});
    EXPECT_EQ(evaluator.GetStringParameter(CutterName), "Ball Nose[10x5 50, 0]");
    EXPECT_EQ(evaluator.GetStringParameter(ToolName), "Ball Nose[10x5 50, 0] + H63");
    // The cutter name has already been computed once, so this also checks that a changed parameter
    // reaches it. Both thicknesses were 0 and shown once; with Z at 0.2 they differ, and ",0.2" is
    // added.
    ASSERT_TRUE(evaluator.SetParameterExpression(ToolThicknessZ, "0.2"));
    EXPECT_EQ(evaluator.GetStringParameter(CutterName), "Ball Nose[10x5 50, 0,0.2]");

    const CString drillName = MakeDrillNameExpression();
    // Tip length fits the other values: half the diameter over the tangent of half the angle, 3 /
    // tan 59° = 1.802582. Added to the outline's height of 40 it gives 41.802582, which the name
    // shows as 41.8026.
    const CEntityKey drill =
        MakeToolDefinitionTestPlan(database, Texts({{CutterName, drillName.c_str()},
                                                    {ToolToolType, "7"},
                                                    {FluteDiameter, "6"},
                                                    {DrillingToolTipAngle, "118"},
                                                    {DrillingToolTipLength, "1.802582"},
                                                    {ToolBodyDefinition, "[r: 6, 0, 6, 40]"}}));
    EvaPlan drilling(database, drill, EvaPlan::SInteractive{});
    EXPECT_EQ(drilling.GetStringParameter(CutterName), "Drill[6, 118\xC2\xB0x41.8026]");
}
