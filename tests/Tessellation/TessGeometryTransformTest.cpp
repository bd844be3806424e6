#include <gtest/gtest.h>

#include <memory>

#include "Database/DatabaseFactory.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
constexpr std::int32_t kTypeTestTessGeometry = 9981;
constexpr Quaternion kIdentity{0, 0, 0, 1};

class CTestTessGeometry : public CTessGeometryBase
{
public:
    CTestTessGeometry() : CTessGeometryBase(kTypeTestTessGeometry) {}
};

void RegisterTestTessGeometry()
{
    static const bool registered = CDatabaseFactory::Instance().Register(
        kTypeTestTessGeometry,
        {[]() -> std::unique_ptr<CEntityBase> { return std::make_unique<CTestTessGeometry>(); }, 0,
         0, 12});
    (void)registered;
}

CEntityKey AddGeometry(CEntityDatabase& database)
{
    RegisterTestTessGeometry();
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTestTessGeometry> entity(&database, kTypeTestTessGeometry, key);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}
}  // namespace

TEST(CTessGeometryBase, TransformFromCopiesAttributesAndEmptiesTheBox)
{
    CEntityDatabase database;
    const CEntityKey source = AddGeometry(database);
    {
        CEntityHolderW<CTestTessGeometry> held;
        held.Attach(&database, source);
        held->box.Extend({1, 2, 3});
        held->sourceKey = 77;
        held->workPlaneKey = 78;
        CEntityAttributesHolderW attributes(*held.Get());
        attributes->SetName("Outline");
        attributes->number = 12;
        attributes->showNumber = true;
        attributes->level = 3;
    }
    const CEntityKey target = AddGeometry(database);
    {
        CEntityHolderR<CTestTessGeometry> from(&database, source);
        CEntityHolderW<CTestTessGeometry> to;
        to.Attach(&database, target);
        to->box.Extend({5, 5, 5});
        to->sourceKey = 90;
        to->workPlaneKey = 91;
        to->TransformFrom(*from.Get(), 0, 0, 0.001, 0.001, kIdentity, kIdentity);
        EXPECT_EQ(to->box.count, 0);
        EXPECT_EQ(to->box.xmin, EmptyFloatRange().xmin);
        EXPECT_EQ(to->box.zmax, EmptyFloatRange().zmax);
        EXPECT_EQ(to->sourceKey, kNoEntity);
        EXPECT_EQ(to->workPlaneKey, 91u);
    }
    CEntityAttributesHolderR copied;
    copied.OpenByKey(&database, target, true);
    EXPECT_EQ(copied->name, "Outline");
    EXPECT_EQ(copied->number, 12);
    EXPECT_TRUE(copied->showNumber);
    EXPECT_EQ(copied->level, 3);
    // The copy has attributes of its own: the type's shared ones keep no name.
    EXPECT_NE(database.GetEntityStore().GetAttributesKey(target),
              database.GetTypeAttributes(kTypeTestTessGeometry));
}

TEST(CTessGeometryBase, TransformFromRaisesWhenTheSourceHasNoAttributes)
{
    CEntityDatabase database;
    const CEntityKey target = AddGeometry(database);
    CTestTessGeometry unstored;
    unstored.SetDatabase(&database);
    CEntityHolderW<CTestTessGeometry> to;
    to.Attach(&database, target);
    EXPECT_EQ(
        FailureText([&] { to->TransformFrom(unstored, 0, 0, 0.001, 0.001, kIdentity, kIdentity); }),
        "Record is not of expected type. [exception thrown from templates\\TypedDtbObjectPtrR, "
        "line 96.]");
}
