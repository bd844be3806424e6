#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/CString.h"
#include "Platform/SettingsStore.h"

// Typed access to the settings under the kernel key, user hive first, then
// machine hive, then the caller's default. The hives are the settings files
// of the platform layer; nothing is cached, so any thread may read.
// Placeholder: only the integer and string reads and writes exist yet.
class CRegistrySettings
{
public:
    static constexpr const char* kKernelKey = "SOFTWARE\\VLD\\Kavrel\\kernel";

    CRegistrySettings() = default;
    virtual ~CRegistrySettings() = default;

    static CRegistrySettings& Instance();

    // A DWORD value of 4 bytes; anything else gives the default.
    std::int32_t ReadInt(std::string_view subkey, std::string_view name,
                         std::int32_t defaultValue) const;
    // A string value, cut at its first null; userHiveToo false skips the
    // user hive.
    CString ReadString(std::string_view subkey, std::string_view name,
                       std::string_view defaultText = {}, bool userHiveToo = true) const;

    bool WriteInt(std::string_view subkey, std::string_view name, std::int32_t value) const;
    bool WriteString(std::string_view subkey, std::string_view name, std::string_view text,
                     bool userHive = true) const;
    bool WriteValue(std::string_view subkey, std::string_view name, std::uint32_t type,
                    const void* data, std::size_t size, bool userHive) const;
};
