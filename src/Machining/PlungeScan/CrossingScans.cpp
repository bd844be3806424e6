#include <cmath>
#include <iterator>

#include "Core/LogFile.h"
#include "Core/ThreadDatabase.h"
#include "Machining/PlungeScan/PlungeScanClassConstStep.h"
#include "Machining/PlungeScan/ScanSeries.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

namespace {
// Runs nearer the pull-back reference than half the lower midpoint are
// the reference's own contour again.
constexpr double kPullBackShare = 0.5;

double NearestTo(const BetweenScanPoint& p, ToolBoxSet& set, const PlungeScanSettings& settings)
{
    const Cxyz<double> tip{p.x, p.y, p.z};
    if (!std::isfinite(tip.x) || !std::isfinite(tip.y) || !std::isfinite(tip.z))
        return std::nan("");
    return NearestSegmentDistance3D(tip, settings.segmentRadius, set, settings.heightScale);
}
}  // namespace

void BPseries::TrimPullBacks(bool startPulledBack, bool endPulledBack, ScanPointPool& pool)
{
    bool trimEnd = endPulledBack;
    if (startPulledBack) {
        while (!empty() && front().start.kind == ScanEndOpen) {
            if (size() == 1 && !endPulledBack) {
                trimEnd = false;
                break;
            }
            ErasePiece(begin(), pool);
        }
    }
    if (trimEnd) {
        while (!empty() && back().finish.kind == ScanEndOpen) {
            if (size() == 1 && !startPulledBack)
                break;
            ErasePiece(std::prev(end()), pool);
        }
    }
}

void BPseries::RemovePulledBackRuns(const PlungeScanSettings& settings, ToolBoxSet& pullBack,
                                    ScanPointPool& pool)
{
    if (settings.midpointLower == -1)
        return;
    const double limit = kPullBackShare * settings.midpointLower;
    auto it = begin();
    while (it != end() && it->start.kind == ScanEndOpen && it->finish.kind == ScanEndOpen)
        ++it;
    if (it != end() && it->start.kind == ScanEndOpen)
        ++it;  // the piece after the first cut end
    while (it != end()) {
        auto last = it;
        while (last->finish.kind == ScanEndOpen && std::next(last) != end())
            ++last;
        const auto after = std::next(last);
        const bool border = it->start.kind == ScanEndBorder || last->finish.kind == ScanEndBorder;
        if (!border) {
            const double u = NearestTo(it->EndPosition(true), pullBack, settings);
            const double v = NearestTo(last->EndPosition(false), pullBack, settings);
            if (u < limit && v < limit) {
                while (it != after)
                    it = ErasePiece(it, pool);
                continue;
            }
        }
        it = after;
    }
}

void BPseries::ScanBetween(bool alongY, double fixed, const BetweenScanPoint& startSample,
                           const BetweenScanPoint& endSample, bool startPulledBack,
                           bool endPulledBack, PlungeScanClassConstStep& engine,
                           const PlungeScanSettings& settings, ToolBoxSet* reference)
{
    RequireMinHorizontalStep(settings);
    ScanPointPool& pool = engine.Pool();
    BetweenScanPieces t;
    t.InitFromEnds(startSample, endSample, pool, 0);
    BPseries made;
    if (settings.areaMode) {
        t.RefineGaps(alongY, fixed, engine, settings, true);
        made.SplitAtInsideArea(t, alongY, engine, settings);
    } else {
        if (!reference)
            ThrowSourceLocationException(kMsgBadInputData);
        ScanWallEvents events;
        bool found = t.RefineClosestApproach(startPulledBack, endPulledBack, alongY, fixed, engine,
                                             settings, *reference);
        t.RefineOffsetGaps(events, alongY, fixed, engine, settings, *reference);
        if (!found && events.empty() && !t.AnyInside()) {
            found = t.RefineClosestApproach(startPulledBack, endPulledBack, alongY, fixed, engine,
                                            settings, *reference);
            t.RefineOffsetGaps(events, alongY, fixed, engine, settings, *reference);
            if (!found && events.empty() && !t.AnyInside())
                t.CutAtNearestPoint(startPulledBack, endPulledBack, events, alongY, settings,
                                    *reference);
        }
        made.SplitAtEvents(t, events, engine);
    }
    t.ReleasePoints(pool);

    made.TrimPullBacks(startPulledBack, endPulledBack, pool);
    if (!settings.areaMode)
        if (ToolBoxSet* pullBack = engine.PullBackReference())
            made.RemovePulledBackRuns(settings, *pullBack, pool);

    if (made.empty()) {
        if (!startPulledBack || !endPulledBack)
            CLogFilePtr(kLogReportCategory | kLogWarning, GetThreadLogContext())
                .AppendText(" non-pullbacks on empty");
        return;
    }
    auto pullIn = [&](ScanEndRecord& record, BetweenScanPoint& p) {
        record = MakeScanEnd(ScanEndCut);
        if (settings.areaMode) {
            p.value = 0;
            SetInside(p, true);
        }
    };
    if (startPulledBack && made.front().start.kind == ScanEndOpen)
        pullIn(made.front().start, made.front().front());
    if (endPulledBack && made.back().finish.kind == ScanEndOpen)
        pullIn(made.back().finish, made.back().back());
    splice(cend(), made);
}

BPseries::FoundPoint BPseries::FindPointAt(PieceCursor& cursor, bool alongY, double coordinate)
{
    while (cursor.first != cursor.stop && !cursor.first->empty() &&
           coordinate >= ScanCoordinate(cursor.first->back(), alongY))
        ++cursor.first;
    while (cursor.stop != cursor.first && !std::prev(cursor.stop)->empty() &&
           coordinate <= ScanCoordinate(std::prev(cursor.stop)->front(), alongY))
        --cursor.stop;
    FoundPoint found;
    if (cursor.first != cursor.stop)
        return found;
    if (cursor.first != end() && !cursor.first->empty() &&
        ScanCoordinate(cursor.first->front(), alongY) == coordinate) {
        found.point = &cursor.first->front();
        found.cut = cursor.first->start.kind != ScanEndOpen;
        return found;
    }
    if (cursor.first != begin()) {
        BetweenScanPieces& before = *std::prev(cursor.first);
        if (!before.empty() && ScanCoordinate(before.back(), alongY) == coordinate) {
            found.point = &before.back();
            found.cut = before.finish.kind != ScanEndOpen;
        }
    }
    return found;
}

BPseries::CrossingSample BPseries::SampleCrossing(PieceCursor& cursor, bool alongY, double crossing,
                                                  double fixed, PlungeScanClassConstStep& engine,
                                                  const PlungeScanSettings& settings,
                                                  ToolBoxSet* reference)
{
    ScanPointPool& pool = engine.Pool();
    const Cxy<double> at = ScanLinePoint(alongY, fixed, crossing);
    FoundPoint found = FindPointAt(cursor, alongY, crossing);
    if (cursor.first != cursor.stop) {
        BPseries made;
        const iterator firstTaken = cursor.first;
        const iterator cursorStop = cursor.stop;
        iterator stopTaken = cursor.stop;
        if (!settings.areaMode && firstTaken->HasWallEnd()) {
            const BetweenScanPoint x = engine.ScanPoint(at, settings, reference, true);
            const bool downward = firstTaken->back().z <= firstTaken->front().z;
            auto before = [downward](double z, double h) { return downward ? z > h : z < h; };
            for (auto it = firstTaken; it != stopTaken; ++it) {
                BetweenScanPieces& piece = *it;
                const double hs = ScanEndHeight(piece, true), he = ScanEndHeight(piece, false);
                const bool passesEnd = x.z == he || !before(x.z, he);
                const bool passesStart = x.z == hs || before(x.z, hs);
                const bool startCut = piece.start.kind != ScanEndOpen;
                const bool endCut = piece.finish.kind != ScanEndOpen;
                enum
                {
                    kFirst,
                    kLast,
                    kSplit
                } action;
                auto decide = [&] {
                    if (!IsInside(x))
                        return kSplit;
                    if (!startCut)
                        return kLast;
                    if (!endCut)
                        return kFirst;
                    return std::fabs(x.z - he) < std::fabs(x.z - hs) ? kLast : kFirst;
                };
                if (startCut && !endCut)
                    action = passesStart ? kFirst : decide();
                else if (startCut)
                    action = passesEnd ? kLast : passesStart ? kFirst : decide();
                else
                    action = passesEnd ? kLast : decide();

                BetweenScanPieces& out = made.emplace_back();
                out.tag = piece.tag;
                if (action == kSplit) {
                    out.start = piece.start;
                    out.AppendPoint(piece.front(), pool);
                    out.AppendPoint(x, pool);
                    BetweenScanPieces& second = made.emplace_back();
                    second.tag = piece.tag;
                    second.finish = piece.finish;
                    second.AppendPoint(x, pool);
                    second.AppendPoint(piece.back(), pool);
                } else {
                    BetweenScanPoint inside = x;
                    SetInside(inside, true);
                    out.CopyThroughPool(piece, pool);
                    BetweenScanPoint& target = action == kFirst ? out.front() : out.back();
                    target = inside;
                    ScanEndRecord& record = action == kFirst ? out.start : out.finish;
                    // The end stays where the wall leaves the tube while that
                    // height is still on the shortened wall; only a sample past
                    // it, towards the piece's other end, carries it along.
                    const bool pastEnd = action == kFirst ? before(hs, x.z) : before(x.z, he);
                    if (pastEnd)
                        record.wallHeight = x.z;
                }
            }
        } else {
            stopTaken = std::next(firstTaken);
            BetweenScanPieces& a = *firstTaken;
            for (ScanEndRecord* r : {&a.start, &a.finish})
                if (r->kind == ScanEndWall)
                    *r = MakeScanEnd(ScanEndCut);
            auto point = a.begin();
            while (point != a.end() && ScanCoordinate(*point, alongY) < crossing)
                ++point;
            if (point == a.end() || ScanCoordinate(*point, alongY) != crossing)
                point = a.InsertPoint(point, engine.ScanPoint(at, settings, reference, true), pool);
            if (settings.areaMode && a.tag == -1)
                SetInside(*point, false);
            BetweenScanPieces b, c;
            b.tag = c.tag = a.tag;
            b.start = a.start;
            b.splice(b.cend(), a, a.begin(), std::next(point));
            c.AppendPoint(b.back(), pool);
            c.splice(c.cend(), a);
            c.finish = a.finish;
            b.finish = CutOrOpenEnd(b.back());
            c.start = CutOrOpenEnd(c.front());
            for (BetweenScanPieces* part : {&b, &c}) {
                if (!settings.areaMode) {
                    if (!reference)
                        ThrowSourceLocationException(kMsgBadInputData);
                    made.RefineAndSplit(*part, alongY, fixed, engine, settings, *reference);
                } else if (part->tag == 0) {
                    part->RefineGaps(alongY, fixed, engine, settings, true);
                    made.SplitAtInsideArea(*part, alongY, engine, settings);
                } else {
                    made.emplace_back().TakeOver(*part);
                }
                part->ReleasePoints(pool);
            }
        }
        for (BetweenScanPieces& piece : made) {
            if (piece.start.kind != ScanEndOpen)
                piece.start.partner = nullptr;
            if (piece.finish.kind != ScanEndOpen)
                piece.finish.partner = nullptr;
        }
        for (auto it = firstTaken; it != stopTaken;)
            it = ErasePiece(it, pool);
        const bool none = made.empty();
        const iterator firstNew = made.begin();
        splice(stopTaken, made);
        cursor.first = none ? stopTaken : firstNew;
        cursor.stop = cursorStop;
        found = FindPointAt(cursor, alongY, crossing);
    }

    CrossingSample sample;
    if (!found.point) {
        sample.point = engine.ScanPoint(at, settings, reference, true);
        sample.cut = true;
        return sample;
    }
    sample.point = *found.point;
    sample.cut = found.cut;
    // A point at a cut end stands for the contour: it is valued afresh.
    if (found.cut)
        engine.ValuePoint(sample.point, settings, reference, true);
    return sample;
}
