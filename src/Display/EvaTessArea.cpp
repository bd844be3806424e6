/*
 * Draws tessellated areas as boxes, facets, smoothed triangles or edges, and keeps the edge table
 * the edge modes need. Facet walks feed AddTriangle, whose half-edges BuildEdgeTable sorts and
 * pairs into m_edges; DrawEdges then finds borders by their missing links and silhouettes by the
 * normals from ComputeEdgeNormals. Edges point into the vertex array and at one another, so
 * vertices come first, then the table, then the normals, and a change of vertices has to drop the
 * table. The Ensure methods keep that order and build what is absent.
 */
#include "Display/EvaTessArea.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <list>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Display/TessDisplay.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/TessGeometryBase.h"
#include "Tessellation/TessSurfaceCollection.h"

namespace {
constexpr std::int32_t kModeBox = 2;
constexpr std::int32_t kModeArea = 11;
constexpr std::int32_t kModeSmoothed = 12;
constexpr std::int32_t kModeSmoothArea = 13;
constexpr std::int32_t kModeWire = 14;
constexpr std::int32_t kModeHiddenWire = 15;
constexpr std::int32_t kModeEdgeShaded = 17;
constexpr std::int32_t kModeOutline = 18;
constexpr std::int32_t kEdgeBytes = 40;

bool IsBorderMode(std::int32_t mode)
{
    return mode == kModeWire || mode == kModeHiddenWire;
}

// The view's Z axis in model coordinates: row 2 of the view rotation.
Cxyz<float> ViewDirection(const Quaternion& q)
{
    // For a unit quaternion the result has length 1. The identity gives (0, 0, 1); a quarter turn
    // about X (x = w = 0.7071) gives (0, 1, 0).
    return {static_cast<float>(2 * (q.x * q.z - q.y * q.w)),
            static_cast<float>(2 * (q.y * q.z + q.x * q.w)),
            static_cast<float>(1 - 2 * (q.x * q.x + q.y * q.y))};
}

Cxyz<float> UnitOrZero(const Cxyz<float>& v)
{
    const float length = Length(v);
    return v / (length == 0 ? 1.0f : length);
}

// A polyline of segments between vertices of the array, compared by
// identity; each segment keeps its displacement when reversed.
struct SSegment
{
    const Cxyz<float>* start;
    const Cxyz<float>* end;
    Cxyz<float> displacement;
};

SSegment Reversed(const SSegment& s)
{
    return {s.end, s.start, s.displacement};
}

// Chains segments that share an end vertex into continued lines. Within a line each segment ends
// where the next one starts, by address: vertices with equal coordinates at different addresses do
// not connect. A segment may be turned round to fit, so the direction in which it was added is not
// kept.
class CPolylineSet
{
public:
    void Add(const SSegment& s)
    {
        auto taker = m_lines.end();
        for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
            if (s.end == line->front().start)
                line->insert(line->begin(), s);
            else if (s.start == line->back().end)
                line->push_back(s);
            else if (s.start == line->front().start)
                line->insert(line->begin(), Reversed(s));
            else if (s.end == line->back().end)
                line->push_back(Reversed(s));
            else
                continue;
            taker = line;
            break;
        }
        if (taker == m_lines.end()) {
            m_lines.push_back({s});
            return;
        }
        // The new segment may bridge two lines. With lines A-B and C-D, adding B-C first gives
        // A-B-C, and Join then makes A-B-C-D.
        Join(taker);
    }

    void Draw(CTessDisplayDrawBase& context) const
    {
        for (const std::vector<SSegment>& line : m_lines)
            for (std::size_t k = 0; k < line.size(); ++k) {
                // A segment starts with the displacement of the one before it, so neighbours moved
                // by different amounts still meet at their shared vertex. The first segment of a
                // line has no predecessor and uses its own.
                const Cxyz<float>& before =
                    k == 0 ? line[k].displacement : line[k - 1].displacement;
                context.DrawLine(*line[k].start + before, *line[k].end + line[k].displacement,
                                 k != 0, 0);
            }
    }

    std::size_t Size() const { return m_lines.size(); }

private:
    // Joins the line that took a segment with the first other line it
    // meets; at most one join a segment.
    void Join(std::list<std::vector<SSegment>>::iterator p)
    {
        for (auto q = m_lines.begin(); q != m_lines.end(); ++q) {
            if (q == p)
                continue;
            if (q->front().start == p->back().end) {
                q->insert(q->begin(), p->begin(), p->end());
            } else if (q->back().end == p->front().start) {
                q->insert(q->end(), p->begin(), p->end());
            } else if (q->front().start == p->front().start) {
                // Both lines start at the same vertex, so p goes in front, turned round: p = A-B-C
                // and q = A-D give C-B-A-D.
                for (const SSegment& s : *p)
                    q->insert(q->begin(), Reversed(s));
            } else if (q->back().end == p->back().end) {
                for (auto s = p->rbegin(); s != p->rend(); ++s)
                    q->push_back(Reversed(*s));
            } else {
                continue;
            }
            m_lines.erase(p);
            return;
        }
    }

    std::list<std::vector<SSegment>> m_lines;
};

// Calls start() at each run and triangle(a, b, c, mode) for each of its
// triangles, decoded as every facet walk decodes them.
template <class S, class T>
void ForEachLoopTriangle(const std::vector<std::uint32_t>& words, std::size_t vertexCount,
                         S&& start, T&& triangle)
{
    ForEachFacetRun(words, [&](std::uint32_t kind, const std::uint32_t* run, std::size_t n) {
        start();
        const std::uint32_t mode = kind == kRunTriangleStrip ? kGLTriangleStrip
                                   : kind == kRunTriangleFan ? kGLTriangleFan
                                                             : kGLTriangles;
        ForEachFacetTriangle(
            std::vector<std::uint32_t>(run, run + n), vertexCount,
            [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) { triangle(a, b, c, mode); });
    });
}

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
}  // namespace

EvaTessArea::EvaTessArea(CEntityDatabase& database, const CEntityKey& key,
                         const Quaternion& rotation, std::int32_t depth)
    : EvaTessBaseCollection(database, key, rotation, depth), m_areaExtents(EmptyFloatRange())
{
    TakeExtents(false);
}

EvaTessArea::EvaTessArea(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                         std::int32_t secondaryMode, std::int32_t depth)
    : EvaTessBaseCollection(database, key, primaryMode, secondaryMode, depth),
      m_areaExtents(EmptyFloatRange())
{
    TakeExtents(true);
}

EvaTessArea::~EvaTessArea() = default;

// Takes the entity's stored box, turned by the evaluator's rotation, as the extents of the area
// and of the base. In the option form a surface collection first sets the rotation from its own
// angles, so the box can be turned only afterwards; in the rotation form the given rotation is
// left as it is. An entity of neither type leaves the range empty in the option form and raises in
// the rotation form.
void EvaTessArea::TakeExtents(bool optionForm)
{
    FloatBox extents = EmptyFloatRange();
    if (const auto* geometry = dynamic_cast<const CTessGeometryBase*>(GetEntity())) {
        extents = geometry->box;
    } else if (const auto* surfaces = dynamic_cast<const CTessSurfaceCollection*>(GetEntity())) {
        extents = surfaces->extent;
        if (optionForm)
            SetRotation(surfaces->GetARotation(), surfaces->GetBRotation(),
                        surfaces->GetCRotation());
    } else if (!optionForm) {
        ThrowSourceLocationException("Tessellation\\evatessarea", 171,
                                     kMsgEntityWrongTypeInEvaluator);
    }
    if (HasRotation())
        extents = QuaternionRotateBox(GetRotation(), extents);
    m_areaExtents = extents;
    SetExtents(extents);
}

const FloatBox& EvaTessArea::GetExtents() const
{
    return GetCount() == 0 ? EvaTessBase::GetExtents() : EvaTessBaseCollection::GetExtents();
}

bool EvaTessArea::SetDisplayModes(std::int32_t primaryMode, std::int32_t secondaryMode)
{
    const std::int32_t previous = GetPrimaryMode();
    // The smoothed draw runs SmoothPositions only when m_edges is empty, so a table left from wire
    // drawing would make it skip the smoothing. The previous mode is read before the base call,
    // which takes the new one.
    if ((previous == kModeSmoothed && IsBorderMode(primaryMode)) ||
        (IsBorderMode(previous) && primaryMode == kModeSmoothed))
        ClearEdgeTable();
    return EvaTessBase::SetDisplayModes(primaryMode, secondaryMode);
}

void EvaTessArea::ClearEdgeTable()
{
    m_edges.clear();
    m_edgeFlags.clear();
    m_edgeMidpoints.clear();
    m_edgeNormals.clear();
}

void EvaTessArea::Reorient(const Quaternion& rotation)
{
    // The table goes along with the vertices its edges point to. The vertices are only dropped
    // here; the next EnsureEdgeTable asks for them again through PrepareVertices. SetViewRotation
    // has to come before TakeExtents, which turns the box by the rotation it finds.
    ClearEdgeTable();
    m_vertices = nullptr;
    m_vertexCount = 0;
    m_rotatedVertices.clear();
    SetViewRotation(rotation);
    TakeExtents(false);
}

void EvaTessArea::DrawFacets(CTessDisplayDrawBase&, float) {}

void EvaTessArea::EnsureEdgeTable()
{
    // An empty table counts as not built. PrepareVertices has to run before the build, which gives
    // up when m_vertexCount is 0.
    if (!m_edges.empty())
        return;
    PrepareVertices();
    BuildEdgeTable();
}

void EvaTessArea::EnsureEdgeNormals()
{
    EnsureEdgeTable();
    if (m_edgeNormals.empty())
        ComputeEdgeNormals();
}

void EvaTessArea::Draw(CTessDisplayDrawBase& context, float scale)
{
    // Below a scale of 1 the hidden-wire and edge-shaded modes draw border edges alone, without
    // silhouettes or lift.
    const bool fullDetail = scale >= 1.0f;
    auto* keyed = dynamic_cast<CTessDisplay*>(&context);
    switch (GetDisplayMode(scale)) {
    case kModeBox: {
        if (!context.IsBoxInView(m_areaExtents))
            break;
        context.SelectElementColor(0);
        const FloatBox& b = m_areaExtents;
        const auto corner = [&](int i) {
            return Cxyz<float>{i & 1 ? b.xmax : b.xmin, i & 2 ? b.ymax : b.ymin,
                               i & 4 ? b.zmax : b.zmin};
        };
        // Each corner is joined to those with one more bit set, so an edge is drawn once: 0 goes
        // to 1, 2 and 4, corner 5 goes to 7 alone and 7 to none, 12 lines in all.
        for (int i = 0; i < 8; ++i)
            for (const int bit : {1, 2, 4})
                if (!(i & bit))
                    context.DrawLine(corner(i), corner(i | bit), false, 0);
        context.EndPrimitive();
        break;
    }
    case kModeArea:
    case kModeSmoothArea:
    case kModeOutline:
        DrawFacets(context, scale);
        break;
    case kModeSmoothed:
        if (!m_smoothing.set) {
            DrawFacets(context, scale);
            break;
        }
        // An empty edge table is the sign that smoothing has not run yet; once the table stands,
        // later draws go straight to the triangles.
        if (m_edges.empty()) {
            EnsureEdgeTable();
            SmoothPositions(m_smoothing);
        }
        DrawSmoothedTriangles(context);
        break;
    case kModeWire:
        EnsureEdgeTable();
        DrawEdges(context, false, false, {0, 0, 0});
        break;
    case kModeHiddenWire: {
        if (fullDetail) {
            // The facets hide what lies behind them in the background colour.
            EntityList saved;
            // The keys are swapped only while the facets are drawn and put back before the edges,
            // which need the original colour. A context without keys is left alone.
            if (keyed) {
                saved.Unite(keyed->m_colorKeys);
                if (!saved.IsEmpty()) {
                    keyed->m_colorKeys.Clear();
                    keyed->m_colorKeys.Add(keyed->m_backgroundColorKey);
                }
            }
            DrawFacets(context, scale);
            if (keyed && !saved.IsEmpty()) {
                keyed->m_colorKeys.Clear();
                keyed->m_colorKeys.Unite(saved);
            }
        }
        EnsureEdgeNormals();
        DrawEdges(context, fullDetail, fullDetail, ViewDirection(context.m_viewRotation));
        break;
    }
    case kModeEdgeShaded: {
        DrawFacets(context, scale);
        // The reverse of the hidden-wire order: the facets keep the context's keys, and the swap
        // covers the edges.
        EntityList saved;
        if (keyed) {
            saved.Unite(keyed->m_colorKeys);
            if (!saved.IsEmpty()) {
                keyed->m_colorKeys.Clear();
                keyed->m_colorKeys.Add(GetDatabase().GetSystemColorKeys()[0]);
            }
        }
        EnsureEdgeNormals();
        DrawEdges(context, fullDetail, fullDetail, ViewDirection(context.m_viewRotation));
        if (keyed && !saved.IsEmpty()) {
            keyed->m_colorKeys.Clear();
            keyed->m_colorKeys.Unite(saved);
        }
        break;
    }
    default:
        break;
    }
}

// A build walks its triangles twice, first to count them and then to add them. An added triangle
// gives three half-edges, each with its vertices in address order. The field that is set tells its
// sense: up runs from lower to upper, down the other way. That field holds the index of the
// triangle's next half-edge, so with n = 6 they link 6 to 7, 7 to 8 and 8 to 6.
void EvaTessArea::AddTriangle(const Cxyz<float>* a, const Cxyz<float>* b, const Cxyz<float>* c)
{
    if (m_countingTriangles) {
        ++m_countedTriangles;
        return;
    }
    const auto n = static_cast<std::int32_t>(m_halfEdges.size());
    const Cxyz<float>* ends[3][2] = {{a, b}, {b, c}, {c, a}};
    const std::int32_t next[3] = {n + 1, n + 2, n};
    for (int i = 0; i < 3; ++i) {
        const Cxyz<float>* from = ends[i][0];
        const Cxyz<float>* to = ends[i][1];
        SHalfEdge h{std::min(from, to), std::max(from, to), -1, -1, n + i};
        (from < to ? h.up : h.down) = next[i];
        m_halfEdges.push_back(h);
    }
}

// Answers the table's size, counted as kEdgeBytes for each edge. Two triangles with the same
// winding and one common side give 6 half-edges, 5 edges and so 200 bytes. Without vertices it
// returns 0 and leaves the tables as they are.
std::int32_t EvaTessArea::BuildEdgeTable()
{
    if (m_vertexCount == 0)
        return 0;
    // Edges point at one another: appending to a table would move the
    // earlier edges under their neighbours' pointers, so a table is only
    // ever built whole.
    ClearEdgeTable();
    // The half-edges are the build's largest list: counted first, they take
    // one allocation of their size instead of growing through copies.
    m_halfEdges.clear();
    m_countedTriangles = 0;
    m_countingTriangles = true;
    AddAllTriangles();
    m_countingTriangles = false;
    m_halfEdges.reserve(3 * m_countedTriangles);
    AddAllTriangles();
    // Sorted in place: each half-edge keeps its own index, which orders the
    // two sides of one edge as they were added.
    std::sort(m_halfEdges.begin(), m_halfEdges.end(), [](const SHalfEdge& x, const SHalfEdge& y) {
        if (x.lower != y.lower)
            return x.lower < y.lower;
        return x.upper != y.upper ? x.upper < y.upper : x.own < y.own;
    });
    // Merged edges by the original index of each half-edge record. Only two
    // facets that run along the edge in opposite senses share a record: two
    // that run the same way (a facet wound against its neighbour) would leave
    // one of them without its side, and so out of every walk of the records.
    // A merged edge takes the place of one or two sorted half-edges, so the
    // merged list is written over the front of the sorted one.
    const std::size_t halfEdges = m_halfEdges.size();
    TArray<std::int32_t> edgeOf(halfEdges, -1);
    std::size_t merged = 0;
    for (std::size_t i = 0; i < halfEdges;) {
        // Copied, not referenced, because the write at merged can land on this very slot. merged
        // never passes i, so half-edges not yet read are not overwritten.
        const SHalfEdge first = m_halfEdges[i];
        const auto index = static_cast<std::int32_t>(merged);
        // A half-edge has either down or up set, so the last test asks whether the two run in
        // opposite senses. Three facets on one edge, sorted as up, up, down, give a lone record
        // and then a pair.
        if (i + 1 < halfEdges && m_halfEdges[i + 1].lower == first.lower &&
            m_halfEdges[i + 1].upper == first.upper &&
            (m_halfEdges[i + 1].down == -1) != (first.down == -1)) {
            const SHalfEdge second = m_halfEdges[i + 1];
            SHalfEdge edge = first;
            if (first.down != -1) {
                edge.down = first.down;
                edge.up = second.up;
            } else {
                edge.down = second.down;
                edge.up = first.up;
            }
            edgeOf[static_cast<std::size_t>(first.own)] = index;
            edgeOf[static_cast<std::size_t>(second.own)] = index;
            m_halfEdges[merged++] = edge;
            i += 2;
        } else {
            edgeOf[static_cast<std::size_t>(first.own)] = index;
            m_halfEdges[merged++] = first;
            ++i;
        }
    }
    m_edges.resize(merged);
    // The links still hold indices from before the sort, and edgeOf leads from them to the merged
    // edges. A side without a facet, -1, becomes null, by which DrawEdges knows a border.
    const auto pointer = [&](std::int32_t record) -> TessEdge* {
        return record == -1
                   ? nullptr
                   : &m_edges[static_cast<std::size_t>(edgeOf[static_cast<std::size_t>(record)])];
    };
    for (std::size_t i = 0; i < merged; ++i) {
        const SHalfEdge& edge = m_halfEdges[i];
        m_edges[i] = {edge.lower, edge.upper, pointer(edge.down), pointer(edge.up), this};
    }
    m_halfEdges.clear();
    m_halfEdges.shrink_to_fit();
    m_edgeFlags.resize(m_edges.size(), 0);
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        const TessEdge& edge = m_edges[i];
        if (!edge.upNext)
            continue;
        const Cxyz<float>& l = *edge.lower;
        const Cxyz<float>& u = *edge.upper;
        const Cxyz<float>& t = *OtherEnd(*edge.upNext, edge.upper);
        // Twice the signed area, seen along Z, of the triangle on the up side. Lower (0, 0), upper
        // (1, 0) and third (0, -1) give 1 * -1 - 0 * 0 = -1, which sets the flag; a triangle seen
        // edge-on gives 0 and leaves it clear.
        const double turn =
            (double(u.x) - l.x) * (double(t.y) - l.y) - (double(t.x) - l.x) * (double(u.y) - l.y);
        if (turn < 0)
            m_edgeFlags[i] |= EdgeFacesDown;
    }
    return static_cast<std::int32_t>(kEdgeBytes * m_edges.size());
}

// Stores a triangle's normal at one of its sides, the one running up from the vertex with the
// lowest address. Take a < b < c: wound a, b, c, the sides a-b and b-c run up, but only a-b has
// its third vertex above its lower one; wound a, c, b, it is a-c. Other entries stay zero. The
// normals are plain cross products, as long as twice the triangle's area.
void EvaTessArea::ComputeEdgeNormals()
{
    m_edgeNormals.assign(m_edges.size(), Cxyz<float>{0, 0, 0});
    for (std::size_t i = 0; i < m_edges.size(); ++i) {
        const TessEdge& edge = m_edges[i];
        if (!edge.upNext)
            continue;
        const Cxyz<float>* third = OtherEnd(*edge.upNext, edge.upper);
        if (edge.lower < third)
            m_edgeNormals[i] = Cross(*edge.upper - *edge.lower, *third - *edge.lower);
    }
}

void EvaTessArea::DrawEdges(CTessDisplayDrawBase& context, bool silhouettes, bool lift,
                            const Cxyz<float>& viewDirection)
{
    const Cxyz<float> borderLift =
        lift ? viewDirection * (2 * context.m_pixelSize) : Cxyz<float>{0, 0, 0};
    CPolylineSet borders, front, back;
    for (const TessEdge& edge : m_edges) {
        FloatBox box = EmptyFloatRange();
        box.Extend(*edge.lower);
        box.Extend(*edge.upper);
        if (!context.IsBoxInView(box))
            continue;
        if (!edge.upNext || !edge.downNext) {
            borders.Add({edge.lower, edge.upper, borderLift});
            continue;
        }
        // Normals that do not match the table in number cannot be looked up by edge index, so only
        // the borders are drawn then.
        if (!silhouettes || m_edgeNormals.size() != m_edges.size())
            continue;
        const EdgeTriangles triangles(edge);
        const Cxyz<float>& up = m_edgeNormals[EdgeIndex(triangles.upRepresentative)];
        const Cxyz<float>& down = m_edgeNormals[EdgeIndex(triangles.downRepresentative)];
        // An edge is a silhouette when one of its facets faces along the view direction and the
        // other does not. A facet seen exactly edge-on gives 0 and counts as not facing.
        if ((Dot(viewDirection, up) > 0) == (Dot(viewDirection, down) > 0))
            continue;
        // With lift the silhouette is drawn twice, moved by m_pixelSize along the summed normals
        // and by as much against them. The normals are not of unit length, so the larger facet
        // pulls the offset its way. Normals that cancel out give no offset.
        const Cxyz<float> offset =
            lift ? UnitOrZero(up + down) * context.m_pixelSize : Cxyz<float>{0, 0, 0};
        front.Add({edge.lower, edge.upper, offset});
        if (lift)
            back.Add({edge.lower, edge.upper, -offset});
    }
    borders.Draw(context);
    front.Draw(context);
    if (lift)
        back.Draw(context);
    context.EndPrimitive();
}

// Calls BuildEdgeTable without preparing vertices, so the members must have theirs already; one
// that has none adds 0 bytes. A stock model takes part only if it has a rotation. Members that are
// not areas still count in the progress.
std::int32_t EvaTessArea::BuildMemberEdgeTables(LiveWorkUnit& progress)
{
    std::int32_t bytes = 0;
    const std::uint64_t count = GetCount();
    for (std::uint64_t i = 0; i < count; ++i) {
        progress.SetProgress(i, count);
        auto* member = dynamic_cast<EvaTessArea*>(GetMember(i));
        if (!member)
            continue;
        if (member->GetEntityType() != kTypeStockModel || member->HasRotation())
            bytes += member->BuildEdgeTable();
    }
    return bytes;
}

void EvaTessArea::SmoothMemberPositions(const SmoothingParameters& parameters,
                                        LiveWorkUnit& progress)
{
    const std::uint64_t count = GetCount();
    for (std::uint64_t i = 0; i < count; ++i) {
        progress.SetProgress(i, count);
        if (auto* member = dynamic_cast<EvaTessArea*>(GetMember(i)))
            member->SmoothPositions(parameters);
    }
}

void EvaTessArea::CopyGroupBoxes(const std::vector<FacetGroup>& groups)
{
    m_groupBoxes.clear();
    for (const FacetGroup& group : groups)
        m_groupBoxes.push_back(HasRotation() ? QuaternionRotateBox(GetRotation(), group.box)
                                             : group.box);
}

// Without a rotation m_vertices points straight into the caller's vector, which must then outlive
// its use here and not be reallocated; m_groupBoxes is left as it was. With a rotation the area
// keeps turned copies of its own and ignores unrotatedBox.
void EvaTessArea::UseVertices(const std::vector<Cxyz<float>>& vertices,
                              const std::vector<FacetGroup>& groups, const FloatBox& unrotatedBox,
                              bool allVerticesWithoutGroups)
{
    if (!HasRotation()) {
        m_areaExtents = unrotatedBox;
        m_vertices = vertices.empty() ? nullptr : vertices.data();
        m_vertexCount = vertices.size();
        return;
    }
    m_rotatedVertices.clear();
    m_rotatedVertices.reserve(vertices.size());
    for (const Cxyz<float>& p : vertices)
        m_rotatedVertices.push_back(ToFloat(QuaternionRotate(GetRotation(), {p.x, p.y, p.z})));
    // Measured anew from the turned points, which can give a tighter box than turning the stored
    // one. With groups, the box is merged from theirs; without groups and without the flag it
    // stays empty.
    m_areaExtents = EmptyFloatRange();
    if (groups.empty() && allVerticesWithoutGroups)
        for (const Cxyz<float>& p : m_rotatedVertices)
            m_areaExtents.Extend(p);
    m_groupBoxes.resize(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        m_groupBoxes[i] = EmptyFloatRange();
        ExtendBoxByFacetGroup(m_groupBoxes[i], m_rotatedVertices.data(), m_rotatedVertices.size(),
                              groups[i]);
        m_areaExtents.Merge(m_groupBoxes[i]);
    }
    m_vertices = m_rotatedVertices.empty() ? nullptr : m_rotatedVertices.data();
    m_vertexCount = m_rotatedVertices.size();
}

void EvaTessArea::AddLoopTriangles(const std::vector<FacetGroup>& loops, bool triplesWithoutLoops)
{
    if (!m_vertices)
        return;
    if (loops.empty() && triplesWithoutLoops) {
        // Every three vertices in a row form a triangle, and the bound drops an unfinished triple:
        // 7 vertices give triangles at 0 and 3, and vertex 6 is left out.
        for (std::size_t i = 0; i + 2 < m_vertexCount; i += 3)
            AddTriangle(m_vertices + i, m_vertices + i + 1, m_vertices + i + 2);
        return;
    }
    for (const FacetGroup& loop : loops)
        ForEachFacetTriangle(loop.indexWords, m_vertexCount,
                             [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                 AddTriangle(m_vertices + a, m_vertices + b, m_vertices + c);
                             });
}

void EvaTessArea::DrawFacetLoops(CTessDisplayDrawBase& context,
                                 const std::vector<FacetGroup>& loops, const Cxyz<float>* vertices,
                                 std::size_t vertexCount, const VertexNormalMap& normals)
{
    if (loops.empty() || !vertices)
        return;
    const bool smooth = context.m_shadeModel == kGLSmooth && !normals.empty();
    const auto drawAll = [&](std::int32_t element) {
        // Starts anew with each pass, as the first run has nothing to end. Later runs end the one
        // before them, so that a strip or fan does not carry on into the next.
        bool first = true;
        for (const FacetGroup& loop : loops)
            ForEachLoopTriangle(
                loop.indexWords, vertexCount,
                [&] {
                    if (!first)
                        context.EndPrimitive();
                    first = false;
                },
                [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t mode) {
                    if (smooth) {
                        // All three corners need a normal. If one is missing, as for a vertex used
                        // by zero-area facets alone, the triangle is drawn without normals.
                        const auto na = normals.find(a), nb = normals.find(b), nc = normals.find(c);
                        if (na != normals.end() && nb != normals.end() && nc != normals.end()) {
                            context.DrawTriangleWithNormals(
                                vertices[a], ToFloat(na->second), vertices[b], ToFloat(nb->second),
                                vertices[c], ToFloat(nc->second), mode, element);
                            return;
                        }
                    }
                    context.DrawTriangle(vertices[a], vertices[b], vertices[c], mode, element);
                });
        context.EndPrimitive();
    };
    const auto* keyed = dynamic_cast<const CTessDisplay*>(&context);
    if (!keyed || !keyed->m_twoSided) {
        drawAll(0);
        return;
    }
    // Two-sided drawing goes over the facets twice, with back faces culled for element 0 and front
    // faces culled for element 1. Both passes change the culling switch and mode, so the caller's
    // settings are saved here and put back after each.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    GLint cullMode = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    const auto restore = [&] {
        if (culling)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glCullFace(static_cast<GLenum>(cullMode));
    };
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    drawAll(0);
    restore();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    drawAll(1);
    restore();
}

// Averages the unit normals of the facets around each vertex, so a small facet weighs as much as a
// large one. The mean is not brought back to length 1: (1, 0, 0) and (0, 1, 0) give (0.5, 0.5, 0).
// A vertex that already has an entry in normals keeps it.
void EvaTessArea::ComputeSmoothVertexNormals(VertexNormalMap& normals,
                                             const std::vector<FacetGroup>& loops,
                                             const std::vector<Cxyz<float>>& vertices)
{
    std::map<std::uint32_t, std::pair<Cxyz<double>, int>> sums;
    const auto at = [&](std::uint32_t i) {
        const Cxyz<float>& p = vertices[i];
        return Cxyz<double>{p.x, p.y, p.z};
    };
    for (const FacetGroup& loop : loops) {
        ForEachFacetTriangle(loop.indexWords, vertices.size(),
                             [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                 // n = (B - A) x (C - A), in the facet's own winding.
                                 const Cxyz<double> n = Cross(at(b) - at(a), at(c) - at(a));
                                 const double length = Length(n);
                                 // A facet without area has no direction, and dividing by its zero
                                 // length would put NaN into the sums of its vertices.
                                 if (length == 0.0)
                                     return;
                                 for (const std::uint32_t vertex : {a, b, c}) {
                                     auto& [sum, count] = sums[vertex];
                                     sum = sum + n / length;
                                     ++count;
                                 }
                             });
    }
    for (const auto& [vertex, sum] : sums)
        normals.emplace(vertex, sum.first / static_cast<double>(sum.second));
}

void EvaTessArea::ExtendBoxByFacetGroup(FloatBox& box, const Cxyz<float>* vertices,
                                        std::size_t vertexCount, const FacetGroup& group)
{
    ExtendBoxByFacets(box, group, vertices, vertexCount);
}

void EvaTessArea::VisitFacetGroup(CPointVisitor& visitor, const std::vector<Cxyz<float>>& vertices,
                                  const FacetGroup& group)
{
    // The points come from the vertices passed in, not from m_vertices, so a caller that wants
    // turned positions has to pass turned ones.
    ForEachFacetVertex(group.indexWords, vertices.size(),
                       [&](std::uint32_t vertex) { visitor.AddPoint(vertices[vertex], 0); });
}
