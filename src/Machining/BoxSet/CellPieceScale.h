#pragma once

// What a drop's edge pass needs to read the pieces packed in the cell
// entries (SCellEntry): the steps of the grid's even cell they are packed
// in, and the room their rounding takes; stepX 0 when the cutter's height
// does not invert in closed form and the pieces are not read.
struct SCellPieceScale
{
    double stepX = 0, stepY = 0;    // mm a step
    double slack2 = 0, reach2 = 0;  // mm^2
    double perRow = 0;              // 1 / the grid's columns
};
