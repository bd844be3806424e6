#pragma once
#include <cstdint>
#include <string>

#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

// Settings files of their own and a folder for post programs, for the life
// of the fixture; entries are written as the options pages would.
struct SPostRegistry
{
    // Post programs may write their output into the folder.
    SPostRegistry()
    {
        registry.WriteString(RegistryKeys().settings, "PostOutputRoot", folder.Path());
    }

    static CString EntryKey(const std::string& name)
    {
        return RegistryKeys().postProcessors + "\\" + name;
    }

    // Writes the program (when given) into the folder and registers it.
    std::string Register(const std::string& name, std::int32_t type,
                         const std::string& program = "", bool userHive = true)
    {
        const std::string path = folder / (name + ".mco");
        if (!program.empty())
            WriteWholeFile(path, program);
        SetInt(name, "Type", type, userHive);
        SetString(name, "Filename", program.empty() ? "" : path, userHive);
        SetString(name, "Description", name, userHive);
        return path;
    }

    void SetString(const std::string& name, const char* value, const std::string& text,
                   bool userHive = true)
    {
        registry.WriteString(EntryKey(name), value, text, userHive);
    }

    void SetInt(const std::string& name, const char* value, std::int32_t number,
                bool userHive = true)
    {
        const std::uint32_t word = static_cast<std::uint32_t>(number);
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
            static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
        registry.WriteValue(EntryKey(name), value, kRegDword, bytes, sizeof bytes, userHive);
    }

    CSettingsSandbox sandbox;
    CScratchFolder folder;
    const CRegistrySettings& registry = CRegistrySettings::Instance();
    SCapturedLogDatabase logged;
};
