/*
 * Builds the closed ring of vertices around a grid cell or a block of cells, from which its
 * triangles are made. FillStockCell gathers the corners first; BuildCellRing and BuildBlockRing
 * then send a CRingWalker round the boundary, which adds the samples of each edge and the node at
 * its end, and Relink closes the ring. The metrics measure how well an edge or a diagonal fits the
 * stored normals. A ring can borrow its vertex storage, and the lender must then outlive it.
 */
#include "Machining/StockModel/StockRing.h"

#include <cmath>
#include <utility>

namespace {
constexpr double kNormalUnit = 0.0078125;  // 1/128: one step of a packed component
constexpr std::uint16_t kCornerSidesY = kSideTop | kSideBottom;
constexpr std::uint16_t kCornerSidesX = kSideRight | kSideLeft;

// A zero vector comes back unchanged, so coinciding points or an empty normal give zero products
// instead of NaN.
Cxyz<double> UnitOrSelf(const Cxyz<double>& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length == 0 ? v : Cxyz<double>{v.x / length, v.y / length, v.z / length};
}

double Dot(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

using SampleList = std::vector<SStockEdgeSample>;

// One grid edge of a ring's side, walked forwards (increasing fraction) or
// backwards, with the line coordinates its samples lie between.
struct SEdgeWalk
{
    const SampleList* samples = nullptr;  // null: no valid lists
    bool forward = true;
    bool alongX = true;  // an X edge: X varies, Y fixed
    float lower = 0, upper = 0, fixed = 0;
    std::int32_t firstPoint = -1;  // point index of the edge's first sample, -1 none
    std::uint16_t side = 0;

    bool Empty() const { return !samples || samples->empty(); }
    // The flag of the sample next to the node that ends the walk.
    std::uint8_t InFlag() const
    {
        if (Empty())
            return 0;
        return forward ? samples->back().CrossingToNext : samples->front().CrossingFromPrevious;
    }
    // The flag of the sample next to the node that starts the walk.
    std::uint8_t OutFlag() const
    {
        if (Empty())
            return 0;
        return forward ? samples->front().CrossingFromPrevious : samples->back().CrossingToNext;
    }
};

struct SNodeStop
{
    const SStockNode* node;
    Cxyz<float> position;
    std::uint16_t sides;
    std::int32_t pointIndex;
};

// Appends the walk's samples, then the node that ends it.
void AppendEdge(StockRingVertices& ring, const SEdgeWalk& walk)
{
    // Only samples are added here; Walk adds the node after them.
    if (walk.Empty())
        return;
    const std::size_t n = walk.samples->size();
    for (std::size_t k = 0; k < n; ++k) {
        // A backward walk reads the samples from the end and swaps the two crossing flags below,
        // so that in and out follow the direction of the ring.
        const std::size_t at = walk.forward ? k : n - 1 - k;
        const SStockEdgeSample& s = (*walk.samples)[at];
        SStockRingVertex v;
        const float along = StockSamplePosition(walk.lower, walk.upper, s.Fraction);
        v.X = walk.alongX ? along : walk.fixed;
        v.Y = walk.alongX ? walk.fixed : along;
        v.Z = s.Z;
        v.SideMask = walk.side;
        v.Attribute = s.Attribute;
        v.CrossingOut = walk.forward ? s.CrossingToNext : s.CrossingFromPrevious;
        v.CrossingIn = walk.forward ? s.CrossingFromPrevious : s.CrossingToNext;
        // Counts by the stored place, not by the order of walking, so two cells that walk the edge
        // in opposite directions give a sample the same point.
        v.PointIndex = walk.firstPoint < 0 ? -1 : walk.firstPoint + static_cast<std::int32_t>(at);
        ring.push_back(v);
    }
}

class CRingWalker
{
public:
    CRingWalker(const CStockModel& model, const std::int32_t* pointOfNode)
        : m_model(model), m_pointOfNode(pointOfNode)
    {
    }

    // A node's lists hold the samples of the edges that end at it: the X edge from column k - 1
    // and the Y edge from row r - 1. So k here and r in YEdge must be at least 1.
    SEdgeWalk XEdge(std::int32_t k, std::int32_t row, bool forward) const
    {
        SEdgeWalk walk;
        const SStockNode& node = m_model.Node(k, row);
        if (const SStockSampleLists* lists = m_model.ListsOf(node))
            walk.samples = &lists->XEdgeSamples;
        walk.forward = forward;
        walk.alongX = true;
        walk.lower = m_model.XSamples[k - 1];
        walk.upper = m_model.XSamples[k];
        walk.fixed = m_model.YSamples[row];
        if (m_pointOfNode && walk.samples)
            walk.firstPoint = m_pointOfNode[NodeIndex(k, row)] + 1;
        return walk;
    }

    SEdgeWalk YEdge(std::int32_t col, std::int32_t r, bool forward) const
    {
        SEdgeWalk walk;
        const SStockNode& node = m_model.Node(col, r);
        const SStockSampleLists* lists = m_model.ListsOf(node);
        if (lists)
            walk.samples = &lists->YEdgeSamples;
        walk.forward = forward;
        walk.alongX = false;
        walk.lower = m_model.YSamples[r - 1];
        walk.upper = m_model.YSamples[r];
        walk.fixed = m_model.XSamples[col];
        // Points are numbered node first, then its X samples, then its Y samples: with the node at
        // 40 and three X samples, those are 41 to 43 and the Y samples start at 44.
        if (m_pointOfNode && lists)
            walk.firstPoint = m_pointOfNode[NodeIndex(col, r)] + 1 +
                              static_cast<std::int32_t>(lists->XEdgeSamples.size());
        return walk;
    }

    SNodeStop Stop(std::int32_t m, std::int32_t t, std::uint16_t sides) const
    {
        const SStockNode& node = m_model.Node(m, t);
        return {&node,
                {m_model.XSamples[m], m_model.YSamples[t], node.Z},
                sides,
                m_pointOfNode ? m_pointOfNode[NodeIndex(m, t)] : -1};
    }

    // The walk of the block's boundary: the edge before every node stop,
    // made as it is needed so that a ring is built without allocating.
    void Walk(const SStockCell& cell, StockRingVertices& ring) const
    {
        const std::int32_t w = cell.Col1 - cell.Col0, h = cell.Row1 - cell.Row0;
        const std::int32_t n = 2 * (w + h);
        if (n <= 0)
            return;
        // Each edge serves two stops, the one it leaves and the one it enters, so it is carried
        // over to the next pass. The modulus lets the last stop look out along edge 0, which
        // closes the ring.
        SEdgeWalk edge = EdgeAt(cell, 0);
        for (std::int32_t i = 0; i < n; ++i) {
            AppendEdge(ring, edge);
            const SNodeStop stop = StopAt(cell, i);
            const SEdgeWalk next = EdgeAt(cell, (i + 1) % n);
            SStockRingVertex v;
            v.X = stop.position.x;
            v.Y = stop.position.y;
            v.Z = stop.position.z;
            v.SideMask = stop.sides;
            v.Attribute = stop.node->Attribute;
            v.CrossingIn = edge.InFlag();
            v.CrossingOut = next.OutFlag();
            v.PointIndex = stop.pointIndex;
            ring.push_back(v);
            edge = next;
        }
    }

private:
    // Stop i and the edge before it: the top from left to right, the right
    // side downwards, the bottom from right to left, the left side upwards.
    SEdgeWalk EdgeAt(const SStockCell& cell, std::int32_t i) const
    {
        // For w = 2 and h = 1 the six edges are 0 and 1 along the top, 2 on the right, 3 and 4
        // along the bottom and 5 on the left. StopAt uses the same ranges and has to change with
        // them.
        const std::int32_t w = cell.Col1 - cell.Col0, h = cell.Row1 - cell.Row0;
        SEdgeWalk edge;
        if (i < w)
            edge = XEdge(cell.Col0 + 1 + i, cell.Row1, true), edge.side = kSideTop;
        else if (i < w + h)
            edge = YEdge(cell.Col1, cell.Row1 - (i - w), false), edge.side = kSideRight;
        else if (i < 2 * w + h)
            edge = XEdge(cell.Col1 - (i - w - h), cell.Row0, false), edge.side = kSideBottom;
        else
            edge = YEdge(cell.Col0, cell.Row0 + 1 + (i - 2 * w - h), true), edge.side = kSideLeft;
        return edge;
    }
    SNodeStop StopAt(const SStockCell& cell, std::int32_t i) const
    {
        // The last stop of a side is a corner of the block and carries the bits of both sides. The
        // upper left corner, where the walk begins, is therefore added last.
        const std::int32_t w = cell.Col1 - cell.Col0, h = cell.Row1 - cell.Row0;
        if (i < w) {
            const std::int32_t k = cell.Col0 + 1 + i;
            return Stop(k, cell.Row1, k == cell.Col1 ? kSideTop | kSideRight : kSideTop);
        }
        if (i < w + h) {
            const std::int32_t r = cell.Row1 - (i - w);
            return Stop(cell.Col1, r - 1,
                        r == cell.Row0 + 1 ? kSideRight | kSideBottom : kSideRight);
        }
        if (i < 2 * w + h) {
            const std::int32_t k = cell.Col1 - (i - w - h);
            return Stop(k - 1, cell.Row0,
                        k == cell.Col0 + 1 ? kSideBottom | kSideLeft : kSideBottom);
        }
        const std::int32_t r = cell.Row0 + 1 + (i - 2 * w - h);
        return Stop(cell.Col0, r, r == cell.Row1 ? kSideLeft | kSideTop : kSideLeft);
    }
    std::size_t NodeIndex(std::int32_t m, std::int32_t t) const
    {
        return static_cast<std::size_t>(m) + static_cast<std::size_t>(t) * m_model.XSamples.size();
    }
    const CStockModel& m_model;
    const std::int32_t* m_pointOfNode;
};

bool IsCorner(std::uint16_t sides)
{
    return (sides & kCornerSidesY) != 0 && (sides & kCornerSidesX) != 0;
}
}  // namespace

Cxyz<double> UnpackNormal(const SampleAttribute& attribute)
{
    // Byte 128 stands for zero, so the bytes 128, 128, 255 give (0, 0, 0.992), which is then
    // brought to length 1.
    return UnitOrSelf({(attribute.normal[0] - 128) * kNormalUnit,
                       (attribute.normal[1] - 128) * kNormalUnit,
                       (attribute.normal[2] - 128) * kNormalUnit});
}

double SStockRingVertex::CreaseMetric(const SStockRingVertex& a, const SStockRingVertex& b)
{
    // Zero when the edge lies in the tangent planes of both ends, and at most 2 when it runs along
    // both normals: between two upward normals a level edge gives 0 and an upright one 2.
    const Cxyz<double> d = UnitOrSelf(b.Position() - a.Position());
    return std::abs(Dot(UnpackNormal(a.Attribute), d)) +
           std::abs(Dot(UnpackNormal(b.Attribute), d));
}

double SStockRingVertex::QuadDiagonalMetric(const SStockRingVertex& q0, const SStockRingVertex& q1,
                                            const SStockRingVertex& q2, const SStockRingVertex& q3)
{
    // Sums the squared distances of each diagonal's midpoint from the tangent planes at all four
    // corners. A negative result means that the diagonal q0-q2 fits better, a positive one that
    // q1-q3 does, and 0 is a tie.
    const SStockRingVertex* q[4] = {&q0, &q1, &q2, &q3};
    const Cxyz<double> m02 = (q0.Position() + q2.Position()) * 0.5;
    const Cxyz<double> m13 = (q1.Position() + q3.Position()) * 0.5;
    double sum02 = 0, sum13 = 0;
    for (const SStockRingVertex* v : q) {
        const Cxyz<double> n = UnpackNormal(v->Attribute);
        const double d02 = Dot(n, m02 - v->Position());
        const double d13 = Dot(n, m13 - v->Position());
        sum02 += d02 * d02;
        sum13 += d13 * d13;
    }
    return sum02 - sum13;
}

void FillStockCell(SStockCell& cell, std::int32_t col0, std::int32_t col1, std::int32_t row0,
                   std::int32_t row1, const CStockModel& model)
{
    cell.Col0 = col0;
    cell.Col1 = col1;
    cell.Row0 = row0;
    cell.Row1 = row1;
    cell.Node00 = &model.Node(col0, row0);
    cell.Node01 = &model.Node(col0, row1);
    cell.Node10 = &model.Node(col1, row0);
    cell.Node11 = &model.Node(col1, row1);
    const auto corner = [&](std::int32_t m, std::int32_t t, const SStockNode* node) {
        return Cxyz<float>{model.XSamples[m], model.YSamples[t], node->Z};
    };
    cell.Corner00 = corner(col0, row0, cell.Node00);
    cell.Corner01 = corner(col0, row1, cell.Node01);
    cell.Corner10 = corner(col1, row0, cell.Node10);
    cell.Corner11 = corner(col1, row1, cell.Node11);
    // The upper right node holds the top and right edges, the lower right one the bottom edge and
    // the upper left one the left edge.
    const SStockSampleLists* lists11 = model.ListsOf(*cell.Node11);
    const SStockSampleLists* lists10 = model.ListsOf(*cell.Node10);
    const SStockSampleLists* lists01 = model.ListsOf(*cell.Node01);
    cell.HasTop = lists11 && !lists11->XEdgeSamples.empty();
    cell.HasRight = lists11 && !lists11->YEdgeSamples.empty();
    cell.HasBottom = lists10 && !lists10->XEdgeSamples.empty();
    cell.HasLeft = lists01 && !lists01->YEdgeSamples.empty();
    // A wider cell has nodes along its sides that are not looked at here, so those sides count as
    // having samples.
    if (col1 != col0 + 1)
        cell.HasTop = cell.HasBottom = 1;
    if (row1 != row0 + 1)
        cell.HasRight = cell.HasLeft = 1;
}

StockRing::StockRing(StockRingVertices* lender) : m_lender(lender)
{
    // Takes over the lender's storage until the destructor swaps it back, so that rings made one
    // after another reuse one buffer.
    if (m_lender)
        m_vertices.swap(*m_lender);
    m_vertices.clear();
}

StockRing::~StockRing()
{
    m_vertices.clear();
    if (m_lender)
        m_vertices.swap(*m_lender);
}

void StockRing::Relink(std::size_t count)
{
    if (m_vertices.size() > count)
        m_vertices.resize(count);
    // Four vertices are linked 1, 2, 3, 0, and a lone vertex to itself. The links are places in
    // the vector, so they have to be renewed whenever vertices are added or dropped.
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        m_vertices[i].Next = static_cast<std::int32_t>(i + 1);
    if (!m_vertices.empty())
        m_vertices.back().Next = 0;
}

void BuildCellRing(StockRing& ring, const SStockCell& cell, const CStockModel& model,
                   const std::int32_t* pointOfNode)
{
    ring.Vertices().clear();
    CRingWalker(model, pointOfNode).Walk(cell, ring.Vertices());
    ring.Relink(ring.Size());
}

void BuildBlockRing(StockRing& ring, const SStockCell& cell, bool simplify,
                    const CStockModel& model)
{
    StockRingVertices& v = ring.Vertices();
    v.clear();
    CRingWalker(model, nullptr).Walk(cell, v);
    if (simplify && !v.empty()) {
        const std::size_t n = v.size();
        // Clears the crossings between neighbours of one class, the last and first vertex
        // included. This needs the full ring, so no vertex is dropped until the pass is done.
        for (std::size_t i = 0; i < n; ++i) {
            SStockRingVertex& next = v[(i + 1) % n];
            if (v[i].ToolClass() == next.ToolClass()) {
                v[i].CrossingOut = 0;
                next.CrossingIn = 0;
            }
        }
        // Corners and vertices at a remaining crossing stay: on a side with classes 3 3 3 5 5 and
        // a crossing flagged between 3 and 5, the third and fourth are kept. The write place never
        // passes i, so no unread vertex is overwritten.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (IsCorner(v[i].SideMask) || v[i].CrossingOut || v[i].CrossingIn)
                v[kept++] = v[i];
        v.resize(kept);
    }
    ring.Relink(v.size());
}
