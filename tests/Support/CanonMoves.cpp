/*
 * Runs the rs274 interpreter on a G-code program, reads the canonical commands it prints into a
 * list of tool moves in millimetres, and judges such lists. InterpretProgram drives it: it writes
 * the parameter file, runs the program, parses the output, runs a copy numbered by file line to
 * tie moves to lines, and last marks which places are known, which needs those lines.
 * CanonMoveDifferences compares two lists and ToolChangeFaults checks one against its output; both
 * return text that is empty when they find nothing. Canonical motions that cannot be represented
 * throw.
 */
#include "CanonMoves.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace {
constexpr double kMillimetresPerInch = 25.4;
constexpr double kMillimetresPerCentimetre = 10;

std::runtime_error LineError(const std::string& what, const std::string& line)
{
    return std::runtime_error(what + ": " + line);
}

std::vector<double> Numbers(std::string_view args, const std::string& line)
{
    // Blanks around a value are dropped, and all that is left must be a number: "1.5x" or an empty
    // field between two commas throws. Empty arguments give an empty list, not an error.
    std::vector<double> values;
    while (!args.empty()) {
        const std::size_t comma = args.find(',');
        std::string_view field = args.substr(0, comma);
        while (!field.empty() && field.front() == ' ')
            field.remove_prefix(1);
        while (!field.empty() && field.back() == ' ')
            field.remove_suffix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (error != std::errc() || end != field.data() + field.size())
            throw LineError("Unreadable number in a canonical command", line);
        values.push_back(value);
        if (comma == std::string_view::npos)
            break;
        args.remove_prefix(comma + 1);
    }
    return values;
}

double Coordinate(const Cxyz<double>& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

void SetCoordinate(Cxyz<double>& p, int axis, double value)
{
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
}

struct SArcPlane
{
    // Axis numbers as Coordinate takes them; axis is the normal of the plane. They form a
    // right-handed cycle, so a turn from first to second is counter-clockwise seen from the
    // normal's positive side.
    int first, second, axis;
};

// rs274 names the in-plane coordinates of ARC_FEED in this order per plane,
// so that a positive turn runs from the first axis towards the second.
SArcPlane ArcPlane(std::string_view plane)
{
    if (plane == "CANON_PLANE_YZ")
        return {1, 2, 0};
    // Z comes before X here: a positive turn about Y runs from Z to X.
    if (plane == "CANON_PLANE_XZ")
        return {2, 0, 1};
    return {0, 1, 2};
}

std::string ReadAll(const std::string& path)
{
    // A file that cannot be opened reads as empty text rather than failing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary file for one of the child's streams, removed on destruction.
class CCapturedStream
{
public:
    CCapturedStream()
    {
        m_path = (std::filesystem::temp_directory_path() / "kavrel-rs274-XXXXXX").string();
        // mkstemp writes the chosen name over the X's in m_path, which Text and the destructor
        // then use. When it fails, the constructor throws, the destructor does not run, and there
        // is no file to remove.
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0)
            throw std::runtime_error("Cannot make a temporary file for rs274: " +
                                     std::string(std::strerror(errno)));
    }
    ~CCapturedStream()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    CCapturedStream(const CCapturedStream&) = delete;
    CCapturedStream& operator=(const CCapturedStream&) = delete;

    int Descriptor() const { return m_fd; }
    // Opens the file anew by its path and so reads from its start, wherever the child's writes
    // left the descriptor's offset.
    std::string Text() const { return ReadAll(m_path); }

private:
    std::string m_path;
    int m_fd = -1;
};
}  // namespace

// Gives the index of the first letter of the command's name, or npos for a line not shaped as
// sequence number, N field and name. In "12 N0030 STRAIGHT_FEED(0, 0, 1)" the digits end at 2, "
// N" matches there, the field ends at 8 and the name starts at 9.
std::size_t CanonNameStart(const std::string& line)
{
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[at])))
        return std::string::npos;
    at = line.find_first_not_of("0123456789", at);
    if (at == std::string::npos || line.compare(at, 2, " N") != 0)
        return std::string::npos;
    // The line number's field is five wide: a longer number runs into the
    // name with no blank between.
    at = line.find_first_not_of("0123456789.", at + 2);
    if (at == std::string::npos)
        return std::string::npos;
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[at])))
        return std::string::npos;
    return at;
}

// Reads the output once from top to bottom. Units, offsets, plane, feed, speed, coolant and tool
// are kept as they stand and copied or applied to each move, so a command acts on the moves after
// it. Lines without a command's shape and commands not named below are passed over.
std::vector<SCanonMove> ParseCanonMoves(const std::string& output)
{
    std::vector<SCanonMove> moves;
    Cxyz<double> position;
    Cxyz<double> rotary;
    // rs274 prints coordinates in the work frame in force; the moves are
    // given in the frame of its first work offsets, so that a later G92 or
    // work offset moves the tool where the machine would.
    std::optional<Cxyz<double>> firstWork;
    std::optional<Cxyz<double>> firstShift;
    Cxyz<double> work;
    Cxyz<double> shift;
    Cxyz<double> frame;  // added to each printed point
    SArcPlane plane = ArcPlane("CANON_PLANE_XY");
    double unit = 1;  // mm per program unit
    double feed = 0;
    double speed = 0;
    bool flood = false, mist = false;
    int selected = -1;
    int tool = -1;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t begin = CanonNameStart(line);
        const std::size_t open = line.find('(');
        const std::size_t close = line.rfind(')');
        if (begin == std::string::npos || open == std::string::npos || close == std::string::npos ||
            open < begin || close < open)
            continue;
        const std::string_view name = std::string_view(line).substr(begin, open - begin);
        const std::string_view args = std::string_view(line).substr(open + 1, close - open - 1);
        const int sequence = std::atoi(line.c_str());
        // Captures by reference, so it uses the unit and frame in force at the call. Only the
        // printed point is scaled, as frame is already in mm.
        const auto at = [&](double x, double y, double z) {
            return Cxyz<double>{x * unit, y * unit, z * unit} + frame;
        };
        if (name == "USE_LENGTH_UNITS") {
            unit = args == "CANON_UNITS_INCHES" ? kMillimetresPerInch
                   : args == "CANON_UNITS_CM"   ? kMillimetresPerCentimetre
                                                : 1;
        } else if (name == "SET_G5X_OFFSET" || name == "SET_G92_OFFSET") {
            const std::vector<double> v = Numbers(args, line);
            // SET_G5X_OFFSET has one value ahead of its X, SET_G92_OFFSET none.
            const std::size_t first = name == "SET_G5X_OFFSET" ? 1 : 0;
            if (v.size() < first + 3)
                throw LineError("Too few values in a canonical offset", line);
            const Cxyz<double> offset{v[first] * unit, v[first + 1] * unit, v[first + 2] * unit};
            std::optional<Cxyz<double>>& initial = first == 1 ? firstWork : firstShift;
            if (!initial)
                initial = offset;
            (first == 1 ? work : shift) = offset;
            // An offset kind not set yet cancels itself through value_or. With a first work offset
            // of X 100 the frame is 0; a later one of X 150 makes it 50, and a printed X 10
            // becomes 60.
            frame = work + shift - firstWork.value_or(work) - firstShift.value_or(shift);
        } else if (name == "SET_XY_ROTATION") {
            // The frame is a plain shift and cannot hold a turn, so an angle other than zero stops
            // the parse.
            if (Numbers(args, line).at(0) != 0)
                throw LineError("Unsupported rotated work offsets", line);
        } else if (name == "SELECT_PLANE") {
            plane = ArcPlane(args);
        } else if (name == "SET_FEED_RATE") {
            feed = Numbers(args, line).at(0) * unit;
        } else if (name == "SET_SPINDLE_SPEED") {
            speed = Numbers(args, line).back();
        } else if (name == "FLOOD_ON" || name == "FLOOD_OFF") {
            flood = name == "FLOOD_ON";
        } else if (name == "MIST_ON" || name == "MIST_OFF") {
            mist = name == "MIST_ON";
        } else if (name == "SELECT_TOOL") {
            selected = static_cast<int>(Numbers(args, line).at(0));
        } else if (name == "CHANGE_TOOL") {
            // Its argument is the pocket; the tool is the one selected before.
            tool = selected;
        } else if (name == "CHANGE_TOOL_NUMBER") {
            tool = static_cast<int>(Numbers(args, line).at(0));
        } else if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED" ||
                   name == "STRAIGHT_PROBE") {
            const std::vector<double> v = Numbers(args, line);
            if (v.size() < 3)
                throw LineError("Too few coordinates in a canonical move", line);
            SCanonMove move;
            // A probing move counts as a feed.
            move.kind =
                name == "STRAIGHT_TRAVERSE" ? ECanonMoveKind::kTraverse : ECanonMoveKind::kFeed;
            // Moves are chained: each starts where the one before ended, since the commands carry
            // end points only.
            move.start = position;
            move.end = at(v[0], v[1], v[2]);
            // Without rotary values the move keeps the last ones printed. They are not scaled by
            // the unit.
            if (v.size() >= 6)
                rotary = {v[3], v[4], v[5]};
            move.rotary = rotary;
            move.tool = tool;
            move.feed = feed;
            move.speed = speed;
            move.flood = flood;
            move.mist = mist;
            move.line = sequence;
            moves.push_back(move);
            position = move.end;
        } else if (name == "ARC_FEED") {
            // first end, second end, first centre, second centre, turns,
            // axial end, then the rotary axes.
            const std::vector<double> v = Numbers(args, line);
            if (v.size() < 6)
                throw LineError("Too few values in a canonical arc", line);
            SCanonMove move;
            move.kind = ECanonMoveKind::kArc;
            Cxyz<double> end;
            // The first two values follow the plane's order of axes: in the XZ plane v[0] is Z,
            // v[1] is X and v[5] is Y.
            SetCoordinate(end, plane.first, v[0]);
            SetCoordinate(end, plane.second, v[1]);
            SetCoordinate(end, plane.axis, v[5]);
            Cxyz<double> centre;
            SetCoordinate(centre, plane.first, v[2]);
            SetCoordinate(centre, plane.second, v[3]);
            move.start = position;
            move.end = at(end.x, end.y, end.z);
            move.centre = at(centre.x, centre.y, centre.z);
            // The centre at the start's axial level.
            SetCoordinate(move.centre, plane.axis, Coordinate(position, plane.axis));
            move.axis = plane.axis;
            move.turns = static_cast<int>(v[4]);
            if (v.size() >= 9)
                rotary = {v[6], v[7], v[8]};
            move.rotary = rotary;
            // ArcSweep has no answer for zero turns: it would take the clockwise branch and come
            // back with an angle that is not clockwise.
            if (move.turns == 0)
                throw LineError("A canonical arc of no turn", line);
            move.tool = tool;
            move.feed = feed;
            move.speed = speed;
            move.flood = flood;
            move.mist = mist;
            move.line = sequence;
            moves.push_back(move);
            position = move.end;
        } else if (name == "RIGID_TAP" || name == "NURBS_FEED" || name == "SPLINE_FEED") {
            // Passing over a motion would leave the next move starting from the wrong place.
            throw LineError("Unsupported canonical motion", line);
        }
    }
    // No command tells where the tool was before the first move; its start is only the initial
    // value of position.
    if (!moves.empty())
        moves.front().startKnown = false;
    return moves;
}

namespace {
// The axes a line of a program names (bit 0 X, 1 Y, 2 Z), whether it
// moves in machine coordinates, and the returns to a stored place it makes
// (G28 bit 0, G30 bit 1) and the places it stores (G28.1, G30.1).
// Comments, expressions and parameter names hold no words.
struct SLineWords
{
    unsigned axes = 0;
    bool machine = false;
    unsigned returns = 0;
    unsigned stores = 0;
};

// Looks at letters, not values: an X, Y or Z counts by standing outside brackets. "G1 X5 (to Z0)"
// gives axes 1, as the comment is skipped.
SLineWords LineWords(std::string_view line)
{
    SLineWords words;
    for (std::size_t k = 0; k < line.size(); ++k) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[k])));
        // Leaves k on the closing mark for the loop to step over, or at the end of the line when
        // nothing closes it.
        const auto skipTo = [&](char close) {
            const std::size_t end = line.find(close, k + 1);
            k = end == std::string_view::npos ? line.size() : end;
        };
        if (c == ';')
            break;
        if (c == '(')
            skipTo(')');
        else if (c == '[')
            skipTo(']');
        else if (c == '<')
            skipTo('>');
        else if (c >= 'X' && c <= 'Z')
            words.axes |= 1u << (c - 'X');
        else if (c == 'G') {
            std::size_t n = k + 1;
            while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
                ++n;
            double number = -1;
            const auto [end, error] =
                std::from_chars(line.data() + n, line.data() + line.size(), number);
            if (error != std::errc())
                continue;
            words.machine = words.machine || number == 53;
            // A whole 28 or 30 is a return, the same number and a tenth a store: G30 gives returns
            // 2, G28.1 gives stores 1. The tolerance is there because 28 + 0.1 need not equal the
            // parsed 28.1 bit for bit.
            for (const auto& [code, bit] : {std::pair{28.0, 1u}, std::pair{30.0, 2u}}) {
                words.returns |= number == code ? bit : 0;
                words.stores |= std::abs(number - (code + 0.1)) < 1e-9 ? bit : 0;
            }
        }
    }
    return words;
}
}  // namespace

// Goes through the moves in order with a set of axes whose position is known, which starts empty
// and only grows. A move's start is known when the moves before it have fixed all three axes; its
// end may also count what the move itself fixes. Needs fileLine set, counted in the lines of this
// program text.
void MarkKnownPlaces(std::vector<SCanonMove>& moves, const std::string& program)
{
    std::vector<std::string> lines;
    std::istringstream text(program);
    for (std::string line; std::getline(text, line);)
        lines.push_back(std::move(line));
    // A return with no axis words takes every axis to the place stored for
    // it, which the parameters the run starts with set, unless the program
    // stores one of its own: that is where the tool stood then, which may be
    // made up.
    unsigned stored = 3;
    // A store anywhere in the program clears the bit for all its returns, those ahead of the store
    // too.
    for (const std::string& line : lines)
        stored &= ~LineWords(line).stores;
    unsigned known = 0;
    constexpr unsigned kAll = 7;
    for (std::size_t m = 0; m < moves.size(); ++m) {
        SCanonMove& move = moves[m];
        move.startKnown = known == kAll;
        const bool ofLine = move.fileLine > 0 && move.fileLine <= static_cast<int>(lines.size());
        // A move tied to no line is treated as naming all three axes, and then only the axes it
        // shifts become known.
        SLineWords words = ofLine ? LineWords(lines[move.fileLine - 1]) : SLineWords{kAll};
        // A return to a place the program stored fixes no axis through its words.
        if ((words.returns & ~stored) != 0)
            words.axes = 0;
        else if (words.axes == 0 && words.returns != 0)
            words.axes = kAll;
        // One line can give several moves. A named axis that does not shift is counted only at the
        // last of them.
        const bool lastOfLine =
            ofLine && (m + 1 == moves.size() || moves[m + 1].fileLine != move.fileLine);
        // From nothing known, "G0 X5 Z10" sets bits 0 and 2 and makes known 5; the end counts as
        // known only at 7, once a later line names Y.
        for (int axis = 0; axis < 3; ++axis)
            if ((words.axes >> axis & 1u) != 0 &&
                (lastOfLine || Coordinate(move.start, axis) != Coordinate(move.end, axis)))
                known |= 1u << axis;
        if (words.machine)
            known = kAll;
        move.endKnown = known == kAll;
    }
}

std::size_t FirstPlacedMove(const std::vector<SCanonMove>& moves)
{
    // Gives the size of the list when no move ends at a known place, and PlacedMoves then returns
    // an empty list.
    std::size_t m = 0;
    while (m < moves.size() && !moves[m].endKnown)
        ++m;
    return m;
}

std::vector<SCanonMove> PlacedMoves(const std::vector<SCanonMove>& moves)
{
    const std::size_t first = FirstPlacedMove(moves);
    std::vector<SCanonMove> placed(moves.begin() + static_cast<std::ptrdiff_t>(first), moves.end());
    // The first kept move ends at a known place but may start at an unknown one. It then shrinks
    // to a point at its end, and the moves after it chain on from there unchanged.
    if (!placed.empty() && !placed.front().startKnown) {
        // An arc whose ends meet is a whole circle.
        placed.front().kind = placed.front().kind == ECanonMoveKind::kArc ? ECanonMoveKind::kFeed
                                                                          : placed.front().kind;
        placed.front().start = placed.front().end;
        placed.front().startKnown = true;
    }
    return placed;
}

namespace {
// An arc in its plane: the angle of its start about the centre, the angle
// it turns through by rs274's turns (> 0 counter-clockwise) and its radius.
struct SArcTurn
{
    SArcPlane plane;
    double from, sweep, radius;
};

// Angles are taken in the plane's order of axes, from first towards second. The radius is the
// start's distance from the centre; the end's own distance is not looked at.
SArcTurn ArcTurn(const SCanonMove& arc)
{
    // The move keeps only the normal, so the plane is rebuilt here; these rows must agree with
    // those of ArcPlane.
    const SArcPlane plane = arc.axis == 0   ? SArcPlane{1, 2, 0}
                            : arc.axis == 1 ? SArcPlane{2, 0, 1}
                                            : SArcPlane{0, 1, 2};
    const double u0 = Coordinate(arc.start, plane.first) - Coordinate(arc.centre, plane.first),
                 v0 = Coordinate(arc.start, plane.second) - Coordinate(arc.centre, plane.second),
                 u1 = Coordinate(arc.end, plane.first) - Coordinate(arc.centre, plane.first),
                 v1 = Coordinate(arc.end, plane.second) - Coordinate(arc.centre, plane.second);
    const double from = std::atan2(v0, u0);
    return {plane, from, ArcSweep(from, std::atan2(v1, u1), arc.turns), std::hypot(u0, v0)};
}

// The point of an arc a share of its turn along, rising evenly.
Cxyz<double> ArcPoint(const SCanonMove& arc, const SArcTurn& turn, double share)
{
    // Share 0 is the start and 1 the end. For a sweep of 90 degrees from angle 0 at radius 10,
    // share 0.5 gives about (7.07, 7.07) from the centre and half the axial rise.
    const double at = turn.from + share * turn.sweep;
    Cxyz<double> point = arc.centre;
    SetCoordinate(point, turn.plane.first,
                  Coordinate(arc.centre, turn.plane.first) + turn.radius * std::cos(at));
    SetCoordinate(point, turn.plane.second,
                  Coordinate(arc.centre, turn.plane.second) + turn.radius * std::sin(at));
    SetCoordinate(point, turn.plane.axis,
                  Coordinate(arc.start, turn.plane.axis) +
                      share * (Coordinate(arc.end, turn.plane.axis) -
                               Coordinate(arc.start, turn.plane.axis)));
    return point;
}

Cxyz<double> ArcMiddle(const SCanonMove& arc)
{
    return ArcPoint(arc, ArcTurn(arc), 0.5);
}

// Whether a point lies within apart of an arc's turn of less than a whole
// one: near its circle, inside its sweep and between its ends' levels.
bool OnArc(const Cxyz<double>& p, const SCanonMove& arc, double apart)
{
    const SArcTurn turn = ArcTurn(arc);
    const double full = 2 * std::acos(-1.0);
    // Past a whole turn one angle has several levels, and a radius within the tolerance leaves no
    // usable angle; both are refused.
    if (std::abs(turn.sweep) >= full || turn.radius <= apart)
        return false;
    const double u = Coordinate(p, turn.plane.first) - Coordinate(arc.centre, turn.plane.first),
                 v = Coordinate(p, turn.plane.second) - Coordinate(arc.centre, turn.plane.second);
    if (std::abs(std::hypot(u, v) - turn.radius) > apart)
        return false;
    double angle = std::atan2(v, u) - turn.from;
    if (turn.sweep < 0)
        angle = -angle;
    // The tolerance as an angle: 0.01 at radius 10 is 0.001 rad.
    const double slack = apart / turn.radius;
    // Brings the angle into the range from -slack up to a whole turn less slack. A point just
    // short of the start then stays near zero instead of showing up almost a turn later.
    while (angle < -slack)
        angle += full;
    while (angle >= full - slack)
        angle -= full;
    if (angle > std::abs(turn.sweep) + slack)
        return false;
    // A point let through by the slack lies a little outside the sweep; the clamp gives it the
    // level of the nearer end.
    const double share = std::clamp(angle / std::abs(turn.sweep), 0.0, 1.0);
    return std::abs(Coordinate(p, turn.plane.axis) -
                    Coordinate(ArcPoint(arc, turn, share), turn.plane.axis)) <= apart;
}
}  // namespace

// Angles are in radians, and turns must not be zero. From 0 to a quarter turn, turns 1 gives 90
// degrees, 2 gives 450, -1 gives -270 and -2 gives -630.
double ArcSweep(double from, double to, int turns)
{
    const double turn = 2 * std::acos(-1.0);
    double sweep = to - from;
    // The first turn ends at the end point; coinciding ends make it whole.
    if (turns > 0) {
        while (sweep <= 0)
            sweep += turn;
        return sweep + (turns - 1) * turn;
    }
    while (sweep >= 0)
        sweep -= turn;
    return sweep + (turns + 1) * turn;
}

// Walks both lists in step. It gives up at the first place it cannot reconcile, so the text is
// empty or tells of that place alone. The order of the cases matters: a true match is tried before
// a move is taken as dropped or as a piece of an arc.
std::string CanonMoveDifferences(const std::vector<SCanonMove>& reference,
                                 const std::vector<SCanonMove>& other,
                                 const SMoveMatching& matching)
{
    // A traverse that ends above matching.retracts is left out on both sides, so the programs may
    // retract in different ways.
    const auto kept = [&](const std::vector<SCanonMove>& moves) {
        std::vector<const SCanonMove*> left;
        for (const SCanonMove& move : moves)
            if (move.kind != ECanonMoveKind::kTraverse || move.end.z <= matching.retracts)
                left.push_back(&move);
        return left;
    };
    const std::vector<const SCanonMove*> mine = kept(reference), theirs = kept(other);
    // Each axis is tested by itself, so apart is half the side of a box, not a radius.
    const auto near = [](const Cxyz<double>& a, const Cxyz<double>& b, double apart) {
        return std::abs(a.x - b.x) <= apart && std::abs(a.y - b.y) <= apart &&
               std::abs(a.z - b.z) <= apart;
    };
    const auto same = [&](const SCanonMove& a, const SCanonMove& b) {
        // Coolant, rotary axes and starting points are not compared.
        if (a.kind != b.kind || a.tool != b.tool || a.speed != b.speed ||
            !near(a.end, b.end, matching.apart))
            return false;
        // Traverses are spared the feed test, since the feed they carry is just the one left in
        // force by an earlier command.
        if (a.kind != ECanonMoveKind::kTraverse && std::abs(a.feed - b.feed) > matching.feedApart)
            return false;
        // The middle tells an arc that turns the other way, or the whole
        // way round, from its ends.
        return a.kind != ECanonMoveKind::kArc ||
               (a.axis == b.axis && a.turns == b.turns &&
                near(a.centre, b.centre, 2 * matching.apart) &&
                near(ArcMiddle(a), ArcMiddle(b), 4 * matching.apart));
    };
    // A move the program's rounding could drop keeps to where the tool is,
    // the whole way along.
    const auto stays = [&](const SCanonMove& move, const Cxyz<double>& at) {
        // The middle keeps a whole circle, whose end is its start, from passing for no move.
        return near(move.end, at, matching.apart) &&
               (move.kind != ECanonMoveKind::kArc || near(ArcMiddle(move), at, 4 * matching.apart));
    };
    // A feed that one program writes along an arc of the other, as a post
    // writes an arc it cannot word.
    const auto chord = [&](const SCanonMove& feed, const SCanonMove& arc) {
        return feed.kind == ECanonMoveKind::kFeed && arc.kind == ECanonMoveKind::kArc &&
               feed.tool == arc.tool && feed.speed == arc.speed &&
               std::abs(feed.feed - arc.feed) <= matching.feedApart &&
               OnArc(feed.end, arc, matching.apart);
    };
    std::ostringstream text;
    const auto tell = [&](const std::string& what, const SCanonMove& move) {
        text << what << " at command " << move.line << " (" << move.end.x << ", " << move.end.y
             << ", " << move.end.z << ")\n";
    };
    // Where the tool is in each program.
    Cxyz<double> here, there;
    std::size_t i = 0, j = 0;
    while (i < mine.size() || j < theirs.size()) {
        if (i < mine.size() && j < theirs.size() && same(*mine[i], *theirs[j])) {
            here = mine[i++]->end;
            there = theirs[j++]->end;
        } else if (i < mine.size() && stays(*mine[i], there)) {
            // The move was measured against the other program's tool, because that program is the
            // one that left it out.
            here = mine[i++]->end;
        } else if (j < theirs.size() && stays(*theirs[j], here)) {
            there = theirs[j++]->end;
        } else if (i < mine.size() && j < theirs.size() && chord(*theirs[j], *mine[i])) {
            // Only the feed that reaches the arc's end uses the arc up. For an arc written as
            // feeds to 30, 60 and 90 degrees, the first two advance j alone and the third advances
            // both.
            if (near(theirs[j]->end, mine[i]->end, matching.apart))
                here = mine[i++]->end;
            there = theirs[j++]->end;
        } else if (i < mine.size() && j < theirs.size() && chord(*mine[i], *theirs[j])) {
            if (near(mine[i]->end, theirs[j]->end, matching.apart))
                there = theirs[j++]->end;
            here = mine[i++]->end;
        } else {
            if (i < mine.size())
                tell("the reference's move has no match", *mine[i]);
            if (j < theirs.size())
                tell("a move the reference does not make", *theirs[j]);
            // After a mismatch the lists are out of step, and further pairs would mean little.
            break;
        }
    }
    return text.str();
}

// Merges the commands with the moves by sequence number and follows three states: whether a length
// offset is owed, whether the spindle turns, and the height of the tip. The moves must come from
// the same output and be in its order, because the walk does not go back. Returns at most one line
// for each of four kinds of fault, the first found of each.
std::string ToolChangeFaults(const std::string& output, const std::vector<SCanonMove>& moves,
                             double clear)
{
    struct SCommand
    {
        int sequence;
        std::string name;
    };
    std::vector<SCommand> commands;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t begin = CanonNameStart(line);
        const std::size_t open = begin == std::string::npos ? begin : line.find('(', begin);
        if (open != std::string::npos)
            commands.push_back({std::atoi(line.c_str()), line.substr(begin, open - begin)});
    }
    std::string offsetTaken, spindleOff, stoppedLow, movedStopped;
    const auto once = [](std::string& fault, int sequence, const std::string& what) {
        if (fault.empty())
            fault = "command " + std::to_string(sequence) + ": " + what + "\n";
    };
    // The spindle counts as stopped until a start command is seen, and z means nothing until moved
    // is set.
    bool offsetDue = false, turning = false, moved = false;
    double z = 0;
    const auto low = [&](double height) {
        std::ostringstream text;
        text << "the tip at z " << height << ", below " << clear;
        return text.str();
    };
    const auto follow = [&](const SCommand& command) {
        if (command.name == "CHANGE_TOOL" || command.name == "CHANGE_TOOL_NUMBER") {
            offsetDue = true;
        } else if (command.name == "USE_TOOL_LENGTH_OFFSET") {
            offsetDue = false;
        } else if (command.name == "START_SPINDLE_CLOCKWISE" ||
                   command.name == "START_SPINDLE_COUNTERCLOCKWISE") {
            turning = true;
        } else if (command.name == "STOP_SPINDLE_TURNING" || command.name == "PROGRAM_END") {
            if (command.name == "STOP_SPINDLE_TURNING")
                turning = false;
            // A tip at exactly clear passes.
            if (moved && z < clear)
                once(stoppedLow, command.sequence,
                     command.name == "PROGRAM_END" ? "the program ends with " + low(z)
                                                   : "the spindle stops with " + low(z));
        }
    };
    std::size_t next = 0;
    for (const SCanonMove& move : moves) {
        // Takes the commands ahead of this move. The move's own command is left for the next
        // round, where follow has no case for its name.
        for (; next < commands.size() && commands[next].sequence < move.line; ++next)
            follow(commands[next]);
        if (offsetDue)
            once(offsetTaken, move.line,
                 "tool " + std::to_string(move.tool) + " moves before its length offset is taken");
        if (!turning && move.kind != ECanonMoveKind::kTraverse)
            once(spindleOff, move.line, "a cut with the spindle stopped");
        // The first move's start is not known, so it is judged by its end alone.
        const double lowest = moved ? std::min(move.start.z, move.end.z) : move.end.z;
        if (!turning && lowest < clear)
            once(movedStopped, move.line, "a move with the spindle stopped takes " + low(lowest));
        z = move.end.z;
        moved = true;
    }
    for (; next < commands.size(); ++next)
        follow(commands[next]);
    // A tape may end without a program end (a "%" after its last block):
    // the machine stops wherever its last move left the tool.
    if (moved && z < clear)
        once(stoppedLow, commands.empty() ? moves.back().line : commands.back().sequence,
             "the program ends with " + low(z));
    return offsetTaken + spindleOff + stoppedLow + movedStopped;
}

bool RS274Available()
{
    // Looks in the folders of PATH, as posix_spawnp will when RunRS274 starts the program. Empty
    // entries are passed over, and /usr/bin stands in when PATH is not set.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/rs274").c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string RS274Home(const std::filesystem::path& toolTable)
{
    // Made absolute first because the parent of a bare file name is empty, and HOME would be too.
    return std::filesystem::absolute(toolTable).parent_path().string();
}

std::filesystem::path WriteRS274Parameters(const std::filesystem::path& toolTable)
{
    // rs274 reads its parameters in inches: 5161 to 5163 are G28's place in
    // machine coordinates, 5181 to 5183 G30's, 5220 selects G54, 5223 is its Z.
    const std::filesystem::path path = std::filesystem::path(RS274Home(toolTable)) / "rs274.var";
    // Opening the file empties it, which puts back the starting values after a run has saved its
    // own.
    std::ofstream out(path);
    for (const int parameter : {5161, 5162, 5163, 5181, 5182, 5183})
        out << parameter << "\t0\n";
    // Converts mm to inches and turns the sign: a height of 254 mm would write -10.
    out << "5220\t1\n5223\t" << -kRS274MachineZeroAbove / kMillimetresPerInch << "\n";
    if (!out)
        throw std::runtime_error("Cannot write the rs274 parameters " + path.string());
    return path;
}

namespace {
struct SRS274Run
{
    // The raw value from waitpid, to be read with WIFEXITED and WEXITSTATUS.
    int status = 0;
    std::string output, errors;
};

SRS274Run RunRS274(const std::filesystem::path& program, const std::filesystem::path& toolTable,
                   const std::filesystem::path& parameterFile)
{
    std::string parameters = parameterFile.string();
    // Files take the output while the parent just waits; a pipe nobody reads could fill and stall
    // the child.
    CCapturedStream out;
    CCapturedStream err;
    // Input comes from /dev/null, so the child meets the end of input instead of waiting for a
    // terminal.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        throw std::runtime_error("Cannot prepare to start rs274");
    ::posix_spawn_file_actions_adddup2(&actions, out.Descriptor(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err.Descriptor(), STDERR_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // argv wants writable characters, so each argument is a string that lives until the spawn has
    // been made.
    std::string table = toolTable.string();
    std::string tape = program.string();
    std::string name = "rs274";
    std::string tableSwitch = "-t";
    std::string parameterSwitch = "-v";
    std::string batchSwitch = "-g";
    char* argv[] = {name.data(),       tableSwitch.data(), table.data(), parameterSwitch.data(),
                    parameters.data(), batchSwitch.data(), tape.data(),  nullptr};
    // Its own home, and so its own tool table file, beside the table.
    std::vector<std::string> variables;
    // The inherited HOME is left out, as two entries of one name would leave open which one
    // counts.
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "HOME=", 5) != 0)
            variables.emplace_back(*variable);
    variables.push_back("HOME=" + RS274Home(toolTable));
    std::vector<char*> environment;
    // Pointers are taken only once variables is complete, since growing it could move the strings.
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t child = 0;
    // The call returns the error number itself, so the message below is made from started and not
    // from errno.
    const int started =
        ::posix_spawnp(&child, "rs274", &actions, nullptr, argv, environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        throw std::runtime_error("Cannot start rs274: " + std::string(std::strerror(started)));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("Lost track of rs274: " + std::string(std::strerror(errno)));
    // Both files are read after the child has ended, so the text is complete.
    return {status, out.Text(), err.Text()};
}

// The program with every line but the empty ones and the tape's ends ("%")
// led by its place in the file as its N word, in place of the one it has:
// an N word changes nothing of what rs274 makes of the line, and it prints
// it with each command.
std::string NumberedByFileLine(const std::string& text)
{
    std::string numbered;
    numbered.reserve(text.size() + text.size() / 4);
    std::istringstream lines(text);
    std::string line;
    // Lines passed on unchanged are counted too, so the N word stays the line's place in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '%') {
            numbered += line + "\n";
            continue;
        }
        // Block delete's slash stays first.
        std::size_t word = line.find_first_not_of(" \t/");
        std::size_t rest = word;
        if (rest != std::string::npos && (line[rest] == 'N' || line[rest] == 'n') &&
            rest + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[rest + 1])))
            rest = line.find_first_not_of("0123456789", rest + 1);
        // A line of nothing but blanks and slashes gets its N word at the end.
        if (word == std::string::npos)
            word = rest = line.size();
        numbered += line.substr(0, word) + "N" + std::to_string(number) + " " +
                    (rest == std::string::npos ? std::string() : line.substr(rest)) + "\n";
    }
    return numbered;
}

// The N word rs274 printed with each command (0 where it printed none) and
// the command itself, by the command's sequence number.
std::map<int, std::pair<int, std::string>> BlockNumbers(const std::string& output)
{
    // "12 N0030 STRAIGHT_FEED(0, 0, 1)" gives key 12 with 30 and "STRAIGHT_FEED(0, 0, 1)". The N
    // field is left out of the text, so that a run of the program can be compared with a run of
    // its copy.
    std::map<int, std::pair<int, std::string>> numbers;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t name = CanonNameStart(line);
        if (name == std::string::npos)
            continue;
        // CanonNameStart has accepted the line, so " N" is there to be found. A field without
        // digits reads as 0.
        const std::size_t n = line.find(" N", line.find_first_not_of(' '));
        numbers[std::atoi(line.c_str())] = {std::atoi(line.c_str() + n + 2), line.substr(name)};
    }
    return numbers;
}
}  // namespace

std::string ProgramPlace(int fileLine, int command)
{
    // A file line of 0 means the move was tied to no line; the command number then tells the
    // place.
    return fileLine > 0 ? "line " + std::to_string(fileLine) : "command " + std::to_string(command);
}

SInterpretedProgram InterpretProgram(const std::filesystem::path& program,
                                     const std::filesystem::path& toolTable)
{
    const std::filesystem::path parameters = WriteRS274Parameters(toolTable);
    const SRS274Run run = RunRS274(program, toolTable, parameters);
    SInterpretedProgram result;
    result.output = run.output;
    result.moves = ParseCanonMoves(result.output);
    std::istringstream errorLines(run.errors);
    std::string line;
    while (std::getline(errorLines, line))
        // It announces its run on a line of its own.
        if (!line.empty() && line != "executing")
            result.errors += line + "\n";
    const int status = run.status;
    // A child ended by a signal has no exit status and is reported as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.errors += "rs274 exit status " +
                         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n";
    // The copy is played in full even where the program stops on an error:
    // its moves up to there are the program's.
    const std::filesystem::path copy =
        toolTable.parent_path() / (program.filename().string() + ".numbered");
    const std::string text = ReadAll(program.string());
    {
        // The block closes the file, so all of it is written out before rs274 opens it.
        std::ofstream out(copy, std::ios::binary);
        out << NumberedByFileLine(text);
        if (!out)
            throw std::runtime_error("Cannot write the numbered program " + copy.string());
    }
    // rs274 saves its parameters as it ends: the copy starts from them as
    // the program did.
    const auto numbered =
        BlockNumbers(RunRS274(copy, toolTable, WriteRS274Parameters(toolTable)).output);
    std::filesystem::remove(copy);
    // Each move's command as the copy played it, where the two agree.
    const auto own = BlockNumbers(result.output);
    // A line is taken over only when both runs printed the same command under the same sequence
    // number. Where they part, fileLine is left as it was.
    for (SCanonMove& move : result.moves) {
        const auto found = numbered.find(move.line);
        const auto mine = own.find(move.line);
        if (found != numbered.end() && mine != own.end() &&
            found->second.second == mine->second.second)
            move.fileLine = found->second.first;
    }
    // Comes after the lines are set, as it reads them, and takes the original text, whose lines
    // the copy was numbered by.
    MarkKnownPlaces(result.moves, text);
    return result;
}

void WriteRS274ToolTable(const std::filesystem::path& path,
                         const std::vector<std::pair<int, double>>& tools)
{
    std::ofstream out(path);
    // Pockets count from 1 in the order given: a first tool (5, 6.35) becomes "T5 P1 D6.35 Z0 ;".
    // The length written is 0 for every tool.
    int pocket = 1;
    for (const auto& [number, diameter] : tools)
        out << 'T' << number << " P" << pocket++ << " D" << diameter << " Z0 ;\n";
    if (!out)
        throw std::runtime_error("Cannot write the tool table " + path.string());
}
