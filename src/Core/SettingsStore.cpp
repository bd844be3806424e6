/*
 * Keeps registry-style keys and typed values in text files, one per hive. A read parses the whole
 * file afresh and searches the result; no hive is cached. A change takes WriteLock, loads the
 * hive, edits it in memory and stores all of it through CSafeFileReplace, so a reader, which takes
 * no lock, finds the old file or the new one. Lines that do not parse are passed over by reads but
 * make a change return false. Paths go through NormalKeyPath, and paths and names compare without
 * regard to case.
 */
#include "Core/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/SafeFileReplace.h"
#include "Core/SettingsMessages.h"
#include "Core/ThreadDatabase.h"

namespace {
// data holds the raw bytes of the value: text for a string, four bytes, lowest first, for a dword.
struct SEntry
{
    CString name;
    SSettingsValue value;
};

// path is in the form NormalKeyPath gives. A file may hold the same key twice: FindKey then sees
// the first, while ReadSettingsKey gathers the values of both.
struct SKey
{
    CString path;
    std::vector<SEntry> entries;
};

using Hive = std::vector<SKey>;

// Never destroyed: the library's unload writes settings after the static
// objects of this file may be gone.
std::mutex& WriteLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// The sizes are compared first, so the bounded compare reads neither view past its end.
bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Key paths from settings text may use either separator and stray ones.
CString NormalKeyPath(std::string_view path)
{
    CString out;
    for (char c : path) {
        if (c == '/')
            c = '\\';
        // Drops a leading separator and all but one of a run, so the loop below has one trailing
        // separator at most to remove: "/a//b/" becomes "a\b".
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

// The way out of the parser for a line that does not read: ParseHive catches it and goes on with
// the next.
[[noreturn]] void BadSettings()
{
    ThrowSourceLocationException(kMsgBadInputData);
}

// Reads a quoted string starting at text[at] == '"'; at ends after the quote.
CString ReadQuoted(std::string_view text, std::size_t& at)
{
    CString out;
    for (++at; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            ++at;
            return out;
        }
        // The escapes are the four WriteQuoted makes; another letter, or a backslash at the end,
        // makes the line unreadable.
        if (c == '\\') {
            if (++at >= text.size())
                break;
            c = text[at];
            if (c == 'n')
                c = '\n';
            else if (c == 'r')
                c = '\r';
            else if (c != '\\' && c != '"')
                BadSettings();
        }
        out += c;
    }
    BadSettings();
}

void WriteQuoted(std::ostream& out, std::string_view text)
{
    out << '"';
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out << '\\' << c;
        else if (c == '\n')
            out << "\\n";
        else if (c == '\r')
            out << "\\r";
        else
            out << c;
    }
    out << '"';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A quote, dword: or hex: tells the type, and the value must fill the rest of the line; a blank
// after the closing quote is already an error.
SSettingsValue ParseValue(std::string_view text)
{
    SSettingsValue value;
    if (!text.empty() && text[0] == '"') {
        std::size_t at = 0;
        value.type = kRegSz;
        value.data = ReadQuoted(text, at);
        if (at != text.size())
            BadSettings();
        return value;
    }
    if (text.starts_with("dword:")) {
        text.remove_prefix(6);
        // Eight digits are exactly 32 bits, so word cannot overflow.
        if (text.size() != 8)
            BadSettings();
        std::uint32_t word = 0;
        for (const char c : text) {
            const int digit = HexDigit(c);
            if (digit < 0)
                BadSettings();
            word = word * 16 + static_cast<std::uint32_t>(digit);
        }
        value.type = kRegDword;
        // Lowest byte first, whatever the machine: dword:00000102 becomes the bytes 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            value.data += static_cast<char>((word >> (8 * i)) & 0xFF);
        return value;
    }
    if (text.starts_with("hex:")) {
        text.remove_prefix(4);
        value.type = kRegBinary;
        // Each step takes two digits and the comma after them: 0a,ff is read at 0 and 3. No digits
        // give an empty value, and a comma at the very end is accepted.
        for (std::size_t at = 0; at < text.size(); at += 3) {
            if (at + 2 > text.size() || (at + 2 < text.size() && text[at + 2] != ','))
                BadSettings();
            const int high = HexDigit(text[at]);
            const int low = HexDigit(text[at + 1]);
            if (high < 0 || low < 0)
                BadSettings();
            value.data += static_cast<char>(high * 16 + low);
        }
        return value;
    }
    BadSettings();
}

// A dword whose data is not four bytes long is written as hex:, as other types are, and so reads
// back as kRegBinary.
void WriteValue(std::ostream& out, const SSettingsValue& value)
{
    char digits[16];
    if (value.type == kRegSz) {
        WriteQuoted(out, value.data);
    } else if (value.type == kRegDword && value.data.size() == 4) {
        std::uint32_t word = 0;
        for (int i = 3; i >= 0; --i)
            word = word * 256 + static_cast<unsigned char>(value.data[i]);
        std::snprintf(digits, sizeof digits, "%08x", word);
        out << "dword:" << digits;
    } else {
        // Binary, and any other type, keeps its bytes.
        out << "hex:";
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            // Without the cast a byte from 80 up could be negative and print as ffffff80.
            std::snprintf(digits, sizeof digits, "%s%02x", i ? "," : "",
                          static_cast<unsigned char>(value.data[i]));
            out << digits;
        }
    }
}

// The text that tells a line of a settings file that cannot be read, when
// it was not told before: every read of a setting loads the file anew, and
// the log may read settings itself while it writes the line.
std::optional<CString> FirstTelling(const CString& path, int number, const std::string& line)
{
    static std::mutex& lock = *new std::mutex;
    static auto& told = *new std::vector<std::string>;
    // The text is part of the key, so a line that is edited or moves to another number is told
    // again.
    const std::string key = path + '\n' + std::to_string(number) + '\n' + line;
    {
        std::lock_guard guard(lock);
        if (std::find(told.begin(), told.end(), key) != told.end())
            return std::nullopt;
        // Recorded before anything is logged, and the lock is released right after: a settings
        // read made by the log finds the line already told and neither recurses nor waits on the
        // lock.
        told.push_back(key);
    }
    constexpr std::size_t kShownColumns = 80;
    const std::string shown =
        line.size() > kShownColumns ? line.substr(0, kShownColumns) + "..." : line;
    return MessageText(kMsgSettingsLineUnreadable, path.c_str(), number, shown.c_str());
}

// Into problems when given, else into the calling thread's log; a thread
// without a log (the host's) would drop the line, so it is left to the
// first read that has one.
void TellUnreadableLine(const CString& path, int number, const std::string& line,
                        std::vector<CString>* problems)
{
    const ILogContext* const context = GetThreadLogContext();
    // Must come before FirstTelling, which would mark the line as told though it reached no log.
    if (!problems && !context)
        return;
    const std::optional<CString> text = FirstTelling(path, number, line);
    if (!text)
        return;
    if (problems)
        problems->push_back(*text);
    else
        CLogFilePtr(kLogWarning, context).AppendString(*text);
}

// The keys and values of the lines that read. A line that does not is passed
// over, with the values under it when it is a key's line, and told; whole
// answers whether every line read, which a write needs: storing the hive
// would drop the lines it passed over.
Hive ParseHive(std::istream& in, const CString& path, bool& whole,
               std::vector<CString>* problems = nullptr)
{
    Hive hive;
    std::string line;
    int number = 0;
    bool inBadKey = false;
    whole = true;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';')
            continue;
        std::string_view text(line);
        text.remove_prefix(first);
        try {
            if (text[0] == '[') {
                // Values under an unreadable key line are passed over until the next key line that
                // reads, so they do not end up in the key before it.
                inBadKey = text.back() != ']';
                if (inBadKey)
                    BadSettings();
                hive.push_back({NormalKeyPath(text.substr(1, text.size() - 2)), {}});
                continue;
            }
            if (inBadKey)
                continue;
            if (text[0] != '"' || hive.empty())
                BadSettings();
            std::size_t at = 0;
            CString name = ReadQuoted(text, at);
            if (at >= text.size() || text[at] != '=')
                BadSettings();
            // ParseValue throws before push_back runs, so a bad value leaves no half-made entry.
            hive.back().entries.push_back({std::move(name), ParseValue(text.substr(at + 1))});
        } catch (const CExceptionSourceLocation&) {
            whole = false;
            TellUnreadableLine(path, number, line, problems);
        }
    }
    return hive;
}

// A file that does not open gives an empty hive that counts as whole, which lets the first write
// create it.
Hive LoadHive(ESettingsHive which, bool* whole = nullptr)
{
    const CString path = SettingsFilePath(which);
    std::ifstream in(path, std::ios::binary);
    bool read = true;
    Hive hive;
    if (in)
        hive = ParseHive(in, path, read);
    if (whole)
        *whole = read;
    return hive;
}

// The hive for a write: none when the file holds a line that did not read,
// which the write would lose.
bool LoadWholeHive(ESettingsHive which, Hive& hive)
{
    bool whole = true;
    hive = LoadHive(which, &whole);
    return whole;
}

bool StoreHive(ESettingsHive which, const Hive& hive)
{
    std::ostringstream out;
    for (const SKey& key : hive) {
        out << '[' << key.path << "]\n";
        for (const SEntry& entry : key.entries) {
            WriteQuoted(out, entry.name);
            out << '=';
            WriteValue(out, entry.value);
            out << '\n';
        }
        out << '\n';
    }
    const CString path = SettingsFilePath(which);
    try {
        std::error_code error;
        // The error is not looked at: when the folder is missing, making the temporary file fails
        // and the result is false.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        CSafeFileReplace file(path);
        file.Write(out.str());
        file.Commit();
        // Called here because the destructor swallows a failure, which would then pass for
        // success.
        file.Finish();
    } catch (const CException&) {
        return false;
    }
    return true;
}

// The character after the prefix must be a separator, so a\bc is not below a\b. An empty path
// matches only a key whose own path is empty.
bool IsSameOrBelow(std::string_view keyPath, std::string_view path)
{
    return SameText(keyPath, path) ||
           (keyPath.size() > path.size() && keyPath[path.size()] == '\\' &&
            SameText(keyPath.substr(0, path.size()), path));
}

SKey* FindKey(Hive& hive, std::string_view path)
{
    for (SKey& key : hive)
        if (SameText(key.path, path))
            return &key;
    return nullptr;
}
}  // namespace

// The directory override serves both hives and goes before all else; a variable set to nothing
// counts as not set. The environment is looked up on each call.
CString SettingsFilePath(ESettingsHive hive)
{
    const bool user = hive == ESettingsHive::user;
    if (const char* dir = std::getenv("KAVREL_SETTINGS_DIR"); dir && *dir)
        return CString(dir) + (user ? "/user/settings" : "/machine/settings");
    if (!user)
        return "/etc/kavrel/settings";
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return CString(config) + "/kavrel/settings";
    const char* home = std::getenv("HOME");
    return CString(home ? home : "") + "/.config/kavrel/settings";
}

// FirstTelling lets a line through once per process, so lines already logged, or returned by an
// earlier call, are not in the result.
std::vector<CString> UnreadableSettingsLines()
{
    std::vector<CString> problems;
    for (const ESettingsHive hive : {ESettingsHive::user, ESettingsHive::machine}) {
        const CString path = SettingsFilePath(hive);
        std::ifstream in(path, std::ios::binary);
        bool whole = true;
        if (in)
            ParseHive(in, path, whole, &problems);
    }
    return problems;
}

// The first key and then the first value that match win; the result does not tell a missing file,
// key or value apart.
std::optional<SSettingsValue> ReadSettingsValue(ESettingsHive hive, std::string_view keyPath,
                                                std::string_view name)
{
    Hive loaded = LoadHive(hive);
    const SKey* key = FindKey(loaded, NormalKeyPath(keyPath));
    if (!key)
        return std::nullopt;
    for (const SEntry& entry : key->entries)
        if (SameText(entry.name, name))
            return entry.value;
    return std::nullopt;
}

// A key is found when it has a line of its own or when only a deeper path names it.
std::optional<SSettingsKey> ReadSettingsKey(ESettingsHive hive, std::string_view keyPath)
{
    const Hive loaded = LoadHive(hive);
    const CString path = NormalKeyPath(keyPath);
    bool found = false;
    SSettingsKey result;
    for (const SKey& key : loaded) {
        if (SameText(key.path, path)) {
            found = true;
            for (const SEntry& entry : key.entries)
                result.values.emplace_back(entry.name, entry.value);
            continue;
        }
        // Unlike in IsSameOrBelow, an empty path here is the root above the other keys.
        const bool below = key.path.size() > path.size() &&
                           (path.empty() || key.path[path.size()] == '\\') &&
                           SameText(std::string_view(key.path).substr(0, path.size()), path);
        if (!below)
            continue;
        found = true;
        const std::size_t start = path.empty() ? 0 : path.size() + 1;
        // For path a and key a\b\c, start is 2 and the name is b. Without a further separator the
        // count runs far past the end, and substr stops there.
        const CString child = key.path.substr(start, key.path.find('\\', start) - start);
        const bool known = std::any_of(result.subkeys.begin(), result.subkeys.end(),
                                       [&](const CString& name) { return SameText(name, child); });
        if (!known)
            result.subkeys.push_back(child);
    }
    if (!found)
        return std::nullopt;
    return result;
}

bool WriteSettingsValue(ESettingsHive hive, std::string_view keyPath, std::string_view name,
                        const SSettingsValue& value)
{
    // Held from load to store, or two threads could each load the old hive and the later store
    // would undo the other's change.
    std::lock_guard lock(WriteLock());
    Hive loaded;
    if (!LoadWholeHive(hive, loaded))
        return false;
    const CString path = NormalKeyPath(keyPath);
    SKey* key = FindKey(loaded, path);
    if (!key) {
        loaded.push_back({path, {}});
        // Taken after push_back, which may move the keys and leave older pointers dangling.
        key = &loaded.back();
    }
    auto entry = std::find_if(key->entries.begin(), key->entries.end(),
                              [&](const SEntry& e) { return SameText(e.name, name); });
    if (entry == key->entries.end())
        key->entries.push_back({CString(name), value});
    else
        entry->value = value;
    return StoreHive(hive, loaded);
}

// False also when there was nothing to delete, and then the file is not rewritten. A key stays
// when its last value goes.
bool DeleteSettingsValue(ESettingsHive hive, std::string_view keyPath, std::string_view name)
{
    std::lock_guard lock(WriteLock());
    Hive loaded;
    if (!LoadWholeHive(hive, loaded))
        return false;
    SKey* key = FindKey(loaded, NormalKeyPath(keyPath));
    if (!key)
        return false;
    const auto entry = std::find_if(key->entries.begin(), key->entries.end(),
                                    [&](const SEntry& e) { return SameText(e.name, name); });
    if (entry == key->entries.end())
        return false;
    key->entries.erase(entry);
    return StoreHive(hive, loaded);
}

bool SettingsKeyExists(ESettingsHive hive, std::string_view keyPath)
{
    const Hive loaded = LoadHive(hive);
    const CString path = NormalKeyPath(keyPath);
    return std::any_of(loaded.begin(), loaded.end(),
                       [&](const SKey& key) { return IsSameOrBelow(key.path, path); });
}

bool CreateSettingsKey(ESettingsHive hive, std::string_view keyPath)
{
    std::lock_guard lock(WriteLock());
    Hive loaded;
    if (!LoadWholeHive(hive, loaded))
        return false;
    const CString path = NormalKeyPath(keyPath);
    // Looks for the key's own line, so a key known only through deeper ones still gets one. A key
    // that has one needs no store.
    if (FindKey(loaded, path))
        return true;
    loaded.push_back({path, {}});
    return StoreHive(hive, loaded);
}

std::vector<CString> ListSettingsSubkeys(ESettingsHive hive, std::string_view keyPath)
{
    const Hive loaded = LoadHive(hive);
    const CString path = NormalKeyPath(keyPath);
    std::vector<CString> names;
    for (const SKey& key : loaded) {
        // Passes over the key itself, and the size test keeps the offset below inside the string.
        if (key.path.size() <= path.size() + 1 || !IsSameOrBelow(key.path, path))
            continue;
        const std::string_view rest = std::string_view(key.path).substr(path.size() + 1);
        const CString name(rest.substr(0, rest.find('\\')));
        if (std::none_of(names.begin(), names.end(),
                         [&](const CString& known) { return SameText(known, name); }))
            names.push_back(name);
    }
    return names;
}

// An absent key and a key without values both give an empty list.
std::vector<std::pair<CString, SSettingsValue>> ListSettingsValues(ESettingsHive hive,
                                                                   std::string_view keyPath)
{
    Hive loaded = LoadHive(hive);
    std::vector<std::pair<CString, SSettingsValue>> values;
    if (const SKey* key = FindKey(loaded, NormalKeyPath(keyPath)))
        for (const SEntry& entry : key->entries)
            values.emplace_back(entry.name, entry.value);
    return values;
}

bool DeleteSettingsTree(ESettingsHive hive, std::string_view keyPath)
{
    std::lock_guard lock(WriteLock());
    Hive loaded;
    if (!LoadWholeHive(hive, loaded))
        return false;
    const CString path = NormalKeyPath(keyPath);
    const auto below = [&](const SKey& key) { return IsSameOrBelow(key.path, path); };
    const auto removed = std::remove_if(loaded.begin(), loaded.end(), below);
    // Nothing to delete is success here, unlike in DeleteSettingsValue.
    if (removed == loaded.end())
        return true;
    loaded.erase(removed, loaded.end());
    return StoreHive(hive, loaded);
}
