/*
 * Checks what CMacroRuntimeContext does with the entities handed to it by AddResource: close them,
 * discard them, or report those it cannot get. CTestResource counts the calls it receives, and
 * Closes and Discards read the counts back from the database by key. Where the teardown is under
 * test, the context lives in an inner block, so its destructor has run before the counts are read.
 * Failures are seen either as the text of an exception or as lines in the captured log window.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Database/DatabaseFactory.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"
#include "MacroTestSupport.h"
#include "PostProcessing/ResourceEntity.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
// The constructor, the factory registration and CreateEntity all use this number, and they have to
// agree for NewResource to yield a CTestResource.
constexpr std::int32_t kTypeTestResource = 9905;

// A resource that counts how often it was closed.
class CTestResource : public CResourceEntity
{
public:
    CTestResource() : CResourceEntity(kTypeTestResource) {}
    bool Close() override
    {
        ++closes;
        return true;
    }
    void Discard() override { ++discards; }

    // Plain members that are read later through the key, so the tests count on the key leading
    // back to this same object.
    int closes = 0;
    int discards = 0;
};

void RegisterTestResource()
{
    // The factory is one shared instance while each test calls this function. The static
    // initialiser runs once, so later calls register nothing again.
    static const bool registered = [] {
        CDatabaseFactory::Instance().Register(
            kTypeTestResource,
            {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CTestResource>(); }, 0,
             0, 12});
        return true;
    }();
    (void)registered;
}

CEntityKey NewResource(CEntityDatabase& database)
{
    CEntityKey key = kNoEntity;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(database.CreateEntity(kTypeTestResource, key));
    database.GetEntityStore().CommitEntity(key);
    return key;
}

int Closes(CEntityDatabase& database, CEntityKey key)
{
    CTypedDtbObjectPtrR<CTestResource> resource;
    resource.Attach(&database, key);
    return resource->closes;
}

int Discards(CEntityDatabase& database, CEntityKey key)
{
    CTypedDtbObjectPtrR<CTestResource> resource;
    resource.Attach(&database, key);
    return resource->discards;
}
}  // namespace

// The teardown closes every resource the run left listed; a failed run's
// resources are discarded instead and leave the list, so that the teardown
// closes none of them afterwards.
TEST(CMacroRuntimeContext, TeardownClosesEveryResourceTheRunOpened)
{
    RegisterTestResource();
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "discarded" : "closed");
        SCapturedLogDatabase captured;
        const CEntityKey first = NewResource(captured.database);
        const CEntityKey second = NewResource(captured.database);
        CCollectingMacroSink sink;
        // Declared outside the inner block, so that the environment and the sink are still there
        // when the context is destroyed.
        CMacroEnvironment environment(&captured.database, &sink);
        {
            CMacroRuntimeContext context(environment, &captured.database);
            context.AddResource(second);
            context.AddResource(first);
            EXPECT_EQ(context.Resources().Size(), 2u);
            if (failed) {
                context.DiscardResources();
                // The list must be empty before the destructor runs, or the teardown would close
                // what was just discarded.
                EXPECT_TRUE(context.Resources().IsEmpty());
            }
        }
        for (const CEntityKey key : {first, second}) {
            // An exact count, so closing a resource twice fails as well as not closing it.
            EXPECT_EQ(Closes(captured.database, key), failed ? 0 : 1);
            EXPECT_EQ(Discards(captured.database, key), failed ? 1 : 0);
        }
        EXPECT_TRUE(captured.window.Lines().empty());
    }
}

TEST(CMacroRuntimeContext, ResourceThatCannotBeHadBecomesAnErrorLineAndTheRestClose)
{
    RegisterTestResource();
    SCapturedLogDatabase captured;
    const CEntityKey resource = NewResource(captured.database);
    // A key far beyond the one just created, at which no entity is expected.
    const CEntityKey missing = resource + 1000;
    CCollectingMacroSink sink;
    CMacroEnvironment environment(&captured.database, &sink);
    {
        CMacroRuntimeContext context(environment, &captured.database);
        context.AddResource(resource);
        context.AddResource(missing);
        // Called directly, the release passes the failure on as an exception, yet the list must be
        // empty afterwards.
        EXPECT_EQ(FailureText([&] { context.ReleaseResources(); }),
                  "Record is not of expected type. [exception thrown from "
                  "templates\\TypedDtbObjectPtrW, line 86.]");
        EXPECT_TRUE(context.Resources().IsEmpty());
        // Listed again so that the destructor meets the same failure. There it has to end as a log
        // line, since an exception must not leave a destructor.
        context.AddResource(missing);
    }
    EXPECT_EQ(Closes(captured.database, resource), 1);
    // One line only: the teardown's. The earlier failure went to the caller as an exception.
    ASSERT_EQ(captured.window.Lines().size(), 1u);
    EXPECT_EQ(captured.window.Lines().front().level, kLogError);
}

TEST(CMacroRuntimeContext, ResourceKeyOfAnotherClassIsRefusedAndLeftUnlocked)
{
    RegisterTestResource();
    SCapturedLogDatabase captured;
    const CEntityKey resource = NewResource(captured.database);
    CEntityKey attributes = kNoEntity;
    ASSERT_TRUE(captured.database.CreateEntity(kTypeEntityAttributes, attributes));
    CCollectingMacroSink sink;
    CMacroEnvironment environment(&captured.database, &sink);
    CMacroRuntimeContext context(environment, &captured.database);
    // This entity exists but is of another class, so the attach fails at a later check than for a
    // missing key, with another message.
    context.AddResource(attributes);
    EXPECT_EQ(FailureText([&] { context.ReleaseResources(); }),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrW, line 101.]");
    // The entity was given back: a writer can have it at once.
    CTypedDtbObjectPtrW<CEntityBase> writer;
    // The context is still alive here, so the entity must have been given back by the failed
    // release itself and not by the teardown.
    EXPECT_TRUE(writer.Attach(&captured.database, attributes, false));
    // This resource was never added to the context, so nothing may have closed it.
    EXPECT_EQ(Closes(captured.database, resource), 0);
}
