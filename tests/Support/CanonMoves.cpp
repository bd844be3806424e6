#include "Support/CanonMoves.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

namespace {
struct SCommand
{
    int line = 0;
    std::string name;
    std::string arguments;  // between the parentheses
};

// "   12 N..... NAME(arguments)"; anything else is not a command.
std::optional<SCommand> ReadCommand(const std::string& text)
{
    std::istringstream fields(text);
    SCommand command;
    std::string block;
    if (!(fields >> command.line >> block) || block != "N.....")
        return std::nullopt;
    std::string rest;
    std::getline(fields >> std::ws, rest);
    const std::size_t open = rest.find('(');
    if (open == std::string::npos || rest.empty() || rest.back() != ')')
        return std::nullopt;
    command.name = rest.substr(0, open);
    command.arguments = rest.substr(open + 1, rest.size() - open - 2);
    return command;
}

std::vector<double> Numbers(const std::string& arguments)
{
    std::vector<double> values;
    std::istringstream fields(arguments);
    std::string field;
    while (std::getline(fields, field, ','))
        values.push_back(std::strtod(field.c_str(), nullptr));
    return values;
}

// The plane that arcs turn in: which coordinates ARC_FEED gives first,
// second and along the axis (0 x, 1 y, 2 z).
struct SPlane
{
    int first = 0, second = 1, normal = 2;
};

double& Coordinate(SCanonPoint& p, int index)
{
    return index == 0 ? p.x : index == 1 ? p.y : p.z;
}
}  // namespace

std::vector<SCanonMove> ParseCanonMoves(const std::string& text)
{
    std::vector<SCanonMove> moves;
    std::istringstream lines(text);
    std::string line;
    SCanonPoint at;
    SPlane plane;
    int selected = 0;
    int tool = 0;
    double feed = 0;
    const auto add = [&](SCanonMove move, int sequence) {
        move.start = at;
        move.tool = tool;
        move.feed = feed;
        move.line = sequence;
        at = move.end;
        moves.push_back(move);
    };
    while (std::getline(lines, line)) {
        const std::optional<SCommand> command = ReadCommand(line);
        if (!command)
            continue;
        const std::string& name = command->name;
        if (name == "SELECT_PLANE") {
            if (command->arguments == "CANON_PLANE_XZ")
                plane = {2, 0, 1};
            else if (command->arguments == "CANON_PLANE_YZ")
                plane = {1, 2, 0};
            else
                plane = {0, 1, 2};
            continue;
        }
        const std::vector<double> values = Numbers(command->arguments);
        if (name == "SELECT_TOOL" && !values.empty()) {
            selected = static_cast<int>(values[0]);
        } else if (name == "CHANGE_TOOL") {
            tool = selected;
        } else if (name == "SET_FEED_RATE" && !values.empty()) {
            feed = values[0];
        } else if ((name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") && values.size() >= 3) {
            SCanonMove move;
            move.kind =
                name == "STRAIGHT_FEED" ? SCanonMove::EKind::feed : SCanonMove::EKind::traverse;
            move.end = {values[0], values[1], values[2]};
            add(move, command->line);
        } else if (name == "ARC_FEED" && values.size() >= 6) {
            SCanonMove move;
            move.kind = SCanonMove::EKind::arc;
            Coordinate(move.end, plane.first) = values[0];
            Coordinate(move.end, plane.second) = values[1];
            Coordinate(move.end, plane.normal) = values[5];
            move.centre = at;
            Coordinate(move.centre, plane.first) = values[2];
            Coordinate(move.centre, plane.second) = values[3];
            move.axis = {};
            Coordinate(move.axis, plane.normal) = 1;
            move.turns = static_cast<int>(values[4]);
            add(move, command->line);
        }
    }
    return moves;
}

std::string CanonErrors(const std::string& text)
{
    std::string errors;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line != "executing" && !ReadCommand(line))
            errors += line + "\n";
    return errors;
}

bool RunRS274(const std::string& tape, const std::string& tools, SCanonRun& run)
{
    if (std::system("command -v rs274 >/dev/null 2>&1") != 0)
        return false;
    const std::string command = "rs274 -g '" + tape + "' -t '" + tools + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return false;
    run.output.clear();
    std::array<char, 65536> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        run.output.append(buffer.data(), got);
    const int status = pclose(pipe.release());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}
