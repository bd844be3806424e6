/*
 * Turns curve records into a linked chain of source lines and arcs, and later gathers the
 * surviving offset chains as loops. BuildFromCurve feeds a window of two points: AddPoint shifts
 * it, then EmitLine or EmitArc passes both points to a new span. PrepareEmit gives neighbouring
 * spans separate records for their shared point and links them, and chain walking follows those
 * links. CollectLoops expects the offset lists to be resolved already and uses span states as its
 * visit marks.
 */
#include "Geometry/OffsetProfileBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Core/Exceptions.h"
#include "Core/HeapContainers.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Geometry/GeometryMessages.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"

namespace {
// Points closer than this (squared, 3-D) are one point.
constexpr double kSamePointSquared = 1e-12;  // mm^2
// Two records this close in XY (squared) but apart in height are a vertical
// step, which the spans cannot carry: the double epsilon.
constexpr double kVerticalStepSquared = 2.220446049250313e-15;  // mm^2
// A vertical step is turned into a short slope of this width.
constexpr double kVerticalStepShift = 3e-5;  // mm, coarser than float spacing
// The closing cusp that is still within tolerance.
constexpr double kClosingCusp = 1e-6;  // mm
// Arc ends nearer than radius times this (squared) almost meet.
constexpr double kChordFactor = 1e-7;  // mm
// A chain starting within this of the offset distance from the source start
// starts the loop.
constexpr double kLoopStartSlack = 1e-6;  // mm
// A chain that starts on another's end continues it.
constexpr double kJoinChains = 1e-6;  // mm

double DistanceSquared(double ax, double ay, double az, double bx, double by, double bz)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by) + (az - bz) * (az - bz);
}
}  // namespace

// The cross product of the unit vectors from the centre to both ends is positive when the short
// way round is counterclockwise; a negative radius reverses the asked sense. With centre (0, 0),
// radius 1, start (1, 0) and end (1, 0.0001), a counterclockwise arc is a chord, while a clockwise
// one is nearly a full circle and stays an arc.
bool ArcIsChord(const OffsetPoint* start, const OffsetPoint* end, const OffsetPoint* centre,
                double radius, bool counterclockwise)
{
    if (!start || !end || !centre)
        return false;
    const double ex = end->x - start->x;
    const double ey = end->y - start->y;
    // Squared gap against radius times 1e-7: at radius 10 the limit is 1e-6 mm^2, a gap of 0.001
    // mm.
    if (ex * ex + ey * ey > std::abs(radius) * kChordFactor)
        return false;
    const Cxyz<double> u1 = UnitTowards(*centre, *start);
    const Cxyz<double> u2 = UnitTowards(*centre, *end);
    const double c = u1.x * u2.y - u1.y * u2.x;
    return (c > 0) == (counterclockwise == (radius > 0));
}

// Freeing explicitly keeps the order FreeLists needs, which destroying m_lists as a member would
// not promise.
COffsetProfileBuilder::~COffsetProfileBuilder()
{
    loops.clear();
    FreeLists();
}

void COffsetProfileBuilder::FreePending()
{
    m_pendingCentre.reset();
    m_heldPrevious.reset();
    m_heldCurrent.reset();
    m_previousPoint = nullptr;
    m_currentPoint = nullptr;
    m_held = 0;
}

void COffsetProfileBuilder::FreeLists()
{
    loops.clear();
    loopCursor = loops.end();
    currentSpan = nullptr;
    loopStart = nullptr;
    // Offset lists first: several of their spans may name one source span
    // as twin, and a source span freed first would leave all but one of
    // them pointing at freed memory.
    for (auto list = m_lists.rbegin(); list != m_lists.rend(); ++list)
        (*list)->DeleteSpans();
    m_lists.clear();
    sourceList = nullptr;
    currentList = nullptr;
    FreePending();
}

COffsetSpanList& COffsetProfileBuilder::AddList()
{
    m_lists.push_back(std::make_unique<COffsetSpanList>());
    currentList = m_lists.back().get();
    return *currentList;
}

bool COffsetProfileBuilder::IsCurrentSpanCounterclockwise() const
{
    return !currentSpan || currentSpan->counterclockwise;
}

bool COffsetProfileBuilder::BuildFromCurve(const MsArray& points, const GridC* grid, double zShift,
                                           double distance, bool reverse,
                                           const Quaternion& rotation)
{
    const std::uint64_t n = grid ? grid->count : 0;
    if (n < 2)
        return false;

    // The curve's records, on the calling thread's heap for this call.
    TArray<SCurveRecord> records;
    records.reserve(n);
    FGridC view(*grid);
    const std::size_t pointCount = points.PointCount();
    for (std::uint64_t i = 0; i < n; ++i) {
        const CGridVal code = GetGridPoint(view, i);
        // Checked before Begin, so a bad index throws with the builder's lists untouched.
        if (code.PointIndex() >= pointCount)
            ThrowSourceLocationException(kMsgBadInputData);
        const Cxyz<float> p = points.Point(code.PointIndex());
        // Kinds 4 and 5 are arc centres, and 4 makes the arc clockwise in the stored order.
        records.push_back({p.x, p.y, p.z, code.Kind() == 4 || code.Kind() == 5, code.Kind() == 4});
    }
    const auto coincide = [](const SCurveRecord& a, const SCurveRecord& b) {
        return DistanceSquared(a.x, a.y, a.z, b.x, b.y, b.z) < kSamePointSquared;
    };
    // Vertical steps become short slopes; a closed curve keeps its first
    // record on its last.
    const bool closedCurve = coincide(records.front(), records.back());
    // Shifting one record can line it up with the next, so passes repeat until one changes
    // nothing, at most n times. A shift of 3e-5 squares to 9e-10, well above the 2.2e-15 limit.
    // The pair from last record to first is tested too.
    for (std::uint64_t pass = 0; pass < n; ++pass) {
        bool changed = false;
        for (std::size_t k = 0; k < records.size(); ++k) {
            const SCurveRecord& a = records[k];
            SCurveRecord& b = records[(k + 1) % records.size()];
            const double xy = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
            if (!coincide(a, b) && xy < kVerticalStepSquared) {
                b.x += kVerticalStepShift;
                changed = true;
            }
        }
        if (closedCurve) {
            // The last record may have moved as the second of a pair, and the ends must still
            // coincide for the profile to close.
            records.front().x = records.back().x;
            records.front().y = records.back().y;
            records.front().z = records.back().z;
        }
        if (!changed)
            break;
    }

    Begin();
    // A repeated last point is dropped so that the real final span is the one tested for closing;
    // the zero-length one would be skipped below and the profile left open.
    if (records.size() >= 2) {
        const SCurveRecord& a = records[records.size() - 2];
        const SCurveRecord& b = records.back();
        if (coincide(a, b) && !a.arcCentre && !b.arcCentre)
            records.pop_back();
    }
    const std::size_t count = records.size();
    const auto recordAt = [&](std::size_t i) -> const SCurveRecord& {
        // Reversed, index 0 is the last record. An arc stored start, centre, end then reads end,
        // centre, start, so the centre stays in the middle and just the sense has to be flipped.
        return records[reverse ? count - 1 - i : i];
    };
    const auto place = [&](const SCurveRecord& r) {
        Cxyz<double> p = QuaternionRotateBack(rotation, {r.x, r.y, r.z});
        p.z += zShift;
        return p;
    };

    Cxyz<double> first = place(recordAt(0));
    AddPoint(first.x, first.y, first.z);
    std::size_t c = 0;
    while (c + 1 < count) {
        const SCurveRecord& from = recordAt(c);
        const SCurveRecord& next = recordAt(c + 1);
        std::size_t e = c + 1;
        bool isArc = false;
        bool counterclockwise = true;
        double radius = 0;
        Cxyz<double> centre;
        if (next.arcCentre) {
            if (c + 2 >= count)
                break;  // a centre without its arc's end: nothing more to make
            isArc = true;
            counterclockwise = reverse ? next.clockwise : !next.clockwise;
            e = c + 2;
            centre = place(next);
            const Cxyz<double> end = place(recordAt(e));
            radius = std::sqrt(DistanceSquared(centre.x, centre.y, centre.z, end.x, end.y, end.z));
        }
        const SCurveRecord& to = recordAt(e);
        const Cxyz<double> end = place(to);
        const bool last = e + 1 >= count;
        bool closing = last && DistanceSquared(end.x, end.y, end.z, first.x, first.y, first.z) <
                                   kSamePointSquared;
        if (last && !closing) {
            const double gap = DistanceSquared(end.x, end.y, end.z, first.x, first.y, first.z);
            if (gap <= distance * distance) {
                closing = true;
                // Half the gap and the offset distance form a right triangle that gives the cusp.
                // At distance 5 with ends 6 apart, gap is 36 and the cusp 5 - sqrt(25 - 9) = 1,
                // which is logged; ends 0.002 apart give 1e-7, which is not. The profile is closed
                // in both cases.
                if (std::abs(distance) - std::sqrt(distance * distance - gap / 4) > kClosingCusp) {
                    CLogFilePtr(kLogWarning, GetThreadLogContext())
                        .AppendString(MessageText(kMsgClosingCuspOutsideTolerance));
                }
            }
        }
        if (DistanceSquared(from.x, from.y, from.z, to.x, to.y, to.z) >= kSamePointSquared) {
            // A closing span needs no new point: PrepareEmit ends it on the start of the first
            // span, not on the curve's last record.
            if (!closing)
                AddPoint(end.x, end.y, end.z);
            if (isArc) {
                m_pendingCentre = std::make_unique<OffsetPoint>(centre.x, centre.y, centre.z, 0.0);
                EmitArc(radius, counterclockwise, closing);
            } else {
                EmitLine(closing);
            }
        }
        c = e;
    }
    FreePending();
    return true;
}

void COffsetProfileBuilder::Begin()
{
    COffsetSpanList& list = AddList();
    sourceList = &list;
    FreePending();
}

// Shifts the window by one. For points A, B, C, m_held goes 1, 2, then 0 once AB is emitted, 1
// with C, and 0 after BC.
void COffsetProfileBuilder::AddPoint(double x, double y, double z)
{
    auto made = std::make_unique<OffsetPoint>(x, y, z, 0.0);
    if (++m_held > 2) {
        m_heldPrevious.reset();
        m_held = 2;
    }
    m_heldPrevious = std::move(m_heldCurrent);
    // After an emit the current point belongs to a span, so this pointer carries the span's end
    // over with no held record behind it.
    m_previousPoint = m_currentPoint;
    m_heldCurrent = std::move(made);
    m_currentPoint = m_heldCurrent.get();
}

void COffsetProfileBuilder::PrepareEmit(bool closing)
{
    // The new end is a copy linked to the first span's start, which makes the chain a ring. With
    // no first span yet there is no current point, and the caller emits nothing.
    if (closing) {
        m_heldPrevious = std::move(m_heldCurrent);
        m_previousPoint = m_currentPoint;
        m_currentPoint = nullptr;
        const COffsetSpan* first = currentList ? currentList->firstSpan : nullptr;
        if (first && first->start) {
            m_heldCurrent = CopyPoint(*first->start);
            LinkPoints(m_heldCurrent.get(), first->start.get());
            m_currentPoint = m_heldCurrent.get();
        }
    }
    if (m_previousPoint && m_previousPoint->owner) {
        // The end of the span made last: the next span starts on its own
        // record, linked to it.
        OffsetPointPtr copy = CopyPoint(*m_previousPoint);
        LinkPoints(copy.get(), m_previousPoint);
        m_heldPrevious = std::move(copy);
        m_previousPoint = m_heldPrevious.get();
    }
}

OffsetPointPtr COffsetProfileBuilder::TakePrevious()
{
    if (m_heldPrevious && m_heldPrevious.get() == m_previousPoint)
        return std::move(m_heldPrevious);
    return CopyPoint(*m_previousPoint);
}

OffsetPointPtr COffsetProfileBuilder::TakeCurrent()
{
    if (m_heldCurrent && m_heldCurrent.get() == m_currentPoint)
        return std::move(m_heldCurrent);
    return CopyPoint(*m_currentPoint);
}

void COffsetProfileBuilder::EmitLine(bool closing)
{
    // m_held of 0 means the window was already used; a closing span may still go on, because it
    // brings its own end.
    if (!currentList || !m_previousPoint || !m_currentPoint || (!closing && m_held == 0))
        return;
    PrepareEmit(closing);
    if (!m_previousPoint || !m_currentPoint)
        return;
    currentSpan = currentList->AddLine(TakePrevious(), TakeCurrent());
    m_held = std::max(m_held - 2, 0);
}

void COffsetProfileBuilder::EmitArc(double radius, bool counterclockwise, bool closing)
{
    if (!m_pendingCentre || !m_previousPoint || !m_currentPoint || !sourceList ||
        (!closing && m_held == 0))
        return;
    PrepareEmit(closing);
    if (!m_previousPoint || !m_currentPoint) {
        m_pendingCentre.reset();
        return;
    }
    if (ArcIsChord(m_previousPoint, m_currentPoint, m_pendingCentre.get(), radius,
                   counterclockwise)) {
        currentSpan = currentList->AddLine(TakePrevious(), TakeCurrent());
        m_pendingCentre.reset();
    } else {
        currentSpan = sourceList->AddArc(std::move(m_pendingCentre), radius, TakePrevious(),
                                         TakeCurrent(), counterclockwise);
        // On closing, the end is the loop's start and not the point the radius was measured to, so
        // fitting waits until both ends are in place.
        currentSpan->FitCentre();
    }
    m_held = std::max(m_held - 2, 0);
}

// Requires list.source. The first span starting at the offset distance from the source start in XY
// is taken at once; failing that, the one starting nearest to the source start. With source start
// (0, 0) and distance 2, a span starting at (0, 2) wins over one at (0, 1).
void COffsetProfileBuilder::ChooseLoopStart(COffsetSpanList& list)
{
    list.firstSpan = nullptr;
    const COffsetSpan* sourceFirst = list.source->firstSpan;
    if (!sourceFirst || !sourceFirst->start)
        return;
    const OffsetPoint& q = *sourceFirst->start;
    const double d = std::abs(list.offsetDistance);
    COffsetSpan* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const OffsetSpanPtr& span : list.spans) {
        if (span->IsRemoved() || !span->start)
            continue;
        const double r = std::hypot(span->start->x - q.x, span->start->y - q.y);
        if (std::abs(r - d) <= kLoopStartSlack) {
            nearest = span.get();
            break;
        }
        if (r < nearestDistance) {
            nearestDistance = r;
            nearest = span.get();
        }
    }
    if (!nearest)
        return;
    list.firstSpan = nearest;
    // Walking back along the chain now stops at the chosen span.
    if (nearest->start->link)
        nearest->start->link->owner = nearest;
}

// State 0 means not collected and 6 collected. The last span b is kept per list, so chains of
// different lists are not joined.
void COffsetProfileBuilder::CollectLoops()
{
    loops.clear();
    currentList = nullptr;
    for (auto& item : m_lists) {
        COffsetSpanList& list = *item;
        if (!list.source)
            continue;
        ChooseLoopStart(list);
        for (OffsetSpanPtr& span : list.spans)
            if (!span->IsRemoved())
                span->state = 0;
        COffsetSpan* b = nullptr;
        for (OffsetSpanPtr& item2 : list.spans) {
            COffsetSpan* a = item2.get();
            if (a->state == 6 || a->IsRemoved())
                continue;
            // A chain is entered at its start wherever the walk first meets it. The span picked by
            // ChooseLoopStart owns its own start's link, so the last test leaves it in place.
            if (a->start && a->start->link && a->start->link->owner && a->start->link->owner != a)
                a = FindChainStart(a->start->link->owner, a);
            // A chain starting where the previous one ended is linked on and gets no loop entry of
            // its own.
            if (b && b->end && a->start && IsWithinBox(*a->start, *b->end, kJoinChains)) {
                LinkPoints(b->end.get(), a->start.get());
            } else {
                loops.push_back(a);
                b = nullptr;
            }
            // Stops at an open end, or in a ring on meeting a span already marked 6; b is then the
            // chain's last span.
            for (COffsetSpan* s = a; s && s->state != 6 && !s->IsRemoved(); s = s->Successor()) {
                s->state = 6;
                b = s;
            }
        }
    }
    loopCursor = loops.begin();
}
