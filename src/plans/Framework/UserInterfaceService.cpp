/*
 * Routes the questions of running macros to the host's service or, when none is set, to a built-in
 * one that logs each question and answers at once. UserInterfaceService makes that choice anew at
 * every call, from one atomic pointer. DefaultMessageBoxButton works out the unattended reply to a
 * message box from the style alone.
 */
#include "plans/Framework/UserInterfaceService.h"

#include <array>
#include <atomic>
#include <vector>

#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"

namespace {
// The buttons of each button set, left to right.
const std::array<std::vector<int>, 7> kButtonSets = {{
    {kMessageBoxOk},
    {kMessageBoxOk, kMessageBoxCancel},
    {kMessageBoxAbort, kMessageBoxRetry, kMessageBoxIgnore},
    {kMessageBoxYes, kMessageBoxNo, kMessageBoxCancel},
    {kMessageBoxYes, kMessageBoxNo},
    {kMessageBoxRetry, kMessageBoxCancel},
    {kMessageBoxCancel, kMessageBoxTryAgain, kMessageBoxContinue},
}};

// Nobody is there to answer: the preselected button and the text offered.
// What was shown goes to the run's log, so that its record says what it
// would have asked.
class CUnattendedUserInterface : public IUserInterfaceService
{
public:
    int MessageBox(const CEntityDatabase* database, const CString& text, int style) override
    {
        CLogFilePtr(kLogInformation, database).AppendText("Message box: ").AppendString(text);
        return DefaultMessageBoxButton(style);
    }

    std::optional<CString> InputText(const CEntityDatabase* database, const CString& caption,
                                     const CString& prompt, const CString& text) override
    {
        CLogFilePtr(kLogInformation, database)
            .AppendText("Input box: ")
            .AppendString(caption)
            .AppendText(": ")
            .AppendString(prompt)
            .AppendText(" ")
            .AppendString(text);
        // The same answer as for a box closed without OK: the offered text is logged but not
        // returned.
        return std::nullopt;
    }
};

CUnattendedUserInterface g_unattended;
std::atomic<IUserInterfaceService*> g_hostService{nullptr};
}  // namespace

std::optional<std::vector<int>>
IUserInterfaceService::ChooseModels(const CEntityDatabase* database,
                                    const std::vector<CString>& names)
{
    // With one name or none nothing is logged, and row 0 is the answer even for an empty list. A
    // host service that does not override this behaves the same.
    if (names.size() > 1) {
        CString left;
        for (std::size_t i = 1; i < names.size(); ++i)
            left += (i > 1 ? ", " : "") + names[i];
        CLogFilePtr(kLogWarning, database)
            .AppendText("CATIA Models: only the first model is read; not read: ")
            .AppendString(left);
    }
    return std::vector<int>{0};
}

int DefaultMessageBoxButton(int style)
{
    // Style 0x103 selects set 3 and button index 1, which is No. Style 0x304 asks for index 3 of
    // the two buttons in set 4 and falls back to Yes. A set number from 7 to 15 is treated as set
    // 0.
    const auto set = static_cast<std::size_t>(style & kMessageBoxButtonsMask);
    const std::vector<int>& buttons = set < kButtonSets.size() ? kButtonSets[set] : kButtonSets[0];
    const auto preselected = static_cast<std::size_t>((style & kMessageBoxDefaultButtonMask) >> 8);
    return preselected < buttons.size() ? buttons[preselected] : buttons.front();
}

IUserInterfaceService& UserInterfaceService()
{
    // Loaded once, so the null test and the dereference see the same pointer even if the host
    // changes it in between.
    IUserInterfaceService* host = g_hostService.load();
    return host ? *host : g_unattended;
}

bool HasHostUserInterface()
{
    return g_hostService.load() != nullptr;
}

void SetUserInterfaceService(IUserInterfaceService* service)
{
    // Only the pointer is kept; the service stays the host's to destroy.
    g_hostService.store(service);
}
