// The message box, input box and date built-ins. The boxes go through the
// user-interface service, which a host with a user provides; dates and times
// are written for the user's locale.
#include "Builtins/BuiltinFamilies.h"

#include <clocale>
#include <cmath>
#include <ctime>
#include <locale.h>

#include "Core/DecimalSettings.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Macro/SystemFunctionTable.h"
#include "plans/Framework/UserInterfaceService.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
// The edit control of the real input box holds no more than this.
constexpr std::size_t kRealTextLength = 45;  // characters
// The date and time texts are formatted into a buffer of this size; a text
// that does not fit is the empty text.
constexpr std::size_t kDateTextCapacity = 256;  // characters

void MessageBoxBuiltin(CMacroRuntimeContext& context, MList* result)
{
    const CString text = context.GetStringArgument(0);
    const std::int32_t style = context.GetIntArgument(1);
    SetSingleValue<IntList>(result,
                            UserInterfaceService().MessageBox(context.Database(), text, style));
}

void InputBox(CMacroRuntimeContext& context, MList* result)
{
    const CString caption = context.GetStringArgument(0);
    const CString prompt = context.GetStringArgument(1);
    const CString fallback = context.GetStringArgument(2);
    const std::optional<CString> entered =
        UserInterfaceService().InputText(context.Database(), caption, prompt, fallback);
    SetSingleValue<StringList>(result, entered.value_or(fallback));
}

// A box closed with OK over text that is no number is shown the number prompt
// and asked again with that text, as the dialog would stay open.
void InputReal(CMacroRuntimeContext& context, MList* result)
{
    const CString caption = context.GetStringArgument(0);
    const CString prompt = context.GetStringArgument(1);
    const double fallback = context.GetRealArgument(2);
    CString text = FormatReal(fallback, DecimalPlaces.load(), false, DecimalSymbol, true, false);
    IUserInterfaceService& service = UserInterfaceService();
    for (;;) {
        const std::optional<CString> entered =
            service.InputText(context.Database(), caption, prompt, text);
        if (!entered) {
            SetSingleValue<RealList>(result, fallback);
            return;
        }
        text = entered->substr(0, kRealTextLength);
        double value = 0.0;
        if (ParseRealExact(text, value) && std::isfinite(value)) {
            SetSingleValue<RealList>(result, value);
            return;
        }
        service.MessageBox(context.Database(), MessageText(kMsgEnterNumber), kMessageBoxOkOnly);
    }
}

// The local time in the user's locale with a strftime pattern.
CString FormatLocalTime(const char* pattern)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!userLocale)
        userLocale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    char buffer[kDateTextCapacity];
    const std::size_t length = strftime_l(buffer, sizeof buffer, pattern, &local, userLocale);
    freelocale(userLocale);
    return CString(buffer, length);
}

// The long date: day of the month, the month's name and the year.
void GetCurrentDate(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<StringList>(result, FormatLocalTime("%d %B %Y"));
}

// The locale's own time format, without the user's overrides.
void GetCurrentTime(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<StringList>(result, FormatLocalTime("%X"));
}

const SSystemFunctionBinding kDialogBuiltins[] = {
    {"MessageBox", MessageBoxBuiltin, nullptr},  {"InputBox", InputBox, nullptr},
    {"InputReal", InputReal, nullptr},           {"GetCurrentDate", GetCurrentDate, nullptr},
    {"GetCurrentTime", GetCurrentTime, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> DialogBuiltinBindings()
{
    return kDialogBuiltins;
}
