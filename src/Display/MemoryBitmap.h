#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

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

    // False, and nothing made, for a side of 0 or below or above kMaxSide or
    // a bit count above 32 (0 takes the surface's own 32).
    bool Create(std::int32_t width, std::int32_t height, std::uint16_t bitCount);
    // Frees the pixels; harmless on a bitmap never made, and repeatable.
    virtual void Release();
    // Writes the pixels as an 8-bit RGB PNG picture, top row first; false
    // when there are no pixels or the file cannot be written.
    bool SaveImage(const std::filesystem::path& path) const;

    bool HasBits() const { return !m_bits.empty(); }
    unsigned char* Bits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    const unsigned char* Bits() const { return m_bits.empty() ? nullptr : m_bits.data(); }
    std::int32_t BitmapWidth() const { return m_width; }
    std::int32_t BitmapHeight() const { return m_height; }

private:
    std::vector<unsigned char> m_bits;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};
