#pragma once
#include <cstdint>

#include "Core/HeapContainers.h"
#include "Voronoi/XoiDiagram.h"

// One placed offset loop: the loop-tree branch it lies on, its clearance, the
// clearance up to which its corners may be rounded, and the numbers (indices
// in the output) of the loops directly outside it.
struct PositionOffset
{
    XoiVertex* Lower = nullptr;  // a loop seed or a bottleneck
    XoiVertex* Upper = nullptr;  // Lower's Parent or Parent2
    double Clearance = 0;
    double Limit = 0;
    TArray<std::int32_t> Outer;
    // The loop's edges (LoopEdges at Clearance) where the placing found them
    // on its way; empty when they are to be found again.
    TArray<std::int32_t> Edges;
};

using PositionOffsets = TArray<PositionOffset>;

// Places the offset loops of a built diagram, appending to out: the first
// branch of every boundary loop steps by a with stepover b and corner margin
// c, every later loop by d, e and f; the boundary loops get cornerLimit.
// A branch whose loops do not reach its end within its budget raises
// "Generic algorithm failure.", leaving the records placed so far.
void ComputePositionOffsets(const XoiDiagram& diagram, PositionOffsets& out, double a, double b,
                            double c, double d, double e, double f, double cornerLimit);

// The offset boundary edges that bound the loops of the branch from lower
// to upper, in loop order.
TArray<const XoiBEdge*> BranchSites(const XoiDiagram& diagram, const XoiVertex* lower,
                                    const XoiVertex* upper);
// The numbers (in Edges) of the edges that the branch's loop at a clearance
// crosses, in loop order; their points at the clearance are its corners.
TArray<std::int32_t> LoopEdges(const XoiDiagram& diagram, const XoiVertex* lower,
                               const XoiVertex* upper, double clearance);
