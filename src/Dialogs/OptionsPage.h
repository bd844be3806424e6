#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "Core/DataExchange.h"
#include "Platform/CString.h"

class CRegistrySettings;

// What the option pages ask of the application around them. The library has
// no main window: the host installs these, and a missing one does nothing.
struct SOptionsHost
{
    // Sends the main window a message and waits until it is handled.
    std::function<void(std::uint32_t message)> sendToMainWindow;
    // The application re-reads its mouse settings.
    std::function<void()> reloadMouseSettings;
    // Every graphics view re-reads its view settings and redraws.
    std::function<void()> applyOptionsToViews;
    // Whether the key (a virtual-key code) is held down now.
    std::function<bool(std::int32_t virtualKey)> isKeyDown;
};

void SetOptionsHost(SOptionsHost host);
const SOptionsHost& OptionsHost();

// The application's settings-changed message (WM_APP + 3).
inline constexpr std::uint32_t kMsgSettingsChanged = 0x8003;
void NotifySettingsChanged();

// A page of a settings sheet as data: it loads its settings when built,
// exchanges its members with the control texts (text in, message out) and
// writes its settings on apply. Check boxes, combo and radio indices are
// members that a binding sets directly; edits go through the exchange. One
// thread, the user interface's.
class COptionsPage
{
public:
    virtual ~COptionsPage() = default;
    COptionsPage(const COptionsPage&) = delete;
    COptionsPage& operator=(const COptionsPage&) = delete;

    virtual CString Caption() const = 0;
    // Binds members and control texts; range checks run in both directions.
    // The base has no edits.
    virtual bool DoDataExchange(CDataExchange& exchange);
    // Reads the controls first: a page whose exchange fails writes nothing
    // and keeps the message; one that passes writes its settings. A write
    // whose failure the page must not hide fails the apply with the message
    // naming the settings file.
    bool OnApply(CDataExchange& controls);
    // The controls' texts as the page shows them now.
    CDataExchange Shown();

    // Whether the page was shown at least once; the sheet applies only those.
    bool WasShown() const { return m_shown; }
    void MarkShown() { m_shown = true; }

protected:
    COptionsPage() = default;
    // Answers false, with the message in exchange, for a write the user must
    // hear of.
    virtual bool WriteSettings(CDataExchange& exchange) = 0;

private:
    bool m_shown = false;
};

// Range checks of the option pages on a shown value: each fails the exchange
// with message 68, 70 or 71, "%1" the bound in the current decimals.
bool CheckGreaterThan(CDataExchange& exchange, double shown, double bound);
bool CheckAtLeast(CDataExchange& exchange, double shown, double bound);
bool CheckAtMost(CDataExchange& exchange, double shown, double bound);

// A distance member (millimetres) on an edit, shown in the current unit.
bool ExchangeDistance(CDataExchange& exchange, int controlId, double& millimetres);
// A plain real member on an edit.
bool ExchangePlainReal(CDataExchange& exchange, int controlId, double& value);
// A text member on an edit.
void ExchangeText(CDataExchange& exchange, int controlId, CString& text);

// Fails the exchange with the message that names the settings file of the
// hive, and answers false, unless written.
bool ReportSettingsWrite(CDataExchange& exchange, bool written, bool machineHive);

// A path the user typed, checked as data: not empty, no control characters,
// and absolute. The message is set when it is refused.
bool CheckTypedPath(CDataExchange& exchange, const CString& path);
