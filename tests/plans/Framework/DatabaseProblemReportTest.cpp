#include "plans/Framework/DatabaseProblemReport.h"

#include <gtest/gtest.h>

#include "Core/ProgramSettings.h"
#include "Database/EntityDatabase.h"
#include "Support/ScratchFolder.h"
#include "Support/TestEntities.h"

TEST(MakeProblemReport, PlanOfADatabaseWithoutItsMacroGivesNoReport)
{
    CSettingsSandbox sandbox;
    CScratchFolder temp;
    CProgramSettings::Instance().SetTemporaryFilesFolder(temp.Path());
    RegisterTestEntityTypes();
    {
        CEntityDatabase database;
        CEntityKey plan = kNoEntity;
        ASSERT_TRUE(database.CreateEntity(kTypeTestPlan, plan));
        // Plans cannot be written as macro source yet: the report stops there
        // and leaves nothing behind.
        MakeProblemReport(database, plan, false, "comment", true);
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
