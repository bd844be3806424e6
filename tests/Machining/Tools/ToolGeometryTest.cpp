/*
 * Builds a version 3 tool record value by value in a memory archive, loads it and checks the
 * thicknesses for both kinds of archive. The writer must emit the values in exactly the order and
 * widths the loader reads.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "Core/ValueList.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Support/TestEntities.h"

namespace {
// A version 3 record up to its lists, then the given thicknesses.
void WriteVersion3(EntityArchive& archive, std::initializer_list<double> thicknesses)
{
    archive.WriteValue(std::int32_t{3});
    for (const double v : {1.0, 10.0, 0.0, 5.0, 20.0, 6.0})
        archive.WriteValue(v);
    archive.WriteValue(std::int32_t{0}).WriteValue(50.0);
    for (const double a : {0.0, 0.0, 0.0})
        archive.WriteValue(a);
    WriteRealList(archive, RealList());
    WriteRealList(archive, RealList());
    for (const double t : thicknesses)
        archive.WriteValue(t);
    archive.WriteValue(0.0).WriteValue(std::int32_t{2});
}
}  // namespace

TEST(CLegacyToolRecord, Version3OfTheRelatedProductLineKeepsOneThickness)
{
    struct Case
    {
        const char* name;
        bool foreign;
        std::initializer_list<double> stored;
        double z;
    };
    const Case cases[] = {
        {"own archive", false, {0.25, 0.5}, 0.5},
        {"archive of the related line", true, {0.25}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryArchive archive;
        archive.SetSkipUnrecognizedTypes(c.foreign);
        WriteVersion3(archive, c.stored);
        CLegacyToolRecord record;
        record.Load(archive);
        // An own archive holds two thicknesses and a foreign one a single value, which must fill
        // both fields. Reading one double too many or too few would shift the kind, written last,
        // and leave the wrong byte count.
        EXPECT_EQ(archive.BytesLeft(), 0u);
        EXPECT_EQ(record.thicknessXY, 0.25);
        EXPECT_EQ(record.thicknessZ, c.z);
        EXPECT_EQ(record.kind, 2);
    }
}
