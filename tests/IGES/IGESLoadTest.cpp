/*
 * Feeds hand-made and deliberately damaged IGES text to the loader and checks three things: the
 * result code, the entities left in the database and the lines in the log. Most tests build their
 * bytes with BuildIGES or take the fixture file, may overwrite single columns, and hand them to
 * SIGESLoadFixture, whose loaded list and database are then searched with KeyOf. The column edits
 * rely on the fixed layout of 80-column records, so changing the fixture or the entry texts can
 * move what they hit. The cancellation test calls LoadIGESFile directly because it needs a work
 * unit of its own, and the page test fills an IGESFileProperties by hand without loading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "Core/LiveWorkUnit.h"
#include "Database/EntityAttributes.h"
#include "IGES/IGESColorDefinition.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESNull.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGESTestFiles.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Database/SourceEntity.h"

namespace {

const std::string kFixture = KAVREL_TEST_DATA "/iges/fixture-crlf.igs";

// Swaps each CR LF for lineEnd and copies the rest unchanged. A last piece without CR LF gets no
// line end added: "A\r\nB" with "\n" becomes "A\nB".
std::string WithLineEnds(std::string bytes, const std::string& lineEnd)
{
    std::string changed;
    // The step of 2 passes over the CR LF just found. After a piece without one, next is the size
    // of the text, so at lands beyond the end and the loop stops.
    for (std::size_t at = 0, next; at < bytes.size(); at = next + 2) {
        next = bytes.find("\r\n", at);
        if (next == std::string::npos)
            next = bytes.size();
        changed += bytes.substr(at, next - at) + (next < bytes.size() ? lineEnd : "");
    }
    return changed;
}

// The loaded key whose store type is type, with IGES type igesType for null entities.
CEntityKey KeyOf(SIGESLoadFixture& load, std::int32_t type, std::int32_t igesType = -1)
{
    for (const CEntityKey key : load.loaded.Elements()) {
        if (load.log.database.GetEntityStore().GetEntityType(key) != type)
            continue;
        // Without an IGES type the first entity of the store type wins, so a file with several of
        // them needs another way to tell them apart.
        if (igesType < 0)
            return key;
        // The entity is opened as an IGESNull, so an igesType may only be given together with
        // store type 0.
        CEntityHolderR<IGESNull> null(&load.log.database, key);
        if (null->GetIGESEntityType() == igesType)
            return key;
    }
    return kNoEntity;
}

TEST(IGESLoad, HandMadeFixtureLoadsWithEveryLineEnd)
{
    const struct
    {
        // The record length is the 80 columns plus the line end: 82 with CR LF, 81 with LF, and 80
        // when records follow each other directly.
        const char* lineEnd;
        std::uint32_t recordLength;
    } cases[] = {{"\r\n", 82}, {"\n", 81}, {"", 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordLength);
        SIGESLoadFixture load;
        const std::string bytes = WithLineEnds(ReadTestFile(kFixture), c.lineEnd);
        ASSERT_EQ(load.Load(bytes), kIGESLoaded);
        {
            // A second reader over the file just loaded, because the load itself does not hand out
            // the record length it found.
            CIGESFile file(load.path);
            ASSERT_TRUE(file.Recognise());
            EXPECT_EQ(file.RecordLength(), c.recordLength);
        }
        CEntityDatabase& database = load.log.database;
        // The four are the matrix, the colour definition and two null entities, one of IGES type 0
        // and one of type 202.
        EXPECT_EQ(load.loaded.Size(), 4u);

        CEntityHolderR<IGESTransformationMatrix> matrix(&database, KeyOf(load, 124));
        EXPECT_EQ(MatrixValues(*matrix).values[0], 1);
        EXPECT_EQ(matrix->R22, 1);
        EXPECT_EQ(matrix->R33, 1);
        EXPECT_EQ(matrix->R12, 0);
        EXPECT_EQ(matrix->T1, 5);
        EXPECT_EQ(matrix->T2, 6);
        EXPECT_EQ(matrix->T3, 7);
        EXPECT_EQ(matrix->determinant, 1);
        EXPECT_FALSE(matrix->IsIdentity());
        CEntityHolderR<CSourceEntity> source(&database, matrix->GetSourceKey());
        // The file's unit flag is 1, inches, and the scale is the 25.4 millimetres of an inch.
        EXPECT_FLOAT_EQ(source->scale, 25.4f);
        EXPECT_EQ(source->text2, "Kavrel test writer");

        EXPECT_EQ(load.LinesWith("color coefficients").size(), 1u);
        CEntityHolderR<IGESColorDefinition> definition(&database, KeyOf(load, 314));
        EXPECT_EQ(definition->greenPercent, 100);
        EXPECT_EQ(definition->bluePercent, 0);
        EXPECT_EQ(definition->colorName, "GREEN");

        // Both null entities share store type 0, so the second argument picks the one whose type
        // in the file is 0 as well.
        const CEntityKey odd = KeyOf(load, 0, 0);
        ASSERT_NE(odd, kNoEntity);
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&database, odd, true);
        EXPECT_EQ(attributes->name, "ODD[Null]");
        CEntityHolderR<CColorDefinition> colour(&database, attributes->colours.Elements().front());
        // Percentages become fractions, so 100 percent green is 1.0. The values have exact binary
        // forms and can be compared without a tolerance; the outer parentheses keep the commas in
        // the braces from splitting the macro's arguments.
        EXPECT_EQ((std::vector<float>{colour->red, colour->green, colour->blue, colour->alpha}),
                  (std::vector<float>{0.5f, 1.0f, 0.0f, 1.0f}));
        EXPECT_TRUE(database.GetEntityStore().IsCommitted(attributes->colours.Elements().front()))
            << "a load's colours are saved with it";

        EXPECT_NE(KeyOf(load, 0, 202), kNoEntity);
        const auto* properties =
            dynamic_cast<const IGESFileProperties*>(database.GetInputFileProperties().back().get());
        ASSERT_TRUE(properties);
        // The counts go by the type number in the file, so 202 and 0 stay apart here although both
        // are stored as null entities.
        EXPECT_EQ(properties->typeCounts.at(202), 1);
        EXPECT_EQ(properties->typeCounts.at(0), 1);
        EXPECT_EQ(properties->startLines.size(), 2u);
        EXPECT_EQ(properties->global.unitFlag, 1);
    }
}

TEST(IGESLoad, BrokenEntityCostsOnlyItselfAndWhatDependsOnIt)
{
    // The entries get directory numbers 1, 3 and 5. The last value of the second entry is its
    // matrix pointer, which makes the first matrix its parent; the colour definition depends on
    // neither.
    const std::vector<SIGESTestEntry> entries = {
        {124, "124,1,0,0,5,0,1,0,6,0,0,1,7;"},
        {124, "124,1,0,0,1,0,1,0,1,0,0,1,1;", "00000000", 0, 1},
        {314, "314,10.,20.,30.;", "00000200"},
    };
    std::string bytes = BuildIGES(entries);
    // The text starts in column 1 of its record, so offset 71 is column 72, the last digit of the
    // pointer back to the directory entry.
    const std::size_t firstParameter = bytes.find("124,1,0,0,5");
    bytes[firstParameter + 71] = '9';  // the back pointer now names DE 9
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(bytes), kIGESLoaded);
    EXPECT_EQ(load.LinesWith("Parameter record 1: record number incorrect.").size(), 1u);
    EXPECT_EQ(load.LinesWith("Failed to input parameter record 1.").size(), 1u);
    EXPECT_EQ(load.LinesWith("could not be read").size(), 1u);
    ASSERT_EQ(load.loaded.Size(), 1u) << "the child matrix goes with its parent";
    EXPECT_EQ(load.log.database.GetEntityStore().GetEntityType(load.loaded.Elements()[0]), 314);
    EXPECT_TRUE(load.log.database.GetEntityStore().GetKeysOfType(124).IsEmpty())
        << "dropped entities are deleted, not left as orphans";
}

TEST(IGESLoad, WrongSequenceNumbersAreCountedAndReportedOnce)
{
    std::string bytes = BuildIGES({{124, "124,1,0,0,5,0,1,0,6,0,0,1,7;"},
                                   {124, "124,1,0,0,1,0,1,0,1,0,0,1,1;"},
                                   {124, "124,1,0,0,2,0,1,0,2,0,0,1,2;"}});
    // The pattern is the section letter and a sequence number padded to seven places, so offset 7
    // is its last digit. Numbers 2 and 3 both become 7, while the first record stays right.
    for (const char* line : {"P      2", "P      3"})
        bytes[bytes.find(line) + 7] = '7';
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(bytes), kIGESLoaded);
    EXPECT_EQ(load.loaded.Size(), 3u);
    // The first check allows one line about sequence numbers whatever its count; the second asks
    // that this line gives the total of 2.
    EXPECT_EQ(load.LinesWith("sequence numbers were incorrect").size(), 1u);
    EXPECT_EQ(load.LinesWith("2 sequence numbers were incorrect.").size(), 1u);
}

TEST(IGESLoad, FileLevelFaultsFailTheLoad)
{
    const std::string good = ReadTestFile(kFixture);
    {
        SIGESLoadFixture load;
        std::string bytes = good;
        // Offset 79 is column 80 of the first record, the last digit of its sequence number. With
        // this record wrong the file is not even recognised, hence the empty log.
        bytes[79] = '2';
        EXPECT_EQ(load.Load(bytes), kIGESNotLoaded);
        EXPECT_TRUE(load.log.window.Texts().empty()) << "not offered as IGES, nothing to say";
    }
    {
        SIGESLoadFixture load;
        std::string bytes = good;
        // A fixture record takes 82 bytes with its CR LF, so this is column 80 of the second
        // record, which is still in the start section. The first record is intact, so the file is
        // taken for IGES and the failure is reported.
        bytes[82 + 79] = '3';
        EXPECT_EQ(load.Load(bytes), kIGESNotLoaded);
        EXPECT_EQ(load.log.window.Texts(),
                  (std::vector<std::string>{"error: Start section sequence number incorrect.\n",
                                            "error: Failed to load IGES start section.\n"}));
        EXPECT_TRUE(load.log.database.GetEntityStore().GetKeysOfType(124).IsEmpty());
    }
    {
        SIGESLoadFixture load;
        // An unknown unit flag is only a warning: the load goes on, and the scale checked below is
        // 1, which leaves lengths as they are in the file.
        const std::string global = IGESGlobal("Kavrel test writer", ",12,2HIN;");
        EXPECT_EQ(load.Load(BuildIGES({{124, "124,1,0,0,0,0,1,0,0,0,0,1,0;"}}, "\n", global)),
                  kIGESLoaded);
        EXPECT_EQ(load.LinesWith("warning: Invalid global section unit flag (12).").size(), 1u);
        EXPECT_TRUE(load.LinesWith("error").empty());
        CEntityHolderR<IGESTransformationMatrix> matrix(&load.log.database,
                                                        load.loaded.Elements()[0]);
        CEntityHolderR<CSourceEntity> source(&load.log.database, matrix->GetSourceKey());
        EXPECT_EQ(source->scale, 1.0f);
    }
    {
        SIGESLoadFixture load;
        CScratchFolder folder;
        EXPECT_EQ(load.Load(""), kIGESNotMapped) << "an empty file cannot be mapped";
    }
}

TEST(IGESLoad, TypesWithoutClassesBecomeNullsOrFailOneByOne)
{
    // A vertex list of a negative count fails alone; an annotation becomes a
    // null entity.
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES({{502, "502,-1,0.,0.,0.;", "00010000", 0, 0, 1},
                                   {212, "212,1,4,1.,1.,0,0.,0.,0,0,0.,0.,0.,4HTEXT;"},
                                   {124, "124,1,0,0,0,0,1,0,0,0,0,1,0;"}})),
              kIGESLoaded);
    EXPECT_EQ(load.LinesWith("Failed to input parameter record 1.").size(), 1u);
    EXPECT_EQ(load.loaded.Size(), 2u);
    EXPECT_NE(KeyOf(load, 0, 212), kNoEntity);
}

TEST(IGESLoad, DamagedFilesNeverCrashHangOrReadOutside)
{
    const std::string good = ReadTestFile(kFixture);
    // A fixed seed keeps the sequence of the generator the same from run to run, so a round number
    // in a failure message leads back to the same damage with the same standard library.
    std::mt19937 random(29);
    SIGESLoadFixture load;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = good;
        if (round % 3 == 0) {
            // The new length may be anything from 0 to the full size. Length 0 gives an empty
            // file, which is why kIGESNotMapped is among the accepted results.
            bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(random));
        } else {
            // Between 1 and 7 bytes are overwritten: round 7 changes one, round 13 seven. A place
            // can be hit twice or get the character it already had.
            const int flips = 1 + round % 7;
            for (int i = 0; i < flips; ++i) {
                const std::size_t at =
                    std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
                const char values[] = {'0', '9', '-', ' ', ',', ';', 'H', 'P', 'D', '\n', '\x7f'};
                bytes[at] = values[std::uniform_int_distribution<int>(0, 10)(random)];
            }
        }
        const int result = load.Load(bytes);
        EXPECT_TRUE(result == kIGESLoaded || result == kIGESNotLoaded || result == kIGESNotMapped)
            << round;
    }
}

}  // namespace

namespace {

TEST(IGESLoad, DirectoryColoursNumbersAndKeys)
{
    // The numbers after the status text are colour, matrix pointer and form. A positive colour is
    // a predefined number, a negative one points to a directory entry, so -1 means the 314 at DE
    // 1.
    SIGESLoadFixture load;
    ASSERT_EQ(
        load.Load(BuildIGES({
            {314, "314,0.,0.,100.;", "00000200"},                        // DE 1
            {124, "124,1,0,0,0,0,1,0,0,0,0,1,0;", "00000000", 3, 1},     // DE 3: green, 314 parent
            {124, "124,1,0,0,0,0,1,0,0,0,0,1,0;", "00000000", -1, 3},    // DE 5: blue, 124 parent
            {124, "124,1,0,0,0,0,1,0,0,0,0,1,0;", "00000000", -3, 0},    // DE 7: not a colour
            {124, "124,1,0,0,0,0,1,0,0,0,0,1,0;", "00000000", 9, 0, 2},  // DE 9: colour 9
        })),
        kIGESLoaded);
    CEntityDatabase& database = load.log.database;
    const std::vector<CEntityKey>& keys = load.loaded.Elements();
    // The checks below take keys[i] for the entry at DE 2i + 1, so keys[3] is DE 7.
    ASSERT_EQ(keys.size(), 5u);
    const auto colourOf = [&](CEntityKey key) {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&database, key, true);
        return attributes->colours.Elements().front();
    };
    const auto rgb = [&](CEntityKey colour) {
        CEntityHolderR<CColorDefinition> definition(&database, colour);
        return std::vector<float>{definition->red, definition->green, definition->blue};
    };
    EXPECT_EQ(rgb(colourOf(keys[1])), (std::vector<float>{0, 1, 0})) << "predefined green";
    EXPECT_EQ(rgb(colourOf(keys[2])), (std::vector<float>{0, 0, 1})) << "the 314's colour";
    EXPECT_EQ(colourOf(keys[0]), colourOf(keys[2])) << "one custom colour per definition";
    EXPECT_EQ(colourOf(keys[4]), database.GetDefaultColorKeys(124).Elements().front())
        << "colour 9 is reset and takes the type's colour";
    // DE 7 has colour -3, which points to the matrix at DE 3. It must not end up with predefined
    // colour 3, green, as if the sign were dropped, nor with the custom blue.
    const CEntityKey notAColour = colourOf(keys[3]);
    EXPECT_NE(notAColour, colourOf(keys[1]));
    EXPECT_NE(notAColour, colourOf(keys[2]));
    EXPECT_TRUE(load.LinesWith("invalid form number (2)").size() == 1u);

    // DE 3 names the 314 at DE 1 as its matrix. The pointer is dropped, but the entity itself
    // still loads.
    CEntityHolderR<IGESTransformationMatrix> onColour(&database, keys[1]);
    EXPECT_EQ(onColour->GetTransformKey(), kNoEntity) << "a parent must be a 124";
    CEntityHolderR<IGESTransformationMatrix> onMatrix(&database, keys[2]);
    EXPECT_EQ(onMatrix->GetTransformKey(), keys[1]);
    CEntityAttributesHolderR attributes;
    attributes.OpenByKey(&database, keys[3], true);
    EXPECT_EQ(attributes->GetDisplayName(), " (7)") << "unnamed entries take their DE number";
}

TEST(IGESFileProperties, PageRows)
{
    IGESFileProperties properties("part.igs");
    properties.levelCounts = {{10, 1}, {2, 4}, {-3, 2}};
    properties.typeCounts = {{0, 3}, {124, 2}};
    properties.global.unitFlag = 2;
    properties.global.modelSpaceScale = 1.5;
    const std::vector<IGESFileProperties::SRow> levels = properties.LevelPageRows();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], (IGESFileProperties::SRow{"-3", "2"}));
    EXPECT_EQ(levels[2], (IGESFileProperties::SRow{"10", "1"})) << "numeric order, not text";
    const std::vector<IGESFileProperties::SRow> global = properties.GlobalPageRows();
    ASSERT_EQ(global.size(), 23u);
    EXPECT_EQ(global[10], (IGESFileProperties::SRow{"Model Space Scale", "1.500000"}));
    EXPECT_EQ(global[11], (IGESFileProperties::SRow{"Unit Flag", "2"}));
    EXPECT_EQ(global[22].first, "Date And Time Model Was Created");
    const std::vector<IGESFileProperties::SRow> types = properties.DirectoryPageRows();
    ASSERT_EQ(types.size(), 2u);
    // Type 0 comes after 124 here, so this page, unlike the levels, is not in rising order of the
    // numbers.
    EXPECT_EQ(types[1], (IGESFileProperties::SRow{"Null", "3"}));
    EXPECT_EQ(IGESFileProperties::Caption(), "IGES File Properties");
}

}  // namespace

namespace {

// A plan run that is cancelled at its second progress point.
class CCancellingRecord : public IProgressRecord
{
public:
    void ShowPercent(std::int32_t) override {}
    void PublishPercent(std::int32_t) override {}
    // Counts before it compares: the first call gives 1 and goes on, the second gives 2 and stops.
    // Later calls would stop as well.
    bool WaitWhileSuspendedAndGoOn() override { return ++m_points < 2; }

private:
    int m_points = 0;
};

TEST(IGESLoad, ACancelledLoadLeavesNothingBehind)
{
    SIGESLoadFixture load;
    // The fixture's Load is not used here, so the test has to write the file before it makes the
    // request.
    WriteTestFile(load.path, ReadTestFile(kFixture));
    CCancellingRecord record;
    LiveWorkUnitTiming timing(kTimingLive);
    LiveWorkUnit unit(&record, &timing);
    SIGESLoadRequest request;
    request.fileName = load.path;
    EXPECT_THROW(LoadIGESFile(load.log.database, request, &unit, load.loaded),
                 CPlanTerminationException);
    EXPECT_TRUE(load.loaded.IsEmpty());
    // These are the store types the fixture file gives when it loads in full, so entities made
    // before the cancellation would show up here.
    for (const std::int32_t type : {0, 124, 314})
        EXPECT_TRUE(load.log.database.GetEntityStore().GetKeysOfType(type).IsEmpty()) << type;
    EXPECT_TRUE(load.LinesWith("unknown exception").empty());
}

}  // namespace
