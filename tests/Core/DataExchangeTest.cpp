/*
 * Checks the exchange of numbers and lengths between dialog controls and variables. One
 * CDataExchange carries the direction, the control texts and the outcome: when saving, text is
 * parsed into the variable, otherwise a value is formatted into the text. Bad input sets the
 * failed flag and a message. Lengths are kept in millimetres and pass through the current display
 * unit, which is global state.
 */
#include "Core/DataExchange.h"

#include <gtest/gtest.h>

#include "Core/Messages.h"
#include "Core/NumberText.h"

namespace {
constexpr int kControl = 1001;

CDataExchange Saving(const char* text)
{
    CDataExchange exchange;
    exchange.saving = true;
    exchange.controlTexts[kControl] = text;
    return exchange;
}

class CInches
{
public:
    // The unit index is global, so the destructor puts it back to 0 even when a failed assertion
    // leaves the test early.
    CInches() { LengthUnitIndex = 1; }
    ~CInches() { LengthUnitIndex = 0; }
};
}  // namespace

TEST(CDataExchange, SavingReadsANumberBetweenBlanks)
{
    CDataExchange exchange = Saving(" 2.5 ");
    double value = 0;
    EXPECT_TRUE(ExchangeReal(exchange, kControl, value, 0.0));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(exchange.failed);

    float single = 0;
    exchange = Saving("0.1");
    EXPECT_TRUE(ExchangeReal(exchange, kControl, single, 0.0));
    // Compared with the float literal, as 0.1 parsed as a double is a different number.
    EXPECT_EQ(single, 0.1f);
}

TEST(CDataExchange, TextThatIsNoNumberFailsWithThePrompt)
{
    // A plain number takes no unit word and no decimal comma, and 1e999 is too large for a double.
    // The variable must keep its 7 in each case.
    for (const char* text : {"2.5 mm", "abc", "1,5", "1e999"}) {
        SCOPED_TRACE(text);
        CDataExchange exchange = Saving(text);
        double value = 7;
        EXPECT_FALSE(ExchangeReal(exchange, kControl, value, 0.0));
        EXPECT_TRUE(exchange.failed);
        EXPECT_EQ(exchange.message, "Please enter a number.");
        EXPECT_EQ(value, 7);
    }
}

TEST(CDataExchange, LoadingShowsTheValueWithTheEditDecimals)
{
    CDataExchange exchange;
    double value = 0;
    // The text comes from the last argument, not from the variable, which is still 0. Large values
    // are written out without an exponent or empty decimals.
    EXPECT_TRUE(ExchangeReal(exchange, kControl, value, 2.0 / 3.0));
    EXPECT_EQ(exchange.controlTexts[kControl], "0.6667");
    EXPECT_TRUE(ExchangeReal(exchange, kControl, value, 1e20));
    EXPECT_EQ(exchange.controlTexts[kControl], "100000000000000000000");
}

TEST(CDataExchange, LengthTakesAUnitWord)
{
    const CInches inches;
    CDataExchange exchange = Saving("2");
    double mm = 0;
    EXPECT_TRUE(ExchangePositiveLength(exchange, kControl, mm, true));
    // The inch factor is the float 25.4f, slightly less than 25.4, so an exact comparison with
    // 50.8 would fail.
    EXPECT_EQ(mm, 2 * static_cast<double>(25.4f));
    exchange = Saving("3 mm");
    // A unit in the text overrides the current one: 3 mm stays 3 although inches are set.
    EXPECT_TRUE(ExchangeLengthAtLeast(exchange, kControl, mm, 1.0, true));
    EXPECT_EQ(mm, 3);

    CDataExchange loading;
    mm = 12.7;
    EXPECT_TRUE(ExchangePositiveLength(loading, kControl, mm, true));
    EXPECT_EQ(loading.controlTexts[kControl], "0.5");
}

TEST(CDataExchange, CheckedLengthsReportTheBound)
{
    CDataExchange exchange = Saving("0");
    double mm = 5;
    EXPECT_FALSE(ExchangePositiveLength(exchange, kControl, mm, true));
    EXPECT_EQ(exchange.message, "Please enter a number greater than 0");

    exchange = Saving("0");
    // With the last argument false the bound is not enforced, and 0 passes.
    EXPECT_TRUE(ExchangePositiveLength(exchange, kControl, mm, false));

    const CInches inches;
    exchange = Saving("0.5");
    // 0.5 inch is 12.7 mm and so below the 25.4 mm bound. The message shows that bound in the unit
    // the user typed in, as 1.
    EXPECT_FALSE(ExchangeLengthAtLeast(exchange, kControl, mm, 25.4, true));
    EXPECT_EQ(exchange.message, "Please enter a number greater than or equal to 1");
}

TEST(CDataExchange, ReportInvalidValueFillsEveryInsert)
{
    CDataExchange exchange;
    ReportInvalidValue(exchange, kMsgEnterAtMost, 2.5);
    EXPECT_TRUE(exchange.failed);
    EXPECT_EQ(exchange.message, "Please enter a number less than or equal to 2.5");
    // An unknown id still marks the failure with a readable text, which replaces the earlier
    // message.
    ReportInvalidValue(exchange, 99999, 2.5);
    EXPECT_EQ(exchange.message, "No description provided for message ID 99999.");
}
