#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Machining/StockModel/StockRing.h"

// The 16-bit code of one triangle of a complex stock cell. An ear code
// names a ring vertex e and stands for (e, Next(e), Next(Next(e))), after
// which the middle vertex leaves the ring; a pair code (two words) names the
// chord A-B that a class border was split on. A cell whose ring the 12-bit
// indices cannot carry is coded as a wide fan: the marker, then the ring's
// vertex count in two words, low first; it replays as the fan from vertex 0
// over the entry ring.
namespace StockTriangleCode {
inline constexpr std::uint16_t kIndexMask = 0x0FFF;
inline constexpr std::uint16_t kPairCode = 0xE000;
inline constexpr std::uint16_t kClassSourceMask = 0x6000;
inline constexpr std::uint16_t kClassFromNext = 0x2000;
inline constexpr std::uint16_t kClassFromNextNext = 0x4000;
inline constexpr std::uint16_t kBand = 0x8000;
// Both class-source bits set, which readers that know no wide form skip.
inline constexpr std::uint16_t kWideFan = 0x7000;
// The largest ring index a code carries.
inline constexpr std::size_t kMaxCodedIndex = 0x0FFF;

// Where one replayed triangle's class comes from.
struct STriangle
{
    std::int32_t a, b, c;      // ring vertex indices, in drawing order
    std::int32_t classSource;  // one of them
    bool band;
    bool gap;  // one of the two that close a split point
};
}  // namespace StockTriangleCode

// Splits the ring at A and B with the inserted vertices c and c + 1: the
// ring runs ... e, A', p, q, B', Next(B) ... and A to B closes on itself.
// Answers c + 2.
std::int32_t ApplyEdgeSplit(StockRing& ring, std::int32_t a, std::int32_t b,
                            const SStockRingVertex* inserted, std::int32_t c);

// Replays a cell's codes on its entry ring (which it changes), with the
// inserted vertices from index first, handing each triangle to emit. Codes
// that name vertices the ring does not have, or pairs without inserted
// vertices left, end the replay: a ring rebuilt from another grid draws
// nothing rather than reading past its vertices.
template <class Emit>
void ReplayStockCodes(StockRing& ring, std::span<const std::uint16_t> codes,
                      std::span<const SStockRingVertex> inserted, std::int32_t first, Emit&& emit)
{
    using namespace StockTriangleCode;
    std::size_t k = 0;
    std::int32_t c = first;
    if (codes.size() >= 3 && codes[0] == kWideFan) {
        const std::size_t n = std::min<std::size_t>(
            ring.Size(), static_cast<std::size_t>(codes[1]) | (std::size_t{codes[2]} << 16));
        for (std::size_t v = 1; v + 1 < n; ++v)
            emit(STriangle{0, static_cast<std::int32_t>(v), static_cast<std::int32_t>(v + 1),
                           static_cast<std::int32_t>(v), false, false});
        return;
    }
    for (; k + 1 < codes.size() && codes[k] >= kPairCode; k += 2) {
        const std::int32_t a = codes[k] & kIndexMask, b = codes[k + 1] & kIndexMask;
        if (static_cast<std::size_t>(std::max(a, b)) >= ring.Size() || c < 0 ||
            static_cast<std::size_t>(c) + 2 > inserted.size())
            return;
        c = ApplyEdgeSplit(ring, a, b, inserted.data(), c);
        const auto n = static_cast<std::int32_t>(ring.Size());
        emit(STriangle{b, n - 1, n - 2, n - 1, false, true});
        emit(STriangle{b, n - 2, a, n - 2, false, true});
    }
    for (; k < codes.size(); ++k) {
        const std::uint16_t code = codes[k];
        if ((code & kClassSourceMask) == kClassSourceMask)
            continue;
        const std::int32_t e = code & kIndexMask;
        if (static_cast<std::size_t>(e) >= ring.Size())
            return;
        const std::int32_t f = ring[e].Next, g = ring[f].Next;
        const std::uint16_t source = code & kClassSourceMask;
        emit(STriangle{e, f, g,
                       source == 0                ? e
                       : source == kClassFromNext ? f
                                                  : g,
                       (code & kBand) != 0, false});
        ring[e].Next = g;
    }
}
