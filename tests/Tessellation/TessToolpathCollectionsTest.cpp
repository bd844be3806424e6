#include "Tessellation/TessToolpathCollections.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "Core/EntityTypeNumbers.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"
#include "Support/TestToolpaths.h"

namespace {

STestPass Line(float length)
{
    return {{{0, 0, 0}, {length, 0, 0}}, {0, 1}, {}, {}};
}
}  // namespace

TEST(CTessToolpathCollection, NewCollectionAnswersNoCuttingParameters)
{
    const CTessToolpathCollection collection;
    EXPECT_EQ(collection.GetTypeNumber(), kTypeTessToolpathCollection);
    for (const std::int32_t id : {6743, 6773, 6779, 6776, 6833, 6834, 7427, 6845, 1})
        EXPECT_EQ(collection.GetCuttingParameterReal(id), 0) << id;
}

TEST(CTessToolpathCollection, RefusesRetiredAndUnknownVersions)
{
    struct Case
    {
        std::int32_t version;
        const char* text;
    };
    const Case cases[] = {
        {1, "Failed to create new entity. [exception thrown from "
            "Tessellation\\tesstoolpathcollection, line 166.]"},
        {5, "This archive was created with a newer version of the software or is corrupt. Some or "
            "all of "
            "the archive has not been read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CMemoryArchive archive;
        archive.WriteValue(c.version);
        CTessToolpathCollection collection;
        EXPECT_EQ(FailureText([&] { collection.Load(archive); }), c.text);
    }
}

TEST(CTessToolpathCollection, CopySettingsKeepsTheCuttingRecord)
{
    CTessToolpathCollection source;
    source.SetRotation(0.1, 0.2, 0.3);
    source.fragAdjacencyKey = 12;
    source.reservedKey = 13;
    source.toolNumber = 4;
    CTessToolpathCollection target;
    target.CopySettings(source);
    EXPECT_EQ(target.GetCRotation(), 0.3);
    EXPECT_EQ(target.fragAdjacencyKey, 12u);
    EXPECT_EQ(target.reservedKey, 13u);
    EXPECT_EQ(target.toolNumber, -1);

    CMachiningPassesCollection passes;
    passes.CopySettings(source);
    EXPECT_EQ(passes.fragAdjacencyKey, 12u);
    EXPECT_THROW(target.CopySettings(passes), std::bad_cast);
    CTessCollection plain;
    EXPECT_THROW(passes.CopySettings(plain), std::bad_cast);
}

TEST(CTessToolpathCollection, CuttingMetricsSumLengthsPerMoveClass)
{
    CEntityDatabase database;
    const CEntityKey key =
        CreatePassesCollection(database,
                               {CreateTestFrag(database, Line(3), kTypeTessToolpathMill),
                                CreateTestFrag(database, Line(5), kTypeTessToolpathRapid),
                                CreateTestFrag(database, Line(4), kTypeTessToolpathMill)},
                               0, 0, 0, kTypeTessToolpathCollection);
    CEntityHolderR<CTessToolpathCollection> collection(&database, key);
    RealList totals(false);
    collection->GetCuttingMetrics(database, totals);
    EXPECT_EQ(totals.Elements(), (std::vector<double>{5, 7}));
}
