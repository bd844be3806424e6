/*
 * Checks the geometry watcher, which keeps registrations of files by database, and the directory
 * watcher, which runs a worker while folders are watched. Tests that touch settings work inside a
 * CSettingsSandbox. The last test drives the wait loop on its own, with a predicate in place of a
 * living setter.
 */
#include "Core/ChangeWatchers.h"

#include <gtest/gtest.h>

#include "Database/EntityDatabase.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Support/ScratchFolder.h"

TEST(CGeometryChangeWatcher, AssociativityComesFromTheSettings)
{
    CSettingsSandbox sandbox;
    EXPECT_FALSE(CGeometryChangeWatcher().GeometryAssociativity());
    // The four bytes are the number 5 in little-endian order: a value other than 0 turns the
    // setting on, not just 1. Before this write the value is absent, which reads as off.
    CRegistrySettings::Instance().WriteValue(RegistryKeys().settings, "GeometryAssociativity",
                                             kRegDword, "\x05\0\0\0", 4, false);
    EXPECT_TRUE(CGeometryChangeWatcher().GeometryAssociativity());
    CRegistrySettings::Instance().WriteInt(RegistryKeys().settings, "GeometryAssociativity", 0);
    EXPECT_FALSE(CGeometryChangeWatcher().GeometryAssociativity());
}

TEST(CGeometryChangeWatcher, RemovesOnlyTheRegistrationsOfOneDatabase)
{
    CSettingsSandbox sandbox;
    CGeometryChangeWatcher watcher;
    // These addresses point to no database. They serve as identities, so removal may compare them
    // but must not follow them.
    CEntityDatabase* a = reinterpret_cast<CEntityDatabase*>(0x1000);
    CEntityDatabase* b = reinterpret_cast<CEntityDatabase*>(0x2000);
    std::vector<CGeometryWatchEntry*> entries;
    for (int i = 0; i < 2; ++i) {
        entries.push_back(new CGeometryWatchEntry());
        // The registrations of a stand on both sides of b's, so removal has to go on after its
        // first match.
        entries.back()->Registrations() = {{a, "/x/a.igs"}, {b, "/x/b.igs"}, {a, "/y/a.igs"}};
        watcher.AddEntry(entries.back());
    }
    entries.push_back(new CGeometryWatchEntry());
    watcher.AddEntry(entries.back());
    {
        // The list lock is held by the caller during the removal, and the block ends it before the
        // checks.
        CSpinLockGuard lock(watcher.ListLock());
        watcher.RemoveDatabaseRegistrations(a);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(entries[i]->Registrations().size(), 1u);
        EXPECT_EQ(entries[i]->Registrations().front().path, "/x/b.igs");
    }
    EXPECT_TRUE(entries[2]->Registrations().empty());
}

TEST(CGeometryChangeWatcher, DatabaseShutdownBuildsTheWatcherOnFirstUse)
{
    CSettingsSandbox sandbox;
    {
        // The end of this block destroys the database, and that alone must leave the shared
        // watcher built.
        CEntityDatabase database;
    }
    EXPECT_NE(CGeometryChangeWatcher::Existing(), nullptr);
}

TEST(CDirectoryChangeWatcher, StopPathEndsTheWorker)
{
    CScratchFolder folder;
    CDirectoryChangeWatcher watcher;
    // The return value tells whether there was anything to stop, so it is false before the first
    // watch and again after the stop. A missing folder starts no worker, and watching one folder
    // twice counts as two watches.
    EXPECT_FALSE(watcher.UnwatchAllDirectories());
    EXPECT_FALSE(watcher.WatchDirectory(folder / "missing"));
    EXPECT_FALSE(watcher.HasWorker());
    ASSERT_TRUE(watcher.WatchDirectory(folder.Path()));
    ASSERT_TRUE(watcher.WatchDirectory(folder.Path()));
    EXPECT_TRUE(watcher.HasWorker());
    EXPECT_EQ(watcher.WatchedCount(), 2u);
    EXPECT_TRUE(watcher.UnwatchAllDirectories());
    EXPECT_FALSE(watcher.HasWorker());
    EXPECT_EQ(watcher.WatchedCount(), 0u);
    EXPECT_FALSE(watcher.UnwatchAllDirectories());
}

TEST(WaitForFolderEvent, GivesUpWhenTheSetterIsGone)
{
    CEvent event(false, true);
    int rounds = 0;
    // The predicate is asked once a round and answers true, true, false, so the wait ends without
    // the event in round 3.
    EXPECT_FALSE(WaitForFolderEvent(
        event, [&] { return ++rounds < 3; }, 1));
    EXPECT_EQ(rounds, 3);
    event.SetEvent();
    // An event already set wins over a predicate that says false, and the successful wait leaves
    // it unsignalled.
    EXPECT_TRUE(WaitForFolderEvent(
        event, [] { return false; }, 1));
    EXPECT_FALSE(event.IsSignalled());
}
