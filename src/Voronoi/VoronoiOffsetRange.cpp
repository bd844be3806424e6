/*
 * Finds a clearance to offset at that keeps a margin from the clearances where the offset changes
 * shape, and labels the regions an offset cuts out. The search gathers the critical clearances as
 * single values and ranges, pushes the wanted clearance up past them, and settles for the middle
 * of the widest gap within the limit when the margin cannot be kept. Labelling is a separate step
 * that writes region numbers and crossing edges into the diagram. BuildXoiDiagram reads both, so
 * labelling must come first and use the same clearance.
 */
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Core/LogFile.h"
#include "Core/NumberText.h"
#include "Core/ThreadDatabase.h"
#include "Geometry/IntervalList.h"
#include "Geometry/ParameterList.h"
#include "Voronoi/VoronoiFunctions.h"

// Queries of a finished diagram: the clearance to offset at, kept clear of
// every clearance where the offset's topology changes, and the regions that
// the offset at a clearance forms.

namespace {

CString Real(double value)
{
    return FormatReal(value, 15, false, ".", true, false);
}

bool IsFlat(const VoiEdge* e)
{
    return e && (e->Kind == kVoiParallelBisector || e->Kind == kVoiCircleBisector);
}

void AddRange(IntervalList& ranges, double a, double b)
{
    ranges.Add({std::min(a, b), std::max(a, b)});
}

void CollectCritical(const VoiDiagram& diagram, SortedReals& values, IntervalList& ranges)
{
    for (const VoiVertex& b : diagram.Bottlenecks) {
        if (b.Type != kVoiBottleneck)
            continue;
        const VoiEdge* up = b.Edge[0];
        const VoiEdge* down = b.Edge[2];
        // A bottleneck on a flat edge blocks the whole span between the tops of its two upward
        // edges; otherwise its own clearance is enough.
        if (IsFlat(up) && up->Upper && down && down->Upper)
            AddRange(ranges, up->Upper->Clearance, down->Upper->Clearance);
        else
            values.Insert(b.Clearance);
    }
    for (const VoiVertex& v : diagram.Vertices) {
        if (v.Type == kVoiPeak) {
            values.Insert(v.Clearance);
            for (int i : {0, 1, 3}) {
                const VoiEdge* e = v.Edge[i];
                if (IsFlat(e) && e->Lower && e->Lower->Type != kVoiBottleneck)
                    AddRange(ranges, e->Lower->Clearance, v.Clearance);
            }
        } else if (v.Type == kVoiOrdinary) {
            values.Insert(v.Clearance);
        }
    }
    // One of these edges that runs downhill, say from 3.2 at Lower to 3.1 at Upper, blocks the
    // clearances from 3.1 to 3.2.
    for (const VoiEdge& e : diagram.Edges)
        if ((e.Kind == kVoiLinesBisector || e.Kind == kVoiConicBisector) && e.Upper && e.Lower &&
            e.Upper->Clearance < e.Lower->Clearance)
            AddRange(ranges, e.Upper->Clearance, e.Lower->Clearance);
}

// Pushes r clear of the values and ranges by the margin, until neither moves
// it or it reaches the stop; whether it reached the stop.
bool PushClear(double& r, double margin, double stop, const SortedReals& values,
               const IntervalList& ranges)
{
    auto valuesScan = [&]() {
        const double before = r;
        // With margin 1 and values 5 and 6.5, r = 4.5 moves to 6 and then to 7.5; a next value of
        // 9 is not below 8.5, so the scan ends.
        for (std::size_t i = values.LowerBound(r - margin);
             i < values.size() && values[i] < r + margin && r < stop; ++i)
            r = values[i] + margin;
        return r != before;
    };
    auto rangesScan = [&]() {
        const double before = r;
        for (std::size_t i = ranges.LowerBound(r - margin);
             i < ranges.size() && ranges[i].low < r + margin && r < stop; ++i)
            r = ranges[i].high + margin;
        return r != before;
    };
    valuesScan();
    // A bound on the alternation: each move passes at least one value or range.
    const std::size_t bound = values.size() + ranges.size() + 2;
    // Clearing a range can land r beside a value and the other way round, so the scans alternate.
    // One scan without a move is enough to stop, because the other scan has just left r clear at
    // the same place.
    for (std::size_t step = 0; step <= bound && r < stop; ++step) {
        if (!rangesScan() || r >= stop)
            break;
        if (!valuesScan())
            break;
    }
    // A step adds the margin without clamping, so r can end beyond the stop; after a true result
    // callers replace r.
    return r >= stop;
}

}  // namespace

double FindOffsetRangeGap(VoiDiagram& diagram, double wanted, double margin, double limit)
{
    const double h = wanted + limit;
    SortedReals values;
    IntervalList ranges;
    CollectCritical(diagram, values, ranges);

    double r = wanted;
    if (!PushClear(r, margin, h, values, ranges))
        return r;

    for (double v : values)
        ranges.Add({v, v});
    // Values join as ranges of zero width, and the wanted clearance itself as the lower end of the
    // first usable gap. With wanted 2, margin 1.5, limit 4 and values 3 and 5, the push reaches
    // 6.5, past the stop at 6. The gaps 2 to 3 and 3 to 5 remain, and the wider one gives 4.
    ranges.Add({wanted, wanted});
    double bestWidth = -1, bestMiddle = 0;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const double lo = ranges[i - 1].high, hi = ranges[i].low;
        const double middle = lo == hi ? hi : (lo + hi) / 2;
        if (middle >= wanted && middle <= h && hi - lo > bestWidth) {
            bestWidth = hi - lo;
            bestMiddle = middle;
        }
    }
    if (bestWidth >= 0) {
        CLogFilePtr(kLogInformation, GetThreadLogContext())
            .AppendText("Find Best range gap for vroffset revised to ")
            .AppendString(Real(bestWidth / 2))
            .AppendText(" from ")
            .AppendString(Real(margin));
        return bestMiddle;
    }

    // No gap has its middle between wanted and h, so the limit is given up and the push repeated
    // with a stop past the highest single value.
    const double o = (values.empty() ? wanted : values.back()) + 1 + margin;
    r = wanted;
    if (PushClear(r, margin, o, values, ranges))
        r = o;
    CLogFilePtr(kLogWarning, GetThreadLogContext())
        .AppendText("Offset displaced to ")
        .AppendString(Real(r))
        .AppendText(" beyond ")
        .AppendString(Real(h));
    return r;
}

// Returns the number of regions, numbered from 0. Peaks and elements must arrive with Region -1,
// since another value counts as already labelled.
int LabelOffsetRegions(VoiDiagram& diagram, double x)
{
    // Elements by the vertex their branch climbs to, so that a region grows
    // from a work list instead of repeated scans of every element.
    std::unordered_map<const VoiVertex*, std::vector<VoiBEdge*>> byBranchTop;
    std::size_t elementCount = 0;
    for (VoiBLoop& loop : diagram.Loops)
        for (VoiBEdge& e : loop.Edges)
            if (e.Live) {
                ++elementCount;
                if (e.BranchTop)
                    byBranchTop[e.BranchTop].push_back(&e);
            }

    int n = 0;
    std::vector<VoiBEdge*> work;
    auto reached = [&](const VoiVertex* v) {
        auto it = byBranchTop.find(v);
        if (it != byBranchTop.end())
            work.insert(work.end(), it->second.begin(), it->second.end());
    };
    for (VoiVertex& m : diagram.Vertices) {
        if (m.Type != kVoiPeak || m.Region != -1 || !(m.Clearance > x))
            continue;
        m.Region = n;
        work.clear();
        reached(&m);
        while (!work.empty()) {
            VoiBEdge* begin = work.back();
            work.pop_back();
            if (!begin->Live || begin->Region != -1 || !begin->FaceTop ||
                !(begin->FaceTop->Clearance > x) || !begin->BranchTop ||
                begin->BranchTop->Region != n)
                continue;
            VoiBEdge* element = begin;
            // Follows the offset boundary backwards from element to element; the step limit ends a
            // walk that never returns to its start.
            for (std::size_t step = 0; element && step <= elementCount; ++step) {
                if (element->FaceTop && element->FaceTop->Clearance > x)
                    element->Region = n;
                VoiBVertex* s = element->StartVertex();
                VoiEdge* ray = s ? s->Edge[0] : nullptr;
                if (!ray)
                    break;
                VoiVertex* b = ray->Upper;
                if (b && b->Type == kVoiBottleneck) {
                    // At or above its clearance a bottleneck has changed how the boundary
                    // connects, so the walk goes on from the opposite ray.
                    if (x >= b->Clearance)
                        ray = ray == b->Edge[1] ? b->Edge[3] : b->Edge[1];
                    VoiVertex* p = ray && ray->SiteA ? ray->SiteA->BranchTop : nullptr;
                    if (p) {
                        const int before = p->Region;
                        p->Region = p->Clearance > x ? n : -1;
                        // Queue the branch only when its top newly joins the region, or its
                        // elements would be added again at each crossing.
                        if (p->Region == n && before != n)
                            reached(p);
                    }
                }
                element = ray ? ray->SiteA : nullptr;
                if (element == begin)
                    break;
            }
        }
        ++n;
    }

    for (VoiEdge& e : diagram.Edges) {
        if (e.Kind == kVoiNoBisector || !e.Upper || !(e.Upper->Clearance > x) || !e.SiteA)
            continue;
        e.Region = e.SiteA->Region;
        if (e.Upper->Region == -1)
            e.Upper->Region = e.Region;
        // An edge with its lower end at or below x and its upper end above it crosses the offset.
        // At x = 2, an edge from 1 to 3 does and one from 2.5 to 3 does not. Each crossing ends
        // SiteA's piece of the boundary and starts SiteB's.
        if (e.Lower && e.Lower->Clearance <= x) {
            e.SiteA->CrossA = &e;
            if (e.SiteB)
                e.SiteB->CrossB = &e;
        }
    }
    return n;
}
