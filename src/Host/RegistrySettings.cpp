/*
 * Converts typed settings to and from the type number and raw bytes that the settings store holds.
 * Reads share one search over the hives and then decode the bytes found; writes encode their value
 * and meet in WriteValue, which addresses a single hive. ReadInt and WriteInt must keep the same
 * byte order, or stored integers change their meaning.
 */
#include "Host/RegistrySettings.h"

#include <optional>

#include "Core/ReleaseList.h"

namespace {
CString KeyPath(std::string_view subkey)
{
    return CString(CRegistrySettings::kKernelKey) + "\\" + CString(subkey);
}

std::optional<SSettingsValue> ReadFirst(std::string_view subkey, std::string_view name,
                                        std::uint32_t type, bool userHiveToo)
{
    const CString path = KeyPath(subkey);
    for (const ESettingsHive hive : {ESettingsHive::user, ESettingsHive::machine}) {
        if (hive == ESettingsHive::user && !userHiveToo)
            continue;
        std::optional<SSettingsValue> value = ReadSettingsValue(hive, path, name);
        // A value of another type, or a DWORD that is not 4 bytes long, does not end the search:
        // the machine hive may still hold a good one.
        if (value && value->type == type && (type != kRegDword || value->data.size() == 4))
            return value;
    }
    return std::nullopt;
}
}  // namespace

CRegistrySettings& CRegistrySettings::Instance()
{
    return BuiltOnFirstUse<CRegistrySettings>();
}

std::int32_t CRegistrySettings::ReadInt(std::string_view subkey, std::string_view name,
                                        std::int32_t defaultValue) const
{
    const std::optional<SSettingsValue> value = ReadFirst(subkey, name, kRegDword, true);
    if (!value)
        return defaultValue;
    std::uint32_t word = 0;
    // The lowest byte is stored first, so the loop runs from the last: bytes 44, 1, 0, 0 give 1 *
    // 256 + 44 = 300. The cast keeps a byte above 127 from turning negative.
    for (int i = 3; i >= 0; --i)
        word = word * 256 + static_cast<unsigned char>(value->data[i]);
    return static_cast<std::int32_t>(word);
}

CString CRegistrySettings::ReadString(std::string_view subkey, std::string_view name,
                                      std::string_view defaultText, bool userHiveToo) const
{
    const std::optional<SSettingsValue> value = ReadFirst(subkey, name, kRegSz, userHiveToo);
    if (!value)
        return CString(defaultText);
    return value->data.substr(0, value->data.find('\0'));
}

bool CRegistrySettings::WriteInt(std::string_view subkey, std::string_view name,
                                 std::int32_t value) const
{
    // Unsigned, so that the shifts below bring in zeros for negative values too; -1 is stored as
    // four bytes of 255.
    std::uint32_t word = static_cast<std::uint32_t>(value);
    unsigned char bytes[4];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(word & 0xFF);
        word >>= 8;
    }
    return WriteValue(subkey, name, kRegDword, bytes, sizeof bytes, true);
}

bool CRegistrySettings::WriteString(std::string_view subkey, std::string_view name,
                                    std::string_view text, bool userHive) const
{
    // The size excludes any terminator, so ReadString has to cope with text that holds no null.
    return WriteValue(subkey, name, kRegSz, text.data(), text.size(), userHive);
}

bool CRegistrySettings::WriteValue(std::string_view subkey, std::string_view name,
                                   std::uint32_t type, const void* data, std::size_t size,
                                   bool userHive) const
{
    SSettingsValue value;
    value.type = type;
    value.data.assign(static_cast<const char*>(data), size);
    return WriteSettingsValue(userHive ? ESettingsHive::user : ESettingsHive::machine,
                              KeyPath(subkey), name, value);
}
