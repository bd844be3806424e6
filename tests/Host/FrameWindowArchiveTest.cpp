// Frame windows through the database file, whose records name no writing
// version: records of this build, with the lists' sorted flags, must never be
// taken for the flagless records of earlier builds.
#include <gtest/gtest.h>

#include <vector>

#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Dialogs/FrameWindowEntity.h"
#include "Host/HostRecording.h"
#include "Templates/EntityHolder.h"

namespace {
// Creates and commits one window of the given kind. The holder starts from an empty key and leaves
// the new entity's key in it; its block closes before the commit, so the entity is no longer held
// for writing.
CEntityKey AddWindow(CEntityDatabase& database, std::int32_t kind)
{
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CFrameWindowEntity> window(&database, kTypeFrameWindowEntity, key);
        window->kind = kind;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(FrameWindowArchive, ListsAndFlagsComeBackFromAFile)
{
    struct Case
    {
        bool plansSorted;
        int plans;
        bool secondSorted;
        int second;
    };
    // The flags are varied apart from the contents, with sorted lists that are empty and unsorted
    // lists that are filled, so that neither can be mistaken for the other on reading.
    const Case cases[] = {{false, 0, false, 2}, {true, 0, false, 0}, {true, 1, true, 0},
                          {false, 1, false, 0}, {false, 3, true, 2}, {false, 0, false, 0}};
    CHostSandbox sandbox;
    for (const Case& c : cases) {
        const std::string file = sandbox.PathOf("windows.hba");
        std::vector<CEntityKey> plans, second;
        {
            CEntityDatabase database;
            std::vector<CEntityKey> members;
            for (int i = 0; i < c.plans + c.second; ++i)
                members.push_back(AddWindow(database, 0));
            // The member windows already exist and are committed, so the lists refer to real
            // entities.
            CEntityKey key = kNoEntity;
            {
                CEntityHolderW<CFrameWindowEntity> window(&database, kTypeFrameWindowEntity, key);
                window->kind = kFrameWindowKindSession;
                // The flags are set before anything is added, so the members go into lists already
                // marked as sorted or not.
                window->plans.SetSorted(c.plansSorted);
                window->secondList.SetSorted(c.secondSorted);
                for (int i = 0; i < c.plans + c.second; ++i)
                    (i < c.plans ? window->plans : window->secondList).Add(members[i]);
            }
            database.GetEntityStore().CommitEntity(key);
            // Only the session window is named, yet its members must reach the file too: for three
            // plans and two in the second list, six keys come back.
            SaveEntityArchive(database, file, {key});
            database.Shutdown();
        }
        // A fresh database, opened after the first was shut down, so what is read can only come
        // from the file.
        CEntityDatabase database;
        const std::vector<CEntityKey> keys = LoadEntityArchive(database, file);
        int sessionWindows = 0;
        for (const CEntityKey key : keys) {
            CEntityHolderR<CFrameWindowEntity> window(&database, key);
            if (window->kind != kFrameWindowKindSession)
                continue;
            ++sessionWindows;
            EXPECT_EQ(window->plans.IsSorted(), c.plansSorted);
            EXPECT_EQ(window->plans.Elements().size(), static_cast<std::size_t>(c.plans));
            EXPECT_EQ(window->secondList.IsSorted(), c.secondSorted);
            EXPECT_EQ(window->secondList.Elements().size(), static_cast<std::size_t>(c.second));
        }
        // Without this count, a file that lost the session window would skip the checks in the
        // loop and seem to pass.
        EXPECT_EQ(sessionWindows, 1) << c.plans << " " << c.second;
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(1 + c.plans + c.second));
        database.Shutdown();
    }
}
