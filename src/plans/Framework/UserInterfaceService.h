#pragma once
#include <optional>
#include <vector>

#include "Platform/CString.h"

class CEntityDatabase;

// Windows message-box styles and button identifiers, as macros pass and
// expect them.
inline constexpr int kMessageBoxButtonsMask = 0x0F;
inline constexpr int kMessageBoxDefaultButtonMask = 0x300;
inline constexpr int kMessageBoxOkOnly = 0;  // style: one OK button
inline constexpr int kMessageBoxOk = 1;
inline constexpr int kMessageBoxCancel = 2;
inline constexpr int kMessageBoxAbort = 3;
inline constexpr int kMessageBoxRetry = 4;
inline constexpr int kMessageBoxIgnore = 5;
inline constexpr int kMessageBoxYes = 6;
inline constexpr int kMessageBoxNo = 7;
inline constexpr int kMessageBoxTryAgain = 10;
inline constexpr int kMessageBoxContinue = 11;

// The person at the screen, as the dialog built-ins reach them. A host with a
// user provides one; the library's own answers as an unattended host would.
// Called on the thread that runs the macro, which waits for the answer.
class IUserInterfaceService
{
public:
    virtual ~IUserInterfaceService() = default;
    // The identifier of the button that closed the box. database is the
    // asking run's, for a log; it may be null.
    virtual int MessageBox(const CEntityDatabase* database, const CString& text, int style) = 0;
    // The edited text when the box was closed with OK, none otherwise.
    virtual std::optional<CString> InputText(const CEntityDatabase* database,
                                             const CString& caption, const CString& prompt,
                                             const CString& text) = 0;
    // Which models of a file to read, as 0-based rows of names (in file
    // order); none for Cancel, an empty list when no row was chosen. Asked
    // with no reader lock held. Nobody there: the first row, the names left
    // out going to the log.
    virtual std::optional<std::vector<int>> ChooseModels(const CEntityDatabase* database,
                                                         const std::vector<CString>& names);
};

// The button a style preselects: its default-button bits within its button
// set, the first button when they name none of the set.
int DefaultMessageBoxButton(int style);

// The host's service, or the unattended one. The host sets its service before
// it runs macros and takes it away (null) before the service goes.
IUserInterfaceService& UserInterfaceService();
void SetUserInterfaceService(IUserInterfaceService* service);
// Whether a host with a user has set its service.
bool HasHostUserInterface();
