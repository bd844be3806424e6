/*
 * Joins boundaries that share exact points into a graph and cuts from it the three- or four-sided
 * patches whose interior is addressed by two parameters. BuildBoundaryGraph has to run first: it
 * makes nodes and edges, prunes what encloses nothing and sorts the ends at each node.
 * BuildPatches then walks from end to end in that order, and a usable face goes through
 * MakePatchFromFace, which assigns side codes, to BuildPatch, which fills grids and corners.
 * Everything refers to nodes and edges by index, so pruning shortens a node's EdgeEnds but leaves
 * Nodes and Edges in place. Pieces that cannot form a patch are left out, usually with a warning.
 */
#include "plans/Pattern/MorphGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "Core/LogFile.h"
#include "Geometry/ArcSpan2D.h"
#include "Geometry/CurveDirection.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Geometry/PointFunctions.h"
#include "Tessellation/TessBoundary.h"

namespace {
// The kind occupies bits 24 to 27 of a position's bits. The two arc-centre kinds, 4 and 5, differ
// only in the lowest of them, and FaceOutline relies on that to reverse an arc with one XOR.
constexpr std::uint64_t kKindMask = 0xF000000;
constexpr std::uint64_t kClockwiseKind = 0x4000000;
constexpr std::uint64_t kCounterclockwiseKind = 0x5000000;
constexpr double kTwoPi = 6.283185307179586;

// The key of an exact XY: -0 and +0 compare equal, so they share a key.
std::uint64_t PointKey(const Cxy<float>& p)
{
    // Adding +0 turns -0 into +0 and leaves other finite values alone, so points that compare
    // equal also have equal bit patterns.
    const float x = p.x + 0.0f;
    const float y = p.y + 0.0f;
    std::uint32_t bx = 0;
    std::uint32_t by = 0;
    static_assert(sizeof(float) == 4);
    std::memcpy(&bx, &x, 4);
    std::memcpy(&by, &y, 4);
    return (static_cast<std::uint64_t>(bx) << 32) | by;
}

// One position failing this excludes its whole boundary from the graph. A NaN would compare as
// equivalent to every number and break the strict ordering that the candidate sort needs.
bool Finite(const MorphPosition& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Even-odd test of the point against the closed polyline.
bool InsidePolyline(const TArray<Cxy<double>>& polygon, const Cxy<double>& p)
{
    bool inside = false;
    // Starting j at the last point includes the closing segment, so the polygon need not repeat
    // its first point; if it does, the extra segment has no height and is not counted.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Cxy<double>& a = polygon[i];
        const Cxy<double>& b = polygon[j];
        // The two height tests differ only when a.y and b.y differ, which also keeps the division
        // away from zero. For a square from 0 to 4 and the point (1, 2), the side at x = 4 flips
        // the flag and the side at x = 0 does not: one flip, inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
}  // namespace

// Measured at the start point only; the distance from the centre to the end is not consulted.
// ComputeSideParameters takes its arc lengths from the start radius too.
double MorphArc::Radius() const
{
    return std::hypot(start.x - centre.x, start.y - centre.y);
}

double MorphArc::Sweep() const
{
    const ArcSpan2D arc{centre.x, centre.y, Radius(), start.x, start.y, end.x, end.y, clockwise};
    return arc.SweepAngle();
}

Cxy<double> MorphArc::PointAt(double fraction) const
{
    const ArcSpan2D arc{centre.x, centre.y, Radius(), start.x, start.y, end.x, end.y, clockwise};
    return arc.PointAtParameter(fraction);
}

Cxy<double> MorphUnit(const Cxy<double>& v)
{
    double length = std::hypot(v.x, v.y);
    // A zero vector comes back as zero instead of as NaN.
    if (length == 0)
        length = 1;
    return {v.x / length, v.y / length};
}

CString MorphPointText(const Cxy<double>& p)
{
    char buffer[96];
    // Very large coordinates can need more room than the buffer has; snprintf then cuts the text
    // short and still terminates it.
    std::snprintf(buffer, sizeof buffer, "(%f, %f)", p.x, p.y);
    return buffer;
}

bool MorphBoundary::IsArcCentre(std::size_t p) const
{
    const std::uint64_t kind = positions[p].bits & kKindMask;
    return kind == kClockwiseKind || kind == kCounterclockwiseKind;
}

bool MorphBoundary::Clockwise(std::size_t p) const
{
    return (positions[p].bits & kKindMask) == kClockwiseKind;
}

// Reads the first pass only. A boundary without passes yields a copy with no positions, which the
// graph builder later skips.
MorphBoundary CopyMorphBoundary(const CTessBoundary& boundary)
{
    MorphBoundary copy;
    copy.perpendicular = boundary.perpendicular;
    if (boundary.passes.empty())
        return copy;
    FGridC grid(boundary.passes.front());
    for (std::uint64_t p = 0; p < grid.count; ++p) {
        const CGridVal code = GetGridPoint(grid, p);
        const Cxyz<float> q = GetArrayPoint(boundary.points, code.PointIndex());
        // The point index is dropped because the coordinates are stored in place. FaceOutline and
        // AddSideGrid OR a new index into these bits, so the index part has to be clear here.
        copy.positions.push_back({q.x, q.y, code.UpperBits()});
    }
    // A closed boundary repeats its first position at the end, so a single position cannot count
    // as closed.
    copy.closed = boundary.IsClosed() && copy.Count() > 1;
    return copy;
}

MorphBoundary MakeMorphLine(const Cxy<float>& a, const Cxy<float>& b, bool perpendicular)
{
    MorphBoundary line;
    line.perpendicular = perpendicular;
    line.positions.push_back({a.x, a.y, 0});
    line.positions.push_back({b.x, b.y, 0});
    return line;
}

// Lists the positions of an edge in boundary direction, both ends included. The list is empty when
// an end lies outside the boundary, or when an open boundary is given a start beyond its end.
void EdgePositions(const MorphEdge& edge, const MorphBoundary& boundary, TArray<std::int32_t>& out)
{
    out.clear();
    const auto n = static_cast<std::int32_t>(boundary.Count());
    if (n == 0 || edge.StartPos < 0 || edge.EndPos < 0 || edge.StartPos >= n || edge.EndPos >= n)
        return;
    // The edge runs over the seam. Position n - 1 repeats position 0 and is skipped: with n = 5,
    // an edge from 3 to 1 gives 3, 0, 1. Equal ends mean one full turn, so 2 to 2 gives 2, 3, 0,
    // 1, 2.
    if (boundary.closed && edge.StartPos >= edge.EndPos) {
        for (std::int32_t p = edge.StartPos; p <= n - 2; ++p)
            out.push_back(p);
        for (std::int32_t p = 0; p <= edge.EndPos; ++p)
            out.push_back(p);
        return;
    }
    for (std::int32_t p = edge.StartPos; p <= edge.EndPos; ++p)
        out.push_back(p);
}

// Picks the end by which a face walk leaves this node after arriving on an edge: the one after the
// arriving edge in angle order. It marks that end as used, so asking twice gives -1 the second
// time. Needs SortEdgeEnds to have filled the tables and Visited to match EdgeEnds in size.
std::int32_t MorphNode::NextEnd(std::int32_t arrivingEdge)
{
    // No sorted index is below 0, so searching with -1 lands on the first entry of the edge if it
    // has one.
    const auto found = std::lower_bound(EdgeLookup.begin(), EdgeLookup.end(),
                                        std::pair<std::int32_t, std::int32_t>{arrivingEdge, -1});
    if (found == EdgeLookup.end() || found->first != arrivingEdge)
        return -1;
    // Wraps from the last angle to the first: with three ends, arriving at sorted index 2 leaves
    // by index 0.
    const std::size_t next = (static_cast<std::size_t>(found->second) + 1) % SortedEnds.size();
    const std::int32_t end = SortedEnds[next].EndIndex;
    if (Visited[static_cast<std::size_t>(end)])
        return -1;
    Visited[static_cast<std::size_t>(end)] = true;
    return end;
}

// Gives each side grid point its share of the side's length, from 0 to 1, with -1 at arc centres
// so that the indices stay parallel to the grid. PointOnSide depends on this, so it has to run
// after the grids are filled and again if they change.
void MorphPatch::ComputeSideParameters()
{
    for (int side = 0; side < 4; ++side) {
        const TArray<CGridVal>& grid = SideGrids[side];
        TArray<double>& params = SideParams[side];
        params.clear();
        params.push_back(0);
        double s = 0;
        const auto point = [&](std::size_t k) { return Points[grid[k].PointIndex()]; };
        for (std::size_t k = 1; k < grid.size(); ++k) {
            // An arc takes three grid entries: start, centre, end. This branch writes the
            // parameters of the centre and the end together and steps over the end.
            if (grid[k].IsPlanarArcCentre() && k + 1 < grid.size()) {
                params.push_back(-1);
                const Cxy<double> c = point(k);
                const Cxy<double> r{point(k - 1).x - c.x, point(k - 1).y - c.y};
                const Cxy<double> q{point(k + 1).x - c.x, point(k + 1).y - c.y};
                const bool clockwise = grid[k].Kind() == 4;
                // v is the start radius turned a quarter in the arc's direction, so the angle is
                // measured the way the arc travels. Clockwise from (1, 0) to (0, 1) about the
                // origin, v is (0, -1) and atan2(-1, 0) is -90 degrees; adding a full turn gives
                // the 270 degrees covered.
                const Cxy<double> v = clockwise ? Cxy<double>{r.y, -r.x} : Cxy<double>{-r.y, r.x};
                double angle = std::atan2(q.x * v.x + q.y * v.y, q.x * r.x + q.y * r.y);
                if (angle < 0)
                    angle += kTwoPi;
                s += std::hypot(r.x, r.y) * angle;
                params.push_back(s);
                ++k;
                continue;
            }
            s += std::hypot(point(k).x - point(k - 1).x, point(k).y - point(k - 1).y);
            params.push_back(s);
        }
        // The length is kept before scaling. A side of zero length is not divided, so its inner
        // parameters remain 0.
        SideLengths[side] = s;
        if (s != 0)
            for (std::size_t k = 1; k + 1 < params.size(); ++k)
                if (params[k] != -1)
                    params[k] /= s;
        // Set directly so that rounding cannot leave the end just short of 1. For an empty side
        // this overwrites the only entry.
        params.back() = 1;
    }
}

// Finds the span whose end parameter is the first to reach t and interpolates within it, along the
// segment or along the arc. The side must have a grid; PointAt substitutes a corner for a side
// without one.
Cxy<double> MorphPatch::PointOnSide(int side, double t) const
{
    const TArray<CGridVal>& grid = SideGrids[side];
    const TArray<double>& p = SideParams[side];
    const auto point = [&](std::size_t k) { return Points[grid[k].PointIndex()]; };
    if (t == 0)
        return point(0);
    std::size_t c = 1;
    // Arc centres carry -1 and are passed over, so c rests on a real point. With parameters 0,
    // 0.4, 1 and t = 0.7, c is 2 and the fraction below is 0.3 / 0.6 = 0.5.
    while (c < p.size() && !(p[c] != -1 && t <= p[c]))
        ++c;
    if (t == 1 || c >= p.size())
        return point(grid.size() - 1);
    if (!grid[c - 1].IsPlanarArcCentre() || c < 2) {
        const Cxy<double> a = point(c - 1);
        const Cxy<double> b = point(c);
        // Coinciding points leave no parameter interval to divide by, so the shared point is the
        // answer.
        if (!PointsDiffer2D(a, b))
            return a;
        const double f = (t - p[c - 1]) / (p[c] - p[c - 1]);
        return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
    }
    // c is the arc's end, c - 1 its centre and c - 2 its start, so the fraction is taken between
    // the parameters on either side of the centre.
    const MorphArc arc{point(c - 2), point(c - 1), point(c), grid[c - 1].Kind() == 4};
    const double span = p[c] - p[c - 2];
    return arc.PointAt(span == 0 ? 0 : (t - p[c - 2]) / span);
}

// Blends the four sides so that the surface follows each of them: a runs along sides 0 and 1, b
// along sides 2 and 3. In a three-sided patch the missing side shrinks to a corner point.
Cxy<double> MorphPatch::PointAt(double a, double b) const
{
    const Cxy<double> s0 = SideGrids[0].empty() ? CornerA : PointOnSide(0, a);
    const Cxy<double> s1 = SideGrids[1].empty() ? CornerB : PointOnSide(1, a);
    const Cxy<double> s2 = SideGrids[2].empty() ? CornerA : PointOnSide(2, b);
    const Cxy<double> s3 = SideGrids[3].empty() ? CornerC : PointOnSide(3, b);
    // P(a, b) = ruled in a + ruled in b - the bilinear of the corners.
    const auto blend = [&](double Cxy<double>::*c) {
        // The two ruled terms each contain the corners, so the bilinear part takes them out once.
        // At a = b = 0 the sum is the start of side 2 plus the start of side 0 minus CornerA,
        // which is CornerA when the sides meet there.
        return (1 - a) * s2.*c + a * s3.*c + (1 - b) * s0.*c + b * s1.*c -
               ((1 - a) * (1 - b) * CornerA.*c + a * (1 - b) * CornerC.*c +
                (1 - a) * b * CornerB.*c + a * b * CornerD.*c);
    };
    return {blend(&Cxy<double>::x), blend(&Cxy<double>::y)};
}

MorphGraph::MorphGraph(const MorphBoundaryList& boundaries, const ILogContext* log)
    : m_boundaries(boundaries), m_log(log)
{
}

bool MorphGraph::Perpendicular(std::int32_t edge) const
{
    return m_boundaries[static_cast<std::size_t>(Edges[static_cast<std::size_t>(edge)].Boundary)]
        .perpendicular;
}

void MorphGraph::Warn(const CString& text) const
{
    CLogFilePtr(kLogWarning, m_log).AppendString(text);
}

void MorphGraph::WarnWithEdges(const char* text, const TArray<std::int32_t>& edges) const
{
    CString line = text;
    FormatEdges(line, edges);
    Warn(line);
}

// Appends to the text and reads only Edges and Nodes, so edges already detached from their nodes
// can still be named in a warning.
void MorphGraph::FormatEdges(CString& text, const TArray<std::int32_t>& edges) const
{
    bool first = true;
    for (const std::int32_t e : edges) {
        const MorphEdge& edge = Edges[static_cast<std::size_t>(e)];
        const Cxy<float>& a = Nodes[static_cast<std::size_t>(edge.StartNode)].Point;
        const Cxy<float>& b = Nodes[static_cast<std::size_t>(edge.EndNode)].Point;
        if (!first)
            text += ", ";
        first = false;
        text += "Edge{" + MorphPointText({a.x, a.y}) + ", " + MorphPointText({b.x, b.y}) + "}";
    }
}

namespace {
struct SCandidate
{
    float x, y;
    std::int32_t boundary, position;
};

// Node lookup by exact point; the first node made at a point is the one
// every later end finds. A linear search would make a graph of many
// junctions quadratic.
class CNodeIndex
{
public:
    explicit CNodeIndex(TArray<MorphNode>& nodes) : m_nodes(nodes) {}
    // Registers one end of an edge at the node of the point, making the node if needed. Returns an
    // index and not a reference, since a later emplace_back may move the nodes.
    std::int32_t Find(const Cxy<float>& point, std::int32_t edge, bool atStart)
    {
        // The size is read before the node is added, so it is exactly the index that the new node
        // will get.
        const auto [it, added] =
            m_index.try_emplace(PointKey(point), static_cast<std::int32_t>(m_nodes.size()));
        if (added) {
            MorphNode& node = m_nodes.emplace_back();
            node.Point = point;
        }
        m_nodes[static_cast<std::size_t>(it->second)].EdgeEnds.push_back({edge, atStart});
        return it->second;
    }

private:
    TArray<MorphNode>& m_nodes;
    std::unordered_map<std::uint64_t, std::int32_t> m_index;
};
}  // namespace

// Rebuilds the graph from nothing. A junction is a point that positions of at least two different
// boundaries share exactly; edges are the stretches between junctions. A boundary that merely
// touches itself gets no junction from that.
void MorphGraph::BuildBoundaryGraph()
{
    Nodes.clear();
    Edges.clear();
    Patches.clear();

    TArray<SCandidate> candidates;
    for (std::size_t b = 0; b < m_boundaries.size(); ++b) {
        const MorphBoundary& boundary = m_boundaries[b];
        if (!std::all_of(boundary.positions.begin(), boundary.positions.end(), Finite)) {
            Warn("Morphing Boundaries: discarding boundary with a point that is not a number");
            continue;
        }
        const std::size_t n = boundary.Count();
        // The closing position of a closed boundary repeats its first.
        const std::size_t end = boundary.closed && n > 0 ? n - 1 : n;
        for (std::size_t p = 0; p < end; ++p)
            if (!boundary.IsArcCentre(p))
                candidates.push_back({boundary.positions[p].x, boundary.positions[p].y,
                                      static_cast<std::int32_t>(b), static_cast<std::int32_t>(p)});
    }
    // Brings coinciding points together and, within such a run, groups them by boundary. The
    // junction scan below compares neighbours only and depends on both.
    std::sort(candidates.begin(), candidates.end(), [](const SCandidate& a, const SCandidate& b) {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        if (a.boundary != b.boundary)
            return a.boundary < b.boundary;
        return a.position < b.position;
    });

    TArray<TArray<std::int32_t>> junctions(m_boundaries.size());
    const auto samePoint = [&](std::size_t i, std::size_t j) {
        return candidates[i].x == candidates[j].x && candidates[i].y == candidates[j].y;
    };
    // Takes at most one position per boundary from a run of equal points. If the run belongs to
    // boundaries 0, 0, 1, 1, 2, the entries kept are the second, third and fifth.
    for (std::size_t i = 1; i < candidates.size();) {
        if (!samePoint(i, i - 1) || candidates[i].boundary == candidates[i - 1].boundary) {
            ++i;
            continue;
        }
        const SCandidate& first = candidates[i - 1];
        junctions[static_cast<std::size_t>(first.boundary)].push_back(first.position);
        while (i < candidates.size() && samePoint(i, i - 1)) {
            if (candidates[i].boundary != candidates[i - 1].boundary)
                junctions[static_cast<std::size_t>(candidates[i].boundary)].push_back(
                    candidates[i].position);
            ++i;
        }
        // i already stands on the first entry of the next run, which has nothing equal before it,
        // so the comparison can resume one further on.
        ++i;
    }

    CNodeIndex index(Nodes);
    for (std::size_t b = 0; b < m_boundaries.size(); ++b) {
        const MorphBoundary& boundary = m_boundaries[b];
        const auto n = static_cast<std::int32_t>(boundary.Count());
        if (n == 0 || !std::all_of(boundary.positions.begin(), boundary.positions.end(), Finite))
            continue;
        TArray<std::int32_t>& at = junctions[b];
        // Positions were collected in order of coordinates; edges need them in order along the
        // boundary.
        std::sort(at.begin(), at.end());
        const auto bi = static_cast<std::int32_t>(b);
        const auto edge = [&](std::int32_t from, std::int32_t to) {
            // The number is fixed before the edge is stored, because both ends are registered
            // under it. The push_back has to follow before another edge is made.
            const auto e = static_cast<std::int32_t>(Edges.size());
            MorphEdge made;
            made.Boundary = bi;
            made.StartPos = from;
            made.EndPos = to;
            const auto point = [&](std::int32_t p) {
                const MorphPosition& q = boundary.positions[static_cast<std::size_t>(p)];
                return Cxy<float>{q.x, q.y};
            };
            made.StartNode = index.Find(point(from), e, true);
            made.EndNode = index.Find(point(to), e, false);
            Edges.push_back(made);
        };
        const auto text = [&](std::int32_t p) {
            return MorphPointText(boundary.Point(static_cast<std::size_t>(p)));
        };
        if (at.empty()) {
            if (boundary.closed)
                Warn("Morphing Boundaries: discarding closed boundary with no associated nodes "
                     "containing the point: " +
                     text(0));
            else
                Warn("Morphing Boundaries: discarding boundary section between: " + text(0) +
                     " and " + text(n - 1));
            continue;
        }
        for (std::size_t k = 0; k + 1 < at.size(); ++k)
            edge(at[k], at[k + 1]);
        // The stretches before the first and after the last junction of an open boundary lead
        // nowhere and become no edge.
        if (!boundary.closed) {
            if (at.front() != 0)
                Warn("Morphing Boundaries: discarding boundary section between: " + text(0) +
                     " and " + text(at.front()));
            if (at.back() != n - 1)
                Warn("Morphing Boundaries: discarding boundary section between: " +
                     text(at.back()) + " and " + text(n - 1));
        } else if (at.size() >= 2) {
            // The start position is the larger one here, which EdgePositions reads as running over
            // the seam.
            edge(at.back(), at.front());
        } else {
            // With one junction, a single edge would have both ends at the same node, and the
            // lookup by edge number could not tell them apart. A second node is therefore placed
            // at the next position that is not an arc centre. With n = 6 and j = 4, m becomes 5,
            // the repeated closing position, and so turns into 0; the edges are 4 to 0 and 0 to 4.
            const std::int32_t j = at.front();
            std::int32_t m = j + 1;
            if (m < n && boundary.IsArcCentre(static_cast<std::size_t>(m)))
                m = j + 2;
            if (m >= n - 1)
                m = 0;
            edge(j, m);
            edge(m, j);
        }
    }

    // The order matters: dropping an edge can leave a node with a single end for the next step to
    // remove, and sorting records indices into EdgeEnds that a later removal would make stale.
    DropUndirectedEdges();
    RemoveDanglingChains();
    for (MorphNode& node : Nodes) {
        SortEdgeEnds(node);
        node.Visited.assign(node.EdgeEnds.size(), false);
    }

    // The parts of the graph, for the hole test of the faces.
    m_component.resize(Nodes.size());
    std::iota(m_component.begin(), m_component.end(), 0);
    const auto root = [&](std::int32_t i) {
        // Follows the links to the representative of a part and shortens the path on the way, so
        // repeated lookups stay cheap.
        while (m_component[static_cast<std::size_t>(i)] != i)
            i = m_component[static_cast<std::size_t>(i)] =
                m_component[static_cast<std::size_t>(m_component[static_cast<std::size_t>(i)])];
        return i;
    };
    // Only ends still attached to nodes join parts, so pruned edges connect nothing.
    for (const MorphNode& node : Nodes)
        for (const MorphEdgeEnd& end : node.EdgeEnds) {
            const MorphEdge& e = Edges[static_cast<std::size_t>(end.Edge)];
            m_component[static_cast<std::size_t>(root(e.StartNode))] = root(e.EndNode);
        }
    // Stores the representative itself at each node, which lets FaceHasHole compare parts without
    // searching.
    for (std::size_t i = 0; i < Nodes.size(); ++i)
        m_component[i] = root(static_cast<std::int32_t>(i));
}

// Removes one matching end per call. An edge with both ends at one node needs two calls; a missing
// edge is ignored.
void MorphGraph::RemoveEnd(MorphNode& node, std::int32_t edge)
{
    const auto found = std::find_if(node.EdgeEnds.begin(), node.EdgeEnds.end(),
                                    [&](const MorphEdgeEnd& end) { return end.Edge == edge; });
    if (found != node.EdgeEnds.end())
        node.EdgeEnds.erase(found);
}

void MorphGraph::DropUndirectedEdges()
{
    // An edge whose every position lies on its start has no direction to
    // sort by at its nodes: it bounds nothing and leaves the graph.
    TArray<std::int32_t> positions;
    for (std::size_t e = 0; e < Edges.size(); ++e) {
        const MorphEdge& edge = Edges[e];
        const MorphBoundary& boundary = m_boundaries[static_cast<std::size_t>(edge.Boundary)];
        EdgePositions(edge, boundary, positions);
        const Cxy<double> start = boundary.Point(static_cast<std::size_t>(edge.StartPos));
        // Arc centres are tested as well, so an arc that returns to its start still counts as
        // moving because its centre lies apart.
        const bool moves = std::any_of(positions.begin(), positions.end(), [&](std::int32_t p) {
            return PointsDiffer2D(boundary.Point(static_cast<std::size_t>(p)), start);
        });
        if (moves)
            continue;
        const auto id = static_cast<std::int32_t>(e);
        RemoveEnd(Nodes[static_cast<std::size_t>(edge.StartNode)], id);
        RemoveEnd(Nodes[static_cast<std::size_t>(edge.EndNode)], id);
        TArray<std::int32_t> list;
        list.push_back(id);
        WarnWithEdges("Morphing Boundaries: Removing following edge because it has no length: ",
                      list);
    }
}

// Peels off chains that end in a node with one edge. For A-B-C, where C has three ends, starting
// at A removes A-B, then B-C as B is left with one end, and stops at C with two. A node reduced to
// one end is handled in the same walk, so a single pass over the nodes is enough.
void MorphGraph::RemoveDanglingChains()
{
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        TArray<std::int32_t> removed;
        std::size_t current = i;
        // Each step empties a node, so the walk ends within the node count.
        while (Nodes[current].EdgeEnds.size() == 1 && removed.size() <= Edges.size()) {
            // A copy, because clearing EdgeEnds below would destroy the element it came from.
            const MorphEdgeEnd end = Nodes[current].EdgeEnds.front();
            const MorphEdge& edge = Edges[static_cast<std::size_t>(end.Edge)];
            removed.push_back(end.Edge);
            const auto other =
                static_cast<std::size_t>(end.AtStart ? edge.EndNode : edge.StartNode);
            Nodes[current].EdgeEnds.clear();
            RemoveEnd(Nodes[other], end.Edge);
            current = other;
        }
        if (!removed.empty())
            WarnWithEdges("Morphing Boundaries: Removing following edges because associated nodes "
                          "do not form a closed patch: ",
                          removed);
    }
}

// Orders the ends of a node by the direction in which each leaves it, then builds the table that
// NextEnd searches by edge number.
void MorphGraph::SortEdgeEnds(MorphNode& node)
{
    node.SortedEnds.clear();
    node.EdgeLookup.clear();
    const Cxy<double> P{node.Point.x, node.Point.y};
    TArray<std::int32_t> positions;
    for (std::size_t k = 0; k < node.EdgeEnds.size(); ++k) {
        const MorphEdgeEnd& end = node.EdgeEnds[k];
        const MorphEdge& edge = Edges[static_cast<std::size_t>(end.Edge)];
        const MorphBoundary& boundary = m_boundaries[static_cast<std::size_t>(edge.Boundary)];
        EdgePositions(edge, boundary, positions);
        // The positions now lead away from the node whichever end of the edge is attached here.
        if (!end.AtStart)
            std::reverse(positions.begin(), positions.end());
        Cxy<double> direction{0, 0};
        for (const std::int32_t p : positions) {
            const Cxy<double> q = boundary.Point(static_cast<std::size_t>(p));
            // Positions on the node itself give no direction; the first one apart from it decides.
            if (!PointsDiffer2D(q, P))
                continue;
            if (boundary.IsArcCentre(static_cast<std::size_t>(p))) {
                // r points from the centre to the node. For a node at (1, 0) about the origin, a
                // clockwise arc that starts there leaves along (0, -1). One that ends there is
                // followed backwards and leaves along (0, 1), hence the comparison of turning
                // sense with AtStart.
                const Cxy<double> r = MorphUnit({P.x - q.x, P.y - q.y});
                const bool clockwise = boundary.Clockwise(static_cast<std::size_t>(p));
                // The tangent in the direction of travel away from the node.
                direction =
                    clockwise == end.AtStart ? Cxy<double>{r.y, -r.x} : Cxy<double>{-r.y, r.x};
            } else {
                direction = MorphUnit({q.x - P.x, q.y - P.y});
            }
            break;
        }
        node.SortedEnds.push_back({PseudoAngle(direction), static_cast<std::int32_t>(k)});
    }
    // Equal angles fall back to the end index, which keeps the order the same from run to run.
    std::sort(node.SortedEnds.begin(), node.SortedEnds.end(),
              [](const MorphSortedEnd& a, const MorphSortedEnd& b) {
                  return a.Angle != b.Angle ? a.Angle < b.Angle : a.EndIndex < b.EndIndex;
              });
    for (std::size_t s = 0; s < node.SortedEnds.size(); ++s)
        node.EdgeLookup.push_back(
            {node.EdgeEnds[static_cast<std::size_t>(node.SortedEnds[s].EndIndex)].Edge,
             static_cast<std::int32_t>(s)});
    // The first sorted entry of each edge is the one a walk arriving on it
    // turns from.
    std::stable_sort(node.EdgeLookup.begin(), node.EdgeLookup.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Strings the edges of a face into one outline in walking order. nodes[k] is the node from which
// edges[k] is left, and this is what tells whether the edge is walked in boundary direction.
void MorphGraph::FaceOutline(const TArray<std::int32_t>& edges, const TArray<std::int32_t>& nodes,
                             TArray<Cxy<double>>& points, TArray<CGridVal>& codes) const
{
    TArray<std::int32_t> positions;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const MorphEdge& edge = Edges[static_cast<std::size_t>(edges[k])];
        const MorphBoundary& boundary = m_boundaries[static_cast<std::size_t>(edge.Boundary)];
        EdgePositions(edge, boundary, positions);
        const bool forward = edge.StartNode == nodes[k];
        if (!forward)
            std::reverse(positions.begin(), positions.end());
        // Later edges skip their first position, which is the last one of the edge before. The
        // final edge still ends on the starting point, so the outline repeats it.
        for (std::size_t i = k == 0 ? 0 : 1; i < positions.size(); ++i) {
            const auto p = static_cast<std::size_t>(positions[i]);
            std::uint64_t bits = boundary.positions[p].bits;
            if (!forward && boundary.IsArcCentre(p))
                bits ^= 0x1000000;  // the arc walked backwards turns the other way
            // The code carries the index of the point appended on the next line, so it has to be
            // made first.
            codes.push_back(CGridVal::FromCode(bits | points.size()));
            points.push_back(boundary.Point(p));
        }
    }
}

// Tells a real face from a walk round the outside of a part by its turning direction: only a
// clockwise outline qualifies. The upper limit on points exists because the index has to fit into
// the grid code.
bool MorphGraph::IsBoundedFace(const TArray<std::int32_t>& edges,
                               const TArray<std::int32_t>& nodes) const
{
    TArray<Cxy<double>> points;
    TArray<CGridVal> codes;
    FaceOutline(edges, nodes, points, codes);
    if (points.size() < 3 || points.size() > CGridVal::kMaxPointIndex)
        return false;
    TMsArray array(false, 0, 0, 0);
    TGridC grid;
    for (std::size_t i = 0; i < points.size(); ++i) {
        array.AppendPoint({static_cast<float>(points[i].x), static_cast<float>(points[i].y), 0.0f});
        grid.AppendExplicit(codes[i]);
    }
    FMsArray view(array);
    FGridC gridView(grid);
    return CurveDirection(view, gridView) == kClockwise;
}

// Looks for another part of the graph lying inside the face. One node stands for each part, and
// nodes without edges are ignored.
bool MorphGraph::FaceHasHole(const TArray<std::int32_t>& edges,
                             const TArray<std::int32_t>& nodes) const
{
    const std::int32_t own = m_component[static_cast<std::size_t>(nodes.front())];
    TArray<Cxy<double>> outline;
    TArray<CGridVal> codes;
    FaceOutline(edges, nodes, outline, codes);
    TArray<Cxy<double>> polygon;
    // Centres are not on the outline, so they are left out and an arc enters the test as its
    // chord.
    for (std::size_t i = 0; i < outline.size(); ++i)
        if (!codes[i].IsPlanarArcCentre())
            polygon.push_back(outline[i]);
    if (polygon.size() < 3)
        return false;
    TArray<bool> seen(Nodes.size(), false);
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        const std::int32_t part = m_component[i];
        if (part == own || Nodes[i].EdgeEnds.empty() || seen[static_cast<std::size_t>(part)])
            continue;
        seen[static_cast<std::size_t>(part)] = true;
        if (InsidePolyline(polygon, {Nodes[i].Point.x, Nodes[i].Point.y}))
            return true;
    }
    return false;
}

// Starts a walk at each unused edge end, so an end belongs to one walk only. Needs a fresh
// BuildBoundaryGraph: afterwards every end is marked, and a second call would find nothing to do.
void MorphGraph::BuildPatches()
{
    for (std::size_t i = 0; i < Nodes.size(); ++i)
        for (std::size_t k = 0; k < Nodes[i].EdgeEnds.size(); ++k) {
            if (Nodes[i].Visited[k])
                continue;
            // Marking the starting end is what closes the walk: when the walk comes round to it,
            // NextEnd answers -1.
            Nodes[i].Visited[k] = true;
            TArray<std::int32_t> edges;
            TArray<std::int32_t> nodes;
            edges.push_back(Nodes[i].EdgeEnds[k].Edge);
            nodes.push_back(static_cast<std::int32_t>(i));
            std::size_t node = i;
            std::size_t end = k;
            // Every step sets a visited bit, so the walk is bounded by the ends.
            for (;;) {
                const MorphEdgeEnd& e = Nodes[node].EdgeEnds[end];
                const MorphEdge& edge = Edges[static_cast<std::size_t>(e.Edge)];
                const auto next =
                    static_cast<std::size_t>(e.AtStart ? edge.EndNode : edge.StartNode);
                const std::int32_t leave = Nodes[next].NextEnd(e.Edge);
                if (leave < 0)
                    break;
                edges.push_back(Nodes[next].EdgeEnds[static_cast<std::size_t>(leave)].Edge);
                nodes.push_back(static_cast<std::int32_t>(next));
                node = next;
                end = static_cast<std::size_t>(leave);
            }
            if (!IsBoundedFace(edges, nodes))
                continue;
            if (FaceHasHole(edges, nodes)) {
                WarnWithEdges("Morphing Boundaries: Not considering patch with a hole inside it, "
                              "with following edges: ",
                              edges);
                continue;
            }
            MakePatchFromFace(std::move(edges), std::move(nodes));
        }
}

// Groups the edges of a face into sides, gives each a code (0 and 1 for parallel, 2 and 3 for
// perpendicular) and builds a patch if number, direction and order fit. Returns false after a
// warning otherwise.
bool MorphGraph::MakePatchFromFace(TArray<std::int32_t> edges, TArray<std::int32_t> nodes)
{
    const std::size_t n = edges.size();
    if (n == 0)
        return false;
    const TArray<std::int32_t> original = edges;
    // The first run of one kind continues at the back of the list. Rotating to the first change of
    // kind keeps a side from being split at the seam: parallel, parallel, perpendicular, parallel
    // has r = 2 and then starts with the perpendicular edge. Nodes rotate equally so that nodes[k]
    // still belongs to edges[k].
    if (Perpendicular(edges.front()) == Perpendicular(edges.back())) {
        std::size_t r = 0;
        while (r < n && Perpendicular(edges[r]) == Perpendicular(edges.front()))
            ++r;
        if (r == n) {
            CString text = "Morphing Boundaries: Not considering patch with following edges (all ";
            text += Perpendicular(edges.front()) ? "perpendicular" : "parallel";
            text += " edge type): ";
            FormatEdges(text, original);
            Warn(text);
            return false;
        }
        std::rotate(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(r), edges.end());
        std::rotate(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(r), nodes.end());
    }

    TArray<SSide> sides;
    for (std::size_t k = 0; k < n; ++k) {
        const bool forward = Edges[static_cast<std::size_t>(edges[k])].StartNode == nodes[k];
        // A new side begins when the kind changes or when the walk turns against the boundary
        // direction, so the edges of one side share both.
        if (sides.empty() || sides.back().forward != forward ||
            Perpendicular(sides.back().edges.front()) != Perpendicular(edges[k])) {
            SSide& side = sides.emplace_back();
            side.forward = forward;
        }
        sides.back().edges.push_back(edges[k]);
    }
    if (sides.size() != 3 && sides.size() != 4) {
        CString text = "Morphing Boundaries: Patch must have three or four distinct edges. Not "
                       "considering patch with following ";
        text += std::to_string(sides.size()) + " edges: ";
        FormatEdges(text, original);
        Warn(text);
        return false;
    }

    const std::size_t count = sides.size();
    const auto perpendicularSide = [&](std::size_t s) {
        return Perpendicular(sides[s].edges.front());
    };
    // P is the first parallel side and Q a perpendicular neighbour. The directions of these two
    // settle the codes of all the others. The search ends because faces of a single kind were
    // rejected above.
    std::size_t P = 0;
    while (P < count && perpendicularSide(P))
        ++P;
    const std::size_t before = (P + count - 1) % count;
    const bool g = perpendicularSide(before);
    const std::size_t Q = g ? before : (P + 1) % count;
    const bool fP = sides[P].forward;
    const bool fQ = sides[Q].forward;
    // Take a clockwise walk in which P and the perpendicular side before it both run forward: g,
    // fP and fQ are true, so A is false, B is true and O is true. P gets code 1, Q code 2, the
    // other parallel side 0 and the other perpendicular side 3.
    const bool A = g != fQ;
    const bool B = g == fP;
    const bool O = A != fP;
    for (std::size_t s = 0; s < count; ++s) {
        if (s == P)
            sides[s].code = A ? 0 : 1;
        else if (s == Q)
            sides[s].code = B ? 2 : 3;
        else if (!perpendicularSide(s))
            sides[s].code = A ? 1 : 0;
        else
            sides[s].code = B ? 3 : 2;
    }

    for (const SSide& side : sides) {
        // Opposite sides must run the same way along their boundaries, which in a walk round the
        // face means one forward and one backward. With O true, codes 1 and 2 are walked forward
        // and 0 and 3 backward.
        const bool wantForward = (side.code == 0 || side.code == 3) ? !O : O;
        if (side.forward != wantForward) {
            CString text = "Morphing Boundaries: Badly oriented ";
            text += side.code <= 1 ? "parallel" : "perpendicular";
            text += " type edge, not considering patch with following edges: ";
            FormatEdges(text, original);
            Warn(text);
            return false;
        }
    }

    // The side expected before each code along a clockwise outline.
    const int predecessorTrue[4] = {3, 2, 0, 1};
    const int predecessorFalse[4] = {2, 3, 1, 0};
    const int* predecessor = O ? predecessorTrue : predecessorFalse;
    bool exceptionTaken = false;
    // With O true the expected cycle is 2, 1, 3, 0. When side 0 is missing, sides 3 and 2 meet
    // directly; that is the one exception granted. Two neighbours with the same code are refused.
    for (std::size_t s = 0; s + 1 < count; ++s) {
        const int a = sides[s].code;
        const int b = sides[s + 1].code;
        if (predecessor[b] == a)
            continue;
        // Two sides of one kind meeting at a corner: allowed once a face.
        const bool sameKind = (a <= 1) == (b <= 1) && a != b;
        if (sameKind && !exceptionTaken) {
            exceptionTaken = true;
            continue;
        }
        WarnWithEdges("Morphing Boundaries: Order of parallel and perpendicular type edges "
                      "incorrect, not considering patch with following edges: ",
                      original);
        return false;
    }

    BuildPatch(sides, O);
    return true;
}

// Fills the grids first, since both the side parameters and the corners are read from them.
void MorphGraph::BuildPatch(TArray<SSide>& sides, bool orientation)
{
    MorphPatch patch;
    patch.Valid = true;
    patch.Orientation = orientation;
    for (const SSide& side : sides)
        AddSideGrid(side, patch);
    patch.ComputeSideParameters();
    const auto first = [&](int s) { return patch.Points[patch.SideGrids[s].front().PointIndex()]; };
    const auto last = [&](int s) { return patch.Points[patch.SideGrids[s].back().PointIndex()]; };
    // A and C are the ends of side 0, B and D those of side 1. If one of these sides is missing,
    // its corners come from the starts or the ends of sides 2 and 3, which must then both have a
    // grid.
    if (!patch.SideGrids[0].empty()) {
        patch.CornerA = first(0);
        patch.CornerC = last(0);
    } else {
        patch.CornerA = first(2);
        patch.CornerC = first(3);
    }
    if (!patch.SideGrids[1].empty()) {
        patch.CornerB = first(1);
        patch.CornerD = last(1);
    } else {
        patch.CornerB = last(2);
        patch.CornerD = last(3);
    }
    Patches.push_back(std::move(patch));
}

// Writes a side in the direction of its boundaries, whatever the walking direction. Arc kinds
// therefore stay as they are, unlike in FaceOutline, and opposite sides are parameterised alike.
void MorphGraph::AddSideGrid(const SSide& side, MorphPatch& patch)
{
    // The index the patch will have once BuildPatch appends it; no other patch may be added in
    // between.
    const auto index = static_cast<std::int32_t>(Patches.size());
    TArray<CGridVal>& grid = patch.SideGrids[side.code];
    TArray<std::int32_t> order = side.edges;
    // A side walked backwards lists its edges from last to first along the boundary; reversing
    // them lets each edge continue where the one before ended.
    if (!side.forward)
        std::reverse(order.begin(), order.end());
    TArray<std::int32_t> positions;
    bool firstEdge = true;
    for (const std::int32_t e : order) {
        MorphEdge& edge = Edges[static_cast<std::size_t>(e)];
        const MorphBoundary& boundary = m_boundaries[static_cast<std::size_t>(edge.Boundary)];
        EdgePositions(edge, boundary, positions);
        // The first position of a following edge is the junction already stored, so it is not
        // repeated.
        for (std::size_t i = firstEdge ? 0 : 1; i < positions.size(); ++i) {
            const auto p = static_cast<std::size_t>(positions[i]);
            grid.push_back(CGridVal::FromCode(boundary.positions[p].bits | patch.Points.size()));
            patch.Points.push_back(boundary.Point(p));
        }
        firstEdge = false;
        (side.forward ? edge.PatchForward : edge.PatchReverse) = index;
        patch.SideEdges[side.code].push_back(e);
    }
}
