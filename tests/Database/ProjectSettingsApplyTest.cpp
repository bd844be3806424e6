/*
 * Checks how project settings reach the database: by evaluating a Project Settings plan, by taking
 * them from a project path, or by copying another set. The plan tests build a plan with
 * MakeSettingsPlan, run it through Apply and compare the settings read back afterwards. They also
 * cover the defaults profile named by the plan, whose settings files are written to a sandbox
 * before the database is created. Settings that cannot be evaluated or are refused must not stop
 * the others from being written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/ProjectSettingsPlan.h"

namespace {
// Left without its closing bracket, because each test appends a profile and a type number before
// closing it.
const char* kProfilesKey = "[SOFTWARE\\VLD\\Kavrel\\kernel\\9\\Settings\\PlanDefaults";

// A Project Settings plan of the database whose parameters have the texts
// given, every other parameter a constant, so that no text needs a built-in.
CEntityKey MakeSettingsPlan(CEntityDatabase& database, const std::map<std::int32_t, CString>& texts)
{
    // The texts are expressions, so string constants carry inner quotes. The directories differ on
    // purpose: one ends in a separator and two do not.
    const std::map<std::int32_t, CString> constants = {
        {kParamProjectDefaultsProfileName, "\"\""},
        {kParamProjectDirectory, "\"/jobs\""},
        {kParamProjectPrefix, "\"Part7\""},
        {kParamProjectEngineer, "\"Ann\""},
        {kParamProjectTapeDirectory, "\"/jobs/tapes/\""},
        {kParamProjectToolsheetDirectory, "\"/jobs/sheets\""},
        {kParamProjectNextTapeNumber, "100"},
        {kParamSparkGapValue, "0.05"},
        {kParamProjectComments, "\"first cut\""},
        {kParamProjectToolDatabase, "\"Custom.tdb\""},
        {kParamProjectMaterial, "\"Steel\""},
        {kParamProjectMaterialCuttingSpeed, "90000"},
        {kParamProjectUserVariablesName, "[s: \"sv(1)\", \"sv(2)\", \"sv(3)\"]"},
        {kParamProjectUserVariablesValue, "[s: \"10\", \"20\", \"30\"]"},
        {kParamProjectUserVariablesComment, "[s: \"a\", \"b\", \"c\"]"},
    };
    CEntityKey key = kNoEntity;
    // Throws because the fatal GoogleTest assertions need a function that returns void, and this
    // one returns a key.
    if (!database.CreateEntity(kTypeProjectSettingsPlan, key))
        throw std::runtime_error("no Project Settings plan");
    CEntityHolderW<CPlanBase> plan;
    plan.Attach(&database, key);
    // Only the parameters in the table above are visited, so an override for any other parameter
    // would be ignored without notice.
    for (const auto& [id, text] : constants)
        plan->FindParameter(id)->defaultText = texts.contains(id) ? texts.at(id) : text;
    return key;
}

// Also used for plans with a text that fails or a profile that is refused, so Evaluate must return
// true in those cases too. A failed assertion here leaves only this helper, and the calling test
// goes on.
void Apply(CEntityDatabase& database, CEntityKey plan)
{
    EvaProjectSettingsPlan evaluator(database, plan);
    ASSERT_TRUE(evaluator.Evaluate(nullptr));
}
}  // namespace

TEST(CEntityDatabase, ProjectSettingsPlanWritesEverySettingButThePlanCounts)
{
    CEntityDatabase database;
    // These counts exist before the plan is applied, and they enter into the tape number offset.
    database.RaisePlanCount(5140);
    database.RaisePlanCount(5239);
    Apply(database, MakeSettingsPlan(database, {}));
    const CProjectSettings settings = database.GetProjectSettings();
    EXPECT_EQ(settings.projectDirectory, "/jobs/") << "a separator added";
    EXPECT_EQ(settings.tapeDirectory, "/jobs/tapes/") << "one already there";
    EXPECT_EQ(settings.toolsheetDirectory, "/jobs/sheets/");
    EXPECT_EQ(settings.prefix, "Part7");
    EXPECT_EQ(settings.engineer, "Ann");
    // The plan asks for 100 as the next tape number. With two plans counted, the offset is 100 - 2
    // - 1 = 97, and adding the count and one again gives the 100 checked below.
    EXPECT_EQ(settings.tapeNumberOffset, 97) << "two post-processor plans made";
    EXPECT_EQ(database.GetNextTapeNumber(), 100);
    EXPECT_EQ(settings.sparkGap, 0.05);
    EXPECT_EQ(settings.comments, "first cut");
    EXPECT_EQ(settings.toolDatabase, "Custom.tdb");
    EXPECT_EQ(settings.material, "Steel");
    EXPECT_EQ(settings.materialCuttingSpeed, 90000.0);
    // The number inside sv(...) becomes the key, and the value and comment at the same list
    // position go with it.
    EXPECT_EQ(settings.userVariables, (CProjectSettings::UserVariables{
                                          {1, {"10", "a"}}, {2, {"20", "b"}}, {3, {"30", "c"}}}));
    EXPECT_EQ(settings.planCounts, (CProjectSettings::PlanCounts{{5140, 1}, {5239, 1}}));
    EXPECT_EQ(database.GetProjectPath(), "/jobs/Part7");
}

TEST(CEntityDatabase, UserVariablesComeFromTheNamesListWhateverTheOtherLengths)
{
    struct Case
    {
        const char* name;
        const char* names;
        const char* values;
        const char* comments;
        CProjectSettings::UserVariables expected;
    };
    // With three names but one value and no comments, the missing entries become empty strings.
    // With one name and two values, the second value is dropped.
    const Case cases[] = {
        {"short values and comments",
         "[s: \"sv(1)\", \"sv(2)\", \"sv(3)\"]",
         "[s: \"10\"]",
         "[s: ]",
         {{1, {"10", ""}}, {2, {"", ""}}, {3, {"", ""}}}},
        {"longer values",
         "[s: \"sv(1)\"]",
         "[s: \"1\", \"2\"]",
         "[s: \"x\", \"y\"]",
         {{1, {"1", "x"}}}},
        {"no names", "[s: ]", "[s: \"1\"]", "[s: \"x\"]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        CProjectSettings before = database.GetProjectSettings();
        // Variable 9 is set beforehand to prove that the list is replaced and not merged. Even a
        // plan without names must clear it.
        before.userVariables = {{9, {"old", "gone"}}};
        database.SetProjectSettings(before);
        Apply(database,
              MakeSettingsPlan(database, {{kParamProjectUserVariablesName, c.names},
                                          {kParamProjectUserVariablesValue, c.values},
                                          {kParamProjectUserVariablesComment, c.comments}}));
        EXPECT_EQ(database.GetProjectSettings().userVariables, c.expected);
    }
}

TEST(CEntityDatabase, ParameterThatCannotBeEvaluatedLeavesItsSetting)
{
    CEntityDatabase database;
    const CProjectSettings before = database.GetProjectSettings();
    // Two of the texts call a function that does not exist. Each must keep its own earlier value
    // while the constants of the other parameters still go through.
    Apply(database, MakeSettingsPlan(database, {{kParamProjectPrefix, "NoSuchFunction()"},
                                                {kParamSparkGapValue, "NoSuchFunction()"}}));
    const CProjectSettings after = database.GetProjectSettings();
    EXPECT_EQ(after.prefix, before.prefix);
    EXPECT_EQ(after.sparkGap, before.sparkGap);
    EXPECT_EQ(after.projectDirectory, "/jobs/") << "the others are written";
}

TEST(CEntityDatabase, ProjectSettingsPlanLoadsItsProfileUnlessItIsTheCurrentOne)
{
    CSettingsSandbox sandbox;
    std::filesystem::create_directories(sandbox.Folder() / "user");
    WriteWholeFile(sandbox.Folder() / "user/settings",
                   std::string(kProfilesKey) + "\\Shop\\5173]\n\"Strategy\"=\"\\\"Rough\\\"\"\n");
    // Created after the sandbox and its settings file, so that the database works with these
    // settings.
    CEntityDatabase database;
    Apply(database, MakeSettingsPlan(database, {{kParamProjectDefaultsProfileName, "\"Shop\""}}));
    EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "Shop");
    const std::optional<CEntityKey> passes =
        database.FindPlanDefaults(kTypeAreaClearancePassesPlan);
    ASSERT_TRUE(passes);

    // Only the letter case differs from the current profile, so nothing is loaded and the stored
    // name keeps its first spelling. An unchanged plan key shows that no new defaults plan was
    // made.
    Apply(database, MakeSettingsPlan(database, {{kParamProjectDefaultsProfileName, "\"SHOP\""},
                                                {kParamProjectPrefix, "\"Next\""}}));
    EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "Shop");
    EXPECT_EQ(database.FindPlanDefaults(kTypeAreaClearancePassesPlan), passes)
        << "nothing reloaded";
    EXPECT_EQ(database.GetProjectSettings().prefix, "Next");

    // A missing profile unloads the current one, so both the name and the defaults plan go. The
    // prefix returns to the constant Part7 because this is a new plan without the override.
    Apply(database,
          MakeSettingsPlan(database, {{kParamProjectDefaultsProfileName, "\"Missing\""}}));
    EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "");
    EXPECT_FALSE(database.FindPlanDefaults(kTypeAreaClearancePassesPlan));
    EXPECT_EQ(database.GetProjectSettings().prefix, "Part7") << "the rest is still applied";
}

TEST(CEntityDatabase, ProjectSettingsPlanRefusesAProfileNameThatLeavesTheProfilesKey)
{
    CSettingsSandbox sandbox;
    std::filesystem::create_directories(sandbox.Folder() / "user");
    // The second key is the one that the name .. would reach if it were simply joined to the
    // profiles key; its different Strategy belongs outside the profiles.
    WriteWholeFile(sandbox.Folder() / "user/settings",
                   std::string(kProfilesKey) + "\\Shop\\5173]\n\"Strategy\"=\"\\\"Rough\\\"\"\n" +
                       std::string(kProfilesKey) + "\\..\\5173]\n\"Strategy\"=\"\\\"Out\\\"\"\n");
    CEntityDatabase database;
    Apply(database, MakeSettingsPlan(database, {{kParamProjectDefaultsProfileName, "\"Shop\""}}));
    const std::optional<CEntityKey> passes =
        database.FindPlanDefaults(kTypeAreaClearancePassesPlan);
    ASSERT_TRUE(passes);
    // Backslashes are escaped twice, once for C++ and once for the expression, so the second name
    // evaluates to Shop\.. and the last one contains a tab.
    for (const char* name : {"\"..\"", "\"Shop\\\\..\"", "\"x\\\\..\\\\..\"", "\"a\\tb\""}) {
        SCOPED_TRACE(name);
        Apply(database, MakeSettingsPlan(database, {{kParamProjectDefaultsProfileName, name},
                                                    {kParamProjectPrefix, "\"Next\""}}));
        EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "Shop");
        EXPECT_EQ(database.FindPlanDefaults(kTypeAreaClearancePassesPlan), passes);
        EXPECT_EQ(database.GetProjectSettings().prefix, "Next") << "the rest is still applied";
    }
}

TEST(CEntityDatabase, ProjectFromPathTakesTheFoldersAsOnDiskAndTheName)
{
    CScratchFolder scratch;
    // Only the folder is created. The project file itself does not exist, so the path must be
    // split without it.
    std::filesystem::create_directories(scratch / "Jobs");
    struct Case
    {
        const char* name;
        std::string path;
        std::string folder;
    };
    // Folders that exist take the spelling found on disk, so JOBS becomes Jobs. New does not exist
    // and stays as typed. The extension is dropped from the prefix, and the three directories all
    // get the same folder.
    const Case cases[] = {
        {"existing folder", scratch / "Jobs/Part7.mco", scratch / "Jobs/"},
        {"other letter case", scratch / "JOBS/Part7.mco", scratch / "Jobs/"},
        {"missing folder keeps its spelling", scratch / "Jobs/New/Part7.mco",
         scratch / "Jobs/New/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        database.SetProjectPath(c.path);
        const CProjectSettings settings = database.GetProjectSettings();
        EXPECT_EQ(settings.projectDirectory, c.folder);
        EXPECT_EQ(settings.tapeDirectory, c.folder);
        EXPECT_EQ(settings.toolsheetDirectory, c.folder);
        EXPECT_EQ(settings.prefix, "Part7");
    }

    // A bare file name has no folder part, so the project directory must be completed to an
    // absolute path.
    CEntityDatabase database;
    database.SetProjectPath("Part7.mco");
    const CProjectSettings settings = database.GetProjectSettings();
    EXPECT_TRUE(std::filesystem::path(settings.projectDirectory).is_absolute())
        << settings.projectDirectory;
    EXPECT_EQ(settings.prefix, "Part7");
}

TEST(CEntityDatabase, CopiedSettingsKeepTheLargerPlanCounts)
{
    CEntityDatabase database;
    database.RaisePlanCount(5140);
    // Together with the call above, type 5140 is raised five times.
    for (int i = 0; i < 4; ++i)
        database.RaisePlanCount(5140);
    database.RaisePlanCount(5239);
    CProjectSettings other;
    other.projectDirectory = "/other";
    other.tapeDirectory = "/other/tapes/";
    // An empty directory must stay empty; a separator added to it would turn it into the root
    // folder.
    other.toolsheetDirectory = "";
    other.prefix = "P";
    other.tapeNumberOffset = 3;
    other.userVariables = {{1, {"v", "c"}}};
    // The counts are merged by type and the larger one wins: 5140 keeps 5 over 2, 5203 is new with
    // 4, and 5239 keeps its 1 because the copied settings do not have it.
    other.planCounts = {{5140, 2}, {5203, 4}};
    database.CopyProjectSettings(other);
    const CProjectSettings settings = database.GetProjectSettings();
    EXPECT_EQ(settings.projectDirectory, "/other/");
    EXPECT_EQ(settings.tapeDirectory, "/other/tapes/");
    EXPECT_EQ(settings.toolsheetDirectory, "");
    EXPECT_EQ(settings.prefix, "P");
    // The offset is copied as it is and is not worked out again from the merged counts.
    EXPECT_EQ(settings.tapeNumberOffset, 3);
    EXPECT_EQ(settings.userVariables, other.userVariables);
    EXPECT_EQ(settings.planCounts, (CProjectSettings::PlanCounts{{5140, 5}, {5203, 4}, {5239, 1}}));
}
