#include "Macro/MacroFileLookup.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "Macro/MacroSource.h"

bool LocateMacroFile(CString& name, const CString& folders)
{
    CString wanted = name;
    if (!std::filesystem::path(wanted).has_extension())
        wanted += ".mco";
    if (const std::optional<CString> found = SearchPathList(wanted, folders))
        name = *found;
    return ::access(name.c_str(), R_OK) == 0;
}

CString QuoteMacroString(const CString& text)
{
    CString quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\':
            quoted += "\\\\";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}
