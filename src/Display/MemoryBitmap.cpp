/*
 * Holds an off-screen pixel block and writes it out as a PNG picture. Create checks the size and
 * allocates, the caller draws into the bits, and SaveToFile checks the encoder identifier, as
 * FindImageEncoder gives it, before it hands over to SaveImage. The size fields change together
 * with the pixel vector in Create and Release, and both save methods take an empty vector as no
 * bitmap.
 */
#include "Display/MemoryBitmap.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace {
constexpr std::size_t kBytesPerPixel = 4;

struct SImageEncoder
{
    const char* mimeType;
    ImageEncoderId id;
};

// Our stand-in for the system's encoder list: one encoder, writing through
// libpng.
constexpr SImageEncoder kEncoders[] = {
    {"image/png", {'k', 'a', 'v', 'r', 'e', 'l', ' ', 'i', 'm', 'a', 'g', 'e', '/', 'p', 'n', 'g'}},
};

bool SameTextIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for a negative char, hence the casts to unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::int32_t FindImageEncoder(std::string_view mimeType, ImageEncoderId& id)
{
    for (std::size_t i = 0; i < std::size(kEncoders); ++i)
        if (SameTextIgnoringCase(kEncoders[i].mimeType, mimeType)) {
            id = kEncoders[i].id;
            return static_cast<std::int32_t>(i);
        }
    return -1;
}

// Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 = 4 words, so 16 bytes.
std::int64_t BitmapRowBytes(std::uint16_t bitCount, std::int32_t width)
{
    if (width < 0)
        return -1;
    // In 64 bits: the 32-bit form of this count overflows on wide bitmaps.
    return (static_cast<std::int64_t>(bitCount) * width + 31) / 32 * 4;
}

std::int64_t BitmapImageBytes(std::uint16_t bitCount, std::int32_t width, std::int32_t height)
{
    const std::int64_t row = BitmapRowBytes(bitCount, width);
    if (row < 0 || height < 0)
        return -1;
    // Divides instead of multiplying to compare with the limit; a height of 0 skips the division
    // and gives 0 bytes.
    if (height != 0 && row > std::numeric_limits<std::int32_t>::max() / height)
        return -1;
    return row * height;
}

CMemoryBitmap::~CMemoryBitmap()
{
    // A destructor does not reach an override in a derived class, so such a class has to free its
    // own resources in its own destructor.
    CMemoryBitmap::Release();
}

bool CMemoryBitmap::Create(std::int32_t width, std::int32_t height, std::uint16_t bitCount)
{
    // A refused size returns before any member changes, so an earlier bitmap stays as it was.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        bitCount > kSurfaceBits)
        return false;
    const std::uint16_t bits = std::max(bitCount, kSurfaceBits);
    const std::int64_t imageBytes = BitmapImageBytes(bits, width, height);
    if (imageBytes < 0)
        return false;
    // assign also clears the old pixels when a bitmap is made again over an earlier one.
    m_bits.assign(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel, 0);
    m_width = width;
    m_height = height;
    m_bitCount = bits;
    m_imageBytes = imageBytes;
    return true;
}

void CMemoryBitmap::Release()
{
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<unsigned char>().swap(m_bits);
    m_width = 0;
    m_height = 0;
    m_bitCount = 0;
    m_imageBytes = 0;
}

bool CMemoryBitmap::SaveToFile(const std::filesystem::path& path,
                               const ImageEncoderId& encoder) const
{
    if (m_bits.empty())
        return false;
    const auto known = std::find_if(std::begin(kEncoders), std::end(kEncoders),
                                    [&](const SImageEncoder& e) { return e.id == encoder; });
    if (known == std::end(kEncoders))
        return false;
    return SaveImage(path);
}

bool CMemoryBitmap::SaveImage(const std::filesystem::path& path) const
{
    if (m_bits.empty())
        return false;
    const std::size_t pixels =
        static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    std::vector<unsigned char> rgb(pixels * 3);
    // Drops the fourth byte of each pixel, as the picture has no alpha: pixel 2 goes from bytes 8
    // to 10 into bytes 6 to 8.
    for (std::size_t i = 0; i < pixels; ++i)
        std::memcpy(&rgb[3 * i], &m_bits[kBytesPerPixel * i], 3);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_RGB;
    // A negative stride walks the rows from the last, GL's top row.
    const png_int_32 stride = -static_cast<png_int_32>(3 * m_width);
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), stride, nullptr) != 0;
    png_image_free(&image);
    return written;
}
