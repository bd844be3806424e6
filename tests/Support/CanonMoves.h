#pragma once
#include <string>
#include <vector>

// The moves of an NC program as LinuxCNC's rs274 interpreter plays it back
// ("rs274 -g"): one canonical command a line, canned cycles already
// expanded into moves. Millimetres throughout; rotary axes are left out.

struct SCanonPoint
{
    double x = 0, y = 0, z = 0;
};

struct SCanonMove
{
    enum class EKind
    {
        traverse,  // STRAIGHT_TRAVERSE
        feed,      // STRAIGHT_FEED
        arc,       // ARC_FEED: a circular arc or a helix
    };
    EKind kind = EKind::feed;
    SCanonPoint start;  // where the previous move ended (the origin at first)
    SCanonPoint end;
    // Arcs only: the centre at the start's height along the axis, the unit
    // axis of the selected plane (Z for G17, Y for G18, X for G19), and the
    // turns as the interpreter gives them: positive counter-clockwise about
    // the axis, negative clockwise, 1 or -1 for less than one whole turn.
    SCanonPoint centre;
    SCanonPoint axis{0, 0, 1};
    int turns = 0;
    int tool = 0;     // the tool of the last CHANGE_TOOL, 0 before any
    double feed = 0;  // the feed rate in force (mm/min)
    int line = 0;     // the interpreter's sequence number of the command
};

// The moves of rs274's canonical output, in order. Lines that are not
// canonical commands (the interpreter's messages) are skipped; CanonErrors
// lists them.
std::vector<SCanonMove> ParseCanonMoves(const std::string& text);

// The lines of the output that are not canonical commands, each followed by
// a line feed: what rs274 prints when it stops at an error. Its "executing"
// banner is not one of them.
std::string CanonErrors(const std::string& text);

// Runs "rs274 -g TAPE -t TOOLS" and answers its whole output (standard error
// too) and exit status; false when the interpreter is not installed.
struct SCanonRun
{
    std::string output;
    int status = -1;
};
bool RunRS274(const std::string& tape, const std::string& tools, SCanonRun& run);
