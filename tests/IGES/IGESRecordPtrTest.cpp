#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/MessageTable.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESNull.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTransformationMatrix.h"

namespace {

// A record over texts held by the test, one range per text.
struct SRecord
{
    explicit SRecord(std::vector<std::string> parts) : texts(std::move(parts)), record(&file)
    {
        file.SetCollectErrors(true);
        file.SetVerboseMessages(true);
        for (const std::string& text : texts)
            record.AddSpan(text.data(), text.data() + text.size() - 1);
    }
    // The text of the last message, empty without one.
    std::string LastMessage() const
    {
        return file.Errors().empty() ? std::string() : file.Errors().back()->Text();
    }

    CIGESFile file;
    std::vector<std::string> texts;
    CIGESRecordPtr record;
};

const std::string kInteger5022 = "Invalid character found while reading an integer number.";

TEST(IGESRecordPtr, FieldReaders)
{
    const struct
    {
        const char* text;
        bool real;
        bool succeeds;
        double value;
        const char* message;
    } cases[] = {
        {"1.5D3,", true, true, 1500, ""},
        {"1.5E+3,", true, true, 1500, ""},
        {"-.5,", true, true, -0.5, ""},
        {"5.,", true, true, 5, ""},
        {"1.E-3,", true, true, 0.001, ""},
        {"15 ,", true, true, 15, ""},
        {"1.5 ,", true, true, 1.5, ""},  // blanks padding the fraction
        {"12  ;", false, true, 12, ""},
        {"-0,", false, true, 0, ""},
        {"1 2,", false, false, 0, "Invalid character found while reading an integer number."},
        {"+-5,", false, false, 0, "Invalid character found while reading an integer number."},
        {"5-,", false, false, 0, "Invalid character found while reading an integer number."},
        {"99999999999,", false, false, 0,
         "Invalid character found while reading an integer number."},
        {"12", false, false, 0, "End of file found while trying to read an integer number."},
        {"1.5", true, false, 0, "End of file found while trying to read a real number."},
        {"1.5E", true, false, 0, "End of file found while trying to read an integer number."},
        {"1.5X,", true, false, 0, "Invalid character found while reading a real number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SRecord r({c.text});
        double value = -1;
        bool read = false;
        if (c.real) {
            read = r.record.GetReal(value);
        } else {
            std::int32_t integer = -1;
            read = r.record.GetInteger(integer);
            value = integer;
        }
        EXPECT_EQ(read, c.succeeds);
        if (c.succeeds) {
            EXPECT_DOUBLE_EQ(value, c.value);
            EXPECT_TRUE(r.record.IsDelimiter(r.record.Current())) << "the delimiter stays";
        }
        EXPECT_EQ(r.LastMessage(), c.message);
    }
}

TEST(IGESRecordPtr, EmptyFieldsAndRangeJoins)
{
    SRecord empty({"  ,7;"});
    std::int32_t integer = -1;
    ASSERT_TRUE(empty.record.GetInteger(integer));
    EXPECT_EQ(integer, 0);
    EXPECT_EQ(empty.record.Current(), ',');
    double real = -1;
    ASSERT_TRUE(empty.record.GetReal(real));
    EXPECT_EQ(real, 0);

    // A record of several ranges reads as one text, numbers across joins.
    SRecord joined({"12", "3,4.", "25;"});
    EXPECT_EQ(joined.record.ReadInteger(), 123);
    EXPECT_EQ(joined.record.ReadReal(), 4.25);
    EXPECT_TRUE(joined.record.AtRecordDelimiter());
    // Optional trailing fields of a record that ends read as 0.
    EXPECT_EQ(joined.record.ReadInteger(), 0);
    EXPECT_EQ(joined.record.ReadReal(), 0);
}

TEST(IGESRecordPtr, HollerithStrings)
{
    SRecord r({"9HA,B;C D,E,3HAB"});
    EXPECT_EQ(r.record.ReadString(), "A,B;C D,E");
    EXPECT_THROW(r.record.ReadString(), CIGESRecordException);
    EXPECT_EQ(r.LastMessage(), "End of file found while trying to read a string.");

    SRecord latin({"2H\xE9\xFC;"});
    EXPECT_EQ(latin.record.ReadString(), "\xC3\xA9\xC3\xBC") << "Latin-1 stored as UTF-8";

    SRecord huge({"99999999999HX;"});
    EXPECT_THROW(huge.record.ReadString(), CIGESRecordException);
    EXPECT_EQ(huge.LastMessage(), "Invalid character found while reading a string length.");
}

TEST(IGESRecordPtr, CountsBeyondTheRecordFailTheEntity)
{
    SRecord r({"2,7,8,1000000000,-1;"});
    r.record.SetEntityNumber(5);
    EXPECT_EQ(r.record.ReadCount(), 2);
    r.record.ReadInteger();
    r.record.ReadInteger();
    EXPECT_THROW(r.record.ReadCount(), CIGESRecordException);
    EXPECT_EQ(r.LastMessage(), "Parameter record 5: count 1000000000 is not valid.");
    EXPECT_THROW(r.record.ReadCount(), CIGESRecordException);
}

TEST(IGESRecordPtr, GlobalSection)
{
    {
        // "/" as parameter delimiter for the rest of the section.
        SRecord r({"1H//1H;/4Hpart/8Hpart.igs/3HSYS/3H1.0/32/38/6/308/15/4Hpart/2.5/2/2HMM;"});
        SIGESGlobalRecord global;
        ASSERT_TRUE(r.file.ReadGlobalRecord(global, r.record));
        EXPECT_EQ(global.parameterDelimiter, '/');
        EXPECT_EQ(global.originatingSystem, "SYS");
        EXPECT_EQ(global.modelSpaceScale, 2.5);
        EXPECT_EQ(global.unitFlag, 2);
        EXPECT_EQ(global.unitsName, "MM");
    }
    {
        // Ending after field 14 leaves fields 15 to 25 empty.
        SRecord r({",,4Hpart,,3HSYS,3H1.0,32,38,6,308,15,,1.0,1;"});
        SIGESGlobalRecord global;
        ASSERT_TRUE(r.file.ReadGlobalRecord(global, r.record));
        EXPECT_EQ(global.parameterDelimiter, ',');
        EXPECT_EQ(global.unitFlag, 1);
        EXPECT_EQ(global.unitsName, "");
        EXPECT_EQ(global.modelDate, "");
        EXPECT_EQ(global.draftingStandard, 0);
    }
    {
        SRecord r({"1H1,1H;;"});
        SIGESGlobalRecord global;
        EXPECT_FALSE(r.file.ReadGlobalRecord(global, r.record));
        EXPECT_EQ(r.LastMessage(), "Failed to read global record field 1.");
    }
}

TEST(IGESRecordPtr, OneParameterTooManyFailsAtTheRecordEnd)
{
    SRecord r({"1,0,0,5,0,1,0,6,0,0,1,7,0,0,9;"});
    IGESTransformationMatrix matrix;
    EntityList created(true);
    try {
        matrix.ReadParameters(r.record, created);
        FAIL() << "no exception";
    } catch (const CIGESRecordException& exception) {
        EXPECT_EQ(exception.File(), "IGESGeometry\\IGESBase");
        EXPECT_EQ(exception.Line(), 70);
    }
    SRecord pointers({"1,0,0,5,0,1,0,6,0,0,1,7,2,11,13,1,15;"});
    ASSERT_TRUE(matrix.ReadParameters(pointers.record, created));
    EXPECT_EQ(matrix.associativityPointers, (std::vector<std::int32_t>{11, 13}));
    EXPECT_EQ(matrix.propertyPointers, (std::vector<std::int32_t>{15}));
}

TEST(IGESBase, StatusPatternCorrectsOnlyWithVerboseMessages)
{
    for (const bool verbose : {true, false}) {
        CIGESFile file;
        file.SetCollectErrors(true);
        file.SetVerboseMessages(verbose);
        IGESNull entity;
        entity.sequenceNumber = 7;
        entity.SetStatusNumber(2000000);  // blank 2, switch 0
        EXPECT_TRUE(entity.CheckStatus(file, "??01????"));
        EXPECT_EQ(entity.blankStatus, 0);
        EXPECT_EQ(entity.subordinateSwitch, 1);
        std::vector<std::string> texts;
        for (const auto& error : file.Errors())
            texts.push_back(error->Text());
        if (verbose)
            EXPECT_EQ(texts,
                      (std::vector<std::string>{
                          "Directory record 7: invalid blank status number (2). Setting to 0.",
                          "Directory record 7: invalid subordinate entity switch number (0). "
                          "Setting to 1."}));
        else
            EXPECT_TRUE(texts.empty());
    }
}

}  // namespace
