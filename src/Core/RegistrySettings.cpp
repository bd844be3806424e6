/*
 * Reads and writes typed settings values, and reports the library's own product version. A typed
 * read joins the kernel path with the subkey and goes through ReadFirst, which tries the user hive
 * and then the machine hive; a typed write goes through WriteValue to one hive. Numbers cross as
 * little-endian bytes by way of LittleEndianValue and LittleEndianBytes. CRegKey is a separate
 * route to any key of a hive, holding just the hive, a path and whether it opened.
 */
#include "Core/RegistrySettings.h"

#include <cstring>
#include <filesystem>

#include "Core/Paths.h"
#include "Core/ReleaseList.h"
#include "Core/ProductVersion.h"

namespace {
constexpr const char* kFilePos = "FilePos";
constexpr const char* kTimeStamp = "TimeStamp";

// An empty side adds no backslash, so a root key with its empty path yields the bare subkey, and
// an empty subkey names the parent itself.
CString JoinKeyPath(std::string_view parent, std::string_view subkey)
{
    if (parent.empty())
        return CString(subkey);
    if (subkey.empty())
        return CString(parent);
    return CString(parent) + "\\" + CString(subkey);
}

// Settings values are stored little-endian whatever the machine.
std::uint64_t LittleEndianValue(const std::string& bytes)
{
    std::uint64_t value = 0;
    // Runs from the last byte, the highest, down to the first: 2C 01 00 00 gives 0, 0, 1, then 1 *
    // 256 + 44 = 300. The unsigned cast keeps bytes from 80 hex up from counting as negative.
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value * 256 + static_cast<unsigned char>(bytes[i]);
    return value;
}

// The inverse of LittleEndianValue: lowest byte first, with bits beyond the given size dropped.
// 300 in 4 bytes is 2C 01 00 00.
std::string LittleEndianBytes(std::uint64_t value, std::size_t size)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

// The version written into every archive is the product's version.
CString CompiledProductVersion()
{
    return std::to_string(kProductVersionMajor) + "." + std::to_string(kProductVersionMinor) + "." +
           std::to_string(kProductVersionBuild);
}

int ModuleAnchor = 0;  // an address inside the library's own module
}  // namespace

CRegKey CRegKey::Root(ESettingsHive hive)
{
    return CRegKey(hive, CString());
}

std::optional<SSettingsValue> CRegKey::QueryValue(std::string_view name) const
{
    // A key that failed to open has an empty path and the user hive, which without this test would
    // pass for the root of that hive.
    if (!m_open)
        return std::nullopt;
    return ReadSettingsValue(m_hive, m_path, name);
}

bool CRegKey::SetValue(std::string_view name, const SSettingsValue& value) const
{
    return m_open && WriteSettingsValue(m_hive, m_path, name, value);
}

std::vector<CString> CRegKey::SubkeyNames() const
{
    if (!m_open)
        return {};
    return ListSettingsSubkeys(m_hive, m_path);
}

std::vector<std::pair<CString, SSettingsValue>> CRegKey::Values() const
{
    if (!m_open)
        return {};
    return ListSettingsValues(m_hive, m_path);
}

// Existence is checked once, here. The returned key holds only the path, so it still answers
// IsOpen with true if the key is deleted later.
CRegKey OpenRegKey(const CRegKey& parent, std::string_view subkey, ERegAccess)
{
    if (!parent.IsOpen())
        return {};
    CString path = JoinKeyPath(parent.Path(), subkey);
    if (!SettingsKeyExists(parent.Hive(), path))
        return {};
    return CRegKey(parent.Hive(), std::move(path));
}

CRegKey OpenOrCreateRegKey(const CRegKey& parent, std::string_view subkey, ERegAccess)
{
    if (!parent.IsOpen())
        return {};
    CString path = JoinKeyPath(parent.Path(), subkey);
    if (!CreateSettingsKey(parent.Hive(), path))
        return {};
    return CRegKey(parent.Hive(), std::move(path));
}

// The kernel keys are kept open for the object's life without touching the
// files: the files are opened anew by every access, so a hive whose file is
// missing or unreadable simply holds no values, and one that cannot be
// written fails its writes, as a key without those rights would.
CRegistrySettings::CRegistrySettings()
    : m_kernelKeyPath(kKernelKey), m_machineKey(CRegKey::Root(ESettingsHive::machine)),
      m_userKey(CRegKey::Root(ESettingsHive::user))
{
}

CRegistrySettings::~CRegistrySettings() = default;

CRegistrySettings& CRegistrySettings::Instance()
{
    return BuiltOnFirstUse<CRegistrySettings>();
}

std::optional<SSettingsValue> CRegistrySettings::ReadFirst(std::string_view subkey,
                                                           std::string_view name,
                                                           std::uint32_t type, std::size_t size,
                                                           bool userHiveToo) const
{
    const CString path = JoinKeyPath(m_kernelKeyPath, subkey);
    for (const CRegKey* hive : {&m_userKey, &m_machineKey}) {
        if (hive == &m_userKey && !userHiveToo)
            continue;
        if (!hive->IsOpen())
            continue;
        std::optional<SSettingsValue> value = ReadSettingsValue(hive->Hive(), path, name);
        // A value of the wrong type or size does not end the search: a text in the user hive under
        // a name asked for as a DWORD lets the machine hive's DWORD through. Size 0 accepts any
        // length, as strings need.
        if (value && value->type == type && (size == 0 || value->data.size() == size))
            return value;
    }
    return std::nullopt;
}

std::int32_t CRegistrySettings::ReadInt(std::string_view subkey, std::string_view name,
                                        std::int32_t defaultValue) const
{
    const auto value = ReadFirst(subkey, name, kRegDword, 4, true);
    if (!value)
        return defaultValue;
    // Goes through 32 unsigned bits, so FF FF FF FF reads back as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndianValue(value->data)));
}

float CRegistrySettings::ReadFloat(std::string_view subkey, std::string_view name,
                                   float defaultValue) const
{
    const auto value = ReadFirst(subkey, name, kRegBinary, sizeof(float), true);
    if (!value)
        return defaultValue;
    const std::uint32_t bits = static_cast<std::uint32_t>(LittleEndianValue(value->data));
    float result;
    // Copies the bit pattern rather than converting the number: bits 3F800000 become 1.0, not
    // 1065353216.
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

CString CRegistrySettings::ReadString(std::string_view subkey, std::string_view name,
                                      std::string_view defaultText, bool userHiveToo) const
{
    // An empty stored string still counts as found and is returned instead of the default.
    const auto value = ReadFirst(subkey, name, kRegSz, 0, userHiveToo);
    if (!value)
        return CString(defaultText);
    return value->data.substr(0, value->data.find('\0'));
}

CString CRegistrySettings::ReadString(std::string_view subkey, std::string_view name) const
{
    return ReadString(subkey, name, {}, true);
}

std::uint64_t CRegistrySettings::Read8Bytes(std::string_view subkey, std::string_view name,
                                            std::uint64_t defaultValue) const
{
    const auto value = ReadFirst(subkey, name, kRegBinary, 8, true);
    // ReadFirst has accepted exactly 8 bytes, so the value fits the 64-bit result.
    return value ? LittleEndianValue(value->data) : defaultValue;
}

std::uint64_t CRegistrySettings::ReadFilePos(std::string_view subkey,
                                             std::uint64_t defaultValue) const
{
    return Read8Bytes(subkey, kFilePos, defaultValue);
}

std::uint64_t CRegistrySettings::ReadTimeStamp(std::string_view subkey,
                                               std::uint64_t defaultValue) const
{
    return Read8Bytes(subkey, kTimeStamp, defaultValue);
}

bool CRegistrySettings::WriteInt(std::string_view subkey, std::string_view name,
                                 std::int32_t value) const
{
    const std::string bytes = LittleEndianBytes(static_cast<std::uint32_t>(value), 4);
    return WriteValue(subkey, name, kRegDword, bytes.data(), bytes.size(), true);
}

bool CRegistrySettings::WriteFloat(std::string_view subkey, std::string_view name,
                                   float value) const
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::string bytes = LittleEndianBytes(bits, sizeof bits);
    return WriteValue(subkey, name, kRegBinary, bytes.data(), bytes.size(), true);
}

bool CRegistrySettings::WriteFilePos(std::string_view subkey, std::uint64_t value) const
{
    const std::string bytes = LittleEndianBytes(value, 8);
    return WriteValue(subkey, kFilePos, kRegBinary, bytes.data(), bytes.size(), true);
}

// The settings files hold text values without their terminating null; the
// reader cuts at a null all the same, so a value written either way reads
// back alike.
bool CRegistrySettings::WriteString(std::string_view subkey, std::string_view name,
                                    std::string_view text, bool userHive) const
{
    return WriteValue(subkey, name, kRegSz, text.data(), text.size(), userHive);
}

bool CRegistrySettings::WriteValue(std::string_view subkey, std::string_view name,
                                   std::uint32_t type, const void* data, std::size_t size,
                                   bool userHive) const
{
    // Setting a value creates its key, so the key is not made beforehand.
    const CRegKey& hive = userHive ? m_userKey : m_machineKey;
    if (!hive.IsOpen())
        return false;
    SSettingsValue value;
    value.type = type;
    // Assigned by length, so zero bytes inside binary data are kept; the DWORD 300 has two of
    // them.
    value.data.assign(static_cast<const char*>(data), size);
    return WriteSettingsValue(hive.Hive(), JoinKeyPath(m_kernelKeyPath, subkey), name, value);
}

// The template keeps one object per type, so this is not the object of
// CRegistrySettings::Instance. Both use the same kernel key, though, so a value written through
// one can be read through the other.
CGLBaseAppSettings& CGLBaseAppSettings::Instance()
{
    return BuiltOnFirstUse<CGLBaseAppSettings>();
}

bool CVersion::Load(const char* fileName)
{
    // Cleared first, so a failed Load also drops the version of an earlier successful one and
    // GetProductVersion gives null.
    m_loaded = false;
    m_productVersion.clear();
    const CString own = GetModuleFilePath(&ModuleAnchor);
    if (own.empty())
        return false;
    if (fileName) {
        std::error_code error;
        // Compares the files themselves, not the spelling of their paths, so a relative path or a
        // link to the library matches. With the error code passed, a file that does not exist
        // gives false instead of an exception.
        if (!std::filesystem::equivalent(fileName, own, error))
            return false;
    }
    m_productVersion = CompiledProductVersion();
    m_loaded = true;
    return true;
}

const char* CVersion::GetProductVersion() const
{
    // The pointer leads into m_productVersion, so the next Load or the end of this object makes it
    // invalid.
    return m_loaded ? m_productVersion.c_str() : nullptr;
}
