/*
 * Reads the piece's kind bits to tell whether it is an arc and how the walk turns on it.
 */
#include "Machining/FragOrder/LinkMovementWalker.h"

bool CLinkMovementWalker::IsArc() const
{
    return (piece->kindFlags & (kConnectVerticalArcCentre | kConnectHorizontalArcCentre)) != 0;
}

bool CLinkMovementWalker::IsClockwise() const
{
    const bool stored = (piece->kindFlags & kConnectHorizontalArcSense) != 0;
    return stored != ((side != 0) != (reversed != 0));
}
