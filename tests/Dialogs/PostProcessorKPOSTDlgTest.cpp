/*
 * Runs the KPOST dialog against a fake installation on disk and checks the format list it builds
 * and the filter it passes to the file chooser. SKPOSTDialog writes the settings, the folder and a
 * scripted list tool before the dialog is constructed; OnInitDialog then fills the formats, and
 * BrowseTapeFile ends in CCancellingChooser, which keeps the request. Both helpers change
 * process-wide state, the current chooser and the installation folder, and their destructors
 * restore or clear it, so they must outlive the calls being tested.
 */
#include "Dialogs/PostProcessorKPOSTDlg.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/RegistryKeys.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/KLVFileDialog.h"
#include "PostProcessing/KPOSTInterface.h"
#include "PostProcessing/PostProcessorKPOSTPlan.h"
#include "PostProcessing/PostProcessorPlan.h"
#include "PostProcessing/PostRegistryFixture.h"
#include "plans/DataExchange/FileKinds.h"

namespace {
// Cancels every choice; keeps what was asked.
class CCancellingChooser final : public IFileChooser
{
public:
    CCancellingChooser() : m_previous(SetFileChooser(this)) {}
    ~CCancellingChooser() override { SetFileChooser(m_previous); }

    int Choose(const SFileChooserRequest& request, std::vector<CString>&) override
    {
        // Copied, because the caller's request need not outlive the call.
        requests.push_back(request);
        return 0;
    }

    std::vector<SFileChooserRequest> requests;

private:
    IFileChooser* m_previous;
};

// A KPOST installation whose list tool is a shell script naming two
// post-processors, the default being the second.
struct SKPOSTDialog : SPostRegistry
{
    explicit SKPOSTDialog(bool listTool)
    {
        registry.WriteString(RegistryKeys().settings, "TemporaryFilesFolder", temporary.Path());
        registry.WriteString(RegistryKeys().settings, "DefaultKPOST", "lathe POST");
        CKPOSTInterface::SetInstallationFolder(folder / "KPOST/");
        const std::string bin = CKPOSTInterface().GetBinFolder();
        std::filesystem::create_directories(bin);
        if (!listTool)
            return;
        // The script scans its arguments for the one starting with -l:, strips that prefix and
        // writes its two lines to the path left over. Each line holds a name, the tape extension
        // and a display name that may contain spaces.
        WriteWholeFile(bin + "kpenum.exe",
                       "#!/bin/sh\nfor a; do case $a in -l:*) list=${a#-l:};; esac; done\n"
                       "printf 'KPMC01_MILL tap Mill Post\\nKPMC01_LATHE nc Lathe Post\\n' > "
                       "\"$list\"\n");
        ::chmod((bin + "kpenum.exe").c_str(), 0700);
    }
    ~SKPOSTDialog() { CKPOSTInterface::SetInstallationFolder(CString()); }

    CScratchFolder temporary;
};
}  // namespace

TEST(CPostProcessorKPOSTDlg, FormatListIsTheListToolsWithTheDefaultSelected)
{
    SKPOSTDialog fixture(true);
    CEntityDatabase& database = fixture.logged.database;
    CPostProcessorKPOSTDlg dialog(database, database.GetDefaultPlan(kTypePostProcessorKPOSTPlan));
    EXPECT_EQ(dialog.FindInitialText(kParamPostProcessorName), "\"lathe POST\"");
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.Formats(), (std::vector<CString>{"Mill Post", "Lathe Post"}));
    // The stored default is "lathe POST" and the entry "Lathe Post", so index 1 needs a match that
    // ignores case.
    EXPECT_EQ(dialog.FormatSelection(), 1);
}

TEST(CPostProcessorKPOSTDlg, BrowseFilterHasTheEntrysExtension)
{
    struct Case
    {
        bool listTool;
        const char* name;
        SFileFilter filter;
    };
    // The first two cases take nc and tap from the matching line of the script, again regardless
    // of case. The third has no list to search, so even the lathe name gets tap.
    const Case cases[] = {
        {true, "\"Lathe Post\"", {"Tape Files (*.nc)", "*.nc"}},
        {true, "\"mill post\"", {"Tape Files (*.tap)", "*.tap"}},
        {false, "\"Lathe Post\"", {"Tape Files (*.tap)", "*.tap"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SKPOSTDialog fixture(c.listTool);
        CEntityDatabase& database = fixture.logged.database;
        CPostProcessorKPOSTDlg dialog(database,
                                      database.GetDefaultPlan(kTypePostProcessorKPOSTPlan));
        ASSERT_TRUE(dialog.OnInitDialog());
        if (!c.listTool) {
            EXPECT_TRUE(dialog.Formats().empty());
        }
        dialog.SetParameterValue(kParamPostProcessorName, c.name);
        CCancellingChooser chooser;
        dialog.BrowseTapeFile();
        ASSERT_EQ(chooser.requests.size(), 1u);
        EXPECT_EQ(chooser.requests[0].filters, std::vector<SFileFilter>{c.filter});
    }
}
