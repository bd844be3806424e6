#include "Display/MemoryBitmap.h"

#include <png.h>

#include <cstring>

namespace {
constexpr std::uint16_t kSurfaceBits = 32;
constexpr std::size_t kBytesPerPixel = 4;
}  // namespace

CMemoryBitmap::~CMemoryBitmap()
{
    CMemoryBitmap::Release();
}

bool CMemoryBitmap::Create(std::int32_t width, std::int32_t height, std::uint16_t bitCount)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        bitCount > kSurfaceBits)
        return false;
    m_bits.assign(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel, 0);
    m_width = width;
    m_height = height;
    return true;
}

void CMemoryBitmap::Release()
{
    std::vector<unsigned char>().swap(m_bits);
    m_width = 0;
    m_height = 0;
}

bool CMemoryBitmap::SaveImage(const std::filesystem::path& path) const
{
    if (m_bits.empty())
        return false;
    const std::size_t pixels =
        static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    std::vector<unsigned char> rgb(pixels * 3);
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
