#include "Machining/Linker/LinkPocketOutline.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Core/Quaternion.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Fibre/WeaveSegmentVisitor.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

namespace {
// The slice's chords of arcs lie this close to them (mm).
constexpr double kSliceTolerance = 0.01;
}  // namespace

void BuildFragOutlineLoops(CEntityDatabase& database, const EntityList& frags, double offset,
                           double spacing, double tolerance, TMsArray& points,
                           std::vector<TGridC>& grids)
{
    const auto reach = static_cast<float>(offset);
    EvaToolBoxFrags fragSet(database, frags, Quaternion{0, 0, 0, 1}, 0);
    // The frags are sliced as segments, each sweeping a flat cutter's band
    // round it: a closed frag outlines a ring, not the area it encloses, so
    // a ring inside another keeps a pocket of its own.
    const FloatBox& range = fragSet.region;
    CWeave weave(range, reach, static_cast<float>(spacing));
    weave.cutter.InitFromRadii(offset, 0);
    // Below every frag, so that each reaches the cutter's side.
    weave.sliceHeight = static_cast<double>(range.zmin) - offset;
    weave.userKind = 6;
    const float box[6] = {weave.layoutX.first - reach, weave.layoutX.second + reach,
                          weave.layoutY.first - reach, weave.layoutY.second + reach,
                          range.zmin - reach,          range.zmax + reach};
    std::copy(std::begin(box), std::end(box), std::begin(weave.box));
    weave.chordTolerance = kSliceTolerance;
    VisitToolBoxSetInRegion(weave, fragSet, Quaternion{0, 0, 0, 1});
    // The weave rings its gaps: the bands become the gaps between what is
    // left.
    weave.xFibres.Invert(false);
    weave.yFibres.Invert(false);
    weave.CloseBorders();

    CPipeThinSettings loops;
    loops.mode = 1;
    loops.tolerance = tolerance;
    loops.minCosine = -1;
    loops.value3 = -1;
    loops.maxLength = -1;
    loops.snapToPieceEnds = true;
    loops.cornerCosine = std::cos(0.0001);
    loops.turnLimit = std::sin(0.0001);
    CPipeThinToolpath toolpath(loops, CPipeThinSettings{});
    weave.ExtractLoops(toolpath);
    toolpath.FinishPasses();
    toolpath.ToValueGrids(points, grids, true);
}
