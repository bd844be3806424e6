/*
 * Turns one pocket's point loops into a finished diagram by trying the plain points first and then
 * up to six perturbed variants. An attempt checks the input, codes the loops as rings of line and
 * point sites, links several loops into one boundary, adds a ray at each boundary vertex and then
 * lets the event loop grow the edges. The steps share one VoiDiagram and must run in that order,
 * and a failed attempt leaves it half built, so it is reset before the next. Bad input throws out
 * of the whole call, while a failed construction comes back as false and leads to the next
 * variant.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Voronoi/VoronoiFunctions.h"

// One pocket's diagram from its loops, retried with the loop points pushed
// into the region by small deterministic amounts when an attempt fails: the
// construction is numerically delicate on collinear, co-circular and
// touching features.

namespace {

constexpr const char* kSourceFile = "voronoi\\VoronoiFunctions";
constexpr int kBadInputLine = 2210;
constexpr std::uint64_t kMarkedFlags = 0x40000000;

// The index is checked before the array is read, and z is dropped because the diagram is planar.
// The coordinates are widened to double here, so the later arithmetic does not add float rounding
// of its own.
Cxy<double> PointOf(const FMsArray& points, FGridC& grid, std::uint64_t position)
{
    const std::uint64_t index = GetGridPoint(grid, position).PointIndex();
    if (index >= points.PointCount())
        ThrowSourceLocationException(kSourceFile, kBadInputLine, kMsgBadInputData);
    const Cxyz<float> p = points.Point(index);
    return {p.x, p.y};
}

bool IsMarked(FGridC& grid, std::uint64_t position)
{
    // The whole flag part is compared, so a point carrying this bit together with another flag
    // does not count as marked.
    return GetGridPoint(grid, position).FlagPart() == kMarkedFlags;
}

std::int32_t FloatBits(double value)
{
    const float f = static_cast<float>(value);
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

Cxy<double> LeftNormal(const Cxy<double>& d)
{
    // A zero vector is divided by 1 and comes back as zero, which keeps NaN out of the ray
    // directions.
    double l = Length(d);
    if (l == 0)
        l = 1;
    return RotatedLeft(d) / l;
}

void WarnWithPerturbation(const char* text, double perturbation)
{
    CLogFilePtr(kLogWarning, GetThreadLogContext()).AppendText(text).AppendDouble(perturbation);
}

// Every point read is in the array and finite, and every loop closed with at
// least two positions; raised before any attempt, so that no retry repeats it.
void CheckInput(const FMsArray& points, const std::vector<FGridC>& loops)
{
    for (FGridC grid : loops)
        for (std::uint64_t c = 0; c < grid.count; ++c) {
            const std::uint64_t index = GetGridPoint(grid, c).PointIndex();
            if (index >= points.PointCount())
                ThrowSourceLocationException(kSourceFile, kBadInputLine, kMsgBadInputData);
            const Cxyz<float> p = points.Point(index);
            // z is tested as well, although the diagram ignores it, because MinimumFeatureDistance
            // measures in three dimensions and sorts and compares these values.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                ThrowSourceLocationException(kSourceFile, kBadInputLine, kMsgBadInputData);
        }
}

// Fewer than three distinct points leave no region to build a diagram of.
bool HasThreeDistinctPoints(const FMsArray& points, FGridC grid)
{
    // The last position of a loop repeats the first, so a triangle takes four positions. The scan
    // below leaves that closing position out.
    if (grid.count < 4)
        return false;
    std::vector<Cxy<double>> seen;
    for (std::uint64_t c = 0; c + 1 < grid.count && seen.size() < 3; ++c) {
        const Cxy<double> p = PointOf(points, grid, c);
        // Points count as equal on exact coordinates, not on their index, so two array entries at
        // the same place are one point. The scan stops as soon as three are found.
        if (std::none_of(seen.begin(), seen.end(),
                         [&p](const Cxy<double>& q) { return q.x == p.x && q.y == p.y; }))
            seen.push_back(p);
    }
    return seen.size() >= 3;
}

// Returns false after logging which stage failed, and lets exceptions pass to BuildVoronoiDiagram.
// The diagram is expected to be empty on entry, since vertices and edges are added to what it
// holds.
bool AttemptBuild(VoiDiagram& diagram, const FMsArray& points, const std::vector<FGridC>& loops,
                  double perturbation)
{
    diagram.Perturbation = perturbation;
    diagram.LoopCount = static_cast<std::int32_t>(loops.size());
    diagram.Loops.resize(loops.size() + 1);

    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool first = true;
    for (FGridC grid : loops)
        for (std::uint64_t c = 0; c < grid.count; ++c) {
            const Cxy<double> p = PointOf(points, grid, c);
            // The first point seeds the box. Starting from the zeros instead would stretch it to
            // the origin and make Span too large for a pocket far away from it.
            if (first) {
                xmin = xmax = p.x;
                ymin = ymax = p.y;
                first = false;
            }
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    // Span is the perimeter of the bounding box, 14 for a box of 3 by 4. IntersectBisectors uses
    // it as the upper limit for clearances, so it has to be set before any edge is built.
    diagram.Span = 2 * ((xmax - xmin) + (ymax - ymin));

    for (std::size_t j = 0; j < loops.size(); ++j)
        CodeBoundaryLoop(diagram.Loops[j], points, loops[j], j > 0, diagram.ParallelDistance,
                         perturbation);

    if (diagram.LoopCount == 1) {
        diagram.StartVertex = diagram.Loops[0].StartEdge->StartVertex();
    } else if (!LinkBoundaries(diagram)) {
        WarnWithPerturbation("Failed link boundaries, perturb: ", perturbation);
        return false;
    }

    const std::size_t bound = diagram.WalkBound();
    VoiBVertex* v = diagram.StartVertex;
    // Walks the linked boundary once and adds a ray at each vertex. The step count ends the walk
    // if the links run into a cycle that never returns to StartVertex.
    for (std::size_t step = 0;; ++step) {
        if (!v || !v->Outgoing() || step > bound)
            ThrowVoronoiFailure(kBadInputLine);
        diagram.AddRay(v);
        v = v->Outgoing()->EndVertex();
        if (v == diagram.StartVertex)
            break;
    }

    if (!BuildDiagramEdges(diagram)) {
        WarnWithPerturbation("Failed incrementally build, perturb: ", perturbation);
        return false;
    }
    // The links between loops are needed so that the event loop sees a single closed boundary.
    // They are taken out before bottlenecks are looked for.
    if (diagram.LoopCount > 1)
        UnlinkBoundaries(diagram);
    if (!DetectBottlenecks(diagram)) {
        WarnWithPerturbation("Failed detect bottlenecks, perturb: ", perturbation);
        return false;
    }
    SplitAtBottlenecks(diagram);
    return true;
}

}  // namespace

Cxy<double> PerturbedLoopPoint(const FMsArray& points, FGridC& grid, std::uint64_t position,
                               double perturbation)
{
    const Cxy<double> point = PointOf(points, grid, position);
    const std::uint64_t count = grid.count;
    // Position 0 and the last position are the same point, so both are treated as the last one and
    // move alike; otherwise the loop would open. The sign selects which half moves: with five
    // positions a positive perturbation moves 2 and 4, and 0 with 4, while a negative one moves 1
    // and 3.
    std::uint64_t a = position == 0 ? count - 1 : position;
    if (perturbation == 0 || (perturbation > 0) == (a % 2 == 1) || count < 3)
        return point;
    const Cxy<double> prev = PointOf(points, grid, a - 1);
    // The neighbour after the last position is 1, not 0, because 0 is the point itself.
    const Cxy<double> next = PointOf(points, grid, a + 1 == count ? 1 : a + 1);
    const double l = prev.x - next.x;
    const double m = next.y - prev.y;
    // A repeatable fraction is drawn from the bits of the chord and the perturbation, so equal
    // input gives an equal shift. Unsigned subtraction may wrap without harm. Each term lies in 0
    // to 1 in steps of 5e-5, and the sum is folded back below 1: remainders 15000 and 10000 give
    // 0.75 + 0.5 = 1.25, hence 0.25.
    const std::uint32_t u = static_cast<std::uint32_t>(FloatBits(l - m));
    const std::uint32_t v = static_cast<std::uint32_t>(FloatBits(m + perturbation));
    double f = ((u - 10760939u) & 0x7FFFFFFu) % 20000 * 5e-5 +
               ((v - 10760939u) & 0x7FFFFFFu) % 20000 * 5e-5;
    f -= std::floor(f);
    // This is the chord from prev to next turned right. CodeBoundaryLoop walks the positions
    // backwards, so it points to the left of that walk, the side on which the clearances are
    // measured. The shift stays below the size of the perturbation.
    const Cxy<double> dir{m, l};
    double len = Length(dir);
    if (len == 0)
        len = 1;
    return point + dir * (std::fabs(perturbation) * f / len);
}

// Builds the ring from the last position down to 0. In each pass p is the vertex behind, r the
// current one and s the point ahead. The first pass just creates the starting vertex, and the pass
// for position 0 reuses it, so the ring closes on the same object.
void CodeBoundaryLoop(VoiBLoop& loop, const FMsArray& points, FGridC grid, bool isIsland,
                      double parallelDistance, double perturbation)
{
    loop.IsIsland = isIsland;
    loop.StartEdge = nullptr;
    const double tol = 1 / parallelDistance;
    const std::uint64_t count = grid.count;
    if (count < 2)
        return;
    VoiBVertex* firstVertex = nullptr;
    VoiBVertex* p = nullptr;
    for (std::uint64_t c = count - 1;; --c) {
        VoiBVertex* r =
            c > 0 ? loop.AddVertex(PerturbedLoopPoint(points, grid, c, perturbation)) : firstVertex;
        if (c == count - 1) {
            firstVertex = r;
            p = r;
            if (c == 0)
                return;
            continue;
        }
        const Cxy<double> s =
            PerturbedLoopPoint(points, grid, c > 0 ? c - 1 : count - 2, perturbation);
        const Cxy<double> in = r->Position() - p->Position();
        const Cxy<double> out = s - r->Position();
        double div = std::sqrt(LengthSquared(in) * LengthSquared(out));
        if (div == 0)
            div = 1;
        // t is the sine of the turn at r, positive to the left. A segment of zero length gives t =
        // 0 and a zero dot product, so it is handled as a straight joint.
        const double t = Cross(in, out) / div;
        const bool m = IsMarked(grid, c + 1);
        // At a right turn the corner itself is the nearest boundary for a whole fan of points, so
        // it becomes a site: an arc of radius 0 between two vertices at one position. Going along
        // (1, 0) and then (0, -1) gives t = -1 and rays along (0, 1) and (1, 0), which bound the
        // fan.
        if (t < -tol) {
            VoiBVertex* q = loop.AddVertex(r->Position());
            q->Type = kVoiRayVertex;
            const Cxy<double> nIn = LeftNormal(in), nOut = LeftNormal(out);
            q->DirX = nIn.x;
            q->DirY = nIn.y;
            r->Type = kVoiRayVertex;
            r->DirX = nOut.x;
            r->DirY = nOut.y;
            loop.AddLine(p, q, m);
            // The corner is marked when both segments meeting in it are. A segment's mark sits on
            // its higher position, which for the segment after position 0 is the last one.
            VoiBEdge* site = loop.AddEdge(q, r, m && IsMarked(grid, c > 0 ? c : count - 1));
            site->IsArc = true;
            site->GeomX = r->X;
            site->GeomY = r->Y;
            site->GeomR = 0;
            site->Live = true;
            loop.StartEdge = site;
        } else if (std::fabs(t) <= tol && Dot(in, out) >= 0) {
            r->Type = kVoiRayVertex;
            Cxy<double> d = LeftNormal(in) + LeftNormal(out);
            double l = Length(d);
            if (l == 0)
                l = 1;
            r->DirX = d.x / l;
            r->DirY = d.y / l;
            loop.StartEdge = loop.AddLine(p, r, m);
        } else {
            loop.StartEdge = loop.AddLine(p, r, m);
        }
        p = r;
        if (c == 0)
            break;
    }
}

// Succeeds when the event loop closed the diagram and each edge with a bisector has both end
// vertices. Edges without a bisector are exempt.
bool BuildDiagramEdges(VoiDiagram& diagram)
{
    const bool closed = ProcessDiagramEvents(diagram);
    int unlinked = 0;
    for (const VoiEdge& e : diagram.Edges) {
        if (e.Kind == kVoiNoBisector || (e.Upper && e.Lower))
            continue;
        ++unlinked;
        if (!e.Lower)
            CLogFilePtr(kLogWarning, GetThreadLogContext()).AppendText("Tail unlinked!!!");
    }
    if (!closed || unlinked != 0)
        CLogFilePtr(kLogWarning, GetThreadLogContext())
            .AppendText("Un-linked edges were found in voidiagram ")
            .AppendInt(unlinked);
    return closed && unlinked == 0;
}

bool BuildVoronoiDiagram(VoiDiagram& diagram, const FMsArray& points,
                         const std::vector<FGridC>& loops, double perturbation)
{
    // The check stands outside the try block, so bad input reaches the caller as an exception
    // instead of being taken for a failed attempt.
    CheckInput(points, loops);
    if (loops.empty())
        return false;
    for (const FGridC& grid : loops)
        if (!HasThreeDistinctPoints(points, grid)) {
            CLogFilePtr(kLogWarning, GetThreadLogContext())
                .AppendText("Voronoi loop of fewer than three distinct points, perturb: ")
                .AppendDouble(perturbation);
            return false;
        }
    try {
        return AttemptBuild(diagram, points, loops, perturbation);
    } catch (const CExceptionSourceLocation&) {
    }
    WarnWithPerturbation("Failed voron sent exception, perturb: ", perturbation);
    return false;
}

// Estimates the smallest gap between a loop segment and a point that is not one of its ends. The
// start value is the distance of the two points lowest in x, and each segment can lower it. The
// points are sorted by x, so a segment looks at a narrow band: with m = 2 and x from 0 to 5, the
// band is -2.01 to 7.01.
double MinimumFeatureDistance(const FMsArray& points, const std::vector<FGridC>& loops)
{
    std::vector<std::uint64_t> order;
    for (FGridC grid : loops) {
        if (grid.count < 2)
            continue;
        for (std::uint64_t c = 0; c + 1 < grid.count; ++c)
            order.push_back(GetGridPoint(grid, c).PointIndex());
    }
    for (std::uint64_t index : order)
        if (index >= points.PointCount())
            ThrowSourceLocationException(kSourceFile, kBadInputLine, kMsgBadInputData);
    if (order.size() < 2)
        return 0;
    std::stable_sort(order.begin(), order.end(), [&points](std::uint64_t a, std::uint64_t b) {
        return points.Point(a).x < points.Point(b).x;
    });
    auto distance3 = [](const Cxyz<float>& a, const Cxyz<float>& b) {
        const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    double m = distance3(points.Point(order[0]), points.Point(order[1]));
    for (FGridC grid : loops) {
        if (grid.count < 2)
            continue;
        for (std::uint64_t j = 0; j + 1 < grid.count; ++j) {
            const std::uint64_t previous = j == 0 ? grid.count - 2 : j - 1;
            const Cxyz<float> p0 = points.Point(GetGridPoint(grid, previous).PointIndex());
            const Cxyz<float> p1 = points.Point(GetGridPoint(grid, j).PointIndex());
            const double g = m + 0.01;
            const double low = std::min(p0.x, p1.x) - g, high = std::max(p0.x, p1.x) + g;
            auto it = std::partition_point(order.begin(), order.end(), [&](std::uint64_t k) {
                return points.Point(k).x < low;
            });
            float best = static_cast<float>(m * m);
            for (; it != order.end() && points.Point(*it).x <= high; ++it) {
                const Cxyz<float> x = points.Point(*it);
                // Ends are recognised by coordinates, so another entry at the same place is
                // skipped too instead of giving a distance of 0.
                if ((x.x == p0.x && x.y == p0.y && x.z == p0.z) ||
                    (x.x == p1.x && x.y == p1.y && x.z == p1.z))
                    continue;
                const float dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
                const float l2 = dx * dx + dy * dy + dz * dz;
                float t = l2 > 0 ? ((x.x - p0.x) * dx + (x.y - p0.y) * dy + (x.z - p0.z) * dz) / l2
                                 : 0.0f;
                t = std::clamp(t, 0.0f, 1.0f);
                const float ex = p0.x + t * dx - x.x, ey = p0.y + t * dy - x.y,
                            ez = p0.z + t * dz - x.z;
                best = std::min(best, ex * ex + ey * ey + ez * ez);
            }
            m = std::sqrt(static_cast<double>(best));
        }
    }
    return m;
}

bool BuildVoronoiDiagramPerturbed(VoiDiagram& diagram, const FMsArray& points,
                                  const std::vector<FGridC>& loops, double tolerance)
{
    bool built = BuildVoronoiDiagram(diagram, points, loops, 0);
    if (!built) {
        // Coincident points or a point on a non-adjacent segment make the
        // feature limit 0; a floor keeps the retries from repeating the
        // unperturbed build.
        const double limit = std::max(MinimumFeatureDistance(points, loops) / 2.8284270763397217,
                                      1e-3 * std::fabs(tolerance));
        int i = 0;
        for (; i < 6 && !built; ++i) {
            // Vertices and edges of the failed attempt would otherwise be mixed with those of the
            // next.
            diagram.Reset();
            const double c = kVoronoiPerturbationCoefficients[i];
            // The limit caps the size while the sign of the coefficient is kept, because the sign
            // selects which points move. With c = -2, a tolerance of 0.01 and a limit of 0.005,
            // the attempt uses -0.005.
            const double size = std::min(std::fabs(c * tolerance), limit);
            built = BuildVoronoiDiagram(diagram, points, loops, c < 0 ? -size : size);
            if (built)
                break;
        }
        CLogFilePtr(kLogWarning, GetThreadLogContext()).AppendText("Perturb times ").AppendInt(i);
        if (!built)
            return false;
    }
    OrientVertices(diagram);
    SetSiteTops(diagram);
    return true;
}
