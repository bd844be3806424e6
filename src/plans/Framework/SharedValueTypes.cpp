/*
 * Small independent helpers: tolerant comparison of doubles and points, a length bound for a set's
 * text, and the archive form of a vector of reals.
 */
#include "plans/Framework/SharedValueTypes.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/Tools/ToolDatabaseArchive.h"

namespace {
// "[", the letter, ": " and "]".
constexpr std::size_t kListTextFrame = 6;
constexpr std::size_t kSeparatorLength = 2;  // ", "
constexpr std::size_t kRealBytes = sizeof(double);
}  // namespace

bool EqualDoubles(double a, double b)
{
    // True when neither value is less than the other: 1 and 1 give true, 1 and 2 false, 1 and NaN
    // true. A plain a == b would turn the last one into false.
    return !std::islessgreater(a, b);
}

Cxy<float> ToFloatPoint2D(const Cxy<double>& point)
{
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

bool EqualAtFloatPrecision(const Cxy<double>& a, const Cxy<double>& b)
{
    const Cxy<float> fa = ToFloatPoint2D(a);
    const Cxy<float> fb = ToFloatPoint2D(b);
    return EqualFloats(fa.x, fb.x) && EqualFloats(fa.y, fb.y);
}

std::size_t TextLength(const MSet<bool>& set)
{
    std::size_t length = kListTextFrame;
    // Every element is charged a separator, the last one too: true and false give 6 + 6 + 7 = 19,
    // an empty set 6.
    for (const bool value : set.Elements())
        length += (value ? 4 : 5) + kSeparatorLength;
    return length;
}

CToolDatabaseArchive& WriteRealVector(CToolDatabaseArchive& archive,
                                      const std::vector<double>& values)
{
    const auto count = static_cast<std::uint32_t>(values.size());
    archive.Write(&count, sizeof count);
    for (const double value : values)
        archive.Write(&value, sizeof value);
    return archive;
}

CToolDatabaseArchive& ReadRealVector(CToolDatabaseArchive& archive, std::vector<double>& values)
{
    std::uint32_t count = 0;
    if (archive.UsesLongCounts()) {
        std::uint64_t wide = 0;
        archive.Read(&wide, sizeof wide);
        count = static_cast<std::uint32_t>(wide & std::numeric_limits<std::uint32_t>::max());
    } else {
        archive.Read(&count, sizeof count);
    }
    // With 20 bytes left there is room for 20 / 8 = 2 values, so a count of 3 is refused before it
    // can cause an allocation.
    if (count > archive.BytesLeft() / kRealBytes)
        ThrowEntityArchiveException(kMsgArchiveTooShort);
    // Replaces what the vector held; the values read are not appended.
    values.resize(count, 0.0);
    for (double& value : values)
        archive.Read(&value, sizeof value);
    return archive;
}
