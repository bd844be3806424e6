#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Database/EntityDatabase.h"
#include "IGES/IGESLoad.h"
#include "Support/IGESNumber.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

// One directory entry of a generated IGES file and its parameter text.
struct SIGESTestEntry
{
    std::int32_t type;
    std::string parameters;
    std::string status = "00000000";
    std::int32_t colour = 0;
    std::int32_t transform = 0;
    std::int32_t form = 0;
};

inline std::string IGESField(std::int64_t value)
{
    std::string text = std::to_string(value);
    return std::string(text.size() < 8 ? 8 - text.size() : 0, ' ') + text;
}

inline std::string IGESFileLine(std::string data, char section, std::int64_t number,
                                const std::string& lineEnd)
{
    data.resize(72, ' ');
    std::string sequence = std::to_string(number);
    return data + section + std::string(7 - sequence.size(), ' ') + sequence + lineEnd;
}

inline std::string IGESGlobal(const std::string& system = "Kavrel test writer",
                              const std::string& tail = ",1,2HIN,1,0.1,15H20261215.120000,"
                                                        "0.001,100.0,4Hnone,4Hnone,11,0,"
                                                        "15H20261215.120000;")
{
    const auto h = [](const std::string& s) { return std::to_string(s.size()) + "H" + s; };
    return "1H,,1H;," + h("part") + "," + h("part.igs") + "," + h(system) + "," + h("1.0") +
           ",32,38,6,308,15," + h("part") + ",1.0" + tail;
}

// An IGES file of the entries, each parameter text cut at a delimiter into
// lines of at most 64 columns.
inline std::string BuildIGES(const std::vector<SIGESTestEntry>& entries,
                             const std::string& lineEnd = "\r\n",
                             const std::string& global = IGESGlobal())
{
    std::string start = IGESFileLine("Generated test part", 'S', 1, lineEnd);
    std::string globalLines;
    std::int64_t globalCount = 0;
    for (std::size_t i = 0; i < global.size(); i += 72)
        globalLines += IGESFileLine(global.substr(i, 72), 'G', ++globalCount, lineEnd);
    std::string directory;
    std::string parameters;
    std::int64_t parameterCount = 0;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const SIGESTestEntry& e = entries[n];
        const auto number = static_cast<std::int64_t>(2 * n + 1);
        const std::int64_t first = parameterCount + 1;
        std::string text = e.parameters;
        std::int64_t lines = 0;
        while (!text.empty()) {
            std::size_t cut = text.size() > 64 ? text.rfind(',', 63) + 1 : text.size();
            if (cut == 0 || cut > 64)
                cut = 64;
            std::string data = text.substr(0, cut);
            data.resize(64, ' ');
            const std::string back = std::to_string(number);
            parameters += IGESFileLine(data + ' ' + std::string(7 - back.size(), ' ') + back, 'P',
                                       ++parameterCount, lineEnd);
            text.erase(0, cut);
            ++lines;
        }
        std::string status = e.status;
        status.insert(0, 8 - status.size(), ' ');
        directory += IGESFileLine(IGESField(e.type) + IGESField(first) + IGESField(0) +
                                      IGESField(0) + IGESField(0) + IGESField(0) +
                                      IGESField(e.transform) + IGESField(0) + status,
                                  'D', number, lineEnd);
        directory +=
            IGESFileLine(IGESField(e.type) + IGESField(0) + IGESField(e.colour) + IGESField(lines) +
                             IGESField(e.form) + std::string(24, ' ') + IGESField(0),
                         'D', number + 1, lineEnd);
    }
    const std::string terminate =
        "S      1G" + IGESField(globalCount).substr(1) + "D" +
        IGESField(static_cast<std::int64_t>(2 * entries.size())).substr(1) + "P" +
        IGESField(parameterCount).substr(1);
    return start + globalLines + directory + parameters + IGESFileLine(terminate, 'T', 1, lineEnd);
}

// A bilinear B-spline patch of side size at height z, its corner at (x, y).
inline std::string PatchParameters(double x, double y, double size, double z = 0)
{
    const auto n = [](double v) { return std::to_string(v); };
    std::string text = "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,";
    for (const auto& [u, v] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        text += n(x + u * size) + "," + n(y + v * size) + "," + n(z) + ",";
    return text + "0.,1.,0.,1.;";
}

// A trimmed unit patch whose trim is the circle of radius 0.25 about the
// middle: the entries of the 128, its 126 in parameter space, the 142 and
// the 144, first at the directory number first.
inline std::vector<SIGESTestEntry> TrimmedCircleEntries(int first = 1)
{
    const std::string w = "0.7071067811865476";
    std::string circle = "126,8,2,1,1,0,0,0.,0.,0.,.25,.25,.5,.5,.75,.75,1.,1.,1.,";
    for (int i = 0; i < 9; ++i)
        circle += (i % 2 == 0 ? std::string("1.") : w) + ",";
    const double points[9][2] = {{.75, .5},  {.75, .75}, {.5, .75},  {.25, .75}, {.25, .5},
                                 {.25, .25}, {.5, .25},  {.75, .25}, {.75, .5}};
    for (const auto& p : points)
        circle += std::to_string(p[0]) + "," + std::to_string(p[1]) + ",0.,";
    circle += "0.,1.,0.,0.,1.;";
    const auto d = [&](int k) { return std::to_string(first + 2 * k); };
    return {
        {128, PatchParameters(0, 0, 1)},
        {126, circle, "00010000"},
        {142, "142,0," + d(0) + "," + d(1) + ",0,1;", "00010500"},
        {144, "144," + d(0) + ",1,0," + d(2) + ";"},
    };
}

// A closed rational B-spline torus about z, radii major and minor, trimmed
// to its whole parameter box by a curve on it in parameter space: the 128,
// the four lines, their 102, the 142 and the 144 (directory number 15).
inline std::vector<SIGESTestEntry> TrimmedTorusEntries(double major, double minor)
{
    const double w = std::sqrt(0.5);
    // The quarter-circle arcs of a unit circle: corners weighted w.
    const double circle[9][3] = {{1, 0, 1},   {1, 1, w},  {0, 1, 1},  {-1, 1, w}, {-1, 0, 1},
                                 {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
    const auto n = [](double v) {
        std::ostringstream text;
        text.precision(17);
        text << v;
        std::string s = text.str();
        return s.find_first_of(".e") == std::string::npos ? s + "." : s;
    };
    std::string knots;
    for (const double k : {0., 0., 0., .25, .25, .5, .5, .75, .75, 1., 1., 1.})
        knots += n(k) + ",";
    std::string weights, points;
    for (const auto& tube : circle)
        for (const auto& round : circle) {
            weights += n(tube[2] * round[2]) + ",";
            const double radius = major + minor * tube[0];
            points +=
                n(radius * round[0]) + "," + n(radius * round[1]) + "," + n(minor * tube[1]) + ",";
        }
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    std::vector<SIGESTestEntry> entries = {
        {128, "128,8,8,2,2,1,1,0,0,0," + knots + knots + weights + points + "0.,1.,0.,1.;"}};
    for (int k = 0; k < 4; ++k)
        entries.push_back({110,
                           "110," + n(corners[k][0]) + "," + n(corners[k][1]) + ",0.," +
                               n(corners[k + 1][0]) + "," + n(corners[k + 1][1]) + ",0.;",
                           "00010500"});
    entries.push_back({102, "102,4,3,5,7,9;", "00010500"});
    entries.push_back({142, "142,0,1,11,0,1;", "00010500"});
    entries.push_back({144, "144,1,1,0,13;"});
    return entries;
}

inline std::string ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteTestFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A database with a captured log, the calling thread working for it, that
// loads IGES texts through a scratch file.
struct SIGESLoadFixture
{
    SIGESLoadFixture() : context(&log.database) {}

    int Load(const std::string& bytes, bool verbose = false)
    {
        WriteTestFile(path, bytes);
        loaded = EntityList(true);
        SIGESLoadRequest request;
        request.fileName = path;
        request.verboseMessages = verbose;
        request.suppressDialogs = true;
        return LoadIGESFile(log.database, request, nullptr, loaded);
    }

    // The log lines whose text contains part.
    std::vector<std::string> LinesWith(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& line : log.window.Texts())
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    SCapturedLogDatabase log;
    CScopedThreadDatabase context;
    CScratchFolder folder;
    std::string path = folder / "part.igs";
    EntityList loaded{true};
};

// The keys of the loaded entities of a type, in key order.
inline std::vector<CEntityKey> LoadedKeysOfType(SIGESLoadFixture& load, std::int32_t type)
{
    std::vector<CEntityKey> keys;
    for (const CEntityKey key : load.loaded.Elements())
        if (load.log.database.GetEntityStore().GetEntityType(key) == type)
            keys.push_back(key);
    return keys;
}
