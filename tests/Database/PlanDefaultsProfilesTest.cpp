/*
 * Exercises the loading of plan defaults profiles from settings files into an entity database.
 * Each test writes text for the user or machine hive into a sandbox, creates a database and loads
 * a profile, either through the constructor or by LoadPlanDefaultsProfile. It then looks up the
 * defaults plan for a type with FindPlanDefaults and reads the parameter texts through a holder.
 * The settings have to be on disk before the load that should see them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/EntityTypeNumbers.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/PlanDefaultsProfiles.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"

namespace {
constexpr std::int32_t kTypePlanWithInput = 9911;
constexpr std::int32_t kParamGeometry = 6806;

// Has one declared input, so a test can tell how a profile treats an input as opposed to an
// ordinary parameter.
class CPlanWithInput : public CPlanBase
{
public:
    CPlanWithInput() : CPlanBase(kTypePlanWithInput)
    {
        DeclareInput(kParamGeometry, kInputDependent, kNoEntity, false, "");
    }
};

void RegisterPlanWithInput()
{
    // The factory is shared by the whole process, so the static initialiser registers the type on
    // the first call and later calls do nothing.
    static const bool registered = [] {
        CDatabaseFactory::Instance().Register(
            kTypePlanWithInput,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CPlanWithInput>(); }, 0,
             0, 9});
        return true;
    }();
    (void)registered;
}

// The bracket stays open on purpose: the tests append a profile and subkey, or nothing, and close
// it themselves.
const char* kProfilesKey = "[SOFTWARE\\VLD\\Kavrel\\kernel\\9\\Settings\\PlanDefaults";

// Settings files for both hives under a sandbox.
class PlanDefaultsProfiles : public ::testing::Test
{
protected:
    void WriteHive(const char* hive, const std::string& text)
    {
        const std::string folder = m_sandbox.Folder() / hive;
        std::filesystem::create_directories(folder);
        WriteWholeFile(folder + "/settings", text);
    }

    // The result of FindParameter is used unchecked, so the plan must have the parameter. The text
    // is returned by value and stays valid after the holder is gone. Texts are expressions, which
    // is why a string default carries its own quotes.
    static CString DefaultText(CEntityDatabase& database, CEntityKey key, std::int32_t id)
    {
        CEntityHolderR<CPlanBase> plan(&database, key);
        return plan->FindParameter(id)->defaultText;
    }

    // GoogleTest builds a new fixture for each test, so settings written by one test are not seen
    // by the next.
    CSettingsSandbox m_sandbox;
};

// ProfileKey("Shop", "5173") closes the header as \Shop\5173] and ends the line; without a subkey
// it stops at \Shop].
std::string ProfileKey(const std::string& profile, const std::string& subkey = "")
{
    return std::string(kProfilesKey) + "\\" + profile + (subkey.empty() ? "" : "\\" + subkey) +
           "]\n";
}
}  // namespace

TEST_F(PlanDefaultsProfiles, ConstructionLoadsTheNamedProfileOfPlanTypeKeysOnly)
{
    // The value at the profiles key itself names the profile the constructor loads. Below it, each
    // subkey tries one rule: 5149abc still counts as 5149, Texture has no number, 5109 is not a
    // plan type, and 5153 holds only an empty string and a binary value, which is not enough to
    // make a defaults plan.
    WriteHive("machine", std::string(kProfilesKey) + "]\n\"DefaultPlanDefaults\"=\"Shop\"\n" +
                             ProfileKey("Shop", "5173") +
                             "\"Strategy\"=\"\\\"Rough\\\"\"\n"
                             "\"caption\"=\"\\\"other case\\\"\"\n"
                             "\"Caption\"=\"\"\n"
                             "\"PlanInstance\"=dword:00000003\n"
                             "\"NoSuchParameter\"=\"1\"\n" +
                             ProfileKey("Shop", "5149abc") + "\"Caption\"=\"\\\"Linked\\\"\"\n" +
                             ProfileKey("Shop", "Texture") + "\"Caption\"=\"\\\"x\\\"\"\n" +
                             ProfileKey("Shop", "5109") + "\"Caption\"=\"\\\"x\\\"\"\n" +
                             ProfileKey("Shop", "5153") +
                             "\"Caption\"=\"\"\n\"Strategy\"=hex:41\n");
    CEntityDatabase database;
    EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "Shop");
    const std::optional<CEntityKey> passes =
        database.FindPlanDefaults(kTypeAreaClearancePassesPlan);
    ASSERT_TRUE(passes);
    EXPECT_EQ(database.GetEntityStore().GetEntityType(*passes), kTypeAreaClearancePassesPlan);
    EXPECT_EQ(DefaultText(database, *passes, kParamStrategy), "\"Rough\"");
    EXPECT_EQ(DefaultText(database, *passes, kParamCaption), "Strategy()")
        << "other case, empty text";
    EXPECT_EQ(DefaultText(database, *passes, kParamPlanInstance), "0") << "not a string value";
    const std::optional<CEntityKey> linking =
        database.FindPlanDefaults(kTypeAreaClearanceLinkingPlan);
    ASSERT_TRUE(linking);
    EXPECT_EQ(DefaultText(database, *linking, kParamCaption), "\"Linked\"");
    EXPECT_FALSE(database.FindPlanDefaults(kTypePlanCollection)) << "not a plan type";
    EXPECT_FALSE(database.FindPlanDefaults(kTypeDatabaseLoaderPlan)) << "no non-empty string";
    // The defaults plan is also what the database hands out as the singleton of that type.
    EXPECT_EQ(database.GetSingletonEntity(kTypeAreaClearancePassesPlan), *passes);
}

TEST_F(PlanDefaultsProfiles, AnotherProfileReplacesTheMapButKeepsTheProjectSettingsPlan)
{
    // Profile A covers types 5173 and 5201, the latter being the Project Settings plan; B covers
    // only 5149. Nothing names a default profile, so the constructor loads none.
    WriteHive("user", ProfileKey("A", "5173") + "\"Strategy\"=\"\\\"A\\\"\"\n" +
                          ProfileKey("A", "5201") + "\"Strategy\"=\"\\\"P\\\"\"\n" +
                          ProfileKey("B", "5149") + "\"Strategy\"=\"\\\"B\\\"\"\n");
    CEntityDatabase database;
    EXPECT_TRUE(database.GetProjectSettings().defaultsProfileName.empty());
    ASSERT_TRUE(database.LoadPlanDefaultsProfile("A", false));
    const std::optional<CEntityKey> projectPlan =
        database.FindPlanDefaults(kTypeProjectSettingsPlan);
    ASSERT_TRUE(projectPlan);
    const std::optional<CEntityKey> passesOfA =
        database.FindPlanDefaults(kTypeAreaClearancePassesPlan);
    ASSERT_TRUE(passesOfA);

    ASSERT_TRUE(database.LoadPlanDefaultsProfile("B", false));
    EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "B");
    EXPECT_FALSE(database.FindPlanDefaults(kTypeAreaClearancePassesPlan));
    EXPECT_TRUE(database.FindPlanDefaults(kTypeAreaClearanceLinkingPlan));
    // B has no entry for this type, yet the plan made for A stays in the map under the same key.
    EXPECT_EQ(database.FindPlanDefaults(kTypeProjectSettingsPlan), projectPlan);
    EXPECT_EQ(database.GetEntityStore().GetEntityType(*passesOfA), kTypeAreaClearancePassesPlan)
        << "the old defaults plan stays in the store";

    EXPECT_FALSE(database.LoadPlanDefaultsProfile("b", false)) << "the current one in another case";
    // The second argument forces a reload even though only the letter case differs, and the name
    // is then stored as it was passed.
    EXPECT_TRUE(database.LoadPlanDefaultsProfile("b", true));
    EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "b");

    // An empty name is turned down even when forced, and leaves the current profile as it was.
    EXPECT_FALSE(database.LoadPlanDefaultsProfile("", true));
    EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "b");
    EXPECT_TRUE(database.FindPlanDefaults(kTypeAreaClearanceLinkingPlan));

    // A profile that does not exist also returns false, but unlike an empty name it unloads the
    // current one: the name and the map are cleared, except for the Project Settings plan.
    EXPECT_FALSE(database.LoadPlanDefaultsProfile("Missing", false));
    EXPECT_TRUE(database.GetProjectSettings().defaultsProfileName.empty());
    EXPECT_FALSE(database.FindPlanDefaults(kTypeAreaClearanceLinkingPlan));
    EXPECT_EQ(database.FindPlanDefaults(kTypeProjectSettingsPlan), projectPlan);
}

TEST_F(PlanDefaultsProfiles, UserHiveProfileHidesTheMachinesAndInputsKeepTheirTexts)
{
    // Must come before the load, since a defaults plan for type 9911 can only be created once the
    // factory knows the type.
    RegisterPlanWithInput();
    WriteHive("user", ProfileKey("Shop", "9911") +
                          "\"Strategy\"=\"\\\"mine\\\"\"\n"
                          "\"Geometry\"=\"1\"\n" +
                          ProfileKey("Zeta", "5173") + "\"Strategy\"=\"1\"\n");
    // Shop exists in both hives with different types. The machine's 5173 must not show up, because
    // the user's profile replaces it as a whole and the two are not merged.
    WriteHive("machine", ProfileKey("Shop", "5173") + "\"Strategy\"=\"\\\"theirs\\\"\"\n" +
                             ProfileKey("Alpha", "5173") + "\"Strategy\"=\"1\"\n");
    CEntityDatabase database;
    ASSERT_TRUE(database.LoadPlanDefaultsProfile("Shop", false));
    EXPECT_FALSE(database.FindPlanDefaults(kTypeAreaClearancePassesPlan));
    const std::optional<CEntityKey> plan = database.FindPlanDefaults(kTypePlanWithInput);
    ASSERT_TRUE(plan);
    EXPECT_EQ(DefaultText(database, *plan, kParamStrategy), "\"mine\"");
    CEntityHolderR<CPlanBase> held(&database, *plan);
    ASSERT_EQ(held->Inputs().size(), 1u);
    EXPECT_EQ(held->Inputs()[0].key, kNoEntity);
    // An untouched plan gives the input's own default text, to prove that the Geometry value in
    // the settings was not applied.
    const CPlanWithInput fresh;
    ASSERT_TRUE(fresh.FindParameter(kParamGeometry));
    EXPECT_EQ(held->FindParameter(kParamGeometry)->defaultText,
              fresh.FindParameter(kParamGeometry)->defaultText);

    StringList profiles;
    // The old entry must disappear, as the listing replaces the contents. Shop is listed once
    // although both hives have it.
    profiles.Add("stale");
    ListPlanDefaultsProfiles(profiles);
    EXPECT_EQ(profiles.ToText(), "[s: Alpha, Shop, Zeta]");
}

TEST_F(PlanDefaultsProfiles, ANameThatWouldLeaveTheProfilesKeyIsRefusedAndChangesNothing)
{
    // Each name would reach a key beside the profiles if it were joined in.
    WriteHive("user", ProfileKey("A", "5173") + "\"Strategy\"=\"\\\"A\\\"\"\n" +
                          std::string(kProfilesKey) + "\\..\\Outside\\5149]\n" +
                          "\"Strategy\"=\"\\\"O\\\"\"\n");
    SCapturedLogDatabase log;
    CEntityDatabase& database = log.database;
    ASSERT_TRUE(database.LoadPlanDefaultsProfile("A", false));
    const std::optional<CEntityKey> passes =
        database.FindPlanDefaults(kTypeAreaClearancePassesPlan);
    ASSERT_TRUE(passes);
    // Covers parent steps, both kinds of slash and control characters. The load is forced, so a
    // refusal cannot come from the profile being current already.
    for (const char* name : {"..", "..\\Outside", "A\\..\\..\\Outside", "A/B", "A\tB", "A\x7f"}) {
        SCOPED_TRACE(name);
        // Counted before the call, so that exactly one new log line can be demanded for each
        // refused name.
        const std::size_t before = log.window.Lines().size();
        EXPECT_FALSE(database.LoadPlanDefaultsProfile(name, true));
        const auto lines = log.window.Lines();
        ASSERT_EQ(lines.size(), before + 1);
        // Only the low byte of the level is compared; any higher bits are ignored.
        EXPECT_EQ(lines.back().level & 0xFF, kLogError);
        EXPECT_NE(lines.back().text.find(name), std::string::npos) << lines.back().text;
        EXPECT_EQ(database.GetProjectSettings().defaultsProfileName, "A");
        // A refused name keeps the loaded profile and its plan, whereas a well-formed but missing
        // name would have cleared them.
        EXPECT_EQ(database.FindPlanDefaults(kTypeAreaClearancePassesPlan), passes);
        EXPECT_FALSE(database.FindPlanDefaults(kTypeAreaClearanceLinkingPlan));
    }
}
