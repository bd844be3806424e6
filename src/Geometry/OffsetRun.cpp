// The offsetting run of COffsetSpanList: inverted, vanished and overlapping
// spans, crossings, cutting and relinking, and the classification of chains.
#include <cmath>
#include <utility>
#include <vector>

#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/ValueList.h"
#include "Geometry/GeometryMessages.h"
#include "Geometry/OffsetSpanList.h"
#include "Geometry/SpanIntersections.h"

namespace {
// Restored ends this close to a neighbour's carrier still meet it.
constexpr double kOnCarrier = 1e-12;  // mm
// Spans shorter than this have vanished; below its negative they are inside out.
constexpr double kVanished = 1e-7;  // mm
// Bounding boxes of spans tested for crossings are widened by this.
constexpr double kBoxSlack = 1e-6;  // mm
// A crossing this near a source span, within its offset distance, lies in
// the gouging band and is not cut: the double just below 1e-5.
constexpr double kNearSource = 9.999999999999999e-6;  // mm
// An end within this of a crossing is the crossing's end.
constexpr double kAtEnd = 1e-6;  // mm
// Crossing records this close to an end are at that end.
constexpr double kSameRecord = 1e-12;  // mm
// Directions closer than this in cross product are one direction.
constexpr double kHeadOn = 1e-12;
// Angle slack of the turn comparisons at a crossing.
constexpr double kTurnSlack = 1e-12;  // radians
// Arc length turned into the parameter tolerance of arc tests.
constexpr double kArcWindow = 1e-6;  // mm
// The gouge report is finer than the classification.
constexpr double kReportGouge = 1.1e-6;  // mm

// Whichever interval begins later must have its minimum inside the other, widened by 1e-6 on both
// sides. So 0..1 and 1.0000005..2 count as overlapping, and boxes that just touch are still
// tested.
bool OverlapsWithSlack(double minA, double maxA, double minB, double maxB)
{
    return (minB > minA - kBoxSlack && minB < maxA + kBoxSlack) ||
           (minA > minB - kBoxSlack && minA < maxB + kBoxSlack);
}

bool HasBrokenEnd(const COffsetSpan& span)
{
    return (span.start && span.start->broken) || (span.end && span.end->broken);
}

double Angle(const Cxyz<double>& v)
{
    return std::atan2(v.y, v.x);
}

// Into [-slack, 2 pi - slack].
double WrapTurn(double d)
{
    // Two atan2 angles differ by at most 2 pi, so one correction is enough. The slack keeps a turn
    // of -1e-13 near 0 instead of making it almost a full circle; -3 pi / 2 becomes pi / 2.
    if (d < -kTurnSlack)
        return d + TwoPi;
    if (d > TwoPi - kTurnSlack)
        return d - TwoPi;
    return d;
}

Cxyz<double> OutOf(const COffsetSpan* piece, double x, double y)
{
    return piece ? piece->TangentNear(x, y, true) : Cxyz<double>{};
}

// Negated so that it points from the crossing back along the incoming piece: a piece arriving
// along +x gives (-1, 0). Turns are measured from this direction to one that leaves.
Cxyz<double> InOf(const COffsetSpan* piece, double x, double y)
{
    return piece ? -piece->TangentNear(x, y, false) : Cxyz<double>{};
}

// Walks back from span through its predecessors, marking them visited, and
// gives every visited span the final value; a removed, broken or inverted
// span on the way makes it 9. Iterative: chains can be long.
std::int32_t PropagateState(COffsetSpan* span, std::int32_t v)
{
    // State 3 marks the spans of this walk, which is how a closed chain ends it. The value is
    // written afterwards, because a bad span at the far end condemns all those walked. With A
    // before B before C and A broken, a walk from C leaves all three at 9.
    std::vector<COffsetSpan*> visited;
    for (COffsetSpan* current = span; current;) {
        if (current->IsRemoved()) {
            v = 9;
            current->state = 9;
            break;
        }
        if (current->state == v)
            break;
        current->state = 3;
        visited.push_back(current);
        if (HasBrokenEnd(*current) || current->IsInverted())
            v = 9;
        COffsetSpan* predecessor = current->Predecessor();
        current = predecessor && predecessor->state != 3 ? predecessor : nullptr;
    }
    for (COffsetSpan* s : visited)
        s->state = v;
    return v;
}

// Gives a visited span its value from its own ends and its chain behind it.
void ClassifySpan(COffsetSpan& span, std::int32_t v)
{
    // Set before looking back so that a ring stops short of this span. In an open chain the spans
    // ahead are left alone and look back on their own turn.
    span.state = 3;
    if (HasBrokenEnd(span) || span.IsInverted())
        v = 9;
    COffsetSpan* predecessor = span.Predecessor();
    if (predecessor && predecessor->state != 3)
        v = PropagateState(predecessor, v);
    span.state = v;
}

void RemoveCrossingPair(OffsetPoint* q)
{
    // The partner is read and removed first, since removing q destroys the record that names it.
    OffsetPoint* r = q->link;
    if (r && r->owner)
        r->owner->RemoveCrossing(r);
    q->owner->RemoveCrossing(q);
}
}  // namespace

// The passes build on each other: ends must be marked and overlaps gone before crossings are
// recorded, all crossings must be known before a cut splits spans, and chains can be judged only
// once they are relinked. False means no span was kept.
bool COffsetSpanList::ResolveProfile()
{
    for (OffsetSpanPtr& span : spans)
        CheckInverted(*span);
    AbsorbOverlaps();
    FindCrossings();
    CutAtCrossings();
    if (!ClassifyChains())
        return false;
    return ClassifyByClearance();
}

void COffsetSpanList::CheckInverted(COffsetSpan& span)
{
    if (span.kind == COffsetSpan::kArc && CloseFullCircle(span))
        return;
    if (!span.IsInverted())
        return;
    COffsetSpan* p = span.Predecessor();
    COffsetSpan* n = span.Successor();
    if (p && n && IsSameKindCarrier(&span, p) && IsSameKindCarrier(&span, n)) {
        // Inverted between two spans on its own carrier: it goes, and they meet.
        span.state = 7;
        // p and n were found through these links, so they are read before the cut. If p ends at x
        // = 6 and n started at 5, n now starts at 6 and is refitted.
        span.CutEndLinks();
        n->start->x = p->end->x;
        n->start->y = p->end->y;
        n->start->z = p->end->z;
        LinkPoints(p->end.get(), n->start.get());
        n->Refit();
        return;
    }
    // A broken end leads to state 9 in the classification unless a cut replaces or clears it.
    const bool a = span.RestoreStartFromTwin();
    const bool b = span.RestoreEndFromTwin();
    bool f = false;
    if (a) {
        span.start->broken = true;
        // The order of the tests matters: p's end is restored first and then compared with n. If n
        // passes through it, the two can still meet there and p's end is not marked.
        if (p && !p->IsInverted() && p->RestoreEndFromTwin() &&
            !(n && n->IsNearPoint(p->end.get(), kOnCarrier))) {
            p->end->broken = true;
            f = true;
        }
    }
    if (b) {
        span.end->broken = true;
        if (n && !n->IsInverted() && n->RestoreStartFromTwin() &&
            !(f && p && p->IsNearPoint(n->start.get(), kOnCarrier)))
            n->start->broken = true;
    }
}

bool COffsetSpanList::RemoveIfVanished(COffsetSpan& span)
{
    if (span.IsRemoved())
        return true;
    const double length = span.GetLength();
    // Signed: negative when the span runs inside out. A length of 5e-8 is removed and its
    // neighbours joined, -0.3 is removed with its links left as they are, and 0.01 stays.
    if (length > kVanished)
        return false;
    span.state = 7;
    if (length >= -kVanished) {
        // No length and not inside out: its neighbours meet across it.
        OffsetPoint* before = span.start ? span.start->link : nullptr;
        OffsetPoint* after = span.end ? span.end->link : nullptr;
        if (before && after)
            LinkPoints(before, after);
        span.CutEndLinks();
        if (span.start)
            span.start->broken = true;
        if (span.end)
            span.end->broken = true;
    }
    return true;
}

void COffsetSpanList::AbsorbOverlaps()
{
    for (auto r = spans.begin(); r != spans.end(); ++r) {
        if (RemoveIfVanished(**r))
            continue;
        for (auto s = std::next(r); s != spans.end(); ++s) {
            if (RemoveIfVanished(**s))
                continue;
            // Chain neighbours share a joint by construction, and a line and an arc have no common
            // carrier.
            if ((*s)->Successor() != r->get() && (*s)->Predecessor() != r->get() &&
                (*r)->kind == (*s)->kind)
                (*r)->AbsorbOverlap(**s);
        }
    }
}

void COffsetSpanList::FindCrossings()
{
    for (auto a = spans.begin(); a != spans.end(); ++a) {
        if ((*a)->IsRemoved())
            continue;
        for (auto c = std::next(a); c != spans.end(); ++c) {
            COffsetSpan& A = **a;
            COffsetSpan& C = **c;
            if (C.IsRemoved())
                continue;
            // Two neighbouring lines meet at their joint and nowhere else; with an arc a second
            // meeting is possible.
            const bool neighbours = A.Predecessor() == &C || C.Predecessor() == &A;
            if (neighbours && A.kind != COffsetSpan::kArc && C.kind != COffsetSpan::kArc)
                continue;
            const SSpanBox boxA = A.GetBoundingBox();
            const SSpanBox boxC = C.GetBoundingBox();
            if (!OverlapsWithSlack(boxA.minX, boxA.maxX, boxC.minX, boxC.maxX) ||
                !OverlapsWithSlack(boxA.minY, boxA.maxY, boxC.minY, boxC.maxY))
                continue;
            RecordCrossings(A, C);
        }
    }
}

void COffsetSpanList::RecordCrossings(COffsetSpan& a, COffsetSpan& c)
{
    SSpanCrossings out;
    const int n = IntersectSpans(a, &c, false, nullptr, nullptr, out);
    for (int i = 0; i < n; ++i) {
        const double x = out.x[i];
        const double y = out.y[i];
        // Asked before the two drops, which can delete the very crossings this test looks through.
        // The drops run even when this crossing is then skipped.
        const bool nearSource = IsNearLinkedSource(a, x, y) || IsNearLinkedSource(c, x, y);
        DropPointsNearSource(a, c);
        DropPointsNearSource(c, a);
        if (nearSource || HandleTouchAtEnd(a, c, x, y))
            continue;
        // One crossing becomes two records at the same position, each with its own span's
        // parameter. The link between them lets either span find the other while cutting.
        auto onA = std::make_unique<OffsetPoint>(x, y, out.z[i], out.tThis[i]);
        auto onC = std::make_unique<OffsetPoint>(x, y, out.z[i], out.tOther[i]);
        LinkPoints(onA.get(), onC.get());
        a.InsertCrossing(std::move(onA));
        c.InsertCrossing(std::move(onC));
    }
}

// Goes from each record of the span to the one linked with it, and on to the twin of that record's
// owner. A record without link, owner or twin counts as not near.
bool COffsetSpanList::IsNearLinkedSource(const COffsetSpan& span, double x, double y) const
{
    const auto near = [x, y](const OffsetPoint* record) {
        const OffsetPoint* linked = record ? record->link : nullptr;
        const COffsetSpan* t = linked && linked->owner ? linked->owner->twin : nullptr;
        return t && t->IsWithin(x, y, std::abs(t->offsetDistance), kNearSource);
    };
    if (near(span.start.get()) || near(span.end.get()))
        return true;
    for (const OffsetPointPtr& crossing : span.crossings)
        if (near(crossing.get()))
            return true;
    return false;
}

// Ends of c inside the offset band of a's twin cannot be removed, so they and the ends linked to
// them are marked broken; crossings there are deleted with their partners.
void COffsetSpanList::DropPointsNearSource(const COffsetSpan& a, COffsetSpan& c)
{
    const COffsetSpan* t = a.twin;
    if (!source || !t)
        return;
    const double d = std::abs(t->offsetDistance);
    for (OffsetPoint* end : {c.start.get(), c.end.get()})
        if (end && !end->broken && t->IsPointWithin(end, d, kNearSource)) {
            end->broken = true;
            if (end->link)
                end->link->broken = true;
        }
    // Collected first because removal changes c.crossings, which must not happen during the loop
    // over it.
    std::vector<OffsetPoint*> dropped;
    for (const OffsetPointPtr& crossing : c.crossings)
        if (t->IsPointWithin(crossing.get(), d, kNearSource))
            dropped.push_back(crossing.get());
    for (OffsetPoint* crossing : dropped)
        RemoveCrossingPair(crossing);
}

// True tells the caller not to record the crossing. The search applies when the crossing is at
// exactly one of the four ends, where an earlier crossing of that end with a third span t may
// already stand for it.
bool COffsetSpanList::HandleTouchAtEnd(COffsetSpan& a, COffsetSpan& c, double x, double y)
{
    struct SEnd
    {
        COffsetSpan* span;
        OffsetPoint* point;
        bool isStart;
    };
    const SEnd ends[] = {{&a, a.start.get(), true},
                         {&a, a.end.get(), false},
                         {&c, c.start.get(), true},
                         {&c, c.end.get(), false}};
    const SEnd* touching = nullptr;
    int count = 0;
    for (const SEnd& e : ends)
        if (e.point && std::abs(e.point->x - x) < kAtEnd && std::abs(e.point->y - y) < kAtEnd) {
            touching = &e;
            ++count;
        }
    if (count != 1)
        return false;
    COffsetSpan& s = *touching->span;
    COffsetSpan& o = touching->span == &a ? c : a;
    const OffsetPoint& end = *touching->point;
    for (auto it = s.crossings.begin(); it != s.crossings.end(); ++it) {
        OffsetPoint* r = it->get();
        if (!(std::abs(r->x - end.x) < kSameRecord && std::abs(r->y - end.y) < kSameRecord))
            continue;
        OffsetPoint* b = r->link;
        COffsetSpan* t = b ? b->owner : nullptr;
        if (!t || !t->start || !t->end)
            continue;
        const auto atTEnd = [x, y](const OffsetPoint& p) {
            return std::abs(p.x - x) < kSameRecord && std::abs(p.y - y) < kSameRecord;
        };
        if (atTEnd(*t->start) || atTEnd(*t->end))
            continue;
        // v is reversed, so the test holds when o and t pass the point in opposite directions: u =
        // (1, 0) with t's tangent (-1, 0) gives v = (1, 0), a cross product of 0 and products 1
        // and 0.
        const Cxyz<double> u = o.TangentAt(x, y);
        const Cxyz<double> v = -t->TangentAtPoint(b);
        if (std::abs(v.y * u.x - v.x * u.y) < kHeadOn && v.x * u.x > -kHeadOn &&
            v.y * u.y > -kHeadOn) {
            // If t fails the turn test its record stays, and o's own test decides whether the new
            // one is dropped. If t passes, its pair goes and the new crossing is recorded.
            const bool m = right == touching->isStart;
            if (!t->TurnsTheRightWay(s, m))
                return o.TurnsTheRightWay(s, m);
            RemoveCrossingPair(r);
            // r was in the list being walked, so the iterator is no longer usable.
            break;
        }
    }
    return false;
}

void COffsetSpanList::CutAtCrossings()
{
    // Pieces made by the cuts go to the back and are walked too; every cut
    // consumes a crossing record, so the restarts end.
    for (auto it = spans.begin(); it != spans.end();) {
        COffsetSpan& span = **it;
        // State 2 means nothing is left to cut here, so restarts pass over finished spans.
        if (span.state == 2 || span.IsRemoved()) {
            ++it;
            continue;
        }
        if (!span.crossings.empty() && ResolveCrossing(span)) {
            it = spans.begin();
            continue;
        }
        span.state = 2;
        ++it;
    }
}

// Settles the first crossing record of a and returns true when it was used up, which makes the
// caller start again. False, for a record without a partner span, lets the caller mark a as done.
bool COffsetSpanList::ResolveCrossing(COffsetSpan& a)
{
    OffsetPoint* q = a.crossings.front().get();
    OffsetPoint* r = q->link;
    COffsetSpan* b = r ? r->owner : nullptr;
    if (!b)
        return false;
    if (a.IsRemoved() || b->IsRemoved()) {
        RemoveCrossingPair(q);
        return true;
    }
    bool sA = a.IsAtEnd(q, true, kSameRecord);
    bool eA = a.IsAtEnd(q, false, kSameRecord);
    bool sB = b->IsAtEnd(r, true, kSameRecord);
    bool eB = b->IsAtEnd(r, false, kSameRecord);
    // The flags go by reference: for a loop meeting its neighbour one of them is cleared, and the
    // cuts must use the corrected values.
    if (!IsRealCrossing(a, *b, q, r, sA, eA, sB, eB)) {
        RemoveCrossingPair(q);
        return true;
    }
    const double x = q->x;
    const double y = q->y;
    SPieces pa, pb;
    // If a alone meets the crossing at an end, b is split first. CutAtCrossing then looks up a's
    // neighbour among the finished pieces, which matters when b is that neighbour.
    if ((!sA && !eA) || sB || eB) {
        pa = CutAtCrossing(a, sA, eA, q);
        pb = CutAtCrossing(*b, sB, eB, r);
    } else {
        pb = CutAtCrossing(*b, sB, eB, r);
        pa = CutAtCrossing(a, sA, eA, q);
    }
    RelinkAtCrossing(x, y, pa.after, pa.before, pb.after, pb.before);
    return true;
}

bool COffsetSpanList::IsRealCrossing(const COffsetSpan& a, const COffsetSpan& b, OffsetPoint* q,
                                     OffsetPoint* r, bool& sA, bool& eA, bool& sB, bool& eB) const
{
    if (a.offsetDistance * b.offsetDistance < 0)
        return false;
    // At both ends at once: only an arc long enough to be a loop crosses.
    const auto atBothEnds = [](const COffsetSpan& span, const COffsetSpan& other, bool& s,
                               bool& e) {
        if (!(s && e))
            return true;
        // A long enough arc has the flag at its joint with the other span cleared, so its far end
        // is treated as the one being crossed.
        if (span.kind != COffsetSpan::kArc ||
            span.GetParameterSpan() < span.ParameterTolerance(kArcWindow))
            return false;
        if (span.Predecessor() == &other)
            s = false;
        else if (span.Successor() == &other)
            e = false;
        return true;
    };
    if (!atBothEnds(a, b, sA, eA) || !atBothEnds(b, a, sB, eB))
        return false;
    // Two lines that cross inside both change sides there, so no angles are needed.
    if (a.kind != COffsetSpan::kArc && b.kind != COffsetSpan::kArc && !sA && !eA && !sB && !eB)
        return true;

    // The four half-spans at the point.
    const auto outRecord = [](const COffsetSpan& span, bool s, bool e,
                              OffsetPoint* at) -> OffsetPoint* {
        // At its start the span itself leaves the point; at its end the next span does, found
        // through the link; in between, the crossing record serves for both directions.
        if (s)
            return span.start.get();
        if (e)
            return span.end ? span.end->link : nullptr;
        return at;
    };
    const auto inRecord = [](const COffsetSpan& span, bool s, bool e,
                             OffsetPoint* at) -> OffsetPoint* {
        if (e)
            return span.end.get();
        if (s)
            return span.start ? span.start->link : nullptr;
        return at;
    };
    OffsetPoint* aOut = outRecord(a, sA, eA, q);
    OffsetPoint* aIn = inRecord(a, sA, eA, q);
    OffsetPoint* bOut = outRecord(b, sB, eB, r);
    OffsetPoint* bIn = inRecord(b, sB, eB, r);
    if (aOut && !aOut->owner)
        aOut = nullptr;
    if (aIn && !aIn->owner)
        aIn = nullptr;
    if (bOut && !bOut->owner)
        bOut = nullptr;
    if (bIn && !bIn->owner)
        bIn = nullptr;
    const auto direction = [](const OffsetPoint* record, bool after) {
        return record ? record->owner->TangentNearPoint(record, after) : Cxyz<double>{};
    };
    // a1 and a3 leave the point along a and b; a2 and a4 look back along the ways in. With a along
    // +x, b along +y and k false, P = pi, U = 3 pi / 2, V = pi / 2 and W = pi: c1 fails, c2 holds,
    // and the crossing is real. If both run along +x all four are pi, neither holds, and it is a
    // touch.
    const double a1 = Angle(direction(aOut, true));
    const double a2 = Angle(-direction(aIn, false));
    const double a3 = Angle(direction(bOut, true));
    const double a4 = Angle(-direction(bIn, false));
    const bool k = right != (a.offsetDistance >= 0);
    const auto turn = [k](double u, double v) { return WrapTurn(k ? u - v : v - u); };
    const double P = turn(a2, a1);
    const double U = turn(a2, a3);
    const double V = turn(a4, a1);
    const double W = turn(a4, a3);
    bool real = false;
    if (aOut && bOut) {
        const bool c1 = aIn && U < P && (!bIn || W > U - kTurnSlack);
        const bool c2 = bIn && V < W && (!aIn || P > V - kTurnSlack);
        real = c1 != c2;
    } else if (aIn && bIn) {
        // With one way out missing, the remaining one is compared from both ways in.
        real = (aOut && V <= P) || (bOut && U <= W);
    }
    if (!real) {
        // A touch inside one span by a chain that ends there: that end is
        // the wrong side.
        if (!sA && !eA && (bOut == nullptr) != (bIn == nullptr))
            (bOut ? bOut : bIn)->broken = true;
        if (!sB && !eB && (aOut == nullptr) != (aIn == nullptr))
            (aOut ? aOut : aIn)->broken = true;
    }
    return real;
}

// The piece before leads up to the crossing and the piece after leads away from it; either is null
// where an open chain ends.
COffsetSpanList::SPieces COffsetSpanList::CutAtCrossing(COffsetSpan& span, bool atStart, bool atEnd,
                                                        OffsetPoint* point)
{
    SPieces pieces;
    if (!atStart && !atEnd) {
        OffsetSpanPtr before = CreateLikeKind(span);
        // The part leading up to the crossing goes to the new span, and the old one keeps the
        // rest. The record is copied because each part needs its own end.
        if (before && span.SplitAt(*before, point, CopyPoint(*point))) {
            pieces.before = Append(std::move(before));
        } else {
            pieces.before = &span;  // a full circle opened at the crossing
        }
        pieces.after = &span;
        return pieces;
    }
    // No cut is needed at an end. The partner is unlinked before the record goes, or it would keep
    // a pointer to freed memory.
    UnlinkPoint(point);
    span.RemoveCrossing(point);
    if (atStart) {
        pieces.after = &span;
        pieces.before = span.Predecessor();
    } else {
        pieces.before = &span;
        pieces.after = span.Successor();
    }
    return pieces;
}

void COffsetSpanList::RelinkAtCrossing(double x, double y, COffsetSpan* aAfter,
                                       COffsetSpan* aBefore, COffsetSpan* bAfter,
                                       COffsetSpan* bBefore)
{
    OffsetPoint* p = aAfter ? aAfter->start.get() : nullptr;
    OffsetPoint* q = bBefore ? bBefore->end.get() : nullptr;
    OffsetPoint* r = bAfter ? bAfter->start.get() : nullptr;
    OffsetPoint* s = aBefore ? aBefore->end.get() : nullptr;
    // Each way in is joined to the other span's way out. One of the two joints is then marked
    // broken, which makes the classification reject the chain through it.
    LinkPoints(p, q);
    LinkPoints(r, s);

    const auto turn = [](bool k, const Cxyz<double>& u, const Cxyz<double>& v) {
        return WrapTurn(k ? Angle(u) - Angle(v) : Angle(v) - Angle(u));
    };
    bool pqBroken;
    if (bBefore && bBefore != aAfter) {
        const bool k = right != (aAfter->offsetDistance >= 0);
        // f is the turn from b's way in to a's way out, g the one from a's own way in. With a
        // along +x, b along +y and k false, f = pi / 2 and g = pi, so the joint from b into a
        // stays and the one from a into b is broken.
        const double f = turn(k, InOf(bBefore, x, y), OutOf(aAfter, x, y));
        if (aBefore) {
            const double g = turn(k, InOf(aBefore, x, y), OutOf(aAfter, x, y)) - kTurnSlack;
            pqBroken = f > g;
        } else if (bAfter) {
            const double h = turn(k, InOf(bBefore, x, y), OutOf(bAfter, x, y));
            pqBroken = f > h - kTurnSlack;
        } else {
            pqBroken = false;
        }
    } else {
        if (!aBefore || !bAfter) {
            if (aAfter && aAfter == bBefore && aAfter->kind == COffsetSpan::kArc) {
                // The arc closes on itself into a full circle.
                aAfter->start.reset();
                aAfter->end.reset();
            }
            return;
        }
        // Here the turn measured belongs to the joint of r and s, so a smaller one breaks p and q
        // instead.
        const bool k = right != (bAfter->offsetDistance >= 0);
        const double f = turn(k, InOf(aBefore, x, y), OutOf(bAfter, x, y));
        const double g = bBefore ? turn(k, InOf(bBefore, x, y), OutOf(bAfter, x, y)) - kTurnSlack
                                 : turn(k, InOf(aBefore, x, y), OutOf(aAfter, x, y)) - kTurnSlack;
        pqBroken = f <= g;
    }
    // One joint is broken and the other cleared, overriding any mark left from before.
    for (OffsetPoint* point : {p, q})
        if (point)
            point->broken = pqBroken;
    for (OffsetPoint* point : {r, s})
        if (point)
            point->broken = !pqBroken;
}

// Spans start from value 4 and fall to 9 through a broken end, an inversion or the chain behind
// them. An empty list alone gives false; whether anything survives is decided by the clearance
// pass.
bool COffsetSpanList::ClassifyChains()
{
    for (OffsetSpanPtr& item : spans) {
        COffsetSpan& span = *item;
        if (span.state == 3)
            continue;
        if (span.IsRemoved())
            span.state = 9;
        else if (span.state != 4)
            ClassifySpan(span, 4);
    }
    return !spans.empty();
}

bool COffsetSpanList::ClassifyByClearance()
{
    if (!source)
        return false;
    bool kept = false;
    for (OffsetSpanPtr& item : spans) {
        COffsetSpan& span = *item;
        if (span.state == 5 || span.IsRemoved())
            continue;
        // A gouge starts the span at 9 and clearance at 5. ClassifySpan may still turn a 5 into 9
        // because of an end or the chain behind.
        const std::int32_t v = source->GougesSource(span, kNearSource) ? 9 : 5;
        if (span.state != 3 && span.state != v)
            ClassifySpan(span, v);
        if (span.state != 9)
            kept = true;
    }
    return kept;
}

// Called on the source list with a span of an offset list. The twins of the span and of its
// neighbours are skipped, since the span lies at just their offset distance where it was made or
// joined. A null entry matches nothing.
bool COffsetSpanList::GougesSource(const COffsetSpan& span, double tol) const
{
    const COffsetSpan* predecessor = span.Predecessor();
    const COffsetSpan* successor = span.Successor();
    const COffsetSpan* skipped[] = {span.twin, predecessor ? predecessor->twin : nullptr,
                                    successor ? successor->twin : nullptr};
    for (const OffsetSpanPtr& s : spans) {
        if (s.get() == skipped[0] || s.get() == skipped[1] || s.get() == skipped[2])
            continue;
        if (SpanComesWithin(&span, s.get(), std::abs(s->offsetDistance), tol))
            return true;
    }
    return false;
}

bool COffsetSpanList::ReportGouges(StringList& messages) const
{
    if (!source)
        return false;
    bool added = false;
    for (const OffsetSpanPtr& span : spans) {
        // The tolerance of 1.1e-6 is tighter than the one in ClassifyByClearance, so a span kept
        // there can still be reported.
        if (span->IsRemoved() || !source->GougesSource(*span, kReportGouge))
            continue;
        // A full circle has no start: it is named by its point on the +x side.
        double x = 0, y = 0, z = 0;
        if (span->start) {
            x = span->start->x;
            y = span->start->y;
            z = span->start->z;
        } else if (const OffsetPoint* c = span->GetCentre()) {
            x = c->x + span->GetRadius();
            y = c->y;
            z = c->z;
        }
        const CString text = MessageText(kMsgLoopOrGougeAt, x, y, z);
        // The size is compared because an insertion is not taken for granted; true means the list
        // grew.
        const std::size_t before = messages.Elements().size();
        if (messages.IsSorted())
            messages.InsertSorted(text);
        else
            messages.Add(text);
        added = added || messages.Elements().size() != before;
    }
    return added;
}
