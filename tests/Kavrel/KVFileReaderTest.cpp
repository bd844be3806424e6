/*
 * Builds complete file images in memory, runs the reader on them and inspects both its result and
 * the database. A load can end in three ways, and the cases keep them apart: the header is
 * refused, the file is refused whole after a good header with nothing left behind, or one record
 * fails while the others load. In the result, keys holds the keys given to directory items, read
 * the items that loaded, and extra what the reader made beside them, such as matrices and trimmed
 * surfaces.
 */
#include "Kavrel/KVFileReader.h"

#include <gtest/gtest.h>

#include <limits>

#include "Database/SourceEntity.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaluatorFactory.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Kavrel/KVEntities.h"
#include "KVLoadSupport.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"

namespace {
class KVFileReaderTest : public ::testing::Test, public CKVLoadFixture
{
};

SKVItem Line(const std::string& name, float x)
{
    // The line is one unit long whatever x is; the inch test relies on that length.
    return KVLineItem(name, {x, 0, 0}, {x + 1, 0, 0});
}

std::uint32_t PackedColour(const CColorDefinition& c)
{
    // Adding 0.5 before the truncating cast rounds to the nearest step. Red goes into the lowest
    // byte and alpha into the highest, so 0xFF4646FF reads as alpha FF, blue 46, green 46, red FF.
    const auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f); };
    return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16 | byte(c.alpha) << 24;
}
}  // namespace

TEST_F(KVFileReaderTest, HeaderCheckRefusesOtherVersionsAndUnits)
{
    // The options are the version and the units code. Only the header flag is checked, so a
    // refused row says nothing about the records.
    const struct
    {
        const char* name;
        SKVFileOptions options;
        bool native;
    } cases[] = {
        {"version 9996, millimetres", {9996, 1}, true},
        {"version 8996", {8996, 1}, true},
        {"version 9994, inches", {9994, 25}, true},
        {"version 9997", {9997, 1}, false},
        {"units code 2", {9996, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(KVFileBytes({Line("a", 0)}, c.options)).header, c.native);
    }
    // An otherwise valid empty file, cut too short to hold the header, must be refused rather than
    // read past its end.
    EXPECT_FALSE(Load(KVFileBytes({}).substr(0, 147)).header);
}

TEST_F(KVFileReaderTest, HeaderAndDirectoryCases)
{
    // Version 8996 passes over the NURB records and reads its item number
    // from the entry's second word.
    {
        SKVItem curve;
        curve.recordType = 21;
        curve.name = "nurb";
        // The curve gets a full body and trailer, so the line behind it is found only if the
        // reader steps over the record correctly. The single key below shows that the passed-over
        // curve is given none.
        curve.body = {0, 1, 1, KVReal(0), KVReal(0), KVReal(1), KVReal(1), 0, 0, 0, 0, 0, 0, 0, 0};
        curve.trailer.assign(20, 0);
        SKVItem line = Line("a", 0);
        line.itemWord = 7;
        const SKVLoad load = Load(KVFileBytes({curve, line}, {8996, 1}));
        ASSERT_TRUE(load.loaded);
        ASSERT_EQ(load.keys.Size(), 1u);
        EXPECT_EQ(TypeOf(load.keys.Elements()[0]), kTypeKVLine);
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), load.keys.Elements()[0], true);
        EXPECT_EQ(attributes->extraValue1, 7);
    }
    // Units 25 keep the coordinates and put 25.4 in the source entity.
    {
        const SKVLoad load = Load(KVFileBytes({Line("inch", 2)}, {9996, 25}));
        ASSERT_TRUE(load.loaded);
        CEntityHolderR<KVLine> line(&Database(), load.keys.Elements()[0]);
        // The stored 2 is not multiplied; the scale lives once, in the source entity that the line
        // refers to by key.
        EXPECT_EQ(line->A.x, 2.0);
        CEntityHolderR<CSourceEntity> source(&Database(), line->GetSourceKey());
        EXPECT_FLOAT_EQ(source->scale, 25.4f);
    }
}

// Inch files keep their coordinates: the unit reaches millimetres only on
// the way out of an evaluator.
TEST_F(KVFileReaderTest, InchLineIsOneUnitInModelSpaceAndAnInchOnOutput)
{
    const SKVLoad load = Load(KVFileBytes({Line("inch", 0)}, {9996, 25}));
    ASSERT_EQ(load.read.Size(), 1u);
    CEntityKey key = load.keys.Elements()[0];
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    const std::unique_ptr<EvaBase> made =
        CreateGeometryEvaluator(Database(), key, noWorkPlane, 0, false, noSurface, -1, noPlacement);
    // The factory answers the base class, and positions along a curve need EvaCurve.
    auto* line = dynamic_cast<EvaCurve*>(made.get());
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(Length(line->Position(1) - line->Position(0)), 1.0);
    // Differences of two output points cancel any offset and leave the scale. 25.4 has no exact
    // binary form, and as a float it is about 25.3999996, so the length is compared within 1e-5.
    EXPECT_NEAR(Length(line->TransformToOutput(line->Position(1)) -
                       line->TransformToOutput(line->Position(0))),
                25.4, 1e-5);
}

TEST_F(KVFileReaderTest, EmptyDirectoryMakesOnlyTheSourceEntity)
{
    // Counted before the load, so the check below is on the one source entity that this load adds.
    const std::size_t sources = KeysOfType(kTypeSourceEntity).size();
    const SKVLoad load = Load(KVFileBytes({}));
    ASSERT_TRUE(load.loaded);
    EXPECT_EQ(load.keys.Size(), 0u);
    EXPECT_EQ(KeysOfType(kTypeSourceEntity).size(), sources + 1);
    // Colour definitions are made for the colours items use, so no items means none.
    EXPECT_TRUE(KeysOfType(kTypeColorDefinition).empty());
}

TEST_F(KVFileReaderTest, SkippedItemStillEndsThePreviousTrailer)
{
    // The first two trailer values become the line's range, 0.25 to 0.75.
    SKVItem line =
        KVAnalyticItem(10, "a", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0.25f, 0.75f, 0, 0});
    SKVItem skipped;
    // The entry is not loaded and gets no key, but its record start still marks where the line's
    // trailer ends. Dropping such entries before the spans are worked out would let that trailer
    // run on over the skipped body.
    skipped.recordType = -1;
    skipped.body = {1, 2, 3};
    const SKVLoad load = Load(KVFileBytes({line, skipped}));
    ASSERT_TRUE(load.loaded);
    ASSERT_EQ(load.keys.Size(), 1u);
    ASSERT_EQ(load.read.Size(), 1u);
    CEntityHolderR<KVLine> read(&Database(), load.keys.Elements()[0]);
    EXPECT_EQ(read->rangeStart1, 0.25);
    EXPECT_EQ(read->rangeEnd1, 0.75);
}

TEST_F(KVFileReaderTest, LookupsFindTheLaterOfTwoEqualNames)
{
    SKVItem first = KVPlaneItem("face", {0, 0, 0}, {1, 0, 0}, {1, 1, 0});
    SKVItem second = KVPlaneItem("face", {0, 0, 5}, {1, 0, 5}, {1, 1, 5});
    // Name and subscript are both equal, so only the order in the directory tells the planes
    // apart. The p-curve must get the second one; the different z values do not matter to the
    // lookup.
    first.subscript = second.subscript = kKVBlankSubscript;
    SKVItem curve = KVPCurveItem("edge", {{0, 0}, {1, 1}}, "face", 0);
    const SKVLoad load = Load(KVFileBytes({first, second, curve}));
    ASSERT_EQ(load.read.Size(), 3u);
    CEntityHolderR<KVPCurve> pcurve(&Database(), load.keys.Elements()[2]);
    EXPECT_EQ(pcurve->surfaceKey, load.keys.Elements()[1]);
    // A blank subscript is shown as 0, and the earlier plane keeps its name although lookups no
    // longer find it.
    EXPECT_EQ(DisplayName(load.keys.Elements()[0]), "face (0)");
}

TEST_F(KVFileReaderTest, ItemCodeEndingInOneMakesARuledSurface)
{
    SKVItem surface = KVPolysurfItem("rul", 1, 1, KVFlatNodes(1, 1, 10, 0));
    // The record is still laid out as a polysurf; the last digit of the item code alone turns it
    // into a ruled surface.
    surface.itemCode = 10011;
    const SKVLoad load = Load(KVFileBytes({surface}));
    ASSERT_EQ(load.read.Size(), 1u);
    EXPECT_EQ(TypeOf(load.keys.Elements()[0]), kTypeKVRulsurf);
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&Database(), load.keys.Elements()[0], true);
    EXPECT_EQ(attributes->extraValue1, 0);
}

// The fixture of the main road: curves, a transformed biarc, a network, a
// p-curve found across cases and a trimmed surface.
TEST_F(KVFileReaderTest, MixedFileLoadsNamedColouredAndTrimmed)
{
    // The checks below find entities by position: 0 LINE, 1 CIRCLE, 2 BIARC, 3 SURF, 4 PCTRIM, 5
    // PLANE. A new item belongs at the end, or the indices must move with it.
    std::vector<SKVItem> items;
    items.push_back(Line("LINE", 0));
    items.back().subscript = kKVBlankSubscript;
    items.back().colour = 3;
    items.push_back(
        KVAnalyticItem(8, "CIRCLE", {0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1}, {0, 0, 3, 1}));
    items.back().colour = 3;
    // Four rows of four: the first three are the identity and the last begins with the shift 5, 6,
    // 7, which comes out as T1 to T3 of the matrix.
    const std::array<float, 16> shift = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 0};
    items.push_back(KVBiarcItem("BIARC", {{0, 0, 0, 0}, {10, 0, 0, 0}}, 0, 1, &shift));
    items.back().colour = 200;
    items.push_back(KVPolysurfItem("SURF", 1, 1, KVFlatNodes(1, 1, 10, 0)));
    items.back().subscript = 4;
    // On a surface the item word is the subscript of the p-curve that trims it: 3 matches PCTRIM,
    // added next with subscript 3.
    items.back().itemWord = 3;
    // The curve names its surface as "surf" with subscript 4, in the other case than the item
    // SURF, and its points close on themselves.
    items.push_back(KVPCurveItem("PCTRIM", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, "surf", 4));
    items.back().subscript = 3;
    items.push_back(KVPlaneItem("PLANE", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}));
    // No p-curve has subscript 9, so this plane exercises the missing trim.
    items.back().itemWord = 9;
    const SKVLoad load = Load(KVFileBytes(items));
    ASSERT_TRUE(load.loaded);
    // Counts the file's own items; the matrix and the trimmed surface are in extra and must not
    // add to it.
    ASSERT_EQ(load.read.Size(), items.size());
    const std::vector<CEntityKey>& keys = load.keys.Elements();
    EXPECT_EQ(DisplayName(keys[0]), "LINE (0)");
    EXPECT_EQ(DisplayName(keys[3]), "SURF (4)");

    // One colour per index; an index outside the palette takes the default.
    EXPECT_EQ(ColourOf(keys[0]), ColourOf(keys[1]));
    // Six items share three definitions: index 3 for the line and the circle, index 200 for the
    // biarc, and the one used by the three items whose colour is not set here.
    EXPECT_EQ(KeysOfType(kTypeColorDefinition).size(), 3u);
    {
        CEntityHolderR<CColorDefinition> third(&Database(), ColourOf(keys[0]));
        EXPECT_EQ(PackedColour(*third), 0xFF4646FFu);
        CEntityHolderR<CColorDefinition> other(&Database(), ColourOf(keys[2]));
        EXPECT_EQ(PackedColour(*other), 0xFFE68034u);
        // The default colour is used, but the name keeps the index from the file.
        EXPECT_EQ(DisplayName(ColourOf(keys[2])), "Kavrel Colour (200)");
    }
    // The biarc's block is a committed 124 in the extra set.
    {
        CEntityHolderR<KVBiarc> biarc(&Database(), keys[2]);
        ASSERT_NE(biarc->GetTransformKey(), kNoEntity);
        EXPECT_TRUE(load.extra.Contains(biarc->GetTransformKey()));
        CEntityHolderR<IGESTransformationMatrix> matrix(&Database(), biarc->GetTransformKey());
        EXPECT_EQ(matrix->T1, 5.0);
        EXPECT_EQ(matrix->T3, 7.0);
        // The matrix belongs to the same source as the biarc, so the two share one unit scale.
        EXPECT_EQ(matrix->GetSourceKey(), biarc->GetSourceKey());
    }
    // The all-upper-case file finds "surf" as SURF.
    {
        CEntityHolderR<KVPCurve> pcurve(&Database(), keys[4]);
        EXPECT_EQ(pcurve->surfaceKey, keys[3]);
    }
    // The surface is output, and a trimmed surface beside it.
    const std::vector<CEntityKey> trimmed = KeysOfType(kTypeKVTrimmedSurface);
    ASSERT_EQ(trimmed.size(), 1u);
    EXPECT_TRUE(load.read.Contains(keys[3]));
    EXPECT_TRUE(load.extra.Contains(trimmed[0]));
    {
        CEntityHolderR<KVTrimmedSurface> surface(&Database(), trimmed[0]);
        EXPECT_EQ(surface->surfaceKey, keys[3]);
        EXPECT_EQ(surface->boundaryKey, keys[4]);
        // The trimmed surface takes the name and subscript of the surface it is built on.
        EXPECT_EQ(DisplayName(trimmed[0]), "SURF (4)");
    }
    // A missing trim curve is reported and does not fail the surface: the plane is in read, and
    // the next check finds it committed.
    EXPECT_TRUE(LogHas(Log(), "pctrim(9) required by surface PLANE(0) does not exist. The "
                              "surface will be loaded untrimmed."));
    EXPECT_TRUE(Database().GetEntityStore().IsCommitted(keys[5]));
    EXPECT_EQ(load.properties->typeCounts.at(kTypeKVLine), 1);
}

TEST_F(KVFileReaderTest, MixedCaseNamesMustMatchExactly)
{
    // The lower-case letters in this file rule out the folding used for all-upper-case ones, so
    // "face" does not find "Face". The p-curve still loads, with no surface key and a message in
    // the log.
    const SKVLoad load = Load(KVFileBytes({KVPlaneItem("Face", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}),
                                           KVPCurveItem("edge", {{0, 0}, {1, 1}}, "face", 0)}));
    ASSERT_EQ(load.read.Size(), 2u);
    CEntityHolderR<KVPCurve> pcurve(&Database(), load.keys.Elements()[1]);
    EXPECT_EQ(pcurve->surfaceKey, kNoEntity);
    EXPECT_TRUE(
        LogHas(Log(), "The part surface face(0), required by pcurve edge(0) does not exist."));
}

TEST_F(KVFileReaderTest, ShortRecordFailsAloneAndLeavesNothing)
{
    // A tabcyl record sized for one row, read with N = 1.
    SKVItem tabcyl = KVPolysurfItem("tab", 2, 0, KVFlatNodes(2, 0, 1, 0));
    tabcyl.recordType = 11;
    // N is an upper index, so 1 asks for two rows while the record holds the three nodes of one.
    tabcyl.N = 1;
    const SKVLoad load = Load(KVFileBytes({tabcyl, Line("after", 0)}));
    ASSERT_TRUE(load.loaded);
    EXPECT_EQ(load.failedRecords, std::vector<int>{0});
    EXPECT_EQ(load.read.Size(), 1u);
    // The failed record keeps its place in keys, so later items keep their indices, but no entity
    // stands behind the key. Code that walks keys must allow for that.
    EXPECT_EQ(TypeOf(load.keys.Elements()[0]), kTypeUnknownEntity);
}

TEST_F(KVFileReaderTest, SpansOutsideTheFileRefuseItWhole)
{
    const struct
    {
        const char* name;
        std::int32_t recordStart;
    } cases[] = {
        {"body past the end", 100000},
        {"body before the file", -100000},
        {"trailer ending before it starts", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SKVItem bad = Line("bad", 0);
        // The trailer case needs a second record, since a trailer ends where the next record
        // starts: a start of 2 puts that end before the trailer's beginning.
        if (std::string(c.name).starts_with("trailer")) {
            // The next record starts inside this one's body.
            SKVItem next = Line("next", 0);
            next.overrideStart = true;
            next.recordStart = c.recordStart;
            const SKVLoad load = Load(KVFileBytes({bad, next}));
            EXPECT_TRUE(load.header);
            EXPECT_FALSE(load.loaded);
        } else {
            bad.overrideStart = true;
            bad.recordStart = c.recordStart;
            // The good line comes first, so the checks after the branch would catch it if it had
            // been kept when the second span was refused.
            const SKVLoad load = Load(KVFileBytes({Line("good", 0), bad}));
            EXPECT_TRUE(load.header);
            EXPECT_FALSE(load.loaded);
        }
        // Nothing of the refused file is left.
        EXPECT_TRUE(KeysOfType(kTypeKVLine).empty());
        EXPECT_TRUE(KeysOfType(kTypeColorDefinition).empty());
        // Even the source entity must be gone, which sets a refused file apart from an empty one
        // that loads.
        EXPECT_TRUE(KeysOfType(kTypeSourceEntity).empty());
    }
}

// Counts near the 32-bit limits size bodies past any file: the lengths
// saturate instead of wrapping and the file is refused.
TEST_F(KVFileReaderTest, HugeCountsSizeBodiesPastTheFile)
{
    // The count for the largest upper index, 2^31, formed in 64 bits because the addition would
    // overflow 32.
    const std::int64_t most = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    const std::int32_t hugeNurb[5] = {1, std::numeric_limits<std::int32_t>::max(), 1,
                                      std::numeric_limits<std::int32_t>::max(), 1};
    // 2^31 x 2^31 points is already 2^62, so the size of each point would push the product past 64
    // bits. A wrapped length could come out small or negative and pass the span check. The curve
    // two lines down has only one huge count and needs no more than the lower bound.
    EXPECT_GT(KVRecordLength(3, most, most, 9996, nullptr).body, std::int64_t{1} << 59);
    EXPECT_GT(KVRecordLength(22, 0, 0, 9996, hugeNurb).body, std::int64_t{1} << 59);
    EXPECT_GT(KVRecordLength(21, 0, 0, 9996, hugeNurb).body, std::int64_t{1} << 32);

    SKVItem surface = KVPolysurfItem("s", 1, 1, KVFlatNodes(1, 1, 1, 0));
    surface.M = surface.N = std::numeric_limits<std::int32_t>::max() - 1;
    SKVItem nurb = KVBilinearNurbItem("n");
    // Words 1 and 3 are the two upper indices, in the same places as in hugeNurb.
    nurb.body[1] = nurb.body[3] = KVInt(std::numeric_limits<std::int32_t>::max());
    for (const SKVItem& item : {surface, nurb}) {
        SCOPED_TRACE(item.name);
        const SKVLoad load = Load(KVFileBytes({item}));
        EXPECT_TRUE(load.header);
        EXPECT_FALSE(load.loaded);
    }
}

TEST_F(KVFileReaderTest, DirectoryLongerThanTheFileIsRefused)
{
    std::string bytes = KVFileBytes({Line("a", 0)});
    const std::int32_t items = 1000000;
    // The item count is the 32-bit value at offset 4. The file still holds one entry, so a million
    // entries would reach far past its end.
    std::memcpy(bytes.data() + 4, &items, 4);
    const SKVLoad load = Load(bytes);
    EXPECT_TRUE(load.header);
    EXPECT_FALSE(load.loaded);
}

TEST_F(KVFileReaderTest, PropertiesRowsShowHeaderAndCounts)
{
    {
        const SKVLoad load = Load(KVFileBytes({}));
        const std::vector<CKVFileProperties::SRow> header = load.properties->HeaderPageRows();
        ASSERT_EQ(header.size(), 12u);
        // The version row shows the default file options, as none are passed here.
        EXPECT_EQ(header[0], CKVFileProperties::SRow("Version flag", "9996"));
        EXPECT_EQ(header[11], CKVFileProperties::SRow("Original filename", "part.geo"));
        EXPECT_TRUE(load.properties->DirectoryPageRows().empty());
    }
    {
        const SKVLoad load =
            Load(KVFileBytes({Line("a", 0), Line("b", 1), Line("c", 2),
                              KVBiarcItem("d", {{0, 0, 0, 0}, {1, 0, 0, 0}}, 0, 1)}));
        const std::vector<CKVFileProperties::SRow> rows = load.properties->DirectoryPageRows();
        // One row for each type present, not for each item. The biarc's row comes first although
        // it is the last item, so rows do not follow file order.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], CKVFileProperties::SRow("Kavrel Biarc", "1"));
        EXPECT_EQ(rows[1], CKVFileProperties::SRow("Kavrel Line", "3"));
    }
    EXPECT_EQ(CKVFileProperties::Caption(), "Kavrel File Properties");
}
