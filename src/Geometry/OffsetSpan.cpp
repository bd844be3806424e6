/*
 * Models the lines and arcs of an offset outline as spans, each with a start, an end and the
 * crossings found between them. A point knows its owner span, and a mutual link to a point of
 * another span forms the junction, so neighbours are found through link and then owner. Positions
 * along a span are parameters: distance for lines, swept angle for arcs. The usual path is to set
 * a span, which prepares its parameters, offset it, insert crossings, and then split, trim or
 * merge. A span and its copy know each other as twins, so a trimmed end can be restored from the
 * untrimmed one.
 */
#include "Geometry/OffsetSpan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/MathConstants.h"

namespace {
// A radius below this makes an arc degenerate: it has no length and its
// tangent comes from its parameter, not from the direction to its centre.
constexpr double kDegenerateRadius = 1e-6;  // mm
// Arc length turned into the parameter window of the range tests.
constexpr double kParameterWindow = 1e-6;  // mm
// Ends that coincide within this are one point for junction tests.
constexpr double kSamePoint = 1e-6;  // mm
// Below this a chord or a distance counts as zero in the centre fit.
constexpr double kFitZero = 1e-12;  // mm
// A sweep beyond a full turn by more than this is closed into a circle.
constexpr double kFullTurnSlack = 1e-6;  // radians
// Overlap tests along a carrier.
constexpr double kOverlapSlack = 1e-12;  // mm or radians
// Directions of two lines on one carrier agree within this.
constexpr double kSameDirection = 1e-6;
// How far an end may fall short of its twin's before it is restored.
constexpr double kRestoreSlack = 1e-12;  // mm
// Inverted: the end lies before the start by more than this arc length.
constexpr double kInvertedSlack = 1e-7;  // mm
// A turn at a junction is no turn below this cross product.
constexpr double kStraightTurn = 1e-6;

double AngleOf(double x, double y)
{
    // atan2 answers in -pi to pi; the lower half is lifted by one turn, so (0, -1) gives 3 pi / 2
    // instead of -pi / 2.
    double a = std::atan2(y, x);
    if (a < 0)
        a += TwoPi;
    return a;
}

// Into [0, 2 pi] by whole turns.
double NormaliseAngle(double a)
{
    // Exactly 2 pi stays 2 pi and is not folded to 0, so a full turn keeps its size. The input
    // must be finite, since an infinite one would never leave these loops.
    while (a < 0)
        a += TwoPi;
    while (a > TwoPi)
        a -= TwoPi;
    return a;
}

void TakeOwnership(COffsetSpan* span, OffsetPoint* point)
{
    if (point)
        point->owner = span;
}
}  // namespace

OffsetPoint::OffsetPoint(double px, double py, double pz, double t)
    : x(px), y(py), z(pz), parameter(t)
{
}

OffsetPoint::~OffsetPoint()
{
    // The partner must forget this point before it goes, or its link would dangle. Replacing or
    // resetting an end therefore also opens the junction on the other side.
    UnlinkPoint(this);
    owner = nullptr;
}

// Shifts the point along the ray from the centre by a signed distance. A negative distance larger
// than the current one carries it through the centre: at 2 mm out, -3 puts it 1 mm out on the
// opposite side. A point on the centre has no ray and stays where it is.
void OffsetPoint::MoveRadially(double distance, const OffsetPoint& centre)
{
    const double ux = x - centre.x;
    const double uy = y - centre.y;
    const double length = std::sqrt(ux * ux + uy * uy);
    if (length < kSamePoint)
        return;
    x += distance * ux / length;
    y += distance * uy / length;
}

OffsetPointPtr CopyPoint(const OffsetPoint& point)
{
    // Only position and parameter are carried over; link, owner and the broken flag are not, so a
    // copy joins no chain until it is linked itself.
    return std::make_unique<OffsetPoint>(point.x, point.y, point.z, point.parameter);
}

// Both points are detached from their old partners first, so that a link is mutual and no third
// point still refers to either of them. With one null argument the other point just ends up
// unlinked.
void LinkPoints(OffsetPoint* a, OffsetPoint* b)
{
    if (a)
        UnlinkPoint(a);
    if (b)
        UnlinkPoint(b);
    if (a && b) {
        a->link = b;
        b->link = a;
    }
}

void UnlinkPoint(OffsetPoint* point)
{
    if (!point)
        return;
    // The partner is cleared only if it still refers back; it may already have been linked
    // elsewhere.
    if (point->link && point->link->link == point)
        point->link->link = nullptr;
    point->link = nullptr;
}

// Direction in the XY plane only; z plays no part. Coinciding points have no direction and give
// the default vector.
Cxyz<double> UnitTowards(const OffsetPoint& from, const OffsetPoint& to)
{
    const double ux = to.x - from.x;
    const double uy = to.y - from.y;
    const double length = std::sqrt(ux * ux + uy * uy);
    if (length == 0)
        return {};
    return {ux / length, uy / length, 0};
}

// A square box, not a circle, and the comparison is strict, so a tolerance of 0 rejects even
// identical points.
bool IsWithinBox(const OffsetPoint& a, const OffsetPoint& b, double tol)
{
    return std::abs(a.x - b.x) < tol && std::abs(a.y - b.y) < tol;
}

// Span base.

COffsetSpan::~COffsetSpan()
{
    // After a split two spans hold the same twin while that twin refers to just one of them, so
    // only the span it refers to may clear the pointer.
    if (twin && twin->twin == this)
        twin->twin = nullptr;
}

void COffsetSpan::Reset()
{
    counterclockwise = true;
    state = 0;
    start.reset();
    end.reset();
    if (twin && twin->twin == this)
        twin->twin = nullptr;
    twin = nullptr;
    ownerList = nullptr;
    offsetDistance = 0;
}

// Copies ends and carrier but not crossings, and makes the two spans twins. Since the copied ends
// keep their parameters and the carrier is the same, parameters of the two can be compared
// directly, which the restore methods rely on.
void COffsetSpan::CopyFrom(COffsetSpan& span)
{
    Reset();
    if (span.start)
        SetStart(CopyPoint(*span.start));
    if (span.end)
        SetEnd(CopyPoint(*span.end));
    twin = &span;
    span.twin = this;
    CopyShape(span);
}

double COffsetSpan::GetParameterSpan() const
{
    if (!start || !end)
        return 0;
    return std::abs(end->parameter - start->parameter);
}

// The flag chooses the side of the point to look from. It is ignored here, as a straight span has
// the same direction on both sides; arcs override this.
Cxyz<double> COffsetSpan::TangentNearPoint(const OffsetPoint* point, bool) const
{
    return TangentAtPoint(point);
}

Cxyz<double> COffsetSpan::TangentNear(double x, double y, bool) const
{
    return TangentAt(x, y);
}

bool COffsetSpan::IsEndUsable(bool atStart) const
{
    const OffsetPoint* point = atStart ? start.get() : end.get();
    return point && !point->broken;
}

// An owned point answers with its stored parameter. That matters on a closed arc, where start and
// end share a position and only the stored values 0 and 2 pi tell them apart. A foreign point is
// projected onto the carrier.
double COffsetSpan::ParameterOf(const OffsetPoint* point) const
{
    if (!point)
        return 0;
    if (point->owner == this)
        return point->parameter;
    return ParameterAt(point->x, point->y);
}

// Recomputes the parameters from the positions and then rotates the list instead of sorting it, so
// the cyclic order is kept. Parameters 5, 6, 1, 2 become 1, 2, 5, 6 after two moves.
void COffsetSpan::SortCrossings()
{
    for (OffsetPointPtr& crossing : crossings)
        SetParameterFromPosition(crossing.get());
    if (crossings.size() < 2)
        return;
    // The records are in order but may start part way round: turn the list
    // until the one that was last is last again.
    const OffsetPoint* last = crossings.back().get();
    // The move count is bounded by the list size, so the loop ends whatever the parameters are.
    // Splicing within the list leaves the pointer to the last record valid.
    for (std::size_t moves = 0; moves < crossings.size(); ++moves) {
        const OffsetPoint* first = crossings.front().get();
        if (first == last || !(first->parameter > last->parameter))
            break;
        crossings.splice(crossings.end(), crossings, crossings.begin());
    }
}

void COffsetSpan::UpdateParameter(OffsetPoint* point) const
{
    SetParameterFromPosition(point);
}

void COffsetSpan::SetParameterFromPosition(OffsetPoint* point) const
{
    if (point)
        point->parameter = ParameterAt(point->x, point->y);
}

// A missing start leaves the span unbounded on this side, and IsBeforeEnd does the same for a
// missing end. Both comparisons are strict, so with zero tolerance the end points themselves lie
// outside.
bool COffsetSpan::IsAfterStart(double t, double tol) const
{
    return !start || t > start->parameter - tol;
}

bool COffsetSpan::IsBeforeEnd(double t, double tol) const
{
    return !(end && t >= end->parameter + tol);
}

// Tells whether one of this span's own points lies at its chosen end. A point owned by another
// span is refused even when the positions agree.
bool COffsetSpan::IsAtEnd(const OffsetPoint* point, bool atStart, double tol) const
{
    const OffsetPoint* chosen = atStart ? start.get() : end.get();
    if (!point || point->owner != this || !chosen)
        return false;
    if (!(std::abs(chosen->x - point->x) < tol && std::abs(chosen->y - point->y) < tol))
        return false;
    // Spans that meet at a shallow angle get a tighter box, so that a
    // crossing just beside a junction is not taken for the junction.
    if (point->link && point->link->owner && chosen->link && chosen->link->owner) {
        // Compares the directions of the two linked spans, each at its own point. With 0.01
        // radians between them a tolerance of 1e-3 shrinks to about 1e-5. If the sine is not above
        // the tolerance, as for parallel spans, the box keeps its size, because scaling by zero
        // would reject everything.
        const Cxyz<double> u = point->link->owner->TangentAtPoint(point);
        const Cxyz<double> v = chosen->link->owner->TangentAtPoint(chosen);
        const double b = std::abs(std::sin(std::atan2(u.y, u.x) - std::atan2(v.y, v.x)));
        if (tol < b)
            tol *= b;
    }
    return IsWithinBox(*chosen, *point, tol);
}

double COffsetSpan::DistanceToPoint(const OffsetPoint* point) const
{
    return point ? DistanceTo(point->x, point->y) : 0;
}

bool COffsetSpan::ContainsPoint(const OffsetPoint* point, double tolStart, double tolEnd) const
{
    return point && ContainsParameter(ParameterOf(point), tolStart, tolEnd);
}

bool COffsetSpan::ContainsParameter(double t, double tolStart, double tolEnd) const
{
    return IsAfterStart(t, tolStart) && IsBeforeEnd(t, tolEnd);
}

// Finds the parameter of a point that lies on the span strictly between its ends. When the point
// is too far from the carrier, t is left untouched; when it is near but outside the range, t is
// set although the result is false.
bool COffsetSpan::ProjectPoint(const OffsetPoint* point, double tol, double& t) const
{
    if (!point || !IsNear(point->x, point->y, tol))
        return false;
    t = ParameterAt(point->x, point->y);
    return ContainsParameter(t, 0, 0);
}

bool COffsetSpan::IsNearPoint(const OffsetPoint* point, double tol) const
{
    return point && IsNear(point->x, point->y, tol);
}

bool COffsetSpan::IsNear(double x, double y, double tol) const
{
    // Lines return a signed distance, so the magnitude is taken here for both kinds.
    return std::abs(DistanceTo(x, y)) < tol;
}

bool COffsetSpan::AbsorbOverlap(COffsetSpan& span)
{
    return MergeOverlap(span);
}

// Makes this span the union of the two and marks the other with state 7. Both must lie on one
// carrier and run the same way, which the callers check first. With this at 5 to 15 and the other
// at 0 to 10 along the carrier, the start is taken from the other and the end is kept, giving 0 to
// 15.
bool COffsetSpan::MergeOverlap(COffsetSpan& other)
{
    if (!start || !end || !other.start || !other.end)
        return false;
    // Spans already joined at this end may merely touch, so their tolerance is positive. Unjoined
    // spans must really overlap, hence the negative one.
    const double e1 = Predecessor() == &other ? kOverlapSlack : -kOverlapSlack;
    const double e2 = Successor() == &other ? kOverlapSlack : -kOverlapSlack;
    // Each end of the union is the end that reaches farther; the other span's
    // end leaves its chain, and an end both spans share leaves it too.
    const auto mergeEnd = [&](OffsetPointPtr COffsetSpan::*which, double thisTol, double otherTol,
                              bool needOverlap) {
        OffsetPointPtr& mine = this->*which;
        OffsetPointPtr& theirs = other.*which;
        // a means that this span's end lies inside the other, b that the other's end lies inside
        // this one. If just a holds, the other span reaches farther.
        const bool a = other.ContainsPoint(mine.get(), kOverlapSlack, thisTol);
        const bool b = ContainsPoint(theirs.get(), kOverlapSlack, otherTol);
        if (!a && !b && needOverlap)
            return false;
        if (a && !b) {
            // The swapped point keeps its link, so the other span's neighbour is now joined to
            // this span. Owners must follow the swap, and the parameters are recomputed because
            // each carrier measures from its own origin.
            std::swap(mine, theirs);
            TakeOwnership(this, mine.get());
            TakeOwnership(&other, theirs.get());
            SetParameterFromPosition(mine.get());
            other.SetParameterFromPosition(theirs.get());
        }
        const bool otherBroken = theirs->broken;
        UnlinkPoint(theirs.get());
        // Both ends lie inside each other, so they share a place: this end leaves its chain as
        // well, and it counts as broken only if both were.
        if (a && b) {
            UnlinkPoint(mine.get());
            if (!otherBroken)
                mine->broken = false;
        }
        return true;
    };
    if (!mergeEnd(&COffsetSpan::start, e1, e2, true))
        return false;
    // The start test has already proved the overlap, so here neither end needs to lie inside the
    // other.
    mergeEnd(&COffsetSpan::end, 0, 0, false);
    other.state = 7;
    Refit();
    return true;
}

// Cuts at one of this span's crossings. The new span receives the front part, with the old start,
// the crossings before the cut and newEnd; this span keeps the rest and starts at the cut. Cutting
// 0 to 10 at 4 gives the new span 0 to 4 and leaves 4 to 10 here. Nothing changes if the point is
// not among the crossings.
bool COffsetSpan::SplitAt(COffsetSpan& newSpan, OffsetPoint* point, OffsetPointPtr newEnd)
{
    if (!start || !end || !point)
        return false;
    const auto at = std::find_if(crossings.begin(), crossings.end(),
                                 [point](const OffsetPointPtr& p) { return p.get() == point; });
    if (at == crossings.end())
        return false;
    newSpan.CopyShape(*this);
    // The start moves as an object with its link, so the previous neighbour now finds the new span
    // as its successor.
    newSpan.SetStart(TakeStart());
    newSpan.SetEnd(std::move(newEnd));
    newSpan.twin = twin;
    for (auto it = crossings.begin(); it != at;) {
        (*it)->owner = &newSpan;
        newSpan.crossings.push_back(std::move(*it));
        it = crossings.erase(it);
    }
    // All crossings before the cut have been moved out, so the front one is the cut itself.
    OffsetPointPtr cut = std::move(crossings.front());
    crossings.pop_front();
    SetStart(std::move(cut));
    return true;
}

// Drops the points only; twin, state and offset distance stay, unlike in Reset.
void COffsetSpan::Clear()
{
    start.reset();
    end.reset();
    crossings.clear();
}

void COffsetSpan::SetStart(OffsetPointPtr point)
{
    // The point held before is destroyed here, and its destructor unlinks it from its neighbour.
    start = std::move(point);
    TakeOwnership(this, start.get());
}

void COffsetSpan::SetEnd(OffsetPointPtr point)
{
    end = std::move(point);
    TakeOwnership(this, end.get());
}

OffsetPointPtr COffsetSpan::TakeStart()
{
    // The point leaves with its link and its old owner; SetStart or SetEnd on the receiving span
    // corrects the owner.
    return std::move(start);
}

OffsetPointPtr COffsetSpan::TakeEnd()
{
    return std::move(end);
}

void COffsetSpan::RemoveCrossing(OffsetPoint* point)
{
    crossings.remove_if([point](const OffsetPointPtr& p) { return p.get() == point; });
}

// Keeps the list in ascending order of parameter, so the parameter must be set before the call and
// the point must not be null. Among equal parameters the newcomer goes first.
void COffsetSpan::InsertCrossing(OffsetPointPtr point)
{
    point->owner = this;
    const double t = point->parameter;
    const auto at = std::find_if(crossings.begin(), crossings.end(),
                                 [t](const OffsetPointPtr& p) { return !(p->parameter < t); });
    crossings.insert(at, std::move(point));
}

void COffsetSpan::CutEndLinks()
{
    UnlinkPoint(start.get());
    UnlinkPoint(end.get());
}

OffsetPointPtr COffsetSpan::PointAtParameter(double t) const
{
    return std::make_unique<OffsetPoint>(XAt(t), YAt(t), ZAt(t), t);
}

// True when trimming has pushed the end past the start. The slack is an arc length, turned into
// parameter units by the span kind.
bool COffsetSpan::IsInverted() const
{
    return start && end && end->parameter + ParameterTolerance(kInvertedSlack) < start->parameter;
}

// Moves a trimmed start back to where the twin still has it. If the twin starts at 0 and this span
// at 3, a new start is made at parameter 0 on this span's own carrier, not at the twin's position.
// The new point has no link, so the junction must be made again.
bool COffsetSpan::RestoreStartFromTwin()
{
    if (!start || !twin || !twin->start)
        return false;
    const double t = twin->start->parameter;
    if (!(t < start->parameter - ParameterTolerance(kRestoreSlack)))
        return false;
    UnlinkPoint(start.get());
    SetStart(PointAtParameter(t));
    return true;
}

bool COffsetSpan::RestoreEndFromTwin()
{
    if (!end || !twin || !twin->end)
        return false;
    const double t = twin->end->parameter;
    if (!(t > end->parameter + ParameterTolerance(kRestoreSlack)))
        return false;
    UnlinkPoint(end.get());
    SetEnd(PointAtParameter(t));
    return true;
}

// Tells whether the junction with the given neighbour lies at this position. The opposite end must
// not be there too, so a span too short to tell its ends apart, or a closed one, gives false.
bool COffsetSpan::EndsMeetAt(const COffsetSpan* span, double x, double y) const
{
    if (!span)
        return false;
    const auto near = [x, y](const OffsetPointPtr& p) {
        return p && std::abs(p->x - x) < kSamePoint && std::abs(p->y - y) < kSamePoint;
    };
    if (Predecessor() == span && near(start) && !near(end))
        return true;
    return Successor() == span && near(end) && !near(start);
}

// Checks the turn from this span's end into the next span's start. c is negative for a left turn:
// heading (1, 0) and then (0, 1) gives -1. A right offset with a non-negative distance accepts
// right turns; changing either the side or the sign of the distance accepts left turns instead.
// Both spans need the ends used here.
bool COffsetSpan::TurnsTheRightWay(const COffsetSpan& next, bool right) const
{
    const Cxyz<double> t1 = TangentNearPoint(end.get(), false);
    const Cxyz<double> t2 = next.TangentNearPoint(next.start.get(), true);
    const double c = t2.x * t1.y - t2.y * t1.x;
    if (std::abs(c) < kStraightTurn)
        return true;
    if (right != (offsetDistance >= 0))
        return !(c >= 0);
    return !(c <= 0);
}

// The chain is not stored anywhere else: a neighbour is whoever owns the point linked to this end,
// and null means an open end.
COffsetSpan* COffsetSpan::Predecessor() const
{
    return start && start->link ? start->link->owner : nullptr;
}

COffsetSpan* COffsetSpan::Successor() const
{
    return end && end->link ? end->link->owner : nullptr;
}

// Lines.

void COffsetLine::CopyShape(const COffsetSpan& span)
{
    if (span.kind != kLine)
        return;
    const auto& line = static_cast<const COffsetLine&>(span);
    x0 = line.x0;
    y0 = line.y0;
    z0 = line.z0;
    dx = line.dx;
    dy = line.dy;
    dz = line.dz;
}

void COffsetLine::Offset(double distance, bool right)
{
    // To the right of direction (1, 0) is (0, -1), so an offset of 2 lowers the line by 2. The
    // origin moves with the ends, which keeps every parameter as it was.
    if (start && end) {
        const double mx = right ? distance * dy : -distance * dy;
        const double my = right ? -distance * dx : distance * dx;
        start->x += mx;
        start->y += my;
        end->x += mx;
        end->y += my;
        x0 += mx;
        y0 += my;
    }
    offsetDistance = distance;
    // The twin records the distance too, but its geometry stays where it was.
    if (twin)
        twin->offsetDistance = distance;
}

Cxyz<double> COffsetLine::TangentAtParameter(double) const
{
    return {dx, dy, dz};
}

Cxyz<double> COffsetLine::TangentAtPoint(const OffsetPoint*) const
{
    return {dx, dy, dz};
}

Cxyz<double> COffsetLine::TangentAt(double, double) const
{
    return {dx, dy, dz};
}

double COffsetLine::ParameterAt(double x, double y) const
{
    // Projection onto the direction: the signed distance from the origin to the foot of the point,
    // which need not lie on the line.
    return (x - x0) * dx + (y - y0) * dy;
}

// Puts the origin at the start, so the parameters run from 0 to the length. Length is measured in
// the XY plane, and dz is the rise per unit of it.
void COffsetLine::Prepare()
{
    if (!start || !end)
        return;
    x0 = start->x;
    y0 = start->y;
    z0 = start->z;
    // Lines are never built with ends closer than 1e-6, so the length is
    // not zero; a zero length still must not divide.
    const double length = std::hypot(end->x - start->x, end->y - start->y);
    if (length > 0) {
        dx = (end->x - start->x) / length;
        dy = (end->y - start->y) / length;
        dz = (end->z - start->z) / length;
    }
    start->parameter = 0;
    end->parameter = length;
}

// Fits the carrier to ends that have moved. Unlike Prepare it keeps the origin's place along the
// line, so parameters stay comparable with their earlier values and the start need not be at 0.
void COffsetLine::Refit()
{
    if (!start || !end)
        return;
    const double ex = end->x - start->x;
    const double ey = end->y - start->y;
    const double length = std::hypot(ex, ey);
    if (length > kFitZero) {
        dx = ex / length;
        dy = ey / length;
        dz = 0;
    }
    // The signed distance from the old origin to the start, taken with the new direction. Moving
    // the origin sideways by it brings the carrier through the start.
    const double d = DistanceToPoint(start.get());
    x0 += -d * dy;
    y0 += d * dx;
    SetParameterFromPosition(start.get());
    SetParameterFromPosition(end.get());
    for (OffsetPointPtr& crossing : crossings)
        SetParameterFromPosition(crossing.get());
}

double COffsetLine::DistanceTo(double x, double y) const
{
    // Signed: positive to the left of the direction, negative to the right.
    return (y - y0) * dx - (x - x0) * dy;
}

// It is enough that both ends of one line lie near the infinite carrier of the other; the test is
// made both ways round. A line without both ends cannot pass as the one being measured.
bool COffsetLine::IsSameCarrier(const COffsetSpan& span, double tol) const
{
    if (span.kind != kLine)
        return false;
    if (span.IsNearPoint(start.get(), tol) && span.IsNearPoint(end.get(), tol))
        return true;
    return IsNearPoint(span.start.get(), tol) && IsNearPoint(span.end.get(), tol);
}

bool COffsetLine::AbsorbOverlap(COffsetSpan& span)
{
    if (span.kind != kLine)
        return false;
    const auto& other = static_cast<const COffsetLine&>(span);
    // The cross product admits parallel lines only, and the two products rule out opposite
    // directions: (1, 0) against (-1, 0) gives -1 and fails.
    if (!(std::abs(dx * other.dy - dy * other.dx) < kSameDirection) ||
        !(dx * other.dx > -kSameDirection) || !(dy * other.dy > -kSameDirection) ||
        !IsSameCarrier(other, kOverlapSlack))
        return false;
    return MergeOverlap(span);
}

// The origin stays put while the direction flips, so a line that ran from 0 to 10 now runs from
// -10 to 0 and its start still has the smaller parameter.
void COffsetLine::Reverse()
{
    std::swap(start, end);
    dx = -dx;
    dy = -dy;
    SetParameterFromPosition(start.get());
    SetParameterFromPosition(end.get());
}

SSpanBox COffsetLine::GetBoundingBox() const
{
    if (!start || !end)
        return {};
    return {std::min(start->x, end->x), std::min(start->y, end->y), std::max(start->x, end->x),
            std::max(start->y, end->y)};
}

// Arcs.

COffsetArc::~COffsetArc() = default;

void COffsetArc::Reset()
{
    COffsetSpan::Reset();
    centre.reset();
    startAngle = 0;
    prepared = false;
}

void COffsetArc::CopyShape(const COffsetSpan& span)
{
    if (span.kind != kArc)
        return;
    const auto& arc = static_cast<const COffsetArc&>(span);
    radius = arc.radius;
    startAngle = arc.startAngle;
    counterclockwise = arc.counterclockwise;
    prepared = arc.prepared;
    // Each arc owns its centre, so the point is copied. Sharing it would let an offset or a fit of
    // one arc disturb the other.
    centre = arc.centre ? CopyPoint(*arc.centre) : nullptr;
    TakeOwnership(this, centre.get());
}

double COffsetArc::GetParameterSpan() const
{
    if (!centre)
        return 0;
    // An arc that lacks an end stands for the full circle.
    if (!start || !end)
        return TwoPi;
    return COffsetSpan::GetParameterSpan();
}

double COffsetArc::GetLength() const
{
    if (!start || !end)
        return TwoPi * radius;
    if (std::abs(radius) < kDegenerateRadius)
        return 0;
    return GetParameterSpan() * radius;
}

void COffsetArc::Offset(double distance, bool right)
{
    if (centre) {
        // To the right of a counterclockwise arc is the outside, so the radius grows there and
        // shrinks on the left; clockwise is the reverse. An inward offset beyond the centre makes
        // the radius negative: 2 with a change of -3 gives -1, and the ends pass through the
        // centre in step with it.
        const double change = right == counterclockwise ? distance : -distance;
        radius += change;
        if (start)
            start->MoveRadially(change, *centre);
        if (end)
            end->MoveRadially(change, *centre);
    }
    offsetDistance = distance;
    if (twin)
        twin->offsetDistance = distance;
}

Cxyz<double> COffsetArc::TangentNearPoint(const OffsetPoint* point, bool after) const
{
    if (!point)
        return {};
    return TangentNear(point->x, point->y, after);
}

// Takes the tangent a tiny step before or after the point, so that at a junction the direction
// belongs to the chosen side.
Cxyz<double> COffsetArc::TangentNear(double x, double y, bool after) const
{
    const double step = ParameterTolerance(kParameterWindow);
    const double t = ParameterAt(x, y);
    return TangentAtParameter(after ? t + step : t - step);
}

Cxyz<double> COffsetArc::TangentAtParameter(double t) const
{
    const double a = AngleAt(t);
    if (counterclockwise)
        return {-std::sin(a), std::cos(a), 0};
    return {std::sin(a), -std::cos(a), 0};
}

Cxyz<double> COffsetArc::TangentAtPoint(const OffsetPoint* point) const
{
    if (!centre || !point)
        return {};
    if (std::abs(radius) < kDegenerateRadius)
        return TangentAtParameter(ParameterOf(point));
    return TangentAt(point->x, point->y);
}

Cxyz<double> COffsetArc::TangentAt(double x, double y) const
{
    if (!centre)
        return {};
    if (std::abs(radius) < kDegenerateRadius)
        return TangentAtParameter(ParameterAt(x, y));
    const double ux0 = x - centre->x;
    const double uy0 = y - centre->y;
    const double length = std::hypot(ux0, uy0);
    if (length == 0)
        return TangentAtParameter(ParameterAt(x, y));
    const double ux = ux0 / length;
    const double uy = uy0 / length;
    // With a negative radius the point lies opposite its carrier angle, so the ray from the centre
    // is reversed and the tangent must be flipped to match TangentAtParameter.
    if (counterclockwise == (radius > 0))
        return {-uy, ux, 0};
    return {uy, -ux, 0};
}

double COffsetArc::TangentXAtPoint(const OffsetPoint* point) const
{
    return point ? TangentAtPoint(point).x : 0;
}

double COffsetArc::TangentYAtPoint(const OffsetPoint* point) const
{
    return point ? TangentAtPoint(point).y : 0;
}

bool COffsetArc::IsEndUsable(bool atStart) const
{
    // An arc whose radius has shrunk to zero or turned negative has no usable end, whatever its
    // points say.
    return radius > 0 && COffsetSpan::IsEndUsable(atStart);
}

// Angle from the start angle to the position, in the arc's own sense of travel. The result may be
// negative or exceed a turn; callers bring it into range. The centre must exist.
double COffsetArc::SweptAngleTo(double x, double y) const
{
    double c = AngleOf(x - centre->x, y - centre->y);
    // A negative radius puts the point opposite its carrier angle; half a turn leads back to it,
    // so parameters survive an offset through the centre.
    if (radius < 0)
        c += Pi;
    return counterclockwise ? c - startAngle : startAngle - c;
}

double COffsetArc::ParameterAt(double x, double y) const
{
    if (!centre)
        return 0;
    return NormaliseParameter(SweptAngleTo(x, y));
}

// Picks the whole turn that places the angle between the ends. For a counterclockwise arc starting
// at angle 3 with a sweep of 4, a point at angle 0.5 first gives -2.5; one turn more is about
// 3.78, which is inside. An angle that fits in no turn is returned unchanged.
double COffsetArc::NormaliseParameter(double d) const
{
    if (!start || !end)
        return d;
    const double tol = ParameterTolerance(kParameterWindow);
    const double lo = start->parameter - tol;
    const double hi = end->parameter + tol;
    const auto inside = [lo, hi](double v) { return lo < v && v < hi; };
    if (inside(d))
        return d;
    if (inside(d + TwoPi))
        return d + TwoPi;
    if (inside(d - TwoPi))
        return d - TwoPi;
    return d;
}

// Finds the turn closest to a reference, within half a turn, instead of the one between the ends.
// This is the choice while the ends themselves are being refitted and cannot serve as a range.
// Without a reference it falls back to the range test.
double COffsetArc::ParameterNear(double x, double y, std::optional<double> reference) const
{
    if (!centre)
        return 0;
    // All positions of such an arc are practically one point, so their angles mean nothing.
    if (std::abs(radius) < kDegenerateRadius)
        return start ? start->parameter : 0;
    double d = SweptAngleTo(x, y);
    if (!reference)
        return NormaliseParameter(d);
    const double window = ParameterTolerance(kParameterWindow) + Pi;
    // A non-finite angle would never come within reach.
    if (!std::isfinite(d) || !std::isfinite(*reference))
        return d;
    while (d - *reference > window)
        d -= TwoPi;
    while (d - *reference < -window)
        d += TwoPi;
    return d;
}

double COffsetArc::AngleAt(double t) const
{
    // Keeps infinite values out of the loops in NormaliseAngle.
    if (!std::isfinite(t))
        return startAngle;
    return NormaliseAngle(counterclockwise ? startAngle + t : startAngle - t);
}

// Needs the centre and both ends; a full circle is left unprepared. The angles come first, because
// the crossings are measured from the start angle and matched against the range of the ends.
void COffsetArc::Prepare()
{
    if (!centre || !start || !end)
        return;
    PrepareAngles();
    SortCrossings();
    prepared = true;
}

// The centre must be settled before the crossings are updated, since their angles are taken about
// it.
void COffsetArc::Refit()
{
    FitCentre();
    for (OffsetPointPtr& crossing : crossings)
        UpdateParameter(crossing.get());
}

void COffsetArc::UpdateParameter(OffsetPoint* point) const
{
    // The old parameter is the reference, so a small move cannot make the point jump by a whole
    // turn.
    if (point)
        point->parameter = ParameterNear(point->x, point->y, point->parameter);
}

double COffsetArc::XAt(double t) const
{
    return centre ? centre->x + radius * std::cos(AngleAt(t)) : 0;
}

double COffsetArc::YAt(double t) const
{
    return centre ? centre->y + radius * std::sin(AngleAt(t)) : 0;
}

double COffsetArc::ZAt(double) const
{
    return centre ? centre->z : 0;
}

double COffsetArc::DistanceTo(double x, double y) const
{
    if (!centre)
        return 0;
    // Unsigned, unlike the distance of a line: inside and outside give the same sign, and a
    // negative radius counts by its size.
    return std::abs(std::hypot(x - centre->x, y - centre->y) - std::abs(radius));
}

// Also tries the parameter one turn up and one turn down, since an arc may run past 2 pi. With
// ends at 5.9 and 6.8, a parameter of 0.2 is found at about 6.48. The limits themselves are
// outside.
bool COffsetArc::ContainsParameter(double t, double tolStart, double tolEnd) const
{
    if (!start || !end)
        return true;
    const double lo = start->parameter - tolStart;
    const double hi = end->parameter + tolEnd;
    const auto inside = [lo, hi](double v) { return lo < v && v < hi; };
    return inside(t) || inside(t + TwoPi) || inside(t - TwoPi);
}

bool COffsetArc::IsSameCarrier(const COffsetSpan& span, double tol) const
{
    if (span.kind != kArc || !centre)
        return false;
    const auto& other = static_cast<const COffsetArc&>(span);
    if (!other.centre || other.counterclockwise != counterclockwise)
        return false;
    const double ex = other.centre->x - centre->x;
    const double ey = other.centre->y - centre->y;
    return ex * ex + ey * ey < kSamePoint * kSamePoint && std::abs(radius - other.radius) < tol;
}

bool COffsetArc::AbsorbOverlap(COffsetSpan& span)
{
    if (span.kind != kArc || !IsSameCarrier(span, kOverlapSlack))
        return false;
    auto& other = static_cast<COffsetArc&>(span);
    // This arc is already the whole circle, so the other adds nothing and is only taken out of its
    // chain.
    if (!start || !end) {
        other.CutEndLinks();
        other.state = 7;
        return true;
    }
    if (other.start && other.end) {
        const double e = Successor() == &other ? kOverlapSlack : 0;
        const double e2 = Predecessor() == &other ? kOverlapSlack : 0;
        // Each arc contains the start of the other, so no gap is left between them: 0 to 200
        // degrees together with 180 to 380 covers every angle. Arcs already joined may merely
        // touch.
        if (other.ContainsPoint(start.get(), 0, e) && ContainsPoint(other.start.get(), 0, e2)) {
            // Together the two make the whole circle.
            CutEndLinks();
            other.CutEndLinks();
            start.reset();
            end.reset();
            other.state = 7;
            return true;
        }
        if (!MergeOverlap(other))
            return false;
        // The merged ends may have been measured in different turns. An end at 0.5 with a start at
        // 5.9 becomes about 6.78, so the sweep stays positive.
        for (COffsetArc* arc : {this, &other})
            if (arc->start && arc->end && arc->end->parameter < arc->start->parameter)
                arc->end->parameter += TwoPi;
        return true;
    }
    // The other is a full circle: this arc becomes the circle and the other,
    // removed, keeps the ends, so both former neighbours end open.
    if (start->link)
        start->link->broken = true;
    if (end->link)
        end->link->broken = true;
    // Once both ends are handed over this arc has none, which is how a full circle is represented.
    other.SetStart(TakeStart());
    other.SetParameterFromPosition(other.start.get());
    UnlinkPoint(end.get());
    other.SetEnd(TakeEnd());
    other.SetParameterFromPosition(other.end.get());
    other.state = 7;
    return true;
}

void COffsetArc::Reverse()
{
    // Travelling the other way swaps the ends and the sense of rotation together, so the same
    // piece of the circle stays covered. The start angle and both parameters are then measured
    // afresh.
    std::swap(start, end);
    counterclockwise = !counterclockwise;
    if (!centre || !start || !end)
        return;
    PrepareAngles();
}

void COffsetArc::PrepareAngles()
{
    startAngle = AngleOf(start->x - centre->x, start->y - centre->y);
    start->parameter = 0;
    const double endAngle = AngleOf(end->x - centre->x, end->y - centre->y);
    // The sweep follows the direction of travel. From angle 6 to angle 1 it is about 1.28
    // counterclockwise (-5 plus one turn) and 5 clockwise.
    double e = NormaliseAngle(counterclockwise ? endAngle - startAngle : startAngle - endAngle);
    if (std::abs(e) < ParameterTolerance(kParameterWindow))
        e = TwoPi;  // the ends coincide: a full turn
    end->parameter = e;
}

bool COffsetArc::SplitAt(COffsetSpan& newSpan, OffsetPoint* point, OffsetPointPtr newEnd)
{
    if (!centre)
        return false;
    if (start && end)
        return COffsetSpan::SplitAt(newSpan, point, std::move(newEnd));
    const auto at = std::find_if(crossings.begin(), crossings.end(),
                                 [point](const OffsetPointPtr& p) { return p.get() == point; });
    if (at == crossings.end())
        return false;
    // A full circle opens at the crossing; no second span is made.
    OffsetPointPtr cut = std::move(*at);
    crossings.erase(at);
    SetStart(std::move(cut));
    SetEnd(std::move(newEnd));
    Prepare();
    return false;
}

// Gives a box that encloses the arc but may be larger than needed: it spans the ends and the
// corners of a tangent polygon around the arc.
SSpanBox COffsetArc::GetBoundingBox() const
{
    if (!centre)
        return {};
    const double r = std::abs(radius);
    if (!start || !end)
        return {centre->x - r, centre->y - r, centre->x + r, centre->y + r};
    SSpanBox box{std::min(start->x, end->x), std::min(start->y, end->y), std::max(start->x, end->x),
                 std::max(start->y, end->y)};
    const double t0 = std::min(start->parameter, end->parameter);
    const double t1 = std::max(start->parameter, end->parameter);
    double u = t1 - t0;
    // An infinite span would be halved forever, and a tiny one is covered by its two ends.
    if (u > kParameterWindow && std::isfinite(u)) {
        // Pieces of at most a quarter turn keep the corners within about 1.42 radii of the centre.
        // A sweep of 3 is halved once to 1.5, with corners at 0.75 and 2.25 from the lower
        // parameter.
        while (u > HalfPi)
            u *= 0.5;
        // Corners of the polygon whose sides touch the arc.
        const double reach = radius / std::cos(u / 2);
        for (double s = t0 + u / 2; s < t1; s += u) {
            const double a = AngleAt(s);
            const double px = centre->x + reach * std::cos(a);
            const double py = centre->y + reach * std::sin(a);
            box.minX = std::min(box.minX, px);
            box.minY = std::min(box.minY, py);
            box.maxX = std::max(box.maxX, px);
            box.maxY = std::max(box.maxY, py);
        }
    }
    return box;
}

void COffsetArc::Clear()
{
    COffsetSpan::Clear();
    centre.reset();
}

// Turns an arc length into radians: 1e-6 mm at a radius of 100 is 1e-8. For a radius below the
// length, negative ones included, the length itself is used as the angle, so that a tiny radius
// does not blow the tolerance up.
double COffsetArc::ParameterTolerance(double length) const
{
    if (length <= radius)
        return std::abs(length / radius);
    return length;
}

// Moves the centre so that the circle passes through both ends again, keeping the radius where the
// chord allows it. If both ends already lie on the circle, the centre and the parameters stay
// untouched.
void COffsetArc::FitCentre()
{
    if (!centre || !start || !end)
        return;
    const double h = std::hypot(start->x - centre->x, start->y - centre->y);
    const double f = std::hypot(end->x - centre->x, end->y - centre->y);
    double l = std::abs(radius);
    if (std::abs(h - l) <= kFitZero && std::abs(f - l) <= kFitZero)
        return;
    const double c = std::hypot(end->x - start->x, end->y - start->y);
    // The chord is longer than the diameter, so no circle of this radius reaches both ends. The
    // mean of the two centre distances is always enough, because their sum is at least the chord.
    // The sign of the radius is kept.
    if (2 * l - c < 0) {
        l = (h + f) / 2;
        radius = radius < 0 ? -l : l;
    }
    const double mx = (start->x + end->x) / 2;
    const double my = (start->y + end->y) / 2;
    // The chord is practically a diameter, which leaves its midpoint as the only centre.
    if (2 * l - c < kFitZero) {
        centre->x = mx;
        centre->y = my;
    } else if (c >= kFitZero) {
        // The two centres at radius l from both ends lie on the chord's
        // perpendicular bisector; keep the one nearer the old centre.
        const double reach = std::sqrt(std::max(0.0, l * l - (c / 2) * (c / 2)));
        const double nx = -(end->y - start->y) / c;
        const double ny = (end->x - start->x) / c;
        double ax = mx + reach * nx, ay = my + reach * ny;
        double bx = mx - reach * nx, by = my - reach * ny;
        // Puts the candidates in a fixed order, smaller x and then smaller y first. On a tie in
        // distance the first one wins, whichever way the chord runs.
        if (bx < ax || (bx == ax && by < ay)) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        const double da = std::hypot(ax - centre->x, ay - centre->y);
        const double db = std::hypot(bx - centre->x, by - centre->y);
        if (db < da) {
            ax = bx;
            ay = by;
        }
        centre->x = ax;
        centre->y = ay;
    } else if (l >= kFitZero && h >= kFitZero) {
        // The ends coincide, so any direction would do; the centre keeps its direction from the
        // start and slides to distance l. At distance 4 with radius 5 the offset is scaled by 5/4.
        centre->x = start->x + (centre->x - start->x) * l / h;
        centre->y = start->y + (centre->y - start->y) * l / h;
    } else {
        // Ends together and either no radius or the centre on the start: the arc collapses to that
        // point.
        radius = 0;
        centre->x = start->x;
        centre->y = start->y;
    }
    // Each end keeps to the turn of its old parameter, and the start angle is not changed, so the
    // start need not be at 0 afterwards.
    UpdateParameter(start.get());
    UpdateParameter(end.get());
}

// Making spans.

OffsetSpanPtr CreateLine()
{
    auto line = std::make_unique<COffsetLine>();
    line->Reset();
    return line;
}

OffsetSpanPtr CreateArc()
{
    auto arc = std::make_unique<COffsetArc>();
    arc->Reset();
    return arc;
}

// Makes an empty span of the same kind that takes over the offset distance alone. An unknown kind
// gives null.
OffsetSpanPtr CreateLikeKind(const COffsetSpan& span)
{
    OffsetSpanPtr made;
    if (span.kind == COffsetSpan::kLine)
        made = CreateLine();
    else if (span.kind == COffsetSpan::kArc)
        made = CreateArc();
    if (made)
        made->offsetDistance = span.offsetDistance;
    return made;
}

void SetLine(COffsetSpan& span, OffsetPointPtr start, OffsetPointPtr end)
{
    // Reset comes first because it drops the old ends; Prepare comes last because it needs the new
    // ones.
    span.Reset();
    span.kind = COffsetSpan::kLine;
    span.SetStart(std::move(start));
    span.SetEnd(std::move(end));
    span.Prepare();
}

// Takes ownership of all three points. Null ends make a full circle, for which Prepare does
// nothing.
void SetArc(COffsetArc& arc, OffsetPointPtr centre, double radius, OffsetPointPtr start,
            OffsetPointPtr end)
{
    arc.Reset();
    arc.kind = COffsetSpan::kArc;
    arc.radius = radius;
    arc.centre = std::move(centre);
    TakeOwnership(&arc, arc.centre.get());
    arc.SetStart(std::move(start));
    arc.SetEnd(std::move(end));
    arc.Prepare();
}

bool IsSameKindCarrier(const COffsetSpan* a, const COffsetSpan* b)
{
    return a && b && a->kind == b->kind && a->IsSameCarrier(*b, kOverlapSlack);
}

// Returns true if the arc is now a full circle. A sweep of exactly 2 pi, as Prepare gives to
// coinciding ends, keeps its ends and returns false; only a sweep that overruns the turn loses
// them.
bool CloseFullCircle(COffsetSpan& arc)
{
    if (!arc.start || !arc.end)
        return true;
    if (std::abs(arc.end->parameter - arc.start->parameter) > TwoPi + kFullTurnSlack) {
        arc.CutEndLinks();
        arc.start.reset();
        arc.end.reset();
        return true;
    }
    return false;
}
