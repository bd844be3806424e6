#pragma once
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Core/Cxyz.h"

// The motions that LinuxCNC's rs274 interpreter plays a tape file back as
// (`rs274 -g`), read from its canonical commands, so that a test can follow
// the tool through an NC program the way a machine would.

enum class ECanonMoveKind
{
    kTraverse,
    kFeed,
    kArc,  // circular in its plane, helical when the axial coordinate changes
};

// One motion in mm, with the tool and feed rate in force, in the frame of
// the work offsets that rs274 starts with. A move starts where the one
// before it ended; the first starts at the origin, as rs274 does.
struct SCanonMove
{
    ECanonMoveKind kind = ECanonMoveKind::kFeed;
    Cxyz<double> start;
    Cxyz<double> end;
    // Arcs: the centre at the start's axial level; the axis normal to the
    // plane (0 X for YZ, 1 Y for XZ, 2 Z for XY); the turns as rs274 prints
    // them: > 0 counter-clockwise about the axis, |turns| - 1 full turns
    // beyond the first, a whole circle when start and end coincide.
    Cxyz<double> centre;
    int axis = 2;
    int turns = 0;
    // The rotary axes A, B and C at the end, in degrees, as rs274 prints
    // them after the linear ones; those of the move before where it prints
    // none.
    Cxyz<double> rotary;
    int tool = -1;       // the tool selected at the last change, -1 before any
    double feed = 0;     // mm/min
    double speed = 0;    // the spindle speed set last, rpm
    bool flood = false;  // the coolants running (M8, M7)
    bool mist = false;
    int line = 0;  // the sequence number rs274 printed for the command
    // The line of the program's file that the command came from, counted
    // from 1, as a user opening the file finds it; 0 where not known.
    int fileLine = 0;
    // Whether the tool stands where rs274 puts it at the start and at the
    // end: rs274 starts at its own origin, where no machine stands, and an
    // axis stays where it made it up until the program commands that axis,
    // or until the program's first move in machine coordinates (G53), a
    // retract that rises clear of everything whatever the rest.
    bool startKnown = true;
    bool endKnown = true;
};

// Where a move stands in its program, for a report: "line N" of the file
// where known, "command N" of rs274's output otherwise.
std::string ProgramPlace(int fileLine, int command);
inline std::string ProgramPlace(const SCanonMove& move)
{
    return ProgramPlace(move.fileLine, move.line);
}

// Where the command's name starts in one line of rs274's canonical output
// ("   12 N..... NAME(args)", the dots the block's line number where it has
// one, "N100000NAME(args)" past five digits), or npos for a line of any
// other form.
std::size_t CanonNameStart(const std::string& line);

// Reads the canonical commands, one a line ("   12 N..... NAME(args)");
// lines of any other form are skipped. Coordinates are converted to mm from
// the length units in force, and work offsets and G92 shifts set after the
// start are followed. A motion command that it cannot follow raises
// std::runtime_error naming the line. Not knowing the program's words, it
// takes the first move's start only as made up (see SCanonMove::startKnown).
std::vector<SCanonMove> ParseCanonMoves(const std::string& output);

// Marks where each move's start and end are made up by rs274's origin
// (SCanonMove::startKnown), from the words of the program's lines that the
// moves came from (fileLine): an axis is known from the first move that a
// line naming it gives it (the last of that line's moves, or the first
// that moves along it), and every axis from the end of the first move of a
// line in machine coordinates (G53). A return to a stored place (G28, G30)
// names every axis where it names none, as it takes them all there: the
// stored places are the run's own parameters (WriteRS274Parameters), and a
// return to a place the program stores (G28.1, G30.1), where the tool may
// have stood made up, makes nothing known. A move of no known line knows
// the axes it moves along.
void MarkKnownPlaces(std::vector<SCanonMove>& moves, const std::string& program);

// The first move whose end is a place the program set, moves.size() where
// none is: the moves before it are made up by rs274's origin, and it
// starts at a place made up where its start is not known.
std::size_t FirstPlacedMove(const std::vector<SCanonMove>& moves);
// The moves from FirstPlacedMove on, the first standing still at its end
// where its start is made up: what a check of where the tool goes follows.
std::vector<SCanonMove> PlacedMoves(const std::vector<SCanonMove>& moves);

// The angle an arc of rs274's turns sweeps from the angle of its start
// about the centre to that of its end, in radians: > 0 counter-clockwise,
// a whole turn where the two coincide.
double ArcSweep(double from, double to, int turns);

// How a program posted another way (in other units, to other decimals,
// with line numbers) strays from the reference program as rs274 plays the
// two back: each move matched in turn to the reference's, of its kind, tool
// and spindle speed, its end within apart on each axis, an arc's centre
// within 2 apart and the middle of its turn within 4 apart, its feed within
// feedApart. A move that either program writes and the other drops for its
// rounding stays within apart of where the tool is, and an arc of either
// may come as feeds in the other that end on it. Traverses that end higher
// than retracts are left out of both: a shop's own retract goes elsewhere.
// The first difference, a line for the move of each program; empty when
// there is none.
struct SMoveMatching
{
    double apart = 0;      // mm
    double feedApart = 0;  // mm/min
    double retracts = std::numeric_limits<double>::infinity();
};
std::string CanonMoveDifferences(const std::vector<SCanonMove>& reference,
                                 const std::vector<SCanonMove>& other,
                                 const SMoveMatching& matching);

// What rs274 made of one tape file.
struct SInterpretedProgram
{
    std::vector<SCanonMove> moves;
    std::string output;  // its canonical commands
    // Its error lines and a non-zero exit status; empty when it read the
    // file to the end.
    std::string errors;
};

bool RS274Available();

// What a machine would find wrong in how a program played back by rs274
// (its canonical commands and the moves read from them) changes tools and
// ends: a move after a tool change before the tool's length offset is
// taken, a feed or an arc with the spindle stopped, the spindle stopping
// or the program ending with the tip below clear (at its program end, or
// at its last move where it has none), and a move below clear
// with the spindle stopped (the first move only by its end: it starts at
// rs274's origin). One line a kind of fault, naming its first command;
// empty when there is none.
std::string ToolChangeFaults(const std::string& output, const std::vector<SCanonMove>& moves,
                             double clear);

// rs274 keeps its tool table in a file of its home folder, which two runs
// at once would share and read each other's tools from, or crash on: each run
// gets the tool table's folder as its home.
std::string RS274Home(const std::filesystem::path& toolTable);

// The machine's Z zero in the work frame that rs274 is started with, in mm:
// a retract in machine coordinates (G53 G0 Z0) rises well clear of every
// test's parts instead of dropping to the work's zero, as it would with
// rs274's own work offsets of nothing. It stands over the tallest part a
// test plays, a mould of metres as well as a detail of millimetres, and
// is a whole number of inches, rs274's parameter unit, so that the
// parameter file holds it exactly.
inline constexpr double kRS274MachineZeroAbove = 10160;  // 400 inches

// Writes the parameter file that starts rs274 in that frame, beside the tool
// table, and answers its path. The places that G28 and G30 return to are
// the machine's zero, over the work's, kRS274MachineZeroAbove up.
std::filesystem::path WriteRS274Parameters(const std::filesystem::path& toolTable);

// Runs rs274 -t toolTable -v parameters -g program (no shell, its home the
// tool table's folder) and reads its output. rs274 prints no file lines,
// only each block's own N word: it plays a copy of the program as well,
// beside the tool table, every line numbered by its place in the file, to
// give each move its fileLine.
// Raises std::runtime_error when rs274 cannot be started.
SInterpretedProgram InterpretProgram(const std::filesystem::path& program,
                                     const std::filesystem::path& toolTable);

// A tool table that rs274 accepts for these tools: number and diameter in mm,
// each in a pocket of its own.
void WriteRS274ToolTable(const std::filesystem::path& path,
                         const std::vector<std::pair<int, double>>& tools);
