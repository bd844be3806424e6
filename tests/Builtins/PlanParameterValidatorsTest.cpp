/*
 * Checks the parameter validators by their answer and by the full list of reports they make. Each
 * case is a call written as macro source; Validate wraps it in a program of its own, runs it with
 * a null and a set key, and returns both results as text. ExpectValidations walks a table of such
 * cases, so most tests are a table and one call. Global state enters in two places: the length
 * unit, changed through SUnitScope, and the post registry, which is filled before the validators
 * run.
 */
#include <string>

#include <gtest/gtest.h>

#include "Core/NumberText.h"
#include "Builtins/BuiltinTestSupport.h"
#include "PostProcessing/PostRegistryFixture.h"

namespace {
// Runs a validator call with a receiver that records every report. The call
// may name the null key as "none" and a set key as "some".
struct SValidation
{
    std::string value;
    std::string reports;
};

SValidation Validate(const std::string& call)
{
    // The receiver appends to a list, so a validator that reports twice shows both messages in the
    // order it made them.
    SBuiltinRun run("stringList failures;\n"
                    "void DDV_Fail(const string& strError) { failures += strError; }\n"
                    "bool f(const entity& none, const entity& some) { return " +
                    call + "; }\n");
    // A program that does not compile, or that draws a message, returns early with the first such
    // line as its value. The comparison then fails with the reason in view instead of a bare
    // mismatch.
    if (!run.compiled || !run.sink.lines.empty())
        return {"compile: " + (run.sink.lines.empty() ? std::string() : run.sink.lines.front()),
                ""};
    SValidation out;
    EntityList none;
    // The list holds one null key and is not empty: an entity argument needs one value even when
    // it names nothing.
    none.Add(kNoEntity);
    EntityList some;
    // The number matters here merely as a key that is not null; no entity is created for it.
    some.Add(CEntityKey{7});
    BoolList result;
    const std::string failure = FailureText([&] {
        run.context->CallFunction("f", &result, {&none, &some});
    });
    // A raised error takes the place of the answer, so a case that throws shows its error text
    // when compared with the expected value.
    out.value = failure == "<no exception>" ? result.ToText() : failure;
    // Read from the global after the call, so reports made before an error was raised are kept as
    // well.
    out.reports = run.context->FindGlobal("failures")->ToText();
    return out;
}

// Both expectations are list literals. Several reports are joined by ", ", which can also occur
// inside one message, so the text alone does not show where one report ends and the next begins.
// "[s: ]" stands for no report.
struct SValidatorCase
{
    const char* call;
    const char* value;
    const char* reports;
};

void ExpectValidations(const SValidatorCase* cases, std::size_t count)
{
    // Each case compiles a new program, so reports cannot carry over from one row to the next.
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].call);
        const SValidation got = Validate(cases[i].call);
        EXPECT_EQ(got.value, cases[i].value);
        EXPECT_EQ(got.reports, cases[i].reports);
    }
}

// Sets the length unit for one test and restores millimetres.
struct SUnitScope
{
    // The destructor goes back to index 0 and not to the earlier value, so one scope must not be
    // nested in another.
    explicit SUnitScope(std::int32_t index) { LengthUnitIndex = index; }
    ~SUnitScope() { LengthUnitIndex = 0; }
};
}  // namespace

TEST(ParameterValidators, RangesReportTheirBound)
{
    // Both ends of a MinMax range are included, as 5 within 5 to 5 shows, while an Ex form refuses
    // its bound.
    const SValidatorCase cases[] = {
        {"DDV_MinReal(0.99999999, 1.0)", "[b: true]", "[s: ]"},
        {"DDV_MinRealEx(1.0, 1.0)", "[b: false]", "[s: Please enter a number greater than 1]"},
        {"DDV_MinMaxInt(0, 1, 10)", "[b: false]", "[s: Please enter a number between 1 and 10.]"},
        // Ends computed the wrong way round: no value passes, and asking
        // for one between them would send the user to change the value.
        {"DDV_MinMaxDistance(3, 1000, 6)", "[b: false]",
         "[s: No number passes the range from 1000 to 6, whose low end is above its high end]"},
        {"DDV_MinMaxInt(5, 5, 5)", "[b: true]", "[s: ]"},
        {"DDV_MaxInt(11, 10)", "[b: false]", "[s: Please enter a number less than or equal to 10]"},
    };
    ExpectValidations(cases, std::size(cases));
}

TEST(ParameterValidators, DistancesShowTheBoundInTheCurrentUnit)
{
    SUnitScope inches(1);
    // The value and the bound are given in millimetres and the message shows the bound converted:
    // 25.4 becomes 1. Without the unit scope above, the text would show another number.
    const SValidatorCase cases[] = {
        {"DDV_MaxDistance(30, 25.4)", "[b: false]",
         "[s: Please enter a number less than or equal to 1]"},
    };
    ExpectValidations(cases, std::size(cases));
}

TEST(ParameterValidators, TextAndFileNames)
{
    // A single space counts as text. The file check asks whether the path exists, so the directory
    // "/" passes, and an empty name gets a message of its own rather than "does not exist".
    const SValidatorCase cases[] = {
        {"DDV_TextNotEmpty(\" \")", "[b: true]", "[s: ]"},
        {"DDV_TextNotEmpty(\"\")", "[b: false]", "[s: Please enter some text.]"},
        {"DDV_DoesFileExist(\"\")", "[b: false]", "[s: No filename entered]"},
        {"DDV_DoesFileExist(\"/\")", "[b: true]", "[s: ]"},
        {"DDV_DoesFileExist(\"/no/such/file\")", "[b: false]", "[s: /no/such/file does not exist]"},
    };
    ExpectValidations(cases, std::size(cases));
}

TEST(ParameterValidators, ProfilesReportEveryFault)
{
    // A profile is a flat list of diameter and height pairs, so an odd count is refused as a
    // whole. Each point beyond the second at one height reports once: three points at height 10
    // give one message, four at height 0 give two. Separate rules report side by side, as with a
    // zero diameter followed by a height falling from 10 to 5. An empty holder is accepted, an
    // empty body is not.
    const SValidatorCase cases[] = {
        {"DDV_ToolHolderDefinition([r: ])", "[b: true]", "[s: ]"},
        {"DDV_ToolHolderDefinition([r: 4, 5])", "[b: false]",
         "[s: The first point on the tool holder must have a Z value of 0.]"},
        {"DDV_ToolHolderDefinition([r: 4, 0, 5])", "[b: false]",
         "[s: Please enter a series of d, z values to define the tool holder]"},
        {"DDV_ToolHolderDefinition([r: 4, 0, 5, 10, 6, 10, 7, 10])", "[b: false]",
         "[s: No more than two diameters are allowed for a single Z height.]"},
        {"DDV_ToolHolderDefinition([r: 4, 0, 5, 0, 6, 0, 7, 0])", "[b: false]",
         "[s: No more than two diameters are allowed for a single Z height., "
         "No more than two diameters are allowed for a single Z height.]"},
        {"DDV_ToolHolderDefinition([r: 4, 0, 0, 10, 6, 5])", "[b: false]",
         "[s: Please make sure that all tool holder diameters are greater than 0, "
         "Please ensure that the tool holder Z values never decrease]"},
        {"DDV_BodyDefinition([r: ])", "[b: false]",
         "[s: Shank Definition Validation: Please enter a series of diameter and height (d, z) "
         "values to define the body.]"},
        {"DDV_BodyDefinition([r: 4, 0, 5, 10])", "[b: true]", "[s: ]"},
    };
    ExpectValidations(cases, std::size(cases));
}

// Covers rules that weigh several tool values against each other. The messages name the
// parameters, the values found and the limits that would pass, so the numbers in the expected text
// follow from the arguments of the call.
TEST(ParameterValidators, ToolAndDrillingRules)
{
    // In XYThickness the side stock comes first, then a flag, the diameter, the floor stock and
    // the corner radius. With the flag false a side stock of -2 passes, but a diameter of 1 with
    // corner radius 5 is still refused. A side stock of 0.2 under a floor stock of 0.5 needs a
    // corner radius of 0.3, and exactly 0.3 passes. FlatRadius gets the computed flat first: half
    // the diameter less the corner radius, plus side stock, less floor stock. For diameter 10,
    // corner 2 and floor stock 4 that is 5 - 2 + 0 - 4 = -1.
    const SValidatorCase cases[] = {
        {"DDV_XYThickness(0, false, 10, 0, 1, 0)", "[b: true]", "[s: ]"},
        {"DDV_XYThickness(0, false, 1, 0, 5, 0)", "[b: false]",
         "[s: Radius of flat area of tool is negative]"},
        {"DDV_XYThickness(-2, true, 10, 0, 1, 0)", "[b: false]",
         "[s: Negative thickness larger than cutter radius, The side stock ToolThicknessXY (-2) "
         "is negative by more than the corner radius ToolCornerRadius (1). Give a side stock of "
         "at least -1, or a cutter with a larger corner radius.]"},
        {"DDV_XYThickness(0, true, 10, -1.5, 1, 0)", "[b: false]",
         "[s: Negative thickness larger than cutter radius, The floor stock ToolThicknessZ (-1.5) "
         "is negative by more than the corner radius ToolCornerRadius (1). Give a floor stock of "
         "at least -1, or a cutter with a larger corner radius.]"},
        // A side stock below the floor stock on a flat end: neither is negative.
        {"DDV_XYThickness(0.2, true, 10, 0.5, 0, 0)", "[b: false]",
         "[s: Negative thickness larger than cutter radius, The side stock ToolThicknessXY (0.2) "
         "is below the floor stock ToolThicknessZ (0.5) by more than the corner radius "
         "ToolCornerRadius (0). Give a side stock of at least 0.5, a floor stock of at most 0.2, "
         "or a cutter with a corner radius of at least 0.3.]"},
        {"DDV_XYThickness(0.2, true, 10, 0.5, 0.3, 0)", "[b: true]", "[s: ]"},
        {"DDV_XYThickness(-2, false, 10, 0, 1, 0)", "[b: true]", "[s: ]"},
        // The flat grown by the stocks: the bound, then what makes it negative.
        {"DDV_FlatRadius(0, 6, 3, 0, 0, 0)", "[b: true]", "[s: ]"},
        {"DDV_FlatRadius(2, 10, 3, 0, 0, 0)", "[b: true]", "[s: ]"},
        {"DDV_FlatRadius(-1, 6, 4, 0, 0, 0)", "[b: false]",
         "[s: The corner radius ToolCornerRadius (4) is larger than the cutter's diameter "
         "ToolCutterDiameter (6) allows. Give a corner radius of at most 3, or a diameter of at "
         "least 8., Please enter a number greater than or equal to 0]"},
        {"DDV_FlatRadius(-0.3, 6, 3, 0, 0.2, 0.5)", "[b: false]",
         "[s: The floor stock ToolThicknessZ (0.5) is above the side stock ToolThicknessXY (0.2) "
         "by more than the radius of the cutter's flat tip (0; a ball nose has none). Give a side "
         "stock of at least 0.5, or a floor stock of at most 0.2., Please enter a number greater "
         "than or equal to 0]"},
        {"DDV_FlatRadius(-1, 10, 2, 0, 0, 4)", "[b: false]",
         "[s: The floor stock ToolThicknessZ (4) is above the side stock ToolThicknessXY (0) by "
         "more than the radius of the cutter's flat tip (3; a ball nose has none). Give a side "
         "stock of at least 1, or a floor stock of at most 3., Please enter a number greater than "
         "or equal to 0]"},
        {"DDV_DrillingGougeProtection(0, true)", "[b: false]",
         "[s: Gouge protection should be set when drilling to depth]"},
        {"DDV_DrillingGougeProtection(1, true)", "[b: true]", "[s: ]"},
        {"DDV_PostProcessorKPOST(\"mill\")", "[b: false]",
         "[s: Post processor \"mill\" is not installed: KPOST/ beside the program has no post "
         "of that name.]"},
    };
    ExpectValidations(cases, std::size(cases));
}

// A name with no entry is told as a post not set up, with the name of one
// set up that it most likely meant; one whose entry makes no post, with
// what is wrong with the entry.
TEST(ParameterValidators, PostProcessorNamesARegisteredEntry)
{
    // The entries have to be in place before the cases run, since the answers depend on which
    // names are registered and how complete each entry is.
    SPostRegistry registry;
    registry.Register("mill", 0, "void ppWriteToolpath() { }\n");
    registry.Register("undescribed", 0, "void ppWriteToolpath() { }\n");
    // Blanks the description after registering, so an empty one is treated like a missing one.
    registry.SetString("undescribed", "Description", "");
    // The program is supplied, so the type number 99 is the one thing left to complain about.
    registry.Register("strange", 99, "void ppWriteToolpath() { }\n");
    // Type 3 is a macro post program, and with no program text passed the entry lacks its
    // "Filename".
    registry.Register("programless", 3);
    // The two unknown names differ in how near they are to a registered one: "mil" is a letter
    // short of "mill" and gets the suggestion, while "lathe" resembles none of the four and gets
    // the plain message.
    const SValidatorCase cases[] = {
        {"DDV_PostProcessor(\"mill\")", "[b: true]", "[s: ]"},
        {"DDV_PostProcessor(\"lathe\")", "[b: false]",
         "[s: Post processor \"lathe\" is not installed. scripts/setup registers the example "
         "posts \"G-code\" and \"Five-axis\"; any other needs a PostProcessors section in the "
         "user settings.]"},
        // A name a letter off one set up is most likely that one misspelt.
        {"DDV_PostProcessor(\"mil\")", "[b: false]",
         "[s: Post processor \"mil\" is not installed. scripts/setup registers the example "
         "posts \"G-code\" and \"Five-axis\"; any other needs a PostProcessors section in the "
         "user settings. A post of a name near it is set up: did you mean \"mill\"?]"},
        // An entry that is there and makes no post says what is wrong with it.
        {"DDV_PostProcessor(\"undescribed\")", "[b: false]",
         "[s: Post processor \"undescribed\" has an entry in the settings, but it has no "
         "\"Description\" (the post's name). Correct the entry in the user settings: "
         "scripts/register-posts writes the example posts' entries, and leaves one of their names "
         "that is there as it stands.]"},
        {"DDV_PostProcessor(\"strange\")", "[b: false]",
         "[s: Post processor \"strange\" has an entry in the settings, but its \"Type\" is "
         "missing, unreadable or no kind of post (a macro post program is dword:00000003). "
         "Correct the entry in the user settings: scripts/register-posts writes the example "
         "posts' entries, and leaves one of their names that is there as it stands.]"},
        {"DDV_PostProcessor(\"programless\")", "[b: false]",
         "[s: Post processor \"programless\" has an entry in the settings, but it has no "
         "\"Filename\" (the post program). Correct the entry in the user settings: "
         "scripts/register-posts writes the example posts' entries, and leaves one of their names "
         "that is there as it stands.]"},
    };
    ExpectValidations(cases, std::size(cases));
}

TEST(ParameterValidators, FiveAxisInputCountsAndTilting)
{
    // Keys are counted up to the first null one, so a set key behind a null leaves the count at 0.
    // The count needed depends on the pattern: one surface for 2, two curves for 0 and nothing for
    // 3. A missing curve does not hide a clash with the output format, since both are reported.
    // The gouge avoidance cases likewise report the conflict with the tilt preference and the one
    // with 3 Axis output separately, and the last row meets just the first of them.
    const SValidatorCase cases[] = {
        // Pattern 2 names the surfaces there are and the one it needs; keys
        // after a null key do not count.
        {"DDV_MorphPathPattern(2, none, some, none, none)", "[b: false]",
         "[s: The number of input surfaces is fewer than the number required\n\n"
         "The number of input surfaces is 0, the number required is 1]"},
        {"DDV_MorphPathPattern(0, none, none, none, some)", "[b: false]",
         "[s: The number of input curves is fewer than the number required\n\n"
         "The number of input curves is 0, the number required is 2]"},
        {"DDV_MorphPathPattern(3, none, none, none, none)", "[b: true]", "[s: ]"},
        {"DDV_MorphTiltType(4, 2, none, none, none, 3)", "[b: false]",
         "[s: The number of input curves is fewer than the number required\n\n"
         "The number of input curves is 0, the number required is 1, "
         "The tilt preference is not compatible with 3 Axis output]"},
        {"DDV_TiltCurve(1, 2, none)", "[b: true]", "[s: ]"},
        {"DDV_CollisionCheckStrategy(2, 2, 3)", "[b: false]",
         "[s: A tilting gouge avoidance strategy conflicts with the tilt preference, "
         "A tilting gouge avoidance strategy is not compatible with 3 Axis output]"},
        {"DDV_3to5DlgGougeAvoidance(3, 2, 2, 0, 0)", "[b: false]",
         "[s: A tilting gouge avoidance strategy conflicts with the tilt preference, "
         "A tilting gouge avoidance strategy is not compatible with 3 Axis output]"},
        {"DDV_3to5DlgGougeAvoidance(4, 1, 1, 5, 0)", "[b: false]",
         "[s: A tilting gouge avoidance strategy conflicts with the tilt preference]"},
    };
    ExpectValidations(cases, std::size(cases));
}
