/*
 * Checks the stored records of the two source entities by saving to a CMemoryArchive, looking at
 * the leading version numbers and loading the same archive again. Each record starts with its own
 * class version, followed by the version of the part it contains. A version above the known one
 * must raise before the rest of the record is touched, and BytesLeft shows how far the reader got.
 */
#include "Database/SourceEntity.h"

#include <gtest/gtest.h>

#include "Support/FailureText.h"
#include "Support/TestEntities.h"

TEST(CSourceEntity, RecordRoundTripsEveryField)
{
    CSourceEntity source;
    EXPECT_EQ(source.GetTypeNumber(), kTypeSourceEntity);
    EXPECT_EQ(source.scale, 0.0f) << "unset until a reader fills it";
    source.text1 = "/parts/bracket.prt";
    source.text2 = "VLD";
    source.text3 = "Veldra";
    source.scale = 25.4f;
    CMemoryArchive written;
    source.Save(written);
    // Version 2, then the entity base's class version 3.
    EXPECT_EQ(std::vector<std::uint8_t>(written.Bytes().begin(), written.Bytes().begin() + 8),
              (std::vector<std::uint8_t>{2, 0, 0, 0, 3, 0, 0, 0}));

    // The same archive serves for reading: Load starts at the first byte written, without a rewind
    // between.
    CMemoryArchive& reader = written;
    CSourceEntity loaded;
    loaded.Load(reader);
    EXPECT_EQ(loaded.text1, source.text1);
    EXPECT_EQ(loaded.text2, "VLD");
    EXPECT_EQ(loaded.text3, "Veldra");
    // 25.4 has no exact binary form, yet the comparison needs no tolerance because the same float
    // must come back unchanged.
    EXPECT_EQ(loaded.scale, 25.4f);
    EXPECT_EQ(reader.BytesLeft(), 0u);
}

TEST(CSourceEntity, VersionOneHasNoVendorOrSystemAndOthersAreRefused)
{
    CMemoryArchive written;
    // A version 1 record holds its version, the base's version 3, a single text and the scale.
    written.WriteUInt32(1).WriteUInt32(3).WriteString("/parts/old.igs");
    written.WriteValue(1.0f);
    CSourceEntity loaded;
    // Filled beforehand so that the test fails if Load merely skips the text that version 1 lacks
    // and leaves the old one in place.
    loaded.text2 = "stale";
    loaded.Load(written);
    EXPECT_EQ(loaded.text1, "/parts/old.igs");
    EXPECT_EQ(loaded.text2, "");
    EXPECT_EQ(loaded.text3, "");
    EXPECT_EQ(loaded.scale, 1.0f);

    CMemoryArchive newer;
    newer.WriteUInt32(3).WriteUInt32(3);
    CMemoryArchive& newerReader = newer;
    EXPECT_EQ(
        FailureText([&] { CSourceEntity().Load(newerReader); }),
        "This archive was created with a newer version of the software or is corrupt. Some or all "
        "of the archive has not been read.");
    EXPECT_EQ(newerReader.BytesLeft(), 4u) << "nothing past the version is read";
}

TEST(CSolidWorksSourceEntity, RecordWrapsTheSourceRecordWithTheTimeStamp)
{
    CSolidWorksSourceEntity source;
    EXPECT_EQ(source.GetTypeNumber(), kTypeSolidWorksSourceEntity);
    EXPECT_EQ(source.timeStamp, 0);
    source.text1 = "/parts/bracket.sldprt";
    source.scale = 1000.0f;
    // The value needs more than 16 bits, so a narrower stored field would show up here.
    source.timeStamp = 1234567;
    CMemoryArchive written;
    source.Save(written);
    // Its own version 1, then the source record's version 2.
    EXPECT_EQ(std::vector<std::uint8_t>(written.Bytes().begin(), written.Bytes().begin() + 8),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
    CSolidWorksSourceEntity loaded;
    loaded.Load(written);
    EXPECT_EQ(loaded.text1, source.text1);
    EXPECT_EQ(loaded.scale, 1000.0f);
    EXPECT_EQ(loaded.timeStamp, 1234567);
    EXPECT_EQ(written.BytesLeft(), 0u);

    CMemoryArchive newer;
    // Eight bytes are written and four stay unread, so the outer version is checked before the
    // wrapped source record is begun.
    newer.WriteUInt32(2).WriteUInt32(2);
    EXPECT_EQ(
        FailureText([&] { CSolidWorksSourceEntity().Load(newer); }),
        "This archive was created with a newer version of the software or is corrupt. Some or all "
        "of the archive has not been read.");
    EXPECT_EQ(newer.BytesLeft(), 4u);
}
