/*
 * Carries what the option pages share: the installed host callbacks, the apply sequence, and
 * helpers that move a value between a member and a control's text and check it. Apply sets the
 * exchange to saving, runs the page's DoDataExchange and goes on to WriteSettings when that
 * passes. The checks report a refusal in the exchange and answer false, so a page can chain them
 * with && and stop at the first one.
 */
#include "Dialogs/OptionsPage.h"

#include <utility>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/SettingsStore.h"
#include "Dialogs/DialogsMessages.h"

namespace {
SOptionsHost& HostSlot()
{
    static SOptionsHost host;
    return host;
}

CString TextOf(const CDataExchange& exchange, int controlId)
{
    // A control without a text reads as empty, and find adds no entry for it.
    const auto found = exchange.controlTexts.find(controlId);
    return found == exchange.controlTexts.end() ? CString() : found->second;
}
}  // namespace

void SetOptionsHost(SOptionsHost host)
{
    HostSlot() = std::move(host);
}

const SOptionsHost& OptionsHost()
{
    return HostSlot();
}

void NotifySettingsChanged()
{
    if (OptionsHost().sendToMainWindow)
        OptionsHost().sendToMainWindow(kMsgSettingsChanged);
}

bool COptionsPage::DoDataExchange(CDataExchange& exchange)
{
    return !exchange.failed;
}

bool COptionsPage::OnApply(CDataExchange& controls)
{
    // Validating before writing: a refused value must never reach the
    // settings files.
    controls.saving = true;
    // Clears a refusal left from an earlier try, which the base DoDataExchange would otherwise
    // answer again.
    controls.failed = false;
    if (!DoDataExchange(controls))
        return false;
    return WriteSettings(controls);
}

CDataExchange COptionsPage::Shown()
{
    CDataExchange exchange;
    DoDataExchange(exchange);
    return exchange;
}

bool CheckGreaterThan(CDataExchange& exchange, double shown, double bound)
{
    // The bound itself is refused: with bound 0, 0 fails and 0.01 passes. NaN fails here and in
    // the two checks below, as its comparisons are false.
    if (shown > bound)
        return true;
    ReportInvalidValue(exchange, kMsgEnterGreaterThan, bound);
    return false;
}

bool CheckAtLeast(CDataExchange& exchange, double shown, double bound)
{
    if (shown >= bound)
        return true;
    ReportInvalidValue(exchange, kMsgEnterAtLeast, bound);
    return false;
}

bool CheckAtMost(CDataExchange& exchange, double shown, double bound)
{
    if (shown <= bound)
        return true;
    ReportInvalidValue(exchange, kMsgEnterAtMost, bound);
    return false;
}

bool ExchangeDistance(CDataExchange& exchange, int controlId, double& millimetres)
{
    // The member stays in millimetres, the edit in the current unit: with a factor of 25.4, 50.8
    // is shown as 2.
    return ExchangeLength(exchange, controlId, millimetres, millimetres / CurrentUnitFactor());
}

bool ExchangePlainReal(CDataExchange& exchange, int controlId, double& value)
{
    return ExchangeReal(exchange, controlId, value, value);
}

void ExchangeText(CDataExchange& exchange, int controlId, CString& text)
{
    if (exchange.saving)
        text = TextOf(exchange, controlId);
    else
        exchange.controlTexts[controlId] = text;
}

bool ReportSettingsWrite(CDataExchange& exchange, bool written, bool machineHive)
{
    if (written)
        return true;
    const CString file =
        SettingsFilePath(machineHive ? ESettingsHive::machine : ESettingsHive::user);
    exchange.failed = true;
    exchange.message = MessageText(kMsgSettingsFileNotWritten, file.c_str());
    return false;
}

bool CheckTypedPath(CDataExchange& exchange, const CString& path)
{
    bool usable = !path.empty() && path.front() == '/';
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and being
    // refused where char is signed.
    for (const char c : path)
        usable = usable && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (usable)
        return true;
    exchange.failed = true;
    exchange.message = MessageText(kMsgPathRefused, path.c_str());
    return false;
}
