#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "Core/Quaternion.h"
#include "Geometry/OffsetSpanList.h"

class GridC;
class MsArray;

// Turns a tessellated curve (its points and the grid of its pass) into a source profile of lines
// and arcs and, after the caller has offset and resolved copies of it, collects their surviving
// chains into loops for the caller to walk. The builder owns its lists and their spans; it belongs
// to the one plan call that made it.
class COffsetProfileBuilder
{
public:
    COffsetProfileBuilder() = default;
    ~COffsetProfileBuilder();
    COffsetProfileBuilder(const COffsetProfileBuilder&) = delete;
    COffsetProfileBuilder& operator=(const COffsetProfileBuilder&) = delete;

    // Reads the curve and fills a new source list: heights shifted by
    // zShift (mm), taken backwards when reverse is set and turned back by the
    // rotation. An end within distance (mm) of the start closes the profile.
    // False, with nothing done, for a curve without a grid or of fewer than 2
    // point codes; a code naming no point of the array raises "Bad input
    // data.". The caller opens the curve entity and hands over its geometry.
    bool BuildFromCurve(const MsArray& points, const GridC* grid, double zShift, double distance,
                        bool reverse, const Quaternion& rotation);
    // A new empty list owned by the builder, made the current list; the
    // caller copies the source profile into it.
    COffsetSpanList& AddList();
    // Fills the loop list with the first span of every chain of the lists
    // that have a source.
    void CollectLoops();
    bool IsCurrentSpanCounterclockwise() const;
    void FreeLists();
    void FreePending();

    COffsetSpanList* sourceList = nullptr;
    COffsetSpanList* currentList = nullptr;
    std::list<COffsetSpan*> loops;  // spans of the lists, not owned
    std::list<COffsetSpan*>::iterator loopCursor = loops.end();
    COffsetSpan* currentSpan = nullptr;
    COffsetSpan* loopStart = nullptr;  // the caller's walk

private:
    struct SCurveRecord
    {
        double x, y, z;
        bool arcCentre;
        bool clockwise;
    };

    void Begin();
    void AddPoint(double x, double y, double z);
    void PrepareEmit(bool closing);
    void EmitLine(bool closing);
    void EmitArc(double radius, bool counterclockwise, bool closing);
    // The window's points as records to give to a span: the held record, or
    // a linked copy of one that a span already owns.
    OffsetPointPtr TakePrevious();
    OffsetPointPtr TakeCurrent();
    void ChooseLoopStart(COffsetSpanList& list);

    OffsetPoint* m_previousPoint = nullptr;
    OffsetPoint* m_currentPoint = nullptr;
    OffsetPointPtr m_heldPrevious;  // the window's points that no span owns yet
    OffsetPointPtr m_heldCurrent;
    OffsetPointPtr m_pendingCentre;
    std::int32_t m_held = 0;  // 0 to 2
    std::list<std::unique_ptr<COffsetSpanList>> m_lists;
};

// Whether an arc whose ends almost meet is better made a line: when the short
// way from start to end runs in the arc's sense.
bool ArcIsChord(const OffsetPoint* start, const OffsetPoint* end, const OffsetPoint* centre,
                double radius, bool counterclockwise);
