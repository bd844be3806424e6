#include "plans/DataExchange/DatabaseArchiverPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/DataExchange/DataExchangeMessages.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EntityHolders.h"

namespace {
// Keeps the percentages published; refuses to go on at the call numbered
// stopAt (from 1), as a cancelled run does.
class CProgressLog : public IProgressRecord
{
public:
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t percent) override { percents.push_back(percent); }
    bool WaitWhileSuspendedAndGoOn() override { return ++calls != stopAt; }

    std::vector<std::int32_t> percents;
    int calls = 0;
    int stopAt = 0;
};

std::string WholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class DatabaseArchiverPlanTest : public ::testing::Test
{
protected:
    // An archiver of a collection that lists three lines, the first twice.
    CEntityKey Archiver(const std::string& path, const char* markClean)
    {
        CEntityKey collection = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeEntityCollection, collection));
        std::vector<CEntityKey> lines;
        for (int i = 0; i < 3; ++i) {
            CEntityKey line = kNoEntity;
            EXPECT_TRUE(Database().CreateEntity(110, line));
            Database().GetEntityStore().CommitEntity(line);
            lines.push_back(line);
        }
        {
            CEntityHolderW<CEntityCollection> members;
            members.Attach(&Database(), collection);
            for (const CEntityKey line : {lines[0], lines[1], lines[0], lines[2]})
                members->AddKey(line);
        }
        Database().GetEntityStore().CommitEntity(collection);
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeDatabaseArchiverPlan, key));
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&Database(), key);
        plan->Inputs()[1].key = collection;
        plan->FindParameter(kParamFileName)->defaultText = "\"" + path + "\"";
        plan->FindParameter(6884)->defaultText = markClean;  // MarkClean
        return key;
    }
    bool Run(CEntityKey key, CProgressLog& progress)
    {
        LiveWorkUnitTiming timing(kTimingLive);
        LiveWorkUnit unit(&progress, &timing);
        EvaDatabaseArchiverPlan archiver(Database(), key);
        return archiver.Evaluate(&unit);
    }
    CEntityDatabase& Database() { return m_logged.database; }
    std::vector<std::string> Texts() { return m_logged.window.Texts(); }

    SCapturedLogDatabase m_logged;
    CScratchFolder m_folder;
};
}  // namespace

// Progress goes one entry at a time, a key listed twice is written once, and
// "MarkClean" alone decides whether the database is clean afterwards.
TEST_F(DatabaseArchiverPlanTest, WritesEachKeyOnceWithProgressPerEntry)
{
    for (const bool markClean : {true, false}) {
        SCOPED_TRACE(markClean);
        const std::string path = m_folder / (markClean ? "clean.hba" : "modified.hba");
        const CEntityKey key = Archiver(path, markClean ? "true" : "false");
        Database().SetModified(true);
        CProgressLog progress;
        EXPECT_TRUE(Run(key, progress));
        EXPECT_EQ(progress.percents, (std::vector<std::int32_t>{25, 50, 75, 100}));
        EXPECT_EQ(Database().IsModified(), !markClean);
        EXPECT_EQ(FileMatchesType(path, 16), 0);
        CEntityDatabase reader;
        const std::vector<CEntityKey> keys = LoadEntityArchive(reader, path);
        std::size_t lines = 0;
        for (const CEntityKey loaded : keys)
            lines += reader.GetEntityStore().GetEntityType(loaded) == 110 ? 1 : 0;
        EXPECT_EQ(lines, 3u);
    }
}

// A write that stops part way leaves the archive there as it was, and no
// temporary file beside it.
TEST_F(DatabaseArchiverPlanTest, AFailedWriteLeavesThePreviousArchiveWhole)
{
    const std::string path = m_folder / "X.hba";
    const CEntityKey key = Archiver(path, "true");
    CProgressLog first;
    ASSERT_TRUE(Run(key, first));
    const std::string before = WholeFile(path);
    Database().SetModified(true);
    CProgressLog stopping;
    stopping.stopAt = 2;
    EXPECT_THROW(Run(key, stopping), CPlanTerminationException);
    EXPECT_EQ(WholeFile(path), before);
    EXPECT_TRUE(Database().IsModified());
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind("VLD", 0), std::string::npos)
            << entry.path();
}

// The file name is a macro expression: ".." and folders the project does not
// own are refused, naming the path, before anything is written.
TEST_F(DatabaseArchiverPlanTest, RefusesPathsOutsideTheProjectFolders)
{
    const std::string climbing = m_folder / "sub/../X.hba";
    std::filesystem::create_directory(m_folder / "sub");
    for (const std::string& path : {climbing, std::string("/proc/X.hba")}) {
        SCOPED_TRACE(path);
        const CEntityKey key = Archiver(path, "true");
        CProgressLog progress;
        EXPECT_THROW(Run(key, progress), CPlanAbortException);
        EXPECT_FALSE(std::filesystem::exists(m_folder / "X.hba"));
        const std::vector<std::string> texts = Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find(path), std::string::npos) << texts.back();
    }
}

// A folder that is not there is told as such, with what to do, in the words
// every writer uses: not as a folder the project may not save to.
TEST_F(DatabaseArchiverPlanTest, TellsAFolderThatDoesNotExist)
{
    const std::string path = m_folder / "missing/X.hba";
    const CEntityKey key = Archiver(path, "true");
    CProgressLog progress;
    EXPECT_EQ(FailureText([&] { Run(key, progress); }),
              "The output file's folder does not exist: create it, or name a file in a folder "
              "that exists (\"" +
                  m_folder / "missing" + "\").");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "missing"));
}
