#pragma once
#include <string>
#include <utility>
#include <vector>

#include "IGES/IGESTestFiles.h"

// Small IGES files, each one change away from a valid file, that once
// crashed or hung the reader or the tessellation of what it read. The tests
// load them, and the fuzz targets start from them (fuzz/WriteSeeds.cpp).

// A rational B-spline curve whose upper index is the given extreme of the
// 32-bit range, beside a line that is sound.
inline std::vector<SIGESTestEntry> ExtremeCurveIndexEntries(const std::string& k,
                                                            const std::string& m = "1")
{
    return {
        {126, "126," + k + "," + m + ",0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,0.,1.;"},
        {110, "110,0.,0.,0.,10.,0.,0.;"},
    };
}

// Two matrices that name each other as parent; a line placed by the first
// and a sound line, both in a subfigure that an instance places.
inline std::vector<SIGESTestEntry> MatrixCycleEntries()
{
    const std::string rows = "0.,1.,0.,0.,0.,0.,1.,0.;";
    return {
        {124, "124,1.,0.,0.,0.," + rows, "00000000", 0, 3},
        {124, "124,1.,0.,0.,5.," + rows, "00000000", 0, 1},
        {110, "110,0.,0.,0.,10.,0.,0.;", "00010000", 0, 1},
        {110, "110,0.,5.,0.,10.,5.,0.;", "00010000"},
        {308, "308,0,4Hpart,2,5,7;", "00000200"},
        {408, "408,9,0.,0.,0.,1.;"},
    };
}

// An unbounded plane trimmed by a curve on it whose model-space curve is a
// composite holding that very curve on the plane; a sound patch beside it.
inline std::vector<SIGESTestEntry> CurveCycleEntries()
{
    return {
        {108, "108,0.,0.,1.,0.,0,0.,0.,0.,0.;"}, {102, "102,1,5;", "00010000"},
        {142, "142,0,1,0,3,2;", "00010500"},     {144, "144,1,1,0,5;"},
        {128, PatchParameters(0, 0, 1)},
    };
}

// A patch with one control point at 1.0E15 mm, far beyond the largest valid
// coordinate, and a sound patch beside it.
inline std::vector<SIGESTestEntry> FarControlPointEntries()
{
    std::string far = PatchParameters(0, 0, 1);
    const std::string corner =
        std::to_string(1.0) + "," + std::to_string(1.0) + "," + std::to_string(0.0) + ",";
    far.replace(far.find(corner), corner.size(), "1.,1.,1.0E15,");
    return {{128, far}, {128, PatchParameters(2, 0, 1)}};
}

// An unbounded plane trimmed by a curve on it whose model-space curve is the
// first of a chain of composite curves, each holding the next one twice, the
// last a line: building the trimming curve follows the chain 2^links times
// over. A sound patch beside it.
inline std::vector<SIGESTestEntry> CompositeChainEntries(int links)
{
    const auto de = [](int index) { return std::to_string(2 * index + 1); };
    std::vector<SIGESTestEntry> entries = {
        {108, "108,0.,0.,1.,0.,0,0.,0.,0.,0.;"},
        {142, "142,0," + de(0) + ",0," + de(3) + ",2;", "00010500"},
        {144, "144," + de(0) + ",1,0," + de(1) + ";"},
    };
    for (int link = 0; link < links; ++link) {
        const std::string next = de(3 + link + 1);
        entries.push_back({102, "102,2," + next + "," + next + ";", "00010000"});
    }
    entries.push_back({110, "110,0.,0.,0.,10.,0.,0.;", "00010000"});
    entries.push_back({128, PatchParameters(0, 0, 1)});
    return entries;
}

// An instance of a definition that places the next instance twice, levels
// deep; the last definition holds a line twice. The instance of level k
// copies 2^k lines.
inline std::vector<SIGESTestEntry> SubfigureChainEntries(int levels)
{
    const auto de = [](int index) { return std::to_string(2 * index + 1); };
    std::vector<SIGESTestEntry> entries = {{408, "408," + de(1) + ",0.,0.,0.,1.;"}};
    for (int level = 0; level < levels; ++level) {
        const std::string next = de(2 + 2 * level);
        entries.push_back({308, "308,0,4Hpart,2," + next + "," + next + ";", "00000200"});
        if (level + 1 < levels)
            entries.push_back({408, "408," + de(3 + 2 * level) + ",0.,0.,0.,1.;", "00010000"});
        else
            entries.push_back({110, "110,0.,0.,0.,10.,0.,0.;", "00010000"});
    }
    return entries;
}

// An instance of a definition that places a second instance copies times,
// whose definition holds a line as many times: copies^2 copies in two
// levels.
inline std::vector<SIGESTestEntry> WideSubfigureEntries(int copies)
{
    const auto holding = [&](const std::string& pointer) {
        std::string parameters = "308,0,4Hpart," + std::to_string(copies);
        for (int i = 0; i < copies; ++i)
            parameters += "," + pointer;
        return parameters + ";";
    };
    return {
        {408, "408,3,0.,0.,0.,1.;"},
        {308, holding("5"), "00000200"},
        {408, "408,7,0.,0.,0.,1.;", "00010000"},
        {308, holding("9"), "00000200"},
        {110, "110,0.,0.,0.,10.,0.,0.;", "00010000"},
    };
}

// Instances of the outermost of a chain of definitions: each holds one
// line and an instance of the next, depth definitions deep. Entry 0 is the
// line; the definitions and their nested instances follow in pairs.
inline std::vector<SIGESTestEntry> DeepSubfigureEntries(int instances, int depth)
{
    const auto directory = [](int entry) { return std::to_string(2 * entry + 1); };
    std::vector<SIGESTestEntry> entries = {{110, "110,0.,0.,0.,10.,0.,0.;", "00010000"}};
    for (int level = 0; level < depth; ++level) {
        const int definition = 1 + 2 * level;
        const bool last = level + 1 == depth;
        entries.push_back({308,
                           "308,0,4Hpart," + std::string(last ? "1," : "2,") + directory(0) +
                               (last ? "" : "," + directory(definition + 1)) + ";",
                           "00000200"});
        if (!last)
            entries.push_back(
                {408, "408," + directory(definition + 2) + ",0.,0.,0.,1.;", "00010000"});
    }
    for (int i = 0; i < instances; ++i)
        entries.push_back({408, "408," + directory(1) + ",0.,0.,0.,1.;"});
    return entries;
}

// A wall turned about the z axis from -1.0E9 rad to 0: more than a hundred
// million turns, which tessellated as given stack facets to the cap.
inline std::vector<SIGESTestEntry> RevolutionManyTurnsEntries()
{
    return {
        {110, "110,0.,0.,0.,0.,0.,1.;", "00010000"},
        {110, "110,4.,0.,0.,4.,0.,10.;", "00010000"},
        {120, "120,1,3,-1.E9,0.;"},
    };
}

// The files in millimetres as the tests load them, each with a name for its
// fault.
inline std::vector<std::pair<std::string, std::string>> HostileIGESFiles()
{
    const std::string global =
        IGESGlobal("Kavrel test writer", ",2,2HMM,1,0.1,15H20261215.120000,0.001,100.0,"
                                         "4Hnone,4Hnone,11,0,15H20261215.120000;");
    const auto file = [&](const std::vector<SIGESTestEntry>& entries) {
        return BuildIGES(entries, "\r\n", global);
    };
    return {
        {"curve-index-min.igs", file(ExtremeCurveIndexEntries("-2147483648"))},
        {"curve-index-near-min.igs", file(ExtremeCurveIndexEntries("-2147483647"))},
        {"curve-degree-min.igs", file(ExtremeCurveIndexEntries("1", "-2147483648"))},
        {"matrix-cycle.igs", file(MatrixCycleEntries())},
        {"curve-cycle.igs", file(CurveCycleEntries())},
        {"far-control-point.igs", file(FarControlPointEntries())},
        {"composite-chain.igs", file(CompositeChainEntries(26))},
        {"subfigure-chain.igs", file(SubfigureChainEntries(20))},
        {"wide-subfigure.igs", file(WideSubfigureEntries(500))},
        // Sound, but too large for its grid at a tolerance of 0.001 mm.
        {"large-torus.igs", file(TrimmedTorusEntries(60, 15))},
        {"revolution-many-turns.igs", file(RevolutionManyTurnsEntries())},
    };
}
