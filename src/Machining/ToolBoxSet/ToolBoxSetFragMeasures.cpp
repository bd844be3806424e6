/*
 * Answers band, distance and lookup questions about a tool box set through the IFragSetMeasures
 * interface. Band measures gather intervals and crossings in local lists, which CopyBand then
 * sorts and copies into the caller's result. One maker borrows a set that the caller keeps alive;
 * the other builds a new set from frag keys and returns an object that owns it. Frag counts and
 * indexes need a set of frags, while bands and interior distance also accept other kinds of
 * ToolBoxSet.
 */
#include "Machining/ToolBoxSet/ToolBoxSetFragMeasures.h"

#include <algorithm>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"

namespace {
// Cells of the set over two frags (mm) and the margin round them.
constexpr float kFragCellSize = 10.0f;
constexpr float kFragCellMargin = 1.0f;

// Replaces whatever out held before, so a caller can reuse one SBandMeasure for many bands.
// Crossings are sorted as whole entries first, because out keeps just the first member of each.
void CopyBand(const IntervalList& intervals, RadialCrossingList& crossings, SBandMeasure& out)
{
    SortRadialCrossings(crossings);
    out.intervals.assign(intervals.begin(), intervals.end());
    out.crossings.clear();
    for (const auto& c : crossings)
        out.crossings.push_back(c.first);
}

class CToolBoxSetFragMeasures : public IFragSetMeasures
{
public:
    // A set that is not made of frags leaves m_frags null without an error here; Frags() raises it
    // when a frag count or index is asked for.
    explicit CToolBoxSetFragMeasures(ToolBoxSet& set)
        : m_set(set), m_frags(dynamic_cast<EvaToolBoxFrags*>(&set))
    {
    }

    void MeasureLineBand(const Cxy<double>& start, const Cxy<double>& end, double r,
                         SBandMeasure& out) override
    {
        IntervalList intervals;
        RadialCrossingList crossings;
        // The measure holds pointers to the two local lists and fills them during the visit, so
        // they are read after VisitToolBoxSet returns.
        MeasureRadSegs2D m(start, end, r, nullptr, &intervals, &crossings);
        VisitToolBoxSet(m_set, m);
        CopyBand(intervals, crossings, out);
    }

    void MeasureArcBand(const ArcSpan2D& arc, double r, SBandMeasure& out) override
    {
        IntervalList intervals;
        RadialCrossingList crossings;
        MeasureRadSegsArc2D m(arc, r, &intervals, &crossings);
        VisitToolBoxSet(m_set, m);
        CopyBand(intervals, crossings, out);
    }

    void MeasureRotatedArcBand(const ArcSpan2D& arc, double height, double r,
                               const Quaternion& rotation, double tolerance,
                               SBandMeasure& out) override
    {
        IntervalList intervals;
        RadialCrossingList crossings;
        // Takes the set itself, so no separate visit follows as it does for the plan bands.
        MeasureRadialSegmentsAlongArc(intervals, crossings, arc, height, r, m_set, rotation,
                                      tolerance);
        CopyBand(intervals, crossings, out);
    }

    double InteriorDistance2D(double x, double y, double r) override
    {
        return MeasureInteriorDistance2D(x, y, r, m_set);
    }

    std::size_t FragCount() const override { return Frags().frags.size(); }

    // A key that is not found gives the frag count, one past the last index: with 3 frags, 3 means
    // absent. Elements with an empty holder are skipped but still hold their index, and the first
    // match wins.
    std::size_t FragIndex(CEntityKey key) const override
    {
        const EvaToolBoxFrags& frags = Frags();
        for (std::size_t i = 0; i < frags.frags.size(); ++i)
            if (frags.frags[i].frag && frags.frags[i].frag->GetEntityKey() == key)
                return i;
        return frags.frags.size();
    }

    SNearestOnFrag NearestOfFragToLine(const Cxyz<double>& start, const Cxyz<double>& end, double r,
                                       bool planOnly, std::size_t fragIndex,
                                       std::size_t fragCount) override
    {
        // Returned as it stands when the search sets no colour, so -1 marks a result without a
        // segment.
        std::int64_t col = -1;
        // The searches take the count before the index, the reverse of this method's parameters.
        // Both are plain 64-bit integers, so a swap would still compile.
        const auto m = static_cast<std::int64_t>(fragCount);
        const auto n = static_cast<std::int64_t>(fragIndex);
        const SDistanceLam found =
            planOnly ? LineToSegmentsDistance2DColor(start, end, r, m_set, m, n, col)
                     : LineToSegmentsDistance3DColor(start, end, r, m_set, m, n, col);
        return {found.dist, found.lam, col};
    }

    SNearestOnFrag NearestOfFragToArc(const ArcSpan2D& arc, double r, std::size_t fragIndex,
                                      std::size_t fragCount) override
    {
        std::int64_t col = -1;
        const SDistanceLam found =
            ArcToSegmentsDistance2DColor(arc, r, m_set, static_cast<std::int64_t>(fragCount),
                                         static_cast<std::int64_t>(fragIndex), col);
        return {found.dist, found.lam, col};
    }

private:
    // A set of boundaries or raw grids has no frag list to pick segments
    // by: answering as if it did would measure the wrong segments.
    const EvaToolBoxFrags& Frags() const
    {
        if (m_frags == nullptr)
            ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
        return *m_frags;
    }

    // Borrowed: the set must outlive this object.
    ToolBoxSet& m_set;
    EvaToolBoxFrags* m_frags;
};

// Owns the set of frags it measures.
class COwnedFragSetMeasures final : public CToolBoxSetFragMeasures
{
public:
    // The base is initialised before m_owned, so *set is read while set still holds the pointer.
    // The move hands over the pointer and leaves the set at its address, which keeps the base's
    // reference valid.
    explicit COwnedFragSetMeasures(std::unique_ptr<EvaToolBoxFrags> set)
        : CToolBoxSetFragMeasures(*set), m_owned(std::move(set))
    {
    }

private:
    std::unique_ptr<EvaToolBoxFrags> m_owned;
};
}  // namespace

std::unique_ptr<IFragSetMeasures> MakeToolBoxSetFragMeasures(EvaBase& toolBoxSet)
{
    auto* set = dynamic_cast<ToolBoxSet*>(&toolBoxSet);
    if (set == nullptr)
        ThrowSourceLocationException(kMsgEntityWrongTypeInEvaluator);
    return std::make_unique<CToolBoxSetFragMeasures>(*set);
}

std::unique_ptr<IFragSetMeasures> MakeToolBoxSetOverFrags(CEntityDatabase& database,
                                                          const EntityList& keys)
{
    auto set = std::make_unique<EvaToolBoxFrags>(database, keys, Quaternion{0, 0, 0, 1}, 0);
    // The distance queries pick one frag's segments by their identifiers,
    // which the cells keep only when asked to.
    set->storeColors = true;
    // Runs after the constructor has added the frags and merged their boxes into the region; frags
    // added later would not be in these cells.
    set->BuildToolBoxSetRoundEverything(true, kFragCellSize, kFragCellMargin);
    return std::make_unique<COwnedFragSetMeasures>(std::move(set));
}
