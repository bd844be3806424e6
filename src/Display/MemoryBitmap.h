#pragma once
#include <cstdint>
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

// The class identifier of a picture encoder: 16 bytes, as the encoder table
// names it.
using ImageEncoderId = std::array<std::uint8_t, 16>;

// The position of the first installed encoder whose MIME type is the one
// given, compared without regard to case, after writing its identifier to
// id; -1, with id untouched, when there is none. The one encoder here is
// libpng's, "image/png".
std::int32_t FindImageEncoder(std::string_view mimeType, ImageEncoderId& id);

// The bytes of one row of a bitmap of the bit count and width, rows padded
// to 32 bits, and of the whole bitmap; -1 when the count does not fit the
// 32-bit size field of a bitmap header.
std::int64_t BitmapRowBytes(std::uint16_t bitCount, std::int32_t width);
std::int64_t BitmapImageBytes(std::uint16_t bitCount, std::int32_t width, std::int32_t height);

// An off-screen drawing surface: a block of 32-bit pixels (red, green, blue,
// alpha bytes) that a GL context draws into, its rows bottom first as GL
// numbers them. Owns its pixels; used by one thread at a time.
class CMemoryBitmap
{
public:
    // The largest width or height, in pixels, that Create accepts.
    static constexpr std::int32_t kMaxSide = 16384;

    CMemoryBitmap() = default;
    virtual ~CMemoryBitmap();
    CMemoryBitmap(const CMemoryBitmap&) = delete;
    CMemoryBitmap& operator=(const CMemoryBitmap&) = delete;

    // The bit count of the surface itself: a bitmap has at least as many.
    static constexpr std::uint16_t kSurfaceBits = 32;

    // False, and nothing made, for a side of 0 or below or above kMaxSide, a
    // bit count above 32 or an image size beyond 32 bits. The bitmap has the
    // larger of the requested and the surface's bit count.
    bool Create(std::int32_t width, std::int32_t height, std::uint16_t bitCount);
    // Frees the pixels; harmless on a bitmap never made, and repeatable.
    virtual void Release();
    // Writes the pixels as an 8-bit RGB PNG picture, top row first; false
    // when there are no pixels or the file cannot be written.
    bool SaveImage(const std::filesystem::path& path) const;
    // The pixels in the encoder's format: false without pixels, for an
    // identifier that names no encoder, or when the file cannot be written.
    bool SaveToFile(const std::filesystem::path& path, const ImageEncoderId& encoder) const;

    bool HasBits() const { return !m_bits.empty(); }
    unsigned char* Bits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const unsigned char* Bits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    std::int32_t BitmapWidth() const { return m_width; }
    std::int32_t BitmapHeight() const { return m_height; }
    std::uint16_t BitCount() const { return m_bitCount; }
    // The image size of the bitmap header, 0 without a bitmap.
    std::int64_t ImageBytes() const { return m_imageBytes; }

private:
    std::vector<unsigned char> m_bits;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::uint16_t m_bitCount = 0;
    std::int64_t m_imageBytes = 0;
};
