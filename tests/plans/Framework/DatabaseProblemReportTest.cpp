#include "plans/Framework/DatabaseProblemReport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Core/ProgramSettings.h"
#include "Database/EntityDatabase.h"
#include "Support/ScratchFolder.h"
#include "Support/TestEntities.h"

TEST(MakeProblemReport, ZipGoesToTheProjectFolderOrNowhere)
{
    CSettingsSandbox sandbox;
    CScratchFolder temp, project, working;
    CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path());
    RegisterTestEntityTypes();
    struct SWorkingFolder
    {
        std::filesystem::path before = std::filesystem::current_path();
        explicit SWorkingFolder(const std::string& path) { std::filesystem::current_path(path); }
        ~SWorkingFolder() { std::filesystem::current_path(before); }
    };
    {
        const SWorkingFolder inWorking(working.Path());
        CEntityDatabase database;
        CEntityKey plan = kNoEntity;
        ASSERT_TRUE(database.CreateEntity(kTypeTestPlan, plan));
        // No reporter program is installed beside the test binary, so the
        // zip is kept for the user: in the project folder, never in the
        // folder the process runs in. A new database's project folder is the
        // program's own, so it is cleared first.
        CProjectSettings settings = database.GetProjectSettings();
        settings.SetProjectDirectory("");
        database.SetProjectSettings(settings);
        MakeProblemReport(database, plan, true, "comment", true);
        EXPECT_EQ(FilesIn(working.Path()), 0u);

        settings.SetProjectDirectory(project.Path());
        database.SetProjectSettings(settings);
        MakeProblemReport(database, plan, true, "comment", true);
        EXPECT_EQ(FilesIn(project.Path()), 1u);
    }
    // Counted once the database, whose paging file lives there too, is gone.
    EXPECT_EQ(FilesIn(temp.Path()), 0u);
}

TEST(CDatabasePlanSource, ProjectFolderIsTheDatabaseProjectDirectory)
{
    CSettingsSandbox sandbox;
    CScratchFolder temp, project;
    CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path());
    RegisterTestEntityTypes();
    CEntityDatabase database;
    CEntityKey plan = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTestPlan, plan));
    CProjectSettings settings = database.GetProjectSettings();
    settings.SetProjectDirectory(project.Path());
    database.SetProjectSettings(settings);

    const CDatabasePlanSource source(database, plan);
    EXPECT_EQ(source.ProjectFolder(), project.Path());
    EXPECT_EQ(source.PlanEntityType(), kTypeTestPlan);
}
