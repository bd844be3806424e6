/*
 * Grows the diagram's edges from the boundary inwards with a queue of candidate vertices ordered
 * by clearance. Neighbouring edges on the boundary seed the queue; each vertex taken off it starts
 * a new edge, and a climb along the faces on both sides of that edge finds the next candidate,
 * until the last edge closes the diagram. IntersectBisectors is the common test behind seeding and
 * climbing: it picks a solver by the kinds of sites, chooses between two solutions and checks the
 * result against the edges' ends. Edges, vertices and their links live in the VoiDiagram, and
 * walks over them are bounded so that broken links raise a failure instead of looping.
 */
#include <cmath>
#include <queue>
#include <vector>

#include "Core/PolynomialSolvers.h"
#include "Voronoi/VoronoiFaceChains.h"
#include "Voronoi/VoronoiFunctions.h"

// A shrinking wavefront: candidates are taken in increasing clearance; taking
// one ends its two lower edges, starts the bisector of its outer sites and
// searches the faces of those sites for that bisector's next meeting.

namespace {

constexpr int kEventLoopLine = 1207;
constexpr double kSnap = 1e-6;
// Climbs shorter than this stay edge by edge: most faces are short, and the
// index of a face costs more to build than a few steps.
constexpr std::size_t kPlainClimb = 8;

Cxy<double> CentreOf(const VoiBEdge& site)
{
    return {site.GeomX, site.GeomY};
}

bool IsPointSite(const VoiBEdge& site)
{
    return site.IsArc && site.GeomR == 0;
}

bool IsRay(const VoiEdge* e)
{
    return e->Kind == kVoiRayBisector;
}

// A missing vertex gives -1, below the range 0 to 1 of parameters that lie on a site.
double ParamAt(const VoiVertex* v, const VoiBEdge* site)
{
    return v ? v->ParamOf(site) : -1;
}

// Distance from a vertex to the outer site of an edge on the named side.
bool CloserThanClearance(const VoiEdge& e, const VoiVertex& u, VoiSide side)
{
    const VoiBEdge* s = side == VoiSide::Right ? e.SiteB : e.SiteA;
    if (!s)
        return false;
    // A vertex's clearance is its distance to its own sites. If another site is nearer than that,
    // the vertex cannot stay in the diagram, because its empty circle would contain part of that
    // site.
    return SiteDistance(*s, u.Position(), side == VoiSide::Right ? 1 : -1) < u.Clearance;
}

// Rule 1 of the choice between two solutions: a line beside a shared point
// site votes for the solution on the side of its far end. -1 when undecided.
int LineVote(const VoiBEdge& line, const VoiBEdge& point, const Cxy<double>& farEnd,
             const VoiVertex* lower, const VoiSolutions& s)
{
    if (!lower)
        return -1;
    // Positions are compared along the line, relative to the point site. The vote needs the far
    // end and the lower vertex on one side and the two solutions on different sides. With the
    // point at 3, the far end at 7, the lower vertex at 5 and solutions at 1 and 4, the vote is
    // for solution 1.
    const Cxy<double> dir{line.GeomY, -line.GeomX};
    const double c = Dot(dir, CentreOf(point));
    const bool farSide = Dot(dir, farEnd) > c;
    const bool lowSide = Dot(dir, lower->Position()) > c;
    const bool s0 = Dot(dir, s.Point[0]) > c;
    const bool s1 = Dot(dir, s.Point[1]) > c;
    if (farSide != lowSide || s0 == s1)
        return -1;
    return s0 == farSide ? 0 : 1;
}

// The votes of the lines come first and count if one line votes or both agree. Otherwise the
// offsets along the two edges decide, so a contradiction between the votes is not an error.
int ChooseSolution(const VoiSolutions& s, VoiEdge* e1, VoiEdge* e2, const VoiBEdge& q,
                   const VoiBEdge& p, const VoiBEdge& r, VoiSide searchSide)
{
    if (IsPointSite(p) && (!q.IsArc || !r.IsArc)) {
        int votes[2] = {-1, -1};
        if (!q.IsArc && q.StartVertex())
            votes[0] = LineVote(q, p, q.StartVertex()->Position(), e1->Lower, s);
        if (!r.IsArc && r.EndVertex())
            votes[1] = LineVote(r, p, r.EndVertex()->Position(), e2->Lower, s);
        if (votes[0] >= 0 && votes[1] < 0)
            return votes[0];
        if (votes[1] >= 0 && votes[0] < 0)
            return votes[1];
        if (votes[0] >= 0 && votes[0] == votes[1])
            return votes[0];
    }
    // f is the edge being climbed and g the new edge, following the argument order used by
    // SearchSide.
    VoiEdge* f = searchSide == VoiSide::Right ? e1 : e2;
    VoiEdge* g = f == e1 ? e2 : e1;
    VoiVertex first, second;
    first.X = s.Point[0].x;
    first.Y = s.Point[0].y;
    first.Clearance = s.Clearance[0];
    second.X = s.Point[1].x;
    second.Y = s.Point[1].y;
    second.Clearance = s.Clearance[1];
    // An offset above 0 lies ahead of the edge's lower end. One solution ahead on f wins at once;
    // if both are behind, the one less far behind does. If both are ahead on both edges, the
    // nearer one on f is taken: offsets 0.2 and 0.5 choose the first.
    const double vF = BisectorSiteOffset(*f, first), vS = BisectorSiteOffset(*f, second);
    const double wF = BisectorSiteOffset(*g, first), wS = BisectorSiteOffset(*g, second);
    if (vF > 0 && vS <= 0)
        return 0;
    if (vF <= 0 && vS > 0)
        return 1;
    if (vF <= 0 && vS <= 0)
        return vF < vS ? 1 : 0;
    if (wF > 0 && wS > 0)
        return vF > vS ? 1 : 0;
    if (wF > 0)
        return 0;
    if (wS > 0)
        return 1;
    return vF < vS ? 1 : 0;
}

void SnapInto(double& value, double low, double high, double onto)
{
    // Both limits are exclusive, so a value outside the narrow band keeps its own value and can
    // still fail the range check.
    if (value > low && value < high)
        value = onto;
}

struct SEvent
{
    double clearance;
    std::uint64_t order;
    VoiVertex* vertex;
};

struct SLater
{
    // The standard priority queue puts its greatest element on top, so the comparison is reversed
    // to bring up the smallest clearance. The order number makes ties repeatable.
    bool operator()(const SEvent& a, const SEvent& b) const
    {
        if (a.clearance != b.clearance)
            return a.clearance > b.clearance;
        return a.order > b.order;
    }
};

// Ascending clearance; equal clearances in the order they were queued.
class CEventQueue
{
public:
    void Push(VoiVertex* v) { m_queue.push({v->Clearance, m_next++, v}); }
    // The first live event, taken off the queue; null when none is left.
    VoiVertex* Pop()
    {
        DropDead();
        if (m_queue.empty())
            return nullptr;
        VoiVertex* v = m_queue.top().vertex;
        m_queue.pop();
        return v;
    }
    VoiVertex* Peek()
    {
        DropDead();
        return m_queue.empty() ? nullptr : m_queue.top().vertex;
    }

private:
    // The queue cannot remove an entry from its middle, so a vertex marked as deleted stays in it
    // until it reaches the top. The type is read through the pointer at that moment, which means a
    // vertex may be deleted after it was queued.
    void DropDead()
    {
        while (!m_queue.empty() && m_queue.top().vertex->Type == kVoiDeleted)
            m_queue.pop();
    }

    std::priority_queue<SEvent, std::vector<SEvent>, SLater> m_queue;
    std::uint64_t m_next = 0;
};

// Walks the boundary once and intersects the edges at both ends of an element. Candidates are
// built in a local and stored in the diagram when valid, so the queue points at the stored vertex.
// Leaving the loop without meeting StartVertex again is a failure.
void SeedEvents(VoiDiagram& diagram, CEventQueue& queue, std::size_t bound)
{
    VoiBVertex* v = diagram.StartVertex;
    for (std::size_t step = 0; v && step <= bound; ++step) {
        VoiBEdge* element = v->Outgoing();
        if (!element)
            ThrowVoronoiFailure(kEventLoopLine);
        VoiBVertex* w = element->EndVertex();
        if (!w)
            ThrowVoronoiFailure(kEventLoopLine);
        if (!element->IsArc || element->GeomR < 0 || v->Type == kVoiJunction ||
            w->Type == kVoiJunction) {
            VoiVertex candidate;
            if (v->Edge[0] && w->Edge[0] &&
                IntersectBisectors(candidate, v->Edge[0], w->Edge[0], true, VoiSide::Left,
                                   diagram.Span, diagram.ParallelDistance) &&
                candidate.Type == kVoiOrdinary)
                queue.Push(diagram.AddVertex(candidate));
        }
        if (w == diagram.StartVertex)
            return;
        v = w;
    }
    ThrowVoronoiFailure(kEventLoopLine);
}

// Climbs one side of the new edge's faces for its next meeting. A climb that
// goes on for long turns to the index of the face, which passes the stretches
// of edges whose caps the new edge cannot beat at once; it counts them as
// steps all the same, so that a cycle meets the bound as it would edge by edge.
void SearchSide(VoiDiagram& diagram, CVoiFaceChains* chains, VoiEdge* n, VoiSide side,
                VoiVertex& candidate, std::size_t bound)
{
    // On the right side the climb starts at the start vertex of SiteA, on the left at the end
    // vertex of SiteB, and goes from each edge through its upper vertex to the edge leaving it in
    // slot 3.
    const bool right = side == VoiSide::Right;
    VoiBEdge* site = right ? n->SiteA : n->SiteB;
    VoiBVertex* from = right ? site->StartVertex() : site->EndVertex();
    VoiEdge* foot = from ? from->Edge[0] : nullptr;
    VoiEdge* f = foot;
    if (n->Upper || IsRay(n))
        chains = nullptr;
    CVoiFaceChains::Chain* chain = nullptr;
    std::size_t step = 0;
    while (f && step <= bound) {
        if (chains && !chain && step >= kPlainClimb) {
            // If the face has no index, the pointer is cleared so that the lookup is not repeated
            // on each further step.
            chain = chains->Find(site, side, foot);
            if (!chain)
                chains = nullptr;
        }
        if (chain) {
            const std::size_t at = chains->IndexOf(*chain, f);
            if (at != CVoiFaceChains::kNone) {
                const std::size_t next = chains->FirstToTry(*chain, at, *n);
                // Passing edges by index has to leave the same state as testing them one by one,
                // where the last failed test leaves a deleted candidate.
                if (next != at)
                    candidate.Type = kVoiDeleted;
                // No indexed edge from here on can be met, so the climb resumes above the last of
                // them. The remaining edges are added to the step count.
                if (next == CVoiFaceChains::kNone) {
                    const std::size_t size = chains->Size(*chain);
                    step += size - at;
                    f = chains->EdgeAt(*chain, size - 1)->Upper->Edge[3];
                    continue;
                }
                step += next - at;
                f = chains->EdgeAt(*chain, next);
                if (step > bound)
                    break;
            }
        }
        // The climb has reached an edge whose outer site is the one across the new edge. A meeting
        // there would have the same site twice, so the search on this side ends.
        if (right ? f->SiteA == n->SiteB : f->SiteB == n->SiteA)
            return;
        candidate = VoiVertex();
        // IntersectBisectors needs the shared site as SiteB of its first edge and SiteA of its
        // second, so the arguments swap with the side.
        const bool stop = right ? IntersectBisectors(candidate, f, n, false, side, diagram.Span,
                                                     diagram.ParallelDistance)
                                : IntersectBisectors(candidate, n, f, false, side, diagram.Span,
                                                     diagram.ParallelDistance);
        ++step;
        if (!stop) {
            f = f->Upper ? f->Upper->Edge[3] : nullptr;
            continue;
        }
        if (candidate.Type == kVoiOutOfRange && f->Upper) {
            VoiVertex* cursor = f->Upper;
            // The solution fell beyond a site's end although the cap is beaten, so vertices higher
            // up may be beaten as well. The cursor moves to the first that is not, and the climb
            // goes on from the edge above it.
            if (ChainConflict(*n, cursor, side, bound)) {
                candidate.Type = kVoiDeleted;
                f = cursor->Edge[3];
                continue;
            }
        }
        return;
    }
    if (f)
        ThrowVoronoiFailure(kEventLoopLine);
}

}  // namespace

// The order of a and b matters: SiteA's parameter falls and SiteB's grows on the way up from the
// lower vertex. The lower vertex is not linked back here, so callers set its slot 3 themselves.
VoiEdge* AppendBisectorEdge(VoiDiagram& diagram, VoiBEdge* a, VoiBEdge* b, VoiVertex* lower)
{
    VoiEdge* e = diagram.AddEdge();
    const VoiBisector bis = SiteBisector(*a, *b, diagram.ParallelDistance);
    e->Kind = bis.Kind;
    e->OriginX = bis.Origin.x;
    e->OriginY = bis.Origin.y;
    e->DirX = bis.Dir.x;
    e->DirY = bis.Dir.y;
    e->SiteA = a;
    e->SiteB = b;
    e->Lower = lower;
    e->BottleneckClearance = 0;
    return e;
}

void ReplaceInRing(VoiVertex* v, const VoiEdge* old, VoiEdge* replacement)
{
    if (!v)
        ThrowVoronoiFailure(kEventLoopLine);
    // Slot 3, the edge leaving upwards, is tried before the three others, and the first match
    // alone is replaced. An edge that is not in the ring means broken links and throws.
    for (int i : {3, 0, 1, 2})
        if (v->Edge[i] == old) {
            v->Edge[i] = replacement;
            return;
        }
    ThrowVoronoiFailure(kEventLoopLine);
}

// A line's GeomR is its offset along its normal, and clearance is measured in the direction of the
// normal. Sites without a common bisector give back the default, which callers recognise by its
// kind.
VoiBisector SiteBisector(const VoiBEdge& a, const VoiBEdge& b, double parallelDistance)
{
    VoiBisector bis;
    if (!a.IsArc && !b.IsArc) {
        const Cxy<double> na = a.Normal(), nb = b.Normal();
        const double k = Dot(na, nb);
        const double e = nb.x * na.y - nb.y * na.x;
        if (e != 0) {
            const double s = (b.GeomR - k * a.GeomR) / e;
            if (std::fabs(s) < parallelDistance && k != -1) {
                bis.Kind = kVoiLinesBisector;
                bis.Origin = na * a.GeomR + Cxy<double>{na.y, -na.x} * s;
                // Dividing by 1 + k makes the projection of Dir on either normal 1, so the
                // parameter along the bisector equals the clearance. For normals (1, 0) and (0, 1)
                // through the origin, Dir is (1, 1), and parameter 2 gives (2, 2), which is 2 from
                // both lines.
                bis.Dir = (na + nb) / (1 + k);
                return bis;
            }
        }
        if (k >= 0)
            return bis;
        // g is half the gap between lines facing each other: offsets 0 and -4 give 2, and the
        // bisector runs 2 from the first line. Zero or less means there is no room between them.
        const double g = (-b.GeomR - a.GeomR) / 2;
        if (g > 0) {
            bis.Kind = kVoiParallelBisector;
            bis.Origin = na * (a.GeomR + g);
            bis.Dir = Cxy<double>{-na.y, na.x} * g;
        }
        return bis;
    }
    if (!a.IsArc || !b.IsArc) {
        // Origin and Dir stay at their defaults for this kind, because its vertices are solved
        // from the sites and not from the bisector.
        bis.Kind = kVoiConicBisector;
        return bis;
    }
    if (a.GeomX != b.GeomX || a.GeomY != b.GeomY) {
        bis.Kind = kVoiConicBisector;
        return bis;
    }
    if (a.GeomR * b.GeomR > 0)
        return bis;
    bis.Kind = kVoiCircleBisector;
    // One point of the middle circle stands for all of it. Radii 0 and -6 place it 3 to the right
    // of the common centre, at distance 3 from both sites.
    bis.Origin = {a.GeomX + (a.GeomR - b.GeomR) / 2, a.GeomY};
    return bis;
}

VoiBisector EdgeBisector(const VoiEdge& e)
{
    return {e.Kind, {e.OriginX, e.OriginY}, {e.DirX, e.DirY}};
}

// Relies on the parameter of the bisector being the clearance, as for rays and crossing lines, and
// looks for the parameter at which site t is equally far. Each solution's clearance is therefore
// its parameter.
VoiSolutions BisectorMeetsSite(const VoiBisector& bisector, const VoiBEdge& t, double bound)
{
    VoiSolutions s;
    const Cxy<double> p = bisector.Origin, d = bisector.Dir;
    if (!t.IsArc) {
        const double f = Dot(t.Normal(), p) - t.GeomR;
        const double l = 1 - Dot(d, t.Normal());
        // Comparing before dividing rejects l = 0, an overlarge result and NaN in one test. For
        // Dir (1, 1) from the origin and the line x = 10 with normal (-1, 0), f is 10 and l is 2,
        // which gives (5, 5) at clearance 5.
        if (!(std::fabs(f) < std::fabs(l) * bound))
            return s;
        const double tt = f / l;
        s.Add(p + d * tt, tt);
        return s;
    }
    const Cxy<double> pc = p - CentreOf(t);
    const double r = t.GeomR;
    const double o = Dot(d, pc) - r;
    const double m = LengthSquared(pc) - r * r;
    const double q = LengthSquared(d) - 1;
    // The linear root exists only where o is not 0: a bisector tangent to the
    // site's circle meets it nowhere that this equation can give.
    const double f = o != 0 ? -m / (2 * o) : 0;
    // A ray's direction has unit length, so q is 0 apart from rounding. Using the quadratic there
    // would divide by that rounding error.
    if (bisector.Kind == kVoiRayBisector || q == 0) {
        if (o == 0)
            return s;
        s.Add(p + d * f, f);
        return s;
    }
    const double disc = o * o - m * q;
    if (disc < 0)
        return s;
    const double u = (-o - std::sqrt(disc)) / q;
    const double v = (std::sqrt(disc) - o) / q;
    const bool uIn = std::fabs(u) < bound, vIn = std::fabs(v) < bound;
    // When q is tiny, one root runs off beyond the bound and the other loses digits to
    // cancellation. The linear root replaces it if it satisfies the equation better.
    if (uIn != vIn && o != 0) {
        const double root = uIn ? u : v;
        auto residual = [&](double x) { return std::fabs((x * q + 2 * o) * x + m); };
        if (residual(f) < residual(root)) {
            s.Add(p + d * f, f);
            return s;
        }
    }
    s.Add(p + d * u, u);
    s.Add(p + d * v, v);
    return s;
}

// Finds centres equally far from a line and two circles or points. Two distinct points are solved
// along their perpendicular bisector unless that runs nearly parallel to the line; other cases use
// coordinates along and above the line.
VoiSolutions LinePointsVertex(const VoiBEdge& line, const VoiBEdge& a1, const VoiBEdge& a2,
                              double bound)
{
    VoiSolutions s;
    const Cxy<double> n = line.Normal();
    const double c = line.GeomR;
    const Cxy<double> c1 = CentreOf(a1), c2 = CentreOf(a2);
    if (a1.GeomR == 0 && a2.GeomR == 0 && (c1.x != c2.x || c1.y != c2.y)) {
        const Cxy<double> g = (c1 + c2) * 0.5;
        const Cxy<double> w = RotatedLeft(c2 - c1);
        const double k = LengthSquared(c2 - c1);
        const double h = Dot(n, w);
        if (std::fabs(h) / std::sqrt(k) > 0.0010000000474974513) {
            const double e = Dot(n, g) - c;
            // The middle argument is half the linear coefficient. The bound is divided by the
            // length of w because the root counts in multiples of w. For the line y = 0 and points
            // (-1, 1) and (1, 1), the root is 0 and the centre (0, 1) has clearance 1.
            const SQuadraticRoots roots =
                SolveQuadratic(h * h - k, e * h, e * e - k / 4, bound / std::sqrt(k));
            for (int i = 0; i < roots.count; ++i) {
                const double root = i == 0 ? roots.r1 : roots.r2;
                s.Add(g + w * root, root * h + e);
            }
            return s;
        }
    }
    const Cxy<double> along{n.y, -n.x};
    const double e1 = Dot(n, c1) - c, e2 = Dot(n, c2) - c;
    const double s1 = Dot(along, c1), s2 = Dot(along, c2);
    const double r1 = a1.GeomR, r2 = a2.GeomR;
    // Each circle gives the clearance as a parabola in the position along the line, with this
    // value as divisor. Zero leaves no parabola to work with, so there is no solution.
    const double d1 = 2 * (r1 + e1), d2 = 2 * (r2 + e2);
    if (d1 == 0 || d2 == 0)
        return s;
    const double k1 = s1 * s1 - r1 * r1 + e1 * e1, k2 = s2 * s2 - r2 * r2 + e2 * e2;
    const SQuadraticRoots roots =
        SolveQuadratic(d2 - d1, d1 * s2 - d2 * s1, k1 * d2 - k2 * d1, bound);
    for (int i = 0; i < roots.count; ++i) {
        const double x = i == 0 ? roots.r1 : roots.r2;
        const double rho = ((x - s1) * (x - s1) - r1 * r1 + e1 * e1) / d1;
        s.Add(n * (rho + c) + along * x, rho);
    }
    return s;
}

// Works relative to the third centre and writes the circumcentre as a * g + b * h, with g + h * f
// and h + g * e both equal to 0.5. For a = (2, 0) and b = (0, 2), f and e are 0, both factors are
// 0.5 and the centre is (1, 1). Collinear centres have no solution.
VoiSolutions PointsVertex(const VoiBEdge& sa, const VoiBEdge& sb, const VoiBEdge& sc)
{
    VoiSolutions s;
    const Cxy<double> c = CentreOf(sc);
    const Cxy<double> a = CentreOf(sa) - c, b = CentreOf(sb) - c;
    if (Cross(b, a) == 0)
        return s;
    const double k = Dot(a, b);
    const double f = k / LengthSquared(a), e = k / LengthSquared(b);
    if (f == 1 && e == 1)
        return s;
    double g, h;
    // Dividing by the larger of the two differences avoids a division by zero or by a value
    // dominated by rounding.
    if (std::fabs(f - 1) >= std::fabs(e - 1)) {
        const double div = 2 * ((e - 1) / (f - 1) + e);
        if (div == 0)
            return s;
        g = 1 / div;
        h = 0.5 - g * e;
    } else {
        const double div = 2 * ((f - 1) / (e - 1) + f);
        if (div == 0)
            return s;
        h = 1 / div;
        g = 0.5 - h * f;
    }
    const Cxy<double> x = c + a * g + b * h;
    s.Add(x, Length(x - c));
    return s;
}

VoiSolutions ParallelLinesVertex(const VoiBEdge& l, const VoiBEdge& m, const VoiBEdge& t)
{
    VoiSolutions s;
    const Cxy<double> nl = l.Normal(), nm = m.Normal();
    const double k = Dot(nl, nm);
    if (k == 1)
        return s;
    const double e = Cross(nl, nm);
    // The clearance along the middle is o + x * beta, so lines that are not quite parallel are
    // handled too. Exactly opposite lines with offsets 0 and -4 give beta = 0 and a constant
    // clearance of 2.
    const double o = (l.GeomR - m.GeomR * k) / (k - 1);
    const double beta = e / (k - 1);
    const Cxy<double> along{-nm.y, nm.x};
    const Cxy<double> centre = CentreOf(t);
    const double a = m.GeomR + o - Dot(nm, centre);
    const double ct = Dot(along, centre);
    const double orr = o + t.GeomR;
    // (a + s beta)^2 + (s - ct)^2 = (orr + s beta)^2, the s^2 beta^2 terms cancelling.
    const double half = a * beta - ct - orr * beta;
    const double constant = a * a + ct * ct - orr * orr;
    const double disc = half * half - constant;
    if (disc < 0)
        return s;
    for (double x : {-half - std::sqrt(disc), -half + std::sqrt(disc)}) {
        const double rho = o + x * beta;
        s.Add(nm * (m.GeomR + rho) + along * x, rho);
    }
    return s;
}

double BisectorSiteOffset(const VoiEdge& e, const VoiVertex& x)
{
    // A ray starts on the boundary with clearance 0, so the clearance itself is the distance
    // travelled.
    if (IsRay(&e))
        return x.Clearance;
    return SiteParameter(*e.SiteB, x.Position()) - ParamAt(e.Lower, e.SiteB);
}

bool BisectorInRange(const VoiEdge& e, double a, double b, const VoiVertex& candidate)
{
    if (IsRay(&e))
        return !e.Upper || e.Upper->Clearance >= candidate.Clearance;
    // On the way up SiteA's parameter falls and SiteB's grows. A lower end at (0.6, 0.3) and an
    // upper end at (0.4, 0.5) allow 0.4 to 0.6 on SiteA and 0.3 to 0.5 on SiteB, limits included.
    if (a > ParamAt(e.Lower, e.SiteA) || b < ParamAt(e.Lower, e.SiteB))
        return false;
    if (e.Upper && (a < ParamAt(e.Upper, e.SiteA) || b > ParamAt(e.Upper, e.SiteB)))
        return false;
    return true;
}

bool BisectorCapConflict(const VoiEdge& e, const VoiEdge& other, VoiSide side)
{
    const VoiVertex* u = other.Upper;
    if (!u)
        return false;
    if (IsRay(&e)) {
        const double cross =
            Cross(Cxy<double>{e.DirX, e.DirY}, u->Position() - Cxy<double>{e.OriginX, e.OriginY});
        // A cap exactly on the ray counts as a conflict for either side.
        return side == VoiSide::Right ? cross <= 0 : cross >= 0;
    }
    return CloserThanClearance(e, *u, side);
}

bool FirstCapBeaten(const VoiEdge& e1, const VoiEdge& e2)
{
    const VoiBEdge* p = e1.SiteB;
    return ParamAt(e1.Upper, p) > ParamAt(e2.Lower, p) ||
           BisectorCapConflict(e2, e1, VoiSide::Right);
}

bool SecondCapBeaten(const VoiEdge& e1, const VoiEdge& e2)
{
    const VoiBEdge* p = e1.SiteB;
    return ParamAt(e2.Upper, p) < ParamAt(e1.Lower, p) ||
           BisectorCapConflict(e1, e2, VoiSide::Left);
}

// Moves the caller's cursor up past vertices that lose to the edge's outer site and returns true
// at the first that keeps its place. Returns false with the cursor unmoved if the first vertex is
// not beaten, or with it moved if the chain ends first, so the cursor is meaningful after true
// alone.
bool ChainConflict(const VoiEdge& e, VoiVertex*& cursor, VoiSide side, std::size_t bound)
{
    if (!CloserThanClearance(e, *cursor, side))
        return false;
    const VoiBEdge* s = side == VoiSide::Right ? e.SiteB : e.SiteA;
    const int clamp = side == VoiSide::Right ? 1 : -1;
    for (std::size_t step = 0; step <= bound; ++step) {
        VoiEdge* up = cursor->Edge[3];
        if (!up || !up->Upper)
            return false;
        cursor = up->Upper;
        if (SiteDistance(*s, cursor->Position(), clamp) > cursor->Clearance)
            return true;
    }
    ThrowVoronoiFailure(kEventLoopLine);
}

// The result tells the climb whether to stop, not whether a vertex was found; the candidate's type
// tells that. Type ordinary is a usable vertex, out of range asks SearchSide to look higher, and
// deleted means nothing was found.
bool IntersectBisectors(VoiVertex& candidate, VoiEdge* e1, VoiEdge* e2, bool seeding,
                        VoiSide searchSide, double span, double parallelDistance)
{
    VoiBEdge* q = e1->SiteA;
    VoiBEdge* p = e1->SiteB;
    VoiBEdge* r = e2->SiteB;
    candidate.Type = kVoiDeleted;
    candidate.Site[0] = {q, 0};
    candidate.Site[1] = {p, 0};
    candidate.Site[2] = {r, 0};
    candidate.Site[3] = {};
    candidate.Edge[0] = e1;
    candidate.Edge[1] = e2;
    candidate.Edge[2] = nullptr;
    candidate.Edge[3] = nullptr;
    candidate.Region = -1;
    if (!q || !p || !r || q == r || (IsRay(e1) && IsRay(e2)))
        return false;

    const bool capped = e1->Upper || e2->Upper;
    const bool beats =
        (!e1->Upper || FirstCapBeaten(*e1, *e2)) && (!e2->Upper || SecondCapBeaten(*e1, *e2));
    // Every answer below is false when a cap stands: nothing to solve.
    if (capped && !beats)
        return false;

    VoiSolutions s;
    VoiBVertex* meet = q->StartVertex();
    // If q and r are neighbours on the boundary, the straight edge from their common vertex is
    // already equally far from both, so one intersection with p is enough.
    const bool meetAtVertex =
        meet && meet == r->EndVertex() && meet->Edge[0] &&
        (meet->Edge[0]->Kind == kVoiLinesBisector || meet->Edge[0]->Kind == kVoiRayBisector) &&
        !IsRay(e1) && !IsRay(e2);
    if (meetAtVertex) {
        s = BisectorMeetsSite(EdgeBisector(*meet->Edge[0]), *p, span);
    } else if (IsRay(e1)) {
        s = BisectorMeetsSite(EdgeBisector(*e1), *r, span);
    } else if (IsRay(e2)) {
        s = BisectorMeetsSite(EdgeBisector(*e2), *q, span);
    } else if (e1->Kind == kVoiLinesBisector) {
        s = BisectorMeetsSite(EdgeBisector(*e1), *r, span);
    } else if (e2->Kind == kVoiLinesBisector) {
        s = BisectorMeetsSite(EdgeBisector(*e2), *q, span);
    } else if (q->IsArc || r->IsArc) {
        // The solvers expect the lines first, so the sites are rotated until the order fits. A
        // parallel pair is tested first because the general line solver would not use both of its
        // lines.
        if (e1->Kind == kVoiParallelBisector)
            s = ParallelLinesVertex(*q, *p, *r);
        else if (e2->Kind == kVoiParallelBisector)
            s = ParallelLinesVertex(*p, *r, *q);
        else if (!q->IsArc)
            s = LinePointsVertex(*q, *p, *r, span);
        else if (!p->IsArc)
            s = LinePointsVertex(*p, *r, *q, span);
        else if (r->IsArc)
            s = PointsVertex(*q, *p, *r);
        else
            s = LinePointsVertex(*r, *q, *p, span);
    } else {
        const VoiBisector qr = SiteBisector(*r, *q, parallelDistance);
        if (qr.Kind == kVoiParallelBisector)
            s = ParallelLinesVertex(*q, *r, *p);
        else if (qr.Kind != kVoiNoBisector)
            s = BisectorMeetsSite(qr, *p, span);
    }
    if (s.Count == 0)
        return capped;

    int pick = 0;
    if (s.Count == 2) {
        // The negated comparisons also turn away NaN. When seeding, the smaller positive clearance
        // wins because the front meets it first.
        if (!(s.Clearance[0] > 0))
            pick = 1;
        else if (!(s.Clearance[1] > 0))
            pick = 0;
        else if (seeding)
            pick = s.Clearance[1] < s.Clearance[0] ? 1 : 0;
        else
            pick = ChooseSolution(s, e1, e2, *q, *p, *r, searchSide);
    }
    const double clearance = s.Clearance[pick];
    if (!(clearance > 0 && clearance <= span))
        return capped;
    candidate.X = s.Point[pick].x;
    candidate.Y = s.Point[pick].y;
    candidate.Clearance = clearance;
    const Cxy<double> x = candidate.Position();

    double param[3];
    if (IsRay(e1)) {
        // A ray stands where q ends and p begins, so their parameters are 1 and 0 by definition
        // and need no calculation.
        param[0] = 1;
        param[1] = 0;
        param[2] = SiteParameter(*r, x);
    } else if (IsRay(e2)) {
        param[0] = SiteParameter(*q, x);
        param[1] = 1;
        param[2] = 0;
    } else {
        param[0] = SiteParameter(*q, x);
        param[1] = SiteParameter(*p, x);
        param[2] = SiteParameter(*r, x);
    }
    for (int i = 0; i < 3; ++i)
        candidate.Site[i].Param = param[i];

    bool outside = false;
    for (double t : param)
        outside = outside || !(t >= 0 && t <= 1);
    if (outside) {
        if (!capped)
            return false;
        if (param[0] > 1)
            return true;
        // Being here with these conditions means that q's parameter fell below 0 or r's rose above
        // 1: the meeting lies past a far end, where a higher edge of the face may hold it.
        if (param[1] >= 0 && param[1] <= 1 && param[2] >= 0)
            candidate.Type = kVoiOutOfRange;
        return true;
    }

    if (e1->Lower) {
        const double pq = ParamAt(e1->Lower, q), pp = ParamAt(e1->Lower, p);
        // Rounding can place a meeting at an edge's end just outside it. With the lower end at
        // 0.5, a value of 0.5000004 becomes 0.5 and passes the inclusive range check, which it
        // would otherwise fail.
        SnapInto(param[0], pq, pq + kSnap, pq);
        SnapInto(param[1], pp - kSnap, pp, pp);
    }
    if (e2->Lower) {
        const double pp = ParamAt(e2->Lower, p), pr = ParamAt(e2->Lower, r);
        SnapInto(param[1], pp, pp + kSnap, pp);
        SnapInto(param[2], pr - kSnap, pr, pr);
    }
    if (e1->Upper) {
        const double pq = ParamAt(e1->Upper, q), pp = ParamAt(e1->Upper, p);
        SnapInto(param[0], pq - kSnap, pq, pq);
        SnapInto(param[1], pp, pp + kSnap, pp);
    }
    if (e2->Upper) {
        const double pp = ParamAt(e2->Upper, p), pr = ParamAt(e2->Upper, r);
        SnapInto(param[1], pp - kSnap, pp, pp);
        SnapInto(param[2], pr, pr + kSnap, pr);
    }
    for (int i = 0; i < 3; ++i)
        candidate.Site[i].Param = param[i];

    const bool valid = BisectorInRange(*e1, param[0], param[1], candidate) &&
                       BisectorInRange(*e2, param[1], param[2], candidate);
    if (valid)
        candidate.Type = kVoiOrdinary;
    // Beaten caps stop the search here, valid or not.
    return valid || capped;
}

bool ProcessDiagramEvents(VoiDiagram& diagram)
{
    const std::size_t bound = diagram.WalkBound();
    CVoiFaceChains index(diagram.Span);
    CVoiFaceChains* chains = diagram.PlainSearch ? nullptr : &index;
    struct SWatching
    {
        VoiDiagram& diagram;
        // The index is a local, so the diagram must drop its pointer on each way out, exceptions
        // included. Being declared after the index, this guard is destroyed before it.
        ~SWatching() { diagram.UpperWatch = nullptr; }
    } watching{diagram};
    diagram.UpperWatch = chains;
    CEventQueue queue;
    SeedEvents(diagram, queue, bound);
    // Each event adds at most one vertex; a sound build needs a few per
    // element, so many more means the fronts are chasing each other.
    const std::size_t eventBound = 64 * bound + 1024;
    for (std::size_t step = 0; step <= eventBound; ++step) {
        VoiVertex* x = queue.Pop();
        if (!x)
            return false;
        VoiVertex* y = queue.Peek();
        VoiEdge* closing = nullptr;
        bool close = false;
        if (y) {
            // Two events whose outer sites are the same pair in reverse are the two ends of the
            // last edge.
            close = y->Site[2].Site == x->Site[0].Site && y->Site[0].Site == x->Site[2].Site;
        } else if (x->Site[0].Site && x->Site[2].Site) {
            VoiBVertex* v = x->Site[0].Site->StartVertex();
            // With a single event left, its outer sites may be neighbours on the boundary, and the
            // edge from their common vertex is then the last one.
            close = v && v == x->Site[2].Site->EndVertex();
            if (close)
                closing = v->Edge[0];
        }
        if (close) {
            if (y) {
                queue.Pop();
                // A further event after the last pair means that the fronts do not fit together,
                // so the build fails.
                if (queue.Peek())
                    return false;
                closing = AppendBisectorEdge(diagram, y->Site[0].Site, y->Site[2].Site, y);
                y->Edge[3] = closing;
            }
            if (!closing)
                return false;
            const double test = IsRay(closing) ? x->Clearance : ParamAt(x, closing->SiteB);
            if (test < 0)
                return false;
            closing->Upper = x;
            x->Edge[3] = closing;
            return true;
        }

        VoiEdge* n = AppendBisectorEdge(diagram, x->Site[0].Site, x->Site[2].Site, x);
        x->Edge[3] = n;
        VoiVertex c1, c2;
        SearchSide(diagram, chains, n, VoiSide::Right, c1, bound);
        SearchSide(diagram, chains, n, VoiSide::Left, c2, bound);
        const bool v1 = c1.Type == kVoiOrdinary, v2 = c2.Type == kVoiOrdinary;
        const VoiVertex* winner = nullptr;
        // SiteB's parameter grows from the lower end, so the smaller one is met first: 0.4 from
        // the right wins over 0.6 from the left. A tie goes to the left.
        if (v1 && v2)
            winner = c2.ParamOf(n->SiteB) > c1.ParamOf(n->SiteB) ? &c1 : &c2;
        else if (v1)
            winner = &c1;
        else if (v2)
            winner = &c2;
        if (winner)
            queue.Push(diagram.AddVertex(*winner));
    }
    ThrowVoronoiFailure(kEventLoopLine);
}
