#pragma once
#include <cstdint>
#include <vector>

class EntityArchive;

// One vertex of a pass: a 64-bit point code naming a point of the pass's float
// point array (bits 0-19), with a quantised factor level (bits 20-23), the
// vertex kind (bits 24-27, kept in place) and a flag part (bits 28-63) that
// carries the vertex class. Copied by value everywhere and never derived
// from, so its archive virtuals need no virtual destructor; any thread.
class CGridVal final
{
public:
    // The kind bits in place, as the builders pass them.
    static constexpr std::uint64_t GRIDVAL_VX_SIGNAL = 0xF000000;
    static constexpr std::int32_t kKindPlain = 0;
    static constexpr std::int32_t kKindMarker = 0x1000000;
    static constexpr std::int32_t kKindClockwiseArc = 0x4000000;
    static constexpr std::int32_t kKindCounterclockwiseArc = 0x5000000;
    static constexpr std::int32_t kKindUpperVerticalArc = 0x6000000;
    static constexpr std::int32_t kKindLowerVerticalArc = 0x7000000;

    // Flag parts of the vertex classes +1, -1 and 0.
    static constexpr std::int32_t kFlagsClassPlus = 0;
    static constexpr std::int32_t kFlagsClassMinus = 0x40000000;
    static constexpr std::int32_t kFlagsClassZero = 0x20000000;

    // The largest point index a code can name; above it the index would run
    // into the factor bits.
    static constexpr std::uint64_t kMaxPointIndex = 0xFFFFF;
    static constexpr std::uint64_t kIndexMask = 0xFFFFF;
    static constexpr double kMaxFactor = 2.0;
    static constexpr int kFactorLevels = 14;

    CGridVal() = default;
    // kindBits and flagBits are in place and widened with their sign. A factor
    // of 1.0 or NaN adds no level. An index above kMaxPointIndex raises
    // "Generic algorithm failure.": the pass has more points than a code can
    // name.
    explicit CGridVal(std::uint64_t pointIndex, std::int32_t kindBits = 0,
                      std::int32_t flagBits = 0, double factor = 1.0);
    static CGridVal FromCode(std::uint64_t code);

    std::uint64_t PointIndex() const { return code & kIndexMask; }
    int FactorLevel() const { return static_cast<int>((code >> 20) & 0xF); }
    int Kind() const { return static_cast<int>((code >> 24) & 0xF); }
    bool IsArcCentre() const { return (code & 0x4000000) != 0; }
    bool IsPlanarArcCentre() const { return Kind() == 4 || Kind() == 5; }
    bool IsVerticalArcCentre() const { return Kind() == 6 || Kind() == 7; }
    bool HasFlags() const { return (code >> 28) != 0; }
    std::uint64_t FlagPart() const { return code >> 28 << 28; }
    // +1 without flags, -1 for exactly 0x40000000, 0 for any other flag part.
    int VertexClass() const;
    // 1.0 at level 0, else (2q - 1) / (levels + 1).
    double Factor() const;
    // Bits 20-63: what a run-form grid keeps of an explicit entry.
    std::uint64_t UpperBits() const { return code & ~kIndexMask; }

    virtual void Write(EntityArchive& archive) const;
    // Eight bytes from archives with long counts, else four zero-extended.
    virtual void Read(EntityArchive& archive);

    friend bool operator==(const CGridVal& a, const CGridVal& b) { return a.code == b.code; }

    std::uint64_t code = 0;
};

// The flag part that writes a vertex class back: 0, 0x40000000 or 0x20000000.
std::int32_t FlagBitsOfVertexClass(int vertexClass);
