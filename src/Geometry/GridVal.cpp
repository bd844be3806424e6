/*
 * Packs a point index, kind, flags and a quantised factor into one 64-bit code, and decodes the
 * vertex class and factor from it. Level 0 stands for a factor of exactly 1.0, so other factors
 * use levels 1 to 15.
 */
#include "Geometry/GridVal.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"

CGridVal::CGridVal(std::uint64_t pointIndex, std::int32_t kindBits, std::int32_t flagBits,
                   double factor)
{
    if (pointIndex > kMaxPointIndex)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    // Widening with the sign means that negative flagBits set bits 32-63 as well.
    code = pointIndex | static_cast<std::uint64_t>(static_cast<std::int64_t>(kindBits)) |
           static_cast<std::uint64_t>(static_cast<std::int64_t>(flagBits));
    if (factor == 1.0 || std::isnan(factor))
        return;
    double f = factor;
    // Zero and negative factors end in level 1, which reads back as 1/15.
    if (!(f > 0))
        f = 0;
    if (f > kMaxFactor)
        f = kMaxFactor;
    // Level n reads back as (2n - 1) / 15, the middle of [2(n - 1) / 15, 2n / 15): encoding
    // over the same fifteen bins keeps every factor in the bin that reads nearest to it.
    const double bins = kFactorLevels + 1;
    // Factor 1.5 gives floor(11.25) + 1 = 12, read back as 23/15. Factor 2.0 would give 16, which
    // would run into the kind bits, so the level is capped at 15.
    const auto level = std::min<std::uint64_t>(
        15, static_cast<std::uint64_t>(std::floor(f / kMaxFactor * bins)) + 1);
    code |= level << 20;
}

CGridVal CGridVal::FromCode(std::uint64_t code)
{
    CGridVal value;
    value.code = code;
    return value;
}

int CGridVal::VertexClass() const
{
    const std::uint64_t flags = code >> 28;
    if (flags == 0)
        return 1;
    return flags == (static_cast<std::uint64_t>(kFlagsClassMinus) >> 28) ? -1 : 0;
}

double CGridVal::Factor() const
{
    const int level = FactorLevel();
    if (level == 0)
        return 1.0;
    return (2.0 * level - 1) / (kFactorLevels + 1);
}

std::int32_t FlagBitsOfVertexClass(int vertexClass)
{
    if (vertexClass > 0)
        return CGridVal::kFlagsClassPlus;
    return vertexClass < 0 ? CGridVal::kFlagsClassMinus : CGridVal::kFlagsClassZero;
}
