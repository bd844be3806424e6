#pragma once
#include <string_view>

#include "Platform/CString.h"

// The title of the library's application object: the product's display name,
// chosen by the program that loaded the library, a blank and the version.
CString GetApplicationTitle();
CString GetProductDisplayName();
// The display name for a host executable's path.
CString ProductDisplayNameOf(std::string_view executablePath);
