// The README's outlines job run twice on one database file, as a new user
// would: the second run opens what the first saved, and the file then holds
// the session's frame window over the plans of both runs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Host/HostRecording.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"

namespace {
namespace fs = std::filesystem;

// Counts overlapping matches too, since the search resumes one character on: "aa" is found twice
// in "aaa". An empty part would count size + 1 times.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}
}  // namespace

TEST(OutlinesDatabaseJob, SecondRunOpensTheFirstRunsDatabase)
{
    CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, KAVREL_SOURCE_DIR);
    // Both runs share one folder, so the second finds the s.hba that the first left there.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=\"$PWD/state\" '" +
                                    HostProgram() +
                                    "' --database s.hba examples/outlines.mco > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        const std::string out = ReadWholeFile((root / "out.txt").string());
        // WEXITSTATUS means something only after a normal exit, hence WIFEXITED comes first.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << out << ReadWholeFile((root / "err.txt").string());
        // The redirection truncates out.txt on each run, so the counts are for one run and do not
        // add up to 4 on the second.
        EXPECT_EQ(Occurrences(out, "end of boundary"), 2u) << out;
        EXPECT_EQ(Occurrences(out, "results: 2"), 1u) << out;
    }

    // Declared before the database so that it is destroyed after it.
    CHostSandbox sandbox;
    CEntityDatabase database;
    const std::vector<CEntityKey> keys =
        LoadEntityArchive(database, (root / "s.hba").string().c_str());
    int windows = 0;
    for (const CEntityKey key : keys) {
        // The archive holds entities of other types as well, and the holder below must be opened
        // only on a frame window.
        if (database.GetEntityStore().GetEntityType(key) != kTypeFrameWindowEntity)
            continue;
        ++windows;
        CEntityHolderR<CFrameWindowEntity> window(&database, key);
        EXPECT_EQ(window->kind, kFrameWindowKindSession);
        // Two results from each run: 2 + 2 = 4.
        EXPECT_EQ(window->plans.Elements().size(), 4u) << "the plans of both runs";
        EXPECT_FALSE(window->plans.IsSorted()) << "tag order is the list's order";
    }
    // Also proves that the checks in the loop ran, as they would pass unseen with no window in the
    // file.
    EXPECT_EQ(windows, 1);
    // The window holders ended with their loop passes, so none is open on the database here.
    database.Shutdown();
}
