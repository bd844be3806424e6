/*
 * Triangulates the vertex ring of one grid cell and writes the triangles as 16-bit codes to be
 * replayed over that ring. Polygons is a stack of index lists into Ring: flagged crossings are
 * joined in pairs by bands, which cut the polygons apart, and FillPolygons turns what is left into
 * triangles. Where a new chord joins two classes, the ring may gain split vertices, kept in Insets
 * and EdgeSplits. Encode then peels the triangles off the ring's Next links one at a time. When
 * the indices run out or a triangle cannot be peeled, a fan over the entry ring replaces
 * everything.
 */
#include "Machining/StockModel/StockCellTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityDatabase.h"
#include "Machining/StockModel/StockTriangleCode.h"

namespace {
// Codes carry 12-bit indices; the class splits need four more vertices each.
constexpr std::size_t kMaxRingVertices = 4094;
// Indices start at 0, so a ring may hold one vertex more than the highest index a code can carry.
constexpr std::size_t kCodedVertices = StockTriangleCode::kMaxCodedIndex + 1;
// The flattest-triangle search over every chord costs the cube of the
// polygon's size; past this size (thousands of samples on a cell's sides
// would stall a redraw for minutes) only the ears at each position are
// weighed, which costs its square.
constexpr std::size_t kFullSearchVertices = 256;

double Dot(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The remainder of a negative number is negative in C++, hence the second step: Wrap(-1, 5) gives
// 4. m must not be 0.
std::int32_t Wrap(std::int64_t i, std::size_t m)
{
    const auto n = static_cast<std::int64_t>(m);
    return static_cast<std::int32_t>(((i % n) + n) % n);
}
}  // namespace

CStockCellTriangulator::CStockCellTriangulator(const SStockCell& cell, const CStockModel& model,
                                               const std::int32_t* pointOfNode,
                                               StockRingVertices* lender)
    : Ring(lender)
{
    BuildCellRing(Ring, cell, model, pointOfNode);
    Triangulate();
}

// Neither builds a ring nor triangulates; Ring has to be filled before Triangulate can produce
// codes.
CStockCellTriangulator::CStockCellTriangulator(StockRingVertices* lender) : Ring(lender) {}

// The answers are positions within the polygon, in ascending order, not ring indices. They go
// stale as soon as the polygon is cut or loses an entry, so callers collect them again.
TArray<std::int32_t> CStockCellTriangulator::CrossingPositions(const Polygon& polygon) const
{
    TArray<std::int32_t> positions;
    for (std::size_t i = 0; i < polygon.size(); ++i)
        if (Ring[static_cast<std::size_t>(polygon[i])].CrossingOut)
            positions.push_back(static_cast<std::int32_t>(i));
    return positions;
}

void CStockCellTriangulator::Triangulate()
{
    Codes.clear();
    Insets.clear();
    Triangles.clear();
    EdgeSplits.clear();
    Polygons.clear();
    m_overflow = m_wideFan = false;
    const std::size_t n = Ring.Size();
    // Class splits append vertices to the ring, so the entry size is kept for relinking and for
    // the fan.
    RingCount = static_cast<std::int32_t>(n);
    if (n < 3)
        return;
    if (n > kMaxRingVertices) {
        EncodeWideFan();
        return;
    }
    Polygon all;
    for (std::size_t i = 0; i < n; ++i)
        all.push_back(static_cast<std::int32_t>(i));
    Polygons.push_back(std::move(all));
    SplitAtCrossings();
    Polygons.clear();
    if (m_overflow) {
        EncodeWideFan();
        return;
    }
    Encode();
    // Encode removes each triangle it has written. One left over never became an ear of the
    // remaining ring, and the codes written so far would leave a hole in its place.
    if (!Triangles.empty())
        EncodeWideFan();
}

// A cell whose triangles the codes cannot carry would be a hole in the
// stock; the fan over its entry ring covers it (the ring is convex in XY, so
// no fan triangle turns over) and every replay reads it.
void CStockCellTriangulator::EncodeWideFan()
{
    const auto n = static_cast<std::uint32_t>(RingCount);
    Ring.Relink(static_cast<std::size_t>(RingCount));
    Triangles.clear();
    EdgeSplits.clear();
    Insets.clear();
    // The count takes two words, low half first, because it may exceed 16 bits: 70000 vertices are
    // stored as 4464 and 1. The assignment also discards codes that Encode had already written.
    Codes.assign({StockTriangleCode::kWideFan, static_cast<std::uint16_t>(n & 0xFFFF),
                  static_cast<std::uint16_t>(n >> 16)});
    m_wideFan = true;
    CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadDatabase())
        .AppendText("Stock cell of ")
        .AppendInt(static_cast<std::int32_t>(n))
        .AppendText(" ring vertices drawn as a fan.");
}

void CStockCellTriangulator::SplitAtCrossings()
{
    // Every pass joins two crossings and adds at most one: the passes end.
    for (;;) {
        if (m_overflow || Polygons.empty())
            return;
        // This reference lasts for one pass only: joining a pair pushes onto Polygons, which may
        // move its elements.
        const Polygon& p = Polygons[0];
        const std::size_t m = p.size();
        const TArray<std::int32_t> crossings = CrossingPositions(p);
        TArray<std::int32_t> borders;
        for (const std::int32_t i : crossings)
            if (ClassOf(p[i]) != ClassOf(p[Wrap(i + 1, m)]))
                borders.push_back(i);
        // With fewer than two class borders left no band can run between borders, so the remaining
        // crossings are handled regardless of class. That call also fills polygon 0, which ends
        // the work.
        if (borders.size() < 2 || m < 3) {
            ProcessCrossings(crossings, 0);
            return;
        }
        JoinCrossingPair(0, borders, ChooseCrossingPair(borders, p), true, false);
    }
}

// Closes the band between crossing k and the next one, cyclically. In an eight-entry polygon with
// crossings at 1 and 5, entries 2 to 5 are cut off as a new polygon, the band covers 1, 2, 5, 6,
// and 0, 1, 6, 7 remain. The polygon at row must be the last on the stack, so that the cut piece
// lands at row + 1.
void CStockCellTriangulator::JoinCrossingPair(std::size_t row,
                                              const TArray<std::int32_t>& crossings, std::int32_t k,
                                              bool classTest, bool fillNewPolygon)
{
    const std::size_t m = Polygons[row].size();
    const std::int32_t i1 = crossings[static_cast<std::size_t>(k)];
    const std::int32_t i2 = crossings[(static_cast<std::size_t>(k) + 1) % crossings.size()];
    const std::int32_t i1n = Wrap(i1 + 1, m), i2n = Wrap(i2 + 1, m);
    // Both crossings meet in one vertex here: nothing is cut off, the band shrinks to a triangle
    // and only that vertex leaves the polygon.
    const bool adjacent = i1n == i2;
    {
        const Polygon& p = Polygons[row];
        Ring[p[i1]].CrossingOut = 0;
        Ring[p[i2]].CrossingOut = 0;
        Ring[p[i1n]].CrossingIn = 0;
        Ring[p[i2n]].CrossingIn = 0;
    }
    const auto [pos, split] = SplitPolygon(row, i1n, i2, false);
    if (split) {
        if (fillNewPolygon) {
            FillPolygons(row + 1);
        } else {
            const TArray<std::int32_t> inner = CrossingPositions(Polygons[row + 1]);
            ProcessCrossings(inner, row + 1);
        }
    }
    // Fetched only now, since the split and the filling above push onto Polygons and may move its
    // elements. The filling has also removed everything above row.
    Polygon& q = Polygons[row];
    const std::size_t mq = q.size();
    if (mq < 3)
        return;
    const std::int32_t j = adjacent ? pos : Wrap(pos + 1, mq);
    const std::int32_t prev = Wrap(pos - 1, mq), jn = Wrap(j + 1, mq);
    EmitBand(q[prev], q[pos], q[j], q[jn]);
    const std::int32_t before = q[prev];
    if (adjacent) {
        q.erase(q.begin() + pos);
    } else {
        const std::int32_t second = Wrap(pos + 1, mq);
        // The higher position goes first, so that the lower one stays valid even when the pair
        // wraps round the end of the list.
        q.erase(q.begin() + std::max(pos, second));
        q.erase(q.begin() + std::min(pos, second));
    }
    if (!classTest || q.size() < 2)
        return;
    // The erasing may have shifted the band's first vertex, so it is looked up again. The edge
    // that now follows it is the band's outer chord; if its ends differ in class, it needs a
    // crossing of its own.
    const auto f = static_cast<std::int32_t>(std::find(q.begin(), q.end(), before) - q.begin());
    if (ClassOf(q[f]) != ClassOf(q[Wrap(f + 1, q.size())]))
        InsertClassSplit(f);
}

void CStockCellTriangulator::ProcessCrossings(TArray<std::int32_t> crossings, std::size_t row)
{
    std::int32_t k = ChooseCrossingPair(crossings, Polygons[row]);
    // Each pass clears two crossing flags and, without the class test, sets none, so the loop
    // ends. FillPolygons has emptied the stack above row by then, which makes the last polygon the
    // one at row.
    while (k != -1 && !m_overflow && Polygons[row].size() >= 3) {
        JoinCrossingPair(row, crossings, k, false, true);
        crossings = CrossingPositions(Polygons.back());
        k = ChooseCrossingPair(crossings, Polygons[row]);
    }
    if (!crossings.empty())
        CutSingleCrossing(row);
    // A polygon of two entries has nothing to fill; filling drops it, and
    // with it any polygon the cut left above it.
    FillPolygons(row);
}

// Answers k for the pair of crossings k and k + 1, where the last pairs with the first, or -1 when
// there is no pair. An empty v1n counts first, then sides not shared by v1n and v2, then the lower
// crease metric; ties keep the earlier pair.
std::int32_t CStockCellTriangulator::ChooseCrossingPair(const TArray<std::int32_t>& crossings,
                                                        const Polygon& p) const
{
    if (crossings.size() <= 1)
        return -1;
    if (crossings.size() == 2)
        return 0;
    const std::size_t m = p.size();
    struct SChoice
    {
        double metric;
        bool empty;
        bool unshared;
    };
    const auto measure = [&](std::size_t k) {
        const std::int32_t i1 = crossings[k], i2 = crossings[(k + 1) % crossings.size()];
        const std::int32_t i1n = Wrap(i1 + 1, m), i2n = Wrap(i2 + 1, m);
        const SStockRingVertex& v1 = Ring[p[i1]];
        const SStockRingVertex& v1n = Ring[p[i1n]];
        const SStockRingVertex& v2 = Ring[p[i2]];
        const SStockRingVertex& v2n = Ring[p[i2n]];
        // The metric is summed over the two chords that the band would add to the polygons, v2n to
        // v1 and v1n to v2.
        return SChoice{SStockRingVertex::CreaseMetric(v2n, v1) +
                           SStockRingVertex::CreaseMetric(v1n, v2),
                       v1n.IsEmpty(), (v1n.SideMask & v2.SideMask) == 0};
    };
    std::int32_t best = 0;
    SChoice chosen = measure(0);
    for (std::size_t k = 1; k < crossings.size(); ++k) {
        const SChoice c = measure(k);
        bool better;
        if (c.empty != chosen.empty)
            better = c.empty;
        else if (c.unshared != chosen.unshared)
            better = c.unshared;
        else
            better = c.metric < chosen.metric;
        if (better) {
            best = static_cast<std::int32_t>(k);
            chosen = c;
        }
    }
    return best;
}

// Moves entries s to e, both included and wrapping, to a new polygon at the back. The old one
// keeps both ends, or only e with drop. For six entries, s = 4 and e = 1, the cut is 4, 5, 0, 1
// and 1, 2, 3, 4 stay. The answer holds the new position of s, -1 if dropped, and whether anything
// was cut; neighbouring ends cut nothing.
std::pair<std::int32_t, bool> CStockCellTriangulator::SplitPolygon(std::size_t row, std::int32_t s,
                                                                   std::int32_t e, bool drop)
{
    const std::size_t m = Polygons[row].size();
    if (s == e || e == Wrap(s + 1, m))
        return {s, false};
    Polygon cut;
    for (std::int32_t i = s;; i = Wrap(i + 1, m)) {
        cut.push_back(Polygons[row][i]);
        if (i == e)
            break;
    }
    const std::size_t span = static_cast<std::size_t>(Wrap(e - s, m));
    Polygon kept;
    std::int32_t position = -1;
    for (std::size_t i = 0; i < m; ++i) {
        const auto offset = static_cast<std::size_t>(Wrap(static_cast<std::int32_t>(i) - s, m));
        const bool between = offset > 0 && offset < span;
        if (between || (drop && offset == 0))
            continue;
        if (offset == 0)
            position = static_cast<std::int32_t>(kept.size());
        kept.push_back(Polygons[row][i]);
    }
    Polygons[row] = std::move(kept);
    Polygons.push_back(std::move(cut));
    return {position, true};
}

void CStockCellTriangulator::EmitBand(std::int32_t a, std::int32_t b, std::int32_t c,
                                      std::int32_t d)
{
    const SStockRingVertex &va = Ring[a], &vb = Ring[b], &vc = Ring[c], &vd = Ring[d];
    // Both branches divide the band along b-d into the same triangles with the same winding. What
    // differs is their order and their middle vertex, b in the first branch and d in the second, a
    // rotation that Encode preserves in its flags.
    const bool first =
        va.IsEmpty() == vb.IsEmpty() ? std::min(vb.Z, vc.Z) < std::min(va.Z, vd.Z) : vb.IsEmpty();
    if (first) {
        if (a != d)
            AddTriangle(a, b, d, true);
        if (b != c)
            AddTriangle(d, b, c, true);
    } else {
        if (b != c)
            AddTriangle(c, d, b, true);
        if (a != d)
            AddTriangle(b, d, a, true);
    }
}

// Splits the chord from position f to the next, whose ends differ in class, at a point where the
// class changes. The point comes from another border of the polygon with the classes in opposite
// order. If there is none, the chord is flagged as an ordinary crossing for a later pass.
void CStockCellTriangulator::InsertClassSplit(std::int32_t f)
{
    Polygon& p = Polygons[0];
    const std::size_t m = p.size();
    const std::int32_t a = p[f], b = p[Wrap(f + 1, m)];
    const Cxyz<double> pa = Ring[a].Position();
    const Cxyz<double> e = Ring[b].Position() - pa;
    bool found = false;
    double bestJ = 0, bestK = 0;
    std::int32_t bestV = -1, bestU = -1;
    const auto outside = [](double j) { return j < 0 ? -j : j > 1 ? j - 1 : 0.0; };
    for (std::size_t v = 0; v < m; ++v) {
        if (static_cast<std::int32_t>(v) == f)
            continue;
        const std::int32_t pv = p[v], pu = p[Wrap(static_cast<std::int32_t>(v) + 1, m)];
        if (ClassOf(pv) != ClassOf(b) || ClassOf(pu) != ClassOf(a))
            continue;
        // Where the tangent planes at the border's other crossing meet the
        // chord, as parameters along it.
        const Cxyz<double> nv = UnpackNormal(Ring[pv].Attribute);
        const Cxyz<double> nu = UnpackNormal(Ring[pu].Attribute);
        const double ev = Dot(e, nv), eu = Dot(e, nu);
        // A chord parallel to a tangent plane never meets it; the parameter then defaults to the
        // chord's end of the same class, 1 for b and 0 for a.
        double d = ev == 0 ? 1 : Dot(Ring[pv].Position() - pa, nv) / ev;
        double i = eu == 0 ? 0 : Dot(Ring[pu].Position() - pa, nu) / eu;
        // An uncut vertex's plane is not used; the other plane alone decides and the gap k becomes
        // 0. Otherwise parameters 0.4 and 0.6 give j = 0.5 and k = 0.2.
        if (ClassOf(pv) == kUncutStockClass)
            d = i;
        else if (ClassOf(pu) != kUncutStockClass)
            i = d;
        const double j = i != d ? (i + d) * 0.5 : d;
        const double k = std::abs(d - i);
        // Either advantage is enough to replace the kept candidate: lying less far outside the
        // chord, or having two planes that agree more closely.
        if (!found || outside(j) < outside(bestJ) || k < bestK) {
            found = true;
            bestJ = j;
            bestK = k;
            bestV = pv;
            bestU = pu;
        }
    }
    if (!found) {
        Ring[a].CrossingOut = 1;
        Ring[b].CrossingIn = 1;
        return;
    }
    // Checked before anything is changed. The overflow flag stops the later passes and makes
    // Triangulate fall back to the fan.
    if (Ring.Size() + 4 > kCodedVertices) {
        m_overflow = true;
        return;
    }
    const double t = std::clamp(bestJ, 0.0, 1.0);
    const Cxyz<double> x = pa + e * t;
    SStockRingVertex split;
    split.X = static_cast<float>(x.x);
    split.Y = static_cast<float>(x.y);
    split.Z = static_cast<float>(x.z);
    if (ClassOf(bestV) == kUncutStockClass)
        split.Z = Ring[bestV].Z;
    if (ClassOf(bestU) == kUncutStockClass)
        split.Z = Ring[bestU].Z;
    split.SideMask = 0;
    split.PointIndex = -1;
    split.Next = -1;
    // Both vertices stand at the same place. The first carries the attribute of a's class and the
    // second that of b's, so the class changes across an edge without length, which is flagged as
    // the new crossing.
    SStockRingVertex first = split, second = split;
    first.Attribute = Ring[bestU].Attribute;
    first.CrossingOut = 1;
    first.CrossingIn = 0;
    second.Attribute = Ring[bestV].Attribute;
    second.CrossingOut = 0;
    second.CrossingIn = 1;
    Insets.push_back(first);
    Insets.push_back(second);
    EdgeSplits.push_back({a, b});
    const auto n = static_cast<std::int32_t>(Ring.Size());
    ApplyEdgeSplit(Ring, a, b, Insets.data(), static_cast<std::int32_t>(Insets.size()) - 2);
    // These indices rely on ApplyEdgeSplit appending four vertices in this order: in a ring of 20
    // they are 20 to 23.
    const std::int32_t a2 = n, b2 = n + 1, pp = n + 2, qq = n + 3;
    p[f] = a2;
    p[Wrap(f + 1, m)] = b2;
    // Left unwrapped on purpose: when f is the last entry, the pair goes to the end of the list
    // and b2 stands at position 0, which still gives the cyclic order a2, pp, qq, b2.
    const std::int32_t at = f + 1;
    p.insert(p.begin() + at, {pp, qq});
    RepointTriangles(a, b, a2, b2);
}

// Only triangles touching a or b can be affected. Starting from the directed edge (b, a), the
// search moves from triangle to triangle across shared edges, and whatever it does not reach is
// switched to a2 and b2, as the polygon was.
void CStockCellTriangulator::RepointTriangles(std::int32_t a, std::int32_t b, std::int32_t a2,
                                              std::int32_t b2)
{
    TArray<std::size_t> open;
    for (std::size_t t = 0; t < Triangles.size(); ++t) {
        const STriangleRecord& r = Triangles[t];
        if (r.V0 == a || r.V1 == a || r.V2 == a || r.V0 == b || r.V1 == b || r.V2 == b)
            open.push_back(t);
    }
    struct SHalfEdge
    {
        std::int32_t x, y;
    };
    TArray<SHalfEdge> edges{{b, a}};
    // The triangles reached across (b, a) lie on the far side of the chord
    // and keep a and b; the rest move to the copies.
    bool matched = true;
    while (!open.empty() && matched) {
        matched = false;
        for (std::size_t ti = 0; ti < open.size() && !matched; ++ti) {
            const STriangleRecord& r = Triangles[open[ti]];
            const std::int32_t v[3] = {r.V0, r.V1, r.V2};
            for (std::size_t ei = 0; ei < edges.size() && !matched; ++ei)
                for (int s = 0; s < 3; ++s) {
                    if (v[s] != edges[ei].x || v[(s + 1) % 3] != edges[ei].y)
                        continue;
                    edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(ei));
                    // A neighbour runs along a shared edge in the opposite direction, so the other
                    // two edges are stored reversed: from (b, a, c) the search goes on with (c, a)
                    // and (b, c).
                    edges.push_back({v[(s + 2) % 3], v[(s + 1) % 3]});
                    edges.push_back({v[s], v[(s + 2) % 3]});
                    open.erase(open.begin() + static_cast<std::ptrdiff_t>(ti));
                    matched = true;
                    break;
                }
        }
    }
    for (const std::size_t t : open) {
        STriangleRecord& r = Triangles[t];
        for (std::int32_t* v : {&r.V0, &r.V1, &r.V2}) {
            if (*v == a)
                *v = a2;
            else if (*v == b)
                *v = b2;
        }
    }
}

// Handles a crossing left without a partner by cutting a chord from each of its ends to a suitable
// vertex opposite. This leaves up to three polygons from row upwards, all without this crossing,
// for FillPolygons.
void CStockCellTriangulator::CutSingleCrossing(std::size_t row)
{
    Polygon& p = Polygons[row];
    const std::size_t m = p.size();
    std::int32_t a = -1;
    for (std::size_t i = 0; i < m; ++i)
        if (Ring[p[i]].CrossingOut) {
            a = static_cast<std::int32_t>(i);
            break;
        }
    if (a < 0)
        return;
    const std::int32_t an = Wrap(a + 1, m);
    Ring[p[a]].CrossingOut = 0;
    Ring[p[an]].CrossingIn = 0;
    // The position nearest the tangent plane of P[from] whose sides share
    // none with it, among count positions walked from start (backwards when
    // step is -1); the first on ties.
    const auto nearest = [&](const Polygon& q, std::int32_t from, std::int32_t start,
                             std::int32_t count, std::int32_t step) {
        const SStockRingVertex& origin = Ring[q[from]];
        const Cxyz<double> n = UnpackNormal(origin.Attribute);
        std::int32_t best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::int32_t s = 0, i = start; s < count; ++s, i = Wrap(i + step, q.size())) {
            const SStockRingVertex& v = Ring[q[i]];
            // A chord between two vertices of the same side would run along that side. Split
            // vertices have a mask of 0 and are never excluded.
            if (v.SideMask & origin.SideMask)
                continue;
            const double distance = std::abs(Dot(n, v.Position() - origin.Position()));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    };
    // The m - 2 positions walked backwards from a - 1 are all except the crossing's own two ends.
    const std::int32_t other = nearest(p, a, Wrap(a - 1, m), static_cast<std::int32_t>(m) - 2, -1);
    if (other < 0)
        return;
    const std::int32_t d = SplitPolygon(row, other, a, false).first;
    const Polygon& q = Polygons[row];
    const std::size_t mq = q.size();
    // In the kept polygon the chosen vertex is at d, the crossing's start at d + 1 and its end at
    // d + 2. The second search covers the mq - 3 entries beyond them.
    const std::int32_t e = Wrap(d + 2, mq);
    const std::int32_t count = Wrap(d - 1 - (e + 1) + 1, mq);
    if (mq < 4 || count <= 0)
        return;
    const std::int32_t third = nearest(q, e, Wrap(e + 1, mq), count, 1);
    if (third >= 0)
        SplitPolygon(row, e, third, false);
}

// Empties the stack down to and including row, leaving lower polygons alone. Each triangle either
// removes an entry or divides the polygon into two smaller ones, so the loop ends.
void CStockCellTriangulator::FillPolygons(std::size_t row)
{
    while (Polygons.size() > row) {
        Polygon& p = Polygons.back();
        const std::size_t m = p.size();
        if (m >= 5) {
            double bestW = -1;
            std::int32_t bestI = -1, bestD = -1;
            for (std::size_t ii = 0; ii < m; ++ii) {
                const auto i = static_cast<std::int32_t>(ii);
                const std::int32_t in = Wrap(i + 1, m), before = Wrap(i - 1, m);
                const std::uint16_t si = Ring[p[i]].SideMask, sn = Ring[p[in]].SideMask;
                const bool full = m <= kFullSearchVertices;
                // Offset 2 and offset m - 1 are the two ears at this position; a large polygon
                // steps straight from one to the other.
                for (std::size_t off = 2; off < m; off = full || off == m - 1 ? off + 1 : m - 1) {
                    const std::int32_t d = Wrap(i + static_cast<std::int32_t>(off), m);
                    const std::uint16_t sd = Ring[p[d]].SideMask;
                    // An inner chord between vertices of one side would lie along that side.
                    // Offset 2 is exempt because in and d are then neighbours already; the next
                    // test exempts the entry before i likewise.
                    if ((sn & sd) && off != 2)
                        continue;
                    if ((sd & si) && d != before)
                        continue;
                    if (si & sn & sd)
                        continue;
                    const Cxyz<double> pd = Ring[p[d]].Position();
                    const Cxyz<double> u = Ring[p[in]].Position() - pd;
                    const Cxyz<double> v = Ring[p[i]].Position() - pd;
                    const Cxyz<double> normal{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z,
                                              u.x * v.y - u.y * v.x};
                    const double length = std::sqrt(Dot(normal, normal));
                    // The normal's Z share is 1 for a flat triangle running clockwise seen from
                    // above, about 0.71 at 45 degrees and negative when turned over. A triangle
                    // without area has a zero normal and scores 0.
                    const double w = length == 0 ? normal.z : normal.z / length;
                    if (bestW == -1 || w > bestW) {
                        bestW = w;
                        bestI = i;
                        bestD = d;
                    }
                }
            }
            // Every candidate excluded by the side rules: an ear keeps the
            // filling going instead of looping on the polygon.
            if (bestI < 0) {
                bestI = 0;
                bestD = 2;
            }
            const std::int32_t in = Wrap(bestI + 1, m);
            AddTriangle(p[bestI], p[in], p[bestD], false);
            if (bestD == Wrap(bestI + 2, m))
                p.erase(p.begin() + in);
            else if (bestD == Wrap(bestI - 1, m))
                p.erase(p.begin() + bestI);
            else
                SplitPolygon(Polygons.size() - 1, in, bestD, true);
            continue;
        }
        if (m == 4) {
            if (SStockRingVertex::QuadDiagonalMetric(Ring[p[0]], Ring[p[1]], Ring[p[2]],
                                                     Ring[p[3]]) >= 0) {
                AddTriangle(p[1], p[2], p[3], false);
                AddTriangle(p[1], p[3], p[0], false);
            } else {
                AddTriangle(p[0], p[1], p[2], false);
                AddTriangle(p[0], p[2], p[3], false);
            }
        } else if (m == 3) {
            AddTriangle(p[0], p[1], p[2], false);
        }
        Polygons.pop_back();
    }
}

void CStockCellTriangulator::Encode()
{
    using namespace StockTriangleCode;
    // The splits come first and in the order they were made, because the triangles, and later
    // splits too, may name vertices that an earlier split appended.
    for (const SEdgeSplit& split : EdgeSplits) {
        Codes.push_back(static_cast<std::uint16_t>(kPairCode | split.A));
        Codes.push_back(static_cast<std::uint16_t>(split.B));
    }
    const auto next = [this](std::int32_t v) -> std::int32_t& { return Ring[v].Next; };
    for (bool found = true; found && !Triangles.empty();) {
        found = false;
        // Every peeled triangle changes the links and may turn one passed over before into an ear,
        // so the scan starts again from the end after each.
        for (std::size_t t = Triangles.size(); t-- > 0;) {
            const STriangleRecord r = Triangles[t];
            std::uint16_t code;
            // A triangle can be written when two of its edges are current links. The code holds
            // the ear's first vertex, whose next two links give the others, and the flags tell the
            // rotation. For (5, 6, 7) linked 5 to 6 to 7, it stores 5 with kClassFromNext and
            // links 5 to 7.
            if (next(r.V0) == r.V1 && next(r.V1) == r.V2) {
                code = static_cast<std::uint16_t>(r.V0 | kClassFromNext);
                next(r.V0) = r.V2;
            } else if (next(r.V0) == r.V1 && next(r.V2) == r.V0) {
                code = static_cast<std::uint16_t>(r.V2 | kClassFromNextNext);
                next(r.V2) = r.V1;
            } else if (next(r.V0) != r.V1 && next(r.V1) == r.V2 && next(r.V2) == r.V0) {
                code = static_cast<std::uint16_t>(r.V1);
                next(r.V1) = r.V0;
            } else {
                continue;
            }
            if (r.Band)
                code |= kBand;
            Codes.push_back(code);
            Triangles.erase(Triangles.begin() + static_cast<std::ptrdiff_t>(t));
            found = true;
            break;
        }
    }
    // The peeling has used up the links. ReplayCell copies this ring and replays the codes over
    // it, so it must be linked as on entry again.
    Ring.Relink(static_cast<std::size_t>(RingCount));
}
