#include "Tessellation/CompositeHoleShape.h"

#include <cmath>
#include <numeric>

#include "Core/Exceptions.h"
#include "Core/NumberText.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityHelpers.h"

namespace {
// Hole profiles are measured to a thousandth of a millimetre.
constexpr std::int32_t kProfileDecimals = 3;

// The order compares values as whole thousandths, the precision they are
// kept to: a tolerance band would make neighbouring values tie while their
// outer neighbours differ, which is no ordering a multiset can keep.
int CompareThousandths(double a, double b)
{
    const long long x = std::llround(a * 1000.0);
    const long long y = std::llround(b * 1000.0);
    return x < y ? -1 : x > y ? 1 : 0;
}

void CheckParallel(const std::vector<double>& lengths, const std::vector<double>& tops,
                   const std::vector<double>& bottoms)
{
    if (tops.size() != lengths.size() || bottoms.size() != lengths.size())
        ThrowEntityArchiveException(kMsgArchiveCorrupt);
}
}  // namespace

SHoleShapeDescriptor HoleShapeKey(const std::vector<double>& lengths,
                                  const std::vector<double>& topDiameters,
                                  const std::vector<double>& bottomDiameters)
{
    CheckParallel(lengths, topDiameters, bottomDiameters);
    SHoleShapeDescriptor key;
    key.count = lengths.size();
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        key.values[0].push_back(RoundToDecimals(lengths[i], kProfileDecimals));
        key.values[1].push_back(RoundToDecimals(topDiameters[i], kProfileDecimals));
        key.values[2].push_back(RoundToDecimals(bottomDiameters[i], kProfileDecimals));
    }
    return key;
}

void CCompositeHoleShape::SetSections(const std::vector<double>& newLengths,
                                      const std::vector<double>& newTops,
                                      const std::vector<double>& newBottoms)
{
    const SHoleShapeDescriptor key = HoleShapeKey(newLengths, newTops, newBottoms);
    sectionCount = key.count;
    lengths.insert(lengths.end(), key.values[0].begin(), key.values[0].end());
    topDiameters.insert(topDiameters.end(), key.values[1].begin(), key.values[1].end());
    bottomDiameters.insert(bottomDiameters.end(), key.values[2].begin(), key.values[2].end());
}

double CCompositeHoleShape::SumOfLengths() const
{
    return std::accumulate(lengths.begin(), lengths.end(), 0.0);
}

bool CCompositeHoleShape::Less(const CCompositeHoleShape& other) const
{
    if (!topDiameters.empty() && !other.topDiameters.empty())
        if (const int c = CompareThousandths(topDiameters.back(), other.topDiameters.back());
            c != 0)
            return c < 0;
    if (const int c = CompareThousandths(SumOfLengths(), other.SumOfLengths()); c != 0)
        return c < 0;
    if (sectionCount != other.sectionCount)
        return sectionCount < other.sectionCount;
    for (std::size_t i = 0; i < lengths.size() && i < other.lengths.size(); ++i)
        for (const auto member : {&CCompositeHoleShape::lengths, &CCompositeHoleShape::topDiameters,
                                  &CCompositeHoleShape::bottomDiameters})
            if (const int c = CompareThousandths((this->*member)[i], (other.*member)[i]); c != 0)
                return c < 0;
    return false;
}

SHoleShapeDescriptor CCompositeHoleShape::Descriptor() const
{
    SHoleShapeDescriptor key;
    key.count = sectionCount;
    key.values = {lengths, topDiameters, bottomDiameters};
    return key;
}

void CCompositeHoleShape::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    WriteRealArray(archive, lengths);
    WriteRealArray(archive, topDiameters);
    WriteRealArray(archive, bottomDiameters);
}

void CCompositeHoleShape::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, kClassVersion});
    ReadTessGeometryPart(archive);
    std::vector<double> readLengths;
    std::vector<double> readTops;
    std::vector<double> readBottoms;
    if (version == 1) {
        std::int32_t count = 0;
        archive.ReadValue(count);
        if (count < 0 ||
            static_cast<std::uint64_t>(count) > archive.BytesLeft() / (3 * sizeof(double)))
            ThrowEntityArchiveException(kMsgArchiveTooShort);
        for (std::int32_t i = 0; i < count; ++i) {
            double length = 0, top = 0, bottom = 0;
            archive.ReadValue(length).ReadValue(top).ReadValue(bottom);
            readLengths.push_back(length);
            readTops.push_back(top);
            readBottoms.push_back(bottom);
        }
    } else {
        ReadRealArray(archive, readLengths);
        ReadRealArray(archive, readTops);
        ReadRealArray(archive, readBottoms);
    }
    sectionCount = 0;
    lengths.clear();
    topDiameters.clear();
    bottomDiameters.clear();
    SetSections(readLengths, readTops, readBottoms);
    if (CEntityDatabase* database = GetDatabase())
        database->AddCompositeHoleShape(Descriptor(), GetKey());
}
