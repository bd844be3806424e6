#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"

// Plans that make no passes because of a value the user gave, run as the
// user runs them: kavrel loads a small part, makes the passes inside a
// rectangle round it and links them. The run ends as a run with passes
// does, and its warnings name the value that left the plan empty and what
// would make passes; a plan that makes passes says none of it.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// A plan of a case: its kind and linking kind, its tool, the values it sets
// beyond the tool's, by the names the plan reads, and the rectangle it keeps
// its passes to (x0, y0, x1, y1), by default round the part.
struct SPassesPlan
{
    int kind = 5124;
    int linking = 5163;
    double diameter = 6, corner = 3;
    std::vector<std::pair<std::string, std::string>> values = {};
    double region[4] = {-33, -23, 33, 23};
};

std::string JobMacro(const fs::path& model, const SPassesPlan& plan)
{
    // The kind's own name for the distance between its passes.
    std::vector<std::pair<std::string, std::string>> all = {
        {"ToolCutterDiameter", MacroNumber(plan.diameter)},
        {"ToolCornerRadius", MacroNumber(plan.corner)},
        {"ToolFluteLength", "30"},
        {"Tolerance", "0.01"},
        {"ToolThickness", "0"}};
    if (plan.kind == 5124)
        all.emplace_back("MachStepover", "1.5");
    else if (plan.kind == 5174)
        all.emplace_back("Stepdown", "1.5");
    else if (plan.kind == 5132)
        all.emplace_back("MachConstStepoverHorizontal", "1.5");
    // A value the case sets takes the place of the kind's own.
    for (const auto& value : plan.values) {
        const auto same = std::find_if(all.begin(), all.end(),
                                       [&](const auto& had) { return had.first == value.first; });
        if (same == all.end())
            all.push_back(value);
        else
            same->second = value.second;
    }
    std::ostringstream names, values;
    for (const auto& [name, value] : all) {
        names << (names.tellp() > 0 ? ", " : "") << "\"" << name << "\"";
        values << (values.tellp() > 0 ? ", " : "") << "\"" << value << "\"";
    }
    const bool drives = plan.kind == 5132;
    const std::string x0 = MacroNumber(plan.region[0]), y0 = MacroNumber(plan.region[1]),
                      x1 = MacroNumber(plan.region[2]), y1 = MacroNumber(plan.region[3]);
    std::ostringstream m;
    m << "include \"examples/machine-job.mco\"\n"
      << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      << MacroTessellatedModel(model.string())
      << "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: " << x0 << ", " << y0 << ", "
      << x1 << ", " << y0 << ", " << x1 << ", " << y1 << ", " << x0 << ", " << y1
      << "], [i: 0, 1, 2, 3, 0], true), \"Region\");\n"
      << "    entity ekPasses = Plan(" << plan.kind << ", [s: \"Surfaces\", "
      << (drives ? "\"DriveBoundaries\", " : "") << "\"ConstraintBoundaries\"], [e: ekSurfaces, "
      << (drives ? "ekRegion, " : "") << "ekRegion], [s: " << names.str()
      << "], [s: " << values.str() << "]);\n"
      << "    return [e: Plan(" << plan.linking
      << ", [s: \"MachiningPasses\"], [e: ekPasses], [s: \"LinkRetractStyle\"], [s: \"2\"])];\n"
      << "}\n";
    return m.str();
}

// The frags of the one toolpath the run printed, or none when it printed no
// toolpath line.
std::optional<int> FragsOf(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int straight = 0, arcs = 0, frags = 0;
        if (std::sscanf(line.c_str(), "toolpaths: %d straight, %d arcs, %d frags", &straight, &arcs,
                        &frags) == 3)
            return frags;
    }
    return std::nullopt;
}

// Checks the run as its case expects: it ends as a run with passes does,
// with no pass and the warning when the case is one that leaves the plan
// empty, with passes and without the warning when not. Answers where the
// warning stands in the errors, npos when it is not there.
std::size_t ExpectEmptyWithWarning(const SExampleJobRun& run, const char* warning, bool empty)
{
    EXPECT_EQ(run.exitStatus, 0) << run.Context();
    const std::size_t at = run.err.find(warning);
    if (!empty) {
        EXPECT_GT(FragsOf(run.out).value_or(0), 0) << run.Context();
        EXPECT_EQ(at, std::string::npos) << run.Context();
        return std::string::npos;
    }
    EXPECT_EQ(FragsOf(run.out), 0) << run.Context();
    EXPECT_NE(at, std::string::npos) << run.Context();
    return at;
}

// The run of the plan over the part: it must end as a run that made passes
// does, whether it made any or not.
SExampleJobRun RunPlan(const std::vector<SPartTriangle>& part, const SPassesPlan& plan)
{
    // kavrel runs in the job's folder, where the part is written.
    return SExampleJobRun(
        kSource, JobMacro("part.stl", plan), "--summary",
        [&](const fs::path& root) { WritePartTriangles(root / "part.stl", part); });
}

// A boss of radius 10 and height 8 on a floor out to radius 30, with a
// fillet of radius 2 round its foot.
std::vector<SPartTriangle> FilletedBoss()
{
    SPartProfile profile{{0, 8}, {10, 8}, {10, 2}};
    AddProfileArc(profile, 12, 2, 2, 180, 270, 16);
    profile.emplace_back(30, 0);
    return TurnedPart(profile, 120);
}

constexpr const char* kZRangeWarning = "warning: The Z range from ";
constexpr const char* kExteriorWarning =
    "warning: KeepExteriorOfPasses keeps only what lies outside the boundaries";
constexpr const char* kPencilWarning = "warning: The pencil passes found no corner";
constexpr const char* kClearOfPartWarning = "warning: The boundaries, from x ";
}  // namespace

// A Z range that holds no pass is named with the heights the passes would
// have: the plate of TwoPostsOnPlate stands from -5 to 0, the posts to 10,
// and inside the plate's edge every pass lies on the plate's top or the
// posts. The range below the passes reaches into the plate's bottom, which
// no pass can come to there.
TEST(EmptyPasses, ZRangeThatHoldsNoPassSaysWhereThePassesWouldLie)
{
    struct SCase
    {
        const char* name;
        SPassesPlan plan;
        const char* range;         // the warning's start, or null: passes, no warning
        double low = 0, high = 0;  // the heights it names
    };
    const auto ranged = [](int kind, int linking, const char* lo, const char* hi, bool trimmed) {
        // Inside the plate's edge: no pass goes down its sides.
        SPassesPlan plan{.kind = kind, .linking = linking, .region = {-28, -18, 28, 18}};
        plan.values = {{"PosZLo", lo}, {"PosZHi", hi}};
        if (trimmed)
            plan.values.emplace_back("EnableTrimToZRange", "true");
        return plan;
    };
    const SCase cases[] = {
        {"raster above the part", ranged(5124, 5163, "12", "20", true),
         "PosZLo 12 to PosZHi 20 holds none of the passes, which would lie between z ", -5, 10},
        {"raster above the part, untrimmed", ranged(5124, 5163, "12", "20", false),
         "PosZLo 12 to PosZHi 20 holds none of the passes, which would lie between z ", -5, 10},
        {"raster between the plate's bottom and its top", ranged(5124, 5163, "-4", "-1", true),
         "PosZLo -4 to PosZHi -1 holds none of the passes, which would lie between z ", 0, 10},
        {"waterline above the part", ranged(5174, 5148, "12", "20", true),
         "PosZLo 12 to PosZHi 20 holds none of the passes, which would lie between z ", -5, 10},
        {"pencil above the part", ranged(5135, 5186, "12", "20", true),
         "PosZLo 12 to PosZHi 20 holds none of the passes, which would lie between z ", -5, 10},
        {"raster over the posts' tops", ranged(5124, 5163, "9", "11", true), nullptr},
        {"waterline through the posts", ranged(5174, 5148, "2", "6", true), nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SExampleJobRun run = RunPlan(TwoPostsOnPlate(), c.plan);
        const std::size_t at = ExpectEmptyWithWarning(run, kZRangeWarning, c.range != nullptr);
        if (at == std::string::npos)
            continue;
        const std::string text = run.err.substr(at + std::string(kZRangeWarning).size());
        ASSERT_EQ(text.rfind(c.range, 0), 0u) << text;
        double low = 0, high = 0;
        ASSERT_EQ(
            std::sscanf(text.c_str() + std::string(c.range).size(), "%lf and %lf", &low, &high), 2)
            << text;
        EXPECT_NEAR(low, c.low, 0.01) << text;
        EXPECT_NEAR(high, c.high, 0.01) << text;
        EXPECT_NE(text.find("Give PosZLo and PosZHi a range that reaches into theirs"),
                  std::string::npos)
            << text;
        EXPECT_EQ(run.err.find(kPencilWarning), std::string::npos)
            << "the Z range, not the tool, kept the pencil from the corners\n"
            << run.Context();
    }
}

// Passes made inside the boundary and trimmed to keep what lies outside it
// leave nothing, and the warning says so with their count; kept inside, or
// not trimmed, they stay and nothing is said.
TEST(EmptyPasses, ExteriorOfTheBoundaryKeepsNothingOfPassesMadeInside)
{
    struct SCase
    {
        const char* name;
        int kind, linking;
        const char* trim;
        const char* exterior;
        bool empty;
    };
    const SCase cases[] = {
        {"raster kept outside", 5124, 5163, "true", "true", true},
        {"pencil kept outside", 5135, 5186, "true", "true", true},
        {"raster kept inside", 5124, 5163, "true", "false", false},
        {"raster untrimmed", 5124, 5163, "false", "true", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPassesPlan plan{.kind = c.kind, .linking = c.linking};
        plan.values = {{"EnableTrimToBoundaries", c.trim}, {"KeepExteriorOfPasses", c.exterior}};
        const SExampleJobRun run = RunPlan(TwoPostsOnPlate(), plan);
        const std::size_t at = ExpectEmptyWithWarning(run, kExteriorWarning, c.empty);
        if (at == std::string::npos)
            continue;
        int passes = 0;
        EXPECT_EQ(std::sscanf(run.err.c_str() + at + std::string(kExteriorWarning).size(),
                              ", and all %d passes lie inside them", &passes),
                  1)
            << run.Context();
        EXPECT_GT(passes, 0);
        EXPECT_NE(run.err.find("Set KeepExteriorOfPasses to false", at), std::string::npos);
    }
}

// A tool whose corner radius is below the fillet's fits the corner and
// touches one surface at a time: the pencil plan finds no corner and says
// which tool it was. A ball larger than the fillet follows it.
TEST(EmptyPasses, PencilOfAToolThatFitsTheFilletsNamesTheTool)
{
    struct SCase
    {
        const char* name;
        double diameter, corner;
        const char* tool;  // as the warning names it, or null: passes, no warning
    };
    const SCase cases[] = {
        {"bull nose", 6, 1, "(ToolCutterDiameter 6, ToolCornerRadius 1)"},
        {"small ball", 3, 1.5, "(ToolCutterDiameter 3, ToolCornerRadius 1.5)"},
        {"ball larger than the fillet", 6, 3, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPassesPlan plan{.kind = 5135, .linking = 5186, .diameter = c.diameter, .corner = c.corner};
        const SExampleJobRun run = RunPlan(FilletedBoss(), plan);
        const std::size_t at = ExpectEmptyWithWarning(run, kPencilWarning, c.tool != nullptr);
        if (at == std::string::npos)
            continue;
        EXPECT_NE(run.err.find(c.tool, at), std::string::npos) << run.Context();
        EXPECT_NE(run.err.find("give a corner radius at least that of the fillets", at),
                  std::string::npos)
            << run.Context();
    }
}

// Boundaries beside the part, clear of it by more than the tool's radius,
// give no pass of any kind, and the warning names both extents; one that
// reaches over the part's edge gives passes.
TEST(EmptyPasses, BoundariesClearOfThePartNameBothExtents)
{
    struct SCase
    {
        const char* name;
        int kind, linking;
        double region[4];
        const char* extents;  // as the warning names them, or null: passes, no warning
    };
    const SCase cases[] = {
        {"raster",
         5124,
         5163,
         {40, -10, 60, 10},
         "from x 40 to 60 and y -10 to 10, lie clear of the surfaces, which with the tool's radius "
         "round them reach from x -33 to 33 and y -23 to 23"},
        {"waterline", 5174, 5148, {-10, 30, 10, 50}, "from x -10 to 10 and y 30 to 50, lie clear"},
        {"pencil", 5135, 5186, {-60, -10, -40, 10}, "from x -60 to -40 and y -10 to 10, lie clear"},
        {"raster over the plate's edge", 5124, 5163, {25, -10, 45, 10}, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPassesPlan plan{.kind = c.kind, .linking = c.linking};
        std::copy(std::begin(c.region), std::end(c.region), plan.region);
        const SExampleJobRun run = RunPlan(TwoPostsOnPlate(), plan);
        const std::size_t at =
            ExpectEmptyWithWarning(run, kClearOfPartWarning, c.extents != nullptr);
        if (at == std::string::npos)
            continue;
        EXPECT_EQ(run.err.find(c.extents), at + std::string("warning: The boundaries, ").size())
            << run.Context();
        for (const char* other : {kZRangeWarning, kPencilWarning})
            EXPECT_EQ(run.err.find(other), std::string::npos) << run.Context();
    }
}

// Waterline levels that come to no wall name the stepdown and the tool: a
// stepdown wider than the posts are high puts the levels on the posts' tops
// and on the plate's bottom, solid inside the boundary, and a ball wider
// than the boundary round a post does not come to the post. A stepdown
// within the posts' height and a tool that fits finish them.
TEST(EmptyPasses, WaterlineLevelsThatMeetNoWallNameTheStepdownAndTheTool)
{
    struct SCase
    {
        const char* name;
        const char* stepdown;
        double diameter;
        double region[4];
        const char* levels;  // as the warning names them, or null: passes, no warning
    };
    const SCase cases[] = {
        {"stepdown past the posts",
         "30",
         6,
         {-28, -18, 28, 18},
         "Stepdown 30 apart from PosZHi 10 down to PosZLo -5, meet no wall inside the boundaries "
         "that the tool (ToolCutterDiameter 6) reaches"},
        {"ball wider than the boundary round a post",
         "2",
         30,
         {6, -6, 18, 6},
         "Stepdown 2 apart from PosZHi 10 down to PosZLo -5, meet no wall inside the boundaries "
         "that the tool (ToolCutterDiameter 30) reaches"},
        {"stepdown within the posts", "2", 6, {-28, -18, 28, 18}, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPassesPlan plan{
            .kind = 5174, .linking = 5148, .diameter = c.diameter, .corner = c.diameter / 2};
        std::copy(std::begin(c.region), std::end(c.region), plan.region);
        plan.values = {{"Stepdown", c.stepdown}};
        const SExampleJobRun run = RunPlan(TwoPostsOnPlate(), plan);
        const std::size_t at =
            ExpectEmptyWithWarning(run, "warning: The waterline levels, ", c.levels != nullptr);
        if (at == std::string::npos)
            continue;
        EXPECT_NE(run.err.find(c.levels, at), std::string::npos) << run.Context();
    }
}
