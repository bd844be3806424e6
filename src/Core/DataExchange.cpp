/*
 * Moves numbers between a dialog's control texts and typed variables, in the direction the
 * exchange's saving flag chooses. The real and length forms share one helper and differ in the
 * parser they hand it; the range-checked lengths call the length form first and then test what it
 * stored. A refused text or value marks the exchange as failed with its message, and nothing here
 * clears that mark again.
 */
#include "Core/DataExchange.h"

#include <cmath>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"

namespace {
// Control texts are read and written whole: a number cut to a fixed field
// would be read as another number.
std::string_view ControlText(const CDataExchange& exchange, int controlId)
{
    // Looks the id up without inserting it, so reading a missing control leaves the map as it was.
    // The view points into the map's own string and holds until that text is changed.
    const auto it = exchange.controlTexts.find(controlId);
    return it == exchange.controlTexts.end() ? std::string_view() : std::string_view(it->second);
}

// A later failure replaces the message of an earlier one.
void Fail(CDataExchange& exchange, CString message)
{
    exchange.failed = true;
    exchange.message = std::move(message);
}

// The text a message's "%1" shows a value with.
CString ValueText(double value)
{
    return FormatFixed(value, EditDecimals, false, DecimalPoint, true, false);
}

// The message's own text, with each "%1" replaced: the texts take numbered
// inserts, not printf conversions.
CString InsertValue(int messageId, std::string_view insert)
{
    const char* format = CMessageTable::Main().Find(static_cast<std::uint32_t>(messageId));
    if (!format)
        return MessageText(messageId);
    CString text = format;
    for (std::size_t at = text.find("%1"); at != CString::npos; at = text.find("%1", at)) {
        text.replace(at, 2, insert);
        // The search resumes behind the inserted text, so a "%1" inside the insert is left alone
        // and the loop ends: "2.5" put in at 10 continues at 13.
        at += insert.size();
    }
    return text;
}

template <std::floating_point Real>
bool ExchangeParsed(CDataExchange& exchange, int controlId, Real& value, double shown,
                    RealTextParser parser)
{
    if (exchange.saving)
        return ExchangeRealText(exchange, controlId, value, parser);
    exchange.controlTexts[controlId] = ValueText(shown);
    // The text is written even after an earlier failure; the answer then still tells of that
    // failure.
    return !exchange.failed;
}

bool ParseLengthText(std::string_view text, double& value)
{
    return ParseLength(text, value);
}

bool ParseExactText(std::string_view text, double& value)
{
    return ParseRealExact(text, value);
}
}  // namespace

// Reads the control whatever the saving flag says. value is assigned after both tests have passed,
// so a refused text leaves it unchanged.
template <std::floating_point Real>
bool ExchangeRealText(CDataExchange& exchange, int controlId, Real& value, RealTextParser parser)
{
    // An infinity is no value a member can hold, however it was typed.
    double read = 0;
    if (!parser(ControlText(exchange, controlId), read) || !std::isfinite(read)) {
        Fail(exchange, MessageText(kMsgEnterNumber));
        return false;
    }
    value = static_cast<Real>(read);
    return true;
}

template <std::floating_point Real>
bool ExchangeReal(CDataExchange& exchange, int controlId, Real& value, double shown)
{
    return ExchangeParsed(exchange, controlId, value, shown, ParseExactText);
}

template <std::floating_point Real>
bool ExchangeLength(CDataExchange& exchange, int controlId, Real& value, double shown)
{
    return ExchangeParsed(exchange, controlId, value, shown, ParseLengthText);
}

// The template bodies are visible in this file alone, so other files can link to just the types
// instantiated here.
template bool ExchangeRealText(CDataExchange&, int, float&, RealTextParser);
template bool ExchangeRealText(CDataExchange&, int, double&, RealTextParser);
template bool ExchangeReal(CDataExchange&, int, float&, double);
template bool ExchangeReal(CDataExchange&, int, double&, double);
template bool ExchangeLength(CDataExchange&, int, float&, double);
template bool ExchangeLength(CDataExchange&, int, double&, double);

bool ExchangeInteger(CDataExchange& exchange, int controlId, std::int32_t& value)
{
    if (!exchange.saving) {
        exchange.controlTexts[controlId] = FormatInt(value);
        return !exchange.failed;
    }
    if (!ParseInteger(ControlText(exchange, controlId), value)) {
        Fail(exchange, MessageText(kMsgEnterInteger));
        return false;
    }
    return true;
}

void ReportInvalidValue(CDataExchange& exchange, int messageId, double value)
{
    // The value is shown as given; a length must already be in the current unit.
    Fail(exchange, InsertValue(messageId, ValueText(value)));
}

bool ExchangePositiveLength(CDataExchange& exchange, int controlId, double& millimetres, bool check)
{
    // Dividing by the unit factor turns millimetres into the shown unit: with a factor of 25.4,
    // 50.8 is shown as 2.
    if (!ExchangeLength(exchange, controlId, millimetres, millimetres / CurrentUnitFactor()))
        return false;
    if (check && exchange.saving && !(millimetres > 0)) {
        ReportInvalidValue(exchange, kMsgEnterGreaterThan, 0.0);
        return false;
    }
    return true;
}

bool ExchangeLengthAtLeast(CDataExchange& exchange, int controlId, double& millimetres,
                           double minimum, bool check)
{
    if (!ExchangeLength(exchange, controlId, millimetres, millimetres / CurrentUnitFactor()))
        return false;
    // The comparison is in millimetres and a length equal to the minimum passes; just the number
    // in the message is converted.
    if (check && exchange.saving && millimetres < minimum) {
        ReportInvalidValue(exchange, kMsgEnterAtLeast, minimum / CurrentUnitFactor());
        return false;
    }
    return true;
}
