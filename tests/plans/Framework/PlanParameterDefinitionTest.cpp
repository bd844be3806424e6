/*
 * Follows a parameter definition from its stored texts to macro source, compiled functions and
 * called values, and then through an archive and back. The two text helpers, one replacing sv(n)
 * references and the other accepting a single expression, are checked alone first and then through
 * the definition's compile methods. Tests that need macros build their own environment, so
 * variables, compiled functions and log lines do not carry over between them. Within a test the
 * order matters: declaration, functions, then a call through a runtime context.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroExpressionCheck.h"
#include "Macro/RuntimeContext.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestEntities.h"

namespace {
// The id decides the name in the generated source: 6813 becomes Tolerance, 7275 ToolCutterDiameter
// and 7299 MetaIndices, so the expected texts below depend on these numbers.
constexpr std::int32_t kToolCutterDiameter = 7275;
constexpr std::int32_t kTolerance = 6813;
constexpr std::int32_t kMetaIndices = 7299;

// Sets the fields a record stores but leaves flag at its default. Both check texts are the
// constant "true", so they read no other parameter unless a test replaces them.
CParameterDefinition RealDefinition(std::int32_t id, const char* defaultText)
{
    CParameterDefinition definition;
    definition.id = id;
    definition.typeFlags = MACRO_FLAG_SINGLET;
    definition.baseType = MACRO_TYPE_REAL;
    definition.defaultText = defaultText;
    definition.validationText = "true";
    definition.enabledText = "true";
    definition.helpText = "help";
    definition.unitKind = kUnitDistance;
    return definition;
}

// Messages sent here vanish, so a refused compile shows up in these tests through return values
// and function lookups.
class CDiscardingMacroSink : public IMacroMessageSink
{
public:
    void MacroMessage(const CString&) override {}
};

// A database whose log lines are kept, and an environment over it.
struct SUserVariableFixture
{
    explicit SUserVariableFixture(std::map<std::int64_t, CString> variables)
    {
        environment.SetUserVariables(std::move(variables));
    }

    // Declared before the environment because its initializer takes the addresses of the database
    // and the sink. Members are destroyed in reverse, so the environment goes first while both
    // still exist.
    SCapturedLogDatabase log;
    CDiscardingMacroSink sink;
    CMacroEnvironment environment{&log.database, &sink};
};
}  // namespace

TEST(CParameterDefinition, MacroSourceTexts)
{
    CParameterDefinition tolerance = RealDefinition(kTolerance, "0.01");
    tolerance.validationText = "DDV_MinDistanceEx(Tolerance(), 0)";
    EXPECT_EQ(tolerance.MakeDeclaration(), "real Tolerance();");
    EXPECT_EQ(tolerance.MakeValueFunction(tolerance.defaultText),
              "real Tolerance() { return 0.01; }");
    EXPECT_EQ(tolerance.MakeValidateFunction(),
              "bool Tolerance_Validate() { return DDV_MinDistanceEx(Tolerance(), 0); }");
    EXPECT_EQ(tolerance.MakeEnabledFunction(), "bool Tolerance_Enabled() { return true; }");
    // The argument takes the place of enabledText, which still holds "true" here.
    EXPECT_EQ(tolerance.MakeEnabledFunctionFor("false"),
              "bool Tolerance_Enabled() { return false; }");

    // Without the singlet flag the int type is declared as intList. The words const and sorted
    // come out in that fixed order, whichever flag is named first.
    CParameterDefinition indices;
    indices.id = kMetaIndices;
    indices.typeFlags = MACRO_FLAG_SORTED | MACRO_FLAG_CONST;
    indices.baseType = MACRO_TYPE_INT;
    EXPECT_EQ(indices.MakeDeclaration(), "const sorted intList MetaIndices();");

    // An id without a name yields an empty name, yet the derived function name is still the bare
    // suffix. A non-empty validate name therefore does not prove that the parameter has a name.
    CParameterDefinition unnamed = RealDefinition(6781, "1");
    EXPECT_EQ(unnamed.GetName(), "");
    EXPECT_EQ(unnamed.GetValidateName(), "_Validate");
}

// The part of a check that a value given outright can fail by itself alone
// is the part that reads no other parameter: what is left once the parts
// reading the tool's other sizes are taken out of an "and".
TEST(CParameterDefinition, OwnRangeIsThePartThatReadsNoOtherParameter)
{
    // In the first row the top-level "and" gives two parts; the second reads ToolShaftRadius() and
    // is dropped. In the third row two of three parts stay, joined as before: fabs() is a call
    // too, but it reads no parameter, while -Tolerance() does.
    const struct
    {
        const char* check;
        const char* own;
    } cases[] = {
        {"DDV_MinDistance(ToolCutterDiameter(), 0) && DDV_MaxDistance(ToolCutterDiameter(), "
         "ToolShaftRadius())",
         "DDV_MinDistance(ToolCutterDiameter(), 0)"},
        {"DDV_MinMaxReal(ToolCutterDiameter(), 0, 90)",
         "DDV_MinMaxReal(ToolCutterDiameter(), 0, 90)"},
        {"DDV_MinDistance(ToolCutterDiameter(), 1) && fabs(ToolCutterDiameter()) < 9 && "
         "DDV_MinDistance(ToolCutterDiameter(), -Tolerance())",
         "DDV_MinDistance(ToolCutterDiameter(), 1) && fabs(ToolCutterDiameter()) < 9"},
        // An "and" inside a call, an "or" or a choice is no "and" of parts.
        {"DDV_Check(ToolCutterDiameter() > 0 && Tolerance() > 0)", ""},
        {"DDV_MinDistance(ToolCutterDiameter(), 0) || Tolerance() > 1", ""},
        {"Tolerance() > 1 ? true : DDV_MinDistance(ToolCutterDiameter(), 0)", ""},
        {"DDV_MinDistance(ToolCutterDiameter(), Tolerance())", ""},
        // A part that does not read the value bounds nothing.
        {"true", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        // The id makes ToolCutterDiameter() the definition's own value; any other parameter's name
        // in a part rules that part out.
        CParameterDefinition definition = RealDefinition(kToolCutterDiameter, "6");
        definition.validationText = c.check;
        EXPECT_EQ(definition.OwnRangeText(), c.own);
    }
}

TEST(IsOneMacroExpression, AcceptsOneExpressionOnly)
{
    // Accepted text gets pasted between "return " and "; }". If "1; } entity X() { return 2"
    // passed, the result would be two functions instead of one. Counting brackets is not enough
    // either: "1) + (2" has equal numbers, but its first bracket closes something the text never
    // opened. Brackets and semicolons inside a closed string do not count.
    struct Case
    {
        const char* text;
        bool single;
    };
    const Case cases[] = {
        {"6", true},
        {"2 * 3.5", true},
        {"DDV_MinDistanceEx(ToolCutterDiameter(), 0)", true},
        {"\"a; } b { c\"", true},
        {"[r: 1, 2, 3]", true},
        {"GetSinglet([i: 1], 0) + (2)", true},
        {"", false},
        {"   ", false},
        {"1; } entity X() { return 2", false},
        {"1) + (2", false},
        {"(1", false},
        {"[i: 1", false},
        {"1]", false},
        {"{ 1 }", false},
        {"return 1", false},
        // A lone quote is skipped, here as in the source it is pasted into,
        // so what follows it is checked as code.
        {"\"x; } entity Y() { return 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsOneMacroExpression(c.text), c.single);
    }
}

TEST(SubstituteUserVariables, ReplacesWholeWordReferences)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"sv(3)", "(25)"},
        {"2 * sv(3) + sv(3)", "2 * (25) + (25)"},
        {"xsv(3)", "xsv(3)"},
        {"sv(3)1", "sv(3)1"},
        {"sv(30)", "sv(30)"},
        {"xsv(3) + sv(3)", "xsv(3) + sv(3)"},  // the first occurrence decides
        {"sv(1) + sv(3)", "(((25)) * 2) + (25)"},
        {"sv(1)", "(((25)) * 2)"},
        {"sv(4)", "sv(4)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Variable 1 refers to variable 3, so replacement is nested: sv(3) becomes (25), the value
        // of 1 becomes ((25)) * 2, and its own pair of brackets makes (((25)) * 2). The added
        // brackets keep a value together as one operand, whatever operators stand around the
        // reference. Variable 4 is defined but empty, and 30 is not defined.
        SUserVariableFixture fixture({{1, "(sv(3)) * 2"}, {3, "25"}, {4, ""}});
        CString text = c.text;
        SubstituteUserVariables(fixture.environment, text);
        EXPECT_EQ(text, c.expected);
        // References to an undefined or empty variable stay in the text without a log line.
        EXPECT_TRUE(fixture.log.window.Texts().empty());
    }
}

TEST(SubstituteUserVariables, VariablesThatNameEachOtherEmptyTheText)
{
    // One cycle runs through two variables, the other is a variable that names itself. Either way
    // the whole text is emptied, including the harmless "1 + " before the reference, so no
    // half-replaced expression is left to compile.
    const std::map<std::int64_t, CString> cycles[] = {
        {{1, "sv(2)"}, {2, "sv(1)"}},
        {{1, "sv(1) + 1"}},
    };
    for (const auto& variables : cycles) {
        SUserVariableFixture fixture(variables);
        CString text = "1 + sv(1)";
        SubstituteUserVariables(fixture.environment, text);
        EXPECT_EQ(text, "");
        const auto lines = fixture.log.window.Texts();
        // Stops the test before lines[0] is read from an empty list, and also shows that a cycle
        // is reported once, not once for each round.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Unable to evaluate the user variables.\nCheck the dependencies "
                                "of variables on each other."),
                  std::string::npos)
            << lines[0];
    }
}

TEST(SubstituteUserVariables, ValueThatIsNoExpressionIsNotPasted)
{
    SUserVariableFixture fixture({{1, "1; } entity X() { return 2"}});
    CString text = "sv(1)";
    SubstituteUserVariables(fixture.environment, text);
    // Unlike a cycle, a refused value leaves the text as it was, with the reference still in it,
    // and the log line names the variable.
    EXPECT_EQ(text, "sv(1)");
    const auto lines = fixture.log.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("User variable 1 does not hold a single expression"),
              std::string::npos);
}

TEST(CParameterDefinition, ValueFunctionReturnsSubstitutedVariable)
{
    SUserVariableFixture fixture({{3, "25"}});
    const CParameterDefinition definition = RealDefinition(kToolCutterDiameter, "sv(3)");
    ASSERT_TRUE(definition.CompileDeclaration(fixture.environment));
    ASSERT_TRUE(definition.CompileFunctions(fixture.environment));
    CMacroRuntimeContext context(fixture.environment, &fixture.log.database);
    RealList value;
    ASSERT_TRUE(context.CallFunction("ToolCutterDiameter", &value, {}));
    EXPECT_EQ(value.Elements(), std::vector<double>{25.0});

    // Replaces the value of a function that is already compiled. The new text goes through the
    // same substitution, giving (25) * 2, hence 50.
    ASSERT_TRUE(definition.ReplaceExpression(fixture.environment, "sv(3) * 2"));
    CMacroRuntimeContext replaced(fixture.environment, &fixture.log.database);
    // Empties the list so that the 25 from the first call cannot mix with the second result.
    value.Clear();
    ASSERT_TRUE(replaced.CallFunction("ToolCutterDiameter", &value, {}));
    EXPECT_EQ(value.Elements(), std::vector<double>{50.0});
}

TEST(CParameterDefinition, UserVariableNamesKeepTheirReferences)
{
    SUserVariableFixture fixture({{1, "25"}});
    CParameterDefinition names = RealDefinition(kProjectUserVariablesName, "sv(1)");
    EXPECT_EQ(names.PrepareExpression(fixture.environment, "sv(1)"), "sv(1)");
    // Only the id changes between the two calls, so it is the id that decides whether references
    // are kept or replaced.
    names.id = kToolCutterDiameter;
    EXPECT_EQ(names.PrepareExpression(fixture.environment, "sv(1)"), "(25)");
}

TEST(CParameterDefinition, RejectedTextsAreNeverCompiled)
{
    SUserVariableFixture fixture({});
    const CParameterDefinition injected =
        RealDefinition(kToolCutterDiameter, "1; } entity Injected() { return 2");
    // The declaration holds just the type and name, so it compiles although the default text is
    // unacceptable.
    ASSERT_TRUE(injected.CompileDeclaration(fixture.environment));
    EXPECT_FALSE(injected.CompileFunctions(fixture.environment));
    EXPECT_EQ(fixture.environment.FindFunctionByName("Injected"), nullptr);
    // The validation text "true" is fine by itself, but a refused default text keeps the validate
    // function out as well.
    EXPECT_EQ(fixture.environment.FindFunctionByName("ToolCutterDiameter_Validate"), nullptr);

    const CParameterDefinition good = RealDefinition(kToolCutterDiameter, "6");
    // No second declaration is needed, because this definition has the same id and type as the one
    // declared above.
    ASSERT_TRUE(good.CompileFunctions(fixture.environment));
    // A refused replacement must leave the earlier function working, which the call below shows by
    // still returning 6.
    EXPECT_FALSE(good.ReplaceExpression(fixture.environment, "7; } real Other() { return 1"));
    CMacroRuntimeContext context(fixture.environment, &fixture.log.database);
    RealList value;
    ASSERT_TRUE(context.CallFunction("ToolCutterDiameter", &value, {}));
    EXPECT_EQ(value.Elements(), std::vector<double>{6.0});
}

TEST(CParameterDefinition, ArchiveRecordRoundTrip)
{
    CParameterDefinition written = RealDefinition(kToolCutterDiameter, "6");
    written.validationText = "DDV_MinDistanceEx(ToolCutterDiameter(), 0)";
    written.flag = 2;
    CMemoryArchive archive;
    CParameterDefinition::Write(archive, written);
    // Strings take a 4-byte length and 2 bytes per character, without a terminator. In order:
    // version, id, type flags, base type, default, validation (42 characters), enabled, unit kind,
    // help, which makes 142 bytes. There is no room for flag, so it is not stored.
    EXPECT_EQ(archive.Bytes().size(),
              4u + 8 + 4 + 4 + (4 + 2) + (4 + 2 * 42) + (4 + 8) + 4 + (4 + 8));

    CParameterDefinition read;
    // Differs from both the written 2 and the expected 0, so the final check proves that reading
    // resets the field.
    read.flag = 1;
    CParameterDefinition::Read(archive, read);
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.typeFlags, written.typeFlags);
    EXPECT_EQ(read.baseType, written.baseType);
    EXPECT_EQ(read.defaultText, written.defaultText);
    EXPECT_EQ(read.validationText, written.validationText);
    EXPECT_EQ(read.enabledText, written.enabledText);
    EXPECT_EQ(read.helpText, written.helpText);
    EXPECT_EQ(read.unitKind, written.unitKind);
    EXPECT_EQ(read.flag, 0);
}

TEST(CParameterDefinition, ReadsOlderRecordsAndRefusesUnknownOnes)
{
    // version, id as 8 or 4 bytes, type, texts, unit kind, help text
    auto record = [](std::uint32_t version, bool longIds, std::uint64_t id, bool help) {
        // The id width belongs to the archive, not to the record version: below, a version 1
        // record has an 8-byte id and a version 2 record a 4-byte one.
        auto archive = std::make_unique<CMemoryArchive>(nullptr, longIds);
        archive->WriteUInt32(version);
        if (longIds)
            archive->WriteValue(id);
        else
            archive->WriteUInt32(static_cast<std::uint32_t>(id));
        archive->WriteUInt32(MACRO_FLAG_SINGLET).WriteUInt32(MACRO_TYPE_REAL);
        archive->WriteString("6").WriteString("true").WriteString("true");
        archive->WriteValue(std::int32_t{1});
        if (help)
            archive->WriteString("help");
        return archive;
    };

    CParameterDefinition read;
    // Version 1 has no help text, so reading must clear the field or a reused object would keep
    // the old one.
    read.helpText = "stale";
    auto versionOne = record(1, true, kToolCutterDiameter, false);
    CParameterDefinition::Read(*versionOne, read);
    EXPECT_EQ(read.id, kToolCutterDiameter);
    EXPECT_EQ(read.helpText, "");
    // Nothing left over means the reader took the right id width and did not look for a help text.
    EXPECT_EQ(versionOne->BytesLeft(), 0u);

    auto shortIds = record(2, false, kToolCutterDiameter, true);
    CParameterDefinition::Read(*shortIds, read);
    EXPECT_EQ(read.id, kToolCutterDiameter);
    EXPECT_EQ(read.helpText, "help");
    EXPECT_EQ(shortIds->BytesLeft(), 0u);

    // The accepted versions are 1 and 2; the numbers just below and above them fail with the same
    // message.
    for (const std::uint32_t version : {0u, 3u}) {
        SCOPED_TRACE(version);
        auto bad = record(version, true, kToolCutterDiameter, true);
        EXPECT_EQ(FailureText([&] { CParameterDefinition::Read(*bad, read); }),
                  kArchiveNewerVersionText);
    }
    // One more than 32 bits can hold. Cut to its low half the id would silently become 0, so the
    // record is refused instead.
    auto wideId = record(2, true, 0x100000000ull, true);
    EXPECT_EQ(FailureText([&] { CParameterDefinition::Read(*wideId, read); }),
              kArchiveNewerVersionText);
}
