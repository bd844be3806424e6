/*
 * Checks the options page that picks the material database file: the path it shows, the setting it
 * stores and the file the tool database manager then uses. SMaterialSandbox redirects settings and
 * files to scratch folders, and has to exist before the manager is built. BrowseMaterialDatabase
 * takes the chosen path as an argument, so no file dialog is opened.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Paths.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/SettingsStore.h"
#include "Dialogs/MaterialDatabasePage.h"
#include "Machining/Tools/ToolDatabaseManager.h"
#include "Support/MaterialFileSetting.h"
#include "Support/ScratchFolder.h"

namespace {
CString StoredMaterialDatabase()
{
    // The fallback "none" tells a missing value apart from any path a test stores.
    return CProgramSettings::Instance().ReadString(RegistryKeys().settings, "MaterialDatabase",
                                                   "none", false);
}

// Settings, temporary files and the manager's material file in scratch
// folders, so that building the manager writes nothing beside the program.
struct SMaterialSandbox
{
    SMaterialSandbox()
    {
        // This body runs after the members are built, so the write already goes to the sandboxed
        // settings. The folder is passed with its closing slash.
        CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path() + "/");
        StoreMaterialFile(files / "first.materials");
    }
    // Callback for the manager that answers with no value.
    static std::optional<CString> Nobody() { return std::nullopt; }

    CSettingsSandbox settings;
    CScratchFolder temp;
    CScratchFolder files;
};
}  // namespace

TEST(MaterialDatabasePage, NothingStoredNamesTheProgramsFolder)
{
    CSettingsSandbox sandbox;
    CToolDatabaseManagementMaterialPage page;
    EXPECT_EQ(page.materialDatabaseFile, GetExecutableFolder() + "System.materials");
    EXPECT_EQ(page.Shown().controlTexts[CToolDatabaseManagementMaterialPage::kCtrlFileName],
              GetExecutableFolder() + "System.materials");
    EXPECT_EQ(CToolDatabaseManagementMaterialPage::FilterText(),
              "\nMaterial Database (*.materials)\n*.materials");
}

TEST(MaterialDatabasePage, ChoosingANewFileStoresAndLoadsIt)
{
    SMaterialSandbox sandbox;
    CToolDatabaseManager manager(&SMaterialSandbox::Nobody);
    CToolDatabaseManagementMaterialPage page;
    page.OnInitDialog(manager);
    const CString chosen = sandbox.files / "shop.materials";
    CString message;
    ASSERT_TRUE(page.BrowseMaterialDatabase(manager, chosen, message)) << message;
    EXPECT_EQ(StoredMaterialDatabase(), chosen);
    EXPECT_EQ(manager.Materials().GetPath(), chosen);
    // The chosen file did not exist before, so choosing it also creates it.
    EXPECT_TRUE(std::filesystem::exists(chosen.c_str()));
    EXPECT_EQ(page.Shown().controlTexts[CToolDatabaseManagementMaterialPage::kCtrlFileName],
              chosen);

    CMaterial steel;
    steel.Name = "Steel";
    steel.Number = 7;
    manager.Materials().EditMaterials()[7] = steel;
    // The material was put straight into the manager's map, so the list is refilled by hand. The
    // row carries the number 7 as its data and the name in column 1.
    page.RefillMaterials(manager);
    ASSERT_EQ(page.materials.Rows().size(), 1u);
    EXPECT_EQ(page.materials.Rows()[0].data, 7);
    EXPECT_EQ(page.materials.Cell(0, 1), "Steel");
    EXPECT_EQ(page.materials.Headers()[1], "Material Name");
    EXPECT_FALSE(page.refilling);

    // A cancelled dialog changes nothing.
    ASSERT_TRUE(page.BrowseMaterialDatabase(manager, std::nullopt, message));
    // No chosen path counts as success, and the setting keeps the earlier choice.
    EXPECT_EQ(StoredMaterialDatabase(), chosen);
}

TEST(MaterialDatabasePage, RefusedPathsAndRefusedWrites)
{
    SMaterialSandbox sandbox;
    CToolDatabaseManager manager(&SMaterialSandbox::Nobody);
    CToolDatabaseManagementMaterialPage page;
    const CString before = StoredMaterialDatabase();
    // In turn: a bare file name without a folder, a folder instead of a file, a file in a folder
    // that does not exist, and a name with a line break.
    const CString refused[] = {"shop.materials", sandbox.files.Path(),
                               sandbox.files / "missing/shop.materials",
                               sandbox.files / "a\nb.materials"};
    for (const CString& path : refused) {
        SCOPED_TRACE(path);
        CString message;
        EXPECT_FALSE(page.BrowseMaterialDatabase(manager, path, message));
        EXPECT_NE(message.find("is not a usable path"), CString::npos);
        EXPECT_EQ(StoredMaterialDatabase(), before);
    }
    // The machine's settings file cannot be replaced: the choice is used for
    // this run and the failure is told, naming the file.
    const CString machineFile = SettingsFilePath(ESettingsHive::machine);
    std::filesystem::remove(machineFile.c_str());
    // A folder under the file's own name makes the write fail, after the file itself has been
    // removed.
    std::filesystem::create_directories(machineFile.c_str());
    const CString chosen = sandbox.files / "other.materials";
    CString message;
    EXPECT_FALSE(page.BrowseMaterialDatabase(manager, chosen, message));
    EXPECT_NE(message.find(machineFile), CString::npos);
    // The call returned false, yet the manager has already moved to the new file.
    EXPECT_EQ(manager.Materials().GetPath(), chosen);
}
