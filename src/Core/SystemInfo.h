#pragma once
#include <string_view>

#include "Platform/CString.h"

// Facts about the user and the system; any thread may call these.

// The full name of the logged-on user from the local account database, or
// the empty text.
CString GetUserFullName();

// The system's text for an error number (errno), or the empty text.
CString SystemErrorMessage(int code);
// Tells the user the system's text for an error number. The library shows
// no boxes: the text becomes an error line of the calling thread's log.
void ShowSystemErrorMessage(int code);

// The class of the Windows version the library runs on; 0 when it is not
// Windows NT, as here.
int GetWindowsVersionClass();

// Whether a user-interface language code is one of those the product ships
// ("CHS", "DEU", "ENG", ..., or the empty code), with regard to case.
bool IsSupportedLanguageCode(std::string_view code);
