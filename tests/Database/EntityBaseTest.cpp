#include "Database/EntityBase.h"

#include <gtest/gtest.h>

#include "Support/FailureText.h"
#include "Support/TestEntities.h"

namespace {

TEST(CEntityBase, BaseOperationsOfAnEntityWithoutThem)
{
    CTestGeometry entity;
    entity.SetKey(17);
    EXPECT_EQ(entity.GetTypeNumber(), kTypeTestGeometry);
    EXPECT_EQ(entity.GetDatabase(), nullptr);
    EXPECT_EQ(entity.GetCount(), 0);
    EXPECT_EQ(*entity.GetKeyAddress(), 17u);
    EXPECT_FALSE(entity.IsReversed());
    // The base never looks at the record, whose class is the VDA-FS reader's.
    alignas(16) unsigned char storage[16] = {};
    auto& record = *reinterpret_cast<CVDARecordPtr*>(storage);
    EXPECT_EQ(FailureText([&] { entity.InputVDARecord(record); }),
              "Bad input data. [exception thrown from Database\\EntityBase, line 55.]");
    CMemoryArchive archive;
    EXPECT_EQ(FailureText([&] { entity.ConvertFrom(archive, 124); }),
              "No conversion routine from different entity type.");
}

}  // namespace
