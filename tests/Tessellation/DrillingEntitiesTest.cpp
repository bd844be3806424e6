/*
 * Checks hole shapes and drillings: rounding and ordering of shapes, saving and loading of both,
 * and the reading of records in older layouts. Records are written to a memory archive and read
 * back, either straight into an object or through LoadInto, which places the entity in a database.
 * The database holds a lookup from profile to shape, and loading has to go through it, so that
 * drillings with equal profiles share one shape entity.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Support/FailureText.h"
#include "Support/LoadedEntities.h"
#include "Support/TestEntities.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"

namespace {
// Compared as the complete failure text, so the wording has to match to the letter.
constexpr const char* kNewerVersion =
    "This archive was created with a newer version of the software or is corrupt. Some or all of "
    "the archive has not been read.";

// Shared pointers let the shapes stand in a table of cases. The three lists run in parallel, one
// entry for each section, and lists of different lengths are refused.
std::shared_ptr<CCompositeHoleShape> Shape(const std::vector<double>& lengths,
                                           const std::vector<double>& tops,
                                           const std::vector<double>& bottoms)
{
    auto shape = std::make_shared<CCompositeHoleShape>();
    shape->SetSections(lengths, tops, bottoms);
    return shape;
}

// The start of every tessellated record: the geometry part of a new entity.
void WriteGeometryPart(CMemoryArchive& archive, std::int32_t version)
{
    // The version goes first, since the reader needs it to choose the layout of what follows.
    archive.WriteValue(version);
    CCompositeHoleShape().WriteTessGeometryPart(archive);
}

}  // namespace

TEST(CCompositeHoleShape, ValuesAreKeptToThreeDecimals)
{
    // Each value goes to the nearest thousandth: 12.3456 becomes 12.346, 0.0004 becomes 0 and
    // -2.5006 becomes -2.501.
    const auto held = Shape({12.3456, 0.0004}, {-2.5006, 6}, {6, 0});
    const CCompositeHoleShape& shape = *held;
    EXPECT_EQ(shape.sectionCount, 2u);
    EXPECT_EQ(shape.lengths, (std::vector<double>{12.346, 0}));
    EXPECT_EQ(shape.topDiameters, (std::vector<double>{-2.501, 6}));
    // The sum is taken over the rounded lengths, 12.346 + 0, and not over the 12.3456 passed in.
    EXPECT_DOUBLE_EQ(shape.SumOfLengths(), 12.346);
    EXPECT_EQ(Shape({}, {}, {})->SumOfLengths(), 0.0);
    EXPECT_EQ(FailureText([] { Shape({1, 2}, {1}, {1, 2}); }).empty(), false);
}

TEST(CCompositeHoleShape, DetectionOrder)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<CCompositeHoleShape> a, b;
        bool less;
    };
    const Case cases[] = {
        {"smaller top diameter first", Shape({5}, {4}, {6}), Shape({5}, {6}, {6}), true},
        {"shorter first", Shape({5}, {6}, {6}), Shape({10}, {6}, {6}), true},
        {"top diameters within the tolerance tie", Shape({10}, {6.0005}, {6}), Shape({5}, {6}, {6}),
         false},
        {"fewer sections first", Shape({5}, {6}, {6}), Shape({2, 3}, {8, 6}, {8, 6}), true},
        {"equal shapes", Shape({5}, {6}, {6}), Shape({5}, {6}, {6}), false},
        // Whole thousandths keep the order strict: neighbours a thousandth
        // apart do not tie while their outer neighbours differ.
        {"12.345 before 12.346", Shape({5}, {12.345}, {6}), Shape({5}, {12.346}, {6}), true},
        {"12.346 before 12.347", Shape({5}, {12.346}, {6}), Shape({5}, {12.347}, {6}), true},
        {"12.347 not before 12.346", Shape({5}, {12.347}, {6}), Shape({5}, {12.346}, {6}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Less has to be a strict order to be usable for sorting, so equal shapes answer false.
        EXPECT_EQ(c.a->Less(*c.b), c.less);
    }
}

TEST(CCompositeHoleShape, RecordRoundTripsAndEntersTheIndex)
{
    CEntityDatabase database;
    CMemoryArchive archive;
    Shape({2, 3}, {6, 6}, {6, 0})->Save(archive);
    const CEntityKey key =
        LoadInto<CCompositeHoleShape>(database, kTypeCompositeHoleShape, archive);
    // Nothing left over means that loading consumed exactly what Save wrote.
    EXPECT_EQ(archive.BytesLeft(), 0u);
    {
        CEntityHolderR<CCompositeHoleShape> read(&database, key);
        EXPECT_EQ(read->lengths, (std::vector<double>{2, 3}));
        EXPECT_EQ(read->bottomDiameters, (std::vector<double>{6, 0}));
    }
    // The loaded shape is the one the lookup answers for its profile.
    EXPECT_EQ(database.FindCompositeHoleShape(HoleShapeKey({2, 3}, {6, 6}, {6, 0})), key);
    // A lookup that finds no match makes a shape, so a count of one shows that the loaded shape
    // was found and not duplicated.
    EXPECT_EQ(database.GetEntityStore().GetKeysOfType(kTypeCompositeHoleShape).Size(), 1u);
}

TEST(CCompositeHoleShape, OlderAndNewerRecords)
{
    CEntityDatabase database;
    CMemoryArchive first;
    WriteGeometryPart(first, 1);
    first.WriteValue(std::int32_t{2});
    // Version 1 stores the values section by section as length, top and bottom: (1, 8, 8) and then
    // (2, 8, 0). Loading has to spread them over the three lists, giving lengths 1, 2 and bottoms
    // 8, 0.
    for (const double v : {1.0, 8.0, 8.0, 2.0, 8.0, 0.0})
        first.WriteValue(v);
    const CEntityKey key = LoadInto<CCompositeHoleShape>(database, kTypeCompositeHoleShape, first);
    {
        CEntityHolderR<CCompositeHoleShape> read(&database, key);
        EXPECT_EQ(read->lengths, (std::vector<double>{1, 2}));
        EXPECT_EQ(read->topDiameters, (std::vector<double>{8, 8}));
        EXPECT_EQ(read->bottomDiameters, (std::vector<double>{8, 0}));
    }

    CMemoryArchive newer;
    // The record ends after the geometry part, so the version must be refused before any section
    // is read.
    WriteGeometryPart(newer, 3);
    CCompositeHoleShape shape;
    EXPECT_EQ(FailureText([&] { shape.Load(newer); }), kNewerVersion);
}

TEST(CDrillingData, RecordRoundTrips)
{
    CDrillingData written;
    // A plain number here: with no database involved, nothing looks the key up.
    written.shapeKey = 77;
    written.position = {1.25, 0, -3};
    written.axis = {0, 0, 1};
    written.throughHole = true;
    CMemoryArchive archive;
    written.Save(archive);
    CDrillingData read;
    read.Load(archive);
    EXPECT_EQ(archive.BytesLeft(), 0u);
    EXPECT_EQ(read.shapeKey, 77u);
    EXPECT_EQ(read.position, written.position);
    EXPECT_EQ(read.axis, written.axis);
    EXPECT_TRUE(read.throughHole);
}

TEST(CDrillingData, OlderRecordNamesItselfAndSharesItsShape)
{
    CEntityDatabase database;
    // The lookup creates the shape first, so that the record below has one to share.
    const CEntityKey shared = database.FindCompositeHoleShape(HoleShapeKey({10}, {6}, {6}));
    CMemoryArchive archive;
    WriteGeometryPart(archive, 2);
    // Version 2 holds position and axis as six floats, (1, 2, 3) and (0, 1, 0), which are widened
    // to doubles on loading.
    for (const float v : {1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 0.0f})
        archive.WriteValue(v);
    // The profile itself, length 10 and diameters 6 and 6, stands where a newer record has the
    // shape's key. Loading turns it into a key through the lookup and so arrives at the shared
    // shape.
    for (const double v : {10.0, 6.0, 6.0})
        archive.WriteValue(v);
    const CEntityKey key = LoadInto<CDrillingData>(database, kTypeDrillingData, archive);
    CEntityHolderR<CDrillingData> read(&database, key);
    EXPECT_EQ(read->position, (Cxyz<double>{1, 2, 3}));
    EXPECT_EQ(read->axis, (Cxyz<double>{0, 1, 0}));
    // The older layout has no such flag, so it stays false.
    EXPECT_FALSE(read->throughHole);
    EXPECT_EQ(read->shapeKey, shared);
    CEntityAttributesHolderR name;
    name.OpenByKey(&database, key, true);
    // The name is made from the position while loading, with two spaces after each comma.
    EXPECT_EQ(name->name, "(1,  2,  3)");

    CMemoryArchive newer;
    // Drillings number their versions apart from hole shapes: here 4 is refused, there 3 already
    // is.
    WriteGeometryPart(newer, 4);
    CDrillingData data;
    EXPECT_EQ(FailureText([&] { data.Load(newer); }), kNewerVersion);
}
