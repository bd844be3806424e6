#pragma once
#include <cstddef>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"

// How much of a part's top the feeds of a program reach, by brute force:
// the top is taken at the middle of each cell of a square grid over the
// part's XY box, and a cell is reached when the cutter of some feed
// position, sampled every CheckSampleStep, comes within gap of that point
// (beyond its clearance, when that is a stock) or into it. A finishing that
// leaves part of a level unmachined reaches fewer cells than the same plan
// at a neighbouring stepdown. Moves of tools the table lacks are left out.
struct SReachedCells
{
    std::size_t cells = 0;    // cells with part under their middle
    std::size_t reached = 0;  // of them, those a feed reaches
};

SReachedCells ReachedCells(const std::vector<SCanonMove>& moves,
                           const std::vector<SPartTriangle>& triangles, const CheckToolTable& tools,
                           double cell, double gap);
