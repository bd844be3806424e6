/*
 * Runs range validators inside a small macro program and checks both the answer and the message
 * the user would see. Validate compiles a program with its own DDV_Fail receiver, calls the check
 * and then reads back the stored message. The length unit is a global setting, so the distance
 * test changes it through a scope object that puts it back.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuiltinTestSupport.h"
#include "Core/NumberText.h"

namespace {
// The validator's answer and the last message it reported through DDV_Fail.
struct SValidation
{
    std::string answer;
    std::string message;
};

SValidation Validate(const std::string& expression)
{
    // DDV_Fail assigns rather than appends, so a later report replaces an earlier one, and an
    // empty string means that nothing was reported.
    SBuiltinRun run("string reported = \"\";\n"
                    "void DDV_Fail(const string& strError) { reported = strError; }\n"
                    "bool check() { return " +
                    expression +
                    "; }\n"
                    "string message() { return reported; }");
    EXPECT_TRUE(run.compiled) << expression;
    // The check has to run before message(), because it is what fills the global.
    const std::string answer = run.Call("check", "bool");
    const std::string message = run.Call("message", "string");
    // Strips the list literal's frame, four characters in front and one behind: "[s: ab]" has 7
    // characters, so substr(4, 2) leaves "ab".
    return {answer, message.substr(4, message.size() - 5)};
}

// Lengths shown in inches for the scope.
class CInchesShown
{
public:
    // exchange sets the inch index and hands back the old one in a single step, for the destructor
    // to restore.
    CInchesShown() : m_previous(LengthUnitIndex.exchange(1)) {}
    ~CInchesShown() { LengthUnitIndex = m_previous; }
    // A copy would restore the unit a second time when it went out of scope.
    CInchesShown(const CInchesShown&) = delete;
    CInchesShown& operator=(const CInchesShown&) = delete;

private:
    std::int32_t m_previous;
};
}  // namespace

TEST(ParameterValidators, RangeValidatorsAnswerAndReport)
{
    struct Case
    {
        const char* expression;
        const char* answer;
        const char* message;
    };
    // Bounds have a small tolerance: 0.99999999 passes a minimum of 1, but 1.00000002 fails a
    // maximum of 1. The Ex forms refuse the bound itself.
    const Case cases[] = {
        {"DDV_MinReal(0.99999999, 1.0)", "[b: true]", ""},
        {"DDV_MinRealEx(1.0, 1.0)", "[b: false]", "Please enter a number greater than 1"},
        {"DDV_MaxReal(1.00000002, 1.0)", "[b: false]",
         "Please enter a number less than or equal to 1"},
        {"DDV_MaxRealEx(0.5, 1.0)", "[b: true]", ""},
        {"DDV_MinInt(3, 4)", "[b: false]", "Please enter a number greater than or equal to 4"},
        {"DDV_MaxInt(4, 4)", "[b: true]", ""},
        {"DDV_MinIntEx(4, 4)", "[b: false]", "Please enter a number greater than 4"},
        {"DDV_MaxIntEx(5, 4)", "[b: false]", "Please enter a number less than 4"},
        {"DDV_MinDistanceEx(-1, 0)", "[b: false]", "Please enter a number greater than 0"},
        {"DDV_MinDistance(0.5, 0.25)", "[b: true]", ""},
        {"DDV_MinMaxReal(2, 1, 3)", "[b: true]", ""},
        {"DDV_MinMaxInt(0, 1, 10)", "[b: false]", "Please enter a number between 1 and 10."},
        {"DDV_MinMaxDistance(11, 1.5, 10)", "[b: false]",
         "Please enter a number between 1.5 and 10."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const SValidation validation = Validate(c.expression);
        EXPECT_EQ(validation.answer, c.answer);
        EXPECT_EQ(validation.message, c.message);
    }
}

TEST(ParameterValidators, DistancesAreShownInTheLengthUnit)
{
    // Must live until Validate returns, since the message is built in there. The bound of 25.4 mm
    // is then shown as 1.
    const CInchesShown inches;
    const SValidation validation = Validate("DDV_MaxDistance(30, 25.4)");
    EXPECT_EQ(validation.answer, "[b: false]");
    EXPECT_EQ(validation.message, "Please enter a number less than or equal to 1");
}
