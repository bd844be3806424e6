#include "Machining/Linker/LinkPocketOutline.h"

#include <cmath>

#include "Core/Quaternion.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Machining/Toolpath/PipeThinToolpath.h"

void BuildFragOutlineLoops(CEntityDatabase& database, const EntityList& frags, double offset,
                           double spacing, double tolerance, TMsArray& points,
                           std::vector<TGridC>& grids)
{
    const auto reach = static_cast<float>(offset);
    EvaToolBoxFrags fragSet(database, frags, Quaternion{0, 0, 0, 1}, 0);
    fragSet.BuildToolBoxSetRoundEverything(true, 10.0f, 1.0f);
    CWeave weave(fragSet, reach, static_cast<float>(spacing));
    weave.FillFromToolBoxSet(fragSet, reach, reach > 0 ? 1 : 0, true);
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
