#include "Machining/FragOrder/LinkMoveLinker.h"

#include "Machining/BoxSet/EvaBoxSet.h"

SDropContact DropLinkCutter(EvaBoxSet& surfaces, const CCutter& machining, const CCutter& clearance,
                            bool clearanceIsZero, const Cxyz<double>& point, double startHeight)
{
    return surfaces.DropCutter(point.x, point.y, startHeight,
                               clearanceIsZero ? machining : clearance);
}
