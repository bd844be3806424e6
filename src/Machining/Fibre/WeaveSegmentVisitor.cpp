#include "Machining/Fibre/WeaveSegmentVisitor.h"

#include "Machining/ToolBoxSet/ToolBoxSetWalks.h"

void VisitToolBoxSetInRegion(CWeave& weave, ToolBoxSet& set, const Quaternion& rotation)
{
    SWeaveSegmentVisitor visitor{weave};
    VisitToolBoxSetElements(set, visitor, rotation);
}
