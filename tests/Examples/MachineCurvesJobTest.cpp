#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// examples/machine-curves.mco as a new user runs it: the pencil passes of a
// ball nose D10 over the example insert and the flat end mill D10 along its
// outline, outside and 10 mm down, linked and posted into one program. kavrel
// prints the passes of each plan as boundaries, then the NC file, which
// rs274 reads to the end.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SPoint
{
    double x = 0, y = 0, z = 0;
};

// A printed boundary: its length along points and arcs, whether it ends
// where it starts, and its lowest and highest z.
struct SPrintedBoundary
{
    double length = 0;
    bool closed = false;
    double zLow = 1e30, zHigh = -1e30;
};

double Distance(const SPoint& a, const SPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The boundaries kavrel printed: "point (x, y, z)" lines and "arc centre
// (x, y, z) radius r normal (..) from (..) to (..)" lines, counter-clockwise
// about a normal of +z.
std::vector<SPrintedBoundary> PrintedBoundaries(const std::string& out)
{
    std::vector<SPrintedBoundary> found;
    std::istringstream lines(out);
    std::string line;
    bool inside = false;
    SPoint first, last;
    bool any = false;
    const auto add = [&](const SPoint& p, double along) {
        SPrintedBoundary& b = found.back();
        b.length += any ? along : 0;
        if (!any)
            first = p;
        any = true;
        last = p;
        b.zLow = std::min(b.zLow, p.z);
        b.zHigh = std::max(b.zHigh, p.z);
    };
    while (std::getline(lines, line)) {
        if (line == "boundary") {
            found.emplace_back();
            inside = true;
            any = false;
            continue;
        }
        if (!inside)
            continue;
        if (line == "end of boundary") {
            found.back().closed = any && Distance(first, last) < 1e-3;
            inside = false;
            continue;
        }
        SPoint p, c, from, to, normal;
        double radius = 0;
        if (std::sscanf(line.c_str(), "  point (%lf, %lf, %lf)", &p.x, &p.y, &p.z) == 3) {
            add(p, Distance(last, p));
        } else if (std::sscanf(line.c_str(),
                               "  arc centre (%lf, %lf, %lf) radius %lf normal (%lf, %lf, %lf) "
                               "from (%lf, %lf, %lf) to (%lf, %lf, %lf)",
                               &c.x, &c.y, &c.z, &radius, &normal.x, &normal.y, &normal.z, &from.x,
                               &from.y, &from.z, &to.x, &to.y, &to.z) == 13) {
            if (!any)
                add(from, 0);
            double turn =
                std::atan2(to.y - c.y, to.x - c.x) - std::atan2(from.y - c.y, from.x - c.x);
            if (normal.z < 0)
                turn = -turn;
            if (turn <= 0)
                turn += 2 * M_PI;
            add(to, radius * turn);
        }
    }
    return found;
}

class MachineCurvesJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};
}  // namespace

TEST_F(MachineCurvesJob, PrintsThePencilAndProfilePassesAndPostsAProgramRS274Reads)
{
    const CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    const std::string command = "cd '" + root.string() +
                                "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                "XDG_STATE_HOME=\"$PWD/state\" '" +
                                HostProgram() +
                                "' examples/machine-curves.mco > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = ReadWhole(root / "out.txt");
    const std::string log = out + ReadWhole(root / "err.txt");
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << log;

    const std::vector<SPrintedBoundary> boundaries = PrintedBoundaries(out);
    ASSERT_EQ(boundaries.size(), 2u) << out;
    // The pencil: one closed chain round the pocket's floor at z = 20, its
    // 44 by 24 rectangle with the ball's 3 mm corners.
    const SPrintedBoundary& pencil = boundaries[0];
    EXPECT_TRUE(pencil.closed);
    EXPECT_NEAR(pencil.zLow, 20, 1e-3);
    EXPECT_NEAR(pencil.zHigh, 20, 1e-3);
    EXPECT_NEAR(pencil.length, 2 * (44 + 24) + 6 * M_PI, 0.5);
    // The profile: the 120 by 80 outline 5 mm outside, corners of radius 5.
    const SPrintedBoundary& profile = boundaries[1];
    EXPECT_TRUE(profile.closed);
    EXPECT_NEAR(profile.zLow, 10, 1e-3);
    EXPECT_NEAR(profile.zHigh, 10, 1e-3);
    EXPECT_NEAR(profile.length, 400 + 10 * M_PI, 0.01);

    const fs::path program = root / "curves.ngc";
    EXPECT_NE(out.find("NC file: " + program.string()), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(program)) << log;
    WriteRS274ToolTable(root / "tools.tbl", {{1, 10}, {4, 10}});
    const SInterpretedProgram played = InterpretProgram(program, root / "tools.tbl");
    EXPECT_EQ(played.errors, "");
    std::size_t feeds = 0;
    for (const SCanonMove& move : played.moves)
        feeds += move.kind != ECanonMoveKind::kTraverse;
    EXPECT_GT(feeds, 0u);

    // Brute force over the insert's mesh: the ball stays within the plan's
    // tolerance of the part, and the end mill, outside the block, grazes its
    // walls at most by the program's digits.
    const SPartCheckReport report =
        CheckPartProgram(program, kSource / "examples/parts/insert.stl",
                         {{4, {ECheckCutterShape::kBallNose, 5, -0.011}},
                          {1, {ECheckCutterShape::kFlatEnd, 5, -0.011}}});
    EXPECT_TRUE(report.Passed()) << report.Describe();
}

namespace {
// A plate with a wall standing beside a straight curve, on the side the end
// mill D10 machines it from: the tool runs along the wall's foot, and a lead
// arc that turned to that side at either end would cut into the wall.
std::vector<SPartTriangle> WallBesideCurve()
{
    std::vector<SPartTriangle> part = BoxPart({-30, -20, -5}, {30, 20, 0});
    const std::vector<SPartTriangle> wall = BoxPart({-30, 10, 0}, {30, 20, 10});
    part.insert(part.end(), wall.begin(), wall.end());
    return part;
}

std::string AlongCurveJob(const char* side, const std::string& linking)
{
    return R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory", "ProjectToolDatabase"],
               [s: Quoted("."), Quoted("examples/tools.tdb")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("wall.stl"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekOutline = BoundaryPlan(Create2DBoundary([r: -28, -18, 28, -18, 28, 18, -28, 18],
                                                     [i: 0, 1, 2, 3, 0], true), "Outline");
    entity ekLine = BoundaryPlan(Create2DBoundary([r: -15, 0, 15, 0], [i: 0, 1], false), "Line");
    entity ekCurves = Plan(5190, [s: "Geometry"], [e: ekLine], [s: ], [s: ]);
    stringList slNames = ToolParameters();
    slNames += [s: "MachineAlongCurveSide", "MachineAlongCurveDepth"];
    stringList slValues = FlatEndMillD10();
    slValues += [s: ")" +
           std::string(side) + R"(", "0"];
    entity ekAlong = Plan(5231, [s: "Curves", "Surfaces", "ConstraintBoundaries"],
                          [e: ekCurves, ekSurfaces, ekOutline], slNames, slValues);
    entity ekLinked = Plan(5232, [s: "MachiningPasses"], [e: ekAlong], )" +
           linking + R"();
    entity ekPost = CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
                               [s: "PostProcessorName", "FileName"],
                               [s: Quoted("G-code"), Quoted("./along.ngc")], false);
    return [e: ekAlong, ekPost];
}
)";
}
}  // namespace

// The leads of the end mill along the curve by the wall: the arcs that would
// turn into the wall are left out and the tool comes straight down onto the
// curve's ends and leaves them straight up, clear of the wall; from the
// open side the arcs are kept.
TEST_F(MachineCurvesJob, LeadsBesideAWallStayOutOfIt)
{
    constexpr const char* kHorizontal =
        "[s: \"HorizontalLeadInRadius\", \"HorizontalLeadOutRadius\"], [s: \"4\", \"4\"]";
    constexpr const char* kBoth = "[s: \"HorizontalLeadInRadius\", \"HorizontalLeadOutRadius\", "
                                  "\"LinkVerticalLeadInRadius\", \"LinkVerticalLeadOutRadius\"], "
                                  "[s: \"4\", \"4\", \"3\", \"3\"]";
    struct SCase
    {
        const char* side;  // 1: the wall's side of the curve, 2: the open side
        const char* linking;
        bool arcs;  // lead arcs kept
    };
    const SCase cases[] = {
        {"1", "[s: ], [s: ]", false}, {"1", kHorizontal, false}, {"1", kBoth, false},
        {"2", kHorizontal, true},     {"2", kBoth, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("side ") + c.side + ", " + c.linking);
        const SExampleJobRun run(
            kSource, AlongCurveJob(c.side, c.linking), "",
            [](const fs::path& root) { WritePartTriangles(root / "wall.stl", WallBesideCurve()); });
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        const fs::path root = run.folder.Path();
        const fs::path program = root / "along.ngc";
        ASSERT_TRUE(fs::exists(program)) << run.Context();
        const std::string text = ReadWhole(program);
        EXPECT_EQ(text.find("\nG3 ") != std::string::npos ||
                      text.find("\nG2 ") != std::string::npos,
                  c.arcs)
            << text;
        const SPartCheckReport report = CheckPartProgram(
            program, root / "wall.stl", {{1, {ECheckCutterShape::kFlatEnd, 5, -0.011}}});
        EXPECT_TRUE(report.Passed()) << report.Describe() << text;
    }
}
