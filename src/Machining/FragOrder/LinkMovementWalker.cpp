#include "Machining/FragOrder/LinkMovementWalker.h"

bool CLinkMovementWalker::IsArc() const
{
    return (piece->flags & (kConnectVerticalArcCentre | kConnectHorizontalArcCentre)) != 0;
}

bool CLinkMovementWalker::IsClockwise() const
{
    const bool stored = (piece->flags & kConnectHorizontalArcSense) != 0;
    return stored != ((side != 0) != (reversed != 0));
}
