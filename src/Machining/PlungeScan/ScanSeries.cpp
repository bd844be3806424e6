/*
 * Rebuilds the ordered pieces of a scan line once parts of them are found to lie inside the
 * region. A rebuild moves the old pieces to a local list, takes them from the front and appends
 * what remains, so scan order depends on results being appended in the order they are cut. For
 * offsets, refinement reports wall events; the split there sends walls to an interval cut and the
 * stretches between them to a split at inside points. For areas, the same run splitter works in
 * another mode, walls are carved off close ends and open neighbours are joined. Tagging numbers
 * runs of openly joined pieces.
 */
#include "Machining/PlungeScan/ScanSeries.h"

#include <cmath>
#include <iterator>

#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

namespace {
// A cut end whose point lies deeper inside than its neighbour lets the
// neighbour stand for it.
ScanEndKind CutKind(const BetweenScanPoint& endPoint, const BetweenScanPoint& neighbour)
{
    // With an end of -0.3 and a neighbour of 0.1 the end is cut beyond; with -0.1 and 0.3 it is a
    // plain cut. An end value of 0 or more is a plain cut whatever the neighbour.
    const bool deeper =
        endPoint.value < 0 && std::fabs(endPoint.value) > std::fabs(neighbour.value);
    return deeper ? ScanEndCutBeyond : ScanEndCut;
}

// The comparison is exact on purpose of the caller's choice: only a single interval from 0 to 1
// drops a wall outright, while 0 to 0.999 still goes through the cut.
bool IsExactlyWhole(const IntervalList& intervals)
{
    return intervals.size() == 1 && intervals.front().low == 0 && intervals.front().high == 1;
}
}  // namespace

// Works on copies, so the caller's samples keep their values and flags. A border cut is told by
// the end record alone: its point is not flagged inside, so a later split does not treat it as an
// interior point to trim.
void BPseries::AppendPieceFromEnds(const BetweenScanPoint& first, bool startCut,
                                   const BetweenScanPoint& second, bool endCut, bool border,
                                   ScanPointPool& pool)
{
    BetweenScanPoint a = first, b = second;
    a.value = 0;
    b.value = 0;
    SetInside(a, startCut && !border);
    SetInside(b, endCut && !border);
    BetweenScanPieces& piece = emplace_back();
    piece.AppendPoint(a, pool);
    piece.AppendPoint(b, pool);
    auto kindOf = [border](bool cut) {
        return cut ? MakeScanEnd(border ? ScanEndBorder : ScanEndCut) : ScanEndRecord{};
    };
    piece.start = kindOf(startCut);
    piece.finish = kindOf(endCut);
}

void BPseries::AppendTwoPointPiece(const BetweenScanPoint& first, const BetweenScanPoint& second,
                                   ScanPointPool& pool, std::int32_t tag)
{
    emplace_back().InitFromEnds(first, second, pool, tag);
}

// The points go back to the pool before the erase frees the piece that holds them. The result is
// the piece after the erased one, so a loop can carry on from it.
BPseries::iterator BPseries::ErasePiece(iterator piece, ScanPointPool& pool)
{
    piece->ReleasePoints(pool);
    return erase(piece);
}

void BPseries::ReleaseAll(ScanPointPool& pool)
{
    while (!empty())
        ErasePiece(std::prev(end()), pool);
}

// The source must be another series: appending to the list being walked would keep the loop from
// reaching its end.
void BPseries::AppendCopies(const BPseries& source, ScanPointPool& pool)
{
    for (const BetweenScanPieces& piece : source)
        emplace_back().CopyThroughPool(piece, pool);
}

// Cuts the piece into runs of outside points, each keeping at most one inside point at either end
// as the place where it was cut. For flags out, out, in, in, out the runs are out, out, in and in,
// out. Each round moves at least one outside point out of the piece, so the loop ends.
void BPseries::SplitRuns(BetweenScanPieces& piece, PlungeScanClassConstStep& engine, bool area,
                         BPseries& runs)
{
    ScanPointPool& pool = engine.Pool();
    bool firstRun = true;
    while (!piece.empty()) {
        auto p = piece.begin();
        for (; p != piece.end(); ++p) {
            const auto q = std::next(p);
            if (!IsInside(*p) && (q == piece.end() || IsInside(*q)))
                break;
        }
        if (p == piece.end())
            break;  // only inside points are left: no run
        const auto q = std::next(p);
        const bool lastRun = q == piece.end();
        BetweenScanPieces& run = runs.emplace_back();
        run.tag = piece.tag;
        run.splice(run.cend(), piece, piece.begin(), q);
        // The inside point after the run serves both neighbours: this run ends with a copy, while
        // the node itself stays behind as the first point of the rest.
        if (!lastRun)
            run.AppendPoint(*q, pool);

        bool removed = false;
        // Leading inside points go until only the one next to an outside point is left. The run
        // holds at least one outside point, so this cannot empty it.
        while (run.size() > 1 && IsInside(run.front()) && IsInside(*std::next(run.begin()))) {
            if (area)
                run.ReleaseRange(run.begin(), std::next(run.begin()), pool);
            else
                run.DiscardPoint(run.begin(), pool);
            removed = true;
        }

        const BetweenScanPoint& front = run.front();
        // In area mode the outer ends keep the piece's own records and the new ends are plain
        // cuts. Otherwise an inside end is graded against its neighbour by value.
        if (area) {
            if (IsInside(front))
                run.start = firstRun ? piece.start : MakeScanEnd(ScanEndCut);
            else
                run.start = firstRun && !removed ? piece.start : MakeScanEnd(ScanEndCut);
            run.finish = lastRun ? piece.finish : MakeScanEnd(ScanEndCut);
        } else {
            if (IsInside(front) && run.size() > 1) {
                const BetweenScanPoint& next = *std::next(run.begin());
                ScanEndKind kind = CutKind(front, next);
                // A start cut beyond before stays so while its neighbour is
                // still the nearer of the two to the contour: the rescan
                // revalues both, and a neighbour farther off would stand
                // for the end beyond the endpoint tolerance.
                if (firstRun && !IsInside(next) && piece.start.kind == ScanEndCutBeyond &&
                    std::fabs(front.value) > std::fabs(next.value))
                    kind = ScanEndCutBeyond;
                run.start = MakeScanEnd(kind);
            } else if (IsInside(front)) {
                run.start = MakeScanEnd(ScanEndCut);
            } else {
                run.start = firstRun ? piece.start : MakeScanEnd(ScanEndCut);
            }
            if (lastRun)
                run.finish = piece.finish;
            else if (run.size() > 1)
                run.finish = MakeScanEnd(CutKind(run.back(), *std::prev(run.end(), 2)));
            else
                run.finish = MakeScanEnd(ScanEndCut);
        }
        firstRun = false;
    }
    // Inside points behind the last run are still here and have to go back to the pool.
    piece.ReleasePoints(pool);
}

void BPseries::SplitAtInside(BetweenScanPieces& piece, PlungeScanClassConstStep& engine)
{
    BPseries runs;
    SplitRuns(piece, engine, false, runs);
    splice(cend(), runs);
}

// The intervals are fractions of the wall lying inside, 0 at its start height and 1 at its finish
// height. One piece is appended for each outside part that is kept, and the wall is left empty.
void BPseries::CutWall(BetweenScanPieces& wall, const IntervalList& intervals,
                       PlungeScanClassConstStep& engine)
{
    ScanPointPool& pool = engine.Pool();
    if (wall.empty())
        return;
    const double c = ScanEndHeight(wall, true), d = ScanEndHeight(wall, false);
    IntervalList outside = ComplementIntervals(intervals);

    const bool startOpen = wall.start.kind == ScanEndOpen;
    const bool endOpen = wall.finish.kind == ScanEndOpen;
    // An open start needs a piece to carry its record on, so a wall with no outside part gets one
    // of zero height. At a start that is not open, the part touching it is dropped, but only if
    // another part remains.
    if (startOpen && outside.empty())
        outside.push_back({0, 0});
    else if (!startOpen && outside.size() > 1 && outside.front().low == 0)
        outside.erase(outside.begin());
    if (!endOpen && outside.size() > 1 && outside.back().high == 1)
        outside.pop_back();
    else if (endOpen && outside.empty())
        outside.push_back({1, 1});

    // With c = 10 and d = 2, t = 0.25 gives 0.75 * 10 + 0.25 * 2 = 8. Equal heights are returned
    // as they are, which spares them the rounding of the blend.
    auto height = [c, d](double t) { return c == d ? c : (1 - t) * c + t * d; };
    for (std::size_t k = 0; k < outside.size(); ++k) {
        BetweenScanPieces& piece = emplace_back();
        piece.tag = wall.tag;
        // The new pieces all repeat the wall's two end points; what tells them apart is the
        // heights in their end records. A point at a cut end is flagged inside, one at a kept open
        // end stays as it was.
        BetweenScanPoint first = wall.front(), last = wall.back();
        if (k == 0 && startOpen) {
            piece.start = wall.start;
        } else {
            piece.start = MakeScanEnd(ScanEndWall, height(outside[k].low));
            SetInside(first, true);
        }
        if (k + 1 == outside.size() && endOpen) {
            piece.finish = wall.finish;
        } else {
            piece.finish = MakeScanEnd(ScanEndWall, height(outside[k].high));
            SetInside(last, true);
        }
        piece.AppendPoint(first, pool);
        piece.AppendPoint(last, pool);
    }
    wall.ReleasePoints(pool);
}

// An event names the second point of a wall gap. For points P0 to P4 with an event at P2, the
// results are P0 P1 split at inside points, the wall P1 P2 cut by its intervals, and P2 P3 P4
// split in turn. Events must come in scan order and never name the piece's first point, since each
// one consumes the points before its node.
void BPseries::SplitAtEvents(BetweenScanPieces& piece, ScanWallEvents& events,
                             PlungeScanClassConstStep& engine)
{
    if (events.empty()) {
        SplitAtInside(piece, engine);
        return;
    }
    ScanPointPool& pool = engine.Pool();
    const ScanEndRecord startRecord = piece.start;
    const ScanEndRecord endRecord = piece.finish;
    bool firstMade = true;
    // The first part made inherits the piece's start record and later ones derive theirs from
    // their first point. The lambda keeps count by being called, so it must run once per part and
    // in scan order.
    auto startFor = [&](const BetweenScanPoint& p) {
        const ScanEndRecord r = firstMade ? startRecord : CutOrOpenEnd(p);
        firstMade = false;
        return r;
    };
    for (ScanWallEvent& event : events) {
        const auto s = event.node;
        const auto b = std::prev(s);
        if (b != piece.begin()) {
            BetweenScanPieces a;
            a.tag = piece.tag;
            a.splice(a.cend(), piece, piece.begin(), b);
            // The wall's first point ends this part and also starts the wall, so the part takes a
            // copy and the node stays for the wall below.
            a.AppendPoint(*b, pool);
            a.start = startFor(a.front());
            SplitAtInside(a, engine);
        }
        BetweenScanPieces w;
        w.tag = piece.tag;
        w.AppendPoint(*b, pool);
        w.AppendPoint(*s, pool);
        w.start = startFor(*b);
        // Drops only the wall's first point. The event's node stays as the new front, because the
        // next wall or the rest begins at it.
        piece.ReleaseRange(b, s, pool);
        if (std::next(s) == piece.end())
            w.finish = endRecord;
        else
            w.finish = CutOrOpenEnd(*s);
        CutWall(w, event.intervals, engine);
    }
    // A single point left over is the end of the last wall, which has already taken the end
    // record. Two or more form a stretch of their own, and that takes the record instead.
    if (piece.size() > 1) {
        BetweenScanPieces rest;
        rest.tag = piece.tag;
        rest.splice(rest.cend(), piece);
        rest.start = startFor(rest.front());
        rest.finish = endRecord;
        SplitAtInside(rest, engine);
    }
    piece.ReleasePoints(pool);
}

void BPseries::RefineAndSplit(BetweenScanPieces& piece, bool alongY, double fixed,
                              PlungeScanClassConstStep& engine, const PlungeScanSettings& settings,
                              ToolBoxSet& reference)
{
    // The events hold nodes of this piece, so its points must not change between the refinement
    // and the split.
    ScanWallEvents events;
    piece.RefineOffsetGaps(events, alongY, fixed, engine, settings, reference);
    SplitAtEvents(piece, events, engine);
}

// Moves everything to a local list first, so that new pieces appended here are not processed a
// second time.
void BPseries::RebuildOffset(bool alongY, double fixed, const PlungeScanSettings& settings,
                             PlungeScanClassConstStep& engine, ToolBoxSet& reference)
{
    ScanPointPool& pool = engine.Pool();
    BPseries old;
    old.splice(old.cend(), *this);
    while (!old.empty()) {
        BetweenScanPieces& piece = old.front();
        if (!piece.empty() && piece.HasWallEnd()) {
            // A wall is measured as the segment between its two end heights, not between the
            // heights of its points, because earlier cuts are kept only in the end records.
            const Cxyz<double> a{piece.front().x, piece.front().y, ScanEndHeight(piece, true)};
            const Cxyz<double> b{piece.back().x, piece.back().y, ScanEndHeight(piece, false)};
            IntervalList inside;
            MeasureRadSegs3D m(a, b, settings.offset, settings.heightScale, &inside);
            VisitToolBoxSet(reference, m);
            // A wall wholly inside is not cut but falls through to the erase below, which drops it
            // with its points.
            if (!IsExactlyWhole(inside))
                CutWall(piece, inside, engine);
        } else if (!piece.empty()) {
            ScanWallEvents events;
            piece.RefineOffsetGaps(events, alongY, fixed, engine, settings, reference);
            // Without an event or an inside point the split gives the piece
            // back whole, records and tag as they were: it stays as it is.
            if (events.empty() && !piece.AnyInside()) {
                // The splice takes the node out of the old list, so the erase at the bottom of the
                // loop must be skipped.
                splice(cend(), old, old.begin());
                continue;
            }
            SplitAtEvents(piece, events, engine);
        }
        old.ErasePiece(old.begin(), pool);
    }
    if (settings.dropInteriorPoints)
        for (BetweenScanPieces& piece : *this)
            piece.DropInteriorPoints(pool);
}

// Splits in area mode, then turns a close, rising end of a run into a wall piece of its own. The
// results go out as start wall, run, end wall, which keeps them in scan order.
void BPseries::SplitAtInsideArea(BetweenScanPieces& piece, bool alongY,
                                 PlungeScanClassConstStep& engine,
                                 const PlungeScanSettings& settings)
{
    ScanPointPool& pool = engine.Pool();
    BPseries runs;
    SplitRuns(piece, engine, true, runs);
    const double step = settings.minHorizontalStep;
    auto gap = [alongY](const BetweenScanPoint& a, const BetweenScanPoint& b) {
        return std::fabs(ScanCoordinate(b, alongY) - ScanCoordinate(a, alongY));
    };
    auto steep = [](ScanEndKind kind) { return kind != ScanEndOpen && kind != ScanEndBorder; };
    while (!runs.empty()) {
        BetweenScanPieces& run = runs.front();
        if (run.size() > 1 && steep(run.start.kind)) {
            const BetweenScanPoint& first = run.front();
            const BetweenScanPoint& second = *std::next(run.begin());
            // The end counts as a wall when its point is nearer than the minimum step along the
            // scan, lower than its neighbour and still has a positive value.
            if (gap(first, second) < step && second.z > first.z && first.value > 0) {
                BetweenScanPieces& wall = emplace_back();
                wall.tag = run.tag;
                // The wall starts at the point's height plus its value, but no higher than the
                // neighbour. With z = 2 and a neighbour at 4, a value of 1 gives 3 and a value of
                // 3 gives 4.
                wall.start = MakeScanEnd(ScanEndWall, std::min(first.z + first.value, second.z));
                wall.splice(wall.cend(), run, run.begin());
                wall.AppendPoint(run.front(), pool);
                run.start = ScanEndRecord{};
            }
        }
        // Held back in a local piece because the run itself has to be appended before it.
        BetweenScanPieces endWall;
        bool hasEndWall = false;
        // The size is tested again since the start wall may have taken a point: a two-point run
        // that gave up its first has none to spare here.
        if (run.size() > 1 && steep(run.finish.kind)) {
            const BetweenScanPoint& last = run.back();
            const BetweenScanPoint& before = *std::prev(run.end(), 2);
            if (gap(before, last) < step && before.z > last.z && last.value > 0) {
                endWall.tag = run.tag;
                endWall.finish = MakeScanEnd(ScanEndWall, std::min(last.z + last.value, before.z));
                endWall.AppendPoint(before, pool);
                endWall.splice(endWall.cend(), run, std::prev(run.end()));
                run.finish = ScanEndRecord{};
                hasEndWall = true;
            }
        }
        if (!run.empty())
            splice(cend(), runs, runs.begin());
        else
            runs.erase(runs.begin());
        if (hasEndWall)
            emplace_back().TakeOver(endWall);
    }
}

// Only pieces tagged 0 are refined and split; the others move across unchanged, in their place in
// the order. Joining and thinning then go over the whole series, tagged pieces included.
void BPseries::RebuildArea(bool alongY, double fixed, PlungeScanClassConstStep& engine,
                           const PlungeScanSettings& settings)
{
    ScanPointPool& pool = engine.Pool();
    BPseries old;
    old.splice(old.cend(), *this);
    while (!old.empty()) {
        if (old.front().tag != 0) {
            splice(cend(), old, old.begin());
            continue;
        }
        BetweenScanPieces& piece = old.front();
        piece.RefineGaps(alongY, fixed, engine, settings, false);
        SplitAtInsideArea(piece, alongY, engine, settings);
        old.ErasePiece(old.begin(), pool);
    }
    for (auto it = begin(); it != end(); ++it) {
        if (it->HasWallEnd())
            continue;
        // The finish is looked at anew after each join, because the piece takes over the finish of
        // the one it absorbed. A chain of open pieces therefore collapses into the first.
        for (auto next = std::next(it);
             it->finish.kind == ScanEndOpen && next != end() && !next->HasWallEnd() && !it->empty();
             next = std::next(it)) {
            // The piece's last point repeats the next piece's first.
            it->DiscardPoint(std::prev(it->end()), pool);
            it->splice(it->cend(), *next);
            it->finish = next->finish;
            erase(next);
        }
    }
    for (BetweenScanPieces& piece : *this) {
        if (piece.HasWallEnd() || piece.size() < 3)
            continue;
        const auto first = piece.EffectiveFirst();
        const auto last = piece.EffectiveLast();
        // Keeps the effective ends and whatever lies outside them, and drops the points between.
        // With six points and effective ends at 1 and 4, points 2 and 3 go. Equal ends must be
        // ruled out, as the range would then start behind its stop.
        if (first != last && std::next(first) != last)
            piece.ReleaseRange(std::next(first), last, pool);
    }
}

// Gives each run of pieces joined by open ends one number, taken from the profile where the run
// starts. With groups 3, 5 and default 7, a start at profile index 1 gives 5, while index 2 or an
// open start gives 7.
std::int32_t BPseries::TagRunsForward(std::span<const std::int32_t> profileGroups,
                                      std::int32_t defaultNumber)
{
    auto group = [&](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < profileGroups.size()
                   ? profileGroups[static_cast<std::size_t>(index)]
                   : defaultNumber;
    };
    std::int32_t result = defaultNumber;
    for (auto it = begin(); it != end();) {
        const bool startsOpen = it->start.kind == ScanEndOpen;
        const std::int32_t number = startsOpen ? defaultNumber : group(it->start.profileIndex);
        auto last = it;
        while (last->finish.kind == ScanEndOpen && std::next(last) != end() &&
               std::next(last)->start.kind == ScanEndOpen)
            ++last;
        for (auto p = it;; ++p) {
            p->tag = number;
            if (p == last)
                break;
        }
        // Only the last run's answer survives: its number if the line leaves it open, -1 if it
        // ends closed. An empty series returns the default.
        result = last->finish.kind == ScanEndOpen ? number : -1;
        it = std::next(last);
    }
    return result;
}

// Walks from the far end, so q is the last piece of a run in scan order and s the first.
void BPseries::TagRunsBackward(std::span<const std::int32_t> profileGroups,
                               std::int32_t defaultNumber)
{
    auto group = [&](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < profileGroups.size()
                   ? profileGroups[static_cast<std::size_t>(index)]
                   : defaultNumber;
    };
    for (auto q = rbegin(); q != rend();) {
        auto s = q;
        while (std::next(s) != rend() && s->start.kind == ScanEndOpen &&
               std::next(s)->finish.kind == ScanEndOpen)
            ++s;
        std::int32_t number = defaultNumber;
        // A run open at its far end takes the default. A closed one is numbered by its start's
        // profile, or by its finish's profile when the start is open.
        if (q->finish.kind != ScanEndOpen)
            number = s->start.kind != ScanEndOpen ? group(s->start.profileIndex)
                                                  : group(q->finish.profileIndex);
        for (auto p = q;; ++p) {
            p->tag = number;
            if (p == s)
                break;
        }
        q = std::next(s);
    }
}

// Erases the pieces with any other tag, returning their points to the pool, and tells whether at
// least one piece was kept.
bool BPseries::KeepTagged(std::int32_t tag, ScanPointPool& pool)
{
    bool found = false;
    for (auto it = begin(); it != end();) {
        if (it->tag == tag) {
            found = true;
            ++it;
        } else {
            it = ErasePiece(it, pool);
        }
    }
    return found;
}
