/*
 * Finds a box set's top and lends the ring walk pointers into the set's own arrays, valid only
 * while those stay in place.
 */
#include "Machining/BoxSet/CellRecordVisits.h"

#include "Machining/BoxSet/EvaBoxSet.h"

double BoxSetTopHeight(const EvaBoxSet& set)
{
    const FloatBox& members = set.GetAreaBox();
    const double top = set.grid.box.zmax;
    return members.count != 0 && members.zmax > top ? members.zmax : top;
}

SCellRingGrid CellRingGridOf(const EvaBoxSet& set, double top)
{
    return {&set.grid, set.cellTops.data(), set.skipRuns.empty() ? nullptr : set.skipRuns.data(),
            set.topMargin, top};
}
