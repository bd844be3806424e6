#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "Core/HeapContainers.h"
#include "Geometry/IntervalList.h"
#include "Geometry/ParameterResults.h"
#include "Machining/Tools/CutterContact.h"

class ToolBoxSet;
struct SRadialLevel;

// The empty range: this as the minimum and kUnsetRangeMax as the maximum.
inline constexpr float kUnsetRangeMin = 99999.99f;
inline constexpr float kUnsetRangeMax = -8.88888e28f;

// A code with bit 31 set: the end was cut at the fibre's range, no contact.
inline constexpr std::uint32_t kNoContactCode = 0x80000000u;

inline bool IsNoContact(const SCutterContact& contact)
{
    return (contact.code & kNoContactCode) != 0;
}

// Loop marks of an interval end and of a fibre's first and last gap.
inline constexpr std::int32_t kNoLoop = -1;
inline constexpr std::int32_t kLoopAtFibreEnd = -2;  // the end lies on the fibre's start or end

// One covered stretch of a fibre, low <= high (a point interval is legal).
// The cross indices name the crossing fibres of the other set inside it
// (lowCross <= j < highCross); both are 0 and both loop marks -1 until the
// weave reconciles its two sets.
struct SFibreInterval
{
    float low = 0, high = 0;
    SCutterContact lowContact, highContact;
    std::int32_t lowCross = 0, highCross = 0;
    std::int32_t lowLoop = kNoLoop, highLoop = kNoLoop;
};
static_assert(sizeof(SFibreInterval) == 40);

// The ends of a fibre along its running axis with the contact each stands for.
struct SFibreExtent
{
    float start = 0, end = 0;
    SCutterContact startContact, endContact;
};

// Loop number and a second value the weave keeps with it.
using FibreLoopEntry = std::pair<std::int32_t, std::int32_t>;

// One fibre: its covered intervals, sorted and disjoint after each merging
// Add, with the loops at its first and last gap and its fixed coordinate (x
// for fibres running along y, y for fibres running along x). On the private
// heap of the thread that makes it.
class FibreIntervalList : public FloatIntervalListOf<SFibreInterval>
{
public:
    using FloatIntervalListOf<SFibreInterval>::FloatIntervalListOf;

    // The covered intervals become the free gaps between them over the
    // extent. With clear, bit 31 is taken off the contacts the gaps inherit
    // from the intervals.
    void Invert(const SFibreExtent& extent, bool clear);
    // Fills every gap whose bounding loop is not kLoopAtFibreEnd and whose
    // membership in loops differs from byDefault; the summed length of the
    // gaps left open.
    float FillGapsById(std::span<const FibreLoopEntry> loops, bool byDefault,
                       const SFibreExtent& extent);
    // Adds to sum the squared distance from p to the nearer end of the gap
    // (inGaps) or interval (!inGaps) holding p, then keeps sum in best when
    // best is -1 or sum is smaller. When p lies in the other kind of stretch
    // nothing is added, and sum alone is kept the same way.
    void AddNearestGapDistance(double& sum, const SFibreExtent& extent, double& best, float p,
                               bool inGaps) const;

    std::int32_t firstLoop = kNoLoop;
    std::int32_t lastLoop = kNoLoop;
    float position = 0;
};

// One family of parallel fibres. Only the first count fibres are in use; the
// extent of every fibre along its running axis is [crossLo, crossHi], the
// positions of the other family's first and last fibre.
struct CFibreSet
{
    TArray<FibreIntervalList> fibres;
    float lo = kUnsetRangeMin, hi = kUnsetRangeMax;  // first and last position
    std::int32_t count = 0;
    bool runsAlongX = false;  // fibres of constant y
    float crossLo = kUnsetRangeMin, crossHi = kUnsetRangeMax;

    // count = max(trunc(span / spacing) + 2, 4) + 1 fibres evenly over the
    // range, all at lo when lo equals hi. A spacing that is not a finite
    // number above 0, a range that is not finite or a count beyond the
    // field raises "Generic algorithm failure.".
    void Layout(std::pair<float, float> range, float spacing, std::pair<float, float> crossRange,
                bool alongX);
    void CopyLayout(const CFibreSet& other);
    void CopyIntervals(const CFibreSet& other);
    void ClearIntervals();
    void MergeIntervals(const CFibreSet& other);
    // The intervals become the gaps between them over each fibre's extent.
    void Invert(bool absoluteNormals);
    float FillGapsById(std::span<const FibreLoopEntry> loops, bool byDefault);
    // The parameter pairs (t0, t1) in [0, 1] of a measure along fibre i from
    // crossLo to crossHi as intervals appended in order: the hits cut to
    // [setLow - c, setHigh + c], or with complement the stretches between
    // them (the whole fibre when there are none).
    void AppendMeasuredSpans(std::int32_t i, std::span<const SInterval> pairs,
                             std::pair<float, float> setRange, float c, bool complement);
    // Every fibre measured against the set's segments: the stretches within
    // offset of them (mode 1), inside their closed boundaries (0) or inside
    // them farther than offset (-1), or with complement the rest.
    void ComputeFromToolBoxSet(ToolBoxSet& set, double offset, std::int32_t mode, bool complement);
    // The union of the stretches of every band (height, radius) over the
    // set's segments at that height; cut to the set's range grown by the
    // first band's radius.
    void ComputeFromToolBoxSetRadii(ToolBoxSet& set, std::span<const SRadialLevel> bands);
    // The gap i with position[i] <= p < position[i + 1]; -1 below the first
    // fibre, count - 2 above the last (and for every p when all fibres lie
    // at one position).
    std::int32_t CellIndex(float p) const;
    // The fibres whose position lies in [low, high], answering first <=
    // last; false, leaving first and last alone, when the range lies wholly
    // beyond the set.
    bool CrossingRange(std::int32_t& first, std::int32_t& last, float low, float high) const;
    // The fibre nearest to p, clamped to the set.
    std::int32_t NearestFibre(float p) const;
    SFibreExtent Extent() const;
    // One pass making this set agree with other at every node; true when it
    // changed nothing.
    bool ReconcileWith(CFibreSet& other, bool mergeAll);
    float Position(std::int32_t i) const { return fibres[static_cast<std::size_t>(i)].position; }
    FibreIntervalList& Fibre(std::int32_t i) { return fibres[static_cast<std::size_t>(i)]; }
    const FibreIntervalList& Fibre(std::int32_t i) const
    {
        return fibres[static_cast<std::size_t>(i)];
    }
};
