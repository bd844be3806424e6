/*
 * Grows, merges, projects and measures axis-aligned float boxes. Everything that enlarges a box
 * point by point goes through Extend, which also keeps the count that tells an empty box from a
 * filled one. The arc routines reduce an arc to its ends plus those extreme points that its sweep
 * passes, and the two free arc functions adapt double input to them. The distance and projection
 * routines read the bounds without looking at the count, so a caller has to rule out an empty box
 * first.
 */
#include "Geometry/FloatBox.h"

#include <algorithm>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"
#include "Geometry/PointFunctions.h"
#include "Geometry/VerticalArc.h"

namespace {
constexpr std::uint32_t kOctantX = 4;
constexpr std::uint32_t kOctantY = 2;
constexpr std::uint32_t kOctantZ = 1;

struct SCompassDirection
{
    float x, y;
    float pseudoAngle;
};

// The pseudo-angle grows by one for each quarter turn counterclockwise from +x, so a full turn is
// 4.
constexpr SCompassDirection kCompass[] = {{1, 0, 0}, {-1, 0, 2}, {0, 1, 1}, {0, -1, 3}};

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Excess of v beyond [low, high].
float Excess(float v, float low, float high)
{
    if (v < low)
        return low - v;
    if (v > high)
        return v - high;
    return 0;
}

// Distance between two intervals on one axis; intervals that overlap or just touch give 0.
float Gap(float lowA, float highA, float lowB, float highB)
{
    if (highA < lowB)
        return lowB - highA;
    if (highB < lowA)
        return lowA - highB;
    return 0;
}
}  // namespace

void FloatBox::Extend(const Cxyz<float>& p)
{
    if (count == 0) {
        // The first point replaces the zero bounds; growing from them instead would pull the
        // origin into every box.
        xmin = xmax = p.x;
        ymin = ymax = p.y;
        zmin = zmax = p.z;
    } else {
        const auto grow = [](float v, float& low, float& high) {
            if (v < low)
                low = v;
            else if (v > high)
                high = v;
        };
        grow(p.x, xmin, xmax);
        grow(p.y, ymin, ymax);
        grow(p.z, zmin, zmax);
    }
    // Counts each point given, including one that moves no bound.
    ++count;
}

void FloatBox::Merge(const FloatBox& other)
{
    if (other.count == 0)
        return;
    // Copying avoids mixing the meaningless bounds of an empty box into the minima and maxima.
    if (count == 0) {
        *this = other;
        return;
    }
    xmin = std::min(xmin, other.xmin);
    xmax = std::max(xmax, other.xmax);
    ymin = std::min(ymin, other.ymin);
    ymax = std::max(ymax, other.ymax);
    zmin = std::min(zmin, other.zmin);
    zmax = std::max(zmax, other.zmax);
    count += other.count;
}

void FloatBox::AddHorizontalArc(bool clockwise, const Cxyz<float>& p0, const Cxyz<float>& c,
                                const Cxyz<float>& p1, bool skipStart)
{
    if (!skipStart)
        Extend(p0);
    if (p0 == p1)
        return;
    Extend(p1);
    float a = PseudoAngleF(p0.x - c.x, p0.y - c.y);
    float b = PseudoAngleF(p1.x - c.x, p1.y - c.y);
    // The radius comes from the end point alone, so if the start lies at a slightly different
    // distance the extreme points follow the end's.
    const float dx = p1.x - c.x;
    const float dy = p1.y - c.y;
    const float radius = std::sqrt(dx * dx + dy * dy);
    // Unwrap so that the arc runs upwards from low to high.
    if (clockwise) {
        if (a < b)
            a += 4;
    } else if (a > b) {
        b += 4;
    }
    const float low = clockwise ? b : a;
    const float high = clockwise ? a : b;
    for (const SCompassDirection& d : kCompass) {
        const float h = d.pseudoAngle;
        // The range can run past 4 after unwrapping, so each compass point is tried one turn
        // further on as well. Counterclockwise from 3.5 to 0.5 becomes 3.5 to 4.5: +x at 0 fails
        // the first test, but 0 + 4 passes the second. The tests are strict because an end that
        // sits on a compass point has been added already.
        if ((low < h && h < high) || (low < h + 4 && h + 4 < high))
            Extend({c.x + radius * d.x, c.y + radius * d.y, p0.z});
    }
}

void FloatBox::AddVerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                              const Cxyz<double>& end, bool skipStart)
{
    if (!skipStart)
        Extend(ToFloat(start));
    Extend(ToFloat(end));
    const VerticalArc arc = MakeVerticalArc(start, centre, end, upper);
    // The arc may run either way through its angles, so they are sorted before the range test.
    const double e = std::max(arc.clampedStartAngle, arc.clampedEndAngle);
    const double f = std::min(arc.clampedStartAngle, arc.clampedEndAngle);
    // Horizontally every other point of the arc lies between its ends; only
    // the top or bottom can reach beyond them in z.
    if (upper && f < HalfPi && HalfPi < e)
        Extend(ToFloat(centre + Cxyz<double>{0, 0, arc.radius}));
    if (!upper && f < ThreeHalfPi && ThreeHalfPi < e)
        Extend(ToFloat(centre - Cxyz<double>{0, 0, arc.radius}));
}

void ExtendBoxByHelixArc(FloatBox& box, bool clockwise, const Cxyz<double>& start,
                         const Cxyz<double>& centre, const Cxyz<double>& end, bool startIncluded)
{
    const Cxyz<float> p0 = ToFloat(start);
    const Cxyz<float> p1 = ToFloat(end);
    if (p0 == p1) {
        // A full turn or nothing: which it is the ends cannot say, so only
        // they count.
        if (!startIncluded)
            box.Extend(p0);
        // The end is added even when the start was included earlier, whereas AddHorizontalArc
        // would add nothing then. The count therefore rises by one or by two.
        box.Extend(p1);
        return;
    }
    box.AddHorizontalArc(clockwise, p0, ToFloat(centre), p1, startIncluded);
}

void ExtendBoxByVerticalArc(FloatBox& box, bool upper, const Cxyz<double>& start,
                            const Cxyz<double>& centre, const Cxyz<double>& end, bool startIncluded)
{
    box.AddVerticalArc(upper, start, centre, end, startIncluded);
}

void FloatBox::ProjectOnDirection(std::pair<float, float>& extent, const Cxyz<float>& direction,
                                  int octant) const
{
    // Set first, so that an octant out of range leaves the empty extent and not the caller's old
    // values.
    extent = kNoExtent;
    if (octant < 0 || octant > 7)
        return;
    const auto bits = static_cast<std::uint32_t>(octant);
    // Picks the bound that gives the least product and the one that gives the greatest, going by
    // the octant bit and not by the sign of d, so the bits must match the direction. For direction
    // (1, -1, 0) and octant 4, a box of x 0 to 2 and y 1 to 3 gives (0, 2) and (-3, -1), which add
    // up to (-3, 1).
    const auto axis = [bits](std::uint32_t bit, float d, float low, float high) {
        return (bits & bit) != 0 ? std::pair<float, float>{d * low, d * high}
                                 : std::pair<float, float>{d * high, d * low};
    };
    const auto x = axis(kOctantX, direction.x, xmin, xmax);
    const auto y = axis(kOctantY, direction.y, ymin, ymax);
    const auto z = axis(kOctantZ, direction.z, zmin, zmax);
    extent = {x.first + y.first + z.first, x.second + y.second + z.second};
}

// Each axis adds only what lies outside its bounds, so the sum is the squared distance to the
// nearest face, edge or corner.
float FloatBox::DistanceSquared(const Cxyz<float>& p) const
{
    const float dx = Excess(p.x, xmin, xmax);
    const float dy = Excess(p.y, ymin, ymax);
    const float dz = Excess(p.z, zmin, zmax);
    return dx * dx + dy * dy + dz * dz;
}

float FloatBox::DistanceSquared2D(const FloatBox& other) const
{
    const float dx = Gap(xmin, xmax, other.xmin, other.xmax);
    const float dy = Gap(ymin, ymax, other.ymin, other.ymax);
    return dx * dx + dy * dy;
}

FloatBox QuaternionRotateBox(const Quaternion& q, const FloatBox& box)
{
    if (box.count == 0)
        return box;
    FloatBox rotated;
    // The three bits of corner choose the greater or lesser bound in x, y and z, so 0 to 7 visits
    // each corner once. Rotation is linear, so the corners hold the extremes. The new box is
    // usually larger than the turned one: a square of half-width 1 turned by 45 degrees about z
    // needs about 1.414, and repeated turns keep adding to it.
    for (int corner = 0; corner < 8; ++corner) {
        const Cxyz<double> p{(corner & 4) != 0 ? box.xmax : box.xmin,
                             (corner & 2) != 0 ? box.ymax : box.ymin,
                             (corner & 1) != 0 ? box.zmax : box.zmin};
        rotated.Extend(ToFloat(QuaternionRotate(q, p)));
    }
    return rotated;
}

float PseudoAngleF(float x, float y)
{
    return PseudoAngleOf(x, y);
}

float LerpFloatPair(const std::pair<float, float>& pair, float x)
{
    // Equal ends return the value itself, since the weighted sum could differ from it by rounding.
    // An x outside 0 to 1 is not clamped and extrapolates.
    if (pair.first == pair.second)
        return pair.first;
    return (1 - x) * pair.first + x * pair.second;
}
