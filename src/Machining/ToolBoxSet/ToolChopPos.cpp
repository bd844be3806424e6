#include "Machining/ToolBoxSet/ToolChopPos.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/ToolBoxSet/ArcChords.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"
#include "Machining/Tools/Cutter.h"

namespace {
// Squared XY length below which a segment is vertical or a point: it chops
// as its lower end.
constexpr double kVerticalSegment = 1e-8;  // mm^2
// A segment whose height change squared is below its squared XY length
// times this is level: its edge contact lies at the foot of the axis.
constexpr double kLevelRatio = 1.4210854715202004e-14;  // 2^-46
// Halvings of a zone piece's parameter range when searching the least
// height: past 2^-64 of the range nothing changes in double precision.
constexpr int kSlopeBisections = 64;
constexpr float kLowestFloat = -3.4028235e38f;
// The cell walk reaches this far past the cutter so that a segment on the
// reach's rim is not lost to the cells' rounding.
constexpr double kReachMargin = 0.0001;  // mm
// The floor of a round corner's search is taken this much nearer the axis
// and must clear the height by this much relative, so that rounding in the
// search can never bring a floored segment below the height.
constexpr double kFloorNearer = 1e-6;  // mm
constexpr double kFloorClear = 1e-9;

double RootOrZero(double x)
{
    return x > 0 ? std::sqrt(x) : 0.0;
}
}  // namespace

CToolChopPos::CToolChopPos(double px, double py, double startHeight, const CCutter& c,
                           double tolerance)
    : cutter(&c), arcTolerance(tolerance)
{
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(startHeight))
        ThrowSourceLocationException(kMsgBadInputData);
    RequireContactCodeCutter(c);
    x = px;
    y = py;
    height = startHeight;
    contact = {px, py, startHeight};
    vector = {0, 0, 1.0};
    if (!c.profile.empty()) {
        m_r0 = c.profile[0].radius;
        m_z0 = c.profile[0].height;
        m_r1 = m_r0;
        m_z1 = m_z0;
        if (c.profile.size() > 1 && c.profile[1].radius != m_r0) {
            m_cone = true;
            m_r1 = c.profile[1].radius;
            m_z1 = c.profile[1].height;
        }
    }
    m_reach = m_cone ? m_r1 : m_r0;
    m_reachSquared = m_reach * m_reach;
    m_innerSquared = m_cone ? m_r0 * m_r0 : m_reachSquared;
    // The frag test uses the whole reach: a tapered flank reaches beyond R.
    box.count = 1;
    box.xmin = static_cast<float>(px - m_reach);
    box.xmax = static_cast<float>(px + m_reach);
    box.ymin = static_cast<float>(py - m_reach);
    box.ymax = static_cast<float>(py + m_reach);
    box.zmin = kLowestFloat;
    box.zmax = static_cast<float>(startHeight);
}

CToolChopPos::SZone CToolChopPos::ZoneAt(double dx, double dy, double d2) const
{
    if (m_cone && d2 >= m_innerSquared) {
        // A flat annular flank adds its height alone; its vector would
        // divide by the zero rise.
        if (m_z1 == m_z0)
            return {m_z0, {0, 0, 1.0}};
        const double d = std::sqrt(d2);
        const double w = std::clamp((d - m_r0) / (m_r1 - m_r0), 0.0, 1.0);
        return {m_z0 + w * (m_z1 - m_z0), {dx, dy, (m_r1 - m_r0) * d / (m_z1 - m_z0)}};
    }
    const double r = cutter->cornerRadius;
    if (cutter->kind == kCutterBall) {
        const double root = RootOrZero(r * r - d2);
        return {r - root, {dx, dy, root}};
    }
    if (cutter->kind == kCutterBullNose) {
        const double k = cutter->flatRadius;
        const double d = std::sqrt(d2);
        if (d > k) {
            const double s = d - k;
            const double b = RootOrZero(r * r - s * s);
            const double offset = std::max(r - b, 0.0);
            if (offset != 0) {
                const double f = 1 - k / d;
                return {offset, {f * dx, f * dy, b}};
            }
        }
        return {0, {0, 0, 1.0}};
    }
    return {0, {0, 0, 1.0}};
}

double CToolChopPos::ProfileBound(double d2) const
{
    if (!(d2 < m_reachSquared))
        return -1;
    return ZoneAt(0, 0, d2).offset;
}

bool CToolChopPos::Take(const Cxyz<double>& point, const SZone& zone)
{
    const double h = point.z + zone.offset;
    if (!(h <= height))
        return false;
    height = h;
    contact = point;
    vector = zone.vector;
    return true;
}

void CToolChopPos::ChopPoint(const Cxyz<double>& point)
{
    if (!(point.z <= height))
        return;
    const double dx = point.x - x;
    const double dy = point.y - y;
    const double d2 = dx * dx + dy * dy;
    if (!(d2 < m_reachSquared))
        return;
    if (m_cone && d2 >= m_innerSquared && point.z + m_z0 > height)
        return;
    Take(point, ZoneAt(dx, dy, d2));
}

double CToolChopPos::HeightAt(const Cxyz<double>& p, const Cxyz<double>& d, double s) const
{
    const Cxyz<double> q = p + d * s;
    const double dx = q.x - x;
    const double dy = q.y - y;
    return q.z + ZoneAt(dx, dy, dx * dx + dy * dy).offset;
}

void CToolChopPos::Consider(const Cxyz<double>& p, const Cxyz<double>& d, double s, double& best,
                            double& bestS) const
{
    const double h = HeightAt(p, d, s);
    if (h < best) {
        best = h;
        bestS = s;
    }
}

void CToolChopPos::MinimiseInner(const Cxyz<double>& p, const Cxyz<double>& d, double a, double b,
                                 double& best, double& bestS) const
{
    const auto consider = [&](double s) { Consider(p, d, s, best, bestS); };
    consider(a);
    consider(b);
    const std::int32_t kind = cutter->kind;
    if (kind != kCutterBall && kind != kCutterBullNose)
        return;  // a flat bottom: the height is linear along the segment
    // Inside the corner the height along the segment is convex (the profile
    // is convex and rising in d, d convex along a line), so the least is
    // where its slope changes sign; the sign of the slope, cleared of its
    // positive factors, is
    //   dz root d + u (o . D)     (u = d - k, root = sqrt(r^2 - u^2))
    // with o the point's offset from the axis, and dz alone on the flat.
    const double r = cutter->cornerRadius;
    const double k = kind == kCutterBall ? 0.0 : cutter->flatRadius;
    const auto slope = [&](double s) {
        const double ox = p.x + d.x * s - x;
        const double oy = p.y + d.y * s - y;
        const double dist = std::sqrt(ox * ox + oy * oy);
        if (dist <= k)
            return d.z;
        const double u = dist - k;
        return d.z * RootOrZero(r * r - u * u) * dist + u * (ox * d.x + oy * d.y);
    };
    if (!(slope(a) < 0) || !(slope(b) > 0))
        return;
    // A level segment's slope is u (o . D) alone (its dz term is exactly
    // zero), which falls below zero where o . D does while u is positive:
    // the same halvings, one root fewer each.
    if (d.z == 0) {
        const auto falling = [&](double s) {
            const double ox = p.x + d.x * s - x;
            const double oy = p.y + d.y * s - y;
            return ox * d.x + oy * d.y < 0 && std::sqrt(ox * ox + oy * oy) > k;
        };
        Bisect(a, b, falling, p, d, best, bestS);
        return;
    }
    Bisect(
        a, b, [&](double s) { return slope(s) < 0; }, p, d, best, bestS);
}

template <class Falling>
void CToolChopPos::Bisect(double lo, double hi, Falling&& falling, const Cxyz<double>& p,
                          const Cxyz<double>& d, double& best, double& bestS) const
{
    for (int i = 0; i < kSlopeBisections && lo < hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi)
            break;
        (falling(mid) ? lo : hi) = mid;
    }
    Consider(p, d, lo, best, bestS);
    Consider(p, d, hi, best, bestS);
}

void CToolChopPos::MinimiseCone(const Cxyz<double>& p, const Cxyz<double>& d, double t, double c,
                                double a, double b, double& best, double& bestS) const
{
    const auto consider = [&](double s) { Consider(p, d, s, best, bestS); };
    consider(a);
    consider(b);
    if (m_z1 == m_z0)
        return;  // a flat flank: linear along the segment
    // On the flank z + k d is least where dz + k g (s - t) / d = 0:
    // (s - t)^2 = v c / (w g), v = (dz / k)^2 / g, w = 1 - v; a segment at
    // least as steep as the flank (w <= 0) has its least at an end.
    const double g = d.x * d.x + d.y * d.y;
    const double ratio = (m_r1 - m_r0) / (m_z1 - m_z0) * d.z;
    const double v = ratio * ratio / g;
    const double w = 1 - v;
    if (!(w > 0))
        return;
    const double step = std::sqrt(v * c / (w * g));
    const double s = d.z > 0 ? t - step : t + step;
    if (s > a && s < b)
        consider(s);
}

void CToolChopPos::ChopSegment(const Cxyz<double>& p, const Cxyz<double>& q)
{
    if (!(std::min(p.z, q.z) <= height))
        return;
    const Cxyz<double> d = q - p;
    const double g = d.x * d.x + d.y * d.y;
    const Cxyz<double>& lower = d.z >= 0 ? p : q;
    if (g <= kVerticalSegment) {
        ChopPoint(lower);
        return;
    }
    const double t = ((x - p.x) * d.x + (y - p.y) * d.y) / g;
    const double fx = p.x + t * d.x - x;
    const double fy = p.y + t * d.y - y;
    const double c = fx * fx + fy * fy;
    if (!(c < m_reachSquared))
        return;

    // The parameters within reach, then the zones they cross: the corner
    // disc inside, the flank ring outside it. The least over each piece is
    // at its ends or at its one turning point; the reach's own boundary is
    // taken as the limit of the points inside it.
    const double h = std::sqrt((m_reachSquared - c) / g);
    const double a = std::max(0.0, t - h);
    const double b = std::min(1.0, t + h);
    if (!(a <= b))
        return;
    // A round corner's search halves its range many times; first the floor
    // it cannot go below: the lower end's z plus the profile height at the
    // segment's nearest approach. Over level passes most segments in reach
    // lie behind a nearer one and stop here. The height is never above the
    // profile's at a nearer point, so the floor holds.
    if (!m_cone && (cutter->kind == kCutterBall || cutter->kind == kCutterBullNose)) {
        const double s = std::clamp(t, a, b) - t;
        const double near = std::sqrt(c + g * s * s) - kFloorNearer;
        const double floor = std::min(p.z, q.z) + ZoneAt(0, 0, near > 0 ? near * near : 0.0).offset;
        if (floor > height + kFloorClear * (1 + std::abs(height)))
            return;
    }
    double best = std::numeric_limits<double>::infinity();
    double bestS = a;
    if (m_cone && c < m_innerSquared) {
        const double hi = std::sqrt((m_innerSquared - c) / g);
        const double ia = std::max(a, t - hi);
        const double ib = std::min(b, t + hi);
        if (ia <= ib) {
            MinimiseInner(p, d, ia, ib, best, bestS);
            if (a < ia)
                MinimiseCone(p, d, t, c, a, ia, best, bestS);
            if (ib < b)
                MinimiseCone(p, d, t, c, ib, b, best, bestS);
        } else {
            MinimiseCone(p, d, t, c, a, b, best, bestS);
        }
    } else if (m_cone) {
        MinimiseCone(p, d, t, c, a, b, best, bestS);
    } else {
        MinimiseInner(p, d, a, b, best, bestS);
    }
    if (!(best <= height))
        return;
    const Cxyz<double> point = bestS == 0 ? p : bestS == 1 ? q : p + d * bestS;
    const double dx = point.x - x;
    const double dy = point.y - y;
    SZone zone = ZoneAt(dx, dy, dx * dx + dy * dy);
    // On the rim of a flat disc or a flank's top circle the contact vector
    // leans with the segment's slope.
    const bool onRim = (bestS == t - h || bestS == t + h) && bestS != 0 && bestS != 1;
    const bool level = g * kLevelRatio >= d.z * d.z;
    if (onRim && !level &&
        (m_cone || (cutter->kind != kCutterBall && cutter->kind != kCutterBullNose)))
        zone.vector = {dx, dy, h * g / std::abs(d.z)};
    Take(point, zone);
}

void CToolChopPos::ChopArc(const Cxyz<float>& start, const Cxyz<float>& centre,
                           const Cxyz<float>& end, bool clockwise, double tolerance)
{
    const auto widen = [](const Cxyz<float>& v) { return Cxyz<double>{v.x, v.y, v.z}; };
    ForEachFlatArcChord(clockwise, widen(start), widen(centre), widen(end), tolerance, nullptr,
                        [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                            ChopSegment(RoundedToFloat(a), RoundedToFloat(b));
                        });
}

void CToolChopPos::Chop3DArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                             const Cxyz<double>& end, double tolerance)
{
    ForEachVerticalArcChord(
        upper, start, centre, end, tolerance, nullptr,
        [&](const Cxyz<double>& a, const Cxyz<double>& b) { ChopSegment(a, b); });
}

void CToolChopPos::Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag&)
{
    ChopSegment(RoundedToFloat(start), RoundedToFloat(end));
}

void CToolChopPos::Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
                         const Cxyz<double>& end, const SSegmentTag& tag)
{
    ForEachFlatArcChord(clockwise, start, centre, end, arcTolerance, tag.rotation,
                        [&](const Cxyz<double>& a, const Cxyz<double>& b) {
                            ChopSegment(RoundedToFloat(a), RoundedToFloat(b));
                        });
}

void CToolChopPos::VerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                               const Cxyz<double>& end, const SSegmentTag& tag)
{
    ForEachVerticalArcChord(
        upper, start, centre, end, arcTolerance, tag.rotation,
        [&](const Cxyz<double>& a, const Cxyz<double>& b) { ChopSegment(a, b); });
}

void CToolChopPos::VerticalChord(const Cxyz<double>& start, const Cxyz<double>& end,
                                 const SSegmentTag&)
{
    ChopSegment(RoundedToFloat(start), RoundedToFloat(end));
}

void CToolChopPos::ChopToolBoxSet(ToolBoxSet& set, const Quaternion& rotation)
{
    if (!set.built) {
        VisitToolBoxSetElements(set, *this, rotation);
        return;
    }
    const double reach = static_cast<float>(m_reach + kReachMargin);
    // Line entries sorted by rising lowest z stop at the first whose key
    // and the cell's least profile height cannot lower the height; arc
    // entries are not sorted and are all read. Other key orders, and cells
    // whose words hold colours rather than keys, stop nowhere.
    const bool sorted = set.keyOrder == -1 && !set.storeColors;
    double bound = 0;
    VisitToolBoxSetAroundPoint(
        set, *this, x, y, reach,
        [&](double d2) {
            bound = ProfileBound(d2);
            return bound != -1;
        },
        [&](const LineEntry& entry) { return sorted && !(entry.Key() + bound < height); });
}

bool CToolChopPos::AcceptsFrag(const FloatBox& range) const
{
    if (range.count == 0)
        return true;
    return range.xmin <= box.xmax && range.xmax >= box.xmin && range.ymin <= box.ymax &&
           range.ymax >= box.ymin && range.zmin <= box.zmax;
}
