#pragma once
#include <cmath>
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Geometry/GridC.h"
#include "Geometry/GridVal.h"
#include "Geometry/MsArray.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessToolpathKinds.h"

// The three layers every query over a tool box set is made of: the segment
// walks that take one element (a frag or a grid row) apart into the
// visitor's operations, the element dispatch that walks every element of a
// set by its kind, and the cell walk that reads only the cells near a point.
// The visitor is a concrete type (SegmentVisitor.h); operations it lacks are
// never called. All of it runs on the querying thread; a cell walk writes
// the set's stamps.

template <class V>
concept VisitsLines = requires(V& v, const Cxyz<double>& p, const SSegmentTag& t)
{
    v.Line(p, p, t);
};
template <class V>
concept VisitsHelices = requires(V& v, const Cxyz<double>& p, const SSegmentTag& t)
{
    v.Helix(true, p, p, p, t);
};
template <class V>
concept VisitsVerticalArcs = requires(V& v, const Cxyz<double>& p, const SSegmentTag& t)
{
    v.VerticalArc(true, p, p, p, t);
};
// Cells hold vertical arcs as their chords, which go to this operation
// alone: void VerticalChord(const Cxyz<double>& start, const Cxyz<double>& end,
// const SSegmentTag& tag).
template <class V>
concept VisitsVerticalChords = requires(V& v, const Cxyz<double>& p, const SSegmentTag& t)
{
    v.VerticalChord(p, p, t);
};
template <class V>
concept VisitsVertices = requires(V& v, const Cxyz<double>& p)
{
    v.Vertex(p);
};
template <class V>
concept TestsFrags = requires(const V& v, const FloatBox& box)
{
    {
        v.AcceptsFrag(box)
        } -> std::convertible_to<bool>;
};

inline constexpr Quaternion kToolBoxIdentity{0, 0, 0, 1};

// The box holding a box's eight corners turned by the rotation; an empty box
// stays empty.
inline FloatBox TurnedFloatBox(const FloatBox& box, const Quaternion& rotation)
{
    if (box.count == 0)
        return box;
    FloatBox turned;
    for (int corner = 0; corner < 8; ++corner) {
        const Cxyz<double> p{(corner & 1) ? box.xmax : box.xmin, (corner & 2) ? box.ymax : box.ymin,
                             (corner & 4) ? box.zmax : box.zmin};
        const Cxyz<double> q = QuaternionRotate(rotation, p);
        turned.Extend(
            Cxyz<float>{static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)});
    }
    return turned;
}

// A row code whose point index lies past its points.
[[noreturn]] void ThrowToolBoxSetBadInput();

// The end code of a segment that the walks leave out unless asked for every
// segment: a vertex flagged exactly 0x40000000 above bit 27.
inline bool IsSkippableSegmentEnd(const CGridVal& code)
{
    return (code.code >> 28) == 4;
}

inline Cxyz<double> ToDouble(const Cxyz<float>& p)
{
    return {p.x, p.y, p.z};
}

// The rest of a frag walk, from the segment it holds now: valid segments
// only, z shifted by zOffset (arc centres too), lines turned by the rotation
// unless it is the identity, arcs as they lie with the rotation in the tag.
// Vertices, for visitors that take them, come first: the first valid
// segment's start, then each valid segment's end, always turned. The tag's
// id is i + n x the grid position of the segment's end.
template <class V>
void VisitFragSegments(CFragIterator& walk, V& visitor, const Quaternion& rotation, double zOffset,
                       std::int64_t n, std::int64_t i, bool measureFlag = true)
{
    const bool turn = !IsIdentityQuaternion(rotation);
    SSegmentTag tag;
    tag.measureFlag = measureFlag;
    tag.rotation = turn ? &rotation : nullptr;
    bool first = true;
    do {
        if (!walk.loaded)
            continue;
        Cxyz<double> s = walk.start, e = walk.end;
        if (zOffset != 0) {
            s.z += zOffset;
            e.z += zOffset;
        }
        tag.id = i + n * static_cast<std::int64_t>(walk.currentIndex);
        tag.joinsPrevious = !first;
        if constexpr (VisitsVertices<V>) {
            if (first)
                visitor.Vertex(turn ? QuaternionRotate(rotation, s) : s);
            visitor.Vertex(turn ? QuaternionRotate(rotation, e) : e);
        }
        const std::int32_t kind = walk.kind;
        if (IsLineKind(kind)) {
            if constexpr (VisitsLines<V>) {
                if (turn)
                    visitor.Line(QuaternionRotate(rotation, s), QuaternionRotate(rotation, e), tag);
                else
                    visitor.Line(s, e, tag);
            }
        } else {
            Cxyz<double> c = walk.centre;
            if (zOffset != 0)
                c.z += zOffset;
            if (IsHelicalKind(kind)) {
                if constexpr (VisitsHelices<V>)
                    visitor.Helix(walk.IsHelixSegment(), s, c, e, tag);
            } else if (IsVerticalArcKind(kind)) {
                if constexpr (VisitsVerticalArcs<V>)
                    visitor.VerticalArc(walk.IsVerticalArcOfKind6(), s, c, e, tag);
            }
        }
        first = false;
    } while (walk.Next());
}

// One raw grid row over its points: lines between codes, and through a data
// code (the centre) to the code after it an arc, nibble 4 or 5 a helix
// (sense: nibble 4), any other a vertical arc (sense: nibble 6). Without
// includeAll a segment whose end code is skippable is left out, and the next
// one counts as an element's first again. The tag's id is i + n x the end
// position of a line, or the data position of an arc. Lines are turned by
// the rotation unless it is the identity.
template <class V>
void VisitGridSegments(V& visitor, const FMsArray& points, FGridC row, bool includeAll,
                       std::int64_t n, std::int64_t i, bool measureFlag = true,
                       const Quaternion& rotation = kToolBoxIdentity)
{
    const std::uint64_t length = row.count;
    if (length < 2)
        return;
    const std::uint64_t pointCount = points.PointCount();
    auto point = [&](const CGridVal& code) {
        if (code.PointIndex() >= pointCount)
            ThrowToolBoxSetBadInput();
        return ToDouble(points.Point(code.PointIndex()));
    };
    const bool turn = !IsIdentityQuaternion(rotation);
    SSegmentTag tag;
    tag.measureFlag = measureFlag;
    tag.rotation = turn ? &rotation : nullptr;
    bool first = true;
    CGridVal previous = GetGridPoint(row, 0);
    for (std::uint64_t e = 1; e < length; ++e) {
        const CGridVal code = GetGridPoint(row, e);
        if (code.IsArcCentre()) {
            // A data code with nothing after it ends the row.
            if (e + 1 >= length)
                return;
            const CGridVal endCode = GetGridPoint(row, e + 1);
            const std::uint64_t dataPosition = e;
            ++e;
            const CGridVal startCode = previous;
            previous = endCode;
            if (!includeAll && IsSkippableSegmentEnd(endCode)) {
                first = true;
                continue;
            }
            const Cxyz<double> s = point(startCode), c = point(code), t = point(endCode);
            tag.id = i + n * static_cast<std::int64_t>(dataPosition);
            tag.joinsPrevious = !first;
            first = false;
            const int nibble = code.Kind();
            if (nibble == 4 || nibble == 5) {
                if constexpr (VisitsHelices<V>)
                    visitor.Helix(nibble == 4, s, c, t, tag);
            } else {
                if constexpr (VisitsVerticalArcs<V>)
                    visitor.VerticalArc(nibble == 6, s, c, t, tag);
            }
            continue;
        }
        const CGridVal startCode = previous;
        previous = code;
        if (!includeAll && IsSkippableSegmentEnd(code)) {
            first = true;
            continue;
        }
        const Cxyz<double> s = point(startCode), t = point(code);
        tag.id = i + n * static_cast<std::int64_t>(e);
        tag.joinsPrevious = !first;
        first = false;
        if constexpr (VisitsLines<V>) {
            if (turn)
                visitor.Line(QuaternionRotate(rotation, s), QuaternionRotate(rotation, t), tag);
            else
                visitor.Line(s, t, tag);
        }
    }
}

// One frag element of a set: forwards, at its fixed height when it has one.
template <class V>
void VisitFragElement(const SToolBoxFragElement& element, V& visitor, const Quaternion& rotation,
                      double zOffset, std::int64_t n, std::int64_t i, bool measureFlag = true)
{
    CFragIterator walk(*element.frag.Get(), false);
    if (element.hasFixedHeight) {
        walk.SetFixedHeight(true, element.fixedHeight);
        walk.LoadSegment();
    }
    VisitFragSegments(walk, visitor, rotation, zOffset, n, i, measureFlag);
}

// The box a frag element is tested by.
inline const FloatBox& FragElementBox(const SToolBoxFragElement& element)
{
    return element.frag->GetFrag().box;
}

// Every element of the set by its kind, tested in this order (the first
// match decides): frags, raw rows, area-clearance levels, the toolpaths of a
// level, the passes of a linear entity. Frags the visitor's frag test
// rejects are skipped; an empty frag box always passes.
template <class V>
void VisitToolBoxSetElements(ToolBoxSet& set, V& visitor, const Quaternion& rotation)
{
    const bool measureFlag = set.measureFlag;
    if (auto* fragSet = dynamic_cast<EvaToolBoxFrags*>(&set)) {
        const bool turn = !IsIdentityQuaternion(rotation);
        const auto n = static_cast<std::int64_t>(fragSet->frags.size());
        for (std::int64_t k = 0; k < n; ++k) {
            const SToolBoxFragElement& element = fragSet->frags[static_cast<std::size_t>(k)];
            if (!element.frag)
                continue;
            // A frag keeps its box unturned; the visitor tests it in the
            // walk's frame.
            if constexpr (TestsFrags<V>) {
                const FloatBox& box = FragElementBox(element);
                if (box.count != 0 &&
                    !visitor.AcceptsFrag(turn ? TurnedFloatBox(box, rotation) : box))
                    continue;
            }
            VisitFragElement(element, visitor, rotation, set.zOffset, n, k, measureFlag);
        }
        return;
    }
    if (auto* raw = dynamic_cast<ToolBoxSetRaw*>(&set)) {
        const auto n = static_cast<std::int64_t>(raw->rowCount);
        for (std::int64_t r = 0; r < n; ++r)
            VisitGridSegments(visitor, raw->rawPoints, raw->rows[r], set.includeAll, n, r,
                              measureFlag, rotation);
        return;
    }
    auto passes = [&](const CTessLinearBase& linear, bool closedOnly, std::int64_t n,
                      bool byIndex) {
        const FMsArray points(linear.points);
        for (std::size_t p = 0; p < linear.passes.size(); ++p) {
            const GridC& pass = linear.passes[p];
            if (closedOnly && !IsClosedLevelPassKind(pass.passKind))
                continue;
            VisitGridSegments(visitor, points, FGridC(pass), set.includeAll, n,
                              byIndex ? static_cast<std::int64_t>(p) : 0, measureFlag, rotation);
        }
    };
    if (auto* area = dynamic_cast<EvaTessToolpathAreaClear*>(&set)) {
        if (area->linear)
            passes(*area->linear, true, static_cast<std::int64_t>(area->linear->passes.size()),
                   true);
        return;
    }
    if (auto* level = dynamic_cast<EvaToolBoxTotalProfileArea*>(&set)) {
        if (level->horizontalOnly) {
            for (const CTessToolpathHorizontalArea* toolpath : level->horizontalAreas)
                if (toolpath)
                    passes(*toolpath, true, 1, false);
        } else {
            for (const auto& toolpath : level->toolpaths)
                if (toolpath && toolpath->Get())
                    passes(*toolpath->Get(), false, 1, false);
        }
        return;
    }
    if (auto* linearSet = dynamic_cast<EvaToolBoxLinearBase*>(&set)) {
        if (linearSet->linear)
            passes(*linearSet->linear, false,
                   static_cast<std::int64_t>(linearSet->linear->passes.size()), true);
    }
}

// Indices first .. first + count - 1 from the middle outwards: m, m + 1,
// m - 1, m + 2, ... with m = first + (count - 1) / 2. f(index) answers false
// to stop; so does the walk then.
template <class F> bool ForEachMiddleOut(std::int32_t first, std::int32_t count, F&& f)
{
    if (count <= 0)
        return true;
    const std::int32_t m = first + (count - 1) / 2;
    const std::int32_t last = first + count - 1;
    if (!f(m))
        return false;
    for (std::int32_t k = 1;; ++k) {
        const bool above = m + k <= last, below = m - k >= first;
        if (!above && !below)
            return true;
        if (above && !f(m + k))
            return false;
        if (below && !f(m - k))
            return false;
    }
}

// The clamped span of cells from the cell of a to that of b (a <= b).
SCellSpan ClampedCellSpan(std::int32_t a, std::int32_t b, std::int32_t n);
// The squared XY distance from (x, y) to the rectangle of cell (column, row), 0 inside.
double CellDistanceSquared(const CBoxGrid& grid, std::int32_t column, std::int32_t row, double x,
                           double y);

// The cells of a built set within reach r of (x, y), columns and then rows
// from the middle outwards; in a column the rows within the circle's chord
// there. r of -1 is every cell. f(cell, column, row, d2) answers false to
// stop the walk, d2 being the squared distance from the point to the cell.
// A point or reach that is not a number reaches no cell.
template <class F>
bool WalkCellsAroundPoint(const CBoxGrid& grid, double x, double y, double r, F&& f)
{
    if (grid.count <= 0 || !std::isfinite(x) || !std::isfinite(y) || std::isnan(r))
        return true;
    const bool everything = r == CBoxGrid::kEverything;
    const SCellSpan columns = everything
                                  ? SCellSpan{0, grid.nx}
                                  : ClampedCellSpan(grid.CellX(x - r), grid.CellX(x + r), grid.nx);
    return ForEachMiddleOut(columns.first, columns.count, [&](std::int32_t column) {
        SCellSpan rows{0, grid.ny};
        if (!everything) {
            const double x0 = grid.xBounds[static_cast<std::size_t>(column)];
            const double x1 = grid.xBounds[static_cast<std::size_t>(column) + 1];
            double w = r;
            if (x < x0 || x > x1) {
                const double d = x < x0 ? x0 - x : x - x1;
                const double w2 = r * r - d * d;
                w = w2 > 0 ? std::sqrt(w2) : 0;
            }
            rows = ClampedCellSpan(grid.CellY(y - w), grid.CellY(y + w), grid.ny);
        }
        return ForEachMiddleOut(rows.first, rows.count, [&](std::int32_t row) {
            return f(row * grid.nx + column, column, row,
                     CellDistanceSquared(grid, column, row, x, y));
        });
    });
}

// What a cell hands its visitor with each entry.
inline SSegmentTag CellEntryTag(const ToolBoxSet& set, std::uint64_t word)
{
    SSegmentTag tag;
    tag.id = set.storeColors ? static_cast<std::int64_t>(word & ~LineEntry::kVerticalChord) : 0;
    tag.joinsPrevious = set.joinedSegments;
    tag.measureFlag = set.measureFlag;
    return tag;
}

// The entries of one cell not yet visited by the current query, stamping
// them: line entries in their stored (key) order until stopAtLine(entry)
// answers true, then every arc entry (arcs are not sorted, so no stop there).
// Lines go to Line, chords of vertical arcs to VerticalChord, flat arcs to
// Helix with their sense; points as stored.
template <class V, class StopAtLine>
void VisitCellEntries(ToolBoxSet& set, std::int32_t cell, V& visitor, StopAtLine&& stopAtLine)
{
    const CellRange<LineEntry>& lines = set.cellLines[static_cast<std::size_t>(cell)];
    for (LineEntry* entry = lines.begin; entry != lines.end; ++entry) {
        if (stopAtLine(*entry))
            break;
        if (!set.ClaimEntry(entry->stamp))
            continue;
        if (entry->IsVerticalChord()) {
            if constexpr (VisitsVerticalChords<V>)
                visitor.VerticalChord(ToDouble(entry->points[0]), ToDouble(entry->points[1]),
                                      CellEntryTag(set, entry->word));
            continue;
        }
        if constexpr (VisitsLines<V>)
            visitor.Line(ToDouble(entry->points[0]), ToDouble(entry->points[1]),
                         CellEntryTag(set, entry->word));
    }
    const CellRange<ArcEntry>& arcs = set.cellArcs[static_cast<std::size_t>(cell)];
    for (ArcEntry* entry = arcs.begin; entry != arcs.end; ++entry) {
        if (!set.ClaimEntry(entry->stamp))
            continue;
        if constexpr (VisitsHelices<V>)
            visitor.Helix(entry->arcSense, ToDouble(entry->points[0]), ToDouble(entry->points[1]),
                          ToDouble(entry->points[2]), CellEntryTag(set, entry->word));
    }
}

template <class V> void VisitCellEntries(ToolBoxSet& set, std::int32_t cell, V& visitor)
{
    VisitCellEntries(set, cell, visitor, [](const LineEntry&) { return false; });
}

// A whole point query: an unbuilt set visits every element (identity
// rotation); a built one starts a query and visits the cells within reach r
// of (x, y) that acceptCell(d2) lets through, with the line stop of
// VisitCellEntries.
template <class V, class AcceptCell, class StopAtLine>
void VisitToolBoxSetAroundPoint(ToolBoxSet& set, V& visitor, double x, double y, double r,
                                AcceptCell&& acceptCell, StopAtLine&& stopAtLine)
{
    if (!set.built) {
        VisitToolBoxSetElements(set, visitor, kToolBoxIdentity);
        return;
    }
    set.NextVisitStamp();
    WalkCellsAroundPoint(set.grid, x, y, r,
                         [&](std::int32_t cell, std::int32_t, std::int32_t, double d2) {
                             if (acceptCell(d2))
                                 VisitCellEntries(set, cell, visitor, stopAtLine);
                             return true;
                         });
}

template <class V>
void VisitToolBoxSetAroundPoint(ToolBoxSet& set, V& visitor, double x, double y, double r)
{
    VisitToolBoxSetAroundPoint(
        set, visitor, x, y, r, [](double) { return true; }, [](const LineEntry&) { return false; });
}
