#pragma once
#include <string_view>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Support/ScratchFolder.h"

// Names the material file machine-wide in the settings in force, as an
// installation would. Without a name a tool database manager makes its file
// beside the program, so a test that may build one names a file in a folder
// of its own.
inline void StoreMaterialFile(std::string_view path)
{
    CProgramSettings::Instance().WriteString(RegistryKeys().settings, "MaterialDatabase", path,
                                             false);
}

// Empty settings of their own, as CSettingsSandbox gives, but for a material
// file named in their folder: for tests that may build the tool database
// manager without caring for its materials.
class CSettingsSandboxWithMaterialFile : public CSettingsSandbox
{
public:
    CSettingsSandboxWithMaterialFile() { StoreMaterialFile(Folder() / "System.materials"); }
};
