/*
 * Lays out one family of parallel fibres, fills and copies its intervals, and converts between
 * positions and fibre indices. ReconcileWith is the core: it extends, adds and joins intervals in
 * this set until each fibre covers the nodes that the crossing set covers there, and it leaves the
 * crossing set unchanged. It relies on CrossingRange for the node indices kept in lowCross and
 * highCross. Fibre positions must ascend and each fibre's intervals must be sorted, because the
 * lookups and sweeps only move forward or correct by one step.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Exceptions.h"
#include "Core/FloatCompare.h"
#include "Core/LogFile.h"
#include "Core/Messages.h"
#include "Core/ThreadDatabase.h"
#include "Machining/Fibre/FibreInterval.h"

namespace {
// The estimate (v - lo) / (hi - lo) * n truncated and clamped to [a, b]
// before it becomes an integer, so that a value far outside or not a
// number cannot overflow the conversion.
std::int32_t ClampedEstimate(double v, double lo, double hi, double n, std::int32_t add,
                             std::int32_t a, std::int32_t b)
{
    double e = std::trunc((v - lo) / (hi - lo) * n) + add;
    // The negated test also catches a value that is not a number, which would pass a plain e < a.
    // Callers deal with lo equal to hi beforehand, as the division needs a span.
    if (!(e >= a))
        e = a;
    if (e > b)
        e = b;
    return static_cast<std::int32_t>(e);
}

// One interval end of the crossing set, tagged with the fibre it lies on, for the sweep in
// ReconcileWith.
struct SReconcileEvent
{
    float value;
    std::int32_t kind;  // 0 start, 1 end
    std::int32_t fibre;
};

bool EventLess(const SReconcileEvent& a, const SReconcileEvent& b)
{
    if (a.value != b.value)
        return a.value < b.value;
    // Starts sort before ends of the same value, so an end lying exactly at the sweep position
    // cannot hold back a start there.
    if (a.kind != b.kind)
        return a.kind < b.kind;
    return a.fibre < b.fibre;
}

const SCutterContact kNone{0, kNoContactCode};

// Moves the whole upper end, contact and node index included, so the three stay consistent. Loop
// marks are not carried over; ReconcileWith resets them after merging.
void TakeHigh(SFibreInterval& target, const SFibreInterval& source)
{
    target.high = source.high;
    target.highContact = source.highContact;
    target.highCross = source.highCross;
}

void TakeLow(SFibreInterval& target, const SFibreInterval& source)
{
    target.low = source.low;
    target.lowContact = source.lowContact;
    target.lowCross = source.lowCross;
}
}  // namespace

// Spreads the fibres evenly over range with both borders included. The spacing is an upper bound
// on the pitch: a span of 10 with spacing 3 gives trunc(3.33) + 2 = 5 steps, so 6 fibres 2 apart.
// Intervals already on the fibres are not cleared here.
void CFibreSet::Layout(std::pair<float, float> range, float spacing,
                       std::pair<float, float> crossRange, bool alongX)
{
    const double span = static_cast<double>(range.second) - range.first;
    if (!(std::isfinite(spacing) && spacing > 0) || !std::isfinite(range.first) ||
        !std::isfinite(range.second) || !(span >= 0))
        ThrowSourceLocationException("Machining\\Weave", 20, kMsgGenericAlgorithmFailure);
    const double steps = std::trunc(span / spacing) + 2;
    // Checked while still a double, because converting too large a value to an integer is
    // undefined.
    if (!(steps < std::numeric_limits<std::int32_t>::max() - 8))
        ThrowSourceLocationException("Machining\\Weave", 21, kMsgGenericAlgorithmFailure);
    // At least four steps, so even a span of zero gets five fibres.
    count = std::max(static_cast<std::int32_t>(steps), 4) + 1;
    // The storage only grows here, so count, not fibres.size(), tells how many fibres are in use.
    if (fibres.size() < static_cast<std::size_t>(count))
        fibres.resize(static_cast<std::size_t>(count));
    lo = range.first;
    hi = range.second;
    crossLo = crossRange.first;
    crossHi = crossRange.second;
    runsAlongX = alongX;
    const bool single = EqualFloats(lo, hi);
    for (std::int32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        // This form of the blend gives exactly lo at t = 0 and hi at t = 1, which lo + t * (hi -
        // lo) might miss by rounding.
        Fibre(i).position = single ? lo : (1 - t) * lo + t * hi;
    }
}

void CFibreSet::CopyLayout(const CFibreSet& other)
{
    lo = other.lo;
    hi = other.hi;
    count = other.count;
    runsAlongX = other.runsAlongX;
    crossLo = other.crossLo;
    crossHi = other.crossHi;
    // Must come before the positions are written, as this set may hold fewer fibres than other.
    fibres.resize(other.fibres.size());
    for (std::int32_t i = 0; i < count; ++i)
        Fibre(i).position = other.Position(i);
}

// Replaces intervals fibre by fibre by index, without comparing positions. If this set has more
// fibres than other, the surplus ones keep what they had.
void CFibreSet::CopyIntervals(const CFibreSet& other)
{
    const std::int32_t n = std::min(count, other.count);
    for (std::int32_t i = 0; i < n; ++i) {
        FibreIntervalList& f = Fibre(i);
        const FibreIntervalList& o = other.Fibre(i);
        f.assign(o.begin(), o.end());
        f.firstLoop = o.firstLoop;
        f.lastLoop = o.lastLoop;
    }
}

void CFibreSet::ClearIntervals()
{
    for (std::int32_t i = 0; i < count; ++i)
        Fibre(i).clear();
}

void CFibreSet::MergeIntervals(const CFibreSet& other)
{
    const std::int32_t n = std::min(count, other.count);
    for (std::int32_t i = 0; i < n; ++i)
        for (const SFibreInterval& iv : other.Fibre(i))
            Fibre(i).Add(iv);
}

// The full run of a fibre, its two ends carrying no cutter contact.
SFibreExtent CFibreSet::Extent() const
{
    return {crossLo, crossHi, kNone, kNone};
}

void CFibreSet::Invert(bool absoluteNormals)
{
    const SFibreExtent extent = Extent();
    for (std::int32_t i = 0; i < count; ++i)
        Fibre(i).Invert(extent, absoluteNormals);
}

float CFibreSet::FillGapsById(std::span<const FibreLoopEntry> loops, bool byDefault)
{
    const SFibreExtent extent = Extent();
    float sum = 0;
    for (std::int32_t i = 0; i < count; ++i)
        sum += Fibre(i).FillGapsById(loops, byDefault, extent);
    return sum;
}

// Turns pairs given as fractions 0 to 1 of the cross range into intervals on fibre i. They are
// appended as they come, neither sorted nor merged, so the pairs must ascend. The node indices
// start at 0 and get their real values in ReconcileWith.
void CFibreSet::AppendMeasuredSpans(std::int32_t i, std::span<const SInterval> pairs,
                                    std::pair<float, float> setRange, float c, bool complement)
{
    FibreIntervalList& fibre = Fibre(i);
    const bool single = EqualFloats(crossLo, crossHi);
    const auto at = [&](double t) {
        return single ? crossLo : static_cast<float>((1 - t) * crossLo + t * crossHi);
    };
    const auto append = [&](float low, float high) {
        fibre.push_back({low, high, kNone, kNone, 0, 0, kNoLoop, kNoLoop});
    };
    if (!complement) {
        const float lowest = setRange.first - c, highest = setRange.second + c;
        for (const SInterval& p : pairs) {
            const float f0 = at(p.low), f1 = at(p.high);
            // Clips to the set's range grown by c. On a cross range 0..10 the pair 0.2 to 0.5
            // gives 2..5; with a set range 3..8 and c = 0.5 it becomes 2.5..5. Spans that are
            // empty or merely touch the limit are dropped.
            if (f1 > f0 && f0 < highest && f1 > lowest)
                append(std::max(f0, lowest), std::min(f1, highest));
        }
        return;
    }
    const std::size_t n = pairs.size();
    // The complement takes the stretches between the pairs and ignores setRange and c. On 0..10
    // the pairs 0 to 0.2 and 0.5 to 0.7 give 2..5 and 7..10; no pairs at all give the whole range.
    for (std::size_t k = 0; k <= n; ++k) {
        if (k == 0 && n > 0 && pairs[0].low == 0)
            continue;
        if (k == n && n > 0 && pairs[n - 1].high == 1)
            continue;
        const float from = k == 0 ? crossLo : at(pairs[k - 1].high);
        const float to = k == n ? crossHi : at(pairs[k].low);
        // Overlapping pairs would make to smaller than from; the maximum turns that into a
        // zero-length interval instead of a reversed one.
        append(from, std::max(from, to));
    }
}

// Cell i lies between fibres i and i + 1, and a position on a fibre belongs to the cell above it.
// With fibres at 0, 2, 4, 6, 8, 10, p = 4 gives cell 2, while p = 10 and anything beyond give the
// last cell, 4. The result is -1 below the range.
std::int32_t CFibreSet::CellIndex(float p) const
{
    if (count < 2 || std::isnan(p) || p < lo)
        return -1;
    if (p > hi || EqualFloats(lo, hi))
        return count - 2;
    std::int32_t i = ClampedEstimate(p, lo, hi, count - 1, 0, 0, count - 2);
    // Rounding in the estimate or in the stored positions can put p just across a fibre, so the
    // index is corrected against the real positions.
    if (i > 0 && p < Position(i))
        --i;
    else if (i < count - 2 && p >= Position(i + 1))
        ++i;
    return i;
}

// Finds the first fibre at or above low and the last at or below high. With fibres at 0, 2, 4, 6,
// 8, 10, the stretch 3..7 gives 2 and 3. The stretch 4.5..5.5 holds no fibre: it returns false but
// still sets 3 and 2, which ReconcileWith uses to place the interval in its cell.
bool CFibreSet::CrossingRange(std::int32_t& first, std::int32_t& last, float low, float high) const
{
    // This exit leaves first and last untouched, so a caller that reads them regardless has to
    // preset them.
    if (count < 1 || !(lo <= high) || !(low <= hi))
        return false;
    const std::int32_t n = count - 1;
    if (EqualFloats(lo, hi)) {
        first = 0;
        last = n;
        return true;
    }
    std::int32_t f = ClampedEstimate(low, lo, hi, n, 1, 0, n);
    if (f > 0 && Position(f - 1) >= low)
        --f;
    else if (f < n && Position(f) < low)
        ++f;
    std::int32_t l = ClampedEstimate(high, lo, hi, n, 0, 0, n);
    if (l < n && Position(l + 1) <= high)
        ++l;
    else if (l > 0 && high < Position(l))
        --l;
    first = f;
    last = l;
    return f <= l;
}

// Positions outside the range go to the nearest border fibre. The answer is also 0 for a set
// without fibres, so callers must compare it with count before using it.
std::int32_t CFibreSet::NearestFibre(float p) const
{
    if (count < 1)
        return 0;
    if (EqualFloats(lo, hi) || std::isnan(p))
        return 0;
    double e =
        std::round((static_cast<double>(p) - lo) / (static_cast<double>(hi) - lo) * (count - 1));
    e = std::clamp(e, 0.0, static_cast<double>(count - 1));
    return static_cast<std::int32_t>(e);
}

// One pass in one direction: this set is changed to agree with other. Returns true only if no
// interval was extended, added or joined, so a caller can alternate the two directions until both
// passes report no change.
bool CFibreSet::ReconcileWith(CFibreSet& other, bool mergeAll)
{
    CFibreSet& b = other;
    TArray<SReconcileEvent> events;
    for (std::int32_t j = 0; j < b.count; ++j)
        for (const SFibreInterval& iv : b.Fibre(j)) {
            // An end that is not a number covers no node; sorted among the
            // others it would break the order the sweep relies on.
            if (std::isnan(iv.low) || std::isnan(iv.high))
                continue;
            events.push_back({iv.low, 0, j});
            events.push_back({iv.high, 1, j});
        }
    std::sort(events.begin(), events.end(), EventLess);
    std::vector<bool> covered(static_cast<std::size_t>(std::max(b.count, 0)), false);
    std::size_t cursor = 0;
    bool unchanged = true;

    for (std::int32_t g = 0; g < count; ++g) {
        FibreIntervalList& fibre = Fibre(g);
        const float p = fibre.position;
        // Brings covered up to date for position p. Ends equal to p wait for the next fibre, so
        // intervals count as closed: 2..5 still covers a node at 5.
        while (cursor < events.size() &&
               (events[cursor].value < p ||
                (EqualFloats(events[cursor].value, p) && events[cursor].kind == 0))) {
            covered[static_cast<std::size_t>(events[cursor].fibre)] = events[cursor].kind == 0;
            ++cursor;
        }
        for (SFibreInterval& iv : fibre) {
            // Wholly below or above the crossing fibres: no node inside.
            std::int32_t first = iv.high < b.lo ? 0 : b.count;
            std::int32_t last = first - 1;
            b.CrossingRange(first, last, iv.low, iv.high);
            iv.lowCross = first;
            // Nodes inside the interval are lowCross up to but excluding highCross: indices 2 and
            // 3 are stored as 2 and 4. Equal values mean that no node lies inside, and they name
            // the cell the interval sits in.
            iv.highCross = std::max(last + 1, first);
        }

        std::size_t cur = 0;
        for (std::int32_t i = 0; i < b.count; ++i) {
            const float t = b.Position(i);
            // Moves to the interval nearest to t. Between 0..2 and 6..8, t = 5 moves on because 1
            // < 3, while t = 4 is a tie and stays. Since t ascends, cur need not step back.
            while (cur + 1 < fibre.size() && (fibre[cur + 1].low - t) < (t - fibre[cur].high))
                ++cur;
            if (!covered[static_cast<std::size_t>(i)])
                continue;
            if (!fibre.empty()) {
                SFibreInterval& c = fibre[cur];
                if (c.lowCross <= i && i < c.highCross)
                    continue;
                // The node just below the interval is covered, so the low end is pulled out to it.
                // Only the value and index move; the end keeps its contact.
                if (i == c.lowCross - 1) {
                    c.low = t;
                    c.lowCross = i;
                    unchanged = false;
                    continue;
                }
                // After this highCross is i + 1, so a run of covered nodes keeps extending the
                // same interval.
                if (i == c.highCross) {
                    c.high = t;
                    c.highCross = i + 1;
                    unchanged = false;
                    continue;
                }
            }
            // The node adjoins no node of the nearest interval, so it gets a zero-length interval
            // of its own, holding just node i and no contact.
            const SFibreInterval point{t, t, kNone, kNone, i, i + 1, kNoLoop, kNoLoop};
            if (fibre.empty()) {
                fibre.push_back(point);
                cur = 0;
            } else if (t > fibre[cur].high) {
                // Inserting on the proper side of the current interval keeps the list sorted, and
                // cur then names the new point in either case.
                fibre.insert(fibre.begin() + static_cast<std::ptrdiff_t>(cur + 1), point);
                ++cur;
            } else {
                fibre.insert(fibre.begin() + static_cast<std::ptrdiff_t>(cur), point);
            }
            unchanged = false;
            CLogFilePtr(kLogInformation, GetThreadLogContext())
                .AppendText(" add new point ")
                .AppendFloat(t)
                .AppendText(" w ")
                .AppendFloat(p)
                .AppendText(" twist ")
                .AppendInt(runsAlongX ? 1 : 0);
        }

        // Two intervals with no crossing fibre between them become one, so
        // that loops do not pinch inside a cell.
        std::size_t k = 0;
        while (k < fibre.size()) {
            bool removed = false;
            std::size_t here = k;
            // An interval without nodes joins both neighbours that end in its cell. With nodes at
            // 0, 2, 4, 6, the intervals 1..2.2, 2.5..3 and 3.5..5 have indices 1-2, 2-2 and 2-3;
            // the middle one joins them all into 1..5 with 1-3.
            if (fibre[k].lowCross == fibre[k].highCross) {
                if (k > 0 && fibre[k - 1].highCross == fibre[k].lowCross) {
                    TakeHigh(fibre[k - 1], fibre[k]);
                    fibre.erase(fibre.begin() + static_cast<std::ptrdiff_t>(k));
                    here = k - 1;
                    removed = true;
                }
                if (here + 1 < fibre.size() && fibre[here + 1].lowCross == fibre[here].highCross) {
                    TakeLow(fibre[here + 1], fibre[here]);
                    fibre.erase(fibre.begin() + static_cast<std::ptrdiff_t>(here));
                    removed = true;
                }
            } else if (mergeAll && k > 0 && fibre[k - 1].highCross == fibre[k].lowCross) {
                TakeHigh(fibre[k - 1], fibre[k]);
                fibre.erase(fibre.begin() + static_cast<std::ptrdiff_t>(k));
                here = k - 1;
                removed = true;
            }
            if (removed) {
                unchanged = false;
                // The joined interval is examined again, as it may now meet another neighbour in
                // the same cell.
                k = here;
            } else {
                ++k;
            }
        }

        // Loop numbers from an earlier pass no longer fit the changed intervals. Only ends at the
        // limits of the cross range get a mark of their own, and the fibre's firstLoop and
        // lastLoop repeat its outermost marks.
        for (SFibreInterval& iv : fibre)
            iv.lowLoop = iv.highLoop = kNoLoop;
        if (fibre.empty()) {
            fibre.firstLoop = fibre.lastLoop = kNoLoop;
        } else {
            if (EqualFloats(fibre.front().low, crossLo))
                fibre.front().lowLoop = kLoopAtFibreEnd;
            if (EqualFloats(fibre.back().high, crossHi))
                fibre.back().highLoop = kLoopAtFibreEnd;
            fibre.firstLoop = fibre.front().lowLoop;
            fibre.lastLoop = fibre.back().highLoop;
        }
    }
    return unchanged;
}
