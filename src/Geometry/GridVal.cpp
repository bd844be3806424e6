#include "Geometry/GridVal.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"

namespace {
constexpr std::size_t kLongCodeBytes = 8;
constexpr std::size_t kShortCodeBytes = 4;
}  // namespace

CGridVal::CGridVal(std::uint64_t pointIndex, std::int32_t kindBits, std::int32_t flagBits,
                   double factor)
{
    if (pointIndex > kMaxPointIndex)
        ThrowSourceLocationException("Geometry\\GridVal", 18, kMsgGenericAlgorithmFailure);
    code = pointIndex | static_cast<std::uint64_t>(static_cast<std::int64_t>(kindBits)) |
           static_cast<std::uint64_t>(static_cast<std::int64_t>(flagBits));
    if (factor == 1.0 || std::isnan(factor))
        return;
    double f = factor;
    if (!(f > 0))
        f = 0;
    if (f > kMaxFactor)
        f = kMaxFactor;
    const auto level = static_cast<std::uint64_t>(std::floor(f / kMaxFactor * kFactorLevels)) + 1;
    code |= (level & 15) << 20;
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

void CGridVal::Write(EntityArchive& archive) const
{
    archive.WriteValue(code);
}

void CGridVal::Read(EntityArchive& archive)
{
    if (archive.UsesLongCounts()) {
        archive.ReadValue(code);
        return;
    }
    std::uint32_t shortCode = 0;
    archive.ReadValue(shortCode);
    code = shortCode;
}

std::int32_t FlagBitsOfVertexClass(int vertexClass)
{
    if (vertexClass > 0)
        return CGridVal::kFlagsClassPlus;
    return vertexClass < 0 ? CGridVal::kFlagsClassMinus : CGridVal::kFlagsClassZero;
}

void WriteGridValList(EntityArchive& archive, const std::vector<CGridVal>& values)
{
    archive.WriteCount(values.size());
    for (const CGridVal& value : values)
        value.Write(archive);
}

void ReadGridValList(EntityArchive& archive, std::vector<CGridVal>& values)
{
    values.resize(
        archive.ReadBoundedCount(archive.UsesLongCounts() ? kLongCodeBytes : kShortCodeBytes));
    for (CGridVal& value : values)
        value.Read(archive);
}
