/*
 * Checks what the entity base does for a type that does not override its operations: plain queries
 * give neutral answers, while VDA input and conversion raise. The entity is built directly, not
 * created by a database, and is attached to one whose log is captured.
 */
#include "Database/EntityBase.h"

#include <gtest/gtest.h>

#include "Database/GeometryBase.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Support/TestEntities.h"

namespace {

TEST(CEntityBase, BaseOperationsOfAnEntityWithoutThem)
{
    SCapturedLogDatabase log;
    CTestGeometry entity;
    entity.SetDatabase(&log.database);
    entity.SetKey(17);
    EXPECT_EQ(entity.GetTypeNumber(), kTypeTestGeometry);
    EXPECT_EQ(entity.GetCount(), 0);
    EXPECT_EQ(*entity.GetKeyAddress(), 17u);
    EXPECT_FALSE(entity.IsReversed());
    // The base never looks at the record, whose class is the VDA-FS reader's.
    alignas(16) unsigned char storage[16] = {};
    auto& record = *reinterpret_cast<CVDARecordPtr*>(storage);
    EXPECT_EQ(FailureText([&] { entity.InputVDARecord(record); }),
              "Bad input data. [exception thrown from Database\\EntityBase, line 55.]");
    // The failure also leaves a line in the log. The size must be asserted before the first line
    // is indexed.
    ASSERT_EQ(log.window.Lines().size(), 1u);
    EXPECT_EQ(log.window.Lines()[0].level, kLogError);
    EXPECT_EQ(log.window.Texts()[0], "error: Attempt to input a non-VDA type as a VDA record\n");
    // The archive is empty, yet the message is about the conversion and not about a short archive.
    CMemoryArchive archive;
    EXPECT_EQ(FailureText([&] { entity.ConvertFrom(archive, 124); }),
              "No conversion routine from different entity type.");
}

}  // namespace
