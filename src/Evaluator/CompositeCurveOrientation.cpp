/*
 * Finds an order and a direction for curve segments from their end points alone.
 * DetermineOrientation samples the ends once, lets JoiningOrder propose an order by greedy nearest
 * joins, and permutes segments, flags and ends together. OrientTwo or OrientCycle then rewrites
 * the flags, and a last pass over neighbouring segments looks for a gap. One of the Init methods
 * must have filled the flags beforehand, since they are indexed by segment.
 */
#include "Evaluator/CompositeCurveOrientation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// Segments meet when their ends lie closer than this.
constexpr double kJoinDistance = 0.001;  // mm
// Squared distances below this count as a joint in the orientation rule.
constexpr double kJoinedSquared = 1e-6;  // mm^2
// Nearer ends that differ by less than this do not decide an orientation.
constexpr double kUndecidedDifference = 1e-20;

// Exists only in OrientCycle's work list, where every entry is replaced before the flags are
// written back.
constexpr std::int32_t kUndecided = 0;
constexpr std::int32_t kForward = CCompositeCurveOrientation::kForward;
constexpr std::int32_t kReversed = CCompositeCurveOrientation::kReversed;

struct SSegmentEnds
{
    // The points at the start and end parameter, in the stored direction whatever the flag says.
    Cxyz<double> s, e;
};

double Distance(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return Length(a - b);
}

double Distance2(const Cxyz<double>& a, const Cxyz<double>& b)
{
    return LengthSquared(a - b);
}

// Compares exactly. Such a segment offers the same point either way round, so its ends cannot
// decide its flag.
bool SameEnds(const SSegmentEnds& ends)
{
    return ends.s == ends.e;
}

// Where a segment ends and starts as its flag orients it.
Cxyz<double> EndAsOriented(const SSegmentEnds& ends, std::int32_t flag)
{
    return flag == kForward ? ends.e : ends.s;
}

Cxyz<double> StartAsOriented(const SSegmentEnds& ends, std::int32_t flag)
{
    return flag == kForward ? ends.s : ends.e;
}

// A chain of segments being joined: the indices in order and where the chain
// starts and ends.
struct SChain
{
    std::vector<std::size_t> members;
    Cxyz<double> start, end;

    // Turns only the order and the two ends. The members' flags are left for the later orientation
    // step.
    void Reverse()
    {
        std::reverse(members.begin(), members.end());
        std::swap(start, end);
    }
};

// How K joins J: after it or before it, as stored or reversed.
enum class EJoin
{
    kAfter,
    kBefore,
    kReversedBefore,
    kReversedAfter
};

struct SJoinChoice
{
    double value;
    EJoin how;
};

SJoinChoice BestJoin(const SChain& j, const SChain& k, bool redetermine)
{
    // Without redetermine no segment may be turned, so end to start is the one join allowed.
    SJoinChoice best{Distance(j.end, k.start), EJoin::kAfter};
    if (!redetermine)
        return best;
    // Either chain may turn round: each pairing of ends says where K goes.
    const SJoinChoice others[] = {{Distance(j.start, k.end), EJoin::kBefore},
                                  {Distance(j.start, k.start), EJoin::kReversedBefore},
                                  {Distance(j.end, k.end), EJoin::kReversedAfter}};
    for (const SJoinChoice& other : others)
        if (other.value < best.value)
            best = other;
    return best;
}

// The second chain is taken by value so that it can be turned here. If J runs from x 0 to 1 and K
// from 3 to 1, the ends meet: K is turned to run from 1 to 3, is appended, and J then runs from 0
// to 3.
void Join(SChain& j, SChain k, EJoin how)
{
    if (how == EJoin::kReversedBefore || how == EJoin::kReversedAfter)
        k.Reverse();
    if (how == EJoin::kAfter || how == EJoin::kReversedAfter) {
        j.members.insert(j.members.end(), k.members.begin(), k.members.end());
        j.end = k.end;
    } else {
        j.members.insert(j.members.begin(), k.members.begin(), k.members.end());
        j.start = k.start;
    }
}

// The largest gap between stored neighbours, which a new order has to beat. With redetermine each
// pair counts its nearest ends on its own, even if a segment then uses the same end towards both
// neighbours.
double BaselineGap(const std::vector<SSegmentEnds>& ends, const TArray<std::int32_t>& flags,
                   bool redetermine)
{
    double baseline = 0;
    for (std::size_t i = 1; i < ends.size(); ++i) {
        const SSegmentEnds& a = ends[i - 1];
        const SSegmentEnds& b = ends[i];
        const double gap =
            redetermine ? std::min({Distance(b.s, a.s), Distance(b.s, a.e), Distance(b.e, a.s),
                                    Distance(b.e, a.e)})
                        : Distance(EndAsOriented(a, flags[i - 1]), StartAsOriented(b, flags[i]));
        baseline = std::max(baseline, gap);
    }
    return baseline;
}

// The joining order of the segments, or nothing when it joins no better
// than the stored order.
std::vector<std::size_t> JoiningOrder(const std::vector<SSegmentEnds>& ends,
                                      const TArray<std::int32_t>& flags, bool redetermine)
{
    // Take segments from x 0 to 1, 2 to 3 and 1 to 2 with redetermine set. The baseline is 1; the
    // last two join with gap 0 into a chain from 1 to 3, which meets segment 0 with gap 0, so the
    // order becomes 0, 2, 1.
    const double baseline = BaselineGap(ends, flags, redetermine);
    std::vector<SChain> chains;
    // Segment 0 is kept out of the chains because it must stay first.
    for (std::size_t i = 1; i < ends.size(); ++i)
        chains.push_back({{i}, ends[i].s, ends[i].e});
    double largestChosen = 0;
    while (chains.size() > 1) {
        std::size_t bestJ = 0;
        std::size_t bestK = 0;
        SJoinChoice best{std::numeric_limits<double>::infinity(), EJoin::kAfter};
        for (std::size_t j = 0; j < chains.size(); ++j)
            for (std::size_t k = 0; k < chains.size(); ++k) {
                if (j == k)
                    continue;
                const SJoinChoice choice = BestJoin(chains[j], chains[k], redetermine);
                // Strict, so among equal distances the first pair found wins.
                if (choice.value < best.value) {
                    best = choice;
                    bestJ = j;
                    bestK = k;
                }
            }
        // Join before erasing: the erase shifts the later indices and could make bestJ point at
        // another chain.
        Join(chains[bestJ], chains[bestK], best.how);
        chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(bestK));
        largestChosen = std::max(largestChosen, best.value);
    }
    SChain& chain = chains.front();
    double frontJoin = Distance(ends[0].e, chain.start);
    if (redetermine) {
        // Segment 0 stays first, but the rest may follow it the other way round.
        const double reversedJoin =
            std::min(Distance(ends[0].e, chain.end), Distance(ends[0].s, chain.end));
        // Both ends of segment 0 count, since it may itself be turned later.
        const double forwardJoin = std::min(frontJoin, Distance(ends[0].s, chain.start));
        if (reversedJoin < forwardJoin)
            chain.Reverse();
        frontJoin = std::min(reversedJoin, forwardJoin);
    }
    // Strict, so a stored order that already joins with no gap is kept; the empty result tells the
    // caller so.
    if (!(std::max(frontJoin, largestChosen) < baseline))
        return {};
    std::vector<std::size_t> order{0};
    order.insert(order.end(), chain.members.begin(), chain.members.end());
    return order;
}

// The gap of two segments oriented by (first flag, second flag).
double PairGap(const std::vector<SSegmentEnds>& ends, std::int32_t f0, std::int32_t f1)
{
    return Distance2(StartAsOriented(ends[1], f1), EndAsOriented(ends[0], f0));
}

void OrientTwo(const std::vector<SSegmentEnds>& ends, TArray<std::int32_t>& flags)
{
    const bool fixed0 = SameEnds(ends[0]);
    const bool fixed1 = SameEnds(ends[1]);
    if (fixed0 && fixed1)
        return;
    if (!fixed0 && !fixed1) {
        if (PairGap(ends, flags[0], flags[1]) < kJoinedSquared)
            return;
        double best = std::numeric_limits<double>::infinity();
        std::int32_t best0 = flags[0];
        std::int32_t best1 = flags[1];
        // For segments from x 0 to 1 and from 2 to 1, the squared gaps in the order tried are 1,
        // 0, 4 and 1, so the first stays forward and the second is reversed.
        for (const std::int32_t f0 : {kForward, kReversed})
            for (const std::int32_t f1 : {kForward, kReversed}) {
                const double gap = PairGap(ends, f0, f1);
                if (gap <= best) {  // ties go to the later configuration
                    best = gap;
                    best0 = f0;
                    best1 = f1;
                }
            }
        flags[0] = best0;
        flags[1] = best1;
        return;
    }
    // One segment is a point: the other turns so that its joining end is the
    // nearer one to that point.
    const std::size_t other = fixed0 ? 1 : 0;
    const Cxyz<double> point = ends[fixed0 ? 0 : 1].s;
    // The first segment joins by its end and the second by its start, so which end counts depends
    // on which of them is the point.
    const Cxyz<double> joining = fixed0 ? ends[1].s : ends[0].e;
    const Cxyz<double> far = fixed0 ? ends[1].e : ends[0].s;
    const double dJoining = Distance2(joining, point);
    const double dFar = Distance2(far, point);
    if (dJoining < kJoinedSquared && dFar < kJoinedSquared)
        return;
    flags[other] = dJoining > dFar ? kReversed : kForward;
}

// Squared distance from x to the end of a neighbour that joins the segment:
// the end its flag gives (a predecessor's end, a successor's start), or the
// nearer of both while it is undecided.
double ToJoiningEnd(const Cxyz<double>& x, const SSegmentEnds& neighbour, std::int32_t flag,
                    bool predecessor)
{
    if (flag == kUndecided)
        return std::min(Distance2(x, neighbour.s), Distance2(x, neighbour.e));
    // The equality covers four cases: a forward predecessor or a reversed successor joins by its
    // stored end, the other two by their stored start.
    return Distance2(x, (flag == kForward) == predecessor ? neighbour.e : neighbour.s);
}

// Neighbours wrap round, so the last segment is the predecessor of the first. Flags are settled in
// index order and each decision uses those already made, so the order of the loop affects the
// result.
void OrientCycle(const std::vector<SSegmentEnds>& ends, TArray<std::int32_t>& flags)
{
    const std::size_t n = ends.size();
    std::vector<std::int32_t> work(n, kUndecided);
    // Segments with equal ends keep their flag and are settled first, so that they guide their
    // neighbours.
    for (std::size_t j = 0; j < n; ++j)
        if (SameEnds(ends[j]))
            work[j] = flags[j];
    for (std::size_t j = 0; j < n; ++j) {
        if (work[j] != kUndecided)
            continue;
        const SSegmentEnds& sj = ends[j];
        const SSegmentEnds& p = ends[(j + n - 1) % n];
        const SSegmentEnds& q = ends[(j + 1) % n];
        const std::int32_t pf = work[(j + n - 1) % n];
        const std::int32_t qf = work[(j + 1) % n];
        // e and g are the squared gaps to predecessor and successor if the segment runs forward, d
        // and h the same if it is reversed.
        const double e = ToJoiningEnd(sj.s, p, pf, true);
        const double d = ToJoiningEnd(sj.e, p, pf, true);
        const double g = ToJoiningEnd(sj.e, q, qf, false);
        const double h = ToJoiningEnd(sj.s, q, qf, false);
        const double forwardCost = std::max(e, g);
        const double reverseCost = std::max(d, h);
        // When neither direction joins at both ends, the better joint decides, which suits the
        // ends of an open chain. For x 0 to 1, 1 to 2 and 2 to 3, segment 0 has e 4, g 0, d 1 and
        // h 1: the worst gaps, 4 against 1, would reverse it, but the best ones, 0 against 1, keep
        // it forward.
        if (forwardCost < kJoinedSquared && reverseCost < kJoinedSquared)
            work[j] = flags[j];
        else if (forwardCost > kJoinedSquared && reverseCost > kJoinedSquared &&
                 std::abs(std::min(e, g) - std::min(d, h)) >= kUndecidedDifference)
            work[j] = std::min(e, g) <= std::min(d, h) ? kForward : kReversed;
        else
            work[j] = forwardCost <= reverseCost ? kForward : kReversed;
    }
    for (std::size_t j = 0; j < n; ++j)
        if (!SameEnds(ends[j]))
            flags[j] = work[j];
}
}  // namespace

CCompositeCurveOrientation::~CCompositeCurveOrientation() = default;

void CCompositeCurveOrientation::InitForward(std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        m_flags.push_back(kForward);
}

std::size_t CCompositeCurveOrientation::InitFromSigns(const TArray<double>& values)
{
    // Zero counts as forward.
    for (const double value : values)
        m_flags.push_back(value < 0 ? kReversed : kForward);
    return values.size();
}

void CCompositeCurveOrientation::DetermineOrientation(bool reorder, bool redetermine,
                                                      TArray<EvaluatorHolder<EvaCurve>>& segments)
{
    const std::size_t n = segments.size();
    // Returning here also skips the gap test, so HasGap keeps its value.
    if (n < 2 || (!reorder && !redetermine))
        return;
    std::vector<SSegmentEnds> ends;
    for (const EvaluatorHolder<EvaCurve>& segment : segments)
        ends.push_back(
            {segment->Position(segment->GetStart()), segment->Position(segment->GetEnd())});
    // With two segments there is nothing to reorder, as the first one stays in place.
    if (reorder && n > 2) {
        const std::vector<std::size_t> order = JoiningOrder(ends, m_flags, redetermine);
        if (!order.empty()) {
            TArray<EvaluatorHolder<EvaCurve>> orderedSegments;
            TArray<std::int32_t> orderedFlags;
            std::vector<SSegmentEnds> orderedEnds;
            // All three lists take the same permutation; otherwise a flag or an end pair would
            // belong to another segment.
            for (const std::size_t i : order) {
                orderedSegments.push_back(segments[i]);
                orderedFlags.push_back(m_flags[i]);
                orderedEnds.push_back(ends[i]);
            }
            segments.swap(orderedSegments);
            m_flags.swap(orderedFlags);
            ends.swap(orderedEnds);
        }
    }
    if (redetermine) {
        if (n == 2)
            OrientTwo(ends, m_flags);
        else
            OrientCycle(ends, m_flags);
    }
    if (m_gap)
        return;
    // The joint from the last segment back to the first is not tested, so an open chain is no gap.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (Distance2(EndAsOriented(ends[i], m_flags[i]),
                      StartAsOriented(ends[i + 1], m_flags[i + 1])) >=
            kJoinDistance * kJoinDistance) {
            m_gap = true;
            return;
        }
}
