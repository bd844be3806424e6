#include "Display/EvaTessUntrimmedSurface.h"

#include <GL/gl.h>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Display/ParameterSpaceDrawing.h"
#include "Display/TessDisplay.h"
#include "Tessellation/FacetGroup.h"

namespace {
constexpr std::int32_t kModeParameterOutline = 8;
constexpr std::int32_t kModeParameterEdges = 10;
constexpr std::int32_t kModeArea = 11;
constexpr std::int32_t kModeSmoothArea = 13;
constexpr std::int32_t kModeParameterFill = 16;
constexpr std::uint32_t kGridCellBoundary = 6;
constexpr std::int32_t kBoundaryCellElement = 5;

const std::vector<FacetGroup> kNoLoops;
const VertexNormalMap kNoNormals;

bool IsParameterMode(std::int32_t mode)
{
    return mode == kModeParameterOutline || mode == kModeParameterEdges ||
           mode == kModeParameterFill;
}

bool ShowSurfaceNormals()
{
    return CRegistrySettings::Instance().ReadInt(RegistryKeys().graphicsOptions,
                                                 "DrawSurfaceNormals", 0) != 0;
}

bool VisitorCovers(const CPointVisitor& visitor, const FloatBox& box)
{
    const auto* clipped = dynamic_cast<const CClippedPointVisitor*>(&visitor);
    return clipped && !clipped->BoxPasses(box);
}

// A triangle in the shaded form: the OpenGL target's shaded triangle, with
// the normals shown when asked; any other target takes the normals.
void DrawShaded(CTessDisplayDrawBase& context, const Cxyz<float>& a, const Cxyz<float>& b,
                const Cxyz<float>& c, const Cxyz<float>& na, const Cxyz<float>& nb,
                const Cxyz<float>& nc, bool useNormals, bool showNormals)
{
    if (auto* display = dynamic_cast<CTessDisplay*>(&context)) {
        display->DrawShadedTriangle(a, b, c, na, nb, nc, useNormals, showNormals);
        return;
    }
    context.DrawTriangleWithNormals(a, na, b, nb, c, nc, kGLTriangles, 0);
}

void SetPolygonMode(CTessDisplayDrawBase& context, GLenum mode)
{
    // Only a GL target has a context to set it in.
    if (dynamic_cast<CTessDisplay*>(&context)) {
        context.EndPrimitive();
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
}

// The outline of the cells of one code: per cell, column by column, its
// left edge (unless the cell to its left has the code), top, right and
// bottom edge (unless the cell below has the code), as one strip; edge(a, b,
// continuing) takes vertex codes.
template <class E>
void ForEachCellOutlineEdge(const TriangleGridGroup& group, std::uint32_t cellCode, E&& edge)
{
    const auto hasCode = [&](std::int32_t c, std::int32_t r) {
        return GridCellCode(GridEntry(group, c, r)) == cellCode;
    };
    for (std::int32_t c = 1; c < group.columns; ++c)
        for (std::int32_t r = 0; r + 1 < group.rows; ++r) {
            if (!hasCode(c - 1, r))
                continue;
            const SGridQuad q = GridQuadAt(group, c, r);
            const bool left = c == 1 || !hasCode(c - 2, r);
            const bool bottom = r == 0 || !hasCode(c - 1, r - 1);
            if (left)
                edge(q.ll, q.ul, false);
            edge(q.ul, q.ur, left);
            edge(q.ur, q.lr, true);
            if (bottom)
                edge(q.lr, q.ll, true);
        }
}

// The outline of a facet loop's runs as edges of vertex indices: each
// triangle of a list; a strip's first edge, its even vertices, its closing
// edge and its odd vertices back; a fan's rim and closing edge. With inner
// edges also a strip's diagonals and a fan's spokes.
template <class E>
void ForEachLoopOutlineEdge(const std::vector<std::uint32_t>& words, std::size_t vertexCount,
                            bool innerEdges, E&& edge)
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
                edge(at(i), at(i + 1), false);
                edge(at(i + 1), at(i + 2), true);
                edge(at(i + 2), at(i), true);
            }
            break;
        case kRunTriangleStrip: {
            const std::size_t lastEven = (n - 1) % 2 == 0 ? n - 1 : n - 2;
            const std::size_t lastOdd = (n - 1) % 2 == 1 ? n - 1 : n - 2;
            edge(at(1), at(0), false);
            for (std::size_t i = 2; i <= lastEven; i += 2)
                edge(at(i - 2), at(i), true);
            edge(at(lastEven), at(lastOdd), true);
            for (std::size_t i = lastOdd; i >= 3; i -= 2)
                edge(at(i), at(i - 2), true);
            if (innerEdges)
                for (std::size_t i = 1; i + 2 < n; ++i)
                    edge(at(i), at(i + 1), false);
            break;
        }
        case kRunTriangleFan:
            for (std::size_t i = 1; i < n; ++i)
                edge(at(i - 1), at(i), i > 1);
            edge(at(n - 1), at(0), true);
            if (innerEdges)
                for (std::size_t i = 2; i + 1 < n; ++i)
                    edge(at(0), at(i), false);
            break;
        default:
            break;
        }
    });
}

// Takes each vertex once within a group of visits.
class COncePerGroup
{
public:
    explicit COncePerGroup(std::size_t vertexCount) : m_taken(vertexCount, false) {}
    bool Take(std::uint32_t vertex)
    {
        if (m_taken[vertex])
            return false;
        m_taken[vertex] = true;
        m_group.push_back(vertex);
        return true;
    }
    void NextGroup()
    {
        for (const std::uint32_t vertex : m_group)
            m_taken[vertex] = false;
        m_group.clear();
    }

private:
    std::vector<bool> m_taken;
    std::vector<std::uint32_t> m_group;
};

Cxyz<float> ParameterPoint(const std::vector<std::pair<double, double>>& parameters,
                           std::uint32_t index)
{
    const std::pair<double, double>& uv = parameters[index];
    return {static_cast<float>(uv.first), static_cast<float>(uv.second), 0.0f};
}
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
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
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

bool EvaTessUntrimmedSurface::HasVertexNormals() const
{
    return m_surface->hasNormals && m_surface->normals.size() >= m_surface->vertices.size();
}

bool EvaTessUntrimmedSurface::HasParameterPoints() const
{
    return m_surface->parameters.size() >= m_surface->vertices.size();
}

void EvaTessUntrimmedSurface::Draw(CTessDisplayDrawBase& context, float scale)
{
    const std::int32_t mode = GetDisplayMode(scale);
    if (!IsParameterMode(mode))
        EvaTessArea::Draw(context, scale);
    else if (HasParameterPoints())
        DrawParameterView(context, mode);
}

void EvaTessUntrimmedSurface::DrawParameterView(CTessDisplayDrawBase& context, std::int32_t mode)
{
    if (mode == kModeParameterFill)
        FillGridCells(context, 1);
    else
        OutlineGridCells(context, kGridCellInside, 0);
}

void EvaTessUntrimmedSurface::DrawFacets(CTessDisplayDrawBase& context, float)
{
    if (!HasPreparedPoints())
        PrepareVertices();
    const bool smooth = context.m_shadeModel == kGLSmooth;
    const bool showNormals = ShowSurfaceNormals();
    DrawGridFacets(context, HasVertexNormals() && (smooth || showNormals), smooth, showNormals);
}

void EvaTessUntrimmedSurface::DrawGridFacets(CTessDisplayDrawBase& context, bool shaded,
                                             bool useNormals, bool showNormals)
{
    const Cxyz<float>* vertices = GetActiveVertices();
    if (!vertices)
        return;
    const std::vector<Cxyz<float>>& normals = m_surface->normals;
    for (std::size_t g = 0; g < m_surface->gridGroups.size(); ++g) {
        if (!context.IsBoxInView(m_gridBoxes[g]))
            continue;
        ForEachGridTriangle(
            m_surface->gridGroups[g],
            [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                a &= kGridVertexMask;
                b &= kGridVertexMask;
                c &= kGridVertexMask;
                if (shaded)
                    DrawShaded(context, vertices[a], vertices[b], vertices[c], normals[a],
                               normals[b], normals[c], useNormals, showNormals);
                else
                    context.DrawTriangle(vertices[a], vertices[b], vertices[c], kGLTriangleStrip,
                                         0);
            },
            [&] { context.EndPrimitive(); });
    }
}

void EvaTessUntrimmedSurface::FillGridCells(CTessDisplayDrawBase& context, std::int32_t element)
{
    const std::vector<std::pair<double, double>>& uv = m_surface->parameters;
    for (const TriangleGridGroup& group : m_surface->gridGroups)
        ForEachGridTriangle(
            group,
            [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                context.DrawTriangle(ParameterPoint(uv, a & kGridVertexMask),
                                     ParameterPoint(uv, b & kGridVertexMask),
                                     ParameterPoint(uv, c & kGridVertexMask), kGLTriangleStrip,
                                     element);
            },
            [&] { context.EndPrimitive(); });
}

void EvaTessUntrimmedSurface::OutlineGridCells(CTessDisplayDrawBase& context,
                                               std::uint32_t cellCode, std::int32_t element)
{
    const std::vector<std::pair<double, double>>& uv = m_surface->parameters;
    for (const TriangleGridGroup& group : m_surface->gridGroups)
        ForEachCellOutlineEdge(
            group, cellCode, [&](std::uint32_t a, std::uint32_t b, bool continuing) {
                context.DrawLine(ParameterPoint(uv, a & kGridVertexMask),
                                 ParameterPoint(uv, b & kGridVertexMask), continuing, element);
            });
    context.EndPrimitive();
}

void EvaTessUntrimmedSurface::VisitPoints(CPointVisitor& visitor)
{
    VisitGridVertices(visitor);
}

void EvaTessUntrimmedSurface::VisitGridVertices(CPointVisitor& visitor)
{
    const std::vector<Cxyz<float>>& vertices = m_surface->vertices;
    COncePerGroup once(vertices.size());
    for (std::size_t g = 0; g < m_surface->gridGroups.size(); ++g) {
        if (VisitorCovers(visitor, m_gridBoxes[g]))
            continue;
        const TriangleGridGroup& group = m_surface->gridGroups[g];
        for (std::int32_t c = 1; c < group.columns; ++c)
            for (std::int32_t r = 0; r + 1 < group.rows; ++r) {
                if (!GridQuadPresent(group, c, r))
                    continue;
                const SGridQuad q = GridQuadAt(group, c, r);
                for (const std::uint32_t code : {q.ll, q.lr, q.ul, q.ur}) {
                    const std::uint32_t vertex = code & kGridVertexMask;
                    if (once.Take(vertex))
                        visitor.AddPoint(vertices[vertex], 0);
                }
            }
        once.NextGroup();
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
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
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

void EvaTessTrimmedSurface::DrawParameterView(CTessDisplayDrawBase& context, std::int32_t mode)
{
    const std::vector<FacetGroup>& loops = m_trimmed->trimGroups;
    const std::vector<std::pair<double, double>>& uv = m_trimmed->parameters;
    if (mode == kModeParameterFill) {
        DrawParameterFacets(context, loops, uv, kRunTriangleList, 1);
        DrawParameterFacets(context, loops, uv, kRunTriangleStrip, 2);
        DrawParameterFacets(context, loops, uv, kRunTriangleFan, 3);
        DrawParameterFacets(context, loops, uv, kRunTriangleListSecond, kBoundaryCellElement);
        FillGridCells(context, 4);
        SetPolygonMode(context, GL_LINE);
        DrawParameterFacets(context, loops, uv, 0, 6);
        OutlineGridCells(context, kGridCellBoundary, kBoundaryCellElement);
        SetPolygonMode(context, GL_FILL);
        return;
    }
    OutlineGridCells(context, kGridCellInside, 0);
    for (const FacetGroup& loop : loops)
        ForEachLoopOutlineEdge(loop.indexWords, uv.size(), mode == kModeParameterEdges,
                               [&](std::uint32_t a, std::uint32_t b, bool continuing) {
                                   context.DrawLine(ParameterPoint(uv, a), ParameterPoint(uv, b),
                                                    continuing, 0);
                               });
    context.EndPrimitive();
    OutlineGridCells(context, kGridCellBoundary, kBoundaryCellElement);
}

void EvaTessTrimmedSurface::DrawFacets(CTessDisplayDrawBase& context, float)
{
    if (!HasPreparedPoints())
        PrepareVertices();
    const bool smooth = context.m_shadeModel == kGLSmooth;
    const bool showNormals = ShowSurfaceNormals();
    const bool shaded = HasVertexNormals() && (smooth || showNormals);
    DrawGridFacets(context, shaded, smooth, showNormals);
    const Cxyz<float>* vertices = GetActiveVertices();
    if (!vertices)
        return;
    const std::vector<FacetGroup>& loops = m_trimmed->trimGroups;
    const TArray<FloatBox>& boxes = GetStripBoxes();
    std::vector<FacetGroup> inView;
    for (std::size_t i = 0; i < loops.size(); ++i)
        if (context.IsBoxInView(boxes[i]))
            inView.push_back(loops[i]);
    if (!shaded) {
        DrawFacetLoops(context, inView, vertices, GetActiveVertexCount(), kNoNormals);
        return;
    }
    const std::vector<Cxyz<float>>& normals = m_trimmed->normals;
    std::uint32_t previousKind = 0;
    for (const FacetGroup& loop : inView)
        ForEachFacetRun(loop.indexWords, [&](std::uint32_t kind, const std::uint32_t* run,
                                             std::size_t n) {
            // Lists run on in one block of triangles.
            if (!(kind == kRunTriangleList && previousKind == kRunTriangleList))
                context.EndPrimitive();
            previousKind = kind;
            ForEachFacetTriangle(std::vector<std::uint32_t>(run, run + n), GetActiveVertexCount(),
                                 [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                     DrawShaded(context, vertices[a], vertices[b], vertices[c],
                                                normals[a], normals[b], normals[c], smooth,
                                                showNormals);
                                 });
        });
    context.EndPrimitive();
}

void EvaTessTrimmedSurface::VisitPoints(CPointVisitor& visitor)
{
    const std::vector<FacetGroup>& loops = m_trimmed->trimGroups;
    const std::int32_t mode = GetPrimaryMode();
    if (mode == kModeParameterEdges || mode == kModeParameterFill) {
        if (!HasParameterPoints())
            return;
        const std::vector<std::pair<double, double>>& uv = m_trimmed->parameters;
        const auto edge = [&](std::uint32_t a, std::uint32_t b, bool continuing) {
            if (!continuing)
                visitor.AddPoint(ParameterPoint(uv, a), 0);
            visitor.AddPoint(ParameterPoint(uv, b), 0);
        };
        for (const TriangleGridGroup& group : m_trimmed->gridGroups)
            ForEachCellOutlineEdge(group, kGridCellInside,
                                   [&](std::uint32_t a, std::uint32_t b, bool continuing) {
                                       edge(a & kGridVertexMask, b & kGridVertexMask, continuing);
                                   });
        for (const FacetGroup& loop : loops)
            ForEachLoopOutlineEdge(loop.indexWords, uv.size(), false, edge);
        return;
    }
    VisitGridVertices(visitor);
    const std::vector<Cxyz<float>>& vertices = m_trimmed->vertices;
    const TArray<FloatBox>& boxes = GetStripBoxes();
    COncePerGroup once(vertices.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (VisitorCovers(visitor, boxes[i]))
            continue;
        ForEachFacetVertex(loops[i].indexWords, vertices.size(), [&](std::uint32_t vertex) {
            if (once.Take(vertex))
                visitor.AddPoint(vertices[vertex], 0);
        });
        once.NextGroup();
    }
}
