#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/FloatBox.h"

class EntityArchive;

// A facet index word: the low 24 bits index the vertex array; in the first
// word of a run the high byte is the run's kind, inside a run it is zero.
inline constexpr std::uint32_t kFacetVertexMask = 0x00FFFFFF;
inline constexpr int kFacetRunKindShift = 24;
inline constexpr std::uint32_t kRunTriangleList = 0x01;
inline constexpr std::uint32_t kRunTriangleStrip = 0x02;
inline constexpr std::uint32_t kRunTriangleFan = 0x03;
inline constexpr std::uint32_t kRunTriangleListSecond = 0x04;

inline constexpr std::uint32_t FacetRunStart(std::uint32_t kind, std::uint32_t vertex)
{
    return (kind << kFacetRunKindShift) | vertex;
}

// The facets of a triangulated area as runs of index words over the area's
// vertex array, with the box of the vertices those facets use.
struct FacetGroup
{
    static constexpr std::int32_t kClassVersion = 1;

    std::vector<std::uint32_t> indexWords;
    FloatBox box;
};

// A vertex index that lies past the vertex array raises "Bad input data.":
// an archive may carry any index word.
void CheckFacetVertex(std::uint32_t vertex, std::size_t vertexCount);

// The runs of one group, one call of visit(kind, first word, word count) per
// run. Words before the group's first run start belong to no run.
template <class F> void ForEachFacetRun(const std::vector<std::uint32_t>& words, F&& visit)
{
    std::size_t begin = 0;
    while (begin < words.size() && (words[begin] >> kFacetRunKindShift) == 0)
        ++begin;
    while (begin < words.size()) {
        std::size_t end = begin + 1;
        while (end < words.size() && (words[end] >> kFacetRunKindShift) == 0)
            ++end;
        visit(words[begin] >> kFacetRunKindShift, words.data() + begin, end - begin);
        begin = end;
    }
}

// The vertices of a group's facets in the order that boxes grow by them and
// point visits hand them on, repeats included: each complete triple of a
// list; a strip's words in order from its third on (its first two with it);
// a fan's third, first and second word, then each further one. Runs of
// fewer than three words and of unknown kinds give nothing.
template <class F>
void ForEachFacetVertex(const std::vector<std::uint32_t>& words, std::size_t vertexCount, F&& visit)
{
    ForEachFacetRun(words, [&](std::uint32_t kind, const std::uint32_t* run, std::size_t n) {
        const auto at = [&](std::size_t i) {
            const std::uint32_t vertex = run[i] & kFacetVertexMask;
            CheckFacetVertex(vertex, vertexCount);
            return vertex;
        };
        if (n < 3)
            return;
        switch (kind) {
        case kRunTriangleList:
        case kRunTriangleListSecond:
            for (std::size_t i = 0; i + 2 < n; i += 3) {
                visit(at(i));
                visit(at(i + 1));
                visit(at(i + 2));
            }
            break;
        case kRunTriangleStrip:
            for (std::size_t i = 0; i < n; ++i)
                visit(at(i));
            break;
        case kRunTriangleFan:
            visit(at(2));
            visit(at(0));
            visit(at(1));
            for (std::size_t i = 3; i < n; ++i)
                visit(at(i));
            break;
        default:
            break;
        }
    });
}

// The triangles of a group as vertex index triples, in stored orientation:
// list triples as stored; strip triangle k is (k, k+1, k+2) for even k and
// (k+1, k, k+2) for odd k; fan triangles are (0, i-1, i).
template <class F>
void ForEachFacetTriangle(const std::vector<std::uint32_t>& words, std::size_t vertexCount,
                          F&& visit)
{
    ForEachFacetRun(words, [&](std::uint32_t kind, const std::uint32_t* run, std::size_t n) {
        const auto at = [&](std::size_t i) {
            const std::uint32_t vertex = run[i] & kFacetVertexMask;
            CheckFacetVertex(vertex, vertexCount);
            return vertex;
        };
        switch (kind) {
        case kRunTriangleList:
        case kRunTriangleListSecond:
            for (std::size_t i = 0; i + 2 < n; i += 3)
                visit(at(i), at(i + 1), at(i + 2));
            break;
        case kRunTriangleStrip:
            for (std::size_t k = 0; k + 2 < n; ++k) {
                if (k % 2 == 0)
                    visit(at(k), at(k + 1), at(k + 2));
                else
                    visit(at(k + 1), at(k), at(k + 2));
            }
            break;
        case kRunTriangleFan:
            for (std::size_t i = 2; i < n; ++i)
                visit(at(0), at(i - 1), at(i));
            break;
        default:
            break;
        }
    });
}

// Grows the box by the group's facet vertices.
void ExtendBoxByFacets(FloatBox& box, const FacetGroup& group, const Cxyz<float>* vertices,
                       std::size_t vertexCount);
// Empties the group's box and grows it by the group's facet vertices.
void ComputeFacetGroupBox(FacetGroup& group, const Cxyz<float>* vertices, std::size_t vertexCount);
// Recomputes every group's box; answers their union, empty without groups.
FloatBox ComputeFacetGroupBoxes(std::vector<FacetGroup>& groups, const Cxyz<float>* vertices,
                                std::size_t vertexCount);

// The archive bodies of the triangulated areas: counts in 8 bytes, read from
// 8 or 4. A count the stream cannot hold raises 5709 before any sizing.
void WritePointVector(EntityArchive& archive, const std::vector<Cxyz<float>>& points);
void ReadPointVector(EntityArchive& archive, std::vector<Cxyz<float>>& points);
// Each word widened to 8 bytes; read from 8 bytes with long counts, where a
// value past 32 bits raises 5712, else from 4.
void WriteIndexVector(EntityArchive& archive, const std::vector<std::uint32_t>& words);
void ReadIndexVector(EntityArchive& archive, std::vector<std::uint32_t>& words);
// Each group: version 1 (any other raises 5712), its index words, its box.
void WriteFacetGroups(EntityArchive& archive, const std::vector<FacetGroup>& groups);
void ReadFacetGroups(EntityArchive& archive, std::vector<FacetGroup>& groups);
