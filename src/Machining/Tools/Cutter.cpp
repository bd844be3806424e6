#include "Machining/Tools/Cutter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/PolynomialSolvers.h"
#include "Core/ValueList.h"
#include "Machining/Tools/CutterCornerHeight.h"

namespace {
// The bulge must meet the torus clearly inside the corner: a join this close
// (as a fraction of the corner radius) to either end of the corner is taken
// as no bulge.
constexpr double kBulgeJoinMargin = 0.001;

std::atomic<CutterDropFactory> g_dropFactory{nullptr};

double RootOrZero(double x)
{
    return x > 0 ? std::sqrt(x) : 0.0;
}

// The first row k >= first that passed(k) rejects, first + count when it
// passes them all; passed must hold on a prefix of the rows. A bisection
// between the virtual rows first - 1 (passed) and first + count (rejected),
// neither of which is read: log2(count + 1) steps. Each step is a selection,
// not a branch: kernels ask at scattered radii and heights, which a branch
// mispredicts at every level. The index is pointer-wide so that each step's
// load addresses the row directly, with no widening on the critical path.
template <class Passed>
std::int32_t FirstRejected(std::int32_t first, std::int32_t count, Passed passed)
{
    std::ptrdiff_t base = first - 1;
    for (std::ptrdiff_t length = std::ptrdiff_t{count} + 1; length > 1;) {
        const std::ptrdiff_t half = length / 2;
        base = passed(base + half) ? base + half : base;
        length -= half;
    }
    return static_cast<std::int32_t>(base + 1);
}

void RequireFinite(double value, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!std::isfinite(value))
        ThrowSourceLocationException(kMsgBadInputData, file, line);
}

void RequireFiniteOutline(const CutterOutline& outline)
{
    for (const CCutterOutlineSegment& s : outline) {
        RequireFinite(s.x0);
        RequireFinite(s.y0);
        RequireFinite(s.x1);
        RequireFinite(s.y1);
    }
}
}  // namespace

void InstallCutterDrop(CutterDropFactory factory)
{
    g_dropFactory.store(factory);
}

std::int32_t CutterKindFromRadii(double radius, double cornerRadius)
{
    if (cornerRadius == 0)
        return kCutterFlat;
    if (cornerRadius == radius)
        return kCutterBall;
    return kCutterBullNose;
}

CCutter::CCutter() = default;

// The vectors are made on the copying thread's heap, never the source's: a
// copy taken by another thread must not free into the source thread's heap.
CCutter::CCutter(const CCutter& other)
    : radius(other.radius), cornerRadius(other.cornerRadius), kind(other.kind),
      flatRadius(other.flatRadius), cuttingSegmentCount(other.cuttingSegmentCount),
      outline(other.outline.begin(), other.outline.end()),
      profile(other.profile.begin(), other.profile.end()),
      profileRadiusSquared(other.profileRadiusSquared.begin(), other.profileRadiusSquared.end()),
      firstRow(other.firstRow), secondRow(other.secondRow), firstRowDelta(other.firstRowDelta),
      tipClass(other.tipClass), bulgeDepth(other.bulgeDepth), bulgeRadius(other.bulgeRadius),
      bulgeFactor(other.bulgeFactor), bulgeOffset(other.bulgeOffset),
      bulgeJoinRadius(other.bulgeJoinRadius), bulgeJoinSlope(other.bulgeJoinSlope)
{
}

CCutter& CCutter::operator=(const CCutter& other)
{
    if (this == &other)
        return *this;
    radius = other.radius;
    cornerRadius = other.cornerRadius;
    kind = other.kind;
    flatRadius = other.flatRadius;
    cuttingSegmentCount = other.cuttingSegmentCount;
    outline.assign(other.outline.begin(), other.outline.end());
    profile.assign(other.profile.begin(), other.profile.end());
    profileRadiusSquared.assign(other.profileRadiusSquared.begin(),
                                other.profileRadiusSquared.end());
    firstRow = other.firstRow;
    secondRow = other.secondRow;
    firstRowDelta = other.firstRowDelta;
    tipClass = other.tipClass;
    bulgeDepth = other.bulgeDepth;
    bulgeRadius = other.bulgeRadius;
    bulgeFactor = other.bulgeFactor;
    bulgeOffset = other.bulgeOffset;
    bulgeJoinRadius = other.bulgeJoinRadius;
    bulgeJoinSlope = other.bulgeJoinSlope;
    return *this;
}

void CCutter::SetRadii(double r, double corner)
{
    RequireFinite(r);
    RequireFinite(corner);
    radius = r;
    cornerRadius = corner;
    kind = CutterKindFromRadii(r, corner);
    flatRadius = r - corner;
}

void CCutter::ResetBulge()
{
    bulgeDepth = bulgeRadius = bulgeFactor = bulgeOffset = 0;
    bulgeJoinRadius = bulgeJoinSlope = 0;
}

void CCutter::ClassifyTip(double corner)
{
    tipClass = 0;
    if (outline.empty())
        return;
    const CCutterOutlineSegment& s0 = outline[0];
    if (s0.x1 <= s0.x0 || (corner > 0 && corner == s0.y0))
        return;
    tipClass = 1;
    if (outline.size() > 1 && outline[1].x1 > s0.x1)
        tipClass = 2;
}

void CCutter::InitEmpty()
{
    radius = cornerRadius = flatRadius = 0;
    kind = kCutterOutline;
    cuttingSegmentCount = 0;
    outline.clear();
    tipClass = 0;
    ResetBulge();
    BuildProfileTable();
}

void CCutter::InitFromRadii(double r, double corner)
{
    SetRadii(r, corner);
    cuttingSegmentCount = 0;
    outline.clear();
    tipClass = 0;
    ResetBulge();
    BuildProfileTable();
}

void CCutter::InitFromOutline(const CutterOutline& source, std::uint64_t cuttingCount)
{
    RequireFiniteOutline(source);
    radius = cornerRadius = flatRadius = 0;
    kind = kCutterOutline;
    cuttingSegmentCount = cuttingCount;
    if (&source != &outline)
        outline.assign(source.begin(), source.end());
    ClassifyTip(0);
    ResetBulge();
    BuildProfileTable();
}

void CCutter::InitWithOutline(double r, double corner, const CutterOutline& source,
                              std::uint64_t cuttingCount)
{
    RequireFiniteOutline(source);
    SetRadii(r, corner);
    cuttingSegmentCount = cuttingCount;
    if (&source != &outline)
        outline.assign(source.begin(), source.end());
    ClassifyTip(corner);
    ResetBulge();
    BuildProfileTable();
}

void CCutter::InitOffset(const CCutter& sourceCutter, double a, double b, double c)
{
    RequireFinite(a);
    RequireFinite(b);
    RequireFinite(c);
    // Offsetting a cutter into itself reads the source while the target changes.
    const CCutter held = &sourceCutter == this ? sourceCutter : CCutter();
    const CCutter& source = &sourceCutter == this ? held : sourceCutter;

    cuttingSegmentCount = source.cuttingSegmentCount;
    tipClass = source.tipClass;
    ResetBulge();
    if (source.kind == kCutterOutline) {
        radius = cornerRadius = flatRadius = 0;
        kind = kCutterOutline;
    } else if (c < 0 && b == 0 && c == -source.flatRadius) {
        // The XY thickness takes away the whole flat part: a ball is left.
        radius = cornerRadius = source.cornerRadius;
        kind = kCutterBall;
        flatRadius = 0;
    } else {
        cornerRadius = b + source.cornerRadius;
        radius = b + source.radius + c;
        flatRadius = c == 0 ? source.flatRadius : radius - cornerRadius;
        kind = CutterKindFromRadii(radius, cornerRadius);
    }
    OffsetOutline(*this, source, a, b, c);
    BuildProfileTable();
}

double CCutter::RadiusAtHeight(double h, std::int32_t hint) const
{
    const auto n = static_cast<std::int32_t>(profile.size());
    if (n == 0)
        return 0;  // never built: no extent
    const CCutterProfileRow* rows = profile.data();
    // The first row above h: n above the table, 0 below it.
    const std::int32_t i =
        hint >= 0 && hint <= n
            ? hint
            : FirstRejected(0, n, [&](std::ptrdiff_t k) { return h >= rows[k].height; });
    if (i == n)
        return rows[n - 1].radius;
    if (i == 0) {
        if (h <= 0)
            return flatRadius;
        const double below = std::max(cornerRadius - h, 0.0);
        return flatRadius + RootOrZero(cornerRadius * cornerRadius - below * below);
    }
    const CCutterProfileRow& p = rows[i - 1];
    const CCutterProfileRow& q = rows[i];
    if (q.height == p.height || q.radius == p.radius)
        return p.radius;
    const double clamped = std::clamp(h, p.height, q.height);
    return p.radius + (clamped - p.height) / (q.height - p.height) * (q.radius - p.radius);
}

double CCutter::HeightAtRadiusSquared(double d2) const
{
    if (d2 == 0)
        return 0;
    const auto n = static_cast<std::int32_t>(profile.size());
    if (n == 0)
        return 0;
    const std::int32_t i = FindRowAtRadiusSquared(d2);
    const CCutterProfileRow* rows = profile.data();
    if (i == n)
        return rows[n - 1].height;
    if (i > 0) {
        const CCutterProfileRow& p = rows[i - 1];
        const CCutterProfileRow& q = rows[i];
        if (p.height == q.height)
            return p.height;
        const double span = q.radius - p.radius;
        const double t = (std::sqrt(d2) - p.radius) / (span == 0 ? 1.0 : span);
        return (1 - t) * p.height + t * q.height;
    }
    return CornerHeightAtRadiusSquared(*this, d2);
}

template <bool Strict> std::int32_t CCutter::FindRow(double x) const
{
    const auto n = static_cast<std::int32_t>(profileRadiusSquared.size());
    const double* squared = profileRadiusSquared.data();
    const std::int32_t s = kind == kCutterOutline ? 1 : 0;
    if (s >= n)
        return n;  // also a table never built
    const auto beyond = [&](std::ptrdiff_t k) { return Strict ? x >= squared[k] : x > squared[k]; };
    // Most contacts lie within the first row (the corner): no search.
    if (!beyond(s))
        return s;
    return FirstRejected(s, n - s, beyond);
}

std::int32_t CCutter::FindRowAtRadiusSquared(double x) const
{
    return FindRow<false>(x);
}

std::int32_t CCutter::FindRowPastRadiusSquared(double x) const
{
    return FindRow<true>(x);
}

Cxyz<double> CCutter::ContactOffsetFromNormal(const Cxyz<double>& n) const
{
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length == 0)
        return {};
    Cxyz<double> v = n * (cornerRadius / length);
    const double horizontal = std::sqrt(n.x * n.x + n.y * n.y);
    if (flatRadius != 0 && horizontal != 0) {
        v.x += n.x * flatRadius / horizontal;
        v.y += n.y * flatRadius / horizontal;
    }
    return v;
}

void CCutter::SetSlopeConstants(double x)
{
    RequireFinite(x);
    if (kind == kCutterBall)
        return;
    const double c = profile.empty() ? radius : profile[0].radius;
    bulgeFactor = x;
    bulgeRadius = c;
    if (kind != kCutterBullNose) {
        bulgeJoinRadius = c;
        bulgeJoinSlope = -1;
        bulgeOffset = 0;
        bulgeDepth = c * x;
        return;
    }

    // Join radius m where the ellipse k - x sqrt(c^2 - m^2) touches the torus
    // d - sqrt(d^2 - (m - e)^2) with equal slope:
    // (1 - x^2) m^4 - 2e(1 - x^2) m^3 + (x^2 (d^2 - e^2) - c^2 + e^2) m^2
    //   + 2 e c^2 m - e^2 c^2 = 0.
    const double d = cornerRadius;
    const double e = flatRadius;
    const double x2 = x * x;
    const SQuarticRoots roots =
        SolveQuartic(1 - x2, -2 * e * (1 - x2), x2 * (d * d - e * e) - c * c + e * e, 2 * e * c * c,
                     -e * e * c * c);
    const double aim = c != e ? (c + e) / 2 : e;
    // The member of a real pair nearer the aim, the + member on a tie.
    const auto nearer = [aim](const SRootPair& pair) {
        const double root = std::sqrt(pair.discriminant);
        const double plus = pair.centre + root;
        const double minus = pair.centre - root;
        return std::abs(minus - aim) < std::abs(plus - aim) ? minus : plus;
    };
    const bool firstReal = roots.first.discriminant >= 0;
    const bool secondReal = roots.second.discriminant >= 0;
    if (!firstReal && !secondReal)
        return;
    double m = firstReal ? nearer(roots.first) : nearer(roots.second);
    if (firstReal && secondReal) {
        const double other = nearer(roots.second);
        if (std::abs(other - aim) < std::abs(m - aim))
            m = other;
    }
    bulgeJoinRadius = m;
    if (!(m > e + kBulgeJoinMargin * d && m < c - kBulgeJoinMargin * d))
        return;
    const double s = RootOrZero(c * c - m * m);
    const double k = d - RootOrZero(d * d - (m - e) * (m - e)) + s * x;
    bulgeOffset = k;
    bulgeJoinSlope = m * x / s;
    bulgeDepth = c * x - k;
}

std::int64_t CCutter::GetProfileSegments(CutterOutline& out) const
{
    for (std::size_t i = 0; i + 1 < profile.size(); ++i)
        out.push_back(
            {profile[i].radius, profile[i].height, profile[i + 1].radius, profile[i + 1].height});
    return static_cast<std::int64_t>(profile.size()) - 1;
}

void CCutter::ListConvexCorners(TArray<std::pair<double, std::int64_t>>& out, double a,
                                double b) const
{
    // The key divides by a: a zero or non-finite slope has no key.
    if (!std::isfinite(a) || !std::isfinite(b) || a == 0)
        ThrowSourceLocationException(kMsgBadInputData);
    const std::size_t n = profile.size();
    for (std::size_t i = 1; i < n; ++i) {
        const double inR = profile[i].radius - profile[i - 1].radius;
        const double inH = profile[i].height - profile[i - 1].height;
        double outR = 0;
        double outH = 1;
        if (i + 1 < n) {
            outR = profile[i + 1].radius - profile[i].radius;
            outH = profile[i + 1].height - profile[i].height;
        }
        if (inR * outH - inH * outR > 0)
            out.push_back(
                {profile[i].height - profile[i].radius * b / a, static_cast<std::int64_t>(i)});
    }
}

void CCutter::AppendShaftProfile(RealList& list, double w, double b0, double p, double q) const
{
    for (const CCutterProfileRow& row : profile) {
        if (!(row.height - b0 > 0))
            continue;
        const double diameter = std::max(2 * row.radius - 2 * (p + q), 2 * row.radius + w);
        if (list.Size() == 2 && diameter > list.Elements()[0]) {
            // The list offers no element store: rebuilt by its own add rule.
            std::vector<double> values = list.Elements();
            values[0] = diameter;
            list.Clear();
            for (double v : values)
                list.Add(v);
        }
        list.Add(diameter);
        list.Add(row.height - b0);
    }
}

double CCutter::RequiredBodyLength(const CCutter& cutter, const RealList& profile,
                                   double bodyLength)
{
    double lift = 0;
    const std::vector<double>& values = profile.Elements();
    for (std::size_t k = 0; k + 1 < values.size(); k += 2) {
        const double r = values[k] / 2;
        const double z = bodyLength + values[k + 1];
        // The lowest holder height wider than the point: there the holder
        // would first touch it.
        double lowest = HUGE_VAL;
        for (std::uint64_t i = cutter.cuttingSegmentCount; i < cutter.outline.size(); ++i) {
            const CCutterOutlineSegment& s = cutter.outline[i];
            if (s.x0 > r)
                lowest = std::min(lowest, s.y0);
            else if (s.x1 > r)
                lowest = std::min(lowest, s.y0 + (r - s.x0) / (s.x1 - s.x0) * (s.y1 - s.y0));
        }
        if (lowest != HUGE_VAL)
            lift = std::max(lift, z - lowest);
    }
    return bodyLength + lift;
}

double CCutter::DropOntoHolderProfile(const RealList& holder, double z0) const
{
    if (outline.size() <= cuttingSegmentCount)
        return 0;
    const CutterDropFactory factory = g_dropFactory.load();
    // Placeholder: the drop-cutter kernel installs the drop; without it the
    // holder walk cannot answer.
    if (!factory)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    double reach = 0;
    for (std::uint64_t i = 0; i < cuttingSegmentCount && i < outline.size(); ++i)
        reach = std::max({reach, outline[i].x0, outline[i].x1});
    const std::unique_ptr<ICutterDrop> drop = factory(*this);
    const std::vector<double>& values = holder.Elements();
    const auto point = [z0](double x, double z) {
        return Cxyz<float>{static_cast<float>(x), 0.0f, static_cast<float>(z0 + z)};
    };
    for (std::size_t k = 0; k + 1 < values.size(); k += 2) {
        const Cxyz<float> a =
            k == 0 ? point(reach, values[1]) : point(values[k - 2] / 2, values[k - 1]);
        const Cxyz<float> b = point(values[k] / 2, values[k + 1]);
        drop->DropOnVertex(a);
        drop->DropOnVertex(b);
        drop->DropOnEdge(a, b);
    }
    return z0 + drop->Height();
}

namespace {
// The radius of the envelope coming up to h from below: at a step of rows at
// one height, the lower row's.
double RadiusComingUpTo(const CCutter& cutter, double h)
{
    const CutterProfile& rows = cutter.profile;
    const auto n = static_cast<std::int32_t>(rows.size());
    std::int32_t k = 0;
    while (k < n && rows[k].height < h)
        ++k;
    if (k == 0)
        return cutter.RadiusAtHeight(h, -1);
    if (k == n)
        return rows[n - 1].radius;
    const CCutterProfileRow& p = rows[k - 1];
    const CCutterProfileRow& q = rows[k];
    if (q.height == p.height)
        return q.radius;
    return p.radius + (h - p.height) / (q.height - p.height) * (q.radius - p.radius);
}
}  // namespace

double HeightInnerStaysWithin(const CCutter& inner, const CCutter& outer)
{
    if (inner.profile.empty() || outer.profile.empty() || inner.flatRadius != outer.flatRadius ||
        inner.cornerRadius != outer.cornerRadius || inner.bulgeDepth != outer.bulgeDepth ||
        !(inner.profile[0] == outer.profile[0]))
        return 0;
    std::vector<double> heights;
    for (const CCutter* c : {&inner, &outer})
        for (const CCutterProfileRow& row : c->profile)
            heights.push_back(row.height);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    double below = heights.front();
    double last = inner.RadiusAtHeight(below, -1) - outer.RadiusAtHeight(below, -1);
    if (last > 0)
        return below;
    for (std::size_t k = 1; k < heights.size(); ++k) {
        const double h = heights[k];
        // Straight from below to h: wider before it where it is wider coming
        // up to it, from where the difference crosses 0.
        const double up = RadiusComingUpTo(inner, h) - RadiusComingUpTo(outer, h);
        if (up > 0)
            return below + (h - below) * (-last / (up - last));
        const double at = inner.RadiusAtHeight(h, -1) - outer.RadiusAtHeight(h, -1);
        if (at > 0)
            return h;
        below = h, last = at;
    }
    return std::numeric_limits<double>::infinity();
}

double HeightOfWidest(const CCutter& cutter)
{
    double widest = 0, height = 0;
    for (const CCutterProfileRow& row : cutter.profile)
        if (row.radius > widest)
            widest = row.radius, height = row.height;
    return height;
}
