/*
 * Checks how a picture held in memory is sized, created and written to disk. Encoder lookup comes
 * first, since its id is what SaveToFile takes. The size arithmetic is tested alone through free
 * functions, then through a created bitmap. The last test writes a picture and reads it back with
 * libpng, so the file is judged by a separate decoder and not by the code that wrote it.
 */
#include "Display/MemoryBitmap.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Support/ScratchFolder.h"

TEST(FindImageEncoder, MatchesTheMimeTypeWithoutRegardToCase)
{
    ImageEncoderId png{};
    ASSERT_EQ(FindImageEncoder("image/png", png), 0);
    for (const char* mime : {"IMAGE/PNG", "Image/Png"}) {
        ImageEncoderId found{};
        EXPECT_EQ(FindImageEncoder(mime, found), 0) << mime;
        EXPECT_EQ(found, png) << mime;
    }
    for (const char* mime : {"image/x-none", "", "image/pn", "image/png "}) {
        ImageEncoderId untouched{};
        // The filler makes a stray write visible: a failed lookup returns -1 and leaves the
        // caller's id as it was, checked at its first and last byte.
        untouched.fill(0xAB);
        EXPECT_EQ(FindImageEncoder(mime, untouched), -1) << mime;
        EXPECT_EQ(untouched[0], 0xAB);
        EXPECT_EQ(untouched[15], 0xAB);
    }
}

TEST(CMemoryBitmap, RowsArePaddedTo32BitsAndSizesBeyond32BitsAreRefused)
{
    struct Case
    {
        std::uint16_t bits;
        std::int32_t width, height;
        std::int64_t row, image;
    };
    // A row is rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, rounded to 96,
    // so 12 bytes, and 5 rows take 60. An image size of -1 means refused, while the row size is
    // still given.
    const Case cases[] = {
        {24, 3, 5, 12, 60},
        {24, 1, 1, 4, 4},
        {32, 3, 2, 12, 24},
        {8, 5, 3, 8, 24},
        {1, 33, 2, 8, 16},
        {32, 16384, 16384, 65536, 1LL << 30},
        {32, 40000, 20000, 160000, -1},  // 3.2e9 bytes: wraps in 32 bits
        {32, 536870912, 1, 2147483648LL, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapRowBytes(c.bits, c.width), c.row) << c.bits << " " << c.width;
        EXPECT_EQ(BitmapImageBytes(c.bits, c.width, c.height), c.image)
            << c.bits << " " << c.width << " x " << c.height;
    }
}

TEST(CMemoryBitmap, BitCountIsAtLeastTheSurfaces)
{
    struct Case
    {
        std::uint16_t requested;
        bool made;
    };
    for (const Case& c :
         {Case{0, true}, Case{8, true}, Case{24, true}, Case{32, true}, Case{33, false}}) {
        CMemoryBitmap bitmap;
        EXPECT_EQ(bitmap.Create(3, 5, c.requested), c.made) << c.requested;
        if (c.made) {
            EXPECT_EQ(bitmap.BitCount(), 32) << c.requested;
            // The surface has 4 bytes a pixel whatever smaller count was asked for: 3 * 4 * 5 =
            // 60.
            EXPECT_EQ(bitmap.ImageBytes(), 60);
        }
    }
    CMemoryBitmap never;
    never.Release();
    never.Release();
    EXPECT_FALSE(never.HasBits());
    EXPECT_EQ(never.ImageBytes(), 0);
}

TEST(CMemoryBitmap, SaveToFileNeedsABitmapAndAKnownEncoder)
{
    CScratchFolder folder;
    ImageEncoderId png{};
    ASSERT_EQ(FindImageEncoder("image/png", png), 0);
    CMemoryBitmap empty;
    EXPECT_FALSE(empty.SaveToFile(folder / "none.png", png));
    EXPECT_FALSE(std::filesystem::exists(folder / "none.png"));

    CMemoryBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(4, 4, 0));
    ImageEncoderId unknown{};
    EXPECT_FALSE(bitmap.SaveToFile(folder / "unknown.png", unknown));
    EXPECT_FALSE(std::filesystem::exists(folder / "unknown.png"));
    bitmap.Release();
    EXPECT_FALSE(bitmap.SaveToFile(folder / "released.png", png));
    EXPECT_FALSE(std::filesystem::exists(folder / "released.png"));
}

TEST(CMemoryBitmap, SavedPictureIsReadByLibpng)
{
    CScratchFolder folder;
    CMemoryBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(200, 150, 24));
    const unsigned char colour[4] = {30, 120, 210, 255};
    for (std::int64_t i = 0; i < 200 * 150; ++i)
        std::memcpy(bitmap.Bits() + 4 * i, colour, 4);
    ImageEncoderId png{};
    ASSERT_EQ(FindImageEncoder("image/png", png), 0);
    const std::string path = folder / "cleared.png";
    ASSERT_TRUE(bitmap.SaveToFile(path, png));

    png_image image;
    std::memset(&image, 0, sizeof image);
    // The simplified libpng reader needs a zeroed structure with its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ(image.width, 200u);
    EXPECT_EQ(image.height, 150u);
    // The output format is chosen between the two read calls, and before PNG_IMAGE_SIZE, which
    // computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // The four corners of the 200 x 150 picture; a wrong row length or a missing last row would
    // show there.
    for (const std::size_t pixel :
         {std::size_t{0}, std::size_t{199}, std::size_t{149 * 200}, std::size_t{149 * 200 + 199}}) {
        EXPECT_EQ(rgb[3 * pixel], 30) << pixel;
        EXPECT_EQ(rgb[3 * pixel + 1], 120) << pixel;
        EXPECT_EQ(rgb[3 * pixel + 2], 210) << pixel;
    }
}
