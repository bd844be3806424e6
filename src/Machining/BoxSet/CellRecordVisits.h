#pragma once
#include <cstdint>

#include "Display/EvaTessArea.h"
#include "Display/TessEdge.h"
#include "Machining/BoxSet/CellRingWalk.h"
#include "Machining/BoxSet/EvaBoxSet.h"

// What the profile kernels share of the box set's cells: the set's top, the
// stamps in the edge records' flag words and the facet a record stands for.

// The height above which nothing of the set lies: its members' top, or the
// top of the range its grid was built over when that is higher.
double BoxSetTopHeight(const EvaBoxSet& set);

// What the ring walk reads of a built set, under the top height given.
SCellRingGrid CellRingGridOf(const EvaBoxSet& set, double top);

// Whether the record has not been visited under the stamp yet; it carries
// the stamp afterwards (low 28 bits, its flag bits kept). A record whose
// area keeps no flag word for it counts as unvisited every time: a repeat
// costs time, a missed element a gouge.
inline bool TakeRecordStamp(const TessEdge& record, std::int32_t stamp)
{
    EvaTessArea* area = record.owner;
    if (!area)
        return true;
    TArray<std::uint32_t>& flags = area->GetEdgeFlags();
    const std::size_t i = area->EdgeIndex(&record);
    if (i >= flags.size())
        return true;
    std::uint32_t& word = flags[i];
    const auto mark = static_cast<std::uint32_t>(stamp) & EvaBoxSet::kStampMask;
    if ((word & EvaBoxSet::kStampMask) == mark)
        return false;
    word = (word & ~EvaBoxSet::kStampMask) | mark;
    return true;
}

// Whether the record already carries the stamp: TakeRecordStamp would
// refuse it. Changes nothing.
inline bool RecordStamped(const TessEdge& record, std::int32_t stamp)
{
    EvaTessArea* area = record.owner;
    if (!area)
        return false;
    const std::size_t i = area->EdgeIndex(&record);
    const TArray<std::uint32_t>& flags = area->GetEdgeFlags();
    return i < flags.size() && (flags[i] & EvaBoxSet::kStampMask) ==
                                   (static_cast<std::uint32_t>(stamp) & EvaBoxSet::kStampMask);
}

// The three vertices of the facet on the record's up side; false for a
// record on a border (no facet there).
inline bool RecordFacet(const TessEdge& record, const Cxyz<float>*& a, const Cxyz<float>*& b,
                        const Cxyz<float>*& c)
{
    if (!record.upNext || !record.lower || !record.upper)
        return false;
    a = record.lower;
    b = record.upper;
    c = OtherEnd(*record.upNext, record.upper);
    return c != nullptr;
}

// The facets of the cell's raw-facet list above threshold, each handed to
// onFacet(a, b, c) once under the set's visit stamp; answers whether any
// entry lay above. A set prepared for a plain cylinder keeps no such lists.
template <class OnFacet>
bool VisitCellRawFacets(EvaBoxSet& set, std::int32_t cell, double threshold, OnFacet&& onFacet)
{
    const auto k = static_cast<std::size_t>(cell);
    if (!set.grid.rawFacets || k >= set.cellRawFacets.size())
        return false;
    const SCellRange range = set.cellRawFacets[k];
    bool above = false;
    for (std::uint32_t i = range.begin; i < range.end && set.rawFacetStore[i].top > threshold;
         ++i) {
        above = true;
        const TessEdge* record = set.rawFacetStore[i].element;
        // A facet met in an earlier cell is passed over before its third
        // vertex is looked up: about half the entries a box reaches repeat.
        if (!record || RecordStamped(*record, set.visitStamp))
            continue;
        const Cxyz<float>*a, *b, *c;
        if (RecordFacet(*record, a, b, c) && TakeRecordStamp(*record, set.visitStamp))
            onFacet(*a, *b, *c);
    }
    return above;
}

// The same facets in the same order as VisitCellRawFacets, from the copies
// of their corners the set keeps: each handed to onFacet(SFacetCorners)
// once under the mark from NextRawFacetMark. The set's copies must match
// its raw lists (rawFacetEntries as long as rawFacetStore).
template <class OnFacet>
void VisitCellFacetCorners(EvaBoxSet& set, std::int32_t cell, double threshold, std::uint32_t mark,
                           OnFacet&& onFacet)
{
    const SCellRange range = set.cellRawFacets[static_cast<std::size_t>(cell)];
    const SFacetEntry* entries = set.rawFacetEntries.data();
    std::uint32_t* marks = set.rawFacetMarks.data();
    for (std::uint32_t i = range.begin; i < range.end && entries[i].top > threshold; ++i) {
        const std::uint32_t facet = entries[i].facet;
        if (facet == SFacetEntry::kNoFacet)
            continue;
        const std::uint32_t place = facet & ~SFacetEntry::kRecordFacet;
        if (!(facet & SFacetEntry::kUnmarkedFacet)) {
            if (marks[place] == mark)
                continue;
            marks[place] = mark;
        }
        onFacet(set.rawFacetCorners[place]);
    }
}
