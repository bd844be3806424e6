#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/DocumentedCommands.h"
#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/StockCheck.h"

// The README's main job: kavrel runs examples/machine-part.mco on the
// example insert, and the NC program it writes is read back by LinuxCNC's
// interpreter. The same job over the STL part machines the same.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr double kClose = 0.001;
const double kHoles[4][2] = {{50, 30}, {-50, 30}, {-50, -30}, {50, -30}};
// The D8 drill's 118 degree point is 2.4 mm long: it goes that far below the
// bottom of a through hole.
constexpr double kDrillPoint = 2.4;

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of kavrel in a folder of its own, beside a link to examples/, with
// settings that register the example post as "G-code".
struct SJobRun
{
    SJobRun(const std::string& macro, const std::string& tapeName)
    {
        const fs::path root = folder.Path();
        PrepareExampleJobFolder(root, kSource);
        std::ofstream(root / "tools.tbl") << "T1 P1 D10 Z0 ;\nT2 P2 D6 Z0 ;\nT3 P3 D8 Z0 ;\n";
        const std::string command =
            "cd '" + root.string() + "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp " +
            "XDG_STATE_HOME=\"$PWD/state\" KAVREL_LOG_STDERR=1 '" + HostProgram() + "' " + macro +
            " --summary > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(root / "out.txt");
        err = ReadWhole(root / "err.txt");
        tape = root / tapeName;
        program = ReadWhole(tape);
        interpreted = RS274Available();
        if (interpreted && fs::exists(tape)) {
            canon = InterpretProgram(tape, root / "tools.tbl");
            moves = canon.moves;
        }
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
    fs::path tape;
    std::string program;
    bool interpreted = false;
    SInterpretedProgram canon;
    std::vector<SCanonMove> moves;
};

// Each run is made once, when a test first asks for it: it takes seconds.
class MachinePartJob : public ::testing::Test
{
protected:
    static const SJobRun& Iges()
    {
        static const SJobRun run("examples/machine-part.mco", "part.ngc");
        return run;
    }
    static const SJobRun& Stl()
    {
        static const SJobRun run("examples/machine-part-stl.mco", "part-stl.ngc");
        return run;
    }
    void SetUp() override
    {
        if (!Iges().interpreted)
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

// The first point, every 0.1 mm along a straight move, that the test finds
// wrong, as "line L at (x, y, z)"; empty when there is none.
template <class TWrong> std::string FirstWrongSample(const SCanonMove& m, TWrong wrong)
{
    const int steps = std::max(1, static_cast<int>(std::ceil(MoveLength(m) / 0.1)));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double x = m.start.x + t * (m.end.x - m.start.x);
        const double y = m.start.y + t * (m.end.y - m.start.y);
        const double z = m.start.z + t * (m.end.z - m.start.z);
        if (wrong(x, y, z))
            return "line " + std::to_string(m.line) + " at (" + std::to_string(x) + ", " +
                   std::to_string(y) + ", " + std::to_string(z) + ")";
    }
    return {};
}

struct SSummary
{
    int tool = 0;
    long moves = 0;
    double cutting = 0, rapid = 0;
};

// The summary lines kavrel printed, each with the time it gives.
std::vector<SSummary> Summaries(const std::string& out)
{
    std::vector<SSummary> found;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        SSummary s;
        double diameter = 0, corner = 0;
        int hours = 0, minutes = 0, seconds = 0, end = 0;
        const int read = std::sscanf(line.c_str(),
                                     "summary: tool %d (diameter %lf, corner radius %lf), %ld "
                                     "moves, cutting %lf mm, rapid %lf mm, %d:%d:%d at the "
                                     "programmed feed rates%n",
                                     &s.tool, &diameter, &corner, &s.moves, &s.cutting, &s.rapid,
                                     &hours, &minutes, &seconds, &end);
        if (read == 9 && static_cast<std::size_t>(end) == line.size())
            found.push_back(s);
    }
    return found;
}

// The cycle blocks of the program: X, Y and Z of each G85 or G83.
struct SCycle
{
    std::string code;
    double x = 0, y = 0, z = 0;
};

std::vector<SCycle> Cycles(const std::string& program)
{
    std::vector<SCycle> cycles;
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line)) {
        SCycle c;
        int code = 0;
        if (std::sscanf(line.c_str(), "G%d X%lf Y%lf Z%lf", &code, &c.x, &c.y, &c.z) == 4 &&
            (code == 85 || code == 83)) {
            c.code = "G" + std::to_string(code);
            cycles.push_back(c);
        }
    }
    return cycles;
}

// The triangles of the part's binary STL, filed by a uniform XY grid, and
// the highest point of them over a disc.
struct SPartHeights
{
    struct STriangle
    {
        double p[3][3];
    };
    static constexpr double kCell = 2;
    static constexpr double kLow = -70;
    static constexpr int kCells = 70;  // 140 mm square from kLow

    explicit SPartHeights(const fs::path& path)
    {
        const std::string bytes = ReadWhole(path);
        if (bytes.size() < 84)
            return;
        std::uint32_t count = 0;
        std::memcpy(&count, bytes.data() + 80, 4);
        if (bytes.size() < 84 + 50ull * count)
            return;
        cells.resize(kCells * kCells);
        for (std::uint32_t i = 0; i < count; ++i) {
            STriangle t{};
            for (int v = 0; v < 3; ++v)
                for (int c = 0; c < 3; ++c) {
                    float f = 0;
                    std::memcpy(&f, bytes.data() + 84 + 50 * i + 12 + 12 * v + 4 * c, 4);
                    t.p[v][c] = f;
                }
            triangles.push_back(t);
            const auto [x0, x1] = std::minmax({t.p[0][0], t.p[1][0], t.p[2][0]});
            const auto [y0, y1] = std::minmax({t.p[0][1], t.p[1][1], t.p[2][1]});
            for (int cx = Cell(x0); cx <= Cell(x1); ++cx)
                for (int cy = Cell(y0); cy <= Cell(y1); ++cy)
                    cells[cx * kCells + cy].push_back(i);
        }
    }

    static int Cell(double v)
    {
        return std::clamp(static_cast<int>(std::floor((v - kLow) / kCell)), 0, kCells - 1);
    }

    // The highest z of the triangle over the disc about (x, y): a linear
    // function over their convex meeting is highest at one of its corners,
    // the vertices inside the disc and the crossings of the edges with the
    // circle, or on the circle where the plane rises most.
    static double Highest(const STriangle& t, double x, double y, double r)
    {
        double best = -1e9;
        auto inside = [&](double px, double py) { return std::hypot(px - x, py - y) <= r; };
        for (int v = 0; v < 3; ++v) {
            const double* a = t.p[v];
            const double* b = t.p[(v + 1) % 3];
            if (inside(a[0], a[1]))
                best = std::max(best, a[2]);
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double fx = a[0] - x, fy = a[1] - y;
            const double qa = dx * dx + dy * dy;
            if (qa == 0)
                continue;
            const double qb = 2 * (fx * dx + fy * dy);
            const double qc = fx * fx + fy * fy - r * r;
            const double disc = qb * qb - 4 * qa * qc;
            if (disc < 0)
                continue;
            for (const double sign : {-1.0, 1.0}) {
                const double u = (-qb + sign * std::sqrt(disc)) / (2 * qa);
                if (u >= 0 && u <= 1)
                    best = std::max(best, a[2] + u * (b[2] - a[2]));
            }
        }
        // The plane z = a + gx x + gy y, when the triangle is not upright.
        const double* p0 = t.p[0];
        const double ux = t.p[1][0] - p0[0], uy = t.p[1][1] - p0[1], uz = t.p[1][2] - p0[2];
        const double vx = t.p[2][0] - p0[0], vy = t.p[2][1] - p0[1], vz = t.p[2][2] - p0[2];
        const double det = ux * vy - uy * vx;
        if (std::abs(det) > 1e-12) {
            const double gx = (uz * vy - vz * uy) / det;
            const double gy = (ux * vz - vx * uz) / det;
            const double g = std::hypot(gx, gy);
            const double px = g > 0 ? x + r * gx / g : x;
            const double py = g > 0 ? y + r * gy / g : y;
            // Barycentric coordinates of (px, py).
            const double s = ((px - p0[0]) * vy - (py - p0[1]) * vx) / det;
            const double w = (ux * (py - p0[1]) - uy * (px - p0[0])) / det;
            if (s >= 0 && w >= 0 && s + w <= 1)
                best = std::max(best, p0[2] + s * uz + w * vz);
        }
        return best;
    }

    double HighestUnder(double x, double y, double r) const
    {
        double best = -1e9;
        std::vector<bool> seen(triangles.size());
        for (int cx = Cell(x - r); cx <= Cell(x + r); ++cx)
            for (int cy = Cell(y - r); cy <= Cell(y + r); ++cy)
                for (const std::uint32_t i : cells[cx * kCells + cy]) {
                    if (seen[i])
                        continue;
                    seen[i] = true;
                    best = std::max(best, Highest(triangles[i], x, y, r));
                }
        return best;
    }

    std::vector<STriangle> triangles;
    std::vector<std::vector<std::uint32_t>> cells;
};
}  // namespace

TEST_F(MachinePartJob, WritesAnNCProgramThatTheInterpreterReadsToItsEnd)
{
    const SJobRun& run = Iges();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    ASSERT_TRUE(fs::exists(run.tape)) << run.Context();
    EXPECT_EQ(run.canon.errors, "");
    EXPECT_NE(run.canon.output.find("PROGRAM_END()"), std::string::npos);
    EXPECT_NE(run.out.find("NC file: " + fs::weakly_canonical(run.tape).string()),
              std::string::npos)
        << run.Context();

    // Roughing and semi-finishing with the end mill, finishing with the ball
    // nose, drilling with the drill; what kavrel sums up of each tool's
    // toolpaths is what the interpreter cuts with it.
    const std::vector<SSummary> summaries = Summaries(run.out);
    ASSERT_EQ(summaries.size(), 4u) << run.Context();
    const std::vector<int> order = {1, 1, 2, 3};
    std::map<int, double> cut, summed;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        EXPECT_EQ(summaries[i].tool, order[i]) << i;
        EXPECT_GT(summaries[i].moves, 0) << i;
        EXPECT_GT(summaries[i].cutting, 0) << i;
        summed[summaries[i].tool] += summaries[i].cutting;
    }
    for (const SCanonMove& m : run.moves)
        if (m.kind != ECanonMoveKind::kTraverse)
            cut[m.tool] += MoveLength(m);
    for (const int tool : {1, 2}) {
        SCOPED_TRACE(tool);
        EXPECT_NEAR(cut[tool], summed[tool], 0.005 * summed[tool] + 1);
    }
}

// The README's quick start: what it says the job prints and how the program
// it writes begins, the day aside.
TEST_F(MachinePartJob, PrintsWhatTheReadmeShows)
{
    const SJobRun& run = Iges();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    for (const std::string& mismatch : DocumentedOutputMismatches(
             kSource, "build/release/kavrel examples/machine-part.mco --summary", run.out,
             run.folder.Path()))
        ADD_FAILURE() << mismatch;
    std::vector<std::string> head = DocumentedBlock(kSource / "README.md", "(Program: part.ngc)");
    ASSERT_GT(head.size(), 5u);
    std::istringstream lines(run.program);
    std::string line;
    for (std::string& documented : head) {
        ASSERT_TRUE(std::getline(lines, line));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("(Date: ", 0) == 0 && documented.rfind("(Date: ", 0) == 0)
            continue;
        EXPECT_EQ(line, documented);
    }
}

TEST_F(MachinePartJob, DrillsTheFourHolesWithCyclesAtTheirCentres)
{
    const SJobRun& run = Iges();
    const std::vector<SCycle> cycles = Cycles(run.program);
    ASSERT_EQ(cycles.size(), 4u) << run.program.substr(0, 2000);
    for (const auto& hole : kHoles) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<double>{hole[0], hole[1]}));
        const auto cycle = std::find_if(cycles.begin(), cycles.end(), [&](const SCycle& c) {
            return std::abs(c.x - hole[0]) < kClose && std::abs(c.y - hole[1]) < kClose;
        });
        ASSERT_NE(cycle, cycles.end());
        // Through the block: its point all through the bottom.
        EXPECT_NEAR(cycle->z, -kDrillPoint, kClose) << cycle->code;
        // The interpreter expands the cycle into a feed down to that depth.
        const bool fed = std::any_of(run.moves.begin(), run.moves.end(), [&](const SCanonMove& m) {
            return m.kind == ECanonMoveKind::kFeed && std::abs(m.end.x - hole[0]) < kClose &&
                   std::abs(m.end.y - hole[1]) < kClose && std::abs(m.end.z - cycle->z) < kClose;
        });
        EXPECT_TRUE(fed);
    }
}

// No rapid comes down onto the part: at every 0.1 mm of a rapid the tip of
// its cutter stands above the highest point of the part's STL under the
// cutter's disc (enough for flat and ball cutters, whose tip is their
// lowest point), but for retracts straight up from a cut or a hole. The
// program's first rapid comes from wherever the machine stands, which the
// interpreter takes for the origin: it is left out.
TEST_F(MachinePartJob, RapidsStayAboveThePart)
{
    const SJobRun& run = Iges();
    ASSERT_GT(run.moves.size(), 1u);
    const SPartHeights part(kSource / "examples/parts/insert.stl");
    ASSERT_GT(part.triangles.size(), 1000u);
    // The pocket floor, the top beside it, and the pocket's wall under a
    // disc that reaches over it.
    EXPECT_NEAR(part.HighestUnder(0, 0, 5), 20, 0.01);
    EXPECT_GT(part.HighestUnder(-45, 0, 0.1), 34.7);
    EXPECT_LT(part.HighestUnder(-45, 0, 0.1), 39.4);
    EXPECT_GT(part.HighestUnder(-27, 0, 5), 34.7);
    const std::map<int, double> radius = {{1, 5}, {2, 3}, {3, 4}};
    int low = 0;
    std::string first;
    for (std::size_t k = 1; k < run.moves.size(); ++k) {
        const SCanonMove& m = run.moves[k];
        if (m.kind != ECanonMoveKind::kTraverse)
            continue;
        if (m.end.x == m.start.x && m.end.y == m.start.y && m.end.z >= m.start.z)
            continue;
        ASSERT_EQ(radius.count(m.tool), 1u) << m.tool;
        const double r = radius.at(m.tool);
        double under = 0;
        const std::string wrong = FirstWrongSample(m, [&](double x, double y, double z) {
            under = part.HighestUnder(x, y, r);
            return z <= under;
        });
        if (!wrong.empty() && low++ == 0)
            first = wrong + ", part at " + std::to_string(under);
    }
    EXPECT_EQ(low, 0) << "first: " << first;
}

// Rapids cross the part only at the safe height: every rapid that moves
// sideways over the block's outline stays at least the links' clearance
// (2 mm) above the highest point of the part. Rapids straight down onto a
// cut are the plunges, which the test above keeps off the part.
TEST_F(MachinePartJob, RapidsCrossThePartAtTheSafeHeight)
{
    const SJobRun& run = Iges();
    ASSERT_GT(run.moves.size(), 1u);
    const SPartHeights part(kSource / "examples/parts/insert.stl");
    ASSERT_GT(part.triangles.size(), 1000u);
    double top = -1e9;
    for (const SPartHeights::STriangle& t : part.triangles)
        for (const auto& p : t.p)
            top = std::max(top, p[2]);
    const double safe = top + 2;
    int sideways = 0, low = 0;
    std::string first;
    for (std::size_t k = 1; k < run.moves.size(); ++k) {
        const SCanonMove& m = run.moves[k];
        if (m.kind != ECanonMoveKind::kTraverse || (m.end.x == m.start.x && m.end.y == m.start.y))
            continue;
        ++sideways;
        const std::string wrong = FirstWrongSample(m, [&](double x, double y, double z) {
            return std::abs(x) <= 60 && std::abs(y) <= 40 && z < safe - kClose;
        });
        if (!wrong.empty() && low++ == 0)
            first = wrong;
    }
    EXPECT_GT(sideways, 3);
    EXPECT_EQ(low, 0) << "safe height " << safe << ", first: " << first;
}

TEST_F(MachinePartJob, TheSTLPartIsMachinedTheSameWithinTheTolerance)
{
    const SJobRun& stl = Stl();
    ASSERT_EQ(stl.exitStatus, 0) << stl.Context();
    EXPECT_EQ(stl.canon.errors, "");
    const std::vector<SSummary> iges = Summaries(Iges().out);
    const std::vector<SSummary> mesh = Summaries(stl.out);
    ASSERT_EQ(iges.size(), 4u);
    // A mesh has no hole walls to detect: the job drills nothing on it.
    ASSERT_EQ(mesh.size(), 3u) << stl.Context();
    for (std::size_t i = 0; i < mesh.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mesh[i].tool, iges[i].tool);
        // Arcs fit the faceted walls in other places: the moves differ more
        // than the lengths.
        EXPECT_NEAR(mesh[i].moves, iges[i].moves, 0.1 * iges[i].moves);
        EXPECT_NEAR(mesh[i].cutting, iges[i].cutting, 0.01 * iges[i].cutting);
    }
    // Every cut reaches as deep and as far on both models.
    for (const int tool : {1, 2}) {
        SCOPED_TRACE(tool);
        auto extent = [&](const SJobRun& run) {
            std::vector<double> box = {1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
            for (const SCanonMove& m : run.moves)
                if (m.tool == tool && m.kind != ECanonMoveKind::kTraverse) {
                    box[0] = std::min(box[0], m.end.x);
                    box[1] = std::min(box[1], m.end.y);
                    box[2] = std::min(box[2], m.end.z);
                    box[3] = std::max(box[3], m.end.x);
                    box[4] = std::max(box[4], m.end.y);
                    box[5] = std::max(box[5], m.end.z);
                }
            return box;
        };
        const std::vector<double> a = extent(Iges());
        const std::vector<double> b = extent(stl);
        for (std::size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], b[k], 0.02) << k;
    }
}

// The sequence number rs274 gave the comment that opens each toolpath of
// the program ("Toolpath: " and its label), by the label.
std::map<std::string, int> ToolpathComments(const std::string& output)
{
    std::map<std::string, int> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        int number = 0;
        char text[256] = {};
        if (std::sscanf(line.c_str(), "%d N..... COMMENT(\"Toolpath: %255[^\"]\")", &number,
                        text) == 2)
            found.emplace(text, number);
    }
    return found;
}

// The cutters against every triangle of the part within their reach, every
// 0.1 mm of every cut: the roughing end mill keeps its 0.5 mm stock within
// the machining tolerance, and the finishing ball nose, the same end mill
// semi-finishing the pocket and the drill cut no deeper into the part than
// the tolerances of the machining, the tessellation and the STL together.
constexpr int kSemiFinishing = 11;  // the end mill, once it semi-finishes
const CheckToolTable kJobTools = {
    {1, {ECheckCutterShape::kFlatEnd, 5, 0.486}},
    {2, {ECheckCutterShape::kBallNose, 3, -0.014}},
    {3, {ECheckCutterShape::kFlatEnd, 4, -0.014}},
    {kSemiFinishing, {ECheckCutterShape::kFlatEnd, 5, -0.014}},
};

TEST_F(MachinePartJob, CutsNoGouge)
{
    const SJobRun& run = Iges();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    // The end mill's moves from the semi-finishing's comment to the
    // finishing's are checked as the semi-finishing's.
    const std::map<std::string, int> comments = ToolpathComments(run.canon.output);
    ASSERT_EQ(comments.count("Semi-finishing the pocket"), 1u) << run.program.substr(0, 2000);
    ASSERT_EQ(comments.count("Finishing"), 1u);
    const int from = comments.at("Semi-finishing the pocket"), to = comments.at("Finishing");
    std::vector<SCanonMove> moves = run.moves;
    std::size_t semiFinishing = 0;
    for (SCanonMove& m : moves)
        if (m.line > from && m.line < to && m.tool == 1) {
            m.tool = kSemiFinishing;
            ++semiFinishing;
        }
    EXPECT_GT(semiFinishing, 100u);
    const SGougeReport gouges = CheckGouges(moves, part, kJobTools);
    EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
    EXPECT_GT(gouges.samples, 10000u);
}

// The finishing passes leave no more than the ideal scallop of their
// stepover over the top.
TEST_F(MachinePartJob, LeavesNoMoreThanTheScallop)
{
    const SJobRun& run = Iges();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    SScallopOptions scallops;
    scallops.tool = 2;
    scallops.stepover = 0.5;
    scallops.tolerance = 0.014;
    scallops.lowestSurface = 30;
    const SScallopReport coverage = CheckScallops(run.moves, part, kJobTools, scallops);
    EXPECT_TRUE(coverage.Passed()) << coverage.Describe();
}

// The program followed through the stock it cuts, as the machine meets it:
// the 120 x 80 mm block 39.3 mm high, the holes solid until the drill comes.
// The tools as examples/tools.tdb gives them: the end mill without a holder
// there (a cylinder of 2.5 diameters on its flutes' top), the ball nose on
// a D6 neck in a D20 holder 40 mm above its tip. The drill's flutes are its
// body length. The finishing ball takes on no more than the roughing's
// steps and stock leave it.
const SStockBlock kJobBlock{-60, -40, 60, 40, 0, 39.3, 0.25};

StockToolTable JobStockTools()
{
    StockToolTable tools = {
        {1, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 5, 25)},
        {2, DefaultHolderTool(ECheckCutterShape::kBallNose, 3, 25)},
        {3, DefaultHolderTool(ECheckCutterShape::kFlatEnd, 4, 50)},
    };
    tools[2].holderRadius = 10;
    tools[2].holderHeight = 40;
    tools[2].maxEngagement = 3;
    return tools;
}

TEST_F(MachinePartJob, CutsTheStockWithinTheToolsReach)
{
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    for (const SJobRun* run : {&Iges(), &Stl()}) {
        SCOPED_TRACE(run->tape.filename().string());
        ASSERT_EQ(run->exitStatus, 0) << run->Context();
        // The ball's flutes reach past the pocket's walls: the finishing
        // does not warn that it cuts above them.
        EXPECT_EQ(run->err.find("past the flute length"), std::string::npos) << run->Context();
        ASSERT_GT(run->moves.size(), 1u);
        // The first move comes from rs274's origin, where the machine does
        // not stand.
        const SStockReport report = CheckStock(run->moves, kJobBlock, JobStockTools(), part, 1);
        EXPECT_TRUE(report.Passed()) << report.Describe();
        EXPECT_GT(report.samples, 100000u);
        // Each tool did cut.
        EXPECT_GT(report.deepestEngagement.at(1), 1);
        EXPECT_GT(report.deepestEngagement.at(2), 0.1);
    }
}

// The lowest the cutter's tip comes down at (x, y) before it meets the
// part: the part's triangles within its reach, by bisection on the tip's
// height between a touching and a free one.
double DropHeight(const SCheckCutter& cutter, double x, double y,
                  const std::vector<SPartTriangle>& part)
{
    constexpr double kDropResolution = 1e-4;  // mm, rs274's last printed digit
    std::vector<SPartTriangle> near;
    const double reach = cutter.radius + kClose;
    for (const SPartTriangle& t : part)
        if (std::min({t.a.x, t.b.x, t.c.x}) <= x + reach &&
            std::max({t.a.x, t.b.x, t.c.x}) >= x - reach &&
            std::min({t.a.y, t.b.y, t.c.y}) <= y + reach &&
            std::max({t.a.y, t.b.y, t.c.y}) >= y - reach)
            near.push_back(t);
    const auto free = [&](double z) {
        for (const SPartTriangle& t : near)
            if (CutterTriangleDistance(cutter, {x, y, z}, t) < 0)
                return false;
        return true;
    };
    double low = -100, high = 100;
    if (free(low))
        return low;
    while (high - low > kDropResolution) {
        const double mid = (low + high) / 2;
        (free(mid) ? high : low) = mid;
    }
    return high;
}

// Every rapid that comes down to a cut stops clear of the stock its plan
// knows: the links' clearance (2 mm) above where the cutter stands on the
// part, plus the stock the toolpath leaves (0.5 mm for the roughing, none
// for the finishing). The tool feeds the rest of the way at its plunge
// rate. The finishing's first rapid down is among them: it once ended in
// the roughing's stock at the block's edge.
TEST_F(MachinePartJob, RapidsStopAboveTheStockThePlanKnows)
{
    const SJobRun& run = Iges();
    ASSERT_GT(run.moves.size(), 1u);
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    struct STool
    {
        SCheckCutter cutter;
        double stock;
        double plunge;  // mm/min, the tool's ramp-down feed
    };
    const std::map<int, STool> tools = {
        {1, {{ECheckCutterShape::kFlatEnd, 5, 0}, 0.5, 300}},
        {2, {{ECheckCutterShape::kBallNose, 3, 0}, 0, 400}},
    };
    constexpr double kLinkClearance = 2;
    int descents = 0, low = 0, fed = 0;
    bool finishingStart = false;
    std::string first;
    for (std::size_t k = 1; k + 1 < run.moves.size(); ++k) {
        const SCanonMove& m = run.moves[k];
        const SCanonMove& next = run.moves[k + 1];
        if (m.kind != ECanonMoveKind::kTraverse || next.kind == ECanonMoveKind::kTraverse ||
            m.end.z >= m.start.z || m.end.x != m.start.x || m.end.y != m.start.y ||
            tools.count(m.tool) == 0)
            continue;
        ++descents;
        const STool& tool = tools.at(m.tool);
        const double drop = DropHeight(tool.cutter, m.end.x, m.end.y, part);
        if (m.end.z < drop + kLinkClearance + tool.stock - kClose && low++ == 0)
            first = "line " + std::to_string(m.line) + " ends " + std::to_string(m.end.z - drop) +
                    " above the part";
        if (m.tool == 2 && !finishingStart) {
            finishingStart = true;
            EXPECT_GE(m.end.z, drop + kLinkClearance - kClose) << "the finishing's first";
        }
        // The descent goes on at the plunge rate.
        if (next.kind == ECanonMoveKind::kFeed && next.end.x == m.end.x && next.end.y == m.end.y &&
            next.end.z < m.end.z && next.feed == tool.plunge)
            ++fed;
    }
    EXPECT_TRUE(finishingStart);
    EXPECT_GT(descents, 10);
    EXPECT_EQ(low, 0) << first;
    EXPECT_GT(fed, 0);
}

// No rapid of any tool comes within 0.01 mm of the part, grown by the stock
// the roughing leaves, not even straight up from the end of a cut along a
// wall or out of a drilled hole, and every approach stops above the cut and
// feeds in: the IGES job and its STL twin.
TEST_F(MachinePartJob, NoRapidComesNearThePartAndEveryApproachFeedsIn)
{
    const std::vector<SPartTriangle> part =
        ReadPartTriangles(kSource / "examples/parts/insert.stl");
    CheckToolTable tools = kJobTools;
    tools.at(1).stock = 0.5;
    for (const SJobRun* run : {&Iges(), &Stl()}) {
        SCOPED_TRACE(run->tape.filename().string());
        ASSERT_EQ(run->exitStatus, 0) << run->Context();
        ASSERT_GT(run->moves.size(), 1u);
        const SGougeReport rapids = CheckRapids(run->moves, part, tools);
        EXPECT_TRUE(rapids.Passed()) << rapids.Describe();
        EXPECT_GT(rapids.samples, 100u);
    }
}

// The program's head as a machinist reads it: what it is, when it was
// written and which tools it needs, the modes, the first tool with its
// length offset and spindle start, and the first moves with feeds only where
// they change. The date is the day of the run.
TEST_F(MachinePartJob, WritesTheProgramHeadOfTheGolden)
{
    const SJobRun& run = Iges();
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    std::istringstream lines(run.program);
    std::string head, line;
    // Compared line by line: the tape file ends its lines in CR LF.
    for (int i = 0; i < 20 && std::getline(lines, line); ++i) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("(Date: ", 0) == 0)
            line = "(Date: DATE)";
        head += line + "\n";
    }
    EXPECT_EQ(head, ReadWhole(kSource / "tests/data/examples/part-head.ngc"));
    EXPECT_NE(run.program.find("(Date: "), std::string::npos);
    // The end: the retract, spindle and coolant off there, then the
    // program's end.
    EXPECT_NE(run.program.find("G53 G0 Z0\r\nM5\r\nM9\r\nM30\r\n"), std::string::npos);
}

// The tool changes each apply the tool's length offset and start the
// spindle once; no feed word repeats the feed in force.
TEST_F(MachinePartJob, WritesEachToolsOffsetAndFeedsOnlyWhereTheyChange)
{
    const SJobRun& run = Iges();
    std::istringstream lines(run.program);
    std::string line, previous, feed;
    int changes = 0, repeated = 0, longRates = 0, tool = 0;
    std::string firstRepeat;
    bool afterChange = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (std::sscanf(line.c_str(), "T%d M6", &tool) == 1) {
            ++changes;
            afterChange = true;
            feed.clear();
        } else if (afterChange) {
            EXPECT_EQ(line, "G43 H" + std::to_string(tool)) << previous;
            afterChange = false;
        }
        const std::size_t f = line.find(" F");
        if (f != std::string::npos) {
            const std::string word = line.substr(f + 2, line.find(' ', f + 2) - f - 2);
            if (word == feed && repeated++ == 0)
                firstRepeat = line;
            feed = word;
            // One decimal at most, none where it is 0.
            const std::size_t point = word.find('.');
            if (point != std::string::npos && (word.size() - point != 2 || word.back() == '0'))
                ++longRates;
        }
        previous = line;
    }
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(repeated, 0) << firstRepeat;
    EXPECT_EQ(longRates, 0);
}
