#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// Finishing plans on shapes drawn in code as a new user would meet them in
// real parts: each shape is written as the STL file the user loads, the
// plan runs through kavrel with a ball of the model's diagonal / 40 (or its
// half) and the tolerance of the diagonal / 20,000 over the model's outline
// grown by the ball, is linked by its kind's linking plan and posted, and
// the posted program is played back by rs274 and checked against the
// triangles by brute force.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
// What the posted program adds to the tolerance: rs274 reads coordinates to
// 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;

std::string Number(double v)
{
    std::ostringstream text;
    text << std::setprecision(10) << v;
    return text.str();
}

// A plan of the kind over a shape, sized by its diagonal, and the plan's
// own values beside the tool and the tolerance.
struct SShapeJob
{
    std::vector<SPartTriangle> triangles;
    int kind;
    int linking;
    double ballOfDiagonal = 1;  // the ball's diameter over the diagonal / 40
    std::vector<std::pair<std::string, std::string>> values;
    bool drive = false;  // the outline drives the passes too
    std::vector<std::pair<std::string, std::string>> linkValues = {};
    std::string fluteLength = "60";
};

// The model's size: its box, diagonal, ball and tolerance.
struct SJobSizes
{
    explicit SJobSizes(const SShapeJob& job)
    {
        const SPartBox box = PartBoxOf(job.triangles);
        diagonal = box.Diagonal();
        const double d = diagonal / 40;
        ball = d * job.ballOfDiagonal;
        tolerance = diagonal / 20000;
        outline[0] = box.low.x - d, outline[1] = box.low.y - d;
        outline[2] = box.high.x + d, outline[3] = box.high.y + d;
    }
    double diagonal, ball, tolerance;
    double outline[4];
};

// The job's macro: the shape loaded, the plan over it with the ball and the
// tolerance of its size, linked and posted to job.ngc.
std::string JobMacro(const SShapeJob& job, const SJobSizes& sizes)
{
    const double* o = sizes.outline;
    std::string names, values, linkNames, linkValues;
    for (const auto& [name, value] : job.values) {
        names += ", \"" + name + "\"";
        values += ", \"" + value + "\"";
    }
    for (const auto& [name, value] : job.linkValues) {
        linkNames += (linkNames.empty() ? "\"" : ", \"") + name + "\"";
        linkValues += (linkValues.empty() ? "\"" : ", \"") + value + "\"";
    }
    const std::string inputs = job.drive ? "[s: \"Surfaces\", \"ConstraintBoundaries\", "
                                           "\"DriveBoundaries\"], [e: ekSurfaces, ekOutline, "
                                           "ekOutline]"
                                         : "[s: \"Surfaces\", \"ConstraintBoundaries\"], "
                                           "[e: ekSurfaces, ekOutline]";
    std::ostringstream macro;
    macro << "include \"examples/machine-job.mco\"\n"
          << "entityList main(const entity& ekBoundaryPlan, const entityList& "
             "elSelectedPlans)\n"
          << "{\n"
          << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\"], "
             "[s: Quoted(\".\")], false);\n"
          << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", "
             "\"SuppressDialogs\"], [s: Quoted(\"shape.stl\"), \"true\"]);\n"
          << "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], "
             "[s: ], [s: ]);\n"
          << "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], "
             "[s: \"Tolerance\"], [s: \"0.002\"]);\n"
          << "    entityList elOutline = Create2DBoundary([r: " << Number(o[0]) << ", "
          << Number(o[1]) << ", " << Number(o[2]) << ", " << Number(o[1]) << ", " << Number(o[2])
          << ", " << Number(o[3]) << ", " << Number(o[0]) << ", " << Number(o[3])
          << "], [i: 0, 1, 2, 3, 0], true);\n"
          << "    entity ekOutline = CreatePlan(5159, [s: \"BoundariesIn\"], "
             "[e: Create2DBoundaryCollectionEx(0, 0, 0, elOutline)], [s: ], [s: "
             "], false);\n"
          << "    entity ekPasses = Plan(" << job.kind << ", " << inputs
          << ", [s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", "
             "\"ToolCornerRadius\", \"ToolFluteLength\", \"ToolNumberOfTeeth\", "
             "\"ToolSpindleSpeed\", \"ToolCuttingFeedrate\", \"ToolRampDown\", "
             "\"Tolerance\""
          << names << "], [s: \"2\", Quoted(\"Ball nose\"), \"" << Number(sizes.ball) << "\", \""
          << Number(sizes.ball / 2) << "\", \"" << job.fluteLength
          << "\", \"2\", \"12000\", \"0.0625\", "
          << "\"400\", \"" << Number(sizes.tolerance) << "\"" << values << "]);\n"
          << "    entity ekLinked = Plan(" << job.linking
          << ", [s: \"MachiningPasses\"], [e: ekPasses], [s: " << linkNames
          << "], [s: " << linkValues << "]);\n"
          << "    CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: "
             "Folder([e: ekLinked])], "
             "[s: \"PostProcessorName\", \"FileName\"], [s: Quoted(\"G-code\"), "
             "Quoted(\"./job.ngc\")], false);\n"
          << "    return [e: ekPasses, ekLinked];\n"
          << "}\n";
    return macro.str();
}

// One run of kavrel on the job in a folder that holds the shape's STL file;
// the fixture sends its log lines to the error stream.
struct SShapeJobRun : SExampleJobRun
{
    explicit SShapeJobRun(const SShapeJob& job)
        : SExampleJobRun(
              kSource, JobMacro(job, SJobSizes(job)), "",
              [&](const fs::path& root) { WritePartTriangles(root / "shape.stl", job.triangles); }),
          sizes(job), model(fs::path(folder.Path()) / "shape.stl"),
          program(fs::path(folder.Path()) / "job.ngc")
    {
    }

    // The posted program against the shape: feeds no deeper than the
    // tolerance, rapids clear, and a real amount of cutting.
    void ExpectClean() const
    {
        const SPartCheckReport report =
            CheckPartProgram(program, model,
                             {{2,
                               {ECheckCutterShape::kBallNose, sizes.ball / 2,
                                -(sizes.tolerance + kProgramRounding)}}});
        EXPECT_TRUE(report.Passed()) << report.Describe();
        EXPECT_GT(report.gouges.samples, 1000u);
    }

    SJobSizes sizes;
    fs::path model, program;
};

class FinishingShapesJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        setenv("KAVREL_LOG_STDERR", "1", 1);
    }
    void TearDown() override { unsetenv("KAVREL_LOG_STDERR"); }
};

// Rest finishing with a ball of half the reference's diameter in a cavity
// whose corners the reference cannot reach: the passes' ends stay on the
// surface of the pass, not up a wall.
TEST_F(FinishingShapesJob, RestFinishingInANarrowCavityStaysWithinTheTolerance)
{
    SShapeJob job{NarrowCavity(), 5248, 5252, 0.5, {}};
    const double reference = SJobSizes(job).diagonal / 40;
    job.values = {{"RestReferenceToolCutterDiameter", Number(reference)}};
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
    run.ExpectClean();
}

// Constant stepover over a rim inside four walls, driven and bounded by the
// outline: every offset asked for is machined.
TEST_F(FinishingShapesJob, ConstantStepoverOverAnEnclosedRimMachinesEveryOffsetAskedFor)
{
    SShapeJob job{EnclosedRim(), 5132, 5152, 1, {}, true};
    // Twelve offsets from the outline reach over the walls and down the
    // rim's steep outer flank.
    job.values = {{"MachConstStepoverHorizontal", Number(SJobSizes(job).diagonal / 80)},
                  {"MachConstLimitOffsets", "true"},
                  {"MachConstNumberOfOffsets", "12"}};
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
    EXPECT_EQ(run.err.find("Generic algorithm failure."), std::string::npos) << run.Context();
    run.ExpectClean();
}

// A disc with a groove 3 wide round its middle: the waterline's loops in it
// lie 1.4 apart, less than a lead circle of radius 2 needs.
std::vector<SPartTriangle> GroovedDisc()
{
    return TurnedPart({{0, 0}, {10, 0}, {10, -5}, {13, -5}, {13, 0}, {22, 0}}, 128);
}

// Waterline finishing in the groove with plan leads of radius 2 and no
// vertical leads: each loop is entered by a helix round its lead circle,
// which would cut both walls of the groove. A lead that does not fit is
// left out or replaced by one that keeps to the groove.
TEST_F(FinishingShapesJob, WaterlineLeadsInANarrowGrooveKeepClearOfItsWalls)
{
    SShapeJob job{GroovedDisc(), 5174, 5148, 1, {}};
    job.values = {{"Stepdown", "1"}};
    job.linkValues = {{"HorizontalLeadInRadius", "2"},
                      {"HorizontalLeadOutRadius", "2"},
                      {"LinkVerticalLeadInRadius", "0"},
                      {"LinkVerticalLeadOutRadius", "0"}};
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.Context();
    run.ExpectClean();
}
// What a finishing says where its tool's holder or body holds its passes
// above where the flutes alone would cut, and the numbers it names there.
constexpr const char* kHeldUpWarning = "holder or body meets the part and holds the passes up";

struct SHeldUpPlace
{
    double height = 0;
    Cxyz<double> place;
    double reach = 0;  // where the flutes alone would take the tip
};

std::optional<SHeldUpPlace> HeldUpPlace(const std::string& log)
{
    const std::size_t at = log.find(kHeldUpWarning);
    if (at == std::string::npos)
        return std::nullopt;
    SHeldUpPlace held;
    const std::size_t up = log.find("up to ", at), highest = log.find("(highest at x ", at);
    if (up == std::string::npos || highest == std::string::npos ||
        std::sscanf(log.c_str() + up, "up to %lf", &held.height) != 1 ||
        std::sscanf(log.c_str() + highest,
                    "(highest at x %lf, y %lf, z %lf, where the flutes alone would reach z %lf",
                    &held.place.x, &held.place.y, &held.place.z, &held.reach) != 4)
        return std::nullopt;
    return held;
}

// The lowest tip height at (x, y) where a ball of the radius, under a
// cylinder of its radius that reaches up past everything, clears every
// triangle: where the flutes alone of a long enough tool would cut.
double BallReachAt(const std::vector<SPartTriangle>& triangles, double radius, double x, double y)
{
    const SCheckCutter ball{ECheckCutterShape::kBallNose, radius};
    const SPartBox box = PartBoxOf(triangles);
    const auto clear = [&](double z) {
        for (const SPartTriangle& triangle : triangles)
            if (CutterTriangleDistance(ball, {x, y, z}, triangle) < 0)
                return false;
        return true;
    };
    double low = box.low.z - 2 * radius, high = box.high.z + radius;
    while (high - low > 1e-6) {
        const double middle = (low + high) / 2;
        (clear(middle) ? high : low) = middle;
    }
    return high;
}

// The lowest height at which a feed of the program passes within within of
// (x, y) across; infinity where none does.
double LowestFeedNear(const std::vector<SCanonMove>& moves, double x, double y, double within)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (const SCanonMove& move : moves) {
        if (move.kind == ECanonMoveKind::kTraverse)
            continue;
        for (const SCheckPoint& point : SampleMove(move, within / 2))
            if (std::hypot(point.x - x, point.y - y) <= within)
                lowest = std::min(lowest, point.z);
    }
    return lowest;
}

// How near a feed of the program comes to the place.
double NearestFeedTo(const std::vector<SCanonMove>& moves, const SCheckPoint& place)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (const SCanonMove& move : moves)
        if (move.kind != ECanonMoveKind::kTraverse)
            for (const SCheckPoint& point : SampleMove(move, 0.01))
                nearest = std::min(nearest, Length(point - place));
    return nearest;
}

struct SHolderCase
{
    const char* name;
    int kind, linking;
    double reference = 0;  // in D: the rest finishing's reference ball
};

void PrintTo(const SHolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class HolderHeldFinishing : public FinishingShapesJob,
                            public ::testing::WithParamInterface<SHolderCase>
{
};

// A ball on flutes of 2 D and a shank of its own width 1 D long, in a holder
// of 3 D below the enclosure's walls, 15 high: beside the walls the holder
// meets their tops before the ball meets the floor, and the passes ride up
// on it. The run says so, naming a place in the corners between the rim and
// the walls, and heights the posted program and the triangles bear out; the
// same tool with no body or holder says nothing.
TEST_P(HolderHeldFinishing, SaysWhereTheHolderHoldsThePassesUp)
{
    const SHolderCase& c = GetParam();
    SShapeJob job{EnclosedRim(), c.kind, c.linking, 1, {}};
    const double d = SJobSizes(job).ball;
    if (c.reference > 0)
        job.values = {{"RestReferenceToolCutterDiameter", Number(c.reference * d)},
                      {"RestReferenceToolCornerRadius", Number(c.reference * d / 2)}};
    const auto list = [](std::initializer_list<double> values) {
        std::string text = "[r: ";
        for (const double v : values)
            text += (text.size() > 4 ? ", " : "") + Number(v);
        return text + "]";
    };
    {
        const SShapeJobRun bare(job);
        ASSERT_EQ(bare.exitStatus, 0) << bare.Context();
        EXPECT_EQ(bare.err.find(kHeldUpWarning), std::string::npos) << bare.Context();
    }
    job.fluteLength = Number(2 * d);
    job.values.insert(job.values.end(), {{"ToolBodyDefinition", list({d, 0, d, d})},
                                         {"ToolBodyLength", Number(3 * d)},
                                         {"ToolHolderDefinition", list({3 * d, 0, 3 * d, 2 * d})}});
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::optional<SHeldUpPlace> held = HeldUpPlace(run.err);
    ASSERT_TRUE(held) << run.Context();
    const double tolerance = run.sizes.tolerance + kProgramRounding;
    // Between the rim's foot (radius 14.52) and the walls (15 off the
    // middle), on the floor.
    const Cxyz<double>& p = held->place;
    EXPECT_LT(std::max(std::fabs(p.x), std::fabs(p.y)), 15 - d / 2 + tolerance) << run.Context();
    EXPECT_GT(std::hypot(p.x, p.y), 14.5) << run.Context();
    EXPECT_NEAR(held->reach, BallReachAt(ReadPartTriangles(run.model), d / 2, p.x, p.y), tolerance)
        << run.Context();
    EXPECT_NEAR(held->height, p.z - held->reach, tolerance);
    // The holder's bottom stands 3 D over the tip, and holds it there below
    // the walls' tops.
    EXPECT_NEAR(p.z, 15 - 3 * d, 0.05) << run.Context();
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{2, d}});
    const SInterpretedProgram played = InterpretProgram(run.program, table);
    ASSERT_EQ(played.errors, "");
    // The program holds the tool there at least as high as the text says,
    // and not much higher.
    const double lowest = LowestFeedNear(played.moves, p.x, p.y, 0.02);
    EXPECT_GE(lowest, p.z - tolerance) << run.Context();
    EXPECT_LT(lowest, p.z + d / 4) << run.Context();
}

// The same raster with the tool turned 15 degrees about X: the place is
// named in the part's frame, where the posted program has it, beside the
// turned tool's.
TEST_F(FinishingShapesJob, TurnedRasterSaysWhereTheHolderHoldsItsPassesUpInThePartsFrame)
{
    SShapeJob job{EnclosedRim(), 5124, 5163, 1, {}};
    const double d = SJobSizes(job).ball;
    job.fluteLength = Number(2 * d);
    job.values = {
        {"ToolARotation", "15"},
        {"ToolBodyDefinition", "[r: " + Number(d) + ", 0, " + Number(d) + ", " + Number(d) + "]"},
        {"ToolBodyLength", Number(3 * d)},
        {"ToolHolderDefinition",
         "[r: " + Number(3 * d) + ", 0, " + Number(3 * d) + ", " + Number(2 * d) + "]"}};
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::size_t at = run.err.find(kHeldUpWarning);
    ASSERT_NE(at, std::string::npos) << run.Context();
    Cxyz<double> part, tool;
    double reach = 0;
    const std::size_t highest = run.err.find("(highest at x ", at);
    ASSERT_NE(highest, std::string::npos) << run.Context();
    ASSERT_EQ(std::sscanf(run.err.c_str() + highest,
                          "(highest at x %lf, y %lf, z %lf in the part's frame, as the program "
                          "gives it; x %lf, y %lf, z %lf in the turned tool's frame, where the "
                          "plan's boundaries and Z range lie, and where the flutes alone would "
                          "reach z %lf",
                          &part.x, &part.y, &part.z, &tool.x, &tool.y, &tool.z, &reach),
              7)
        << run.Context();
    // A turn keeps lengths: the two frames' places lie as far off the axis
    // of the turn.
    EXPECT_NEAR(Length(part), Length(tool), 1e-3);
    EXPECT_GT(tool.z - reach, d) << run.Context();
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{2, d}});
    const SInterpretedProgram played = InterpretProgram(run.program, table);
    ASSERT_EQ(played.errors, "");
    EXPECT_LT(NearestFeedTo(played.moves, part), 0.05) << run.Context();
}

INSTANTIATE_TEST_SUITE_P(Strategies, HolderHeldFinishing,
                         ::testing::Values(SHolderCase{"Raster", 5124, 5163},
                                           SHolderCase{"Radial", 5143, 5165},
                                           SHolderCase{"Spiral", 5144, 5164},
                                           SHolderCase{"ConstantStepover", 5132, 5152},
                                           SHolderCase{"Rest", 5248, 5252, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a waterline says where its tool's holder or body holds its levels off
// the walls, or keeps them to the flutes' contacts and leaves them out
// there, and the numbers it names.
constexpr const char* kHeldOffWarning = "holds the levels off the walls by up to";
constexpr const char* kLeftOutWarning = "where the flutes alone would stand up to";
constexpr const char* kAreaLeftOutWarning = "keeps the levels out of";

struct SHeldOffPlace
{
    double most = 0;
    Cxyz<double> place;
    Cxyz<double> reach;  // where the flutes alone would come in to, at the level
};

std::optional<SHeldOffPlace> HeldOffPlace(const std::string& log, const char* warning)
{
    const std::size_t at = log.find(warning);
    if (at == std::string::npos)
        return std::nullopt;
    SHeldOffPlace held;
    const std::size_t most = log.find("(most at x ", at);
    if (most == std::string::npos ||
        std::sscanf(log.c_str() + at + std::strlen(warning), " %lf", &held.most) != 1 ||
        std::sscanf(log.c_str() + most,
                    "(most at x %lf, y %lf on the level at z %lf, where the flutes alone would "
                    "come in to x %lf, y %lf",
                    &held.place.x, &held.place.y, &held.place.z, &held.reach.x, &held.reach.y) != 5)
        return std::nullopt;
    held.reach.z = held.place.z;
    return held;
}

// The job's ball of diameter d on flutes of 2 d and a shank of its own
// width 1 d long, in a holder of 3 d, 2 d high.
void PutInAHolder(SShapeJob& job, double d)
{
    const auto list = [](std::initializer_list<double> values) {
        std::string text = "[r: ";
        for (const double v : values)
            text += (text.size() > 4 ? ", " : "") + Number(v);
        return text + "]";
    };
    job.fluteLength = Number(2 * d);
    job.values.insert(job.values.end(), {{"ToolBodyDefinition", list({d, 0, d, d})},
                                         {"ToolBodyLength", Number(3 * d)},
                                         {"ToolHolderDefinition", list({3 * d, 0, 3 * d, 2 * d})}});
}

// A floor 40 square with a block 10 square and of the height given on its
// middle.
std::vector<SPartTriangle> BlockOnFloor(double height)
{
    std::vector<SPartTriangle> t;
    AddPartQuad(t, {-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0});
    const std::vector<SPartTriangle> block = BoxPart({-5, -5, 0}, {5, 5, height});
    t.insert(t.end(), block.begin(), block.end());
    return t;
}

// The nearest the part comes to a ball of the radius on a shank of its
// width that reaches up past everything, its tip at tip.
double BallGapAt(const std::vector<SPartTriangle>& triangles, double radius, const SCheckPoint& tip)
{
    const SCheckCutter ball{ECheckCutterShape::kBallNose, radius};
    double gap = std::numeric_limits<double>::infinity();
    for (const SPartTriangle& triangle : triangles)
        gap = std::min(gap, CutterTriangleDistance(ball, tip, triangle));
    return gap;
}

struct SHeldOffCase
{
    const char* name;
    double height;     // of the block
    double xyStock;    // the plan leaves on the walls
    bool contactOnly;  // the levels keep to the flutes' contacts
    bool held;         // the holder reaches the block's top above the levels
    int kind = 5174;   // waterline, or a roughing
    int linking = 5148;
    // The plan's own StepMachTolerance where it is coarser than the run's,
    // as a roughing's default is: the levels stand within it of the walls.
    double planTolerance = 0;
};

void PrintTo(const SHeldOffCase& c, std::ostream* out)
{
    *out << c.name;
}

class WaterlineInAHolder : public FinishingShapesJob,
                           public ::testing::WithParamInterface<SHeldOffCase>
{
};

// A waterline round the block with a ball on flutes of 2 D and a shank of
// its own width 1 D long, in a holder of 3 D: where the holder's bottom
// stands below the block's top it meets the block's edge and keeps the
// levels below further off the walls than the flutes would stand, and the
// run names how far, at a place the program and the triangles bear out.
// The stock the plan leaves on the walls is no part of it; a block lower
// than the holder's bottom holds nothing off, and nothing is said.
TEST_P(WaterlineInAHolder, SaysHowFarTheHolderHoldsTheLevelsOffTheWalls)
{
    const SHeldOffCase& c = GetParam();
    SShapeJob job{BlockOnFloor(c.height), c.kind, c.linking, 1, {}};
    const double d = SJobSizes(job).ball;
    job.values = {{"Stepdown", "1"},
                  {"PosContactOnly", c.contactOnly ? "true" : "false"},
                  {"ToolThicknessXY", Number(c.xyStock)}};
    PutInAHolder(job, d);
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    // A roughing clears each level's area whatever contacts it keeps: kept
    // to the flutes', it still stands off where the holder meets the part.
    const bool leavesOut = c.contactOnly && c.kind == 5174;
    const std::optional<SHeldOffPlace> held =
        HeldOffPlace(run.err, leavesOut ? kLeftOutWarning : kHeldOffWarning);
    if (!c.held) {
        EXPECT_EQ(run.err.find(kHeldOffWarning), std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find(kLeftOutWarning), std::string::npos) << run.Context();
        return;
    }
    ASSERT_TRUE(held) << run.Context();
    // Round one block the whole tool fits beside every place the flutes
    // alone would clear: no place of a level is left out.
    EXPECT_EQ(run.err.find(kAreaLeftOutWarning), std::string::npos) << run.Context();
    const std::vector<SPartTriangle> triangles = ReadPartTriangles(run.model);
    const double tolerance = std::max(run.sizes.tolerance, c.planTolerance) + kProgramRounding;
    const Cxyz<double>& p = held->place;
    const SCheckPoint reach{held->reach.x, held->reach.y, held->reach.z};
    // The flutes alone would stand the plan's stock off the wall, the level
    // as far again as the text says, and below the block's top.
    EXPECT_LT(p.z, c.height) << run.Context();
    EXPECT_NEAR(BallGapAt(triangles, d / 2, reach), c.xyStock, 2 * tolerance) << run.Context();
    EXPECT_NEAR(BallGapAt(triangles, d / 2, {p.x, p.y, p.z}), c.xyStock + held->most, 2 * tolerance)
        << run.Context();
    EXPECT_NEAR(std::hypot(p.x - reach.x, p.y - reach.y), held->most, 1e-3) << run.Context();
    // The holder's bottom stands 3 D over the tip, its side 1.5 D and its
    // clearance of 1 off the axis, and it keeps the stock off the walls as
    // the flutes do.
    EXPECT_NEAR(held->most, d + 1, 2 * tolerance) << run.Context();
    // The program keeps the tool there, or where the levels keep to the
    // flutes' contacts, leaves the place out.
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{2, d}});
    const SInterpretedProgram played = InterpretProgram(run.program, table);
    ASSERT_EQ(played.errors, "");
    const double nearest = NearestFeedTo(played.moves, p);
    if (leavesOut)
        EXPECT_GT(nearest, d / 2) << run.Context();
    else
        EXPECT_LT(nearest, 0.05) << run.Context();
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, WaterlineInAHolder,
    ::testing::Values(
        SHeldOffCase{"HighWall", 15, 0, true, true},
        SHeldOffCase{"HighWallKeepingHeldPasses", 15, 0, false, true},
        SHeldOffCase{"HighWallWithStock", 15, 0.3, false, true},
        SHeldOffCase{"LowWall", 2.5, 0, true, false},
        SHeldOffCase{"LowWallKeepingHeldPasses", 2.5, 0, false, false},
        // The roughings keep the holder's contacts by default
        // and leave their stock on the walls, and stand off
        // them as the waterline does.
        SHeldOffCase{"AreaClearanceHighWall", 15, 0.3, false, true, 5173, 5149, 0.1},
        SHeldOffCase{"AreaClearanceHighWallContactOnly", 15, 0, true, true, 5173, 5149, 0.1},
        SHeldOffCase{"AreaClearanceLowWall", 2.5, 0.3, false, false, 5173, 5149, 0.1},
        SHeldOffCase{"CoreRoughingHighWall", 15, 0.3, false, true, 5216, 5217, 0.1},
        SHeldOffCase{"ZigZagRoughingHighWall", 15, 0.3, false, true, 5240, 5241, 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

// What a pencil says where its tool's holder or body keeps it from corners
// its flutes alone would follow, and the numbers it names; what it says
// where the Z range and the holder both keep it from them.
constexpr const char* kCornersHeldWarning =
    "keeps the pencil passes from corners the flutes alone would follow, holding the tool up "
    "to";
constexpr const char* kZRangeAndHolderWarning =
    "inside it the body or the holder (ToolHolderDefinition) keeps the tool";

struct SCornersHeldCase
{
    const char* name;
    double height;         // of the block
    bool held;             // the holder reaches the block's top over the corners
    bool lowBlockBeside;   // a block 2.5 high beside it, whose corners the tool reaches
    const char* zLo = "";  // a Z range narrower than the part, where given
    const char* zHi = "";
};

void PrintTo(const SCornersHeldCase& c, std::ostream* out)
{
    *out << c.name;
}

class PencilInAHolder : public FinishingShapesJob,
                        public ::testing::WithParamInterface<SCornersHeldCase>
{
};

// Pencil round the foot of the block with a ball on flutes of 2 D and a
// shank of its own width 1 D long, in a holder of 3 D: where the block
// stands higher than the holder's bottom over the corner, the holder meets
// its top and the ball never comes down into the corner, and the run says
// where and by how much, at a corner the triangles bear out and the program
// leaves. A block lower than the holder's bottom keeps nothing from it.
TEST_P(PencilInAHolder, SaysWhereTheHolderKeepsItFromTheCorners)
{
    const SCornersHeldCase& c = GetParam();
    SShapeJob job{BlockOnFloor(c.height), 5135, 5186, 1, {}};
    if (c.lowBlockBeside) {
        const std::vector<SPartTriangle> low = BoxPart({8, 8, 0}, {14, 14, 2.5});
        job.triangles.insert(job.triangles.end(), low.begin(), low.end());
    }
    const double d = SJobSizes(job).ball;
    PutInAHolder(job, d);
    const bool ranged = *c.zLo != 0;
    if (ranged)
        job.values.insert(job.values.end(), {{"PosZLo", c.zLo}, {"PosZHi", c.zHi}});
    const SShapeJobRun run(job);
    // Without the low block the plan finds no corner it reaches and makes
    // nothing, which ends the run with exit status 1.
    ASSERT_EQ(run.exitStatus, c.lowBlockBeside ? 0 : 1) << run.Context();
    const std::size_t at = run.err.find(kCornersHeldWarning);
    if (!c.held) {
        EXPECT_EQ(at, std::string::npos) << run.Context();
        EXPECT_EQ(run.err.find(kZRangeAndHolderWarning), std::string::npos) << run.Context();
        return;
    }
    ASSERT_NE(at, std::string::npos) << run.Context();
    double most = 0;
    Cxyz<double> p{0, 0, 0};
    ASSERT_EQ(std::sscanf(run.err.c_str() + at + std::strlen(kCornersHeldWarning),
                          " %lf above them (most at x %lf, y %lf, z %lf", &most, &p.x, &p.y, &p.z),
              4)
        << run.Context();
    const std::vector<SPartTriangle> triangles = ReadPartTriangles(run.model);
    const double tolerance = run.sizes.tolerance + kProgramRounding;
    // The flutes alone would sit in the corner, touching the floor and the
    // block; the holder's bottom, 3 D over the tip, holds the tool up to the
    // block's top less that, far above them.
    EXPECT_NEAR(BallGapAt(triangles, d / 2, {p.x, p.y, p.z}), 0, 2 * tolerance) << run.Context();
    EXPECT_NEAR(p.z, 0, 2 * tolerance) << run.Context();
    EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.y)), 5 + d / 2, 2 * tolerance)
        << run.Context();
    EXPECT_NEAR(most, c.height - 3 * d, 2 * tolerance) << run.Context();
    if (ranged) {
        EXPECT_NE(run.err.find(kZRangeAndHolderWarning), std::string::npos) << run.Context();
        return;
    }
    // The program leaves the corner and cuts the low block's.
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{2, d}});
    const SInterpretedProgram played = InterpretProgram(run.program, table);
    ASSERT_EQ(played.errors, "");
    EXPECT_GT(NearestFeedTo(played.moves, p), d / 2) << run.Context();
    EXPECT_LT(NearestFeedTo(played.moves, {8 - d / 2, 11, 0}), 0.05) << run.Context();
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, PencilInAHolder,
    ::testing::Values(SCornersHeldCase{"HighBlock", 15, true, true},
                      SCornersHeldCase{"LowBlock", 2.5, false, true},
                      // The holder's bottom, 3 D over the corner, a quarter
                      // of a millimetre below the block's top and above it.
                      SCornersHeldCase{"BlockJustReachingTheHolder", 4.5, true, true},
                      SCornersHeldCase{"BlockJustBelowTheHolder", 4.0, false, true},
                      // A Z range over the foot of the block alone, where
                      // the holder keeps the tool from every corner.
                      SCornersHeldCase{"HighBlockInAZRange", 15, true, false, "-1", "5"}),
    [](const auto& info) { return std::string(info.param.name); });

// An area clearance between two blocks 15 high, 3 apart, with the same tool
// in the same holder, leaving 0.3 on the walls: the ball with its stock fits
// between them, the holder only above them less its gauge. The run names
// the gap's levels below there as left out, at a place in the gap the
// program bears out; above, it machines the gap.
TEST_F(FinishingShapesJob, AreaClearanceSaysWhereTheHolderKeepsItsLevelsOutOfAGap)
{
    std::vector<SPartTriangle> triangles;
    AddPartQuad(triangles, {-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0});
    for (const auto& block :
         {BoxPart({-12, -8, 0}, {-1.5, 8, 15}), BoxPart({1.5, -8, 0}, {12, 8, 15})})
        triangles.insert(triangles.end(), block.begin(), block.end());
    SShapeJob job{triangles, 5173, 5149, 1, {}};
    const double d = SJobSizes(job).ball;
    job.values = {{"Stepdown", "1"}, {"ToolThicknessXY", "0.3"}};
    PutInAHolder(job, d);
    const SShapeJobRun run(job);
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::size_t at = run.err.find(kAreaLeftOutWarning);
    ASSERT_NE(at, std::string::npos) << run.Context();
    double area = 0;
    Cxyz<double> p{0, 0, 0};
    ASSERT_EQ(std::sscanf(run.err.c_str() + at + std::strlen(kAreaLeftOutWarning),
                          " %lf square mm of places the flutes alone would clear, where the "
                          "whole tool fits nowhere near (farthest at x %lf, y %lf on the level "
                          "at z %lf",
                          &area, &p.x, &p.y, &p.z),
              4)
        << run.Context();
    EXPECT_GT(area, 0) << run.Context();
    EXPECT_LT(std::fabs(p.x), 1.5) << run.Context();
    EXPECT_LT(std::fabs(p.y), 8) << run.Context();
    EXPECT_LT(p.z, 15 - 3 * d) << run.Context();
    const fs::path table = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(table, {{2, d}});
    const SInterpretedProgram played = InterpretProgram(run.program, table);
    ASSERT_EQ(played.errors, "");
    EXPECT_GT(NearestFeedTo(played.moves, p), d / 2) << run.Context();
    EXPECT_LT(NearestFeedTo(played.moves, {0, 0, 12.5}), 1.0) << run.Context();
}
}  // namespace
