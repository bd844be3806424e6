/*
 * Turns a source profile into an offset one whose corners are closed again. CopyProfile must run
 * first: it copies linked chains and sets the twin pointers through which the joining code later
 * reads the source spans. OffsetAll then shifts the copies independently, which pulls neighbouring
 * ends apart, and JoinAllNeighbours closes each gap by snapping, trimming to a crossing or adding
 * an arc about the source corner. Where none of these fits, the ends are marked broken and
 * unlinked, so the result may be several open chains.
 */
#include "Geometry/OffsetSpanList.h"

#include <cmath>
#include <utility>

#include "Core/MathConstants.h"
#include "Geometry/SpanIntersections.h"

namespace {
// Neighbour ends this close are snapped together rather than joined.
constexpr double kSnap = 1e-6;  // mm
// Arc length turned into the parameter window of the corner tests.
constexpr double kCornerWindow = 1e-6;  // mm
// A bridging arc that turns further than a half turn by this is refused.
constexpr double kHalfTurnSlack = 1e-6;  // radians
}  // namespace

// Steps back link by link from p, the predecessor of s. An open chain gives its first span; a
// closed loop comes round to s again and gives s, so the loop is copied starting there.
COffsetSpan* FindChainStart(COffsetSpan* p, COffsetSpan* s)
{
    COffsetSpan* current = p;
    // A chain visits each span once; the bound only guards a damaged chain.
    for (std::size_t steps = 0; current; ++steps) {
        if (current == s || !current->start)
            return s;
        COffsetSpan* predecessor = current->Predecessor();
        if (!predecessor || predecessor == current)
            return current;
        if (current->ownerList && steps > current->ownerList->spans.size())
            return s;
        current = predecessor;
    }
    return s;
}

COffsetSpanList::~COffsetSpanList()
{
    DeleteSpans();
}

void COffsetSpanList::DeleteSpans()
{
    // Clears all spans while all of them still exist, because they refer to one another through
    // their links.
    for (OffsetSpanPtr& span : spans)
        span->Clear();
    spans.clear();
    firstSpan = nullptr;
}

COffsetSpan* COffsetSpanList::Append(OffsetSpanPtr span)
{
    span->ownerList = this;
    // A std::list never moves its elements, so iterators held by a walk over the spans survive
    // this append.
    spans.push_back(std::move(span));
    return spans.back().get();
}

void COffsetSpanList::RemoveSpan(COffsetSpan* span)
{
    if (firstSpan == span)
        firstSpan = nullptr;
    spans.remove_if([span](const OffsetSpanPtr& s) { return s.get() == span; });
}

// A start record that is already linked to an owned record makes this a continuation; otherwise
// the line becomes firstSpan. Links must therefore be set before the call.
COffsetSpan* COffsetSpanList::AddLine(OffsetPointPtr start, OffsetPointPtr end)
{
    if (!start || !end)
        return nullptr;
    OffsetSpanPtr line = CreateLine();
    SetLine(*line, std::move(start), std::move(end));
    COffsetSpan* added = Append(std::move(line));
    const OffsetPoint* before = added->start->link;
    if (!before || !before->owner)
        firstSpan = added;
    return added;
}

COffsetSpan* COffsetSpanList::AddArc(OffsetPointPtr centre, double radius, OffsetPointPtr start,
                                     OffsetPointPtr end, bool counterclockwise)
{
    if (!centre)
        return nullptr;
    auto arc = std::make_unique<COffsetArc>();
    COffsetArc& made = *arc;
    SetArc(made, std::move(centre), radius, std::move(start), std::move(end));
    Append(std::move(arc));
    // The sense has to be known before Prepare, since the arc's parameter is the angle swept in
    // that sense.
    made.counterclockwise = counterclockwise;
    if (!made.start || !made.start->link || !made.start->link->owner)
        firstSpan = &made;
    made.Prepare();
    return &made;
}

void COffsetSpanList::CopyProfile(COffsetSpanList& sourceList)
{
    // From here on a non-null twin means that the span was copied in this run, so twins left by an
    // earlier copy have to go first.
    for (OffsetSpanPtr& s : sourceList.spans)
        s->twin = nullptr;
    for (OffsetSpanPtr& item : sourceList.spans) {
        COffsetSpan* s = item.get();
        if (s->twin)
            continue;
        COffsetSpan* p = s->Predecessor();
        // Starting in mid-chain would leave the earlier spans to a later walk, which stops at the
        // first copied span without linking to it. A span that precedes itself is already a whole
        // loop.
        if (p && p != s)
            s = FindChainStart(p, s);
        CopyChain(s);
    }
    source = &sourceList;
}

// Walks the chain from its first span; a span that already has a copy ends
// the walk, so a closed loop is copied once and closed on its first copy.
void COffsetSpanList::CopyChain(COffsetSpan* span)
{
    COffsetSpan* chainStart = span;
    COffsetSpan* previousCopy = nullptr;
    while (span && !span->twin) {
        OffsetSpanPtr made = span->kind == COffsetSpan::kArc ? CreateArc() : CreateLine();
        made->CopyFrom(*span);
        COffsetSpan* copy = Append(std::move(made));
        if (!firstSpan)
            firstSpan = copy;
        if (previousCopy)
            LinkPoints(previousCopy->end.get(), copy->start.get());
        COffsetSpan* next = span->Successor();
        if (next == chainStart) {
            // CopyFrom has set the twin of chainStart by now, even when the loop is a single span
            // and its copy closes on itself.
            LinkPoints(copy->end.get(), chainStart->twin->start.get());
            break;
        }
        previousCopy = copy;
        span = next;
    }
}

void COffsetSpanList::OffsetAll(double distance)
{
    right = false;
    offsetDistance = distance;
    for (OffsetSpanPtr& span : spans)
        span->Offset(distance, false);
}

void COffsetSpanList::JoinAllNeighbours()
{
    // Bridging arcs go to the back of the list and are already joined, so
    // the walk passes over them.
    for (auto it = spans.begin(); it != spans.end(); ++it) {
        COffsetSpan& b = **it;
        COffsetSpan* a = b.Predecessor();
        if (a && a != &b && b.state != 1 && !b.IsRemoved())
            JoinNeighbours(*a, b);
    }
}

// Returns true only when a bridging arc was added. The end of a and the start of b are expected to
// be neighbours.
bool COffsetSpanList::JoinNeighbours(COffsetSpan& a, COffsetSpan& b)
{
    OffsetPoint* p = a.end.get();
    OffsetPoint* q = b.start.get();
    if (!p || !q)
        return false;
    // In a loop of two spans each precedes the other, and such a pair skips the snap and goes on
    // to the crossing tests.
    if (a.Predecessor() != &b && IsWithinBox(*p, *q, kSnap)) {
        q->x = p->x;
        q->y = p->y;
        q->z = p->z;
        b.UpdateParameter(q);
        return false;
    }
    SSpanCrossings out;
    // b is passed first, so tThis holds parameters on b and tOther those on a.
    const int n = IntersectSpans(b, &a, true, q, p, out);
    const double tB = out.tThis[0];
    const double tA = out.tOther[0];
    const double ta = a.ParameterTolerance(kCornerWindow);
    const double tb = b.ParameterTolerance(kCornerWindow);
    const COffsetSpan& sourceA = a.twin ? *a.twin : a;
    const COffsetSpan& sourceB = b.twin ? *b.twin : b;
    bool bridged = false;
    const auto trimToCorner = [&] {
        auto bStart = std::make_unique<OffsetPoint>(out.x[0], out.y[0], out.z[0], tB);
        auto aEnd = std::make_unique<OffsetPoint>(out.x[0], out.y[0], out.z[0], tA);
        LinkPoints(aEnd.get(), bStart.get());
        b.SetStart(std::move(bStart));
        a.SetEnd(std::move(aEnd));
    };
    // The ranges are those of the source spans. Take a running from (0,0) to (10,0) and b on to
    // (10,10), parameters from 0: offset 1 to the inside they cross at (9,1), tA = 9 and tB = 1,
    // and are trimmed. Offset 1 to the outside they cross at (11,-1), tA = 11 and tB = -1, which
    // fails here and gets an arc below.
    if (n >= 1 && sourceA.ContainsParameter(tA, ta, ta) && sourceB.ContainsParameter(tB, tb, tb)) {
        trimToCorner();
    } else if (n >= 1 && sourceA.IsCornerAfterStart(tA, ta) && sourceB.IsCornerBeforeEnd(tB, tb)) {
        if (std::abs(out.x[0] - p->x) < kSnap && std::abs(out.y[0] - p->y) < kSnap &&
            std::abs(out.x[0] - q->x) < kSnap && std::abs(out.y[0] - q->y) < kSnap)
            trimToCorner();
        else
            bridged = BridgeWithArc(a, b);
    } else if (n != 0) {
        // Reached when the crossing lies before the start of a or past the end of b, and also for
        // parallel lines, where n is -2. The chain is cut here.
        p->broken = true;
        q->broken = true;
        UnlinkPoint(p);
    } else {
        bridged = BridgeWithArc(a, b);
    }
    b.state = 1;
    return bridged;
}

bool COffsetSpanList::BridgeWithArc(COffsetSpan& a, COffsetSpan& b)
{
    OffsetPoint* p = a.end.get();
    OffsetPoint* q = b.start.get();
    // The source corner: the start of b's source span.
    const OffsetPoint* corner = b.twin && b.twin->start ? b.twin->start.get() : nullptr;
    if (!corner) {
        p->broken = true;
        q->broken = true;
        UnlinkPoint(p);
        return false;
    }
    OffsetPointPtr centre = CopyPoint(*corner);
    // The end of a gives the direction unless it is unusable and the start of b is not.
    const bool fromA = a.IsEndUsable(false) || !b.IsEndUsable(true);
    const COffsetSpan& reference = fromA ? a : b;
    const OffsetPoint* point = fromA ? p : q;
    const Cxyz<double> u = UnitTowards(*centre, *point);
    const Cxyz<double> t = reference.TangentAtPoint(point);
    // Positive when travel along the span turns counterclockwise about the corner. With the corner
    // at (10,0), the end of a at (10,-1) and tangent (1,0), u is (0,-1) and the product is 1.
    const bool counterclockwise = u.x * t.y - u.y * t.x > 0;
    UnlinkPoint(p);
    UnlinkPoint(q);
    COffsetSpan* arc = AddArc(std::move(centre), std::abs(offsetDistance), CopyPoint(*p),
                              CopyPoint(*q), counterclockwise);
    // A quarter turn, about 1.57, passes; three quarters, about 4.71, is refused. The ends were
    // unlinked above, so a refusal leaves the chain cut.
    if (arc->GetParameterSpan() > Pi + kHalfTurnSlack) {
        RemoveSpan(arc);
        p->broken = true;
        q->broken = true;
        return false;
    }
    // Lines report radius 0 and are linked. An arc driven to a negative radius is left unlinked
    // from the bridge.
    if (a.GetRadius() >= 0)
        LinkPoints(arc->start.get(), p);
    else
        arc->start->broken = true;
    if (b.GetRadius() >= 0)
        LinkPoints(arc->end.get(), q);
    else
        arc->end->broken = true;
    arc->state = 1;
    arc->offsetDistance = offsetDistance;
    return true;
}
