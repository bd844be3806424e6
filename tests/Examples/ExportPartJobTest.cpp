/*
 * Runs kavrel through the shell as a child process, then checks its exit status, its captured text
 * and the files it left. The first four tests read one shared run, started by whichever asks
 * first, so none of them may change its folder, and each asserts exit status 0 before it trusts
 * any output. The insert's source STL gives the height bound for exported vertices, and the
 * printed frag count gives the number of line sets expected in the VRML. The last test makes a
 * separate run per writer, with a macro of its own that aims outside the run's folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Support/DocumentedCommands.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/VRMLReader.h"

// examples/export-part.mco as a new user runs it: kavrel writes the insert's
// tessellation and its linked finishing raster as VRML, STL and RAW into the
// current folder and tells each file with its size.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// A file that cannot be opened gives an empty string rather than an error, so a missing output
// shows up in the callers' checks of size or content.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The constructor does the whole run and asserts nothing: a caller has to check exitStatus itself,
// and Context() gives it both streams for the failure message.
struct SKavrelRun
{
    // Runs kavrel in a fresh example folder over the macro (a path inside
    // it), with the switches.
    SKavrelRun(const std::string& macro, const std::string& switches,
               const std::string& macroText = "")
    {
        PrepareExampleJobFolder(Root(), kSource);
        // The stream is a temporary that closes at the end of this statement, so the macro is
        // complete on disk before kavrel starts. With an empty text the macro must already be in
        // the prepared folder.
        if (!macroText.empty())
            std::ofstream(Root() / macro) << macroText;
        // The cd comes first, so the relative macro path, out.txt and err.txt resolve in the run's
        // folder, and $PWD expands to it. The folder and program paths are in single quotes and
        // must not contain one; macro and switches are unquoted, so the shell splits several
        // switches into separate arguments.
        const std::string command = "cd '" + Root().string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=\"$PWD/state\" '" +
                                    HostProgram() + "' " + macro + " " + switches +
                                    " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        // No exit status can be -1, so a shell that did not exit normally matches neither the 0
        // nor the 1 the tests expect.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(Root() / "out.txt");
        err = ReadWhole(Root() / "err.txt");
    }

    fs::path Root() const { return folder.Path(); }
    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
};

// The example's one run, shared by the tests that read what it wrote.
const SKavrelRun& ExportRun()
{
    // Built on the first call and kept until the process ends. A failed run is not repeated; every
    // test that uses it then fails on the same exit status.
    static const SKavrelRun run("examples/export-part.mco", "--summary");
    return run;
}

struct SVertex
{
    double x = 0, y = 0, z = 0;
};

// Copies the bytes because the offsets are not always multiples of four: the second facet's first
// vertex is at 84 + 50 + 12 = 146. Nothing is range-checked here, so the caller must know that at
// + 4 lies within the bytes.
float FloatAt(const std::string& bytes, std::size_t at)
{
    float value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The highest point of the insert: its freeform top reaches a little above
// the 39.3 mm its README names.
double TopOfTheInsert()
{
    // Computed once, since InsideTheBlock asks for it at every vertex and the STL would otherwise
    // be read each time.
    static const double top = [] {
        double z = 0;
        for (const SPartTriangle& t : ReadPartTriangles(kSource / "examples/parts/insert.stl"))
            z = std::max({z, t.a.z, t.b.z, t.c.z});
        return z;
    }();
    return top;
}

// Within the block, x -60..60, y -40..40, z 0 to the top, widened by the
// tessellation's tolerance.
bool InsideTheBlock(const SVertex& v)
{
    constexpr double w = 0.002;
    return v.x >= -60 - w && v.x <= 60 + w && v.y >= -40 - w && v.y <= 40 + w && v.z >= -w &&
           v.z <= TopOfTheInsert() + w;
}
}  // namespace

TEST(ExportPartJob, EachFileIsToldWithItsSize)
{
    const SKavrelRun& run = ExportRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.out.rfind("toolpaths: ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nsummary: tool 2 (diameter 6, corner radius 3), "), std::string::npos)
        << run.out;
    // The paths are compared as text with what kavrel prints, so symbolic links in the scratch
    // path are resolved first.
    const fs::path root = fs::canonical(run.Root());
    for (const char* name : {"part.wrl", "part.stl", "part.raw"}) {
        SCOPED_TRACE(name);
        const fs::path file = root / name;
        ASSERT_TRUE(fs::is_regular_file(file));
        const std::string line =
            "file: " + file.string() + ", " + std::to_string(fs::file_size(file)) + " bytes\n";
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
        // No temporary file is left beside it.
        for (const fs::directory_entry& entry : fs::directory_iterator(root))
            EXPECT_NE(entry.path().filename().string().rfind(std::string(".") + name, 0), 0u)
                << entry.path();
    }
    EXPECT_NE(run.out.find("results: 4\n"), std::string::npos) << run.out;
}

TEST(ExportPartJob, PrintsWhatTheExamplesPageShows)
{
    const SKavrelRun& run = ExportRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    for (const std::string& mismatch : DocumentedOutputMismatches(
             kSource, "build/release/kavrel examples/export-part.mco --summary", run.out,
             run.Root()))
        ADD_FAILURE() << mismatch;
    // The finishing keeps out of the through holes, deeper than the ball's
    // flutes reach: it does not warn that it cuts above them.
    EXPECT_EQ(run.err.find("past the flute length"), std::string::npos) << run.Context();
}

TEST(ExportPartJob, STLAndRAWHoldTheSameTrianglesOfTheInsert)
{
    const SKavrelRun& run = ExportRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::string stl = ReadWhole(run.Root() / "part.stl");
    // A binary STL starts with an 80-byte header and a 4-byte triangle count; the copy below would
    // read past the end of anything shorter.
    ASSERT_GE(stl.size(), 84u);
    std::uint32_t n = 0;
    std::memcpy(&n, stl.data() + 80, sizeof n);
    EXPECT_GT(n, 1000u);
    // A facet takes 50 bytes: a 12-byte normal, three 12-byte vertices and 2 attribute bytes. With
    // 2000 triangles the file is 84 + 100,000 = 100,084 bytes. This also keeps the reads below in
    // range.
    ASSERT_EQ(stl.size(), 84u + 50u * n);

    std::vector<SVertex> fromSTL;
    for (std::size_t facet = 0; facet < n; ++facet)
        for (std::size_t k = 0; k < 3; ++k) {
            // Skips the header and the facet's normal: vertex 2 of facet 1 starts at 84 + 50 + 12
            // + 24 = 170.
            const std::size_t at = 84 + 50 * facet + 12 + 12 * k;
            fromSTL.push_back({FloatAt(stl, at), FloatAt(stl, at + 4), FloatAt(stl, at + 8)});
        }

    // RAW: name lines, and a line of nine numbers per triangle.
    std::istringstream raw(ReadWhole(run.Root() / "part.raw"));
    std::string line;
    std::vector<SVertex> fromRAW;
    std::size_t names = 0;
    while (std::getline(raw, line)) {
        std::istringstream numbers(line);
        std::vector<double> values;
        double value = 0;
        while (numbers >> value)
            values.push_back(value);
        // Reading stops at the first word that is not a number, short of the line's end, so nine
        // numbers followed by text still count as a name line, as does an empty line.
        if (values.size() != 9 || !numbers.eof()) {
            ++names;
            continue;
        }
        for (std::size_t k = 0; k < 3; ++k)
            fromRAW.push_back({values[3 * k], values[3 * k + 1], values[3 * k + 2]});
    }
    EXPECT_GT(names, 0u);
    ASSERT_EQ(fromRAW.size(), 3u * n);

    std::size_t onTheFloor = 0, nearTheTop = 0;
    // Vertices are paired by index, so both files must list the triangles, and the corners of
    // each, in the same order. The size check above keeps fromRAW[i] in range.
    for (std::size_t i = 0; i < fromSTL.size(); ++i) {
        const SVertex& v = fromSTL[i];
        ASSERT_TRUE(InsideTheBlock(v)) << v.x << " " << v.y << " " << v.z;
        // The RAW numbers are the same floats, to 15 decimals.
        ASSERT_NEAR(fromRAW[i].x, v.x, 1e-9);
        ASSERT_NEAR(fromRAW[i].y, v.y, 1e-9);
        ASSERT_NEAR(fromRAW[i].z, v.z, 1e-9);
        onTheFloor += std::fabs(v.z - 20) <= 0.002;
        nearTheTop += v.z > 34.8;
    }
    // The pocket floor at 20 and the top above 34.8.
    EXPECT_GT(onTheFloor, 0u);
    EXPECT_GT(nearTheTop, 0u);
}

TEST(ExportPartJob, TheVRMLFileHoldsOneLineSetPerFragOfTheToolpath)
{
    const SKavrelRun& run = ExportRun();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    // "toolpaths: A straight, B arcs, N frags"
    const std::size_t end = run.out.find(" frags\n");
    ASSERT_NE(end, std::string::npos) << run.out;
    // The search starts one before the space that ends the number, and so finds the space in front
    // of it: in "3 arcs, 12 frags" it yields "12".
    const std::size_t start = run.out.rfind(' ', end - 1) + 1;
    const std::size_t frags = std::stoul(run.out.substr(start, end - start));
    const std::string text = ReadWhole(run.Root() / "part.wrl");
    ASSERT_EQ(text.rfind("#VRML V2.0 utf8\n", 0), 0u);  // written plain
    const SVRMLScene scene = ReadVRMLFile(run.Root() / "part.wrl");
    std::size_t lineSets = 0, faceSets = 0;
    for (const SVRMLShape& shape : scene.shapes) {
        (shape.faces ? faceSets : lineSets) += 1;
        if (!shape.faces)
            continue;
        // Only the face sets are held to the block; the toolpath's line sets are just counted.
        for (const auto& p : shape.points) {
            ASSERT_TRUE(InsideTheBlock({p[0], p[1], p[2]})) << p[0] << " " << p[1] << " " << p[2];
        }
    }
    EXPECT_EQ(lineSets, frags);
    EXPECT_GT(faceSets, 0u);
    EXPECT_EQ(scene.viewpoints.size(), 10u);
}

TEST(ExportPartJob, AFileOutsideTheAllowedFoldersFailsItsPlanAndIsNotMade)
{
    CScratchFolder outside;
    const fs::path folder = fs::canonical(outside.Path());
    const std::vector<std::pair<int, std::string>> writers = {
        {5185, "part.wrl"}, {5228, "part.stl"}, {5227, "part.raw"}};
    // The outside folder is shared by the three runs, so the emptiness check at the end of a pass
    // also covers the passes before it.
    for (const auto& [kind, name] : writers) {
        SCOPED_TRACE(name);
        const std::string target = (folder / name).string();
        // The project directory is set to the run's own folder and real surfaces are loaded, so
        // the writer has valid input and the target path is what it refuses.
        const std::string macro =
            "include \"examples/machine-job.mco\"\n"
            "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
            "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectDirectory\"], [s: Quoted(\".\")], "
            "false);\n"
            "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", "
            "\"SuppressDialogs\"], [s: Quoted(\"examples/parts/insert.igs\"), \"true\"]);\n"
            "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
            "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], "
            "[s: \"Tolerance\"], [s: \"0.1\"]);\n"
            "    return [e: CreatePlan(" +
            std::to_string(kind) +
            ", [s: \"Entities\"], [e: Folder([e: ekSurfaces])], [s: \"FileName\"], "
            "[s: Quoted(\"" +
            target + "\")], false)];\n}\n";
        const SKavrelRun run("job.mco", "--summary", macro);
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        const std::string message =
            "(" + std::to_string(kind) +
            ") failed: Name a file in the project's, tape, toolsheet or temporary-files folder, or "
            "in PostOutputRoot: the output file \"" +
            target + "\" lies outside them.";
        EXPECT_NE(run.err.find(message), std::string::npos) << message << "\n" << run.Context();
        EXPECT_EQ(run.out.find("file: "), std::string::npos) << run.out;
        // Nothing is made there, not even a temporary file.
        EXPECT_TRUE(fs::is_empty(folder));
    }
}
