/*
 * Exercises a CEntityDatabase as a whole: what it creates on construction, how entities of a type
 * share attributes until one of them is written to, and how it shuts down while plans run. Further
 * tests cover the error log, the lookup of equal hole shapes and the copying of project settings.
 * Entities are reached through holders, R to read and W to write, and test entity types must be
 * registered before the first of them is created.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Tessellation/ColorDefinition.h"
#include "plans/Framework/PlanScheduler.h"
#include "Support/TestPlanKinds.h"

TEST(CEntityDatabase, ConstructionMakesTheFiveNamedSystemColours)
{
    CEntityDatabase database;
    const std::pair<std::int32_t, const char*> expected[] = {{1, "Selection Color"},
                                                             {2, "Axes/Boundary Color"},
                                                             {4, "Background color"},
                                                             {5, "Front Face Color"},
                                                             {6, "Back Face Color"}};
    // The rows stand in the order of GetSystemColorKeys(). The kind is a number of its own and not
    // the position: kind 3 is left out, so position 2 holds kind 4.
    for (int i = 0; i < CEntityDatabase::kSystemColorCount; ++i) {
        SCOPED_TRACE(i);
        const CEntityKey key = database.GetSystemColorKeys()[i];
        CEntityHolderR<CSystemColorDefinition> color(&database, key);
        EXPECT_EQ(color->kind, expected[i].first);
        CEntityAttributesHolderR attributes;
        attributes.OpenForEntity(*color.Get());
        EXPECT_EQ(attributes->name, expected[i].second);
        // The names differ, so each colour needs attributes apart from those shared by its type;
        // with shared attributes all five would show one name.
        EXPECT_NE(database.GetEntityStore().GetAttributesKey(key),
                  database.GetTypeAttributes(kTypeSystemColorDefinition))
            << "attributes of its own";
    }
    EXPECT_TRUE(database.IsModified());
    EXPECT_TRUE(database.GetDefaultColorKeys(kTypeColorDefinition).IsEmpty());
}

TEST(CEntityDatabase, FirstEntityOfATypeMakesItsAttributesAndDefaultColour)
{
    RegisterTestEntityTypes();
    CEntityDatabase database;
    CEntityStore& store = database.GetEntityStore();
    // Counted before the first test entity, because a new database already holds its system
    // colours and their attributes.
    const std::uint64_t attributesBefore = store.GetKeysOfType(kTypeEntityAttributes).Size();
    const std::uint64_t coloursBefore = store.GetKeysOfType(kTypeSystemColorDefinition).Size();
    CEntityKey first = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTestEntity, first));
    // One shared attributes entity, plus the colour's own attributes.
    EXPECT_EQ(store.GetKeysOfType(kTypeEntityAttributes).Size(), attributesBefore + 2);
    EXPECT_EQ(store.GetKeysOfType(kTypeSystemColorDefinition).Size(), coloursBefore + 1);
    const EntityList colours = database.GetDefaultColorKeys(kTypeTestEntity);
    ASSERT_EQ(colours.Size(), 1u);
    CEntityAttributesHolderR colourName;
    colourName.OpenByKey(&database, colours.Elements()[0], true);
    EXPECT_EQ(colourName->name, "Default color for ");  // test types have no display name

    CEntityKey second = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTestEntity, second));
    // The second entity finds the shared attributes and the default colour in place, so the count
    // stays at two above the start and both entities point to one attributes key.
    EXPECT_EQ(store.GetKeysOfType(kTypeEntityAttributes).Size(), attributesBefore + 2);
    EXPECT_EQ(store.GetAttributesKey(first), store.GetAttributesKey(second));
}

TEST(CEntityDatabase, AttributeWriteGivesPrivateAttributes)
{
    RegisterTestEntityTypes();
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeTestEntity, key));
    const CEntityKey shared = database.GetTypeAttributes(kTypeTestEntity);
    CEntityHolderR<CTestEntity> entity(&database, key);
    {
        // Opening the attributes for writing is what detaches them: the entity gets attributes
        // under a new key, and the shared ones keep their empty name. The scope closes the writer
        // before the key is read back.
        CEntityAttributesHolderW attributes(*entity.Get());
        attributes->SetName("mine");
        attributes->number = 7;
        attributes->showNumber = true;
        EXPECT_EQ(attributes->ownerType, kTypeTestEntity);
        EXPECT_EQ(attributes->GetDisplayName(), "mine (7)");
    }
    const CEntityKey own = database.GetEntityStore().GetAttributesKey(key);
    EXPECT_NE(own, shared);
    {
        // Opening alone, without a change, is enough to show that attributes which are already
        // private are not replaced by another set.
        CEntityAttributesHolderW again(*entity.Get());
    }
    EXPECT_EQ(database.GetEntityStore().GetAttributesKey(key), own) << "reused";
    CEntityHolderR<CEntityAttributes> sharedAttributes(&database, shared);
    EXPECT_EQ(sharedAttributes->name, "");
}

TEST(CEntityDatabase, SingletonOfAnUncreatableTypeRaises)
{
    CEntityDatabase database;
    // No creator is registered for 31337, so the singleton cannot be made and the call raises. The
    // text is compared unmasked here, line number included.
    EXPECT_EQ(
        FailureText([&] { database.GetSingletonEntity(31337); }),
        "Failed to create new entity. [exception thrown from Templates\\EntityHolderW, line 87.]");
    RegisterTestEntityTypes();
    const CEntityKey once = database.GetSingletonEntity(kTypeTestEntity);
    EXPECT_EQ(database.GetSingletonEntity(kTypeTestEntity), once);
}

TEST(CEntityDatabase, ShutdownWhileAPlanRunsJoinsEveryThread)
{
    const auto gate = std::make_shared<CStepGate>(1);
    {
        CEntityDatabase database;
        // The first plan runs until it is cancelled; the second waits for it.
        const CEntityKey running =
            MakeSteppingPlan(database, {"running", {}, 2, EStepEnd::complete, gate});
        const CEntityKey waiting = MakeSteppingPlan(database, {"waiting", {running}});
        CPlanScheduler& queue = database.GetPlanScheduler();
        queue.SubmitPlan(running);
        queue.SubmitPlan(waiting);
        gate->WaitUntilReached(1);
        EXPECT_TRUE(database.StartSingleExecutioner(waiting)) << "queued but blocked";
        EXPECT_FALSE(database.StartSingleExecutioner(999));
        EXPECT_FALSE(database.StartSingleExecutioner(kNoEntity));
        const CEntityKey collection = database.MakeQueuedPlansCollection();
        EXPECT_NE(collection, kNoEntity);
        // Shutdown cancels the running plan; its next step ends it.
        std::thread release([&] {
            // Shutdown() blocks the test thread until the workers have ended, so the step has to
            // be released from another thread. It waits for the cancelled state first: allowed any
            // earlier, the plan could pass its step without having been cancelled.
            EventuallyTrue([&] { return queue.GetEntryStates()[0].state == kPlanCancelled; });
            gate->Allow(1);
        });
        database.Shutdown();
        release.join();
    }
    // The gate is held by a shared pointer outside the block, so it can be asked after the
    // database is gone. One evaluation means that the cancelled plan did not go on to another
    // step.
    EXPECT_EQ(gate->Evaluations(), 1);
}

TEST(CEntityDatabase, ErrorLinesReachTheErrorLog)
{
    CEntityDatabase database;
    CLogFilePtr(kLogError, &database).AppendText("checksum failed");
    CLogFilePtr(kLogWarning, &database).AppendText("only a warning");
    const std::vector<CString> lines = database.GetErrorLog().TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("checksum failed"), CString::npos);
}

TEST(CEntityDatabase, EqualHoleShapesShareOneNamedEntity)
{
    CEntityDatabase database;
    SHoleShapeDescriptor shape;
    shape.count = 2;
    shape.values = {std::vector<double>{6.0, 10.0}, std::vector<double>{20.0, 5.0},
                    std::vector<double>{20.0, 0.0}};
    SHoleShapeDescriptor wider = shape;
    // One value differs, 12 in place of 10, and that is enough for another shape and a second
    // entity of type 5118.
    wider.values[0][1] = 12.0;

    const CEntityKey first = database.FindCompositeHoleShape(shape);
    EXPECT_EQ(database.FindCompositeHoleShape(shape), first);
    const CEntityKey other = database.FindCompositeHoleShape(wider);
    EXPECT_NE(other, first);
    EXPECT_EQ(database.GetEntityStore().GetKeysOfType(5118).Size(), 2u);
    EXPECT_TRUE(database.GetEntityStore().IsCommitted(first));
    CEntityAttributesHolderR name;
    name.OpenByKey(&database, first, true);
    EXPECT_EQ(name->name, "Composite hole shape");

    SHoleShapeDescriptor loaded = shape;
    // The count is all that differs from shape. The test makes no entity for key 4242; the lookup
    // just returns the key that was recorded for the shape.
    loaded.count = 3;
    database.AddCompositeHoleShape(loaded, 4242);
    EXPECT_EQ(database.FindCompositeHoleShape(loaded), 4242u) << "a shape read from an archive";
    database.AddCompositeHoleShape(shape, 4343);
    EXPECT_EQ(database.FindCompositeHoleShape(shape), first) << "a known shape keeps its key";
}

TEST(CEntityDatabase, ProjectSettingsAreCopiedInAndOut)
{
    CEntityDatabase database;
    EXPECT_EQ(database.GetProjectSettings().materialCuttingSpeed, 150000.0);
    CProjectSettings settings = database.GetProjectSettings();
    settings.material = "Aluminium";
    settings.planCounts[5140] = 2;
    database.SetProjectSettings(settings);
    // A change to the caller's object after SetProjectSettings() must not reach the database,
    // which therefore needs a copy of its own.
    settings.material = "changed after";
    EXPECT_EQ(database.GetProjectSettings().material, "Aluminium");
    // The count of 2 entered for 5140 above makes 3 the next number.
    EXPECT_EQ(database.GetProjectSettings().GetNextTapeNumber(), 3);
    EXPECT_TRUE(database.GetInputFileProperties().empty());
}
