#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/CString.h"
#include "Core/SettingsStore.h"

// Access rights asked for when a key is opened; the settings files only tell
// reading from writing.
enum class ERegAccess
{
    read,
    write,  // read, create subkeys and set values
};

// An open key of one hive: the hive and the key's full path. Stands in for an
// owning registry key handle; it holds no file open, so going away releases
// nothing. Empty when the key could not be opened.
class CRegKey
{
public:
    CRegKey() = default;
    // The root of a hive, always open.
    static CRegKey Root(ESettingsHive hive);

    bool IsOpen() const { return m_open; }
    ESettingsHive Hive() const { return m_hive; }
    const CString& Path() const { return m_path; }

    std::optional<SSettingsValue> QueryValue(std::string_view name) const;
    bool SetValue(std::string_view name, const SSettingsValue& value) const;
    std::vector<CString> SubkeyNames() const;
    std::vector<std::pair<CString, SSettingsValue>> Values() const;

private:
    friend CRegKey OpenRegKey(const CRegKey&, std::string_view, ERegAccess);
    friend CRegKey OpenOrCreateRegKey(const CRegKey&, std::string_view, ERegAccess);
    CRegKey(ESettingsHive hive, CString path) : m_hive(hive), m_path(std::move(path)), m_open(true)
    {
    }

    ESettingsHive m_hive = ESettingsHive::user;
    CString m_path;
    bool m_open = false;
};

// Opens an existing key below parent; empty when parent is empty or the key
// is missing.
CRegKey OpenRegKey(const CRegKey& parent, std::string_view subkey, ERegAccess access);
// The same, creating the key when it is missing; empty when that fails.
CRegKey OpenOrCreateRegKey(const CRegKey& parent, std::string_view subkey, ERegAccess access);

// Typed access to the settings under the kernel key, user hive first, then
// machine hive, then the caller's default. Writes go to the user hive unless
// a writer is told otherwise. A value of another type or size reads as
// absent. Nothing is cached and every access opens its own subkey, so any
// thread may read and write once the object is built.
class CRegistrySettings
{
public:
    static constexpr const char* kKernelKey = "SOFTWARE\\VLD\\Kavrel\\kernel";

    CRegistrySettings();
    virtual ~CRegistrySettings();
    CRegistrySettings(const CRegistrySettings&) = delete;
    CRegistrySettings& operator=(const CRegistrySettings&) = delete;

    // The plain instance, built on first use by any thread.
    static CRegistrySettings& Instance();

    // A DWORD of 4 bytes.
    std::int32_t ReadInt(std::string_view subkey, std::string_view name,
                         std::int32_t defaultValue) const;
    // A binary value of exactly the 4 bytes of a float.
    float ReadFloat(std::string_view subkey, std::string_view name, float defaultValue) const;
    // A string value, cut at its first null; userHiveToo false skips the
    // user hive.
    CString ReadString(std::string_view subkey, std::string_view name, std::string_view defaultText,
                       bool userHiveToo = true) const;
    CString ReadString(std::string_view subkey, std::string_view name) const;
    // The 8-byte binary values "FilePos" and "TimeStamp".
    std::uint64_t ReadFilePos(std::string_view subkey, std::uint64_t defaultValue) const;
    std::uint64_t ReadTimeStamp(std::string_view subkey, std::uint64_t defaultValue) const;

    // Each answers whether the value was set.
    bool WriteInt(std::string_view subkey, std::string_view name, std::int32_t value) const;
    bool WriteFloat(std::string_view subkey, std::string_view name, float value) const;
    bool WriteFilePos(std::string_view subkey, std::uint64_t value) const;
    bool WriteString(std::string_view subkey, std::string_view name, std::string_view text,
                     bool userHive = true) const;
    bool WriteValue(std::string_view subkey, std::string_view name, std::uint32_t type,
                    const void* data, std::size_t size, bool userHive) const;

    const CString& KernelKeyPath() const { return m_kernelKeyPath; }
    const CRegKey& MachineKey() const { return m_machineKey; }
    const CRegKey& UserKey() const { return m_userKey; }

private:
    // The first hive, user before machine, holding the value with the type
    // and, when size is not 0, that size.
    std::optional<SSettingsValue> ReadFirst(std::string_view subkey, std::string_view name,
                                            std::uint32_t type, std::size_t size,
                                            bool userHiveToo) const;
    std::uint64_t Read8Bytes(std::string_view subkey, std::string_view name,
                             std::uint64_t defaultValue) const;

    CString m_kernelKeyPath;
    CRegKey m_machineKey;
    CRegKey m_userKey;
};

// The settings of the graphics application base; the same access as the
// plain instance, on an object of its own.
class CGLBaseAppSettings : public CRegistrySettings
{
public:
    static CGLBaseAppSettings& Instance();
};

// Reads the product version of a module. The version is compiled into the
// library, so the library's own module is the only one with a version.
class CVersion
{
public:
    CVersion() = default;
    virtual ~CVersion() = default;

    // Without a file name, the library's own module. False for any other file.
    bool Load(const char* fileName = nullptr);
    // The loaded product version, or null when nothing is loaded.
    const char* GetProductVersion() const;

private:
    CString m_productVersion;
    bool m_loaded = false;
};
