#pragma once
#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Machining/ToolBoxSet/SegmentVisitor.h"

class ToolBoxSet;
struct MeasureRadSegs3D;

// The line segments of a reference set that lie about one gap of a scan
// line, read from the set's cells once: the refinement of a gap bisects it
// again and again, and every capsule query of the pieces lies inside the
// box of the first. A query over the list meets every segment that could
// give it an interval, as the walk of the cells does, and the intervals join
// whatever the order, so both give the same intervals to the bit. One
// refinement on one worker thread; the set must not change while it lasts.
class CReferenceCandidates
{
public:
    // The capsule intervals of the measure's subject, as VisitToolBoxSet
    // gives them: over the list when it holds the subject's box (gathered
    // anew for that box when it does not), over the cells where the set
    // keeps what the list does not read (heights scaled, lines not sorted by
    // key, not built).
    void MeasureCapsule(ToolBoxSet& set, MeasureRadSegs3D& m);

private:
    struct SLine
    {
        Cxyz<double> start, end;
    };
    void Gather(ToolBoxSet& set, double xlo, double ylo, double xhi, double yhi);

    TArray<SLine> m_lines;
    SSegmentTag m_tag;
    const ToolBoxSet* m_set = nullptr;
    // The box the list holds every segment of (mm, XY); empty at first.
    double m_xlo = 0, m_ylo = 0, m_xhi = -1, m_yhi = -1;
};
