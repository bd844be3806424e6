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
    };
}
