#pragma once
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/ScratchFolder.h"
#include "Support/TestMeshes.h"

// One Z-level job as a user runs it through kavrel: the mesh loaded and
// tessellated, a rectangular outline, the plan, its linking plan and the
// example G-code post, the program written as job.ngc in a folder of the
// run's own.

inline const std::filesystem::path kZLevelJobSource = KAVREL_SOURCE_DIR;
// The test mesh a job machines unless told otherwise.
inline constexpr const char* kZLevelTerrainScan = "bench/mount_rush.stl";

// A number as the macro reads it back unchanged.
inline std::string JobNumber(double v)
{
    std::ostringstream text;
    text << std::setprecision(17) << v;
    return text.str();
}

using JobValues = std::vector<std::pair<std::string, std::string>>;

// The job's plan kind, its linking kind, and the values it adds to the tool
// and levels of the user's run.
struct SZLevelJob
{
    int kind = 5174;
    int linking = 5148;
    JobValues values;
    // The terrain scan, where it is found (fixtures that use it check that).
    std::filesystem::path model = FindTestMesh(kZLevelTerrainScan).path.value_or("");
    double boundary[4] = {-60, -45, 65, 40};  // x and y of two opposite corners
    // The macro's lists of the tool's parameters and of their values.
    std::string toolNames = "ToolParameters()", tool = "BallNoseD6()";
    // A level bound or step that is not a number is left to the plan's
    // default.
    double hi = 0, lo = -20, step = 5;
    bool levels = true;  // false: the plan's own range of levels
    std::string tolerance = "0.01";
    std::string surfaceTolerance = "0.002";  // of the tessellation
    JobValues linkValues{};
};

// The macro's lists of a flat end mill's parameters, tool number 1.
inline void UseFlatEndMill(SZLevelJob& job, double diameter, double fluteLength)
{
    job.toolNames = "[s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", "
                    "\"ToolCornerRadius\", \"ToolFluteLength\", \"ToolNumberOfTeeth\", "
                    "\"ToolSpindleSpeed\", \"ToolCuttingFeedrate\", \"ToolRampDown\"]";
    job.tool = "[s: \"1\", Quoted(\"Flat end mill\"), \"" + JobNumber(diameter) + "\", \"0\", \"" +
               JobNumber(fluteLength) + "\", \"3\", \"8000\", \"0.05\", \"300\"]";
}

inline std::string ReadJobText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The user and system time of the waited-for children so far: a job's
// run is one.
inline double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One run of kavrel on a macro of the job, in a folder of its own beside a
// link to examples/, with the example post registered as "G-code".
struct SZLevelJobRun
{
    explicit SZLevelJobRun(const SZLevelJob& job)
    {
        namespace fs = std::filesystem;
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kZLevelJobSource);
        const std::string x0 = JobNumber(job.boundary[0]), y0 = JobNumber(job.boundary[1]),
                          x1 = JobNumber(job.boundary[2]), y1 = JobNumber(job.boundary[3]);
        const auto lists = [](const JobValues& pairs, std::string& names, std::string& values) {
            for (const auto& [name, value] : pairs) {
                names += ", \"" + name + "\"";
                values += ", \"" + value + "\"";
            }
        };
        std::string names, values, linkNames, linkValues;
        lists(job.values, names, values);
        lists(job.linkValues, linkNames, linkValues);
        std::string levelNames, levelValues;
        for (const auto& [name, z] : {std::pair{"PosZLo", job.lo}, std::pair{"PosZHi", job.hi}})
            if (job.levels && !std::isnan(z)) {
                levelNames += std::string(", \"") + name + "\"";
                levelValues += ", \"" + JobNumber(z) + "\"";
            }
        std::ofstream(root / "job.mco")
            << "include \"examples/machine-job.mco\"\n"
            << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n"
            << "{\n"
            << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\", "
               "\"ProjectToolDatabase\"], [s: Quoted(\".\"), Quoted(\"examples/tools.tdb\")], "
               "false);\n"
            << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", "
               "\"SuppressDialogs\"], [s: Quoted(\""
            << job.model.string() << "\"), \"true\"]);\n"
            << "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
            << "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], "
               "[s: \"Tolerance\"], [s: \""
            << job.surfaceTolerance << "\"]);\n"
            << "    entityList elOutline = Create2DBoundary([r: " << x0 << ", " << y0 << ", " << x1
            << ", " << y0 << ", " << x1 << ", " << y1 << ", " << x0 << ", " << y1
            << "], [i: 0, 1, 2, 3, 0], true);\n"
            << "    entity ekOutline = CreatePlan(5159, [s: \"BoundariesIn\"], "
               "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: ], false);\n"
            << "    stringList slNames = " << job.toolNames << ";\n"
            << "    slNames += [s: \"Tolerance\"" << (std::isnan(job.step) ? "" : ", \"Stepdown\"")
            << levelNames << names << "];\n"
            << "    stringList slValues = " << job.tool << ";\n"
            << "    slValues += [s: \"" << job.tolerance << "\""
            << (std::isnan(job.step) ? std::string() : ", \"" + JobNumber(job.step) + "\"")
            << levelValues << values << "];\n"
            << "    entity ekPasses = Plan(" << job.kind
            << ", [s: \"Surfaces\", \"ConstraintBoundaries\"], [e: ekSurfaces, ekOutline], "
               "slNames, slValues);\n"
            << "    entity ekLinked = Plan(" << job.linking
            << ", [s: \"MachiningPasses\"], [e: ekPasses], [s: "
            << linkNames.substr(linkNames.empty() ? 0 : 2)
            << "], [s: " << linkValues.substr(linkValues.empty() ? 0 : 2) << "]);\n"
            << "    entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
               "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", \"FileName\"], "
               "[s: Quoted(\"G-code\"), Quoted(\"./job.ngc\")], false);\n"
            << "    return [e: ekLinked, ekPost];\n"
            << "}\n";
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=\"$PWD/state\" KAVREL_LOG_STDERR=1 '" +
                                    HostProgram() + "' job.mco > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadJobText(root / "out.txt");
        err = ReadJobText(root / "err.txt");
        program = root / "job.ngc";
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
    std::filesystem::path program;
};
