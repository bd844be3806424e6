#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Geometry/FloatBox.h"
#include "Machining/BoxSet/BoxGrid.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"

// Which cells of a set's grid each segment covers, told once for both build
// passes so that the count sizes exactly what the fill writes: a straight
// segment the cells its XY projection crosses (ends ordered lowest z first,
// so a segment and its reverse agree); a flat arc, when the grid keeps arcs,
// the cells of its box whose rectangle widened by 0.05 cell sizes holds an
// end or meets the arc; helices, vertical arcs and every arc of a rotated
// build as chords at the set's tolerance, chord points turned by the
// rotation. Segments with a coordinate that is not a finite number cover no
// cell. One thread.

// What a covered cell of a straight segment hands its pass.
struct SCoveredCell
{
    std::int32_t cell;
    double enter;  // segment parameter (ordered ends) where it enters the cell
    double leave;  // and leaves it
};

// A straight segment with its ends in the order they are stored: lowest z
// first, then lowest y, then lowest x.
struct SOrderedSegment
{
    Point3f low, high;
    bool reversed;  // low is the walk's end
};
SOrderedSegment OrderSegmentEnds(const Point3f& start, const Point3f& end);

// Calls cell(SCoveredCell) for every cell the ordered segment covers,
// column by column from the lowest, rows upwards.
template <class F>
void ForEachCoveredCell(const CBoxGrid& grid, const SOrderedSegment& s, F&& cell);

// The cells a flat arc covers; when no widened rectangle of its box meets
// it, the cell of its start, so that no arc falls out of the cells.
template <class F>
void ForEachArcCell(const CBoxGrid& grid, bool clockwise, const Point3f& start,
                    const Point3f& centre, const Point3f& end, F&& cell);

// The chord points of an arc about a vertical axis at the tolerance (at
// least one chord; -1 gives the chord from start to end), z linear along the
// sweep; calls point(Cxyz<double>) for start, the inner points and end.
template <class F>
void ForEachHelixChordPoint(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
                            const Cxyz<double>& end, double tolerance, F&& point);
// The same for an arc in a vertical plane.
template <class F>
void ForEachVerticalArcChordPoint(const Cxyz<double>& start, const Cxyz<double>& centre,
                                  const Cxyz<double>& end, double tolerance, F&& point);

template <class Target> class BoxTranslate;

// The count pass: per segment adds to the record's line or arc count, to the
// count of every covered cell, and the points the store will need (the
// start is shared with the last stored point when they are equal).
template <> class BoxTranslate<ToolBoxSetCount>
{
public:
    BoxTranslate(ToolBoxSetCount& record, const CBoxGrid& grid);
    virtual ~BoxTranslate() = default;

    bool AcceptsFrag(const FloatBox& box) const;
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    void VerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                     const Cxyz<double>& end, const SSegmentTag& tag);

    // The shapes the walks hand on, after the rotation and arc rules.
    void CountLine(const Point3f& start, const Point3f& end);
    void CountFlatArc(bool clockwise, const Point3f& start, const Point3f& centre,
                      const Point3f& end);

private:
    void CountPoints(const Point3f& start, const Point3f& end, std::int64_t unshared);

    ToolBoxSetCount* m_record;
    const CBoxGrid* m_grid;
};

// The fill pass: the same cells, each handed to the set's add operations
// with the key point of the set's key order and the colour word.
template <> class BoxTranslate<ToolBoxSet>
{
public:
    BoxTranslate(ToolBoxSet& set, const Quaternion& rotation);
    virtual ~BoxTranslate() = default;

    bool AcceptsFrag(const FloatBox& box) const;
    void Line(const Cxyz<double>& start, const Cxyz<double>& end, const SSegmentTag& tag);
    void Helix(bool clockwise, const Cxyz<double>& start, const Cxyz<double>& centre,
               const Cxyz<double>& end, const SSegmentTag& tag);
    void VerticalArc(bool upper, const Cxyz<double>& start, const Cxyz<double>& centre,
                     const Cxyz<double>& end, const SSegmentTag& tag);

    void FillLine(const Point3f& start, const Point3f& end, std::uint64_t color,
                  bool verticalChord = false);
    void FillFlatArc(bool clockwise, const Point3f& start, const Point3f& centre,
                     const Point3f& end, std::uint64_t color);

private:
    ToolBoxSet* m_set;
    const CBoxGrid* m_grid;
    Quaternion m_rotation;
};

// The point-in-cell mode of the set's key order: 0 none (key 0), 1 where the
// segment leaves the cell (its highest z there), 2 where it enters (lowest z).
int KeyPointMode(std::int32_t keyOrder);

#include "Machining/ToolBoxSet/SegmentCoverage.inl"
