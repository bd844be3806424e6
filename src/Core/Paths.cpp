/*
 * Splits, joins and resolves file paths, and picks language-dependent files. The splitters all cut
 * at the positions found by NameStart and ExtensionStart, so folder and name, or stem and
 * extension, always add up to the whole path. Questions about the disk, the loaded modules and the
 * environment go to the system afresh on each call, and most failures come back as an empty text.
 * The one state kept here is the test folder, which a mutex guards and which GetExecutableFolder
 * consults before asking the system.
 */
#include "Core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <strings.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/ProgramSettings.h"
#include "Platform/UniqueFile.h"

namespace {
constexpr char kSeparator = '/';

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Position just after the last separator: 6 for "/data/part.igs", 0 without a separator, and the
// size when the path ends with one, which makes the name empty.
std::size_t NameStart(std::string_view path)
{
    // i stays one ahead of the character tested, so the unsigned index never goes below zero.
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i;
    return 0;
}

// Position of the extension's dot in path, or its size when it has none.
std::size_t ExtensionStart(std::string_view path)
{
    const std::size_t name = NameStart(path);
    const std::size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: in "/a.b/part" the dot is at 2 and the name
    // starts at 5, so there is no extension.
    return dot == std::string_view::npos || dot < name ? path.size() : dot;
}

bool IsAccessible(const CString& path, int mode)
{
    return ::access(path.c_str(), mode) == 0;
}

// The spelling on disk of name inside folder: the name itself when it exists,
// else the first entry (in byte order) that equals it ignoring case.
std::optional<CString> NameOnDisk(const CString& folder, const CString& name)
{
    const CString full = folder + kSeparator + name;
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an existing
    // name.
    if (::lstat(full.c_str(), &st) == 0)
        return name;
    // The empty folder stands for the root, because GetCanonicalPath returns the root as empty
    // text.
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<CString> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0)
            continue;
        // readdir promises no order, so keeping the smallest match makes the answer repeatable
        // when several entries differ only in case.
        if (!found || CString(entry->d_name) < *found)
            found = entry->d_name;
    }
    ::closedir(dir);
    return found;
}

struct SLanguageName
{
    const char* locale;  // language, or language and country
    const char* name;
};

// Three-letter language names of the user-interface languages; an entry of
// a language alone names its default country.
const SLanguageName kLanguageNames[] = {
    {"zh_CN", "CHS"}, {"zh_TW", "CHT"}, {"zh", "CHT"},    {"de_DE", "DEU"}, {"de", "DEU"},
    {"en_GB", "ENG"}, {"en_US", "ENU"}, {"en", "ENU"},    {"es_ES", "ESP"}, {"es", "ESP"},
    {"fr_FR", "FRA"}, {"fr", "FRA"},    {"it_IT", "ITA"}, {"it", "ITA"},    {"ja_JP", "JPN"},
    {"ja", "JPN"},    {"ko_KR", "KOR"}, {"ko", "KOR"},    {"pt_BR", "PTB"}, {"pt_PT", "PTG"},
    {"pt", "PTB"},    {"tr_TR", "TRK"}, {"tr", "TRK"},    {"ru_RU", "RUS"}, {"ru", "RUS"},
};

// Exact, case-sensitive match; null for an unknown locale. "de_AT" is not found here, and falling
// back to "de" is left to FindLanguageFile.
const char* LanguageName(std::string_view locale)
{
    for (const SLanguageName& entry : kLanguageNames)
        if (locale == entry.locale)
            return entry.name;
    return nullptr;
}

// Works in a single pass, so a "%s" inside the inserted text is not replaced again. "%%" gives one
// "%", and a "%" before anything else or at the end is copied as it is: "5%%_%s" with "ENG" gives
// "5%_ENG".
CString Substitute(std::string_view pattern, std::string_view text)
{
    CString out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == 's') {
                out += text;
                ++i;
                continue;
            }
            if (pattern[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}
}  // namespace

CString GetFolderOfPath(std::string_view path)
{
    return CString(path.substr(0, NameStart(path)));
}

CString GetFileName(std::string_view path)
{
    return CString(path.substr(NameStart(path)));
}

CString GetExtension(std::string_view path)
{
    return CString(path.substr(ExtensionStart(path)));
}

CString RemoveExtension(std::string_view path)
{
    return CString(path.substr(0, ExtensionStart(path)));
}

CString ReplaceExtension(std::string_view path, std::string_view extension)
{
    return RemoveExtension(path) + CString(extension);
}

CString AppendBackslash(std::string_view text)
{
    return CString(text) + kSeparator;
}

CString JoinPath(std::string_view folder, std::string_view name)
{
    // This check must come first, since back() below needs a text that is not empty.
    if (folder.empty())
        ThrowSourceLocationException(kMsgBadInputData);
    CString out(folder);
    if (!IsSeparator(out.back()))
        out += kSeparator;
    return out + CString(name);
}

// stat follows links, so a link counts only when its target exists; a folder counts too.
bool FileExists(std::string_view path)
{
    struct stat st;
    return ::stat(CString(path).c_str(), &st) == 0;
}

// Recurses on the folder part first, so each name is looked up in a folder whose spelling is
// already settled. The recursion ends at the root, which becomes empty once its separator is
// removed.
CString GetCanonicalPath(std::string_view path)
{
    if (!path.empty() && IsSeparator(path.back()))
        path.remove_suffix(1);
    if (path.empty())
        return {};
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return CString(path);  // a server share keeps its spelling
    const std::size_t nameStart = NameStart(path);
    const CString name(path.substr(nameStart));
    const CString prefix = nameStart > 0 ? GetCanonicalPath(path.substr(0, nameStart)) : CString();
    // The name is empty when separators are doubled, as in "/a//b"; the inner call has already
    // dealt with what precedes them.
    if (name.empty())
        return prefix;
    const std::optional<CString> onDisk = NameOnDisk(prefix, name);
    // After a missing component is dropped, the next one is looked up in the folder above it.
    return onDisk ? prefix + kSeparator + *onDisk : prefix;
}

CString GetModuleFilePath(const void* address)
{
    if (!address)
        return GetExecutablePath();
    Dl_info info;
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    // The main program answers with the name it was started by, which may be
    // relative to a folder the process has left since.
    Dl_info main;
    // AT_ENTRY is the entry point of the main program, so an equal load base means that address
    // lies in the program and not in a shared library.
    if (::dladdr(reinterpret_cast<void*>(::getauxval(AT_ENTRY)), &main) != 0 &&
        main.dli_fbase == info.dli_fbase)
        return GetExecutablePath();
    if (!*info.dli_fname)
        return {};
    std::error_code error;
    // Resolves links and relative names against the current folder; if that fails, the loader's
    // own spelling is returned.
    const auto full = std::filesystem::canonical(info.dli_fname, error);
    return error ? CString(info.dli_fname) : full.string();
}

CString GetModuleFolder(const void* address)
{
    return GetFolderOfPath(GetModuleFilePath(address));
}

CString GetExecutablePath()
{
    std::error_code error;
    // The kernel keeps this link to the running program, so the answer does not depend on how the
    // program was started or on the current folder.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? CString() : path.string();
}

namespace {
struct SExecutableFolderForTests
{
    std::mutex lock;
    // Empty means that no test folder is set. Read and write it only with the lock held.
    CString folder;
};

// Never destroyed: the library's unload may still ask for the folder.
SExecutableFolderForTests& ExecutableFolderForTests()
{
    static auto* const value = new SExecutableFolderForTests();
    return *value;
}
}  // namespace

CString GetExecutableFolder()
{
    {
        // The inner block releases the lock before the system is asked for the executable.
        SExecutableFolderForTests& forTests = ExecutableFolderForTests();
        const std::lock_guard<std::mutex> lock(forTests.lock);
        if (!forTests.folder.empty())
            return forTests.folder;
    }
    return GetFolderOfPath(GetExecutablePath());
}

void SetExecutableFolderForTests(std::string_view folder)
{
    SExecutableFolderForTests& forTests = ExecutableFolderForTests();
    const std::lock_guard<std::mutex> lock(forTests.lock);
    forTests.folder = CString(folder);
}

CString GetCurrentFolder()
{
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? CString() : path.string();
}

void SetCurrentFolder(std::string_view folder)
{
    // A failed change is ignored and leaves the current folder as it was. The current folder
    // belongs to the whole process, so other threads see the change too.
    [[maybe_unused]] const int ignored = ::chdir(CString(folder).c_str());
}

CString MakeTempFileName(std::string_view folder, std::string_view prefix)
{
    CString where(folder);
    if (where.empty())
        where = CProgramSettings::Instance().GetTemporaryFilesFolder();
    if (where.empty())
        return {};
    CUniqueFile file;
    // substr accepts a prefix shorter than three characters and passes it on whole.
    if (!file.Create(where, prefix.substr(0, 3), ".tmp"))
        return {};
    return file.Path();
}

CString UserDefaultLocale()
{
    // The order is the usual precedence of these variables, and one set to empty text counts as
    // unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        CString locale(value);
        // Cuts off the encoding and modifier: "de_DE.UTF-8" becomes "de_DE", the form the language
        // table uses.
        locale = locale.substr(0, locale.find_first_of(".@"));
        return locale;
    }
    return {};
}

CString FormatWithLanguage(std::string_view locale, std::string_view pattern)
{
    const char* name = LanguageName(locale);
    return Substitute(pattern, name ? name : "");
}

CString FindLanguageFile(std::string_view pattern, std::string_view locale)
{
    // Without "_" find gives npos and the whole locale is taken. For "en_GB" the candidates are
    // "en_GB" (ENG), then "en" (ENU).
    const CString language(locale.substr(0, locale.find('_')));
    for (const std::string_view candidate : {locale, std::string_view(language)}) {
        // An unknown candidate would format to the same path as the final fallback, so it is
        // skipped.
        if (!LanguageName(candidate))
            continue;
        const CString path = FormatWithLanguage(candidate, pattern);
        if (IsAccessible(path, R_OK))
            return path;
    }
    return Substitute(pattern, "");
}
