#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/CString.h"

// The two settings files that stand in for the registry's hives: the user's
// ($XDG_CONFIG_HOME/kavrel/settings, else ~/.config/kavrel/settings) and the
// machine's (/etc/kavrel/settings). KAVREL_SETTINGS_DIR moves both, to
// <dir>/user/settings and <dir>/machine/settings.
//
// A file holds sections of values, as a registry export does:
//     [9\Settings]
//     "TemporaryFilesFolder"="/tmp/"
//     "GeometryAssociativity"=dword:00000001
//     "Factor"=hex:00,00,80,3f
// Key paths and value names compare ignoring ASCII case; in strings "\\",
// "\"", "\n" and "\r" stand for those characters. Blank lines and lines
// starting with ";" are ignored. Any other line is passed over, with the
// values under it when it names a key, and told once as a warning in the
// log of the thread that reads it; while the file holds such a line no
// write replaces it, since the write would drop that line.
//
// Every read opens the file anew; writes are serialised in the process and
// go through safe file replacement, so a reader never sees half a file.

enum class ESettingsHive
{
    user,
    machine,
};

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

struct SSettingsValue
{
    std::uint32_t type = kRegSz;
    std::string data;  // the value's bytes: UTF-8 text for kRegSz, no terminator
};

CString SettingsFilePath(ESettingsHive hive);

// The warnings for the lines of both files that cannot be read and were not
// told yet: what a host without a log on its own thread tells the user.
std::vector<CString> UnreadableSettingsLines();

// What one key holds: its values and the names of its direct subkeys, both in
// file order (a subkey named by several sections once, as first met).
struct SSettingsKey
{
    std::vector<std::pair<CString, SSettingsValue>> values;
    std::vector<CString> subkeys;
};

// The key, or none when neither it nor any key below it is in the file: a
// key exists as soon as some key below it does, as in the registry.
std::optional<SSettingsKey> ReadSettingsKey(ESettingsHive hive, std::string_view keyPath);

// The value, or none when the file, the key or the value is missing.
std::optional<SSettingsValue> ReadSettingsValue(ESettingsHive hive, std::string_view keyPath,
                                                std::string_view name);
// Creates the key when missing. False when the file cannot be written, or
// holds a line that cannot be read.
bool WriteSettingsValue(ESettingsHive hive, std::string_view keyPath, std::string_view name,
                        const SSettingsValue& value);
// False when the value is missing or the file cannot be written.
bool DeleteSettingsValue(ESettingsHive hive, std::string_view keyPath, std::string_view name);
// Whether the key exists: it has a section of its own (values or none) or a
// key below it has.
bool SettingsKeyExists(ESettingsHive hive, std::string_view keyPath);
// Adds an empty section for the key unless it exists. False when the file
// cannot be written.
bool CreateSettingsKey(ESettingsHive hive, std::string_view keyPath);
// The names of the keys one level below the key, each once, in file order.
std::vector<CString> ListSettingsSubkeys(ESettingsHive hive, std::string_view keyPath);
// The key's values in file order; empty when the key is missing.
std::vector<std::pair<CString, SSettingsValue>> ListSettingsValues(ESettingsHive hive,
                                                                   std::string_view keyPath);
// Removes the key and every key below it. False when the file cannot be
// written; a missing key is no failure.
bool DeleteSettingsTree(ESettingsHive hive, std::string_view keyPath);
