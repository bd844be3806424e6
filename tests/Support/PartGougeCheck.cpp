#include "Support/PartGougeCheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "Support/ScratchFolder.h"

namespace {
using V = SCheckPoint;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A triangle whose unit normal has less Z than this is taken as vertical:
// the kernels then look at its edges only, where its nearest point lies.
constexpr double kVerticalNormalZ = 1e-9;
// A plane whose normal has less XY than this is level: its deepest and its
// nearest point to a flat cutter lie under the cutter's axis.
constexpr double kLevelNormalXY = 1e-12;
// The search for the nearest point to a flat cutter's rim along an edge
// stops when its bracket is this short, far below the 0.1 um to which rs274
// prints coordinates, or after so many steps.
constexpr double kRootBracket = 1e-10;  // mm
constexpr int kRootSteps = 100;
// Triangles farther than this beyond a position's clearance are not looked
// at; the nearest position reported is the nearest within this reach.
constexpr double kReachSlack = 0.5;  // mm
// Positions of one task of the gouge check: enough that the nearest distance
// found early in a task spares exact tests later in it.
constexpr std::size_t kTaskSamples = 4096;
// Steeper triangles are walls: the scallop check keeps 2 R away from them.
constexpr double kSteepAngle = 60;  // degrees from level
// How much farther than the cutter radius the scallop check looks for
// positions around a grid point: the surface normal leans the measuring
// line, and heights that would need more reach fail the bound anyway.
constexpr double kScallopReachSlack = 0.5;  // mm

double Square(double v)
{
    return v * v;
}

// std::hypot guards against overflow at a cost the inner loops feel; lengths
// here are millimetres.
double Hypot(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// A triangle with what every kernel asks of it.
struct SPrepared
{
    V a, b, c;
    V normal;  // unit, Z >= 0; zero for a triangle of no area
    double offset = 0;
    double normalXY = 0;  // the length of the normal's XY part
    V low, high;          // bounding box
    // A ball holding the triangle: the distance from any convex cutter to
    // the triangle is at least that from the cutter to the centre less the
    // spread, since a signed distance changes no faster than the point.
    V centre;
    double spread = 0;  // mm
};

// The smallest ball about a triangle: on its longest edge when the angle
// opposite is not acute, else about its circumcentre. The spread is then
// measured from the centre as rounded, so that it holds every corner.
void Enclose(SPrepared& p)
{
    const std::array<V, 3> corners{p.a, p.b, p.c};
    const V ab = p.b - p.a;
    const V ac = p.c - p.a;
    const V bc = p.c - p.b;
    const double ab2 = LengthSquared(ab), ac2 = LengthSquared(ac);
    V centre = (p.a + p.b + p.c) / 3.0;
    if (Dot(ab, ac) <= 0)
        centre = (p.b + p.c) / 2.0;
    else if (Dot(-ab, bc) <= 0)
        centre = (p.a + p.c) / 2.0;
    else if (Dot(ac, bc) <= 0)
        centre = (p.a + p.b) / 2.0;
    else {
        // The circumcentre a + (|ac|^2 (n x ab) + |ab|^2 (ac x n)) / (2 |n|^2), n = ab x ac.
        const V n = Cross(ab, ac);
        const double nn = LengthSquared(n);
        if (nn > 0 && std::isfinite(nn))
            centre = p.a + (Cross(n, ab) * ac2 + Cross(ac, n) * ab2) / (2 * nn);
    }
    double spread = 0;
    for (const V& corner : corners)
        spread = std::max(spread, Length(corner - centre));
    p.centre = centre;
    p.spread = spread;
}

SPrepared Prepare(const SPartTriangle& t)
{
    SPrepared p;
    p.a = t.a;
    p.b = t.b;
    p.c = t.c;
    const V n = Cross(t.b - t.a, t.c - t.a);
    const double length = Length(n);
    if (length > 0 && std::isfinite(length)) {
        p.normal = n / length;
        if (p.normal.z < 0)
            p.normal = -p.normal;
        p.offset = Dot(p.normal, t.a);
        p.normalXY = Hypot(p.normal.x, p.normal.y);
    }
    p.low = {std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}),
             std::min({t.a.z, t.b.z, t.c.z})};
    p.high = {std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y}),
              std::max({t.a.z, t.b.z, t.c.z})};
    Enclose(p);
    return p;
}

bool HasArea(const SPrepared& t)
{
    return t.normal.x != 0 || t.normal.y != 0 || t.normal.z != 0;
}

double Cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// The height of the triangle above (x, y) when that point lies in its XY
// projection. Interpolated from the corners, so a nearly vertical triangle
// gives a height within its own Z range.
std::optional<double> HeightAt(const SPrepared& t, double x, double y)
{
    const double wa = Cross2(t.c.x - t.b.x, t.c.y - t.b.y, x - t.b.x, y - t.b.y);
    const double wb = Cross2(t.a.x - t.c.x, t.a.y - t.c.y, x - t.c.x, y - t.c.y);
    const double wc = Cross2(t.b.x - t.a.x, t.b.y - t.a.y, x - t.a.x, y - t.a.y);
    const bool inside = (wa >= 0 && wb >= 0 && wc >= 0) || (wa <= 0 && wb <= 0 && wc <= 0);
    const double sum = wa + wb + wc;
    if (!inside || sum == 0)
        return std::nullopt;
    return (wa * t.a.z + wb * t.b.z + wc * t.c.z) / sum;
}

// The point of the triangle nearest p (Ericson's Voronoi-region walk).
V ClosestOnTriangle(const V& p, const SPrepared& t)
{
    const V ab = t.b - t.a;
    const V ac = t.c - t.a;
    const V ap = p - t.a;
    const double d1 = Dot(ab, ap);
    const double d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return t.a;
    const V bp = p - t.b;
    const double d3 = Dot(ab, bp);
    const double d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return t.b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return t.a + ab * (d1 / (d1 - d3));
    const V cp = p - t.c;
    const double d5 = Dot(ab, cp);
    const double d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return t.c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return t.a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double scale = 1 / (va + vb + vc);
    return t.a + ab * (vb * scale) + ac * (vc * scale);
}

double SegmentPointDistanceSquared(const V& p, const V& a, const V& b)
{
    const V d = b - a;
    const double dd = Dot(d, d);
    const double t = dd > 0 ? std::clamp(Dot(p - a, d) / dd, 0.0, 1.0) : 0;
    return LengthSquared(a + d * t - p);
}

double TrianglePointDistanceSquared(const V& p, const SPrepared& t)
{
    if (!HasArea(t))
        return std::min({SegmentPointDistanceSquared(p, t.a, t.b),
                         SegmentPointDistanceSquared(p, t.b, t.c),
                         SegmentPointDistanceSquared(p, t.c, t.a)});
    return LengthSquared(ClosestOnTriangle(p, t) - p);
}

// Squared distance from the upward vertical ray at c to the segment a-b:
// f(t) = h(t)^2 + min(0, z(t) - c.z)^2 with h the horizontal distance, a
// convex function that is quadratic on either side of z(t) = c.z, so its
// least value is at a piece's vertex, the join or an end.
double RaySegmentDistanceSquared(const V& c, const V& a, const V& b)
{
    const V d = b - a;
    const V w = a - c;
    const auto f = [&](double t) {
        const double below = std::min(0.0, w.z + t * d.z);
        return Square(w.x + t * d.x) + Square(w.y + t * d.y) + Square(below);
    };
    double best = std::min(f(0), f(1));
    const double dxy = d.x * d.x + d.y * d.y;
    if (dxy > 0)
        best = std::min(best, f(std::clamp(-(w.x * d.x + w.y * d.y) / dxy, 0.0, 1.0)));
    const double dd = dxy + d.z * d.z;
    if (dd > 0)
        best = std::min(best, f(std::clamp(-Dot(w, d) / dd, 0.0, 1.0)));
    if (d.z != 0)
        best = std::min(best, f(std::clamp(-w.z / d.z, 0.0, 1.0)));
    return best;
}

// The ball nose is every point within R of the upward ray from its centre,
// so its signed distance is the ray's distance less R. Apart, the nearest
// points involve the ray's start or a triangle edge, unless the ray pierces
// the triangle.
double BallDistance(const SPrepared& t, const V& tip, double radius)
{
    const V centre{tip.x, tip.y, tip.z + radius};
    if (t.normal.z > kVerticalNormalZ) {
        const std::optional<double> height = HeightAt(t, centre.x, centre.y);
        if (height && *height >= centre.z)
            return -radius;
    }
    const double squared = std::min(
        {TrianglePointDistanceSquared(centre, t), RaySegmentDistanceSquared(centre, t.a, t.b),
         RaySegmentDistanceSquared(centre, t.b, t.c), RaySegmentDistanceSquared(centre, t.c, t.a)});
    return std::sqrt(squared) - radius;
}

// The flat end mill is the product of a disc of radius R and the half-line
// above its tip: with a the signed distance from the disc in XY and b that
// from the half-line in Z, the signed distance is max(a, b) inside and the
// length of their positive parts outside. It is convex.
double FlatPointDistance(const V& q, const V& tip, double radius)
{
    const double a = Hypot(q.x - tip.x, q.y - tip.y) - radius;
    const double b = tip.z - q.z;
    if (a <= 0 && b <= 0)
        return std::max(a, b);
    return Hypot(std::max(a, 0.0), std::max(b, 0.0));
}

// Real roots of p t^2 + q t + r = 0 within (0, 1).
int UnitRoots(double p, double q, double r, double* roots)
{
    int n = 0;
    const auto keep = [&](double t) {
        if (t > 0 && t < 1)
            roots[n++] = t;
    };
    if (p == 0) {
        if (q != 0)
            keep(-r / q);
        return n;
    }
    const double disc = q * q - 4 * p * r;
    if (disc < 0)
        return 0;
    // The root of the larger magnitude first, then the other from the
    // product of the roots, so that neither loses its digits.
    const double big = -(q + std::copysign(std::sqrt(disc), q)) / 2;
    if (big != 0) {
        keep(big / p);
        keep(r / big);
    } else {
        keep(0);
    }
    return n;
}

// The least signed distance of the flat cutter along the segment a-b. The
// function is convex along it; its least value is at an end, where the
// segment crosses the tip's level or the cylinder, at the nearest approach
// to the axis, where the two inner distances are equal, or inside a stretch
// below and beside the cutter, where it is the distance from the tip's rim,
// found by false position on its slope. Such a stretch is searched only when its lower
// bound is under bound: the result is exact when it is under bound.
double FlatSegmentDistance(const V& tip, double radius, const V& a, const V& b, double bound)
{
    const V d = b - a;
    const double wx = a.x - tip.x;
    const double wy = a.y - tip.y;
    const double ww = d.x * d.x + d.y * d.y;
    const double w0w = wx * d.x + wy * d.y;
    const double w0w0 = wx * wx + wy * wy;
    const auto at = [&](double t) { return a + d * t; };
    const auto f = [&](double t) { return FlatPointDistance(at(t), tip, radius); };

    std::array<double, 6> breaks{0, 1};
    int nBreaks = 2;
    if (d.z != 0) {
        const double t = (tip.z - a.z) / d.z;
        if (t > 0 && t < 1)
            breaks[nBreaks++] = t;
    }
    nBreaks += UnitRoots(ww, 2 * w0w, w0w0 - radius * radius, &breaks[nBreaks]);
    for (int i = 1; i < nBreaks; ++i)
        for (int j = i; j > 0 && breaks[j] < breaks[j - 1]; --j)
            std::swap(breaks[j], breaks[j - 1]);

    double best = kInfinity;
    for (int i = 0; i < nBreaks; ++i)
        best = std::min(best, f(breaks[i]));
    const double nearestAxis = ww > 0 ? std::clamp(-w0w / ww, 0.0, 1.0) : 0;
    best = std::min(best, f(nearestAxis));
    // Inside, R - rho = z - tip.z: rho^2 = k(t)^2 with k = R - (z - tip.z) >= 0.
    const double k0 = radius - (a.z - tip.z);
    const double k1 = -d.z;
    std::array<double, 2> ridge{};
    const int nRidge = UnitRoots(ww - k1 * k1, 2 * (w0w - k0 * k1), w0w0 - k0 * k0, ridge.data());
    for (int i = 0; i < nRidge; ++i)
        if (k0 + k1 * ridge[i] >= 0)
            best = std::min(best, f(ridge[i]));

    const double length = Length(d);
    for (int i = 0; i + 1 < nBreaks; ++i) {
        double lo = breaks[i];
        double hi = breaks[i + 1];
        if (hi <= lo)
            continue;
        const V mid = at((lo + hi) / 2);
        const bool besideAndBelow = Hypot(mid.x - tip.x, mid.y - tip.y) > radius && mid.z < tip.z;
        if (!besideAndBelow)
            continue;
        const V closest = at(std::clamp(nearestAxis, lo, hi));
        const double aLow = Hypot(closest.x - tip.x, closest.y - tip.y) - radius;
        const double bLow = tip.z - std::max(at(lo).z, at(hi).z);
        const double lower = Hypot(std::max(aLow, 0.0), std::max(bLow, 0.0));
        if (lower >= std::min(best, bound))
            continue;
        // There F^2 = (rho - R)^2 + (z - tip.z)^2 is convex: its slope
        // g = 2 (rho - R) rho' + 2 (z - tip.z) z' rises through its least
        // point, found by false position (the Illinois form) on g.
        const auto slope = [&](double t) {
            const double ux = wx + t * d.x;
            const double uy = wy + t * d.y;
            const double rho = Hypot(ux, uy);
            return 2 * (rho - radius) * (ux * d.x + uy * d.y) / rho +
                   2 * (a.z + t * d.z - tip.z) * d.z;
        };
        double gLo = slope(lo);
        double gHi = slope(hi);
        if (gLo >= 0 || gHi <= 0)
            continue;  // least at an end, already counted
        int kept = 0;  // which end stayed last time: -1 low, 1 high
        for (int step = 0; step < kRootSteps && (hi - lo) * length > kRootBracket; ++step) {
            const double t = std::clamp(hi - gHi * (hi - lo) / (gHi - gLo), lo, hi);
            const double g = slope(t);
            best = std::min(best, f(t));
            if (g == 0)
                break;
            if (g < 0) {
                lo = t;
                gLo = g;
                if (kept == -1)
                    gHi /= 2;
                kept = -1;
            } else {
                hi = t;
                gHi = g;
                if (kept == 1)
                    gLo /= 2;
                kept = 1;
            }
        }
        best = std::min({best, f(lo), f(hi)});
    }
    return best;
}

// The flat cutter against a triangle: its edges, and the two points where
// the least value over the face's plane lies (the deepest point inside the
// cutter, on the line up the slope through the axis; or, for a plane under
// the tip, the foot of the rim point highest up the slope), when they fall
// inside the face. Each candidate is a point of the triangle, so the least
// of them is the exact value. Exact when under bound.
double FlatDistance(const SPrepared& t, const V& tip, double radius, double bound)
{
    // Under the tip's disc, whole, as most triangles are under a flat
    // bottom: the disc is convex, so the distance is straight down, least
    // at the highest corner.
    const auto under = [&](const V& p) {
        return p.z <= tip.z && Square(p.x - tip.x) + Square(p.y - tip.y) <= radius * radius;
    };
    if (under(t.a) && under(t.b) && under(t.c))
        return tip.z - t.high.z;
    double best = kInfinity;
    const V& n = t.normal;
    if (n.z > kVerticalNormalZ) {
        const double nxy = Hypot(n.x, n.y);
        const bool level = nxy < kLevelNormalXY;
        const double ex = level ? 0 : -n.x / nxy;
        const double ey = level ? 0 : -n.y / nxy;
        const double above = Dot(n, tip) - t.offset;  // the tip's height over the plane
        // Along the slope line s, depth = min(R - |s|, height of the plane
        // over the tip at s); both are equal at s = (R nz + above)/(nz + nxy).
        const double s = level || -above >= radius * n.z ? 0 : (radius * n.z + above) / (n.z + nxy);
        const V rim{tip.x + radius * ex, tip.y + radius * ey, tip.z};
        const V foot = rim - n * (Dot(n, rim) - t.offset);
        const std::array<std::pair<double, double>, 2> candidates{
            {{tip.x + s * ex, tip.y + s * ey}, {foot.x, foot.y}}};
        for (const auto& [x, y] : candidates)
            if (const std::optional<double> z = HeightAt(t, x, y))
                best = std::min(best, FlatPointDistance({x, y, *z}, tip, radius));
    }
    best = std::min(best, FlatSegmentDistance(tip, radius, t.a, t.b, std::min(best, bound)));
    best = std::min(best, FlatSegmentDistance(tip, radius, t.b, t.c, std::min(best, bound)));
    best = std::min(best, FlatSegmentDistance(tip, radius, t.c, t.a, std::min(best, bound)));
    return best;
}

// The bull nose is every point within its corner radius r of a flat end
// mill of radius R - r whose tip is r higher. That core is convex, so the
// signed distance is the core's less r, inside as well as out.
double BullDistance(const SPrepared& t, const V& tip, double radius, double corner, double bound)
{
    const V core{tip.x, tip.y, tip.z + corner};
    return FlatDistance(t, core, radius - corner, bound + corner) - corner;
}

// A tapered cutter's section (see ECheckCutterShape), with what its
// distances ask of it again and again.
struct STaperedSection
{
    double flat = 0, corner = 0;  // mm
    double sine = 0, cosine = 1, tangent = 0;
    double x0 = 0, y0 = 0;  // where the flank leaves the corner's arc
    double length = 0;      // the flank's top, above the tip
    double x1 = 0;          // the flank's radius there
    double flank = 0;       // its length along the slant
};

STaperedSection TaperedSection(const SCheckCutter& cutter)
{
    if (!(cutter.taper >= 0 && cutter.taper < 90))
        throw std::invalid_argument("a cutter's taper must lie in [0, 90) degrees");
    STaperedSection s;
    const double angle = cutter.taper * std::numbers::pi / 180;
    s.sine = std::sin(angle);
    s.cosine = std::cos(angle);
    s.tangent = s.sine / s.cosine;
    switch (cutter.shape) {
    case ECheckCutterShape::kBallNose:
        s.corner = cutter.radius;
        break;
    case ECheckCutterShape::kBullNose:
        s.corner = std::clamp(cutter.corner, 0.0, cutter.radius);
        break;
    case ECheckCutterShape::kFlatEnd:
        break;
    }
    s.flat = cutter.radius - s.corner;
    s.x0 = s.flat + s.corner * s.cosine;
    s.y0 = s.corner * (1 - s.sine);
    // The tool definition takes flutes no shorter than the corner.
    s.length = std::max(cutter.fluteLength, s.corner);
    s.flank = (s.length - s.y0) / s.cosine;
    s.x1 = s.tangent > 0 ? s.x0 + (s.length - s.y0) * s.tangent : s.x0;
    return s;
}

// One cutter is asked for millions of times in a row: its section is kept
// for the last cutter each thread asked about.
const STaperedSection& SectionOf(const SCheckCutter& cutter)
{
    thread_local SCheckCutter key{};
    thread_local STaperedSection section = TaperedSection(key);
    if (cutter.shape != key.shape || cutter.radius != key.radius || cutter.corner != key.corner ||
        cutter.taper != key.taper || cutter.fluteLength != key.fluteLength) {
        section = TaperedSection(cutter);
        key = cutter;
    }
    return section;
}

double SectionRadiusAt(const STaperedSection& s, double height)
{
    if (height < 0)
        return 0;
    if (height < s.y0) {
        const double up = s.corner - height;
        return s.flat + std::sqrt(std::max(0.0, s.corner * s.corner - up * up));
    }
    if (height < s.length)
        return s.x0 + (height - s.y0) * s.tangent;
    return s.x1;
}

// The signed distance from the section of the point rho from the axis and
// height above the tip: the nearest of its pieces, negative inside. The
// section, mirrored about the axis, is convex, so the nearest point to one
// on this side lies on this side.
double SectionDistance(const STaperedSection& s, double rho, double height)
{
    const double beyond = std::max(0.0, rho - s.flat);
    double squared = beyond * beyond + height * height;  // the flat bottom
    if (s.corner > 0) {
        // The arc from straight down to the flank's normal (cos, -sin).
        const double cx = rho - s.flat;
        const double cy = height - s.corner;
        if (cx >= 0 && cx * s.sine + cy * s.cosine <= 0)
            squared = std::min(squared, Square(Hypot(cx, cy) - s.corner));
    }
    {
        const double ux = rho - s.x0;
        const double uy = height - s.y0;
        const double along = std::clamp(ux * s.sine + uy * s.cosine, 0.0, s.flank);
        squared = std::min(squared, Square(ux - along * s.sine) + Square(uy - along * s.cosine));
    }
    if (std::isfinite(s.length))
        squared = std::min(squared, Square(rho - s.x1) + Square(std::min(0.0, height - s.length)));
    const bool inside = height >= 0 && rho <= SectionRadiusAt(s, height);
    return inside ? -std::sqrt(squared) : std::sqrt(squared);
}

double TaperedPointDistance(const STaperedSection& s, const V& q, const V& tip)
{
    return SectionDistance(s, Hypot(q.x - tip.x, q.y - tip.y), q.z - tip.z);
}

// Golden section search steps at the most; each narrows the bracket by
// 0.618, so 200 take a kilometre below kRootBracket.
constexpr int kMinimumSteps = 200;

// A lower bound of the least value of a convex f over [0, 1], f(x) known at
// lo < m < hi with f(m) no more than at either: on [lo, m] f lies above the
// line through m and hi, on [m, hi] above the one through lo and m.
double BracketLowerBound(double lo, double m, double hi, double fLo, double fM, double fHi)
{
    double lower = fM;
    if (m > lo && hi > m) {
        const double rising = (fHi - fM) / (hi - m);
        const double falling = (fM - fLo) / (m - lo);
        lower =
            std::min(fM - std::max(0.0, rising) * (m - lo), fM + std::min(0.0, falling) * (hi - m));
    }
    return lower;
}

// The least value of the convex f over [0, 1], a segment length long along
// which f changes no faster than the point: a lower bound of it, within
// kRootBracket once the search ends, or one at least bound when that is
// reached first.
template <class F> double ConvexMinimum(F&& f, double length, double bound)
{
    double lo = 0, hi = 1;
    double fLo = f(lo), fHi = f(hi);
    if (!(length > kRootBracket))
        return std::min(fLo, fHi) - length;
    constexpr double kGolden = 0.3819660112501051;  // (3 - sqrt 5) / 2
    double m1 = kGolden, m2 = 1 - kGolden;
    double f1 = f(m1), f2 = f(m2);
    double lower = -kInfinity;
    for (int step = 0; step < kMinimumSteps; ++step) {
        // The least value lies between the neighbours of the lower inner
        // point; past them f is no lower than at them.
        const double best = std::min({fLo, f1, f2, fHi});
        lower = f1 <= f2 ? BracketLowerBound(lo, m1, m2, fLo, f1, f2)
                         : BracketLowerBound(m1, m2, hi, f1, f2, fHi);
        // Nor below what the slope limit allows.
        lower = std::max(lower, best - (hi - lo) * length);
        if (lower >= bound || best - lower <= kRootBracket || (hi - lo) * length <= kRootBracket)
            break;
        if (f1 <= f2) {
            hi = m2, fHi = f2;
            m2 = m1, f2 = f1;
            m1 = lo + kGolden * (hi - lo);
            f1 = f(m1);
        } else {
            lo = m1, fLo = f1;
            m1 = m2, f1 = f2;
            m2 = hi - kGolden * (hi - lo);
            f2 = f(m2);
        }
    }
    return lower;
}

double TaperedSegmentDistance(const STaperedSection& s, const V& tip, const V& a, const V& b,
                              double bound)
{
    const V d = b - a;
    return ConvexMinimum([&](double t) { return TaperedPointDistance(s, a + d * t, tip); },
                         Length(d), bound);
}

// The tapered cutter is convex, so its signed distance is a convex function
// of the point, and so along any line. Over the face's plane it is the same
// on either side of the upright plane through the cutter's axis and the
// face's normal: where the least value over the face lies inside it, it lies
// on the line where those planes meet too. The least value over the face is
// therefore the least over its edges and over that line within the face.
// Exact, to within kRootBracket and never above, when under bound.
double TaperedDistance(const SPrepared& t, const V& tip, const STaperedSection& s, double bound)
{
    double best = kInfinity;
    for (const auto& [a, b] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
        best = std::min(best, TaperedSegmentDistance(s, tip, a, b, std::min(best, bound)));
    if (!HasArea(t))
        return best;
    const V& n = t.normal;
    const V e = t.normalXY > kLevelNormalXY ? V{n.x / t.normalXY, n.y / t.normalXY, 0} : V{1, 0, 0};
    // The tip's foot on the plane lies in the upright plane, whose normal is
    // across e; their line runs along n x across, a unit vector.
    const V foot = tip - n * (Dot(n, tip) - t.offset);
    V along = Cross(n, V{-e.y, e.x, 0});
    along = along / Length(along);
    double from = -kInfinity, to = kInfinity;
    const std::array<std::array<V, 3>, 3> edges{
        {{t.a, t.b, t.c}, {t.b, t.c, t.a}, {t.c, t.a, t.b}}};
    for (const auto& [a, b, other] : edges) {
        V inward = Cross(n, b - a);
        if (Dot(inward, other - a) < 0)
            inward = -inward;
        const double at = Dot(inward, foot - a);
        const double rate = Dot(inward, along);
        if (rate > 0)
            from = std::max(from, -at / rate);
        else if (rate < 0)
            to = std::min(to, -at / rate);
        else if (at < 0)
            return best;
    }
    if (!(from < to) || !std::isfinite(from) || !std::isfinite(to))
        return best;
    return std::min(best, TaperedSegmentDistance(s, tip, foot + along * from, foot + along * to,
                                                 std::min(best, bound)));
}

// How far past its clearance a tapered cutter's bounds look: within it a
// flat end as wide as the cutter gets up to the triangle's top and this
// above it comes no farther from the triangle than the cutter does. For a
// point no higher than that top, the cutter's nearest point to it lies no
// higher above it than their distance, and a ball about a point inside the
// cutter no wider than the cutter at the point's own height.
double TaperedHorizon(const SCheckCutter& cutter)
{
    return std::max(0.0, cutter.clearance) + kReachSlack;
}

// That flat end for the cutter at a tip of height tipZ and a triangle whose
// top is at top: its bounds, held to the horizon, bound the cutter's.
SCheckCutter FlatAround(const SCheckCutter& cutter, double tipZ, double top, double horizon)
{
    SCheckCutter flat;
    flat.shape = ECheckCutterShape::kFlatEnd;
    flat.radius = SectionRadiusAt(SectionOf(cutter), top + horizon - tipZ);
    flat.clearance = cutter.clearance;
    flat.stock = cutter.stock;
    return flat;
}

double Distance(const SCheckCutter& cutter, const V& tip, const SPrepared& t, double bound)
{
    if (cutter.taper != 0)
        return TaperedDistance(t, tip, SectionOf(cutter), bound);
    switch (cutter.shape) {
    case ECheckCutterShape::kBallNose:
        return BallDistance(t, tip, cutter.radius);
    case ECheckCutterShape::kBullNose:
        // A corner of the whole radius is a ball, one of none a flat end.
        if (cutter.corner >= cutter.radius)
            return BallDistance(t, tip, cutter.radius);
        if (cutter.corner > 0)
            return BullDistance(t, tip, cutter.radius, cutter.corner, bound);
        break;
    case ECheckCutterShape::kFlatEnd:
        break;
    }
    return FlatDistance(t, tip, cutter.radius, bound);
}

// Distance in XY from (x, y) to the triangle's projection.
double ProjectionDistance(const SPrepared& t, double x, double y)
{
    const V p{x, y, 0};
    const auto flat = [](const V& q) { return V{q.x, q.y, 0}; };
    const V a = flat(t.a), b = flat(t.b), c = flat(t.c);
    const double wa = Cross2(c.x - b.x, c.y - b.y, x - b.x, y - b.y);
    const double wb = Cross2(a.x - c.x, a.y - c.y, x - c.x, y - c.y);
    const double wc = Cross2(b.x - a.x, b.y - a.y, x - a.x, y - a.y);
    if ((wa > 0 && wb > 0 && wc > 0) || (wa < 0 && wb < 0 && wc < 0))
        return 0;
    return std::sqrt(
        std::min({SegmentPointDistanceSquared(p, a, b), SegmentPointDistanceSquared(p, b, c),
                  SegmentPointDistanceSquared(p, c, a)}));
}

// A lower bound of Distance from the triangle's box for every tip in the
// box from tipLow to tipHigh. A bull nose lies inside the flat end mill of
// its radius, so that one's bound holds for it too.
double BoxLowerBound(const SCheckCutter& cutter, const V& tipLow, const V& tipHigh,
                     const SPrepared& t)
{
    if (cutter.taper != 0) {
        const double horizon = TaperedHorizon(cutter);
        return std::min(horizon, BoxLowerBound(FlatAround(cutter, tipLow.z, t.high.z, horizon),
                                               tipLow, tipHigh, t));
    }
    const double dx = std::max({t.low.x - tipHigh.x, 0.0, tipLow.x - t.high.x});
    const double dy = std::max({t.low.y - tipHigh.y, 0.0, tipLow.y - t.high.y});
    if (cutter.shape == ECheckCutterShape::kBallNose) {
        const double dz = std::max(0.0, tipLow.z + cutter.radius - t.high.z);
        return std::sqrt(dx * dx + dy * dy + dz * dz) - cutter.radius;
    }
    const double a = Hypot(dx, dy) - cutter.radius;
    const double b = tipLow.z - t.high.z;
    if (a <= 0 && b <= 0)
        return std::max(a, b);
    return Hypot(std::max(a, 0.0), std::max(b, 0.0));
}

// Bounds and the exact kernels round differently: a bound rejects a
// triangle only when it clears the limit by this much, far below anything
// a report prints and far above the rounding of millimetre coordinates.
constexpr double kBoundSlack = 1e-7;  // mm

// A lower bound of Distance from the triangle's enclosing ball: the
// cutter's signed distance at the ball's centre less its spread.
double BallLowerBound(const SCheckCutter& cutter, const V& tip, const SPrepared& t)
{
    const V& q = t.centre;
    double at = 0;
    if (cutter.taper != 0) {
        at = TaperedPointDistance(SectionOf(cutter), q, tip);
    } else if (cutter.shape == ECheckCutterShape::kBallNose ||
               (cutter.shape == ECheckCutterShape::kBullNose && cutter.corner >= cutter.radius)) {
        const double dx = q.x - tip.x;
        const double dy = q.y - tip.y;
        const double dz = q.z - (tip.z + cutter.radius);
        at = (dz >= 0 ? Hypot(dx, dy) : std::sqrt(dx * dx + dy * dy + dz * dz)) - cutter.radius;
    } else if (cutter.shape == ECheckCutterShape::kBullNose && cutter.corner > 0) {
        at = FlatPointDistance(q, {tip.x, tip.y, tip.z + cutter.corner},
                               cutter.radius - cutter.corner) -
             cutter.corner;
    } else {
        at = FlatPointDistance(q, tip, cutter.radius);
    }
    return at - t.spread - kBoundSlack;
}

// A lower bound of the cutter's distance from points at least across from
// its axis in XY and at least drop under its tip. The flat end mill's is a
// bull nose's too, as for the box.
double GapLowerBound(const SCheckCutter& cutter, double across, double drop)
{
    if (cutter.shape == ECheckCutterShape::kBallNose) {
        const double dz = std::max(0.0, drop + cutter.radius);
        return Hypot(across, dz) - cutter.radius;
    }
    const double a = across - cutter.radius;
    if (a <= 0 && drop <= 0)
        return std::max(a, drop);
    return Hypot(std::max(a, 0.0), std::max(drop, 0.0));
}

// A lower bound of Distance for every tip in the box from tipLow to
// tipHigh from the triangle's plane. Only the cutter's part below a height
// can hold the nearest point of the face, or decide its depth: for points
// no higher than the face's top, the cutter cut off there (the flat's a
// radius higher, where its inside depth cannot reach) has the same signed
// distance. That part is convex and finite: when it lies on one side of
// the plane, the face is at least that far from it; when it pokes through
// by h, no point of the plane is deeper than h.
double PlaneLowerBound(const SCheckCutter& cutter, const V& tipLow, const V& tipHigh,
                       const SPrepared& t)
{
    if (!HasArea(t))
        return -kInfinity;
    if (cutter.taper != 0) {
        const double horizon = TaperedHorizon(cutter);
        return std::min(horizon, PlaneLowerBound(FlatAround(cutter, tipLow.z, t.high.z, horizon),
                                                 tipLow, tipHigh, t));
    }
    const V& n = t.normal;
    const double lowXY =
        std::min(n.x * tipLow.x, n.x * tipHigh.x) + std::min(n.y * tipLow.y, n.y * tipHigh.y);
    const double highXY =
        std::max(n.x * tipLow.x, n.x * tipHigh.x) + std::max(n.y * tipLow.y, n.y * tipHigh.y);
    // The flat core (the ball's axis: a core of no radius) and what the
    // cutter adds around it.
    double lift = 0;
    double core = cutter.radius;
    double around = 0;
    if (cutter.shape == ECheckCutterShape::kBallNose ||
        (cutter.shape == ECheckCutterShape::kBullNose && cutter.corner >= cutter.radius)) {
        lift = cutter.radius;
        core = 0;
        around = cutter.radius;
    } else if (cutter.shape == ECheckCutterShape::kBullNose && cutter.corner > 0) {
        lift = cutter.corner;
        core = cutter.radius - cutter.corner;
        around = cutter.corner;
    }
    const double lowest = lowXY + n.z * (tipLow.z + lift) - core * t.normalXY - around;
    const double top = std::max(tipHigh.z + lift, t.high.z + core);
    const double highest = highXY + n.z * top + core * t.normalXY + around;
    return std::max(lowest - t.offset, t.offset - highest) - kBoundSlack;
}

// A lower bound of Distance for every tip within spread in XY of tip and
// no lower than it, from the triangle's shadow in XY and its top: tighter
// than the box's for a triangle that slants across it.
double ShadowLowerBound(const SCheckCutter& cutter, const V& tip, double spread, const SPrepared& t)
{
    const double across = std::max(0.0, ProjectionDistance(t, tip.x, tip.y) - spread);
    if (cutter.taper != 0) {
        const double horizon = TaperedHorizon(cutter);
        return std::min(
            horizon - kBoundSlack,
            GapLowerBound(FlatAround(cutter, tip.z, t.high.z, horizon), across, tip.z - t.high.z) -
                kBoundSlack);
    }
    return GapLowerBound(cutter, across, tip.z - t.high.z) - kBoundSlack;
}

// A lower bound of Distance for a ball nose whose centre is over the
// triangle's top: the nearest point of its axis to any point of the face
// is then the centre, so the distance is the centre's from the face. None
// otherwise, or for any other cutter.
std::optional<double> OverLowerBound(const SCheckCutter& cutter, const V& tip, const SPrepared& t)
{
    if (cutter.shape != ECheckCutterShape::kBallNose || cutter.taper != 0)
        return std::nullopt;
    const V centre{tip.x, tip.y, tip.z + cutter.radius};
    if (centre.z < t.high.z)
        return std::nullopt;
    return std::sqrt(TrianglePointDistanceSquared(centre, t)) - cutter.radius - kBoundSlack;
}

// A uniform XY grid of items with boxes (triangles or points), each listed
// in every cell its box meets.
class CCellGrid
{
public:
    CCellGrid(const std::vector<V>& lows, const std::vector<V>& highs, double cell) : m_cell(cell)
    {
        if (lows.empty())
            return;
        m_x0 = kInfinity;
        m_y0 = kInfinity;
        double x1 = -kInfinity;
        double y1 = -kInfinity;
        for (std::size_t i = 0; i < lows.size(); ++i) {
            m_x0 = std::min(m_x0, lows[i].x);
            m_y0 = std::min(m_y0, lows[i].y);
            x1 = std::max(x1, highs[i].x);
            y1 = std::max(y1, highs[i].y);
        }
        m_nx = static_cast<int>((x1 - m_x0) / cell) + 1;
        m_ny = static_cast<int>((y1 - m_y0) / cell) + 1;
        m_start.assign(std::size_t(m_nx) * m_ny + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                for (std::size_t i = 1; i < m_start.size(); ++i)
                    m_start[i] += m_start[i - 1];
                m_items.resize(m_start.back());
            }
            std::vector<std::uint32_t> fill(m_start.begin(), m_start.end() - 1);
            for (std::size_t i = 0; i < lows.size(); ++i) {
                const auto [ix0, iy0] = CellOf(lows[i].x, lows[i].y);
                const auto [ix1, iy1] = CellOf(highs[i].x, highs[i].y);
                for (int iy = iy0; iy <= iy1; ++iy)
                    for (int ix = ix0; ix <= ix1; ++ix) {
                        const std::size_t cellIndex = std::size_t(iy) * m_nx + ix;
                        if (pass == 0)
                            ++m_start[cellIndex + 1];
                        else
                            m_items[fill[cellIndex]++] = static_cast<std::uint32_t>(i);
                    }
            }
        }
        // Highest first, so that a query can leave a cell at the first item
        // too low to matter.
        for (std::size_t cellIndex = 0; cellIndex + 1 < m_start.size(); ++cellIndex)
            std::stable_sort(
                m_items.begin() + m_start[cellIndex], m_items.begin() + m_start[cellIndex + 1],
                [&](std::uint32_t i, std::uint32_t j) { return highs[i].z > highs[j].z; });
    }

    // Calls visit once for each item listed in a cell within reach of
    // (x, y), highest first in each cell, until it answers false for that
    // cell; seen holds a stamp per item and stamp must be new to it.
    template <class F>
    void ForEachNear(double x, double y, double reach, std::vector<std::uint32_t>& seen,
                     std::uint32_t stamp, F&& visit) const
    {
        const std::optional<SCellRange> range = RangeNear(x, y, reach);
        if (!range)
            return;
        for (int iy = range->iy0; iy <= range->iy1; ++iy)
            for (int ix = range->ix0; ix <= range->ix1; ++ix) {
                if (!CellNear(ix, iy, x, y, reach))
                    continue;
                const std::size_t cellIndex = std::size_t(iy) * m_nx + ix;
                for (std::uint32_t k = m_start[cellIndex]; k < m_start[cellIndex + 1]; ++k) {
                    const std::uint32_t item = m_items[k];
                    if (seen[item] == stamp)
                        continue;
                    seen[item] = stamp;
                    if (!visit(item))
                        break;
                }
            }
    }

    // The cell through which ForEachNear(x, y, reach) first comes to an
    // item whose box is low to high; past the last cell when it does not.
    std::size_t FirstCellNear(double x, double y, double reach, const V& low, const V& high) const
    {
        const std::size_t none = m_start.size();
        const std::optional<SCellRange> range = RangeNear(x, y, reach);
        if (!range)
            return none;
        const auto [lx, ly] = CellOf(low.x, low.y);
        const auto [hx, hy] = CellOf(high.x, high.y);
        for (int iy = std::max(ly, range->iy0); iy <= std::min(hy, range->iy1); ++iy)
            for (int ix = std::max(lx, range->ix0); ix <= std::min(hx, range->ix1); ++ix)
                if (CellNear(ix, iy, x, y, reach))
                    return std::size_t(iy) * m_nx + ix;
        return none;
    }

private:
    struct SCellRange
    {
        int ix0, iy0, ix1, iy1;
    };

    std::optional<SCellRange> RangeNear(double x, double y, double reach) const
    {
        if (m_nx == 0)
            return std::nullopt;
        // Clamped in floating point, so that far positions cannot overflow.
        const double fx0 = std::floor((x - reach - m_x0) / m_cell);
        const double fy0 = std::floor((y - reach - m_y0) / m_cell);
        const double fx1 = std::floor((x + reach - m_x0) / m_cell);
        const double fy1 = std::floor((y + reach - m_y0) / m_cell);
        if (!(fx1 >= 0 && fy1 >= 0 && fx0 < m_nx && fy0 < m_ny))
            return std::nullopt;
        return SCellRange{static_cast<int>(std::max(fx0, 0.0)),
                          static_cast<int>(std::max(fy0, 0.0)),
                          static_cast<int>(std::min(fx1, m_nx - 1.0)),
                          static_cast<int>(std::min(fy1, m_ny - 1.0))};
    }

    bool CellNear(int ix, int iy, double x, double y, double reach) const
    {
        const double cy0 = m_y0 + iy * m_cell;
        const double dy = std::max({cy0 - y, 0.0, y - (cy0 + m_cell)});
        const double cx0 = m_x0 + ix * m_cell;
        const double dx = std::max({cx0 - x, 0.0, x - (cx0 + m_cell)});
        return dx * dx + dy * dy <= reach * reach;
    }

private:
    std::pair<int, int> CellOf(double x, double y) const
    {
        const int ix = std::clamp(static_cast<int>((x - m_x0) / m_cell), 0, m_nx - 1);
        const int iy = std::clamp(static_cast<int>((y - m_y0) / m_cell), 0, m_ny - 1);
        return {ix, iy};
    }

    double m_cell;
    double m_x0 = 0, m_y0 = 0;
    int m_nx = 0, m_ny = 0;
    std::vector<std::uint32_t> m_start;  // first item of each cell, then the end
    std::vector<std::uint32_t> m_items;
};

// The part prepared for the checks, with its grid.
struct SPreparedPart
{
    SPreparedPart(const std::vector<SPartTriangle>& triangles, double cell)
        : prepared(Prepared(triangles)), grid(Lows(prepared), Highs(prepared), cell)
    {
        for (const SPrepared& t : prepared)
            top = std::max(top, t.high.z);
    }

    static std::vector<SPrepared> Prepared(const std::vector<SPartTriangle>& triangles)
    {
        std::vector<SPrepared> out;
        out.reserve(triangles.size());
        for (const SPartTriangle& t : triangles)
            out.push_back(Prepare(t));
        return out;
    }
    static std::vector<V> Lows(const std::vector<SPrepared>& p)
    {
        std::vector<V> out;
        for (const SPrepared& t : p)
            out.push_back(t.low);
        return out;
    }
    static std::vector<V> Highs(const std::vector<SPrepared>& p)
    {
        std::vector<V> out;
        for (const SPrepared& t : p)
            out.push_back(t.high);
        return out;
    }

    std::vector<SPrepared> prepared;
    CCellGrid grid;
    double top = -kInfinity;  // of the highest triangle
};

// How far from its axis in XY the cutter at a tip of height tipZ reaches
// the part within its horizon: its radius, or a tapered one's at the part's
// top and the horizon above it.
double AcrossRadius(const SCheckCutter& cutter, double tipZ, const SPreparedPart& part,
                    double horizon)
{
    if (cutter.taper == 0)
        return cutter.radius;
    return SectionRadiusAt(SectionOf(cutter), part.top + std::max(0.0, horizon) - tipZ);
}

// A caller's scratch for grid queries: one stamp per item.
struct SGridScratch
{
    explicit SGridScratch(std::size_t items) : seen(items, 0) {}
    std::uint32_t Next()
    {
        if (++stamp == 0) {
            std::fill(seen.begin(), seen.end(), 0);
            stamp = 1;
        }
        return stamp;
    }
    std::vector<std::uint32_t> seen;
    std::uint32_t stamp = 0;
};

double& Along(V& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

double Along(const V& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// An arc in its plane: u along the first axis, v along the second, positive
// angles from u towards v.
struct SArcPath
{
    int u, v, w;
    double radius0, radius1;  // at the start and the end
    double angle0, sweep;     // radians
    double axial0, axial1;
};

SArcPath ArcPath(const SCanonMove& move)
{
    static constexpr std::array<std::array<int, 3>, 3> kPlanes{{{1, 2, 0}, {2, 0, 1}, {0, 1, 2}}};
    const auto& plane = kPlanes[std::clamp(move.axis, 0, 2)];
    SArcPath arc{plane[0], plane[1], plane[2], 0, 0, 0, 0, 0, 0};
    const double u0 = Along(move.start, arc.u) - Along(move.centre, arc.u);
    const double v0 = Along(move.start, arc.v) - Along(move.centre, arc.v);
    const double u1 = Along(move.end, arc.u) - Along(move.centre, arc.u);
    const double v1 = Along(move.end, arc.v) - Along(move.centre, arc.v);
    arc.radius0 = Hypot(u0, v0);
    arc.radius1 = Hypot(u1, v1);
    arc.angle0 = std::atan2(v0, u0);
    arc.sweep = ArcSweep(arc.angle0, std::atan2(v1, u1), move.turns);
    arc.axial0 = Along(move.start, arc.w);
    arc.axial1 = Along(move.end, arc.w);
    return arc;
}

}  // namespace

double MoveLength(const SCanonMove& move)
{
    if (move.kind != ECanonMoveKind::kArc)
        return Length(move.end - move.start);
    const SArcPath arc = ArcPath(move);
    return Hypot(std::abs(arc.sweep) * (arc.radius0 + arc.radius1) / 2, arc.axial1 - arc.axial0);
}

namespace {

// Tools whose moves can be checked, and a line for each feed that cannot.
std::vector<std::string> UncheckableMoves(const std::vector<SCanonMove>& moves,
                                          const CheckToolTable& tools)
{
    std::vector<std::string> errors;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const SCanonMove& move = moves[i];
        if (move.kind == ECanonMoveKind::kTraverse || tools.contains(move.tool))
            continue;
        std::ostringstream text;
        text << "move " << i << " (" << ProgramPlace(move) << ") cuts with tool " << move.tool
             << ", which the tool table lacks";
        errors.push_back(text.str());
    }
    return errors;
}

std::string Point(const V& p)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(4) << '(' << p.x << ", " << p.y << ", " << p.z << ')';
    return text.str();
}

// What one task of the gouge check found.
struct SNearestPosition
{
    double margin = kInfinity;
    double distance = kInfinity;
    std::size_t move = 0;
    V tip;
    std::size_t triangle = 0;
};

struct SGougeTally
{
    std::size_t samples = 0;
    std::size_t gouges = 0;
    std::optional<SNearestPosition> nearest;

    double Margin() const { return nearest ? nearest->margin : kInfinity; }
    // Keeps the first of equal margins, so that the order of the positions
    // decides.
    void Offer(const SNearestPosition& position)
    {
        if (position.margin < Margin())
            nearest = position;
    }
};

// Positions tested together: the triangles near a run of them are found
// once, and most are dismissed once by the box of the run's tips.
constexpr std::size_t kRunPositions = 32;

// What the check found of each move: its positions and, of them, those
// nearer the part than their clearance.
struct SMoveCounts
{
    std::size_t samples = 0;
    std::size_t gouges = 0;
};

// The least margin over the first position of every run of the moves not
// marked tested, against the triangles within reach of that position. Each
// is a margin that the full check meets too, so the nearest position of
// all is no farther: beyond it no exact value is needed. Infinite when no
// triangle is within reach of any of them.
double SampledNearestMargin(const std::vector<SCanonMove>& moves, const std::vector<bool>& tested,
                            const SPreparedPart& part, const CheckToolTable& tools,
                            SGridScratch& scratch)
{
    double best = kInfinity;
    for (std::size_t m = 0; m < moves.size(); ++m) {
        const SCanonMove& move = moves[m];
        const auto found = tools.find(move.tool);
        if (move.kind == ECanonMoveKind::kTraverse || found == tools.end() || tested[m])
            continue;
        const SCheckCutter& cutter = found->second;
        const double horizon = std::max(0.0, cutter.clearance) + kReachSlack;
        const std::vector<V> tips = SampleMove(move, CheckSampleStep(cutter));
        for (std::size_t run = 0; run < tips.size(); run += kRunPositions) {
            const V& tip = tips[run];
            const double radius = AcrossRadius(cutter, tip.z, part, horizon);
            const double reach = radius + horizon;
            const double within = std::min(reach, radius + std::max(0.0, cutter.clearance + best));
            part.grid.ForEachNear(
                tip.x, tip.y, within, scratch.seen, scratch.Next(), [&](std::uint32_t i) {
                    const SPrepared& t = part.prepared[i];
                    const double bound = cutter.clearance + best;
                    if (tip.z - t.high.z >= bound)
                        return false;
                    if (BoxLowerBound(cutter, tip, tip, t) >= bound ||
                        BallLowerBound(cutter, tip, t) >= bound)
                        return true;
                    best = std::min(best, Distance(cutter, tip, t, bound) - cutter.clearance);
                    return true;
                });
        }
    }
    return best;
}

// Tests the moves from first to last but those marked tested, counting each
// move's positions in counts. No position is nearer than margin cap: exact
// values are needed only up to it.
void CheckMoves(const std::vector<SCanonMove>& moves, std::size_t first, std::size_t last,
                const std::vector<bool>& tested, const SPreparedPart& part,
                const CheckToolTable& tools, double cap, SGridScratch& scratch, SGougeTally& tally,
                std::vector<SMoveCounts>& counts)
{
    std::vector<std::uint32_t> near;
    std::vector<std::uint32_t> wait;  // of each near triangle, the first position it needs
    std::vector<std::tuple<std::size_t, double, std::uint32_t>> order;
    for (std::size_t m = first; m < last; ++m) {
        const SCanonMove& move = moves[m];
        const auto found = tools.find(move.tool);
        if (move.kind == ECanonMoveKind::kTraverse || found == tools.end() || tested[m])
            continue;
        const std::size_t samples = tally.samples, gouges = tally.gouges;
        const SCheckCutter& cutter = found->second;
        const double horizon = std::max(0.0, cutter.clearance) + kReachSlack;
        const std::vector<V> tips = SampleMove(move, CheckSampleStep(cutter));
        for (std::size_t run = 0; run < tips.size(); run += kRunPositions) {
            const std::size_t end = std::min(tips.size(), run + kRunPositions);
            V low = tips[run];
            V high = tips[run];
            for (std::size_t k = run + 1; k < end; ++k) {
                low = {std::min(low.x, tips[k].x), std::min(low.y, tips[k].y),
                       std::min(low.z, tips[k].z)};
                high = {std::max(high.x, tips[k].x), std::max(high.y, tips[k].y),
                        std::max(high.z, tips[k].z)};
            }
            // Exact values are needed below the clearance, to find the
            // gouges, and below the nearest position so far, of which the
            // first in order is reported: those equal to the cap count too.
            const auto threshold = [&](bool gouged) {
                const double nearest = std::min(tally.Margin(), cap + kBoundSlack);
                return cutter.clearance + (gouged ? nearest : std::max(0.0, nearest));
            };
            near.clear();
            const double halfX = (high.x - low.x) / 2;
            const double halfY = (high.y - low.y) / 2;
            const double centreX = low.x + halfX;
            const double centreY = low.y + halfY;
            const double halfDiagonal = Hypot(halfX, halfY);
            // Nothing farther from the axis in XY than the radius and the
            // limit can come within the limit.
            const double limit = threshold(false);
            const double radius = AcrossRadius(cutter, low.z, part, horizon);
            const double reach = radius + horizon;
            const double within = std::min(reach, radius + std::max(0.0, limit));
            part.grid.ForEachNear(centreX, centreY, within + halfDiagonal, scratch.seen,
                                  scratch.Next(), [&](std::uint32_t i) {
                                      const SPrepared& t = part.prepared[i];
                                      // Both cutters' distance is at least
                                      // the drop to the triangle's top.
                                      if (low.z - t.high.z >= limit)
                                          return false;
                                      if (BoxLowerBound(cutter, low, high, t) < limit &&
                                          PlaneLowerBound(cutter, low, high, t) < limit &&
                                          ShadowLowerBound(cutter, {centreX, centreY, low.z},
                                                           halfDiagonal, t) < limit)
                                          near.push_back(i);
                                      return true;
                                  });
            // Of equally near triangles at one position the first that the
            // full reach would come to is reported, whatever the reach
            // searched: the grid lists each cell highest first, then by
            // index.
            if (within < reach) {
                order.clear();
                for (const std::uint32_t i : near) {
                    const SPrepared& t = part.prepared[i];
                    order.push_back({part.grid.FirstCellNear(centreX, centreY, reach + halfDiagonal,
                                                             t.low, t.high),
                                     -t.high.z, i});
                }
                std::sort(order.begin(), order.end());
                for (std::size_t j = 0; j < order.size(); ++j)
                    near[j] = std::get<2>(order[j]);
            }
            // A signed distance moves no faster than the cutter: a bound
            // found at one position, less the path since, holds at the
            // later ones of the run, and the limit only falls.
            double spacing = 0;
            for (std::size_t k = run + 1; k < end; ++k)
                spacing = std::max(spacing, Length(tips[k] - tips[k - 1]));
            wait.assign(near.size(), 0);
            for (std::size_t k = run; k < end; ++k) {
                const V& tip = tips[k];
                const std::uint32_t position = static_cast<std::uint32_t>(k - run);
                ++tally.samples;
                bool gouged = false;
                for (std::size_t j = 0; j < near.size(); ++j) {
                    if (wait[j] > position)
                        continue;
                    const std::uint32_t i = near[j];
                    const SPrepared& t = part.prepared[i];
                    const double bound = threshold(gouged);
                    const double limit = threshold(false);
                    double lower = PlaneLowerBound(cutter, tip, tip, t);
                    if (lower < limit)
                        lower = std::max(lower, BoxLowerBound(cutter, tip, tip, t));
                    // Over the face's top a ball nose's own bound is above
                    // the shadow's and the enclosing ball's.
                    const std::optional<double> over =
                        lower < limit ? OverLowerBound(cutter, tip, t) : std::nullopt;
                    if (over) {
                        lower = std::max(lower, *over);
                    } else {
                        if (lower < limit)
                            lower = std::max(lower, ShadowLowerBound(cutter, tip, 0, t));
                        if (lower < limit)
                            lower = std::max(lower, BallLowerBound(cutter, tip, t));
                    }
                    if (lower >= limit) {
                        const double ahead =
                            spacing > 0 ? std::max(0.0, lower - limit - kBoundSlack) / spacing
                                        : kInfinity;
                        wait[j] =
                            position + 1 +
                            static_cast<std::uint32_t>(std::min(ahead, double(kRunPositions)));
                        continue;
                    }
                    if (lower >= bound)
                        continue;
                    const double distance = Distance(cutter, tip, t, bound);
                    const double margin = distance - cutter.clearance;
                    gouged = gouged || margin < 0;
                    // Not under the bound, the value may be above the true one.
                    if (distance < bound)
                        tally.Offer({margin, distance, m, tip, i});
                }
                if (gouged)
                    ++tally.gouges;
            }
        }
        counts[m] = {tally.samples - samples, tally.gouges - gouges};
    }
}

// The suite runs checks side by side (the strategy matrix seven cases at
// once), where a check's own threads only contend with the others: more of
// them cost a quarter to two fifths more CPU for the same work.
constexpr unsigned kDefaultThreads = 1;

// Runs run(task, scratch) for every task over the worker threads, each with
// a grid scratch of its own for items items.
template <class F> void RunTasks(std::size_t tasks, unsigned threads, std::size_t items, F&& run)
{
    if (threads == 0)
        threads = kDefaultThreads;
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, tasks));
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        SGridScratch scratch(items);
        for (std::size_t task = next++; task < tasks; task = next++)
            run(task, scratch);
    };
    std::vector<std::jthread> workers;
    for (unsigned i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
}

double TopSlopeLimit()
{
    return std::cos(kSteepAngle * std::numbers::pi / 180);
}

// How far along the unit direction n from s the point enters the ball nose
// at tip: the hemisphere, or the cylinder above the centre. Negative, the
// depth of s inside it; none when the line misses it.
std::optional<double> EntryAlong(const V& s, const V& n, const V& tip, double radius)
{
    const V centre{tip.x, tip.y, tip.z + radius};
    const double hx = s.x - centre.x;
    const double hy = s.y - centre.y;
    const double axisDistance = s.z >= centre.z ? Hypot(hx, hy) : Length(s - centre);
    if (axisDistance <= radius)
        return axisDistance - radius;
    std::optional<double> entry;
    // |s + l n - centre|^2 = R^2, entering below the centre.
    const double b = Dot(n, s - centre);
    const double c = LengthSquared(s - centre) - radius * radius;
    if (b * b - c >= 0) {
        const double l = -b - std::sqrt(b * b - c);
        if (l >= 0 && s.z + l * n.z <= centre.z)
            entry = l;
    }
    // |(s + l n - centre) in XY|^2 = R^2, entering above the centre.
    const double aa = n.x * n.x + n.y * n.y;
    if (aa > 0) {
        const double bb = hx * n.x + hy * n.y;
        const double cc = hx * hx + hy * hy - radius * radius;
        if (bb * bb - aa * cc >= 0) {
            const double l = (-bb - std::sqrt(bb * bb - aa * cc)) / aa;
            if (l >= 0 && s.z + l * n.z >= centre.z && (!entry || l < *entry))
                entry = l;
        }
    }
    return entry;
}
}  // namespace

SPartBox PartBoxOf(const std::vector<SPartTriangle>& triangles)
{
    SPartBox box;
    for (const SPartTriangle& t : triangles)
        for (const SCheckPoint& p : {t.a, t.b, t.c}) {
            box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y),
                       std::min(box.low.z, p.z)};
            box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y),
                        std::max(box.high.z, p.z)};
        }
    return box;
}

std::vector<SPartTriangle> ReadPartTriangles(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot open the STL file " + path.string());
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<SPartTriangle> triangles;
    constexpr std::size_t kHeader = 84;
    constexpr std::size_t kFacet = 50;
    std::uint32_t count = 0;
    if (bytes.size() >= kHeader)
        std::memcpy(&count, bytes.data() + 80, sizeof count);
    if (bytes.size() >= kHeader && bytes.size() == kHeader + kFacet * std::uint64_t{count}) {
        triangles.reserve(count);
        for (std::uint32_t j = 0; j < count; ++j) {
            float xyz[9];
            std::memcpy(xyz, bytes.data() + kHeader + kFacet * j + 12, sizeof xyz);
            for (const float v : xyz)
                if (!std::isfinite(v))
                    throw std::runtime_error("The STL file " + path.string() +
                                             " has a coordinate that is not a number in facet " +
                                             std::to_string(j));
            triangles.push_back(
                {{xyz[0], xyz[1], xyz[2]}, {xyz[3], xyz[4], xyz[5]}, {xyz[6], xyz[7], xyz[8]}});
        }
        return triangles;
    }
    std::istringstream text(bytes);
    std::string word;
    if (!(text >> word) || word != "solid")
        throw std::runtime_error("The file " + path.string() + " is neither binary nor ASCII STL");
    std::vector<V> corners;
    while (text >> word) {
        if (word != "vertex")
            continue;
        V p;
        if (!(text >> p.x >> p.y >> p.z) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
            !std::isfinite(p.z))
            throw std::runtime_error("The STL file " + path.string() +
                                     " has an unreadable vertex " + std::to_string(corners.size()));
        corners.push_back(p);
    }
    if (corners.size() % 3 != 0)
        throw std::runtime_error("The STL file " + path.string() + " ends inside a facet");
    for (std::size_t i = 0; i < corners.size(); i += 3)
        triangles.push_back({corners[i], corners[i + 1], corners[i + 2]});
    return triangles;
}

void WritePartTriangles(const std::filesystem::path& path,
                        const std::vector<SPartTriangle>& triangles)
{
    std::string bytes(80, ' ');
    const auto put = [&](const void* p, std::size_t n) {
        bytes.append(static_cast<const char*>(p), n);
    };
    const std::uint32_t count = static_cast<std::uint32_t>(triangles.size());
    put(&count, sizeof count);
    for (const SPartTriangle& t : triangles) {
        V n = Cross(t.b - t.a, t.c - t.a);
        const double length = Length(n);
        if (length > 0)
            n = n / length;
        const float values[12] = {float(n.x),   float(n.y),   float(n.z),   float(t.a.x),
                                  float(t.a.y), float(t.a.z), float(t.b.x), float(t.b.y),
                                  float(t.b.z), float(t.c.x), float(t.c.y), float(t.c.z)};
        put(values, sizeof values);
        bytes.append(2, '\0');
    }
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("Cannot write the STL file " + path.string());
}

double CutterRadiusAt(const SCheckCutter& cutter, double height)
{
    return SectionRadiusAt(SectionOf(cutter), height);
}

double CutterRiseAt(const SCheckCutter& cutter, double distance)
{
    const STaperedSection& s = SectionOf(cutter);
    if (distance <= s.flat)
        return 0;
    if (distance <= s.x0) {
        const double out = distance - s.flat;
        return s.corner - std::sqrt(std::max(0.0, s.corner * s.corner - out * out));
    }
    if (s.tangent > 0 && distance <= s.x1)
        return s.y0 + (distance - s.x0) / s.tangent;
    return s.length;
}

double CutterTriangleDistance(const SCheckCutter& cutter, const SCheckPoint& tip,
                              const SPartTriangle& triangle)
{
    return Distance(cutter, tip, Prepare(triangle), kInfinity);
}

std::vector<SCheckPoint> SampleMove(const SCanonMove& move, double step)
{
    if (move.kind == ECanonMoveKind::kTraverse)
        return {move.start, move.end};
    const std::size_t n =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(MoveLength(move) / step)));
    std::vector<V> points;
    points.reserve(n + 1);
    if (move.kind == ECanonMoveKind::kFeed) {
        for (std::size_t i = 0; i <= n; ++i)
            points.push_back(move.start + (move.end - move.start) * (double(i) / n));
        return points;
    }
    const SArcPath arc = ArcPath(move);
    for (std::size_t i = 0; i <= n; ++i) {
        const double f = double(i) / n;
        const double angle = arc.angle0 + f * arc.sweep;
        const double radius = arc.radius0 + f * (arc.radius1 - arc.radius0);
        V p;
        Along(p, arc.u) = Along(move.centre, arc.u) + radius * std::cos(angle);
        Along(p, arc.v) = Along(move.centre, arc.v) + radius * std::sin(angle);
        Along(p, arc.w) = arc.axial0 + f * (arc.axial1 - arc.axial0);
        points.push_back(p);
    }
    // The ends exactly as rs274 gave them.
    points.front() = move.start;
    points.back() = move.end;
    return points;
}

namespace {
// The turn that takes the unit axis onto +Z about their common normal:
// p' = p cos t + (k x p) sin t + k (k . p)(1 - cos t).
struct STurn
{
    V k;
    double cosine = 1, sine = 0;

    explicit STurn(const V& axis)
    {
        const double length = Length(axis);
        if (!(length > 0) || !std::isfinite(length))
            throw std::invalid_argument("a tool axis must be a finite vector of some length");
        const V a = axis / length;
        const V normal = Cross(a, V{0, 0, 1});
        sine = Length(normal);
        cosine = a.z;
        if (sine > 0)
            k = normal / sine;
        else if (cosine < 0)  // upside down: half a turn about X
            k = {1, 0, 0};
    }
    V operator()(const V& p) const
    {
        return p * cosine + Cross(k, p) * sine + k * (Dot(k, p) * (1 - cosine));
    }
    V Back(const V& p) const
    {
        return p * cosine - Cross(k, p) * sine + k * (Dot(k, p) * (1 - cosine));
    }
};
}  // namespace

namespace {
// The moves turned, and of each the index of the move it comes from.
struct STurnedMoves
{
    std::vector<SCanonMove> moves;
    std::vector<std::size_t> from;
};

STurnedMoves TurnedMoves(const std::vector<SCanonMove>& moves, const SCheckPoint& toolAxis)
{
    const STurn turn(toolAxis);
    STurnedMoves turned;
    turned.moves.reserve(moves.size());
    turned.from.reserve(moves.size());
    for (std::size_t m = 0; m < moves.size(); ++m) {
        const SCanonMove& move = moves[m];
        if (move.kind != ECanonMoveKind::kArc) {
            SCanonMove straight = move;
            straight.start = turn(move.start);
            straight.end = turn(move.end);
            turned.moves.push_back(straight);
            turned.from.push_back(m);
            continue;
        }
        const std::vector<V> points = SampleMove(move, kTurnedArcStep);
        for (std::size_t i = 1; i < points.size(); ++i) {
            SCanonMove chord = move;
            chord.kind = ECanonMoveKind::kFeed;
            chord.start = turn(points[i - 1]);
            chord.end = turn(points[i]);
            turned.moves.push_back(chord);
            turned.from.push_back(m);
        }
    }
    return turned;
}

bool Upright(const SCheckPoint& toolAxis)
{
    return toolAxis == SCheckPoint{0, 0, 1};
}
}  // namespace

std::vector<SCanonMove> TurnedIntoToolFrame(const std::vector<SCanonMove>& moves,
                                            const SCheckPoint& toolAxis)
{
    return TurnedMoves(moves, toolAxis).moves;
}

std::vector<SPartTriangle> TurnedIntoToolFrame(const std::vector<SPartTriangle>& triangles,
                                               const SCheckPoint& toolAxis)
{
    const STurn turn(toolAxis);
    std::vector<SPartTriangle> turned;
    turned.reserve(triangles.size());
    for (const SPartTriangle& t : triangles)
        turned.push_back({turn(t.a), turn(t.b), turn(t.c)});
    return turned;
}

SCheckPoint TurnedIntoToolFrame(const SCheckPoint& point, const SCheckPoint& toolAxis)
{
    return STurn(toolAxis)(point);
}

SCheckPoint TurnedOutOfToolFrame(const SCheckPoint& point, const SCheckPoint& toolAxis)
{
    return STurn(toolAxis).Back(point);
}

std::string SGougeReport::Describe() const
{
    std::ostringstream text;
    text << samples << " cutter positions tested, " << gouges << " nearer the part than allowed";
    for (const std::string& error : errors)
        text << "\n" << error;
    if (found)
        text << std::fixed << std::setprecision(4) << "\nnearest: " << distance
             << " mm from the part (allowed " << clearance << ", margin " << margin << ") at move "
             << move << " (" << ProgramPlace(fileLine, line) << ", tool " << tool << "), tip "
             << Point(tip) << ", triangle " << triangle;
    if (shortApproaches > 0)
        text << std::fixed << std::setprecision(4) << "\n"
             << shortApproaches << " rapids stop less than " << kApproachFeedIn
             << " mm above the feed after them, first at "
             << ProgramPlace(shortApproachFileLine, shortApproachLine) << " ("
             << shortApproachHeight << " mm above)";
    return text.str();
}

namespace {

// One program's check over a prepared part. The moves marked tested were
// tested before, with counts found there, and seed is the nearest position
// among them; the rest are tested now.
struct SProgramCheck
{
    SGougeReport report;
    std::vector<SMoveCounts> counts;  // of each move
    std::optional<SNearestPosition> nearest;
};

SProgramCheck CheckProgram(const std::vector<SCanonMove>& moves, const SPreparedPart& part,
                           const CheckToolTable& tools, unsigned threads,
                           const std::vector<bool>& tested, std::vector<SMoveCounts> counts,
                           const std::optional<SNearestPosition>& seed)
{
    SProgramCheck check;
    SGougeReport& report = check.report;
    report.errors = UncheckableMoves(moves, tools);
    counts.resize(moves.size());

    // Tasks of whole moves, cut where they pass kTaskSamples: the same for
    // any number of threads, so that the report is too.
    std::vector<std::size_t> starts{0};
    double length = 0;
    for (std::size_t m = 0; m < moves.size(); ++m) {
        if (moves[m].kind != ECanonMoveKind::kTraverse && !tested[m])
            length += MoveLength(moves[m]);
        if (length >= kTaskSamples * kCheckSampleStep) {
            starts.push_back(m + 1);
            length = 0;
        }
    }
    if (starts.back() != moves.size())
        starts.push_back(moves.size());
    const std::size_t tasks = starts.size() - 1;
    // Each task starts from the nearest position of the moves tested
    // before: exact values are needed only nearer than it.
    std::vector<SGougeTally> tallies(tasks);
    for (SGougeTally& tally : tallies)
        tally.nearest = seed;
    SGridScratch sampling(part.prepared.size());
    const double cap = SampledNearestMargin(moves, tested, part, tools, sampling);
    RunTasks(tasks, threads, part.prepared.size(), [&](std::size_t task, SGridScratch& scratch) {
        CheckMoves(moves, starts[task], starts[task + 1], tested, part, tools, cap, scratch,
                   tallies[task], counts);
    });
    SGougeTally total;
    total.nearest = seed;
    for (const SGougeTally& tally : tallies)
        if (tally.nearest)
            total.Offer(*tally.nearest);
    for (const SMoveCounts& count : counts) {
        total.samples += count.samples;
        total.gouges += count.gouges;
    }
    report.samples = total.samples;
    report.gouges = total.gouges;
    check.nearest = total.nearest;
    if (total.nearest) {
        report.found = true;
        report.margin = total.nearest->margin;
        report.distance = total.nearest->distance;
        report.move = total.nearest->move;
        report.tip = total.nearest->tip;
        report.triangle = total.nearest->triangle;
        const SCanonMove& move = moves[report.move];
        report.line = move.line;
        report.fileLine = move.fileLine;
        report.tool = move.tool;
        report.clearance = tools.at(move.tool).clearance;
    }
    check.counts = std::move(counts);
    return check;
}

SPreparedPart PreparedPart(const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools)
{
    // Cells of the largest radius, and no finer than a millimetre, or than
    // a hundredth of a part less than 100 mm across: a part of 2 mm in
    // cells of a millimetre had every position walk nearly all its
    // triangles.
    constexpr double kLeastCell = 1.0;        // mm
    constexpr double kLeastCellShare = 0.01;  // of the part's diagonal
    double cell = 0;
    for (const auto& [number, cutter] : tools)
        cell = std::max(cell, cutter.radius);
    const double least = std::min(kLeastCell, kLeastCellShare * PartBoxOf(triangles).Diagonal());
    return SPreparedPart(triangles, std::max(cell, least > 0 ? least : kLeastCell));
}

// A move's place and cutter, all that its check depends on.
bool SameMove(const SCanonMove& a, const SCanonMove& b)
{
    return a.kind == b.kind && a.tool == b.tool && a.start == b.start && a.end == b.end &&
           (a.kind != ECanonMoveKind::kArc ||
            (a.centre == b.centre && a.axis == b.axis && a.turns == b.turns));
}

struct SMoveHash
{
    std::size_t operator()(const SCanonMove& m) const
    {
        std::size_t h = std::hash<int>{}(m.tool);
        for (const double v : {m.start.x, m.start.y, m.start.z, m.end.x, m.end.y, m.end.z})
            h = h * 1000003u ^ std::hash<double>{}(v);
        return h;
    }
};

struct SMoveEqual
{
    bool operator()(const SCanonMove& a, const SCanonMove& b) const { return SameMove(a, b); }
};

// The traverses from where the tool's place is known, as straight feeds so
// that they are sampled along their way, and the index of each in moves.
std::vector<SCanonMove> RapidsAsFeeds(const std::vector<SCanonMove>& moves,
                                      const CheckToolTable& tools, std::vector<std::size_t>& from)
{
    std::vector<SCanonMove> rapids;
    const std::vector<SCanonMove> placed = PlacedMoves(moves);
    const std::size_t madeUp = moves.size() - placed.size();
    for (std::size_t m = 0; m < placed.size(); ++m) {
        const SCanonMove& move = placed[m];
        if (move.kind != ECanonMoveKind::kTraverse || !tools.contains(move.tool))
            continue;
        SCanonMove straight = move;
        straight.kind = ECanonMoveKind::kFeed;
        rapids.push_back(straight);
        from.push_back(madeUp + m);
    }
    return rapids;
}

// The tools as the rapids are held to them.
CheckToolTable RapidTools(const CheckToolTable& tools)
{
    CheckToolTable rapid = tools;
    for (auto& [number, cutter] : rapid)
        cutter.clearance = RapidClearance(cutter);
    return rapid;
}

// The posted programs round coordinates to 0.1 um: an approach that stops
// exactly kApproachFeedIn above its cut may read a little less.
constexpr double kPostedRounding = 1e-4;  // mm

// Whether the cutter at tip keeps at least the distance within from the part.
bool ClearOfPart(const SPreparedPart& part, const SCheckCutter& cutter, const V& tip, double within,
                 SGridScratch& scratch)
{
    bool clear = true;
    part.grid.ForEachNear(tip.x, tip.y,
                          std::max(0.0, AcrossRadius(cutter, tip.z, part, within) + within),
                          scratch.seen, scratch.Next(), [&](std::uint32_t i) {
                              const SPrepared& t = part.prepared[i];
                              if (!clear || tip.z - t.high.z >= within)
                                  return false;
                              if (BoxLowerBound(cutter, tip, tip, t) >= within ||
                                  BallLowerBound(cutter, tip, t) >= within)
                                  return true;
                              clear = Distance(cutter, tip, t, within) >= within;
                              return clear;
                          });
    return clear;
}

// Counts the traverses that stop less than kApproachFeedIn above the cut
// that the feeds after them come to: the tool must feed the last of the way
// in. The cut lies as low as the feeds come in their first
// kApproachFeedLength, or further on for as long as they still go down
// kApproachFeedIn clear of the part grown by its stock: a lead-in arc from
// the top of a link, a ramp or a helix runs a long way down in the air
// before it cuts, while a feed along the part cuts however it runs, and a
// level feed may be cutting stock that the check does not know of. The
// part is prepared only when a feed goes down that far.
void CheckApproaches(const std::vector<SCanonMove>& moves,
                     const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                     SGougeReport& report)
{
    std::optional<SPreparedPart> part;
    std::optional<SGridScratch> scratch;
    const double enough = kApproachFeedIn - kPostedRounding;
    for (std::size_t m = 0; m + 1 < moves.size(); ++m) {
        const SCanonMove& rapid = moves[m];
        if (rapid.kind != ECanonMoveKind::kTraverse ||
            moves[m + 1].kind == ECanonMoveKind::kTraverse || !tools.contains(rapid.tool))
            continue;
        const SCheckCutter& cutter = tools.at(rapid.tool);
        const auto inTheAir = [&](const V& tip) {
            if (!part) {
                part.emplace(PreparedPart(triangles, tools));
                scratch.emplace(part->prepared.size());
            }
            return ClearOfPart(*part, cutter, tip, cutter.stock + kApproachFeedIn, *scratch);
        };
        double lowest = rapid.end.z;
        double along = 0;
        SCheckPoint previous = rapid.end;
        bool cut = false;
        for (std::size_t f = m + 1; f < moves.size() && !cut && rapid.end.z - lowest < enough &&
                                    moves[f].kind != ECanonMoveKind::kTraverse;
             ++f)
            for (const SCheckPoint& p : SampleMove(moves[f], kCheckSampleStep)) {
                if (p == previous)
                    continue;
                along += Length(p - previous);
                const bool down = p.z < previous.z;
                previous = p;
                cut = along > kApproachFeedLength && !(down && inTheAir(p));
                if (cut)
                    break;
                lowest = std::min(lowest, p.z);
                if (rapid.end.z - lowest >= enough)
                    break;
            }
        const double height = rapid.end.z - lowest;
        if (height >= enough)
            continue;
        if (report.shortApproaches++ == 0) {
            report.shortApproachLine = rapid.line;
            report.shortApproachFileLine = rapid.fileLine;
            report.shortApproachHeight = height;
        }
    }
}
}  // namespace

double CheckSampleStep(const SCheckCutter& cutter)
{
    return RimSampleStep(cutter.radius);
}

double RimSampleStep(double radius)
{
    // A point of a tool, which no sag bounds, is sampled as finely as the
    // posted coordinates go.
    constexpr double kLeastStep = 1e-4;  // mm
    return std::clamp(std::sqrt(8 * std::max(0.0, radius) * kCheckSampleSag), kLeastStep,
                      kCheckSampleStep);
}

double RapidClearance(const SCheckCutter& cutter)
{
    return std::max(cutter.clearance, cutter.stock) + kRapidClearance;
}

namespace {
std::vector<SGougeReport>
UprightGougesOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                        const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                        unsigned threads)
{
    std::vector<SGougeReport> reports;
    if (programs.empty())
        return reports;
    const SPreparedPart part = PreparedPart(triangles, tools);
    const std::vector<SCanonMove>& first = programs.front();
    const SProgramCheck reference = CheckProgram(
        first, part, tools, threads, std::vector<bool>(first.size(), false), {}, std::nullopt);
    reports.push_back(reference.report);
    if (programs.size() == 1)
        return reports;
    std::unordered_map<SCanonMove, std::size_t, SMoveHash, SMoveEqual> index;
    for (std::size_t m = first.size(); m-- > 0;)
        index[first[m]] = m;
    for (std::size_t k = 1; k < programs.size(); ++k) {
        const std::vector<SCanonMove>& moves = programs[k];
        std::vector<bool> tested(moves.size(), false);
        std::vector<SMoveCounts> counts(moves.size());
        std::optional<SNearestPosition> seed;
        bool nearestShared = !reference.nearest;
        for (std::size_t m = 0; m < moves.size(); ++m) {
            const auto twin = index.find(moves[m]);
            if (twin == index.end())
                continue;
            tested[m] = true;
            counts[m] = reference.counts[twin->second];
            // The reference's nearest position is the nearest of every move
            // shared with it; elsewhere the shared moves' nearest is not
            // known and the program is tested whole.
            if (!nearestShared && SameMove(moves[m], first[reference.nearest->move])) {
                nearestShared = true;
                seed = reference.nearest;
                seed->move = m;
            }
        }
        if (!nearestShared) {
            tested.assign(moves.size(), false);
            counts.assign(moves.size(), {});
            seed.reset();
        }
        reports.push_back(
            CheckProgram(moves, part, tools, threads, tested, std::move(counts), seed).report);
    }
    return reports;
}

std::vector<SGougeReport>
UprightRapidsOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                        const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                        unsigned threads)
{
    std::vector<std::vector<SCanonMove>> rapids;
    std::vector<std::vector<std::size_t>> from(programs.size());
    for (std::size_t k = 0; k < programs.size(); ++k)
        rapids.push_back(RapidsAsFeeds(programs[k], tools, from[k]));
    std::vector<SGougeReport> reports =
        UprightGougesOfPrograms(rapids, triangles, RapidTools(tools), threads);
    for (std::size_t k = 0; k < programs.size(); ++k) {
        if (reports[k].found)
            reports[k].move = from[k][reports[k].move];
        // An approach whose end rs274 made up stops where no machine stands.
        CheckApproaches(PlacedMoves(programs[k]), triangles, tools, reports[k]);
    }
    return reports;
}

using ProgramsCheck = std::vector<SGougeReport> (*)(const std::vector<std::vector<SCanonMove>>&,
                                                    const std::vector<SPartTriangle>&,
                                                    const CheckToolTable&, unsigned);

// Runs check on the programs and the part turned so that the tools stand
// upright, and tells each report's tip where the program gives it and its
// move by its index in the program.
std::vector<SGougeReport> InToolFrame(ProgramsCheck check,
                                      const std::vector<std::vector<SCanonMove>>& programs,
                                      const std::vector<SPartTriangle>& triangles,
                                      const CheckToolTable& tools, unsigned threads,
                                      const SCheckPoint& toolAxis)
{
    if (Upright(toolAxis))
        return check(programs, triangles, tools, threads);
    std::vector<STurnedMoves> turned;
    std::vector<std::vector<SCanonMove>> moves;
    turned.reserve(programs.size());
    moves.reserve(programs.size());
    for (const std::vector<SCanonMove>& program : programs) {
        turned.push_back(TurnedMoves(program, toolAxis));
        moves.push_back(std::move(turned.back().moves));
    }
    std::vector<SGougeReport> reports =
        check(moves, TurnedIntoToolFrame(triangles, toolAxis), tools, threads);
    for (std::size_t k = 0; k < reports.size(); ++k)
        if (reports[k].found) {
            reports[k].tip = TurnedOutOfToolFrame(reports[k].tip, toolAxis);
            reports[k].move = turned[k].from[reports[k].move];
        }
    return reports;
}
}  // namespace

SGougeReport CheckGouges(const std::vector<SCanonMove>& moves,
                         const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                         unsigned threads, const SCheckPoint& toolAxis)
{
    return InToolFrame(UprightGougesOfPrograms, {moves}, triangles, tools, threads, toolAxis)
        .front();
}

std::vector<SGougeReport>
CheckGougesOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                      const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                      unsigned threads, const SCheckPoint& toolAxis)
{
    return InToolFrame(UprightGougesOfPrograms, programs, triangles, tools, threads, toolAxis);
}

std::vector<SGougeReport>
CheckRapidsOfPrograms(const std::vector<std::vector<SCanonMove>>& programs,
                      const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                      unsigned threads, const SCheckPoint& toolAxis)
{
    return InToolFrame(UprightRapidsOfPrograms, programs, triangles, tools, threads, toolAxis);
}

std::string SScallopReport::Describe() const
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(4) << points << " surface points tested, " << uncovered
         << " not reached by the finishing, " << over << " over the bound; passes at " << passAngle
         << " degrees; most material left " << highest << " mm";
    if (found)
        text << "\nworst: " << height << " mm left against a bound of " << bound << " (slope "
             << slope << " degrees) at " << Point(point);
    return text.str();
}

SScallopReport CheckScallops(const std::vector<SCanonMove>& moves,
                             const std::vector<SPartTriangle>& triangles,
                             const CheckToolTable& tools, const SScallopOptions& options)
{
    const auto found = tools.find(options.tool);
    if (found == tools.end() || found->second.shape != ECheckCutterShape::kBallNose ||
        found->second.taper != 0)
        throw std::runtime_error("The finishing tool " + std::to_string(options.tool) +
                                 " is not an untapered ball nose of the tool table");
    if (!(options.gridStep > 0))
        throw std::runtime_error("The scallop grid needs a step above zero");
    const double radius = found->second.radius;
    SScallopReport report;

    // The passes' direction: the length-weighted mean of the straight
    // feeds' directions, doubled so that passes both ways agree.
    std::vector<V> tips;
    double c2 = 0;
    double s2 = 0;
    for (const SCanonMove& move : moves) {
        if (move.tool != options.tool || move.kind == ECanonMoveKind::kTraverse)
            continue;
        const std::vector<V> samples = SampleMove(move, kCheckSampleStep);
        tips.insert(tips.end(), samples.begin(), samples.end());
        if (move.kind == ECanonMoveKind::kFeed) {
            const double dx = move.end.x - move.start.x;
            const double dy = move.end.y - move.start.y;
            const double angle = std::atan2(dy, dx);
            const double length = Hypot(dx, dy);
            c2 += length * std::cos(2 * angle);
            s2 += length * std::sin(2 * angle);
        }
    }
    const double passAngle = std::atan2(s2, c2) / 2;
    report.passAngle = passAngle * 180 / std::numbers::pi;
    const double acrossX = -std::sin(passAngle);
    const double acrossY = std::cos(passAngle);

    const SPreparedPart part(triangles, 2 * radius);
    const CCellGrid tipGrid(tips, tips, radius);
    SGridScratch triangleScratch(part.prepared.size());
    SGridScratch tipScratch(tips.size());
    const double topLimit = TopSlopeLimit();
    if (part.prepared.empty())
        return report;
    V low = part.prepared.front().low;
    V high = part.prepared.front().high;
    for (const SPrepared& t : part.prepared) {
        low = {std::min(low.x, t.low.x), std::min(low.y, t.low.y), 0};
        high = {std::max(high.x, t.high.x), std::max(high.y, t.high.y), 0};
    }
    const double step = options.gridStep;
    const long columns = static_cast<long>((high.x - low.x) / step);
    const long rows = static_cast<long>((high.y - low.y) / step);
    for (long row = 0; row < rows; ++row)
        for (long column = 0; column < columns; ++column) {
            const double x = low.x + (column + 0.5) * step;
            const double y = low.y + (row + 0.5) * step;
            // The top: the highest triangle over the point.
            const SPrepared* top = nullptr;
            double z = -kInfinity;
            part.grid.ForEachNear(
                x, y, 0, triangleScratch.seen, triangleScratch.Next(), [&](std::uint32_t i) {
                    const SPrepared& t = part.prepared[i];
                    if (t.high.z <= z)
                        return false;
                    if (const std::optional<double> h = HeightAt(t, x, y); h && *h > z) {
                        z = *h;
                        top = &t;
                    }
                    return true;
                });
            if (!top || z < options.lowestSurface || top->normal.z < topLimit)
                continue;
            bool nearWall = false;
            part.grid.ForEachNear(x, y, 2 * radius, triangleScratch.seen, triangleScratch.Next(),
                                  [&](std::uint32_t i) {
                                      const SPrepared& t = part.prepared[i];
                                      if (!nearWall && t.normal.z < topLimit &&
                                          ProjectionDistance(t, x, y) <= 2 * radius)
                                          nearWall = true;
                                      return !nearWall;
                                  });
            if (nearWall)
                continue;
            const V surface{x, y, z};
            const V& n = top->normal;
            std::optional<double> height;
            tipGrid.ForEachNear(x, y, radius + kScallopReachSlack, tipScratch.seen,
                                tipScratch.Next(), [&](std::uint32_t i) {
                                    const std::optional<double> entry =
                                        EntryAlong(surface, n, tips[i], radius);
                                    if (entry && (!height || *entry < *height))
                                        height = entry;
                                    return true;
                                });
            ++report.points;
            if (!height) {
                ++report.uncovered;
                continue;
            }
            // tan a: the surface's rise per unit run across the passes.
            const double rise = std::abs(n.x * acrossX + n.y * acrossY) / n.z;
            const double cosine = 1 / std::sqrt(1 + rise * rise);
            const double half = options.stepover / (2 * cosine);
            const double bound =
                (half < radius ? radius - std::sqrt(radius * radius - half * half) : radius) +
                options.tolerance;
            report.highest = std::max(report.highest, *height);
            if (*height > bound)
                ++report.over;
            if (*height - bound > report.excess) {
                report.found = true;
                report.excess = *height - bound;
                report.height = *height;
                report.bound = bound;
                report.slope = std::atan(rise) * 180 / std::numbers::pi;
                report.point = surface;
            }
        }
    return report;
}

SGougeReport CheckRapids(const std::vector<SCanonMove>& moves,
                         const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                         unsigned threads, const SCheckPoint& toolAxis)
{
    return CheckRapidsOfPrograms({moves}, triangles, tools, threads, toolAxis).front();
}

bool SPartCheckReport::Passed() const
{
    return interpreterErrors.empty() && gouges.Passed() && rapids.Passed() &&
           (!scallops || scallops->Passed());
}

std::string SPartCheckReport::Describe() const
{
    std::string text;
    if (!interpreterErrors.empty())
        text += "rs274: " + interpreterErrors;
    text += gouges.Describe();
    text += "\nrapids: " + rapids.Describe();
    if (scallops)
        text += "\n" + scallops->Describe();
    return text;
}

SPartCheckReport CheckPartProgram(const std::filesystem::path& program,
                                  const std::filesystem::path& part, const CheckToolTable& tools,
                                  const std::optional<SScallopOptions>& scallops)
{
    if (!RS274Available())
        throw std::runtime_error("rs274 is not installed");
    const CScratchFolder folder;
    const std::filesystem::path table = folder / "tools.tbl";
    std::vector<std::pair<int, double>> diameters;
    for (const auto& [number, cutter] : tools)
        diameters.emplace_back(number, 2 * cutter.radius);
    WriteRS274ToolTable(table, diameters);
    const SInterpretedProgram interpreted = InterpretProgram(program, table);
    const std::vector<SPartTriangle> triangles = ReadPartTriangles(part);
    SPartCheckReport report;
    report.interpreterErrors = interpreted.errors;
    report.gouges = CheckGouges(interpreted.moves, triangles, tools);
    report.rapids = CheckRapids(interpreted.moves, triangles, tools);
    if (scallops)
        report.scallops = CheckScallops(interpreted.moves, triangles, tools, *scallops);
    return report;
}
