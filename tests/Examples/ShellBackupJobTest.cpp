/*
 * Builds a small chain of plans in-process (a loader for the part, its top entities, a surface
 * tessellation), then hands the macro file this leaves in the temporary folder to the host program
 * as a separate process. The test passes when that process exits with 0 and reports as many
 * results as the frame lists at its top level.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/ProgramSettings.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/GraphicsFrameModel.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Macro/MacroFileLookup.h"
#include "Support/HostProgram.h"
#include "Support/ScratchFolder.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/PlanScheduler.h"

namespace fs = std::filesystem;

// What a user of the stand-alone program leaves behind after opening the
// example part: the backup of the frame's plans, which the host program must
// be able to run on its own.
TEST(ShellBackupJob, TheBackupOfAnOpenedPartRunsInTheHostProgram)
{
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    const fs::path temp = fs::path(folder.Path()) / "backups";
    fs::create_directories(temp);
    // Must point into the scratch folder before plans are made, since the backup is looked for
    // there, under the prefix P1 set below.
    CProgramSettings::Instance().SetTemporaryFilesFolder(temp.string() + "/");

    CEntityDatabase database;
    CProjectSettings settings = database.GetProjectSettings();
    settings.prefix = "P1";
    settings.SetProjectDirectory(folder.Path());
    database.SetProjectSettings(settings);
    database.GetPlanScheduler().SetPaused(true);

    const fs::path part = fs::path(KAVREL_SOURCE_DIR) / "examples/parts/insert.igs";
    const std::unique_ptr<CPlanBaseDlg> dialog = CPlanDlgFactory::Instance()->Create(
        &database, database.GetDefaultPlan(kTypeDatabaseLoaderPlan));
    // Parameter values are macro text, so the path needs quoting while true goes in bare.
    dialog->InitParameterValue(kParamFileName, QuoteMacroString(part.string()));
    dialog->InitParameterValue(7440, "true");  // SuppressDialogs
    CEntityKey loader = kNoEntity;
    dialog->BuildPlan(loader, true, false);
    database.GetPlanScheduler().SubmitPlan(loader);

    CGraphicsFrameModel frame(database, 1);
    frame.AppendNode(*frame.GetOrCreateNode(loader), true);
    EntityList inputs(false);
    inputs.Add(loader);
    const std::optional<CEntityKey> top = frame.CreateTopEntitiesPlan(inputs, false, true);
    ASSERT_TRUE(top);
    EntityList geometry(false);
    geometry.Add(*top);
    // The label holds quotes and a backslash, so the backup parses only if they are escaped when
    // written.
    ASSERT_TRUE(frame.CreateSurfaceTessellationPlan(geometry, false, true, false, false, false,
                                                    "Strategy \"A\" \\ B", EntityList(false), 0,
                                                    IntList(false)));
    const fs::path backup = temp / "P1_Backup0.mco";
    ASSERT_TRUE(fs::exists(backup));

    // The relative folders and output files land in the scratch folder because of the cd; $PWD
    // expands after it, giving XDG_STATE_HOME the absolute path it requires.
    const std::string command = "cd '" + folder.Path() +
                                "' && mkdir -p settings temp state && KAVREL_SETTINGS_DIR=settings "
                                "TMPDIR=temp XDG_STATE_HOME=\"$PWD/state\" '" +
                                HostProgram() + "' '" + backup.string() +
                                "' --summary > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = ReadWholeFile(folder / "out.txt");
    const std::string err = ReadWholeFile(folder / "err.txt");
    // WEXITSTATUS means something only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out << err;
    // The closing newline keeps a count of 2 from matching 20.
    const std::string results = "results: " + std::to_string(frame.TopList().size()) + "\n";
    EXPECT_NE(out.find(results), std::string::npos) << out << err;
}
