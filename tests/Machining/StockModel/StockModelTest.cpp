/*
 * Checks the stock model's saved record, its block extents and its entity factory. The record
 * tests pass bytes through a memory archive: Saved writes them, Loaded reads them back and expects
 * none left over, and ExpectEqual compares the fields. Older input is assembled by hand in
 * Version2Record, and corrupt input is made by overwriting bytes of a good record at computed
 * offsets. Those offsets depend on the sizes of SampledModel, so the two have to change together.
 */
#include "Machining/StockModel/StockModel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Core/RotationAngles.h"
#include "Machining/StockModel/StockModelEntityTypes.h"
#include "Machining/StockModel/StockFixtures.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/TestEntities.h"

using namespace StockFixtures;

namespace {
// A 4 x 3 grid with samples on three edges, a cell slot, two blocks and
// rotation angles.
std::unique_ptr<CStockModel> SampledModel()
{
    auto modelOwner = Grid(4, 3);
    CStockModel& model = *modelOwner;
    // Uneven line spacing makes a loader that rebuilt the lines from a fixed step fail the
    // comparison.
    model.XSamples = {0, 1.5f, 3, 4};
    // Each of the 12 nodes gets its own height, 0 to 2.75, so nodes read back in the wrong order
    // are noticed.
    for (std::size_t n = 0; n < model.Nodes.size(); ++n)
        model.Nodes[n].Z = 0.25f * static_cast<float>(n);
    ListsOf(model, 1, 1).XEdgeSamples = {Sample(0.25, 2, 3, 1, 0), Sample(0.75, 3, 3, 0, 1)};
    ListsOf(model, 2, 2).YEdgeSamples = {Sample(0.5, -1, 4)};
    ListsOf(model, 3, 1).XEdgeSamples = {Sample(0.125, 7, 5)};
    // The three lists above hold indexes 0 to 2, so this node gets slot 3 and SampleListCount is
    // 4, one more than there are lists.
    MarkSlot(model, 2, 1);
    model.XBlockBounds = {0, 2, 3};
    model.YBlockBounds = {0, 2};
    // Three X bounds and two Y bounds give (3 - 1) * (2 - 1) = 2 blocks, the second just one cell
    // wide in X.
    model.BlockExtents.resize(2);
    model.ComputeBlockExtents();
    model.IsComplete = true;
    model.ToolARotation = 0.5;
    model.ToolBRotation = -0.25;
    model.ToolCRotation = 1.5;
    return modelOwner;
}

std::vector<std::uint8_t> Saved(CStockModel& model)
{
    CMemoryArchive archive;
    model.Save(archive);
    return archive.Bytes();
}

std::unique_ptr<CStockModel> Loaded(const std::vector<std::uint8_t>& bytes)
{
    CMemoryArchive archive;
    archive.Write(bytes.data(), bytes.size());
    auto model = std::make_unique<CStockModel>();
    model->Load(archive);
    // Bytes left over would mean that Save and Load disagree on the layout. If Load throws, this
    // check is not reached.
    EXPECT_EQ(archive.BytesLeft(), 0u);
    return model;
}

std::string LoadFailure(const std::vector<std::uint8_t>& bytes)
{
    // The loaded model is dropped, since the text of the failure is what matters here.
    return FailureText([&] { Loaded(bytes); });
}

void ExpectEqual(const CStockModel& a, const CStockModel& b)
{
    EXPECT_EQ(a.XSamples, b.XSamples);
    EXPECT_EQ(a.YSamples, b.YSamples);
    EXPECT_EQ(a.XBlockBounds, b.XBlockBounds);
    EXPECT_EQ(a.YBlockBounds, b.YBlockBounds);
    // The assertion leaves this helper before the loop could read past the shorter vector; the
    // calling test goes on.
    ASSERT_EQ(a.BlockExtents.size(), b.BlockExtents.size());
    // Boxes are compared byte for byte, so the point count is covered and 0 differs from -0.
    for (std::size_t k = 0; k < a.BlockExtents.size(); ++k)
        EXPECT_EQ(std::memcmp(&a.BlockExtents[k], &b.BlockExtents[k], sizeof(FloatBox)), 0);
    EXPECT_EQ(std::memcmp(&a.box, &b.box, sizeof(FloatBox)), 0);
    EXPECT_EQ(a.Nodes, b.Nodes);
    EXPECT_EQ(a.SampleLists, b.SampleLists);
    EXPECT_EQ(a.SampleListCount, b.SampleListCount);
    EXPECT_EQ(a.IsComplete, b.IsComplete);
    EXPECT_EQ(a.ToolARotation, b.ToolARotation);
    EXPECT_EQ(a.ToolBRotation, b.ToolBRotation);
    EXPECT_EQ(a.ToolCRotation, b.ToolCRotation);
}

template <class T> void Put(std::vector<std::uint8_t>& bytes, T value)
{
    // Appends the value as it lies in memory, so the argument's type decides the width. Counts are
    // written as Put<std::uint64_t> because a plain 3 would add four bytes instead of eight.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// The version-2 record of a 3 x 1 grid whose third node alone has lists.
std::vector<std::uint8_t> Version2Record(double a, double b)
{
    std::vector<std::uint8_t> bytes;
    Put<std::int32_t>(bytes, 2);
    // The area part is taken from a default model's own writer, so its layout need not be repeated
    // here.
    CStockModel geometry;
    CMemoryArchive part;
    geometry.WriteTessAreaPart(part);
    bytes.insert(bytes.end(), part.Bytes().begin(), part.Bytes().end());
    Put<std::uint64_t>(bytes, 3);
    for (float x : {0.0f, 1.0f, 2.0f})
        Put(bytes, x);
    Put<std::uint64_t>(bytes, 1);
    Put(bytes, 0.0f);
    Put<std::uint64_t>(bytes, 0);  // block bounds
    Put<std::uint64_t>(bytes, 0);
    Put<std::uint64_t>(bytes, 0);  // boxes
    Put<std::uint64_t>(bytes, 3);
    for (int n = 0; n < 3; ++n) {
        // The heights are 1, 2 and 3, which lets the test recognise the third node by its Z of 3.
        // Adding the int keeps the type float, hence four bytes.
        Put(bytes, 1.0f + n);
        Put(bytes, 5.0f);
        // The top byte of this word is the flags byte with the tool class: 0x01 gives class 1, and
        // 0x02 in the sample below gives class 2.
        Put<std::uint32_t>(bytes, 0x01FF8080u);
        // In this version the field says whether the node has lists, not which ones: the 1 loads
        // as index 0, and a 0 loads as -1.
        Put<std::int32_t>(bytes, n == 2 ? 1 : 0);
    }
    Put<std::uint64_t>(bytes, 0);  // the third node's Y-edge samples
    Put<std::uint64_t>(bytes, 1);  // and its X-edge sample
    Put(bytes, 4.0f);
    Put(bytes, 6.0f);
    Put<std::uint32_t>(bytes, 0x02FF8080u);
    // 0x8000 is 32768 of 65536, the middle of the edge.
    Put<std::uint16_t>(bytes, 0x8000);
    Put<std::uint8_t>(bytes, 1);
    Put<std::uint8_t>(bytes, 0);
    Put<std::int32_t>(bytes, 17);  // read and unused
    Put<std::int32_t>(bytes, 18);
    Put<std::int32_t>(bytes, 1);
    // Two angles end the record; the third is worked out on loading.
    Put(bytes, a);
    Put(bytes, b);
    return bytes;
}
}  // namespace

TEST(CStockModel, RecordRoundTripsFieldForField)
{
    auto modelOwner = SampledModel();
    CStockModel& model = *modelOwner;
    const std::vector<std::uint8_t> bytes = Saved(model);
    std::int32_t version = 0;
    // The class version is in the first four bytes. Copying it out avoids reading an integer
    // through a byte pointer.
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 4);
    ExpectEqual(*Loaded(bytes), model);

    // A model without nodes gives a record of zero counts. The one angle set shows that the fields
    // after them are still read in place.
    CStockModel empty;
    empty.ToolCRotation = 2;
    ExpectEqual(*Loaded(Saved(empty)), empty);
}

TEST(CStockModel, Version2ReadsListsAfterTheNodesAndCompletesTheAngles)
{
    const auto modelOwner = Loaded(Version2Record(0.3, -0.2));
    const CStockModel& model = *modelOwner;
    ASSERT_EQ(model.Nodes.size(), 3u);
    EXPECT_EQ(model.Nodes[0].SampleListIndex, -1);
    EXPECT_EQ(model.Nodes[1].SampleListIndex, -1);
    EXPECT_EQ(model.Nodes[2].SampleListIndex, 0);
    EXPECT_EQ(model.Nodes[2].Z, 3.0f);
    ASSERT_EQ(model.SampleLists.size(), 1u);
    EXPECT_TRUE(model.SampleLists[0].YEdgeSamples.empty());
    ASSERT_EQ(model.SampleLists[0].XEdgeSamples.size(), 1u);
    EXPECT_EQ(model.SampleLists[0].XEdgeSamples[0].Fraction, 0x8000);
    EXPECT_EQ(model.SampleLists[0].XEdgeSamples[0].Attribute.ToolClass(), 2);
    // One node has lists, so the count is 1; the 17 and 18 in the record do not show up in it.
    EXPECT_EQ(model.SampleListCount, 1);
    EXPECT_TRUE(model.IsComplete);
    // The expected angles come from the helper itself, so this checks that loading applies it, not
    // that its result is right.
    const SAngleTriple angles = CompleteAngleTriple(0.3, -0.2);
    EXPECT_EQ(model.ToolARotation, angles.a);
    EXPECT_EQ(model.ToolBRotation, angles.b);
    EXPECT_EQ(model.ToolCRotation, angles.c);

    // Saved again it is a version-4 record with all three angles.
    ExpectEqual(*Loaded(Saved(*modelOwner)), model);
}

TEST(CStockModel, CorruptRecordsFailBeforeAnythingIsSized)
{
    auto modelOwner = SampledModel();
    CStockModel& model = *modelOwner;
    const std::vector<std::uint8_t> good = Saved(model);
    // Offsets into the version-4 record: version, area part, then counts.
    CMemoryArchive areaPart;
    model.WriteTessAreaPart(areaPart);
    // Offsets are counted by hand. From the X count to the box count come 8 + 4 * 4 bytes of X
    // lines, 8 + 3 * 4 of Y lines, 8 + 3 * 4 of X bounds and 8 + 2 * 4 of Y bounds, 80 in all.
    const std::size_t xCount = 4 + areaPart.Bytes().size();
    const std::size_t boxCount = xCount + 8 + 16 + 8 + 12 + 8 + 12 + 8 + 8;
    // Two saved boxes of 32 bytes follow their own count.
    const std::size_t nodeCount = boxCount + 8 + 2 * 32;

    struct Case
    {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> value;
    };
    const Case cases[] = {
        {"class version 3", 0, {3, 0, 0, 0}},
        {"box record version 3", boxCount + 8, {3, 0, 0, 0}},
        {"X count past the end", xCount, {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
        {"node count past the end", nodeCount, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {"node count one short", nodeCount, {11, 0, 0, 0, 0, 0, 0, 0}},
        {"list index past the slots", nodeCount + 8 + 5 * 16 + 12, {9, 0, 0, 0}},
        {"block bound outside the grid", boxCount - 4, {7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a fresh good copy keeps one case's damage out of the next. The bytes are
        // overwritten, not inserted, so later offsets hold.
        std::vector<std::uint8_t> bytes = good;
        std::copy(c.value.begin(), c.value.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
        EXPECT_EQ(LoadFailure(bytes), kArchiveNewerVersionText);
    }
    std::vector<std::uint8_t> older = Version2Record(0, 0);
    older[4] = 2;  // the inner version must be 1
    EXPECT_EQ(LoadFailure(older), kArchiveNewerVersionText);
}

TEST(CStockModel, BlockExtentsTakeTheSamplesOfTheirOwnEdges)
{
    auto modelOwner = Grid(3, 3);
    CStockModel& model = *modelOwner;
    ListsOf(model, 1, 1).YEdgeSamples = {Sample(0.5, 9)};   // inside the first block's X range
    ListsOf(model, 0, 2).YEdgeSamples = {Sample(0.5, 20)};  // on the first X line: left out
    MarkSlot(model, 2, 2);  // a cell slot only: its position, no samples
    model.XBlockBounds = {0, 2};
    model.YBlockBounds = {0, 2};
    model.ComputeBlockExtents();
    ASSERT_EQ(model.BlockExtents.size(), 1u);
    EXPECT_EQ(model.BlockExtents[0].zmax, 9.0f);
    // Nine nodes and one sample. The sample on the first X line and the bare slot add nothing, or
    // the count would be higher and zmax would be 20.
    EXPECT_EQ(model.BlockExtents[0].count, 10);
    EXPECT_EQ(model.box.zmax, 9.0f);

    // Coinciding lines put a sample on the lower one, whatever its fraction.
    EXPECT_EQ(StockSamplePosition(2, 2, 0xC000), 2.0f);
    // 0xC000 is three quarters, so the position is 2 + 0.75 * (4 - 2) = 3.5.
    EXPECT_EQ(StockSamplePosition(2, 4, 0xC000), 3.5f);

    // A single bound encloses no block, so the total box is emptied.
    model.XBlockBounds = {0};
    model.ComputeBlockExtents();
    EXPECT_EQ(model.box.count, 0);
    EXPECT_EQ(model.BlockExtents[0].zmax, 9.0f) << "the boxes are left as they were";

    // Bounds laid out without boxes get them rather than being written past.
    model.XBlockBounds = {0, 1, 2};
    model.ComputeBlockExtents();
    ASSERT_EQ(model.BlockExtents.size(), 2u);
    EXPECT_EQ(model.BlockExtents[1].zmax, 0.0f);
}

TEST(CStockModel, FactoryMakesTheEntityForItsTypeNumber)
{
    const auto creators = StockModelEntityCreators();
    ASSERT_EQ(creators.size(), 1u);
    EXPECT_EQ(creators[0].number, kTypeStockModel);
    const std::unique_ptr<CEntityBase> entity = creators[0].create();
    // The cast checks the real type behind the base pointer, which the number alone would not
    // show.
    EXPECT_NE(dynamic_cast<CStockModel*>(entity.get()), nullptr);
}
