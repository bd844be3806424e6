#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/TestMeshes.h"

// Raster finishing, linking and posting of models and outlines a user may
// hand over, each through the host program as the README's job runs: the
// ball nose D6 of examples/tools.tdb over a model file and a rectangle
// outline, linked with full retracts and posted with the example G-code post.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr int kBallTool = 2;
constexpr double kBallRadius = 3;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The points of a rectangle outline as a macro list.
std::string Rectangle(double x0, double y0, double x1, double y1)
{
    std::ostringstream m;
    m.precision(17);
    m << "[r: " << x0 << ", " << y0 << ", " << x1 << ", " << y0 << ", " << x1 << ", " << y1 << ", "
      << x0 << ", " << y1 << "]";
    return m.str();
}

// The job's macro over the model file: the example job's tools and helpers,
// raster passes at the stepover within the tolerance inside the closed
// outline of the points (a macro list; empty for a boundary collection with
// no boundary in it), linked and posted into job.ngc.
std::string JobMacro(const fs::path& model, const std::string& outline, double stepover,
                     double tolerance)
{
    std::ostringstream m;
    m.precision(17);
    m << "include \"examples/machine-job.mco\"\n"
         "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n"
         "{\n"
         "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\", "
         "\"ProjectToolDatabase\"], [s: Quoted(\".\"), Quoted(\"examples/tools.tdb\")], false);\n"
         "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
         "[s: Quoted(\""
      << model.string()
      << "\"), \"true\"]);\n"
         "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
         "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: \"Tolerance\"], "
         "[s: \"0.002\"]);\n";
    if (outline.empty())
        m << "    entityList elOutline = [e: ];\n";
    else
        m << "    entityList elOutline = Create2DBoundary(" << outline
          << ", [i: 0, 1, 2, 3, 0], true);\n";
    m << "    entity ekOutline = Plan(5159, [s: \"BoundariesIn\"], "
         "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: \"DefaultEntityLabel\"], "
         "[s: Quoted(\"Outline\")]);\n"
         "    stringList slNames = ToolParameters();\n"
         "    slNames += [s: \"MachStepover\", \"Tolerance\", \"ToolThickness\"];\n"
         "    stringList slValues = BallNoseD6();\n"
         "    slValues += [s: \""
      << stepover << "\", \"" << tolerance
      << "\", \"0\"];\n"
         "    entity ekFinishing = Plan(5124, [s: \"Surfaces\", \"ConstraintBoundaries\"], "
         "[e: ekSurfaces, ekOutline], slNames, slValues);\n"
         "    entity ekLinked = Plan(5163, [s: \"MachiningPasses\"], [e: ekFinishing], "
         "[s: \"LinkRetractStyle\"], [s: \"2\"]);\n"
         "    entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
         "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", \"FileName\"], "
         "[s: Quoted(\"G-code\"), Quoted(\"./job.ngc\")], false);\n"
         "    return [e: ekLinked, ekPost];\n"
         "}\n";
    return m.str();
}

// One run of kavrel on a macro in a folder of its own, beside a link to
// examples/ and settings that register the example post as "G-code"; the
// program it writes is played back by rs274 when it is installed.
struct SHostJob
{
    explicit SHostJob(const std::string& macro)
    {
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kSource);
        std::ofstream(root / "job.mco") << macro;
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp " +
                                    "XDG_STATE_HOME=\"$PWD/state\" KAVREL_LOG_STDERR=1 '" +
                                    HostProgram() + "' job.mco --summary > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(root / "out.txt");
        err = ReadWhole(root / "err.txt");
        const fs::path tape = root / "job.ngc";
        if (RS274Available() && fs::exists(tape)) {
            WriteRS274ToolTable(root / "tools.tbl", {{kBallTool, 2 * kBallRadius}});
            canon = InterpretProgram(tape, root / "tools.tbl");
        }
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
    SInterpretedProgram canon;
};

std::size_t FeedMoves(const std::vector<SCanonMove>& moves)
{
    std::size_t feeds = 0;
    for (const SCanonMove& m : moves)
        feeds += m.kind != ECanonMoveKind::kTraverse;
    return feeds;
}

// A gentle dome over a 40 mm square, two triangles a 2 mm cell.
std::vector<SPartTriangle> Dome()
{
    auto height = [](double x, double y) {
        return 6 * std::exp(-((x - 20) * (x - 20) + (y - 20) * (y - 20)) / 150);
    };
    std::vector<SPartTriangle> out;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const double x0 = 2 * i, y0 = 2 * j, x1 = x0 + 2, y1 = y0 + 2;
            const SCheckPoint a{x0, y0, height(x0, y0)}, b{x1, y0, height(x1, y0)},
                c{x1, y1, height(x1, y1)}, d{x0, y1, height(x0, y1)};
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    return out;
}

// The dome as a careless exporter writes it: every fifth facet wound the
// other way, every seventh written twice, and facets of no area (a point, a
// repeated corner, three corners on one line) and a vertical sliver between
// them.
std::vector<SPartTriangle> FaultyDome()
{
    const std::vector<SPartTriangle> dome = Dome();
    std::vector<SPartTriangle> out;
    for (std::size_t k = 0; k < dome.size(); ++k) {
        SPartTriangle t = dome[k];
        if (k % 5 == 0)
            std::swap(t.b, t.c);
        out.push_back(t);
        if (k % 7 == 0)
            out.push_back(t);
        if (k % 11 == 0) {
            const SCheckPoint mid{(t.a.x + t.b.x) / 2, (t.a.y + t.b.y) / 2, (t.a.z + t.b.z) / 2};
            out.push_back({t.a, t.a, t.a});
            out.push_back({t.a, t.b, t.b});
            out.push_back({t.a, mid, t.b});
            out.push_back({t.a, t.b, {t.a.x, t.a.y, t.a.z - 0.5}});
        }
    }
    return out;
}

// The finishing ball may come into the model by the machining tolerance, the
// tessellation's 0.002 and the NC program's rounding.
CheckToolTable BallWithin(double tolerance)
{
    return {{kBallTool, {ECheckCutterShape::kBallNose, kBallRadius, -(tolerance + 0.003)}}};
}

class RasterJobInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

TEST_F(RasterJobInput, AnOutlineCollectionWithNoBoundaryFailsThePlan)
{
    CScratchFolder models;
    WritePartTriangles(models / "dome.stl", Dome());
    const SHostJob job(JobMacro(models / "dome.stl", "", 1, 0.01));
    EXPECT_EQ(job.exitStatus, 1) << job.Context();
    EXPECT_NE(job.err.find("No boundaries were provided for the process."), std::string::npos)
        << job.Context();
    EXPECT_NE(job.err.find("\" (5124) failed: No boundaries were provided for the process.\n"
                           "kavrel: error 101 (plan failed)\n"),
              std::string::npos)
        << job.Context();
}

// A cutter the parameter checks refuse fails the plan through those checks,
// naming the refused parameter, its value and the tool parameters the value
// is computed from, though the passes plan reads values derived from them
// (the shaft profile's diameters) before the checks run. A tool size given
// wrongly is the parameter named, not one computed from it.
TEST(RasterJobCutter, ACutterTheChecksRefuseIsNamedInTheFailure)
{
    const struct
    {
        const char* diameter;
        const char* corner;
        std::vector<std::string> told;  // lines the errors hold, in order
        const char* side = nullptr;     // stocks on the walls and floors, or the one of the job
        const char* floor = nullptr;
        const char* taper = nullptr;  // the flank's taper angle, or none
    } cases[] = {
        {"0",
         "3",
         {"error: Please enter a number greater than or equal to 0.002 for parameter "
          "ToolCutterDiameter (0).\n",
          "error: Validation of parameter ToolCutterDiameter (7275) failed.",
          "error: ToolCutterDiameter is 0, which its check refuses"}},
        {"-1",
         "3",
         {"error: Please enter a number greater than or equal to 0.002 for parameter "
          "ToolCutterDiameter (-1).\n",
          "error: Validation of parameter ToolCutterDiameter (7275) failed.",
          "error: ToolCutterDiameter is -1, which its check refuses"}},
        // A corner wider than the cutter's radius leaves a flat of negative
        // radius, which its check refuses, naming first the corner and the
        // diameter.
        {"6",
         "5",
         {"error: The corner radius ToolCornerRadius (5) is larger than the cutter's diameter "
          "ToolCutterDiameter (6) allows. Give a corner radius of at most 3, or a diameter of at "
          "least 10.\n",
          "error: Please enter a number greater than or equal to 0 for parameter ToolFlatRadius "
          "(-2).\n",
          "error: Validation of parameter ToolFlatRadius (6782) failed.",
          "ToolCornerRadius = 5, "}},
        // More stock on the floors than on the walls: the cutter's tip is
        // grown by the floor stock and its flat narrowed by the difference,
        // which a ball has no flat for (the refusal names the stocks and what
        // would pass), and its corner shrunk by it, which a flat end has no
        // corner for.
        {"6",
         "3",
         {"error: The floor stock ToolThicknessZ (0.5) is above the side stock ToolThicknessXY "
          "(0.2) by more than the radius of the cutter's flat tip (0; a ball nose has none). "
          "Give a side stock of at least 0.5, or a floor stock of at most 0.2.\n",
          "error: Please enter a number greater than or equal to 0 for parameter ToolFlatRadius "
          "(-0.3).\n",
          "ToolThicknessXY = 0.2, ToolThicknessZ = 0.5"},
         "0.2",
         "0.5"},
        {"6",
         "0",
         {"error: Negative thickness larger than cutter radius\n",
          "error: The side stock ToolThicknessXY (0.2) is below the floor stock ToolThicknessZ "
          "(0.5) by more than the corner radius ToolCornerRadius (0). Give a side stock of at "
          "least 0.5, a floor stock of at most 0.2, or a cutter with a corner radius of at least "
          "0.3.\n"},
         "0.2",
         "0.5"},
        // The cutter the passes plan builds of a taper past 90 degrees fails
        // before the checks run, with no word of the taper.
        {"6",
         "3",
         {"error: Please enter a number between 0 and 90 for parameter ToolTaperAngle (100).\n"},
         nullptr,
         nullptr,
         "100"},
    };
    CScratchFolder models;
    WritePartTriangles(models / "dome.stl", Dome());
    const std::string job = JobMacro(models / "dome.stl", Rectangle(0, 0, 40, 40), 1, 0.01);
    const std::string ball = "BallNoseD6()";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.diameter) + "x" + c.corner);
        std::string macro = job;
        macro.replace(macro.find(ball), ball.size(),
                      std::string("[s: \"2\", Quoted(\"Ball\"), \"") + c.diameter + "\", \"" +
                          c.corner + "\", \"18\", \"2\", \"12000\", \"0.0625\", \"400\", " +
                          "Quoted(\"Examples\"), \"2\", \"3\"]");
        // The job's passes plan sets these after its own thickness.
        const auto add = [&macro](const std::string& names, const std::string& values) {
            const std::string last = "\"ToolThickness\"]", lastValues = "\"0.01\", \"0\"]";
            macro.replace(macro.find(last), last.size(), "\"ToolThickness\", " + names + "]");
            macro.replace(macro.find(lastValues), lastValues.size(),
                          "\"0.01\", \"0\", " + values + "]");
        };
        if (c.side)
            add("\"ToolThicknessXY\", \"ToolThicknessZ\"",
                "\"" + std::string(c.side) + "\", \"" + c.floor + "\"");
        if (c.taper)
            add("\"ToolTaperAngle\"", "\"" + std::string(c.taper) + "\"");
        const SHostJob run(macro);
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        std::size_t at = 0;
        for (const std::string& line : c.told) {
            at = run.err.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << "\n" << run.Context();
        }
        EXPECT_NE(run.err.find("\" (5124) failed: Validation of the plan parameters failed. The "
                               "plan will not be run.\nkavrel: error 101 (plan failed)\n"),
                  std::string::npos)
            << run.Context();
        EXPECT_EQ(run.err.find("A runtime error"), std::string::npos) << run.Context();
    }
}

TEST_F(RasterJobInput, AnOutlineThatMissesTheModelMakesNoPasses)
{
    CScratchFolder models;
    WritePartTriangles(models / "dome.stl", Dome());
    const SHostJob job(JobMacro(models / "dome.stl", Rectangle(100, 100, 120, 120), 1, 0.01));
    ASSERT_EQ(job.exitStatus, 0) << job.Context();
    EXPECT_NE(job.out.find("summary: tool 2 (diameter 6, corner radius 3), 0 moves"),
              std::string::npos)
        << job.Context();
    EXPECT_EQ(job.canon.errors, "") << job.Context();
    EXPECT_EQ(FeedMoves(job.canon.moves), 0u);
}

// A coordinate that is no number is refused where it comes in: by the mesh
// readers, and in a macro by the floating-point traps (the boundary built-in
// refuses what reaches it all the same).
TEST_F(RasterJobInput, CoordinatesThatAreNotFiniteAreRefusedWithTheSystemsMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<SPartTriangle> facets = Dome();
    facets[7].b.z = nan;
    CScratchFolder models;
    WritePartTriangles(models / "binary.stl", facets);
    {
        std::ofstream ascii(models / "ascii.stl");
        ascii << "solid faulty\n";
        for (const SPartTriangle& t : facets) {
            ascii << " facet normal 0 0 1\n  outer loop\n";
            for (const SCheckPoint& p : {t.a, t.b, t.c})
                ascii << "   vertex " << p.x << " " << p.y << " " << p.z << "\n";
            ascii << "  endloop\n endfacet\n";
        }
        ascii << "endsolid faulty\n";
    }
    WritePartTriangles(models / "dome.stl", Dome());
    struct SCase
    {
        const char* name;
        std::string model;
        std::string outline;
        std::vector<std::string> told;
    };
    const SCase cases[] = {
        {"a binary mesh",
         models / "binary.stl",
         Rectangle(-3, -3, 43, 43),
         {"error: Bad STL binary file: a triangle holds a coordinate that is not a finite "
          "number.\nerror: Triangle 8 of the 800 in \"",
          "\" (5153) failed: Triangle 8 of the 800 in \"",
          "/binary.stl\" (its record starts at byte 434) has vertex 2 at X Y Z = 2 8 nan: a nan "
          "or an inf is no coordinate. Correct that triangle, or write the mesh again.\nkavrel: "
          "error 101 (plan failed)"}},
        {"an ASCII mesh",
         models / "ascii.stl",
         Rectangle(-3, -3, 43, 43),
         {"\" (5153) failed: Bad STL ASCII file: line "}},
        {"an outline",
         models / "dome.stl",
         "[r: -3, -3, 43, -3, 43, 1e308 * 10 - 1e308 * 10, -3, 43]",
         {"error: Structured exception caught.", "kavrel: error 102 (macro failed)"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SHostJob job(JobMacro(c.model, c.outline, 1, 0.01));
        EXPECT_EQ(job.exitStatus, 1) << job.Context();
        for (const std::string& text : c.told)
            EXPECT_NE(job.err.find(text), std::string::npos) << text << "\n" << job.Context();
        EXPECT_TRUE(job.canon.moves.empty());
    }
}

TEST_F(RasterJobInput, DegenerateDuplicatedAndInvertedFacetsMachineAsTheSoundMesh)
{
    CScratchFolder models;
    WritePartTriangles(models / "sound.stl", Dome());
    WritePartTriangles(models / "faulty.stl", FaultyDome());
    const std::string outline = Rectangle(-3, -3, 43, 43);
    const SHostJob sound(JobMacro(models / "sound.stl", outline, 1, 0.01));
    const SHostJob faulty(JobMacro(models / "faulty.stl", outline, 1, 0.01));
    for (const SHostJob* job : {&sound, &faulty}) {
        ASSERT_EQ(job->exitStatus, 0) << job->Context();
        ASSERT_EQ(job->canon.errors, "") << job->Context();
        EXPECT_GT(FeedMoves(job->canon.moves), 40u);
        const SGougeReport gouges = CheckGouges(job->canon.moves, Dome(), BallWithin(0.01));
        EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
        EXPECT_GT(gouges.samples, 10000u);
    }
}

// The arch of one VDA-FS patch, written by hand: x = -60 + 120u, y = -40 + 80v,
// z = 30 + 20u - 20u^2, its face bounded by four curves along the edges.
std::vector<SPartTriangle> Arch()
{
    const auto point = [](double u, double v) {
        return SCheckPoint{-60 + 120 * u, -40 + 80 * v, 30 + 20 * u - 20 * u * u};
    };
    std::vector<SPartTriangle> out;
    constexpr int kSteps = 120;
    for (int i = 0; i < kSteps; ++i) {
        const double u0 = double(i) / kSteps, u1 = double(i + 1) / kSteps;
        for (const auto& [v0, v1] : {std::pair{0.0, 0.5}, std::pair{0.5, 1.0}}) {
            out.push_back({point(u0, v0), point(u1, v0), point(u1, v1)});
            out.push_back({point(u0, v0), point(u1, v1), point(u0, v1)});
        }
    }
    return out;
}

TEST_F(RasterJobInput, AHandWrittenVDAFaceIsMachinedOverItsTop)
{
    const SHostJob job(
        JobMacro(kSource / "tests/data/vda/arch.vda", Rectangle(-60, -40, 60, 40), 0.5, 0.01));
    ASSERT_EQ(job.exitStatus, 0) << job.Context();
    std::size_t toolpathLines = 0;
    for (std::size_t at = 0; (at = job.out.find("toolpaths:", at)) != std::string::npos; ++at)
        ++toolpathLines;
    EXPECT_EQ(toolpathLines, 1u) << job.Context();
    const std::size_t summary = job.out.find("summary: tool 2 (diameter 6, corner radius 3), ");
    ASSERT_NE(summary, std::string::npos) << job.Context();
    EXPECT_EQ(job.out.find("moves, cutting 0.0 mm", summary), std::string::npos) << job.Context();
    EXPECT_NE(job.out.find("NC file:"), std::string::npos) << job.Context();
    EXPECT_NE(job.out.find("results: 2"), std::string::npos) << job.Context();
    ASSERT_EQ(job.canon.errors, "") << job.Context();
    ASSERT_GT(FeedMoves(job.canon.moves), 100u);
    double highest = -1e9;
    for (const SCanonMove& m : job.canon.moves)
        if (m.kind != ECanonMoveKind::kTraverse)
            highest = std::max({highest, m.start.z, m.end.z});
    EXPECT_NEAR(highest, 35, 0.012);
    const SGougeReport gouges = CheckGouges(job.canon.moves, Arch(), BallWithin(0.01));
    EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
}

// A file whose content no reader recognises fails the loader with a line
// that names the file, where no reader would say anything at all; a file a
// reader recognised and could not read keeps that reader's message.
TEST_F(RasterJobInput, AFileThatNoReaderRecognisesIsNamedInTheFailure)
{
    CScratchFolder models;
    std::ofstream(models / "empty.stl", std::ios::binary);
    std::ofstream(models / "notes.stl") << "a part drawn on paper\n";
    std::ofstream(models / "notes.igs") << "a part drawn on paper\n";
    std::ofstream(models / "job.mco") << "entityList main() { return [e: ]; }\n";
    std::string mesh = ReadWhole(kSource / "examples/parts/insert.stl");
    mesh.resize(mesh.size() - 20);
    std::ofstream(models / "cut.stl", std::ios::binary) << mesh;
    // Whole triangles that the header's count is wrong for: none, far more
    // than a file of their size holds, half of them.
    const std::string whole = ReadWhole(kSource / "examples/parts/insert.stl");
    const auto counted = [&](const char* file, std::uint32_t count) {
        std::string bytes = whole;
        std::memcpy(bytes.data() + 80, &count, sizeof count);
        std::ofstream(models / file, std::ios::binary) << bytes;
    };
    counted("none.stl", 0);
    counted("most.stl", 0xffffffffu);
    counted("half.stl", 46634 / 2);
    // An IGES file whose lines lost a section letter, or its Start section.
    const std::string iges = ReadWhole(kSource / "examples/parts/insert.igs");
    std::string lettered = iges;
    lettered[2 * 81 + 72] = 'X';
    std::ofstream(models / "letter.igs", std::ios::binary) << lettered;
    std::ofstream(models / "startless.igs", std::ios::binary) << iges.substr(2 * 81);
    std::string arch = ReadWhole(kSource / "tests/data/vda/arch.vda");
    arch.resize(arch.rfind("VDAEND"));
    std::ofstream(models / "cut.vda", std::ios::binary) << arch;
    const std::string archive = ReadWhole(kSource / "tests/data/archives/outlines.hba");
    std::ofstream(models / "cut.hba", std::ios::binary) << archive.substr(0, archive.size() / 2);
    std::ofstream(models / "letter.raw") << "part\n0 0 0 1 0 x 0 1 0\n";
    std::ofstream(models / "unnamed.raw") << "0 0 0 1 0 0 0 1 0\n";
    // Every element of the file refused: the point's number has a letter.
    std::string point = ReadWhole(kSource / "tests/data/vda/second.vda");
    point.replace(point.find("1., 2., 3. "), 11, "1., 2.x, 3.");
    const std::size_t afterPoint = point.find('\n', point.find("P1 ")) + 1;
    point.erase(afterPoint, point.find("VDAEND") - afterPoint);
    std::ofstream(models / "point.vda", std::ios::binary) << point;
    const auto unrecognised = [&](const char* file, const std::string& reason) {
        return "No reader recognises \"" + (models / file) + "\" as a model: " + reason + ".";
    };
    const std::string kind = "its content is of no kind the loader reads, or is cut short";
    const struct
    {
        const char* file;
        std::string told;  // what the failed plan's line gives as its reason
    } cases[] = {
        {"empty.stl", unrecognised("empty.stl", "the file is empty")},
        {"notes.stl", unrecognised("notes.stl", kind)},
        {"notes.igs", unrecognised("notes.igs", kind)},
        {"job.mco", unrecognised("job.mco", kind)},
        // A binary STL cut inside its last triangle says so, with the count.
        {"cut.stl", "Bad STL binary file: its header counts 46634 triangles and the file holds "
                    "46633 whole ones and 30 bytes of the next, 20 bytes fewer than the count "
                    "takes: it is cut short."},
        {"none.stl", "Bad STL binary file: its header counts 0 triangles, and the file holds "
                     "46634 whole ones after its 84 bytes of header and count, each of finite "
                     "numbers: the count in bytes 81 to 84 is wrong. Write the mesh again, or "
                     "correct the count to 46634."},
        {"most.stl", "Bad STL binary file: its header counts 4294967295 triangles, and the file "
                     "holds 46634 whole ones"},
        {"half.stl", "Bad STL binary file: its header counts 23317 triangles, and the file holds "
                     "46634 whole ones"},
        {"letter.igs",
         unrecognised("letter.igs", "its line 3 has \"X\" in column 73, where each line of an "
                                    "IGES file has the letter of its section (S, G, D, P or T): "
                                    "correct that column, or export the model again")},
        {"startless.igs",
         unrecognised("startless.igs",
                      "its first line has \"G\" in column 73, not the S and the 1 in column 80 "
                      "of the first line of the Start section: the lines of that section are "
                      "missing. Give the file its Start line (any text, S in column 73, 1 in "
                      "column 80), or export the model again")},
        // After "Bad VDA trailer", the line the file ends at and what to do.
        {"cut.vda", "The VDA-FS file ends at line "},
        // The archive reader's own reason, as a database file gets it.
        {"cut.hba", "The file \"" + (models / "cut.hba") +
                        "\" is an archive of this program that cannot be read: "},
        {"letter.raw", "The RAW file \"" + (models / "letter.raw") +
                           "\" cannot be read at line 2: a RAW file is a name line, then the "
                           "triangles of that name, nine numbers each."},
        {"unnamed.raw",
         "The RAW file \"" + (models / "unnamed.raw") + "\" cannot be read at line 1"},
        {"point.vda", "None of the 1 elements of the VDA-FS file \"" + (models / "point.vda") +
                          "\" could be read, so nothing was loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const SHostJob job(JobMacro(models / c.file, Rectangle(-60, -40, 60, 40), 1, 0.01));
        EXPECT_EQ(job.exitStatus, 1) << job.Context();
        const std::string failed = "\" (5153) failed: " + c.told;
        EXPECT_NE(job.err.find(failed), std::string::npos) << failed << "\n" << job.Context();
        if (c.told.rfind("No reader", 0) != 0) {
            EXPECT_EQ(job.err.find("No reader recognises"), std::string::npos) << job.Context();
        }
    }
}

// A file pass that fails fails the loader with the reader's message.
TEST_F(RasterJobInput, AVDAFileWithoutItsEndCardFailsTheLoad)
{
    CScratchFolder models;
    std::string arch = ReadWhole(kSource / "tests/data/vda/arch.vda");
    arch.resize(arch.rfind("VDAEND"));
    std::ofstream(models / "cut.vda", std::ios::binary) << arch;
    const SHostJob job(JobMacro(models / "cut.vda", Rectangle(-60, -40, 60, 40), 0.5, 0.01));
    EXPECT_EQ(job.exitStatus, 1) << job.Context();
    EXPECT_NE(job.err.find("Bad VDA trailer"), std::string::npos) << job.Context();
    EXPECT_NE(job.err.find("(5153) failed"), std::string::npos) << job.Context();
}

TEST_F(RasterJobInput, ARealMeshWithSliversMachinesAndPosts)
{
    fs::path carpet;
    ASSERT_TEST_MESH(carpet, "models/carpet2.stl");
    const SHostJob job(JobMacro(carpet, Rectangle(-6, -88, 158, 72), 2.5, 0.02));
    ASSERT_EQ(job.exitStatus, 0) << job.Context();
    EXPECT_EQ(job.canon.errors, "") << job.Context();
    EXPECT_GT(FeedMoves(job.canon.moves), 100u);
}
}  // namespace
