/*
 * Splits thin segments whose chords cross another chord of the pass in plan.
 * RemoveSelfIntersections drives the work: FindCrossing scans the list segs and chooses the
 * segment to cut, SplitThinSeg cuts it, directly or through SplitAtCrossing, and the scan then
 * restarts from the front because the cut has changed the chords. The loop ends when a scan finds
 * nothing or a split fails.
 */
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// The splits of crossing removal follow the pieces as closely as they can,
// whatever the pass's own settings: a pipe of no width, any turn allowed.
CPipeThinSettings CrossingSplitSettings()
{
    CPipeThinSettings fixed;
    fixed.mode = 1;
    fixed.tolerance = 0;
    fixed.minCosine = -1;
    fixed.value3 = 0;
    fixed.maxLength = 0;
    fixed.snapToPieceEnds = true;
    // The angle is 0.0001 radians, about 0.0057 degrees, which gives a cosine of roughly
    // 0.999999995.
    fixed.cornerCosine = std::cos(0.0001);
    fixed.turnLimit = std::sin(0.0001);
    return fixed;
}

struct SBoxF
{
    float xmin, xmax, ymin, ymax;
};

// Rounding to float keeps order, so two float boxes that are disjoint come from disjoint chords;
// the quick rejection in ChordsCross therefore loses no crossing.
SBoxF ChordBox(const CThinSeg& seg)
{
    const PipePoint s = seg.Start();
    const PipePoint e = seg.End();
    const auto lo = [](double a, double b) { return static_cast<float>(std::min(a, b)); };
    const auto hi = [](double a, double b) { return static_cast<float>(std::max(a, b)); };
    return {lo(s.x, e.x), hi(s.x, e.x), lo(s.y, e.y), hi(s.y, e.y)};
}

// Positive when p lies left of the direction s to e: s (0,0), e (1,0), p (0,1) gives 1. Zero means
// p is on the line.
double SideOf(const PipePoint& s, const PipePoint& e, const PipePoint& p)
{
    // (S - E) x (S - P) in plan.
    return (s.x - e.x) * (s.y - p.y) - (s.y - e.y) * (s.x - p.x);
}

void LogIntersection(const PipePoint& at)
{
    CLogFilePtr(kLogInformation | kLogReportCategory, GetThreadLogContext())
        .AppendText("PipeThinToolpath: Intersection found at: ")
        .AppendDouble(at.x)
        .AppendText(", ")
        .AppendDouble(at.y);
}
}  // namespace

// Touching counts as crossing, since the box, side and parameter tests all accept equality. A
// chord a of no length crosses nothing.
bool ChordsCross(const CThinSeg& a, const CThinSeg& b)
{
    const SBoxF ba = ChordBox(a);
    const SBoxF bb = ChordBox(b);
    if (ba.xmax < bb.xmin || bb.xmax < ba.xmin || ba.ymax < bb.ymin || bb.ymax < ba.ymin)
        return false;
    const PipePoint as = a.Start();
    const PipePoint ae = a.End();
    const PipePoint bs = b.Start();
    const PipePoint be = b.End();
    const double dx = ae.x - as.x;
    const double dy = ae.y - as.y;
    const double l2 = dx * dx + dy * dy;
    if (l2 == 0)
        return false;
    const double side1 = dx * (bs.y - as.y) - dy * (bs.x - as.x);
    const double side2 = dx * (be.y - as.y) - dy * (be.x - as.x);
    if ((side1 > 0 && side2 > 0) || (side1 < 0 && side2 < 0))
        return false;
    // Where b's chord meets the line of a's, as a parameter along a's chord.
    const double ex = be.x - bs.x;
    const double ey = be.y - bs.y;
    // For a from (0,0) to (4,0) and b from (1,-1) to (1,1), the sides are -4 and 4, the
    // denominator is 8 and t is 2/8 = 0.25, the point (1,0).
    const double denominator = dx * ey - dy * ex;
    double t = 0;
    if (denominator == 0) {
        // Collinear: b overlaps a when either of its ends projects onto a.
        const double t1 = ((bs.x - as.x) * dx + (bs.y - as.y) * dy) / l2;
        const double t2 = ((be.x - as.x) * dx + (be.y - as.y) * dy) / l2;
        // Compares ranges, so a chord b that covers a entirely, say t1 = -1 and t2 = 2, also
        // counts.
        return std::max(t1, t2) >= 0 && std::min(t1, t2) <= 1;
    }
    t = ((bs.x - as.x) * ey - (bs.y - as.y) * ex) / denominator;
    return t >= 0 && t <= 1;
}

// Answer 0 means no crossing, and seg is then not set. With six segments in one chain, numbered
// from 0, if 3 and 4 both cross 1, the answer is 2 with segment 1 and the end of 3. If 4 crosses 1
// and 2 while 5 misses 1, it is 2 with segment 4 and the start of 2. A single crossing gives 1
// with the later segment.
CPipeThinPass::SCrossing CPipeThinPass::FindCrossing()
{
    SCrossing result;
    bool remembered = false;
    for (auto q = segs.begin(); q != segs.end(); ++q) {
        if (q->kind == CCurveSegBase::kChainEnd || q->kind == CCurveSegBase::kOpen)
            continue;
        const bool qIsLast =
            std::next(q) == segs.end() || std::next(q)->kind == CCurveSegBase::kChainEnd;
        if (q == segs.begin())
            continue;
        const auto predecessor = std::prev(q);
        // Stops short of the predecessor, because neighbours meet at an end and ChordsCross would
        // report that contact.
        for (auto p = segs.begin(); p != predecessor; ++p) {
            // The first thin segment meets the last at the seam.
            if (p == segs.begin() && qIsLast)
                continue;
            if (!ChordsCross(*q, *p))
                continue;
            if (!remembered) {
                auto after = std::next(q);
                if (after == segs.end() || after->kind == CCurveSegBase::kChainEnd)
                    after = segs.begin();
                if (after != q && after != p && ChordsCross(*after, *p)) {
                    result.answer = 2;
                    result.seg = p;
                    result.point = q->End();
                    return result;
                }
                remembered = true;
                result.answer = 1;
                result.seg = q;
                continue;
            }
            if (q == result.seg) {
                result.answer = 2;
                result.point = p->Start();
                return result;
            }
        }
        if (remembered)
            break;
    }
    return result;
}

// The segment keeps its place and the tail goes directly after it, so list order still follows the
// path. Nothing is inserted when TakePieces refuses.
bool CPipeThinPass::SplitThinSeg(TList<CThinSeg>::iterator seg)
{
    const SSplitPosition position = seg->FindSplit(CrossingSplitSettings(), false, false);
    CThinSeg tail(CCurveSegBase::kStraight);
    if (!seg->TakePieces(position, tail))
        return false;
    segs.insert(std::next(seg), std::move(tail));
    return true;
}

bool CPipeThinPass::SplitAtCrossing(TList<CThinSeg>::iterator seg, const PipePoint& point,
                                    bool& changedSide)
{
    const double before = SideOf(seg->Start(), seg->End(), point);
    changedSide = false;
    if (!SplitThinSeg(seg))
        return false;
    const double after = SideOf(seg->Start(), seg->End(), point);
    // Moving onto or off the chord's line counts as a change too: before 0 and after 5 gives true.
    changedSide = (before > 0) != (after > 0) || (before == 0) != (after == 0);
    return true;
}

// Returns the number of counted splits, not of crossings: a split for answer 2 counts only if the
// point changed side.
std::int32_t CPipeThinPass::RemoveSelfIntersections()
{
    std::int32_t count = 0;
    for (;;) {
        const SCrossing crossing = FindCrossing();
        if (crossing.answer == 0)
            return count;
        bool split = false;
        if (crossing.answer == 2) {
            bool changedSide = false;
            split = SplitAtCrossing(crossing.seg, crossing.point, changedSide);
            if (changedSide)
                ++count;
        } else {
            split = SplitThinSeg(crossing.seg);
            if (split)
                ++count;
        }
        LogIntersection(crossing.seg->Start());
        if (!split) {
            CLogFilePtr(kLogWarning | kLogReportCategory, GetThreadLogContext())
                .AppendText("Failed to remove intersection. Could not split.");
            return count;
        }
    }
}
