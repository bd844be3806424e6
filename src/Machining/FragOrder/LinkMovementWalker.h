#pragma once
#include <cstdint>

#include "Machining/FragOrder/LinkPathNode.h"

// Steps through the moves of a link movement one piece at a time, forwards
// or against the list's order, to measure lengths along the link and place
// points on it. Only reads the moves; the movement owns them. One thread.
// Placeholder: only the piece and its two flags are held; the stepping and
// the point slots come with the link movements.
class CLinkMovementWalker
{
public:
    // The piece is an arc: a centre of either kind.
    bool IsArc() const;
    // The arc's stored sense (clockwise seen from +Z), in the terms of the
    // walk: inverted when exactly one of the side and reversed flags is set.
    // Meaningful only where IsArc answers true.
    bool IsClockwise() const;

    const CSCutLConnect* piece = nullptr;  // never null when asked
    std::uint8_t side = 0;                 // non-zero: set
    std::uint8_t reversed = 0;             // non-zero: the walk runs against the list
};
