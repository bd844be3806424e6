#pragma once
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "Geometry/Cxy.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

// The cell walk of the measures: the cells of a built set that the capsule
// of the footprint p0-p1 (a point when they are equal) of radius margin
// meets, columns and then rows from the middle of their ranges outwards,
// every entry once (stamped). The ranges are fixed when computed, not
// narrowed as the measure's distance shrinks. An unbuilt set hands every
// element to the visitor instead, with no stamp taken. A margin of
// CBoxGrid::kEverything reads every cell; one that is not a number, or a
// footprint that is not, reads none.
// visitCell(cell) reads one cell's entries; when it answers a bool, false
// ends the walk (a measure whose answer can change no more).
template <class V, class VisitCell>
void VisitMeasureCells(ToolBoxSet& set, V& visitor, Cxy<double> from, Cxy<double> to, float margin,
                       VisitCell&& visitCell)
{
    if (!set.built) {
        VisitToolBoxSetElements(set, visitor, kToolBoxIdentity);
        return;
    }
    std::pair<float, float> p0{static_cast<float>(from.x), static_cast<float>(from.y)};
    std::pair<float, float> p1{static_cast<float>(to.x), static_cast<float>(to.y)};
    if (!std::isfinite(p0.first) || !std::isfinite(p0.second) || !std::isfinite(p1.first) ||
        !std::isfinite(p1.second) || std::isnan(margin))
        return;
    if (p1.first < p0.first || (p1.first == p0.first && p1.second < p0.second))
        std::swap(p0, p1);
    const double m = margin;
    set.NextVisitStamp();
    const CBoxGrid& grid = set.grid;
    const SCellSpan columns = grid.ColumnsOfInterval(p0.first, p1.first, m);
    if (columns.count <= 0)
        return;
    // Where the straight sides of the capsule cross a vertical line: a shift
    // along the footprint's parameter and a vertical offset.
    const double dx = double(p1.first) - p0.first, dy = double(p1.second) - p0.second;
    double d = 0, e = 0;
    if (dx != 0) {
        const double length = std::sqrt(dx * dx + dy * dy);
        d = std::abs(dy * m / dx) / length;
        e = m * dx / length;
    }
    ForEachMiddleOut(columns.first, columns.count, [&](std::int32_t column) {
        const SCellSpan rows = grid.RowsOfSweptSegment(column, p0, p1, d, e, m);
        return ForEachMiddleOut(rows.first, rows.count, [&](std::int32_t row) {
            if constexpr (std::is_void_v<decltype(visitCell(std::int32_t{}))>) {
                visitCell(row * grid.nx + column);
                return true;
            } else {
                return static_cast<bool>(visitCell(row * grid.nx + column));
            }
        });
    });
}

template <class V>
void VisitMeasureCells(ToolBoxSet& set, V& visitor, Cxy<double> from, Cxy<double> to, float margin)
{
    VisitMeasureCells(set, visitor, from, to, margin,
                      [&](std::int32_t cell) { VisitCellEntries(set, cell, visitor); });
}

// One cell of a set whose lines are sorted by key, for a measure of lines
// alone whose own test passes over every segment lying wholly below
// low() or wholly above high(): those entries are not read (nor stamped, as
// the measure would pass them over in any cell, its bounds only narrowing).
// A search skips the entries below, the walk stops at the first above; the
// slack covers the rounding of keys and reaches to single precision. The
// set's key reaches are built. A measure whose answer a second reading of
// a segment cannot change (the nearest distance) passes claim false and
// reads without stamping.
template <bool claim = true, class M, class Low, class High>
void VisitSortedCellLines(ToolBoxSet& set, std::int32_t cell, M& measure, Low&& low, High&& high)
{
    static_assert(!VisitsHelices<M> && !VisitsVerticalChords<M>);
    constexpr double kKeySlack = 0.001;  // mm
    const CellRange<LineEntry>& lines = set.cellLines[static_cast<std::size_t>(cell)];
    const auto [below, above] = set.lineKeyReach[static_cast<std::size_t>(cell)];
    const double first = low() - static_cast<double>(above) - kKeySlack;
    LineEntry* entry = std::partition_point(lines.begin, lines.end, [first](const LineEntry& e) {
        return static_cast<double>(e.Key()) < first;
    });
    for (; entry != lines.end; ++entry) {
        if (static_cast<double>(entry->Key()) - static_cast<double>(below) - kKeySlack > high())
            break;
        if ((claim && !set.ClaimEntry(entry->stamp)) || entry->IsVerticalChord())
            continue;
        measure.Line(ToDouble(entry->points[0]), ToDouble(entry->points[1]),
                     CellEntryTag(set, entry->word));
    }
}

// One cell of an inside measure's ray: a line entry whose x range lies
// farther from the ray's line than the measure's distance neither crosses
// the ray nor comes near the point, and is passed over on its span alone,
// its stamp untaken (it would be passed over in any cell, as the distance
// only shrinks). The rest as VisitCellEntries; the set's spans are built.
template <class M> void VisitInteriorCellEntries(ToolBoxSet& set, std::int32_t cell, M& measure)
{
    const CellRange<LineEntry>& lines = set.cellLines[static_cast<std::size_t>(cell)];
    const std::pair<float, float>* span =
        set.lineSpans.data() + (lines.begin - set.lineEntries.data());
    const double px = measure.point.x;
    for (LineEntry* entry = lines.begin; entry != lines.end; ++entry, ++span) {
        const double reach =
            (measure.dist < 0 ? std::sqrt(measure.distSq) : measure.dist) * kMeasureReachSlack;
        if (px < double(span->first) - reach || px > double(span->second) + reach)
            continue;
        if (!set.ClaimEntry(entry->stamp) || entry->IsVerticalChord())
            continue;
        measure.Line(ToDouble(entry->points[0]), ToDouble(entry->points[1]),
                     CellEntryTag(set, entry->word));
    }
    // The arcs alone: every line is stopped at.
    VisitCellEntries(set, cell, measure, [](const LineEntry&) { return true; });
}

// The margins of the measures around their footprints, in single precision
// as the cells are: the distance plus 1e-4, none for no limit (-1).
inline float DistanceMargin(double distance)
{
    constexpr float kReach = 0.0001f;  // mm, past the current distance
    if (distance < 0)
        return static_cast<float>(CBoxGrid::kEverything);
    return static_cast<float>(distance) + kReach;
}

// The ray of the inside measures reads at least 1 mm about it.
inline float InteriorMargin(double distance)
{
    return std::max(static_cast<float>(distance), 1.0f);
}
