#pragma once
#include <concepts>
#include <cstdint>
#include <map>
#include <string_view>

#include "Platform/CString.h"

// One exchange between a dialog's controls and the values behind them. Saving
// reads the controls' texts into values; loading writes values into them. An
// exchange that fails keeps the message the user was shown, and the dialog
// stays open. A control without a text reads as the empty text. Owned by the
// dialog for the length of one exchange, on the dialog's thread.
struct CDataExchange
{
    bool saving = false;
    std::map<int, CString> controlTexts;  // by control id
    bool failed = false;
    CString message;  // shown when the exchange failed
};

// Answers whether the text was read as a number, into value.
using RealTextParser = bool (*)(std::string_view text, double& value);

// The real exchanges answer false when the exchange has failed. Real stands
// for the member's storage: a float or a double.
template <std::floating_point Real>
bool ExchangeRealText(CDataExchange& exchange, int controlId, Real& value, RealTextParser parser);
// Saving reads a plain number between blanks; loading shows shown with the
// edit decimals, trailing zeros trimmed.
template <std::floating_point Real>
bool ExchangeReal(CDataExchange& exchange, int controlId, Real& value, double shown);
// As ExchangeReal, with a unit word allowed after the number; value is in
// millimetres, shown in the current unit.
template <std::floating_point Real>
bool ExchangeLength(CDataExchange& exchange, int controlId, Real& value, double shown);

// The framework's integer exchange: saving reads a whole decimal integer
// between blanks (message "Please enter an integer." otherwise); loading
// shows the value.
bool ExchangeInteger(CDataExchange& exchange, int controlId, std::int32_t& value);

// Fails the exchange with the message, whose "%1" receives the value.
void ReportInvalidValue(CDataExchange& exchange, int messageId, double value);
// With check, a saved length must be above 0.
bool ExchangePositiveLength(CDataExchange& exchange, int controlId, double& millimetres,
                            bool check);
// With check, a saved length must not be below minimum (millimetres).
bool ExchangeLengthAtLeast(CDataExchange& exchange, int controlId, double& millimetres,
                           double minimum, bool check);
