#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"

// The check that the lines of a raster program, as rs274 plays it back, go
// steadily one way: a line that turns back on itself cuts diagonally
// through material that the next chord does not see. Any thread may call it.
//
// A raster line is a run of consecutive feed moves and arcs of one tool
// that all stay on one line across the raster's direction: the cutting pass
// with the leads that come down or leave in its own vertical plane. A
// traverse, a tool change or a move that steps across (a link, a lead that
// comes in from the side) ends the line, and such a move is no line itself.
// A feed move that runs back along the line in its own vertical plane is
// part of it, whatever its height.

struct SFoldBackReport
{
    std::size_t lines = 0;   // runs that go somewhere along the direction
    std::size_t folded = 0;  // of them, lines that go back by more than the limit
    double limit = 0;        // mm

    // The line that goes back most, when any goes back at all. Its way is the
    // one it goes back less in: a line that goes back is also one that goes
    // forwards less in the other way.
    double deepest = 0;          // mm along the direction
    std::size_t firstMove = 0;   // index in the moves of the line's first move
    int firstLine = 0;           // rs274's sequence number of that move
    std::size_t move = 0;        // the move where the line had come back most
    int line = 0;                // its sequence number
    SCheckPoint farthest, back;  // the farthest point reached before it, and that point

    bool Passed() const { return lines > 0 && folded == 0; }
    std::string Describe() const;
};

// Finds the raster lines of the moves for lines at passAngle degrees from X
// and measures how far each goes back along its direction, arcs sampled
// every RimSampleStep of their own radius.
SFoldBackReport CheckFoldBack(const std::vector<SCanonMove>& moves, double passAngle, double limit);
