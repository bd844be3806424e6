#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/ThreadDatabase.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/PolygonCheck.h"
#include "Voronoi/VoiDiagram.h"
#include "Voronoi/XoiDiagram.h"

// Geometry of the offset diagram's edges and offset boundary edges: points at
// clearances, the inverse searches, and the limits of corner rounding.

namespace {

constexpr int kEvalLine = 212;

// Halving a double interval ends within about 2,100 steps; a NaN end would
// never end it.
constexpr int kMaxHalvings = 4096;

Cxy<double> Centre(const XoiBEdge& b)
{
    return {b.X, b.Y};
}

Cxy<double> Unit(const Cxy<double>& v)
{
    const double l = Length(v);
    return v / (l == 0 ? 1.0 : l);
}

// The pseudo-angle of v measured clockwise from n, in (-2, 2]; the offset
// circles of a pocket run clockwise about their centres.
double RelativeAngle(const Cxy<double>& n, const Cxy<double>& v)
{
    const double a = PseudoAngle({Dot(n, v), n.y * v.x - n.x * v.y});
    return a > 2 ? a - 4 : a;
}

CString Three(double value)
{
    return FormatFixed(value, 3, false, ".", true, false);
}

// The point of two circles' offsets at equal distances, on side sigma of the
// line between the centres; the foot on that line when they do not meet.
Cxy<double> CirclesPoint(const Cxy<double>& c1, double r1, const Cxy<double>& c2, double r2,
                         double sigma)
{
    const Cxy<double> d = c2 - c1;
    const double dd = LengthSquared(d);
    if (dd == 0)
        return c1;
    const double s = ((r1 * r1 - r2 * r2) / dd + 1) / 2;
    const double h2 = r1 * r1 / dd - s * s;
    const double h = h2 < 0 ? 0 : sigma * std::sqrt(h2);
    return c1 + d * s + RotatedLeft(d) * h;
}

// The point at clearance c of the bisector of a line (unit normal n, constant
// rl) and a circle (centre, radius rc), on side sigma.
Cxy<double> LineCirclePoint(const Cxy<double>& n, double rl, const Cxy<double>& centre, double rc,
                            double c, double sigma)
{
    const double k = rl + c - Dot(n, centre);
    const double w2 = (rc + c) * (rc + c) - k * k;
    const double w = w2 < 0 ? 0 : sigma * std::sqrt(w2);
    return centre + n * k + RotatedLeft(n) * w;
}

double Side(const XoiEdge& e)
{
    return e.Kind == kXoiCurvedPlus ? 1.0 : -1.0;
}

// The clearance of a straight edge at fraction s of the way up, the result
// of the two limits below for a straight piece.
double StraightClearance(double s, double cS, double cE)
{
    if (s >= 1)
        return cE;
    if (s > 0)
        return cS == cE ? cS : cS + s * (cE - cS);
    return cS;
}

struct SLineCircle
{
    const XoiBEdge* line;
    const XoiBEdge* circle;
    bool circleLeft;
};

// The right site stands for the circle when neither site is one.
SLineCircle LineAndCircle(const XoiEdge& e)
{
    if (e.Left->IsCircle && !e.Right->IsCircle)
        return {e.Right, e.Left, true};
    return {e.Left, e.Right, false};
}

}  // namespace

void ThrowXoiFailure(const char* source, int line)
{
    ThrowSourceLocationException(source, line, kMsgGenericAlgorithmFailure);
}

Cxy<double> XoiEdge::Eval(double c) const
{
    const double cS = Start->Clearance, cE = End->Clearance;
    if (cS > cE)
        CLogFilePtr(kLogWarning | kLogReportCategory, GetThreadLogContext())
            .AppendText("Evalutaion on flipped edge at ")
            .AppendDouble(c);
    switch (Kind) {
    case kXoiStraight:
    case kXoiSmoothRay: {
        if (Start->X == End->X && Start->Y == End->Y)
            return Start->Position();
        const double s = cE == cS ? 0 : (c - cS) / (cE - cS);
        return Start->Position() + (End->Position() - Start->Position()) * s;
    }
    case kXoiCurvedPlus:
    case kXoiCurvedMinus: {
        const double sigma = Side(*this);
        if (Left->IsCircle && Right->IsCircle)
            return CirclesPoint(Centre(*Left), Left->Radius + c, Centre(*Right), Right->Radius + c,
                                sigma);
        if (Left->IsCircle != Right->IsCircle) {
            const XoiBEdge& line = Left->IsCircle ? *Right : *Left;
            const XoiBEdge& circle = Left->IsCircle ? *Left : *Right;
            return LineCirclePoint(Centre(line), line.Radius, Centre(circle), circle.Radius, c,
                                   sigma);
        }
        break;
    }
    default:
        break;
    }
    ThrowXoiFailure(kXoiEdgeSource, kEvalLine);
}

double XoiEdge::ReverseEval(const Cxy<double>& p, double d, double lo, double hi, double tolerance,
                            double fallback) const
{
    if (Kind == kXoiParallelLines || Kind == kXoiParallelArcs)
        return lo;
    double mid = (lo + hi) * 0.5;
    for (int step = 0; step < kMaxHalvings; ++step) {
        mid = (lo + hi) * 0.5;
        if (mid == lo || mid == hi || std::isnan(mid))
            break;
        const double e = Length(Eval(mid) - p) - d;
        if (e > 0)
            hi = mid;
        else
            lo = mid;
        if (std::fabs(e) <= tolerance)
            return mid;
    }
    const double e = Length(Eval(mid) - p) - d;
    CLogFilePtr(kLogWarning | kLogKernelCategory, GetThreadLogContext())
        .AppendText("XoiEdge::ReverseEval : Failed. rmid")
        .AppendText(" ")
        .AppendString(Three(mid))
        .AppendText(" gives ")
        .AppendString(Three(e))
        .AppendText(" returning ")
        .AppendString(Three(fallback));
    return fallback;
}

double XoiEdge::Reach(double g, double bound, double d, double tolerance) const
{
    const Cxy<double> p = Eval(g);
    const XoiEdge* e = this;
    // The climb ends at a peak or a bottleneck; the diagram's climbs were
    // checked to end when it was built.
    auto near = [&](const XoiVertex* v) { return Length(v->Position() - p) < d; };
    while (e->End->Kind != kXoiPeak && e->End->Kind != kXoiBottleneck && e->End->E3 && near(e->End))
        e = e->End->E3;
    if (near(e->End))
        return bound;
    const double q =
        e->ReverseEval(p, d, std::max(e->Start->Clearance, g), e->End->Clearance, tolerance, bound);
    return std::min(bound, q);
}

Cxy<double> XoiBEdge::StartNormal() const
{
    if (Radius != 0)
        return Unit(StartCorner->Position() - Centre(*this)) * (Radius > 0 ? 1.0 : -1.0);
    const XoiEdge* e = StartCorner->E3;
    if (e->Left->IsCircle)
        return Unit(e->End->Position() - e->Start->Position());
    return Unit(Centre(*e->Left));
}

Cxy<double> XoiBEdge::EndNormal() const
{
    if (Radius != 0)
        return Unit(EndCorner->Position() - Centre(*this)) * (Radius > 0 ? 1.0 : -1.0);
    const XoiEdge* e = EndCorner->E3;
    if (e->Right->IsCircle)
        return Unit(e->End->Position() - e->Start->Position());
    return Unit(Centre(*e->Right));
}

double XoiBEdge::Parameter(const Cxy<double>& q) const
{
    if (!IsCircle) {
        const Cxy<double> s = StartCorner->Position();
        const Cxy<double> d = EndCorner->Position() - s;
        const double dd = LengthSquared(d);
        // Both corners in one place: the whole edge is its start.
        return dd == 0 ? 0 : Dot(q - s, d) / dd;
    }
    if (Radius < 0)
        return -1;
    const Cxy<double> v = q - Centre(*this);
    if (v.x == 0 && v.y == 0)
        return 0;
    const Cxy<double> n0 = StartNormal();
    const double end = RelativeAngle(n0, EndNormal());
    return end == 0 ? -1 : RelativeAngle(n0, v) / end;
}

Cxy<double> XoiBEdge::OffsetPoint(double t0, double p) const
{
    if (IsCircle) {
        const Cxy<double> n0 = StartNormal();
        double a = p * RelativeAngle(n0, EndNormal());
        if (a < 0)
            a += 4;
        const Cxy<double> u = DirectionFromPseudoAngle(a);
        const Cxy<double> dir{n0.x * u.x + n0.y * u.y, n0.y * u.x - n0.x * u.y};
        return Centre(*this) + Unit(dir) * (Radius + t0);
    }
    const Cxy<double> s = StartCorner->Position();
    const Cxy<double> e = EndCorner->Position();
    const Cxy<double> base = s.x == e.x && s.y == e.y ? s : s + (e - s) * p;
    return base + Centre(*this) * t0;
}

double XoiEdge::NeighbourLimit(const Cxy<double>& a, const Cxy<double>& b, double epsilon) const
{
    const Cxy<double> s = Start->Position(), e = End->Position();
    const double cS = Start->Clearance, cE = End->Clearance;
    if (Kind == kXoiStraight || Kind == kXoiParallelLines) {
        const Cxy<double> nL = Centre(*Left), nR = Centre(*Right);
        auto uL = [&](const Cxy<double>& q) { return nL.x * q.y - nL.y * q.x; };
        auto uR = [&](const Cxy<double>& q) { return nR.y * q.x - nR.x * q.y; };
        if (!(uL(e) >= uL(a) + epsilon || uR(e) >= uR(b) + epsilon))
            return cE;
        const double sL = (uL(a) - uL(s)) / (uL(e) - uL(s));
        const double sR = (uR(b) - uR(s)) / (uR(e) - uR(s));
        const double f = std::min(sL, sR);
        // A side that does not move along the edge decides nothing; when
        // neither decides the corner stays where the edge starts.
        if (std::isnan(f))
            return cS;
        return StraightClearance(f, cS, cE);
    }
    if (Left->Parameter(e) >= Left->Parameter(a) - epsilon &&
        Right->Parameter(e) <= Right->Parameter(b) + epsilon)
        return cE;
    double m;
    if (Left->IsCircle && Right->IsCircle) {
        const Cxy<double> cl = Centre(*Left), cr = Centre(*Right);
        const Cxy<double> mid = cl.x == cr.x && cl.y == cr.y ? cl : (cl + cr) * 0.5;
        const Cxy<double> w = RotatedLeft(cr - cl) * (Kind == kXoiCurvedPlus ? 1.0 : -1.0);
        // mid + t w on the line from c through p.
        auto meet = [&](const Cxy<double>& c, const Cxy<double>& p, double& t) {
            const Cxy<double> dir = p - c;
            const double den = Cross(w, dir);
            if (den == 0)
                return false;
            t = Cross(c - mid, dir) / den;
            return t > 0;
        };
        double tB = 0, tA = 0;
        if (!meet(cr, b, tB) || !meet(cl, a, tA))
            return -1;
        m = std::min(Length(mid + w * tB - cr) - Right->Radius,
                     Length(mid + w * tA - cl) - Left->Radius);
    } else {
        const SLineCircle lc = LineAndCircle(*this);
        const Cxy<double> n = Centre(*lc.line), c = Centre(*lc.circle);
        const double rq = lc.line->Radius, rr = lc.circle->Radius;
        const Cxy<double> pc = lc.circleLeft ? a : b;
        const Cxy<double> pl = lc.circleLeft ? b : a;
        double u = cE;
        const double l = Length(pc - c);
        if (l != 0) {
            const double d = Dot(n, pc - c) / l;
            if (d != 1)
                u = (Dot(n, c) + d * rr - rq) / (1 - d);
        }
        const Cxy<double> f = pl - n * (Dot(n, pl) - rq);
        const double v = (rr * rr - LengthSquared(f - c)) / (2 * (Dot(n, f - c) - rr));
        m = std::min(u, v);
    }
    return cE <= m ? cE : std::max(cS, m);
}

double XoiEdge::DepthLimit(const Cxy<double>& p, double g, double limit, double fallback) const
{
    const Cxy<double> s = Start->Position(), e = End->Position();
    const double cS = Start->Clearance, cE = End->Clearance;
    const double head = limit - g;
    if (Length(e - p) <= (cE - g) + head)
        return cE;
    if (Kind == kXoiStraight || Kind == kXoiSmoothRay || Kind == kXoiParallelLines) {
        // |S + s(E - S) - P| = (cS + s(cE - cS) - g) + head, squared.
        const Cxy<double> d = e - s;
        const double dc = cE - cS;
        const double den = LengthSquared(d) - dc * dc;
        if (den == 0)
            return fallback;
        const double r0 = cS - g + head;
        const double beta = (Dot(s - p, d) - r0 * dc) / den;
        const double kappa = (LengthSquared(s - p) - r0 * r0) / den;
        const double disc = beta * beta - kappa;
        if (disc < 0)
            return fallback;
        return StraightClearance(-beta + std::sqrt(disc), cS, cE);
    }
    if (Kind != kXoiCurvedPlus && Kind != kXoiCurvedMinus)
        return fallback;
    if (Left->IsCircle && Right->IsCircle)
        return fallback;
    const SLineCircle lc = LineAndCircle(*this);
    const Cxy<double> n = Centre(*lc.line), c = Centre(*lc.circle);
    const double rq = lc.line->Radius, rr = lc.circle->Radius;
    const double sigma = Side(*this);
    // The edge point at y along the line from the foot of the centre is
    // C + (c(y) - v) n + sigma y t, c(y) = (y^2 + v^2 - Rr^2) / (2 (Rr + v));
    // |Q(y) - P| = c(y) + k is a quadratic in y once c(y) is substituted.
    const double v = Dot(n, c) - rq;
    const double den = rr + v;
    if (den == 0)
        return fallback;
    const double k = limit - 2 * g;
    const Cxy<double> r = p - c;
    const double rn = Dot(r, n) + v;
    const double rt = sigma * Dot(r, RotatedLeft(n));
    const double q = v * v - rr * rr;
    const double ratio = (rn + k) / den;
    const double qa = 1 - ratio;
    const double qb = -2 * rt;
    const double qc = rn * rn - k * k + rt * rt - q * ratio;
    if (qa == 0)
        return fallback;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
        return fallback;
    const double root = std::sqrt(disc);
    const double y = std::max((-qb + root) / (2 * qa), (-qb - root) / (2 * qa));
    if (!(y >= 0))
        return fallback;
    return std::clamp((y * y + q) / (2 * den), cS, cE);
}

Cxy<double> VoiEdge::PointAt(double c) const
{
    if (c == Lower->Clearance)
        return Lower->Position();
    if (Kind == kVoiLinesBisector || Kind == kVoiRayBisector) {
        const double cL = Lower->Clearance, cH = Upper->Clearance;
        if (Lower->X == Upper->X && Lower->Y == Upper->Y)
            return Lower->Position();
        const double s = cH == cL ? 0 : (c - cL) / (cH - cL);
        return Lower->Position() + (Upper->Position() - Lower->Position()) * s;
    }
    if (Kind == kVoiConicBisector) {
        const double sigma = Side ? 1.0 : -1.0;
        const Cxy<double> ca{SiteA->GeomX, SiteA->GeomY}, cb{SiteB->GeomX, SiteB->GeomY};
        if (SiteA->IsArc && SiteB->IsArc)
            return CirclesPoint(ca, c + SiteA->GeomR, cb, c + SiteB->GeomR, sigma);
        if (SiteA->IsArc != SiteB->IsArc) {
            const VoiBEdge& line = SiteA->IsArc ? *SiteB : *SiteA;
            const VoiBEdge& circle = SiteA->IsArc ? *SiteA : *SiteB;
            return LineCirclePoint(line.Normal(), line.GeomR, {circle.GeomX, circle.GeomY},
                                   circle.GeomR, c, sigma);
        }
    }
    return {0, 0};
}
