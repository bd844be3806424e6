/*
 * Checks which key a new entity gets and what creation does to the database's modified flag,
 * including for a type that is not registered. The key is passed by reference: it carries the wish
 * in and the chosen key out.
 */
#include "Database/EntityDatabase.h"

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/TestEntities.h"

namespace {

TEST(CEntityDatabase, CreateEntityChoosesKey)
{
    RegisterTestEntityTypes();
    CEntityDatabase database;
    CEntityStore& store = database.GetEntityStore();
    // Cleared so that the later checks show which creation call sets it.
    database.SetModified(false);

    CEntityKey key = 40;
    ASSERT_TRUE(database.CreateEntityObject(kTypeTestEntity, key));
    EXPECT_EQ(key, 40u) << "a free key is kept";
    EXPECT_FALSE(database.IsModified()) << "the bare creation step";

    CEntityKey none = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTestEntity, none));
    EXPECT_EQ(none, 41u);
    // NewKey uses up a key itself: it takes 42, so the next entity gets 43.
    const CEntityKey next = store.NewKey() + 1;
    CEntityKey taken = 40;
    ASSERT_TRUE(database.CreateEntity(kTypeTestPlan, taken));
    EXPECT_EQ(taken, next) << "a taken key gives the highest plus one";
    EXPECT_EQ(store.GetEntityType(taken), kTypeTestPlan);
    EXPECT_TRUE(database.IsModified());
    EXPECT_FALSE(store.IsCommitted(taken)) << "the maker commits";
}

TEST(CEntityDatabase, UnknownTypeLogsAndCreatesNothing)
{
    SCapturedLogDatabase log;
    log.database.SetModified(false);
    const CEntityKey next = log.database.GetEntityStore().NewKey() + 1;
    CEntityKey key = kNoEntity;
    EXPECT_FALSE(log.database.CreateEntity(31337, key));
    // The key is filled in even though creation fails, so callers must go by the result and not by
    // the key.
    EXPECT_EQ(key, next);
    EXPECT_EQ(log.database.GetEntityStore().GetEntityType(key), kTypeUnknownEntity);
    EXPECT_FALSE(log.database.IsModified());
    ASSERT_EQ(log.window.Lines().size(), 1u);
    EXPECT_EQ(log.window.Texts()[0], "warning: Unknown entity type 31337. Creating null entity.\n");
}

}  // namespace
