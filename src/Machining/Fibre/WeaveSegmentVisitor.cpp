/*
 * Walks a tool box set's elements with a visitor that turns their segments into weave contacts,
 * for the Y fibres alone when so flagged.
 */
#include "Machining/Fibre/WeaveSegmentVisitor.h"

#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

void VisitToolBoxSetInRegion(CWeave& weave, ToolBoxSet& set, const Quaternion& rotation)
{
    SWeaveSegmentVisitor visitor{weave};
    VisitToolBoxSetElements(set, visitor, rotation);
}

void VisitToolBoxSetIntoYFibres(CWeave& weave, ToolBoxSet& set, const Quaternion& rotation)
{
    SWeaveSegmentVisitor visitor{weave, true};
    VisitToolBoxSetElements(set, visitor, rotation);
}
