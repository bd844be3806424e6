#include "Core/SystemInfo.h"

#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"

namespace {
const char* const kLanguageCodes[] = {"CHS", "CHT", "DEU", "ENG", "ESP", "FRA", "ITA",
                                      "JPN", "KOR", "PTB", "TRK", "RUS", ""};
}  // namespace

CString GetUserFullName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_gecos)
        return {};
    // The account's comment field holds the full name before its first comma.
    const CString gecos = found->pw_gecos;
    return gecos.substr(0, gecos.find(','));
}

CString SystemErrorMessage(int code)
{
    char buffer[512];
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return text ? text : "";
}

void ShowSystemErrorMessage(int code)
{
    CLogFilePtr(kLogError, GetThreadLogContext()).AppendString(SystemErrorMessage(code));
}

int GetWindowsVersionClass()
{
    return 0;
}

bool IsSupportedLanguageCode(std::string_view code)
{
    for (const char* supported : kLanguageCodes)
        if (code == supported)
            return true;
    return false;
}
