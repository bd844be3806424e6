/*
 * Groups closed loops into pockets, each a list of frag numbers that normally begins with the
 * outer loop and goes on with its islands. FindPockets first draws scanlines through the loops and
 * pairs their crossings into inside stretches; if that fails or does not place each frag exactly
 * once, it nests the loops by containment, and at last puts them all in one pocket. The geometry
 * questions go through IPocketMeasures, which the classes at the end answer from a raw set or a
 * frag set.
 */
#include "Machining/ZLevel/PocketFinding.h"

#include <algorithm>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Geometry/KernelWarning.h"
#include "Machining/Toolpath/FragGridBounds.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/PipeThinToolpath.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

namespace {
// The region reaches this far beyond every loop, so that each scanline
// starts and ends outside all of them.
constexpr double kRegionMargin = 1.0;  // mm
// Of the smallest loop's smaller side: crossings nearer than this to another
// segment are not told apart from it.
constexpr double kToleranceFraction = 0.01;
// A retried scanline takes this share of its smallest crossing gap.
constexpr double kRetryShare = 0.3333333333333333;
// Reach of the interior tests along a scanline and of the loop interior
// test of the nesting fallback.
constexpr double kScanInteriorRadius = 1.0;    // mm
constexpr double kNestingInteriorRadius = 10;  // mm
// How far the nesting fallback looks for another loop from a vertex.
constexpr double kNestingDistanceRadius = 100;  // mm

// Each retry divides the tolerance by three at least; past this many the
// crossings are not told apart at any tolerance a float can hold.
constexpr int kMaxRetries = 64;

// The middle of the box comes first, then finer steps. Each share is tried with a horizontal and a
// vertical line, so a frag gets at most 14 lines.
constexpr double kScanFractions[] = {0.5, 0.25, 0.75, 0.125, 0.375, 0.625, 0.875};

// t is a share of the way from a to b, not a length: t = 0.25 between x = 0 and x = 40 gives x =
// 10.
Cxyz<double> At(const Cxyz<double>& a, const Cxyz<double>& b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// The interval that holds t strictly inside, or -1.
std::int64_t HoldingInterval(const std::vector<ScanInterval>& intervals, double t)
{
    for (std::size_t i = 0; i < intervals.size(); ++i)
        if (intervals[i].first < t && t < intervals[i].second)
            return static_cast<std::int64_t>(i);
    return -1;
}

// One inside stretch of a scanline: the frags crossed where it begins and where it ends. An outer
// loop 0 around an island 1 gives the pairs (0, 1) and (1, 0).
struct SScanPair
{
    std::uint64_t entering = 0;
    std::uint64_t leaving = 0;
};

// Chains of pairs whose leaving frag enters the next; a pair may join
// several chains but starts at most one.
std::vector<std::vector<std::size_t>> ChainPairs(const std::vector<SScanPair>& pairs)
{
    std::vector<std::vector<std::size_t>> chains;
    std::vector<bool> taken(pairs.size(), false);
    std::size_t appended = 0;
    while (appended < pairs.size()) {
        const auto first = std::find(taken.begin(), taken.end(), false);
        if (first == taken.end())
            break;
        const std::size_t s = static_cast<std::size_t>(first - taken.begin());
        std::vector<std::size_t> chain{s};
        taken[s] = true;
        ++appended;
        std::uint64_t end = pairs[s].leaving;
        // The search runs forwards only, as the pairs come in scanline order. Pairs (0, 1), (1,
        // 0), (2, 2) give the chains {0, 1} and {2}.
        for (std::size_t j = s + 1; j < pairs.size(); ++j) {
            if (pairs[j].entering != end)
                continue;
            chain.push_back(j);
            taken[j] = true;
            ++appended;
            end = pairs[j].leaving;
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// One scanline attempt: the crossings that bound inside stretches, or
// false when the line does not tell them apart.
bool TryScanline(const IPocketMeasures& boxSet, std::uint64_t f, const Cxyz<double>& a,
                 const Cxyz<double>& b, double& tolerance, bool& retry,
                 std::vector<SScanCrossing>& kept)
{
    const std::size_t n = boxSet.FragCount();
    std::vector<SScanCrossing> crossings;
    std::vector<ScanInterval> intervals;
    boxSet.MeasureRadSegs2D(a, b, tolerance, crossings, intervals);
    // Later steps pair the crossings by position, so they must be in order of t.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const SScanCrossing& p, const SScanCrossing& q) { return p.t < q.t; });
    double smallestGap = tolerance;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        // The id modulo the frag count is the frag: with 3 frags, id 7 belongs to frag 1. The
        // caller passes only f below n, so n is not zero here.
        crossings[i].element %= n;
        if (i > 0)
            smallestGap = std::min(smallestGap, crossings[i].t - crossings[i - 1].t);
    }
    // Crossings too near one another for the tolerance: the same line again
    // with a finer one.
    auto fail = [&] {
        // A finer tolerance helps only if some gap is smaller than the present one. Tolerance 0.03
        // with a gap of 0.012 gives 0.004 for the next try; two crossings at one t give 0, after
        // which no gap can be smaller and the retries end.
        retry = tolerance > smallestGap;
        if (retry)
            tolerance = smallestGap * kRetryShare;
        return false;
    };

    kept.clear();
    for (const SScanCrossing& crossing : crossings) {
        // A crossing is judged by whether its frag holds the two ends of the interval around it,
        // which keeps the test points away from the crossing itself.
        const std::int64_t holder = HoldingInterval(intervals, crossing.t);
        if (holder < 0)
            return fail();
        const ScanInterval& band = intervals[static_cast<std::size_t>(holder)];
        const Cxyz<double> lo = At(a, b, band.first);
        const Cxyz<double> hi = At(a, b, band.second);
        const bool loInside =
            boxSet.IsInsideFrag(crossing.element, lo.x, lo.y, kScanInteriorRadius);
        const bool hiInside =
            boxSet.IsInsideFrag(crossing.element, hi.x, hi.y, kScanInteriorRadius);
        // Both ends on one side: the line only touches the loop there.
        if (loInside != hiInside)
            kept.push_back(crossing);
    }
    retry = false;
    if (kept.size() % 2 == 0 && ScanlineIntersectionsValid(boxSet, kept, intervals, f, a, b))
        return true;
    return fail();
}
}  // namespace

// Accepts a scanline only if crossings 2k and 2k + 1 bound a stretch inside the loops, f is among
// the frags crossed, and each frag's crossings alternate. The crossings must arrive sorted by t,
// with elements already reduced to frag numbers.
bool ScanlineIntersectionsValid(const IPocketMeasures& boxSet,
                                const std::vector<SScanCrossing>& crossings,
                                const std::vector<ScanInterval>& intervals, std::uint64_t f,
                                const Cxyz<double>& a, const Cxyz<double>& b)
{
    if (crossings.empty() || crossings.size() % 2 != 0)
        return false;
    for (std::size_t k = 0; 2 * k + 1 < crossings.size(); ++k) {
        const SScanCrossing& entering = crossings[2 * k];
        const SScanCrossing& leaving = crossings[2 * k + 1];
        if (entering.t == leaving.t || (k > 0 && entering.t == crossings[2 * k - 1].t))
            return false;
        const std::int64_t in = HoldingInterval(intervals, entering.t);
        const std::int64_t out = HoldingInterval(intervals, leaving.t);
        // Two crossings in one interval leave no stretch between them to test.
        if (in < 0 || out < 0 || in == out)
            return false;
        // The test points are the inner ends of the two intervals: for 0.10 to 0.12 and 0.40 to
        // 0.42 they lie at t = 0.12 and t = 0.40.
        const Cxyz<double> p = At(a, b, intervals[static_cast<std::size_t>(in)].second);
        const Cxyz<double> q = At(a, b, intervals[static_cast<std::size_t>(out)].first);
        if (!boxSet.IsInsideLoops(p.x, p.y, kScanInteriorRadius) ||
            !boxSet.IsInsideLoops(q.x, q.y, kScanInteriorRadius))
            return false;
    }
    bool crossesF = false;
    std::vector<std::uint64_t> frags;
    for (const SScanCrossing& crossing : crossings) {
        crossesF = crossesF || crossing.element == f;
        if (std::find(frags.begin(), frags.end(), crossing.element) == frags.end())
            frags.push_back(crossing.element);
    }
    if (!crossesF)
        return false;
    for (const std::uint64_t frag : frags) {
        // An island is left where the outer loop is entered, so a frag's
        // crossings need not start entering; they must alternate.
        std::size_t seen = 0;
        std::size_t previous = 0;
        for (std::size_t i = 0; i < crossings.size(); ++i) {
            if (crossings[i].element != frag)
                continue;
            // An outer loop around one island is crossed as outer, island, island, outer. The
            // outer loop sits at 0 and 3 and the island at 1 and 2, so each changes parity and
            // occurs twice.
            if (seen > 0 && i % 2 == previous % 2)
                return false;
            previous = i;
            ++seen;
        }
        if (seen % 2 != 0)
            return false;
    }
    return true;
}

// Draws lines through each frag not yet placed and groups the frags that a valid line crosses. It
// returns false at the first frag for which no line works, with output partly filled, so the
// caller must discard that output.
bool FindPocketsByScanlines(const IPocketMeasures& boxSet, const std::vector<SPocketOrder>& order,
                            const std::vector<SPocketRange>& x, const std::vector<SPocketRange>& y,
                            const SPocketRegion& region, PocketList& output, double tolerance)
{
    const std::size_t n = boxSet.FragCount();
    std::vector<bool> placed(n, false);
    std::size_t placedCount = 0;
    // Shared by all the lines that follow and only ever lowered: a tolerance refined for one frag
    // stays in force for the rest.
    double c = tolerance;
    for (const SPocketOrder& record : order) {
        if (placedCount >= n)
            break;
        const std::uint64_t f = record.frag;
        // A frag with an empty extent offers no line to draw. Unless another frag's line crosses
        // it, it stays unplaced and PocketsCoverAllFrags rejects the result.
        if (f >= n || placed[f] || x[f].IsEmpty() || y[f].IsEmpty())
            continue;

        std::vector<SScanCrossing> crossings;
        bool valid = false;
        std::size_t failures = 0;
        for (const double t : kScanFractions) {
            for (const bool horizontal : {true, false}) {
                Cxyz<double> a, b;
                if (horizontal) {
                    // For y from 10 to 30, t = 0.25 puts the line at y = 15. It spans the whole
                    // region, so that loops around this frag are crossed too.
                    const double at = y[f].min + t * (y[f].max - y[f].min);
                    a = {region.xmin, at, 0};
                    b = {region.xmax, at, 0};
                } else {
                    const double at = x[f].min + t * (x[f].max - x[f].min);
                    a = {at, region.ymin, 0};
                    b = {at, region.ymax, 0};
                }
                bool retry = true;
                // TryScanline clears retry when a finer tolerance cannot help, which moves the
                // search on to the next line.
                for (int tries = 0; retry && tries < kMaxRetries; ++tries) {
                    valid = TryScanline(boxSet, f, a, b, c, retry, crossings);
                    if (valid)
                        break;
                    ++failures;
                }
                if (valid)
                    break;
            }
            if (valid)
                break;
        }
        if (!valid) {
            KernelWarning().AppendText("ScanlineIntersectionsValid failed completely.");
            return false;
        }
        if (failures > 0)
            KernelWarning()
                .AppendText("ScanlineIntersectionsValid failed ")
                .AppendUnsigned(failures)
                .AppendText("times.");

        std::vector<SScanPair> pairs;
        for (std::size_t k = 0; 2 * k + 1 < crossings.size(); ++k)
            pairs.push_back({crossings[2 * k].element, crossings[2 * k + 1].element});
        for (const std::vector<std::size_t>& chain : ChainPairs(pairs)) {
            const std::uint64_t head = pairs[chain.front()].entering;
            std::vector<std::uint64_t>* pocket = nullptr;
            // An unplaced head starts a pocket. A placed head that already leads one lets the
            // chain add to it, for instance an island that earlier lines missed.
            if (!placed[head]) {
                output.emplace_back();
                pocket = &output.back();
            } else {
                for (std::vector<std::uint64_t>& candidate : output)
                    if (!candidate.empty() && candidate.front() == head)
                        pocket = &candidate;
                // Its head is an island of another pocket: what lies
                // beyond it bounds a pocket of its own.
                if (pocket == nullptr) {
                    output.emplace_back();
                    pocket = &output.back();
                }
            }
            for (const std::size_t p : chain) {
                // The entering frags are enough, because alternating crossings make each crossed
                // frag the entering one of some pair. Pairs (0, 1) and (1, 0) give the pocket {0,
                // 1}, outer loop first.
                const std::uint64_t frag = pairs[p].entering;
                if (placed[frag])
                    continue;
                pocket->push_back(frag);
                placed[frag] = true;
                ++placedCount;
            }
            // Only a pocket appended just above can be empty, since a candidate had to hold its
            // head, so pop_back removes the right one.
            if (pocket->empty())
                output.pop_back();
        }
    }
    return true;
}

// True when each number below fragCount occurs exactly once over all pockets. A repeated or
// out-of-range number fails at once; no pockets for no frags passes.
bool PocketsCoverAllFrags(const PocketList& output, std::size_t fragCount)
{
    std::vector<bool> seen(fragCount, false);
    std::size_t total = 0;
    for (const std::vector<std::uint64_t>& pocket : output) {
        for (const std::uint64_t frag : pocket) {
            if (frag >= fragCount || seen[frag])
                return false;
            seen[frag] = true;
            ++total;
        }
    }
    return total == fragCount;
}

// Counts the loops around each loop: an even count makes an outer loop, an odd count an island.
// For 0 around 1 around 2 the counts are 0, 1 and 2, giving the pockets {0, 1} and {2}.
void OrganiseByInteriorness(const IPocketMeasures& boxSet, PocketList& output)
{
    const std::size_t n = boxSet.FragCount();
    if (n == 1) {
        output.push_back({0});
        return;
    }
    std::vector<Cxyz<double>> representative(n);
    std::vector<bool> hasPoint(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        // Each loop is represented by its vertex farthest from the other loops, where a touching
        // or close neighbour disturbs the inside tests least. Starting at -1 lets a distance of 0
        // qualify.
        double best = -1;
        for (const Cxyz<double>& p : boxSet.LoopVertices(i)) {
            const double d = boxSet.DistanceToOtherLoops(i, p.x, p.y, kNestingDistanceRadius);
            if (d > best) {
                best = d;
                representative[i] = p;
                hasPoint[i] = true;
            }
        }
    }
    std::vector<std::vector<std::size_t>> containers(n);
    for (std::size_t r = 0; r < n; ++r) {
        // A loop without vertices gets no containers, so it counts as an outer loop and heads a
        // pocket of its own.
        if (!hasPoint[r])
            continue;
        for (std::size_t k = 0; k < n; ++k)
            if (k != r && boxSet.IsInsideFrag(k, representative[r].x, representative[r].y,
                                              kNestingInteriorRadius))
                containers[r].push_back(k);
    }
    std::vector<bool> placed(n, false);
    std::size_t placedCount = 0;
    auto allPlaced = [&](const std::vector<std::size_t>& frags, std::size_t except) {
        return std::all_of(frags.begin(), frags.end(),
                           [&](std::size_t k) { return k == except || placed[k]; });
    };
    while (placedCount < n) {
        const std::size_t placedBefore = placedCount;
        const std::size_t firstNew = output.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (placed[i] || containers[i].size() % 2 != 0 || !allPlaced(containers[i], n))
                continue;
            output.push_back({i});
        }
        // Outer loops of this pass are placed only now, so that a loop
        // nested in one of them waits for a later pass.
        for (std::size_t p = firstNew; p < output.size(); ++p) {
            placed[output[p].front()] = true;
            ++placedCount;
        }
        for (std::size_t p = firstNew; p < output.size(); ++p) {
            const std::uint64_t head = output[p].front();
            for (std::size_t i = 0; i < n; ++i) {
                if (placed[i] || containers[i].size() % 2 == 0)
                    continue;
                // An island joins a head that contains it once its other containers are placed. A
                // loop inside 0, 1 and 2 is passed over for pocket 0, as 2 is still unplaced, and
                // joins the pocket headed by 2.
                const std::vector<std::size_t>& in = containers[i];
                if (std::find(in.begin(), in.end(), head) == in.end() || !allPlaced(in, head))
                    continue;
                output[p].push_back(i);
                placed[i] = true;
                ++placedCount;
            }
        }
        // Loops that wait for one another, such as two that each test as inside the other, would
        // otherwise keep this running for ever. The caller's coverage check catches the frags left
        // over.
        if (placedCount == placedBefore)
            break;
    }
}

void CFindPockets::CollectExtents(std::vector<SPocketRange>& x, std::vector<SPocketRange>& y) const
{
    // The ranges are reset first because FragExtent can return without writing to them.
    const std::size_t n = m_boxSet->FragCount();
    x.assign(n, {});
    y.assign(n, {});
    for (std::size_t i = 0; i < n; ++i)
        m_boxSet->FragExtent(i, x[i], y[i]);
}

void CFindPockets::FindPockets()
{
    const std::size_t n = m_boxSet->FragCount();
    std::vector<SPocketRange> x, y;
    CollectExtents(x, y);

    std::vector<SPocketOrder> order(n);
    SPocketRegion region{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                         std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    double smallest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < n; ++i) {
        const bool empty = x[i].IsEmpty() || y[i].IsEmpty();
        // The key is the height of the box in y, so low loops are scanned first. An empty extent
        // gets key 0 and also forces the tolerance to 0.
        order[i] = {empty ? 0.0f : y[i].max - y[i].min, i};
        if (empty) {
            smallest = 0;
            continue;
        }
        region.xmin = std::min(region.xmin, double(x[i].min));
        region.xmax = std::max(region.xmax, double(x[i].max));
        region.ymin = std::min(region.ymin, double(y[i].min));
        region.ymax = std::max(region.ymax, double(y[i].max));
        smallest =
            std::min(smallest, std::min(double(x[i].max - x[i].min), double(y[i].max - y[i].min)));
    }
    std::sort(order.begin(), order.end(), [](const SPocketOrder& a, const SPocketOrder& b) {
        return a.key < b.key || (a.key == b.key && a.frag < b.frag);
    });
    region.xmin -= kRegionMargin;
    region.xmax += kRegionMargin;
    region.ymin -= kRegionMargin;
    region.ymax += kRegionMargin;
    // A smallest side of 5 mm gives 0.05. With no frags, smallest still holds the largest double
    // and must not be used.
    const double tolerance = n == 0 ? 0 : kToleranceFraction * smallest;

    PocketList& output = *m_pockets;
    // Collected apart, so that a partial result never reaches the shared list. Success appends to
    // that list, while the fallbacks clear it first.
    PocketList found;
    if (FindPocketsByScanlines(*m_boxSet, order, x, y, region, found, tolerance) &&
        PocketsCoverAllFrags(found, n)) {
        output.insert(output.end(), found.begin(), found.end());
        return;
    }
    output.clear();
    if (m_boxSet->HasLoopVertices())
        OrganiseByInteriorness(*m_boxSet, output);
    else
        KernelWarning().AppendText(
            "Failed to find pockets using scanlines, and cannot organise using interiorness");
    if (PocketsCoverAllFrags(output, n))
        return;
    // The last resort loses no frag, but the head is then simply frag 0 and not a loop found to be
    // the outer one.
    output.clear();
    output.emplace_back();
    for (std::size_t i = 0; i < n; ++i)
        output.back().push_back(i);
}

namespace {
void ExtentFromBox(const FloatBox& box, SPocketRange& x, SPocketRange& y)
{
    if (box.count == 0)
        return;
    x = {box.xmin, box.xmax};
    y = {box.ymin, box.ymax};
}

std::vector<Cxyz<double>> GridVertices(const FMsArray& points, FGridC grid)
{
    std::vector<Cxyz<double>> vertices;
    for (std::uint64_t p = 0; p < grid.count; ++p) {
        const CGridVal code = GetGridPoint(grid, p);
        // An arc's centre does not lie on the loop, so it must not count as a vertex.
        if (code.IsArcCentre())
            continue;
        const Cxyz<float> q = points.Point(code.PointIndex());
        vertices.push_back({q.x, q.y, q.z});
    }
    return vertices;
}
}  // namespace

CToolBoxSetPocketMeasures::CToolBoxSetPocketMeasures(ToolBoxSet& set) : m_toolBoxSet(set)
{
    // A set already built without stored colours is refused; one not yet built is accepted.
    if (set.built && !set.storeColors)
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
}

void CToolBoxSetPocketMeasures::MeasureRadSegs2D(const Cxyz<double>& a, const Cxyz<double>& b,
                                                 double radius,
                                                 std::vector<SScanCrossing>& crossings,
                                                 std::vector<ScanInterval>& intervals) const
{
    // The leading :: below picks the visitor class, not this method of the same name. Results are
    // added to the caller's vectors without clearing them.
    IntervalList near;
    RadialCrossingList crossed;
    ::MeasureRadSegs2D measure({a.x, a.y}, {b.x, b.y}, radius, nullptr, &near, &crossed);
    VisitToolBoxSet(m_toolBoxSet, measure);
    for (const SInterval& interval : near)
        intervals.emplace_back(interval.low, interval.high);
    // Going through 32 bits keeps a negative id from widening to 64 bits: -1 becomes 4294967295.
    for (const auto& [t, id] : crossed)
        crossings.push_back({t, static_cast<std::uint64_t>(static_cast<std::uint32_t>(id))});
}

bool CToolBoxSetPocketMeasures::IsInsideFrag(std::size_t frag, double x, double y,
                                             double radius) const
{
    return MeasureGridNInteriorDistance2D(x, y, radius, m_toolBoxSet,
                                          static_cast<std::int64_t>(FragCount()),
                                          static_cast<std::int64_t>(frag)) > 0;
}

bool CToolBoxSetPocketMeasures::IsInsideLoops(double x, double y, double radius) const
{
    return MeasureInteriorDistance2D(x, y, radius, m_toolBoxSet) > 0;
}

double CToolBoxSetPocketMeasures::DistanceToOtherLoops(std::size_t frag, double x, double y,
                                                       double radius) const
{
    MeasurePointDistance2DExGridN measure(x, y, radius, static_cast<std::int64_t>(FragCount()),
                                          static_cast<std::int64_t>(frag));
    VisitToolBoxSet(m_toolBoxSet, measure);
    return measure.dist;
}

// Both references name the same set: the base measures through the general type, while this class
// reads the raw rows and points. The set must outlive the object.
CRawSetPocketMeasures::CRawSetPocketMeasures(ToolBoxSetRaw& set)
    : CToolBoxSetPocketMeasures(set), m_set(set)
{
}

std::size_t CRawSetPocketMeasures::FragCount() const
{
    return static_cast<std::size_t>(m_set.rowCount);
}

void CRawSetPocketMeasures::FragExtent(std::size_t frag, SPocketRange& x, SPocketRange& y) const
{
    FloatBox box;
    FGridC row(m_set.rows[frag]);
    ExtendBoxByFragGrid(box, m_set.rawPoints, row, true);
    ExtentFromBox(box, x, y);
}

std::vector<Cxyz<double>> CRawSetPocketMeasures::LoopVertices(std::size_t frag) const
{
    return GridVertices(m_set.rawPoints, FGridC(m_set.rows[frag]));
}

CFragSetPocketMeasures::CFragSetPocketMeasures(EvaToolBoxFrags& set)
    : CToolBoxSetPocketMeasures(set), m_set(set),
      m_boundaries(dynamic_cast<EvaToolBoxBoundaries*>(&set) != nullptr)
{
}

std::size_t CFragSetPocketMeasures::FragCount() const
{
    return m_set.frags.size();
}

void CFragSetPocketMeasures::FragExtent(std::size_t frag, SPocketRange& x, SPocketRange& y) const
{
    const SToolBoxFragElement& element = m_set.frags[frag];
    if (!element.frag)
        return;
    // A box already stored with the frag saves the walk, which is needed only when that box holds
    // no points.
    const FloatBox& known = element.frag->GetFrag().box;
    if (known.count != 0) {
        ExtentFromBox(known, x, y);
        return;
    }
    FloatBox box;
    CFragIterator walk(*element.frag.Get(), false);
    walk.ExtendBox(box, Quaternion{0, 0, 0, 1});
    ExtentFromBox(box, x, y);
}

std::vector<Cxyz<double>> CFragSetPocketMeasures::LoopVertices(std::size_t frag) const
{
    // A missing frag, or one that writes no grid, yields an empty list, which
    // OrganiseByInteriorness takes as a loop without a representative point.
    const SToolBoxFragElement& element = m_set.frags[frag];
    if (!element.frag)
        return {};
    // One frag per scratch toolpath: a frag without length writes no grid,
    // and the vertices must stay with the frag's own number.
    CPipeThinToolpath scratch;
    scratch.AppendFrag(*element.frag.Get(), false, false);
    TMsArray points;
    std::vector<TGridC> grids;
    scratch.ToValueGrids(points, grids, false);
    if (grids.empty())
        return {};
    return GridVertices(FMsArray(points), FGridC(grids.front()));
}
