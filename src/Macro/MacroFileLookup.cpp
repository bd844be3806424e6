/*
 * Turns a macro name into a readable path, trying the search path first and the chooser last. The
 * localized lookup runs the plain one for each language form, and the names passed in are
 * rewritten to tell the caller what was found or tried.
 */
#include "Macro/MacroFileLookup.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Macro/MacroSource.h"

namespace {
class CNoMacroFileChooser : public IMacroFileChooser
{
public:
    bool ChooseMacroFile(CString&) override { return false; }
};

bool IsReadable(const CString& path)
{
    return ::access(path.c_str(), R_OK) == 0;
}
}  // namespace

bool LocateMacroFile(CString& name)
{
    // The search works on a copy, so a miss leaves name as given: "tool" is searched as
    // "tool.mco", and if that fails "tool" itself is tested.
    CString wanted = name;
    if (!std::filesystem::path(wanted).has_extension())
        wanted += ".mco";
    if (const std::optional<CString> found =
            SearchPathList(wanted, CProgramSettings::Instance().MacroSearchPath()))
        name = *found;
    return IsReadable(name);
}

IMacroFileChooser& NoMacroFileChooser()
{
    static CNoMacroFileChooser chooser;
    return chooser;
}

bool LocateMacroFileOrAsk(CString& name, IMacroFileChooser& chooser)
{
    if (LocateMacroFile(name))
        return true;
    // A copy, so that a cancelled choice cannot alter name.
    CString chosen = name;
    if (!chooser.ChooseMacroFile(chosen))
        return false;
    name = chosen;
    return IsReadable(name);
}

std::vector<CString> LocalizedNames(const CString& pattern, std::string_view locale)
{
    // Without an underscore find gives npos and substr keeps the whole text: "de_AT" gives "de",
    // "de" stays "de".
    const std::string_view language = locale.substr(0, locale.find('_'));
    return {FormatWithLanguage(locale, pattern), FormatWithLanguage(language, pattern),
            FormatWithLanguage("", pattern)};
}

bool LocateLocalizedMacroFile(CString& pattern, IMacroFileChooser& chooser)
{
    const std::vector<CString> names = LocalizedNames(pattern, UserDefaultLocale());
    // Stops before the last name, which goes through the chooser below, so the user is asked at
    // most once.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        CString name = names[i];
        if (LocateMacroFile(name)) {
            pattern = name;
            return true;
        }
    }
    pattern = names.back();
    return LocateMacroFileOrAsk(pattern, chooser);
}

CString QuoteMacroString(const CString& text)
{
    CString quoted = "\"";
    for (const char c : text) {
        switch (c) {
        // A backslash is doubled so that it cannot join the next character as an escape.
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
