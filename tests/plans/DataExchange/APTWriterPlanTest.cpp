/*
 * Runs the plan that writes toolpaths to an APT file against a logged test database and a scratch
 * folder on disk. The fixture builds its input from the inside out: plans with one cutting line or
 * none, a plan of plans over them, and a writer over that group with an expression for the file
 * name. The steps hand each other entity keys, while the entities stay in the fixture's database.
 * The tests then judge a run by its answer or exception, by the text of the file and by the names
 * found in the folder.
 */
#include "plans/DataExchange/APTWriterPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanTestSupport.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
using namespace APTWriterParam;

// Binary mode keeps the bytes as they are on disk, so two readings can be compared exactly. A file
// that cannot be opened reads as an empty string.
std::string WholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class APTWriterPlanTest : public ::testing::Test
{
protected:
    APTWriterPlanTest() { RegisterTestPlanKinds(); }

    CEntityDatabase& Database() { return m_logged.database; }

    // A plan whose output is one cutting line from (0, 0, 0) to (x, 0, 0);
    // none without a length.
    CEntityKey Plan(float x)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeBareTestPlan, key));
        // Plan(0) stays without a passes output, which makes it the member that a run fails on.
        if (x != 0) {
            const CEntityKey frag = CreateTestFrag(
                Database(), {{{0, 0, 0}, {x, 0, 0}}, {0, 1}, {}, {}}, kTypeTessToolpathMill);
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            plan->BindOutput(kMachiningPasses, CreatePassesCollection(Database(), {frag}), false,
                             "");
        }
        return key;
    }

    // Members keep the order given, and a member may itself be a group, since both are plain keys.
    // An empty list gives a group over an empty collection, which is a different case from a group
    // whose input is unset.
    CEntityKey Group(const std::vector<CEntityKey>& members)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CPlanCollection> plans(&Database(), kTypePlanCollection, collection);
            for (const CEntityKey member : members)
                plans->AddKey(member);
        }
        Database().GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypePlanOfPlans, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs().front().key = collection;
        return key;
    }

    // The file name is stored as expression text, so a literal path has to come through Quoted
    // first.
    CEntityKey Writer(CEntityKey entities, const std::string& fileNameText)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeAPTWriterPlan, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs().front().key = entities;
        plan->FindParameter(FileName)->defaultText = fileNameText;
        return key;
    }

    // Nothing is escaped, so the text must not contain a double quote of its own.
    static std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

    // False is a quiet refusal; exceptions from the evaluator pass through to the test, which some
    // tests rely on.
    bool Run(CEntityKey key)
    {
        LiveWorkUnit unit;
        return EvaAPTWriterPlan(Database(), key).Evaluate(&unit);
    }

    // Lists one level only, folders included. The iterator's order is unspecified, so the tests
    // compare the list only where at most one entry is expected.
    std::vector<std::string> FolderFiles()
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    SCapturedLogDatabase m_logged;
    CScratchFolder m_folder;
};
}  // namespace

TEST_F(APTWriterPlanTest, NestedPlansOfPlansAreWrittenInOrder)
{
    const std::string path = m_folder / "part.apt";
    // The inner plan is created before Plan(7), so finding 7 ahead of 3 in the file shows that
    // member order counts and not the order of creation.
    const CEntityKey inner = Group({Plan(3)});
    const CEntityKey writer = Writer(Group({Plan(7), inner}), Quoted(path));
    ASSERT_TRUE(Run(writer));
    const std::string text = WholeFile(path);
    const std::size_t first = text.find("GOTO/ 7,0,0");
    const std::size_t second = text.find("GOTO/ 3,0,0");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // A temporary file left beside the target would fail here.
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"part.apt"}));
}

TEST_F(APTWriterPlanTest, NothingToWriteAnswersFalseAndMakesNoFile)
{
    const std::string path = m_folder / "part.apt";
    const CEntityKey plans = Group({Plan(5)});
    // The last case nests an empty group in a group: the outer collection has a member, and that
    // there is nothing to write shows only further down.
    const std::pair<CEntityKey, std::string> cases[] = {
        {plans, "\"\""},            // no file name
        {kNoEntity, Quoted(path)},  // no plan of plans
        {Group({}), Quoted(path)},  // a plan of plans without plans
        {Group({Group({})}), Quoted(path)},
    };
    for (const auto& [entities, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Run(Writer(entities, name)));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The first case gives no path to look for, so the whole folder is checked for a file under
    // some other name.
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(APTWriterPlanTest, AFailureOnALaterPlanLeavesTheOldFileWhole)
{
    const std::string path = m_folder / "part.apt";
    ASSERT_TRUE(Run(Writer(Group({Plan(5)}), Quoted(path))));
    const std::string before = WholeFile(path);
    // Plan(9) has a line to write, but Plan(0) after it has no passes. The file must still hold
    // the text of the 5 run, with nothing of the 9 in it.
    EXPECT_FALSE(Run(Writer(Group({Plan(9), Plan(0)}), Quoted(path))));
    EXPECT_EQ(WholeFile(path), before);
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"part.apt"}));
}

TEST_F(APTWriterPlanTest, RefusesPathsOutsideTheOutputFoldersNamingThem)
{
    // The folder has to exist, so that the path through it is refused for its form and not for a
    // missing folder.
    std::filesystem::create_directory(m_folder / "sub");
    const CEntityKey plans = Group({Plan(5)});
    // The first path resolves to part.apt in the scratch folder, a place the other tests write to,
    // so it is the step through \"..\" that gets it refused.
    for (const std::string& path :
         {std::string(m_folder / "sub/../part.apt"), std::string("/proc/part.apt")}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(Run(Writer(plans, Quoted(path))), CPlanAbortException);
        const std::vector<std::string> texts = m_logged.window.Texts();
        ASSERT_FALSE(texts.empty());
        // The message must quote the path as it was given, with its \"..\" unresolved. As the
        // paths differ, a message left from the first round cannot pass for the second.
        EXPECT_NE(texts.back().find("\"" + path + "\""), std::string::npos) << texts.back();
        EXPECT_NE(texts.back().find("APT file"), std::string::npos) << texts.back();
    }
    EXPECT_EQ(FolderFiles(), (std::vector<std::string>{"sub"}));
}

// A folder that is not there is named with what to do, in the words of every
// other writer, and nothing is made.
TEST_F(APTWriterPlanTest, AFolderThatDoesNotExistIsNamed)
{
    const std::string path = m_folder / "missing/part.apt";
    EXPECT_EQ(FailureText([&] { Run(Writer(Group({Plan(5)}), Quoted(path))); }),
              "The output file's folder does not exist: create it, or name a file in a folder "
              "that exists (\"" +
                  m_folder / "missing" + "\").");
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(APTWriterPlanTest, TheDefaultNameFollowsTheProjectAndTheInstance)
{
    CProjectSettings settings = Database().GetProjectSettings();
    settings.projectDirectory = m_folder.Path() + "/";
    settings.prefix = "job";
    Database().SetProjectSettings(settings);
    const CEntityKey writer = Writer(Group({Plan(5)}), "");
    {
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), writer);
        // Writer has replaced the file name's text, so the one a plan is built with is fetched
        // from a fresh plan.
        plan->FindParameter(FileName)->defaultText =
            CAPTWriterPlan().FindParameter(FileName)->defaultText;
        plan->FindParameter(kParamPlanInstance)->defaultText = "3";
    }
    EvaPlan evaluator(Database(), writer, EvaPlan::SInteractive{});
    // Directory, prefix and instance are joined, the instance padded to two digits: \"job\" and 3
    // give job03.apt. The label shows the file name without its folder.
    EXPECT_EQ(evaluator.GetStringParameter(FileName), m_folder.Path() + "/job03.apt");
    EXPECT_EQ(evaluator.GetStringParameter(kParamDefaultEntityLabel), "APT Writer [job03.apt]");
}
