#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Examples/ZLevelJobRun.h"
#include "Support/CanonMoves.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"
#include "Support/TestMeshes.h"

// Area clearance as a new user first runs it on a mesh: a flat end mill of
// the model's diagonal / 40, steps of half its diameter, a twentieth of it
// left, the tolerance the diagonal / 20,000, inside the model's outline
// grown by the diameter, linked with the Z-level linking's defaults and
// posted. The posted program is played back by rs274 and every feed and
// rapid of it checked against the triangles with the cutter grown by the
// stock it must leave.

namespace {
namespace fs = std::filesystem;

// The sizes of a roughing job on a model, as a user derives them from it.
struct SRoughingSizes
{
    double diameter;
    double tolerance;
    double stepdown;
    double thickness;
};

SRoughingSizes SizesOf(const SPartBox& box)
{
    const double d = box.Diagonal() / 40;
    return {d, box.Diagonal() / 20000, d / 2, d / 20};
}

// One roughing run: the model, its sizes (as a user rounds them, where
// given), an optional range of levels and the linking's own values.
struct SRoughingCase
{
    const char* name;
    fs::path model;
    std::optional<SRoughingSizes> sizes;              // none: derived from the model
    std::optional<std::pair<double, double>> levels;  // lo, hi
    JobValues linkValues;
    std::optional<std::array<double, 4>> outline{};  // none: the model's grown by the diameter
    std::optional<double> stepdown{};                // none: the sizes' own
};

// Runs the job and checks its program: rs274 reads it, it cuts, and neither
// a feed nor a rapid comes nearer the part than the stock less the
// tolerance and the program's last digit.
void ExpectRoughingClearOfThePart(const SRoughingCase& c)
{
    const std::vector<SPartTriangle> part = ReadPartTriangles(c.model);
    const SPartBox box = PartBoxOf(part);
    const SRoughingSizes s = c.sizes.value_or(SizesOf(box));
    SZLevelJob job;
    job.kind = 5173;
    job.linking = 5149;
    job.model = c.model;
    job.boundary[0] = box.low.x - s.diameter, job.boundary[1] = box.low.y - s.diameter;
    job.boundary[2] = box.high.x + s.diameter, job.boundary[3] = box.high.y + s.diameter;
    if (c.outline)
        std::copy(c.outline->begin(), c.outline->end(), job.boundary);
    UseFlatEndMill(job, s.diameter, 2 * (box.high.z - box.low.z) + s.diameter);
    job.step = c.stepdown.value_or(s.stepdown);
    job.levels = c.levels.has_value();
    if (c.levels)
        job.lo = c.levels->first, job.hi = c.levels->second;
    job.tolerance = job.surfaceTolerance = JobNumber(s.tolerance);
    // The plan machines to the job's tolerance, not to its default of a
    // third of the thickness: the check allows no more than that.
    job.values = {{"ToolThickness", JobNumber(s.thickness)},
                  {"StepMachTolerance", JobNumber(s.tolerance)},
                  {"SurfaceBoxWidth", "1"}};
    job.linkValues = c.linkValues;
    job.linkValues.emplace_back("SurfaceBoxWidth", "1");
    const SZLevelJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    ASSERT_TRUE(fs::exists(run.program)) << run.Context();
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{1, s.diameter}});
    const SInterpretedProgram played = InterpretProgram(run.program, table);
    ASSERT_EQ(played.errors, "");
    const CheckToolTable tools{
        {1, {ECheckCutterShape::kFlatEnd, s.diameter / 2, s.thickness - s.tolerance - 0.001}}};
    const SGougeReport gouges = CheckGouges(played.moves, part, tools);
    EXPECT_TRUE(gouges.Passed()) << gouges.Describe();
    EXPECT_GT(gouges.samples, 0u);
    const SGougeReport rapids = CheckRapids(played.moves, part, tools);
    EXPECT_TRUE(rapids.Passed()) << rapids.Describe();
}

void AddQuad(std::vector<SPartTriangle>& out, const SCheckPoint& a, const SCheckPoint& b,
             const SCheckPoint& c, const SCheckPoint& d)
{
    out.push_back({a, b, c});
    out.push_back({a, c, d});
}

// A closed box.
void AddBox(std::vector<SPartTriangle>& out, const SCheckPoint& lo, const SCheckPoint& hi)
{
    const auto p = [&](int i, int j, int k) {
        return SCheckPoint{i ? hi.x : lo.x, j ? hi.y : lo.y, k ? hi.z : lo.z};
    };
    AddQuad(out, p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0));
    AddQuad(out, p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1));
    AddQuad(out, p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1));
    AddQuad(out, p(1, 1, 0), p(0, 1, 0), p(0, 1, 1), p(1, 1, 1));
    AddQuad(out, p(0, 1, 0), p(0, 0, 0), p(0, 0, 1), p(0, 1, 1));
    AddQuad(out, p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1));
}

// A post standing on a face at z0: its wall and its top, no bottom.
void AddPost(std::vector<SPartTriangle>& out, double x, double y, double radius, double z0,
             double z1)
{
    constexpr int kSides = 96;
    const SCheckPoint top{x, y, z1};
    for (int i = 0; i < kSides; ++i) {
        const double a0 = 2 * std::numbers::pi * i / kSides;
        const double a1 = 2 * std::numbers::pi * (i + 1) / kSides;
        const SCheckPoint p0{x + radius * std::cos(a0), y + radius * std::sin(a0), z0};
        const SCheckPoint p1{x + radius * std::cos(a1), y + radius * std::sin(a1), z0};
        AddQuad(out, p0, p1, {p1.x, p1.y, z1}, {p0.x, p0.y, z1});
        out.push_back({top, {p0.x, p0.y, z1}, {p1.x, p1.y, z1}});
    }
}

// A plate 60 by 40 by 5 under z 0 with two posts of radius 6 and height 10
// at (+-12, 0).
std::vector<SPartTriangle> TwoPostsOnAPlate()
{
    std::vector<SPartTriangle> part;
    AddBox(part, {-30, -20, -5}, {30, 20, 0});
    AddPost(part, -12, 0, 6, 0, 10);
    AddPost(part, 12, 0, 6, 0, 10);
    return part;
}

class ZLevelRoughingLinksJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

// The shared meshes where roughing once cut through the part: a stay-down
// link judged inside the area of another level, a pocket loop of a level
// left untrimmed where the section below is smaller, and a rapid under the
// plate of sphere.stl.
TEST_F(ZLevelRoughingLinksJob, SharedMeshesRoughedClearOfThePart)
{
    fs::path sphere30, sphere2, sphere;
    ASSERT_TEST_MESH(sphere30, "models/30sphere.stl");
    ASSERT_TEST_MESH(sphere2, "models/sphere2.stl");
    ASSERT_TEST_MESH(sphere, "models/sphere.stl");
    const SRoughingCase cases[] = {
        {"stay-down link across the sphere of 30sphere",
         sphere30,
         SRoughingSizes{2.596, 0.0052, 1.298, 0.1298},
         std::pair{18.452802700805663, 24.942800900268551},
         {}},
        {"pass of the level above on sphere2",
         sphere2,
         SRoughingSizes{1, 0.002, 0.5, 0.05},
         std::pair{13.560699, 16.0607},
         {}},
        {"rapid under the plate of sphere", sphere, std::nullopt, std::nullopt, {}},
    };
    for (const SRoughingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRoughingClearOfThePart(c);
    }
}

// A plate of no thickness, 40 by 30 at z 5.
std::vector<SPartTriangle> Sheet()
{
    std::vector<SPartTriangle> part;
    AddQuad(part, {0, 0, 5}, {40, 0, 5}, {40, 30, 5}, {0, 30, 5});
    return part;
}

// Input a new user gets wrong: the job still ends in a program that rs274
// reads and that keeps clear of the part, or in a message.
TEST_F(ZLevelRoughingLinksJob, BadInputEndsCleanOrInAMessage)
{
    const CScratchFolder scratch;
    const fs::path sheet = fs::path(scratch.Path()) / "sheet.stl";
    WritePartTriangles(sheet, Sheet());
    // The sheet needs no mesh of the team's: it runs wherever sphere2 is missing.
    const STestMesh sphere2 = FindTestMesh("models/sphere2.stl");
    const fs::path model = sphere2.path.value_or(sheet);
    const SRoughingSizes small{1, 0.002, 0.5, 0.05};
    const SRoughingCase cases[] = {
        {"a sheet and nothing else", sheet, std::nullopt, std::nullopt, {}},
        {"outline beside the model",
         model,
         small,
         std::nullopt,
         {},
         std::array<double, 4>{100, 100, 120, 120}},
        {"levels above the model", model, small, std::pair{40.0, 50.0}, {}},
        {"stepdown past the model's height", model, small, std::nullopt, {}, std::nullopt, 100.0},
    };
    for (std::size_t i = 0; i < (sphere2.path ? std::size(cases) : 1); ++i) {
        SCOPED_TRACE(cases[i].name);
        ExpectRoughingClearOfThePart(cases[i]);
    }
    if (!sphere2.path)
        GTEST_SKIP() << sphere2.missing;
}

// Retract links that rise only above their ends would rapid through the
// post between them: the height they climb to clears the model under the
// whole link, in each style of retract.
TEST_F(ZLevelRoughingLinksJob, RetractLinksClearThePostsBetweenTheirEnds)
{
    const CScratchFolder scratch;
    const fs::path model = fs::path(scratch.Path()) / "two-posts.stl";
    WritePartTriangles(model, TwoPostsOnAPlate());
    for (const char* style : {"1", "2"}) {
        SCOPED_TRACE(std::string("LinkRetractStyle ") + style);
        ExpectRoughingClearOfThePart({"two posts",
                                      model,
                                      SRoughingSizes{1.841, 0.00368, 0.9205, 0.092},
                                      std::nullopt,
                                      {{"LinkRetractStyle", style}}});
    }
}
}  // namespace

namespace {
// A block 40 by 30 by 8 under z 0 with a pocket 4 wide and 24 long, 6 deep,
// its walls standing up all round: a helix of the roughing's entry that is
// wider than the pocket leaves for it cuts into its walls.
std::vector<SPartTriangle> NarrowPocket()
{
    std::vector<SPartTriangle> part;
    const double x = 20, y = 15, px = 12, py = 2, depth = -6;
    AddQuad(part, {-x, -y, 0}, {x, -y, 0}, {x, -py, 0}, {-x, -py, 0});
    AddQuad(part, {-x, py, 0}, {x, py, 0}, {x, y, 0}, {-x, y, 0});
    AddQuad(part, {-x, -py, 0}, {-px, -py, 0}, {-px, py, 0}, {-x, py, 0});
    AddQuad(part, {px, -py, 0}, {x, -py, 0}, {x, py, 0}, {px, py, 0});
    AddQuad(part, {-px, -py, depth}, {px, -py, depth}, {px, py, depth}, {-px, py, depth});
    AddQuad(part, {-px, -py, 0}, {-px, -py, depth}, {px, -py, depth}, {px, -py, 0});
    AddQuad(part, {px, py, 0}, {px, py, depth}, {-px, py, depth}, {-px, py, 0});
    AddQuad(part, {-px, py, 0}, {-px, py, depth}, {-px, -py, depth}, {-px, -py, 0});
    AddQuad(part, {px, -py, 0}, {px, -py, depth}, {px, py, depth}, {px, py, 0});
    AddQuad(part, {-x, -y, -8}, {-x, y, -8}, {x, y, -8}, {x, -y, -8});
    return part;
}
}  // namespace

// The end mill D2 enters the pocket by helices that fit it, from one well
// within the 1.8 mm its centre has across the pocket to ones wider than
// the pocket itself, which must give way to another entry.
TEST_F(ZLevelRoughingLinksJob, HelixEntriesIntoANarrowPocketStayInIt)
{
    const CScratchFolder scratch;
    const fs::path model = fs::path(scratch.Path()) / "narrow-pocket.stl";
    WritePartTriangles(model, NarrowPocket());
    const char* const diameters[] = {"1", "1.5", "1.9", "3", "6"};
    for (const char* diameter : diameters) {
        SCOPED_TRACE(std::string("HelixDiameter ") + diameter);
        ExpectRoughingClearOfThePart({"narrow pocket",
                                      model,
                                      SRoughingSizes{2, 0.0025, 1, 0.1},
                                      std::nullopt,
                                      {{"HelixDiameter", diameter}},
                                      std::array<double, 4>{-11.5, -1.5, 11.5, 1.5}});
    }
}
