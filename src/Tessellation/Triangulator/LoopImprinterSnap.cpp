#include <algorithm>
#include <cmath>

#include "Geometry/Segment3D.h"
#include "Tessellation/Triangulator/FacetChecker.h"
#include "Tessellation/Triangulator/LoopImprinter.h"

namespace {
Cxyz<double> PointOf(const PSVertex& v)
{
    return {v.X, v.Y, v.Z};
}

Cxyz<double> PointOf(const LocatedPoint& p)
{
    return {p.X, p.Y, p.Z};
}

void SetPoint(LocatedPoint& p, const Cxyz<double>& q)
{
    p.X = q.x;
    p.Y = q.y;
    p.Z = q.z;
}
}  // namespace

void LoopImprinter::Snap(LocatedPoint& p, bool parameterTieBreak)
{
    p.GridEdge = kNoIndex;
    p.EdgeParameter = -1;
    if (p.GridTriangle < 0)
        return;
    SnapToSideOrVertex(p, parameterTieBreak);
    const PSTriangle& t = Triangle(p.GridTriangle);
    const PSVertex& a = Vertex(t.Vertices[0]);
    const PSVertex& b = Vertex(t.Vertices[1]);
    const PSVertex& c = Vertex(t.Vertices[2]);
    const PSBox& box = Mesh->Box;
    p.U = std::clamp(a.U + (b.U - a.U) * p.Weight1 + (c.U - a.U) * p.Weight2, box.UMin, box.UMax);
    p.V = std::clamp(a.V + (b.V - a.V) * p.Weight1 + (c.V - a.V) * p.Weight2, box.VMin, box.VMax);
    if (p.OnEdge)
        KeepSharedParameters(p, a, b, c);
    if (!p.OnEdge || p.GridEdge != kNoIndex)
        return;
    if (p.Weight1 == 0) {
        p.GridEdge = t.Edges[2];
        if (p.GridEdge < 0)
            return;
        p.EdgeParameter = Edge(p.GridEdge).Vertices[0] == t.Vertices[0] ? p.Weight2 : 1 - p.Weight2;
    } else if (p.Weight2 == 0) {
        p.GridEdge = t.Edges[0];
        if (p.GridEdge < 0)
            return;
        p.EdgeParameter = Edge(p.GridEdge).Vertices[0] == t.Vertices[0] ? p.Weight1 : 1 - p.Weight1;
    } else {
        p.GridEdge = t.Edges[1];
        if (p.GridEdge < 0)
            return;
        p.EdgeParameter = Edge(p.GridEdge).Vertices[0] == t.Vertices[1] ? p.Weight2 : p.Weight1;
    }
    if (p.EdgeParameter == 0 || p.EdgeParameter == 1) {
        p.OnVertex = true;
        p.GridVertex = Edge(p.GridEdge).Vertices[p.EdgeParameter == 0 ? 0 : 1];
    }
}

void LoopImprinter::KeepSharedParameters(LocatedPoint& p, const PSVertex& a, const PSVertex& b,
                                         const PSVertex& c)
{
    // The weights' rounding can leave a point on a grid edge along a side of
    // the box an ulp inside it; the loop then no longer runs along the side
    // and a face bounded by the sides is traced as a region of no area.
    const bool onAC = p.Weight1 == 0, onAB = p.Weight2 == 0;
    const PSVertex& first = onAC || onAB ? a : b;
    const PSVertex& second = onAC ? c : (onAB ? b : c);
    if (first.U == second.U)
        p.U = first.U;
    if (first.V == second.V)
        p.V = first.V;
}

void LoopImprinter::SnapToSideOrVertex(LocatedPoint& p, bool parameterTieBreak)
{
    const PSTriangle& t = Triangle(p.GridTriangle);
    const double bound = SnapTolerance * SnapTolerance;
    if (!p.OnEdge) {
        const Cxyz<double> x = PointOf(p);
        SParameterDistance closest[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int64_t e = t.Edges[k];
            if (e < 0) {
                closest[k] = {0, HUGE_VAL};
                continue;
            }
            const PSEdge& edge = Edge(e);
            closest[k] = ClosestPointOnSegmentClamped(
                MakeSegment3D(PointOf(Vertex(edge.Vertices[0])), PointOf(Vertex(edge.Vertices[1]))),
                x);
        }
        const double d0 = closest[0].distanceSquared, d1 = closest[1].distanceSquared,
                     d2 = closest[2].distanceSquared;
        const std::size_t side = (d0 < d1 && d0 < d2) ? 0 : (d1 >= d2 ? 2 : 1);
        if (closest[side].distanceSquared <= bound) {
            const std::int64_t e = t.Edges[side];
            const PSEdge& edge = Edge(e);
            const double s = closest[side].t;
            p.OnEdge = true;
            p.GridEdge = e;
            p.EdgeParameter = s;
            const Cxyz<double> first = PointOf(Vertex(edge.Vertices[0]));
            const Cxyz<double> second = PointOf(Vertex(edge.Vertices[1]));
            SetPoint(p, first == second ? first : first + (second - first) * s);
            if (side == 0) {
                p.Weight1 = edge.Vertices[0] == t.Vertices[0] ? s : 1 - s;
                p.Weight2 = 0;
            } else if (side == 1) {
                if (edge.Vertices[0] == t.Vertices[1]) {
                    p.Weight2 = s;
                    p.Weight1 = 1 - s;
                } else {
                    p.Weight1 = s;
                    p.Weight2 = 1 - s;
                }
            } else {
                p.Weight1 = 0;
                p.Weight2 = edge.Vertices[0] == t.Vertices[0] ? s : 1 - s;
            }
        }
    }
    if (!p.OnEdge)
        return;
    const Cxyz<double> x = PointOf(p);
    const std::int64_t corner[3] = {t.Vertices[0], t.Vertices[1], t.Vertices[2]};
    double q[3], d[3];
    for (std::size_t k = 0; k < 3; ++k) {
        const PSVertex& v = Vertex(corner[k]);
        q[k] = LengthSquared(PointOf(v) - x);
        d[k] = (v.U - p.U) * (v.U - p.U) + (v.V - p.V) * (v.V - p.V);
    }
    std::size_t candidate;
    if (p.GridEdge != kNoIndex && p.GridEdge == t.Edges[0])
        candidate = q[0] < q[1] ? 0 : 1;
    else if (p.GridEdge != kNoIndex && p.GridEdge == t.Edges[1])
        candidate = q[1] < q[2] ? 1 : 2;
    else if (p.GridEdge != kNoIndex && p.GridEdge == t.Edges[2])
        candidate = q[0] < q[2] ? 0 : 2;
    else if (!parameterTieBreak && !HasLoopPoints)
        candidate = (q[0] < q[1] && q[0] < q[2]) ? 0 : (q[1] < q[2] ? 1 : 2);
    else {
        const auto before = [&](std::size_t i, std::size_t j) {
            return q[i] < q[j] || (q[i] == q[j] && d[i] < d[j]);
        };
        candidate = (before(0, 1) && before(0, 2)) ? 0 : (before(1, 2) ? 1 : 2);
    }
    if (!(q[candidate] <= bound))
        return;
    SetPoint(p, PointOf(Vertex(corner[candidate])));
    p.Weight1 = candidate == 1 ? 1 : 0;
    p.Weight2 = candidate == 2 ? 1 : 0;
    p.OnVertex = true;
    p.GridVertex = corner[candidate];
    if (p.GridEdge != kNoIndex)
        p.EdgeParameter = Edge(p.GridEdge).Vertices[0] == corner[candidate] ? 0 : 1;
}

void LoopImprinter::PlaceOnEdge(LocatedPoint& p, std::int64_t edge)
{
    const PSEdge& e = Edge(edge);
    const PSVertex& a = Vertex(e.Vertices[0]);
    const PSVertex& b = Vertex(e.Vertices[1]);
    p.GridTriangle = kNoIndex;
    p.OnEdge = true;
    p.GridEdge = edge;
    p.OnVertex = false;
    const double du = b.U - a.U, dv = b.V - a.V;
    const double length = du * du + dv * dv;
    p.EdgeParameter = length == 0 ? 0.5 : (du * (p.U - a.U) + dv * (p.V - a.V)) / length;
    const double bound = SnapTolerance * SnapTolerance;
    const Cxyz<double> x = PointOf(p);
    for (std::size_t k = 0; k < 2; ++k) {
        const PSVertex& end = k == 0 ? a : b;
        if (LengthSquared(PointOf(end) - x) <= bound) {
            p.U = end.U;
            p.V = end.V;
            SetPoint(p, PointOf(end));
            p.EdgeParameter = static_cast<double>(k);
            p.OnVertex = true;
            p.GridVertex = e.Vertices[k];
            return;
        }
    }
    if (p.EdgeParameter == 0 || p.EdgeParameter == 1) {
        p.OnVertex = true;
        p.GridVertex = e.Vertices[p.EdgeParameter == 0 ? 0 : 1];
    }
}

void LoopImprinter::Reevaluate(LocatedPoint& p)
{
    SetPoint(p, Surface->TransformToOutput(Surface->Position(p.U, p.V)));
}

void LoopImprinter::PlaceOnSeamEdge(LocatedPoint& p, bool alongU)
{
    Reevaluate(p);
    const std::int64_t edge = alongU ? SeamEdgeAt(true, p.U, p.V) : SeamEdgeAt(false, p.V, p.U);
    if (edge == kNoIndex) {
        GaveUp = true;
        return;
    }
    PlaceOnEdge(p, edge);
}

std::pair<bool, bool> LoopImprinter::SpikeTest(const LocatedPoint& r, const LocatedPoint& p,
                                               const LocatedPoint& n) const
{
    const PSBox& box = Mesh->Box;
    const bool spikeU = std::fabs(n.U - r.U) < UJumpLimit && std::fabs(p.U - r.U) > UJumpLimit &&
                        std::fabs(n.U - p.U) > UJumpLimit &&
                        !(Mesh->ClosedInU && (p.U == box.UMin || p.U == box.UMax));
    const bool spikeV = std::fabs(n.V - r.V) < VJumpLimit && std::fabs(p.V - r.V) > VJumpLimit &&
                        std::fabs(n.V - p.V) > VJumpLimit &&
                        !(Mesh->ClosedInV && (p.V == box.VMin || p.V == box.VMax));
    return {spikeU, spikeV};
}

void LoopImprinter::RelocateSpikes(const FacetChecker& checker,
                                   const TArray<Cxyz<double>>& points3D, TArray<LocatedPoint>& loop)
{
    if (HasLoopPoints)
        return;
    const std::size_t n = loop.size();
    if (n < 3)
        return;
    const auto middle = [](double a, double b) { return a == b ? a : (a + b) / 2; };
    for (std::size_t i = 0; i < n; ++i) {
        const LocatedPoint& p = loop[i];
        if (p.SourceIndex == kNoIndex)
            continue;
        const LocatedPoint& r = loop[i == 0 ? n - 2 : i - 1];
        const LocatedPoint& next = loop[i == n - 1 ? 1 : i + 1];
        const auto [sU, sV] = SpikeTest(r, p, next);
        if (!sU && !sV)
            continue;
        FacetUV hint;
        if (sU) {
            hint.u = middle(r.U, next.U);
            hint.v = sV ? middle(r.V, next.V) : p.V;
        } else {
            hint.u = p.U;
            hint.v = middle(r.V, next.V);
        }
        const Cxyz<double>& source = points3D[static_cast<std::size_t>(p.SourceIndex)];
        const FacetHit hit = checker.NearestPoint(source, hint);
        if (hit.facet < 0)
            continue;
        LocatedPoint q;
        q.U = hint.u;
        q.V = hint.v;
        TakeFacetHit(q, hit);
        SetPoint(q, hit.point);
        if (LengthSquared(hit.point - source) >= RelocateToleranceSquared)
            continue;
        Snap(q, false);
        const auto [qU, qV] = SpikeTest(r, q, next);
        if (qU || qV)
            continue;
        if (i != 0 && i != n - 1) {
            loop[i] = q;
        } else {
            const LocatedPoint& first = loop.front();
            const LocatedPoint& last = loop.back();
            if (first.U == last.U && first.V == last.V && first.X == last.X && first.Y == last.Y &&
                first.Z == last.Z) {
                loop.front() = q;
                loop.back() = q;
            }
        }
    }
}

void LoopImprinter::SeamPart(TArray<LocatedPoint>& loop, bool alongU, bool& applied)
{
    const PSBox& box = Mesh->Box;
    const double low = alongU ? box.UMin : box.VMin;
    const double high = alongU ? box.UMax : box.VMax;
    const auto value = [&](LocatedPoint& p) -> double& { return alongU ? p.U : p.V; };
    const auto onSide = [&](double x) { return x == low || x == high; };
    const std::size_t n = loop.size();
    double nearMin = -1, nearMax = -1;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        LocatedPoint& p = loop[i];
        LocatedPoint& next = loop[i == n - 1 ? 1 % n : i + 1];
        const bool collapsed = alongU ? OnCollapsedV(p) : OnCollapsedU(p);
        if (!onSide(value(p)) || onSide(value(next)) || collapsed)
            continue;
        any = true;
        nearMin = std::max(nearMin, value(next) - low);
        nearMax = std::max(nearMax, high - value(next));
    }
    if (!any)
        return;
    // The far test measures from the other side of the box, so it takes the
    // range, not 1: below a range of 0.8 no seam side could ever be chosen.
    const double range = high - low;
    const double q = 0.25 * range;
    double from, to;
    if (nearMin < q && nearMax > range - q) {
        from = high;
        to = low;
    } else if (nearMax < q && nearMin > range - q) {
        from = low;
        to = high;
    } else {
        return;
    }
    for (LocatedPoint& p : loop) {
        if (value(p) != from)
            continue;
        value(p) = to;
        PlaceOnSeamEdge(p, alongU);
    }
    applied = true;
}

bool LoopImprinter::ChooseSeamSides(TArray<LocatedPoint>& loop)
{
    if (HasLoopPoints || loop.empty())
        return false;
    bool uApplied = false, vApplied = false;
    if (Mesh->ClosedInU)
        SeamPart(loop, true, uApplied);
    if (Mesh->ClosedInV)
        SeamPart(loop, false, vApplied);
    return vApplied || uApplied;
}

void LoopImprinter::HoldSeamPart(const LoopPiece& piece, TArray<LocatedPoint>& loop, std::size_t i,
                                 bool alongU)
{
    const PSBox& box = Mesh->Box;
    const double low = alongU ? box.UMin : box.VMin;
    const double high = alongU ? box.UMax : box.VMax;
    const double end = alongU ? piece.endPoint.U : piece.endPoint.V;
    if (end != low && end != high)
        return;
    const double s = end, o = end == low ? high : low;
    const double middle = (low + high) / 2;
    const auto along = [&](const LocatedPoint& p) { return alongU ? p.U : p.V; };
    const auto across = [&](const LocatedPoint& p) { return alongU ? p.V : p.U; };
    for (std::size_t j = i; j < loop.size(); ++j) {
        LocatedPoint& p = loop[j];
        const double x = along(p);
        if (x != low && x != high)
            break;
        if (x == s)
            continue;
        if (x != o)
            continue;
        const bool collapsed = alongU ? OnCollapsedV(p) : OnCollapsedU(p);
        const double before =
            j == i ? (alongU ? piece.endPoint.V : piece.endPoint.U) : across(loop[j - 1]);
        if (collapsed && across(p) == before) {
            const auto leaving = std::find_if(
                loop.begin() + static_cast<std::ptrdiff_t>(j), loop.end(),
                [&](const LocatedPoint& k) { return along(k) != low && along(k) != high; });
            if (leaving != loop.end() &&
                (s == low ? along(*leaving) > middle : along(*leaving) < middle))
                break;
        }
        (alongU ? p.U : p.V) = s;
        PlaceOnSeamEdge(p, alongU);
    }
}

void LoopImprinter::HoldSeamRun(const LoopPiece& piece, TArray<LocatedPoint>& loop, std::size_t i)
{
    if (Mesh->ClosedInU)
        HoldSeamPart(piece, loop, i, true);
    if (Mesh->ClosedInV)
        HoldSeamPart(piece, loop, i, false);
}
