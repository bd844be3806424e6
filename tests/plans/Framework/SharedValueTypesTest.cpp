/*
 * Checks the small value types that plans share: float and double equality, bool and point lists,
 * and real vectors stored in tool database files. The list tests build operands with Bools and
 * read the results back through Elements. The vector test writes a scratch file with one archive,
 * lets that archive go out of scope, and reads the file with a second one. It then overwrites the
 * same path with raw bytes, so that the test itself chooses the count in front of the values.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <fstream>
#include <limits>
#include <typeinfo>

#include "Machining/Tools/ToolDatabaseArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Support/ScratchFolder.h"
#include "plans/Framework/SharedValueTypes.h"

namespace {
// Values are added in the given order, and an unsorted list keeps duplicates, so Bools({true,
// false, true}) holds three elements.
BoolList Bools(std::initializer_list<bool> values, bool sorted = false)
{
    BoolList list(sorted);
    for (const bool value : values)
        list.Add(value);
    return list;
}

std::vector<bool> Elements(const MSet<bool>& set)
{
    return {set.Elements().begin(), set.Elements().end()};
}

// Replaces whatever the path held; binary mode keeps the bytes from being translated as text.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

TEST(SharedValueTypes, FloatingPointEquality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nanf = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(EqualFloats(nanf, nanf));
    EXPECT_TRUE(EqualFloats(0.0f, -0.0f));
    EXPECT_FALSE(EqualFloats(1.0f, 1.0000001f));
    // The double comparison answers true for NaN against 1.0, while the float one above is false
    // even for NaN against itself, so the two are not interchangeable.
    EXPECT_TRUE(EqualDoubles(nan, 1.0));
    EXPECT_TRUE(EqualDoubles(0.0, -0.0));
    EXPECT_FALSE(EqualDoubles(1.0, 2.0));

    const Cxy<float> rounded = ToFloatPoint2D({0.1, -2.5});
    EXPECT_EQ(rounded.x, 0.1f);
    EXPECT_EQ(rounded.y, -2.5f);
    // The added 1e-12 is lost when 1.0 + 1e-12 is rounded to float, whose next value above 1 is
    // about 1.2e-7 away; the 0.001 below survives.
    EXPECT_TRUE(EqualAtFloatPrecision({1.0, 2.0}, {1.0 + 1e-12, 2.0}));
    EXPECT_FALSE(EqualAtFloatPrecision({1.0, 2.0}, {1.0, 2.001}));
}

TEST(SharedValueTypes, BoolSetsCombineByTheirOwnSortedFlag)
{
    BoolList sorted(true);
    sorted.Unite(Bools({true, false, true}));
    EXPECT_EQ(Elements(sorted), (std::vector<bool>{false, true}));
    BoolList unsorted;
    unsorted.Unite(Bools({true, false, true}));
    EXPECT_EQ(Elements(unsorted), (std::vector<bool>{true, false, true}));

    BoolList subtracted = Bools({true, false, true});
    // A single true removes both trues, and the intersection below keeps both falses: elements
    // match by value, not by count.
    subtracted.Subtract(Bools({true}));
    EXPECT_EQ(Elements(subtracted), std::vector<bool>{false});
    BoolList intersected = Bools({false, true, false});
    intersected.Intersect(Bools({false}));
    EXPECT_EQ(Elements(intersected), (std::vector<bool>{false, false}));

    EXPECT_EQ(BoolList().ToText(), "[b: ]");
    EXPECT_EQ(Bools({true, false}).ToText(), "[b: true, false]");
    EXPECT_EQ(TextLength(BoolList()), 6u);
    // The length is an upper bound: 6 for the frame, 6 for true and 7 for false give 19, while the
    // text has 16 characters.
    EXPECT_EQ(TextLength(Bools({true, false})), 6u + 6 + 7);
    EXPECT_GE(TextLength(Bools({true, false})), Bools({true, false}).ToText().size());
}

TEST(SharedValueTypes, ListsFromTypeErasedValues)
{
    const std::any bools = Bools({true});
    EXPECT_EQ(Elements(BoolList::FromAny(bools)), std::vector<bool>{true});
    PointList points;
    points.Add({1, 2, 3});
    EXPECT_EQ(PointList::FromAny(std::any(points)).Elements().front().z, 3.0);
    EXPECT_THROW(PointList::FromAny(bools), std::bad_cast);
    EXPECT_THROW(BoolList::FromAny(std::any()), std::bad_cast);
}

TEST(SharedValueTypes, RealVectorsInToolCatalogues)
{
    CScratchFolder folder;
    const std::string path = folder.Path() + "/vector.tdb";
    {
        CToolDatabaseArchive archive(path);
        WriteRealVector(archive, {1.5, -2.0, 3.25});
        WriteRealVector(archive, {});
    }
    {
        CToolDatabaseArchive archive(path, false, CToolDatabaseArchive::SReading{});
        // Each count takes 4 bytes and each real 8, and an empty vector still stores its count.
        EXPECT_EQ(archive.BytesLeft(), 4u + 3 * 8 + 4);
        std::vector<double> longer(5, 9.0);
        ReadRealVector(archive, longer);
        EXPECT_EQ(longer, (std::vector<double>{1.5, -2.0, 3.25}));
        std::vector<double> cleared(2, 9.0);
        ReadRealVector(archive, cleared);
        EXPECT_TRUE(cleared.empty());
    }

    // A long count whose high word is set counts by its low word.
    std::vector<std::uint8_t> longCount = {1, 0, 0, 0, 7, 0, 0, 0};
    const double value = 0.5;
    const auto* valueBytes = reinterpret_cast<const std::uint8_t*>(&value);
    longCount.insert(longCount.end(), valueBytes, valueBytes + sizeof value);
    WriteBytes(path, longCount);
    // With true as the second argument the count is read as eight bytes: low word 1, high word 7,
    // so one real follows.
    CToolDatabaseArchive wide(path, true, CToolDatabaseArchive::SReading{});
    std::vector<double> one;
    ReadRealVector(wide, one);
    EXPECT_EQ(one, std::vector<double>{0.5});

    // Here the count is four bytes, all ones, and only four bytes remain behind it.
    WriteBytes(path, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    CToolDatabaseArchive damaged(path, false, CToolDatabaseArchive::SReading{});
    std::vector<double> untouched(1, 4.0);
    EXPECT_EQ(FailureText([&] { ReadRealVector(damaged, untouched); }), kArchiveTooShortText);
    EXPECT_EQ(untouched, std::vector<double>{4.0}) << "nothing sized from a damaged count";
}
