#include "Display/EvaTessUntrimmedSurface.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

namespace {
constexpr std::int32_t kModeArea = 11;
constexpr std::int32_t kModeSmoothArea = 13;

const std::vector<FacetGroup> kNoLoops;
}  // namespace

EvaTessUntrimmedSurface::EvaTessUntrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                                 const Quaternion& rotation, std::int32_t depth)
    : EvaTessArea(database, key, rotation, depth)
{
    ReadSurface();
}

EvaTessUntrimmedSurface::EvaTessUntrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                                 std::int32_t primaryMode,
                                                 std::int32_t secondaryMode, std::int32_t depth)
    : EvaTessArea(database, key, primaryMode, secondaryMode, depth)
{
    ReadSurface();
}

EvaTessUntrimmedSurface::~EvaTessUntrimmedSurface() = default;

void EvaTessUntrimmedSurface::ReadSurface()
{
    m_surface = dynamic_cast<const CTessUntrimmedSurface*>(GetEntity());
    if (!m_surface)
        ThrowSourceLocationException("Tessellation\\EvaTessUntrimmedSurface", 41,
                                     kMsgRecordNotOfTheExpectedType);
    // Every walk indexes the vertices through the grids: an archive may
    // carry any entry.
    CheckGridGroups(m_surface->gridGroups, m_surface->vertices.size());
    m_gridBoxes.clear();
    for (const TriangleGridGroup& group : m_surface->gridGroups)
        m_gridBoxes.push_back(HasRotation() ? QuaternionRotateBox(GetRotation(), group.extents)
                                            : group.extents);
}

std::int32_t EvaTessUntrimmedSurface::GetDisplayMode(float scale) const
{
    const std::int32_t mode = EvaTessArea::GetDisplayMode(scale);
    return mode == kModeSmoothArea && !m_surface->hasNormals ? kModeArea : mode;
}

void EvaTessUntrimmedSurface::Reorient(const Quaternion& rotation)
{
    EvaTessArea::Reorient(rotation);
    ReadSurface();
}

void EvaTessUntrimmedSurface::PrepareVertices()
{
    PrepareGrids(kNoLoops);
}

void EvaTessUntrimmedSurface::PrepareGrids(const std::vector<FacetGroup>& loops)
{
    UseVertices(m_surface->vertices, loops, m_surface->box, false);
    if (!HasRotation())
        return;
    const Cxyz<float>* vertices = GetActiveVertices();
    for (std::size_t g = 0; g < m_surface->gridGroups.size(); ++g) {
        const TriangleGridGroup& group = m_surface->gridGroups[g];
        FloatBox box = EmptyFloatRange();
        for (std::int32_t c = 1; c < group.columns; ++c)
            for (std::int32_t r = 0; r + 1 < group.rows; ++r)
                if (GridQuadPresent(group, c, r)) {
                    const SGridQuad q = GridQuadAt(group, c, r);
                    for (const std::uint32_t code : {q.ll, q.lr, q.ul, q.ur})
                        box.Extend(vertices[code & kGridVertexMask]);
                }
        m_gridBoxes[g] = box;
        MergeAreaExtents(box);
    }
}

void EvaTessUntrimmedSurface::AddAllTriangles()
{
    const Cxyz<float>* vertices = GetActiveVertices();
    if (!vertices)
        return;
    for (const TriangleGridGroup& group : m_surface->gridGroups)
        ForEachGridTriangle(
            group,
            [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                AddTriangle(vertices + (a & kGridVertexMask), vertices + (b & kGridVertexMask),
                            vertices + (c & kGridVertexMask));
            },
            [] {});
}

EvaTessTrimmedSurface::EvaTessTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                             const Quaternion& rotation, std::int32_t depth)
    : EvaTessUntrimmedSurface(database, key, rotation, depth)
{
    ReadTrimmedSurface();
}

EvaTessTrimmedSurface::EvaTessTrimmedSurface(CEntityDatabase& database, const CEntityKey& key,
                                             std::int32_t primaryMode, std::int32_t secondaryMode,
                                             std::int32_t depth)
    : EvaTessUntrimmedSurface(database, key, primaryMode, secondaryMode, depth)
{
    ReadTrimmedSurface();
}

EvaTessTrimmedSurface::~EvaTessTrimmedSurface() = default;

void EvaTessTrimmedSurface::ReadTrimmedSurface()
{
    m_trimmed = dynamic_cast<const CTessTrimmedSurface*>(GetEntity());
    if (!m_trimmed)
        ThrowSourceLocationException("Tessellation\\EvaTessTrimmedSurface", 38,
                                     kMsgRecordNotOfTheExpectedType);
    CopyGroupBoxes(m_trimmed->trimGroups);
}

void EvaTessTrimmedSurface::Reorient(const Quaternion& rotation)
{
    EvaTessUntrimmedSurface::Reorient(rotation);
    ReadTrimmedSurface();
}

void EvaTessTrimmedSurface::PrepareVertices()
{
    PrepareGrids(m_trimmed->trimGroups);
}

void EvaTessTrimmedSurface::AddAllTriangles()
{
    EvaTessUntrimmedSurface::AddAllTriangles();
    AddLoopTriangles(m_trimmed->trimGroups, false);
}
