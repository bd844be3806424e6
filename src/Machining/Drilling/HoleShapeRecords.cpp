/*
 * Turns the measured ends and diameters of hole walls into comparable records, groups records
 * lying on one axis, cylinder or cone, and merges overlapping partial pieces into whole walls.
 * Everything rests on the canonical axis that MakeHoleShapeRecord derives, since the grouping keys
 * read the foot and angles computed from it. Pieces are meant to be grouped first and each group
 * then passed to MergePartialPieces, which measures all of them along the first piece's axis.
 * Merged walls are built by MakeHoleShapeRecord again, so their derived fields follow the same
 * rules.
 */
#include "Machining/Drilling/HoleShapeRecords.h"

#include <cmath>
#include <tuple>

namespace {
// Lengths up to this count as zero, which keeps them out of the divisions below.
constexpr double kTinyLength = 2.220446049250313e-15;

double Dot(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Cxyz<double> Minus(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Cxyz<double> Plus(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Cxyz<double> Scaled(const Cxyz<double>& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

double Norm(const Cxyz<double>& a)
{
    return std::sqrt(Dot(a, a));
}

// The axis direction turned up, so that both ways along one line agree.
Cxyz<double> CanonicalDirection(const Cxyz<double>& u, double bound)
{
    if (std::abs(u.z) >= bound)
        return u.z < 0 ? Scaled(u, -1) : u;
    // Here z is within the bound and is dropped, so noise in its sign cannot flip a level axis.
    // With bound 1e-6, (0, -1, -1e-9) and (0, 1, 1e-9) both give (0, 1, 0). The length is not
    // zero, because |y| has reached the bound.
    if (std::abs(u.y) >= bound) {
        Cxyz<double> n{u.x, u.y, 0};
        const double length = Norm(n);
        n = Scaled(n, 1 / length);
        return u.y < 0 ? Scaled(n, -1) : n;
    }
    return {1, 0, 0};
}

// The order of the keys is the order of the grouping levels.
template <class T> using Keys = std::vector<STolerantKey<T>>;

void AddFootKeys(Keys<SHoleShapeRecord>& keys, double point)
{
    keys.push_back({[](const SHoleShapeRecord& r) { return r.foot.x; }, point});
    keys.push_back({[](const SHoleShapeRecord& r) { return r.foot.y; }, point});
    keys.push_back({[](const SHoleShapeRecord& r) { return r.foot.z; }, point});
}

void AddAngleKeys(Keys<SHoleShapeRecord>& keys, double angle)
{
    keys.push_back({[](const SHoleShapeRecord& r) { return r.angleZ; }, angle});
    keys.push_back({[](const SHoleShapeRecord& r) { return r.angleX; }, angle});
}

// The records are copied on the way into GroupTolerant, so the caller's list keeps its order; an
// empty list gives no groups.
std::vector<std::vector<SHoleShapeRecord>> Group(const std::vector<SHoleShapeRecord>& records,
                                                 const Keys<SHoleShapeRecord>& keys)
{
    std::vector<std::vector<SHoleShapeRecord>> groups;
    GroupTolerant<SHoleShapeRecord>(records, keys, &RecordFieldsLess, groups);
    return groups;
}

struct SInterval
{
    double lo, hi;
    std::size_t index;
};
}  // namespace

SHoleShapeRecord MakeHoleShapeRecord(const SHoleTolerances& tolerances, CEntityKey surface,
                                     std::uint8_t queryFlag, const Cxyz<double>& p0,
                                     const Cxyz<double>& p1, double d1, double d2,
                                     const SWallExtents& extents)
{
    SHoleShapeRecord r;
    r.surfaceKey = surface;
    r.queryFlag = queryFlag;
    r.p0 = p0;
    r.p1 = p1;
    r.d1 = d1;
    r.d2 = d2;
    r.extents = extents;
    const Cxyz<double> along = Minus(p0, p1);
    r.length = Norm(along);
    r.direction = r.length > kTinyLength ? Scaled(along, 1 / r.length) : along;
    const double unitLength = Norm(r.direction);
    // Ends that coincide give no axis, so +Z stands in and the foot and angles stay defined.
    const Cxyz<double> u =
        unitLength > kTinyLength ? Scaled(r.direction, 1 / unitLength) : Cxyz<double>{0, 0, 1};
    const Cxyz<double> n = CanonicalDirection(u, tolerances.angle);
    // Taking away the part along n leaves the same foot wherever on the axis P0 lies: P0 (3, 4,
    // 10) with n = (0, 0, 1) gives (3, 4, 0).
    r.foot = Minus(p0, Scaled(n, Dot(p0, n)));
    // Rounding can push a component just past 1, where acos would return NaN and upset the
    // sorting; hence the clamp.
    r.angleX = std::acos(std::clamp(n.x, -1.0, 1.0));
    r.angleZ = std::acos(std::clamp(n.z, -1.0, 1.0));
    // Equal diameters would divide by zero, so a cylinder keeps the default apex and cone angle.
    // For P0 (0, 0, 5), P1 at the origin, d1 = 10 and d2 = 5, the apex is 5 * 5 / 5 = 5 below P1,
    // at (0, 0, -5).
    if (r.length > kTinyLength && d1 != d2) {
        // The direction runs from P1 to P0; the apex lies beyond the narrow end.
        r.apex = Minus(p1, Scaled(r.direction, r.length * d2 / (d1 - d2)));
        r.coneAngle = std::atan(r.length / (d1 - d2));
    }
    return r;
}

// The query flag and extents take no part in the order.
bool RecordFieldsLess(const SHoleShapeRecord& a, const SHoleShapeRecord& b)
{
    return std::tie(a.surfaceKey, a.p0.x, a.p0.y, a.p0.z, a.p1.x, a.p1.y, a.p1.z, a.d1, a.d2) <
           std::tie(b.surfaceKey, b.p0.x, b.p0.y, b.p0.z, b.p1.x, b.p1.y, b.p1.z, b.d1, b.d2);
}

std::vector<std::vector<SHoleShapeRecord>> GroupByAxis(const std::vector<SHoleShapeRecord>& walls,
                                                       const SHoleTolerances& tolerances)
{
    Keys<SHoleShapeRecord> keys;
    // Angles come before the foot because feet are only comparable between axes of nearly the same
    // direction.
    AddAngleKeys(keys, tolerances.angle);
    AddFootKeys(keys, tolerances.point);
    return Group(walls, keys);
}

std::vector<std::vector<SHoleShapeRecord>>
GroupPartialCylinders(const std::vector<SHoleShapeRecord>& pieces,
                      const SHoleTolerances& tolerances)
{
    Keys<SHoleShapeRecord> keys;
    // One diameter is enough as a key, since both ends of a cylinder have the same. Neighbours
    // chain: 10, 10.0000006 and 10.0000012 form one group at tolerance 1e-6, though the outer two
    // differ by more.
    keys.push_back({[](const SHoleShapeRecord& r) { return r.d2; }, tolerances.point});
    AddAngleKeys(keys, tolerances.angle);
    AddFootKeys(keys, tolerances.point);
    return Group(pieces, keys);
}

std::vector<std::vector<SHoleShapeRecord>>
GroupPartialCones(const std::vector<SHoleShapeRecord>& pieces, const SHoleTolerances& tolerances)
{
    Keys<SHoleShapeRecord> keys;
    keys.push_back({[](const SHoleShapeRecord& r) { return r.coneAngle; }, tolerances.angle});
    keys.push_back({[](const SHoleShapeRecord& r) { return r.apex.x; }, tolerances.point});
    keys.push_back({[](const SHoleShapeRecord& r) { return r.apex.y; }, tolerances.point});
    keys.push_back({[](const SHoleShapeRecord& r) { return r.apex.z; }, tolerances.point});
    AddAngleKeys(keys, tolerances.angle);
    AddFootKeys(keys, tolerances.point);
    return Group(pieces, keys);
}

void MergePartialPieces(const std::vector<SHoleShapeRecord>& pieces,
                        const SHoleTolerances& tolerances, double coneTolerance,
                        std::vector<SHoleShapeRecord>& walls)
{
    if (pieces.size() < 2)
        return;
    const double t = tolerances.point;
    const Cxyz<double> a = pieces.front().p0;
    Cxyz<double> u = Minus(pieces.front().p1, a);
    const double length = Norm(u);
    // A first piece without length leaves u zero; every interval then collapses to 0, nothing
    // overlaps and no wall is added.
    u = Scaled(u, 1 / (length == 0 ? 1 : length));
    std::vector<SInterval> intervals;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const double s0 = Dot(Minus(pieces[i].p0, a), u);
        const double s1 = Dot(Minus(pieces[i].p1, a), u);
        intervals.push_back({std::min(s0, s1), std::max(s0, s1), i});
    }
    // Highest top first; exact ties by the lower end, then the piece's place,
    // so that the sweep is the same for any order of equal pieces.
    std::sort(intervals.begin(), intervals.end(), [](const SInterval& p, const SInterval& q) {
        return std::tie(q.hi, q.lo, p.index) < std::tie(p.hi, p.lo, q.index);
    });
    std::size_t next = 0;
    while (next < intervals.size()) {
        const SInterval& first = intervals[next++];
        // v is the bottom of the run so far and sinks as pieces join. Intervals [4, 12], [0, 10]
        // and [-3, 0] give one run from 0 to 12; the last only touches it, starts a run of its own
        // and is dropped as a single piece.
        double v = first.lo;
        const double top = first.hi;
        SWallExtents extents = pieces[first.index].extents;
        std::size_t count = 1;
        std::size_t lastIndex = first.index;
        // Touching ends are no overlap: a piece joins only when it reaches
        // above the run's bottom.
        while (next < intervals.size() && v < intervals[next].hi) {
            const SInterval& joined = intervals[next++];
            ++count;
            v = std::min(v, joined.lo);
            extents.Merge(pieces[joined.index].extents);
            lastIndex = joined.index;
        }
        if (count < 2)
            continue;
        const Cxyz<double> low = Plus(a, Scaled(u, v));
        const Cxyz<double> high = Plus(a, Scaled(u, top));
        const Cxyz<double> span = Minus(high, low);
        if (Dot(span, span) <= t * t)
            continue;
        // The last piece to join, the one with the lowest top, lends its surface key and query
        // flag to the whole run.
        const SHoleShapeRecord& piece = pieces[lastIndex];
        const double x = static_cast<double>(extents.xmax) - extents.xmin;
        const double y = static_cast<double>(extents.ymax) - extents.ymin;
        // Tells a full circle from an arc by the merged widths. At diameter 10, one half measures
        // about 10 by 5 and fails, while both halves together measure 10 by 10 and pass.
        // Unmeasured extents can prove nothing, so such a run is skipped.
        if (extents.count == 0 || std::abs(x - y) >= coneTolerance ||
            std::abs(x - std::max(piece.d1, piece.d2)) >= coneTolerance)
            continue;
        walls.push_back(MakeHoleShapeRecord(tolerances, piece.surfaceKey, piece.queryFlag, low,
                                            high, piece.d1, piece.d2, extents));
    }
}
