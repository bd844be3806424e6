#pragma once
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"

// The canonical commands that LinuxCNC's rs274 interpreter plays a tape file
// back as: the moves and tool changes, each with the feed rate in force.
struct SCanonical
{
    std::string name;
    std::vector<double> values;
    double feed = 0;  // the feed rate in force
};

// Runs the interpreter; false when it is not installed.
inline bool Interpret(const std::string& tape, const std::string& tools,
                      std::vector<SCanonical>& moves, std::string& errors)
{
    if (std::system("command -v rs274 >/dev/null 2>&1") != 0)
        return false;
    const std::string command = "HOME='" + RS274Home(tools) + "' rs274 -g " + tape + " -t " +
                                tools + " -v '" + WriteRS274Parameters(tools).string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return false;
    std::string output;
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    const int status = pclose(pipe.release());
    std::istringstream lines(output);
    std::string line;
    double feed = 0;
    while (std::getline(lines, line)) {
        // It announces its run on a line of its own.
        if (line == "executing")
            continue;
        // "   12 N..... NAME(values)", the dots the block's line number where
        // it has one: anything else is an error.
        const std::size_t begin = CanonNameStart(line);
        const std::size_t open = line.find('(');
        if (begin == std::string::npos || open == std::string::npos || open < begin ||
            line.back() != ')') {
            errors += line + "\n";
            continue;
        }
        const std::string name = line.substr(begin, open - begin);
        std::vector<double> values;
        std::istringstream fields(line.substr(open + 1, line.size() - open - 2));
        std::string field;
        while (std::getline(fields, field, ','))
            values.push_back(std::atof(field.c_str()));
        if (name == "SET_FEED_RATE")
            feed = values.at(0);
        if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED" || name == "ARC_FEED" ||
            name == "CHANGE_TOOL")
            moves.push_back({name, values, feed});
    }
    if (status != 0)
        errors += "exit status " + std::to_string(status) + "\n";
    return true;
}
