#include "Tessellation/FacetGroup.h"

#include <limits>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
// Bytes of one stored element, the least that a count must leave room for.
constexpr std::size_t kPointBytes = 12;
constexpr std::size_t kShortIndexBytes = 4;
constexpr std::size_t kLongIndexBytes = 8;
// Group version, the index count and the smallest box record.
constexpr std::size_t kMinGroupBytes = 4 + 4 + 4;
}  // namespace

void CheckFacetVertex(std::uint32_t vertex, std::size_t vertexCount)
{
    if (vertex >= vertexCount)
        ThrowSourceLocationException(kMsgBadInputData);
}

void ExtendBoxByFacets(FloatBox& box, const FacetGroup& group, const Cxyz<float>* vertices,
                       std::size_t vertexCount)
{
    ForEachFacetVertex(group.indexWords, vertexCount,
                       [&](std::uint32_t vertex) { box.Extend(vertices[vertex]); });
}

void ComputeFacetGroupBox(FacetGroup& group, const Cxyz<float>* vertices, std::size_t vertexCount)
{
    group.box = EmptyFloatRange();
    ExtendBoxByFacets(group.box, group, vertices, vertexCount);
}

FloatBox ComputeFacetGroupBoxes(std::vector<FacetGroup>& groups, const Cxyz<float>* vertices,
                                std::size_t vertexCount)
{
    FloatBox box = EmptyFloatRange();
    for (FacetGroup& group : groups) {
        ComputeFacetGroupBox(group, vertices, vertexCount);
        box.Merge(group.box);
    }
    return box;
}

void WritePointVector(EntityArchive& archive, const std::vector<Cxyz<float>>& points)
{
    archive.WriteCount(points.size());
    for (const Cxyz<float>& p : points)
        archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
}

void ReadPointVector(EntityArchive& archive, std::vector<Cxyz<float>>& points)
{
    points.resize(archive.ReadBoundedCount(kPointBytes));
    for (Cxyz<float>& p : points)
        archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);
}

void WriteIndexVector(EntityArchive& archive, const std::vector<std::uint32_t>& words)
{
    archive.WriteCount(words.size());
    for (const std::uint32_t word : words)
        archive.WriteValue(static_cast<std::uint64_t>(word));
}

void ReadIndexVector(EntityArchive& archive, std::vector<std::uint32_t>& words)
{
    const bool wide = archive.UsesLongCounts();
    words.resize(archive.ReadBoundedCount(wide ? kLongIndexBytes : kShortIndexBytes));
    for (std::uint32_t& word : words) {
        if (!wide) {
            archive.ReadValue(word);
            continue;
        }
        std::uint64_t stored = 0;
        archive.ReadValue(stored);
        if (stored > std::numeric_limits<std::uint32_t>::max())
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
        word = static_cast<std::uint32_t>(stored);
    }
}

void WriteFacetGroups(EntityArchive& archive, const std::vector<FacetGroup>& groups)
{
    archive.WriteCount(groups.size());
    for (const FacetGroup& group : groups) {
        archive.WriteValue(FacetGroup::kClassVersion);
        WriteIndexVector(archive, group.indexWords);
        group.box.Write(archive);
    }
}

void ReadFacetGroups(EntityArchive& archive, std::vector<FacetGroup>& groups)
{
    groups.clear();
    groups.resize(archive.ReadBoundedCount(kMinGroupBytes));
    for (FacetGroup& group : groups) {
        ReadClassVersion(archive, {FacetGroup::kClassVersion});
        ReadIndexVector(archive, group.indexWords);
        group.box.Read(archive);
    }
}
