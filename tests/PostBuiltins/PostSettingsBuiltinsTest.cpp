/*
 * Evaluates settings functions from macro source and compares the value, or the failure text, with
 * the expected one. The value tables go to ExpectValues, while the folder test runs one macro per
 * case through SPostRun and then reads the stored setting back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Host/ProgramSettings.h"
#include "Host/RegistryKeys.h"
#include "PostTestSupport.h"
#include "Support/ScratchFolder.h"

TEST(PostSettingsBuiltins, VersionAndNumberSettings)
{
    const SValueCase cases[] = {
        {"string", "GetProgramVersion()", "[s: 1,0,0,0]"},
        {"string", "GetHarbeckVersion()", "[s: 1,0,0,0]"},
        {"string", "GetTrellanorPathwrightVersion()", "[s: 1,0,0,0]"},
        {"string", "GetDecimalSymbol()", "[s: .]"},
        {"int", "GetDecimalPlaces()", "[i: 4]"},
        {"int", "GetReducedDecimalPlaces()", "[i: 4]"},
        {"int", "GetAngleDecimalPlaces()", "[i: 3]"},
        {"string", R"(ppGetDefaultTapeFileNameExtensionKPOST("any"))", "[s: .tap]"},
    };
    ExpectValues(cases);
}

TEST(PostSettingsBuiltins, WorkPlaneNumbersAsTexts)
{
    // Five numbers come back as five texts, with 2.5 unchanged, and an empty list stays empty;
    // seven numbers end in a runtime error instead of being cut short.
    const SValueCase cases[] = {
        {"stringList", "CreateWorkPlanFormulae([r: ])", "[s: ]"},
        {"stringList", "CreateWorkPlanFormulae([r: 0, 0, 0, 1, 2.5])", "[s: 0, 0, 0, 1, 2.5]"},
        {"stringList", "CreateWorkPlanFormulae([r: 1, 2, 3, 4, 5, 6, 7])",
         "A runtime error occured while executing , line 0."},
    };
    ExpectValues(cases);
}

TEST(PostSettingsBuiltins, TemporaryFolderMustBeAnAbsoluteExistingFolder)
{
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    // The path is only composed here, not created, so it is absolute but names no folder.
    const std::string missing = folder / "missing";
    struct Case
    {
        std::string folder;
        std::string outcome;
    };
    const Case cases[] = {
        {"", "The temporary files folder \"\" is not an absolute path."},
        {"relative/tmp", "The temporary files folder \"relative/tmp\" is not an absolute path."},
        {missing, "The temporary files folder \"" + missing + "\" does not exist."},
        {folder.Path(), "ran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SPostRun run("void f() { SetTemporaryFilesFolder(" + Quoted(c.folder) + "); }");
        EXPECT_EQ(run.CallVoid("f"), c.outcome);
    }
    // The accepted folder is the last case, so the value left in the settings must be the one it
    // stored.
    EXPECT_EQ(CProgramSettings::Instance().ReadString(RegistryKeys().settings,
                                                      "TemporaryFilesFolder"),
              folder.Path());
}
