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
                                "XDG_STATE_HOME=state '" +
                                KAVREL_HOST_PROGRAM +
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
