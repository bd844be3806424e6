#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "Examples/PostedProgramCheck.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// Every strategy of the engine on every model a new user might bring, run as
// the user runs it: kavrel loads the mesh, makes the passes inside the
// model's outline grown by the cutter's diameter D (the model's diagonal /
// 40, the tolerance the diagonal / 20,000), links them by the strategy's
// linking kind with its defaults (and, for the Z-level kinds, with each
// retract style), and posts each linked toolpath with the example post.
// rs274 plays every program back and each is checked by brute force: no
// feed may take the model deeper into the cutter, grown by the stock the
// plan leaves, than the plan's tolerance and the program's rounding; no
// rapid may come within 0.01 mm of it so grown, and every approach stops
// above the cut and feeds in. A plan that machines nothing must say why.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
const fs::path kShared = kSource / ".." / "shared";
// What the program may add to the tolerance: rs274 reads coordinates to
// 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;  // mm

enum class ETool
{
    kRoughing = 1,   // flat end mill D
    kFinishing = 2,  // ball nose D
    kRest = 3,       // ball nose D / 2, after a ball of D
};

struct SStrategy
{
    const char* name;
    int kind;
    int linking;
    ETool tool;
    bool zLevel;  // linked with each retract style besides the defaults
};

const SStrategy kStrategies[] = {
    {"AreaClearance", 5173, 5149, ETool::kRoughing, true},
    {"Waterline", 5174, 5148, ETool::kFinishing, true},
    {"RasterX", 5124, 5163, ETool::kFinishing, false},
    {"Raster45", 5124, 5163, ETool::kFinishing, false},
    {"Radial", 5143, 5165, ETool::kFinishing, false},
    {"Spiral", 5144, 5164, ETool::kFinishing, false},
    {"Boundary", 5138, 5166, ETool::kFinishing, false},
    {"Morphed", 5171, 5167, ETool::kFinishing, false},
    {"ConstantStepover", 5132, 5152, ETool::kFinishing, false},
    {"Pencil", 5135, 5186, ETool::kFinishing, false},
    {"RestFinishing", 5248, 5252, ETool::kRest, false},
};

struct SModel
{
    const char* name;
    fs::path file;                              // a mesh on disk, or
    std::vector<SPartTriangle> (*make)() = {};  // one the test writes
};

const SModel kModels[] = {
    {"sphere", kShared / "models/sphere.stl"},
    {"30sphere", kShared / "models/30sphere.stl"},
    {"sphere2", kShared / "models/sphere2.stl"},
    {"carpet2", kShared / "models/carpet2.stl"},
    {"mount_rush", kShared / "bench/mount_rush.stl"},
    {"insert", kSource / "examples/parts/insert.stl"},
    {"TwoPostsOnPlate", {}, TwoPostsOnPlate},
    {"PlateOnPost", {}, PlateOnPost},
    {"SheetOverFloor", {}, SheetOverFloor},
    {"EnclosedRim", {}, EnclosedRim},
    {"NarrowCavity", {}, NarrowCavity},
};

// The linkings of a strategy: its kind's defaults, then each retract style.
constexpr const char* kDefaults = "defaults";
const char* const kRetractStyles[] = {"0", "1", "2"};

// Cases known to fail for faults of their own, each with the reason: the
// case still runs and its result is reported, but it does not fail the
// matrix. The linkings are named by their retract style, or "defaults",
// apart by spaces; none stands for every linking of the strategy.
struct SKnownFailure
{
    const char* model;
    const char* strategy;
    const char* linkings;
    const char* reason;
};

const std::vector<SKnownFailure> kKnownFailures = {};

const SKnownFailure* KnownFailure(const std::string& model, const std::string& strategy,
                                  const std::string& linking)
{
    for (const SKnownFailure& known : kKnownFailures) {
        if (model != known.model || strategy != known.strategy)
            continue;
        std::istringstream names(known.linkings);
        std::string name;
        bool named = false, listed = false;
        while (names >> name) {
            named = true;
            listed = listed || name == linking;
        }
        if (!named || listed)
            return &known;
    }
    return nullptr;
}

constexpr auto Number = &MacroNumber;
constexpr auto Quoted = &MacroQuoted;

// The sizes of a job over a model.
struct SJobSizes
{
    SPartBox box;
    double diameter = 0;                    // D
    double tolerance = 0;                   // mm
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the outline

    explicit SJobSizes(const std::vector<SPartTriangle>& triangles) : box(PartBoxOf(triangles))
    {
        diameter = box.Diagonal() / 40;
        tolerance = box.Diagonal() / 20000;
        x0 = box.low.x - diameter, y0 = box.low.y - diameter;
        x1 = box.high.x + diameter, y1 = box.high.y + diameter;
    }
    double Thickness(ETool tool) const { return tool == ETool::kRoughing ? diameter / 20 : 0; }
    // How near the part the plan's feeds may bring the cutter.
    double Clearance(ETool tool) const
    {
        if (tool != ETool::kRoughing)
            return -(tolerance + kProgramRounding);
        const double thickness = Thickness(tool);
        return thickness -
               (AreaClearanceMachiningTolerance(tolerance, thickness) + kProgramRounding);
    }
    double Radius(ETool tool) const { return tool == ETool::kRest ? diameter / 4 : diameter / 2; }
};

// The names and values of the tool of the plan, for the macro's lists.
void AddTool(const SJobSizes& sizes, ETool tool, std::vector<std::string>& names,
             std::vector<std::string>& values)
{
    const double radius = sizes.Radius(tool);
    const bool flat = tool == ETool::kRoughing;
    // Longer flutes than the model is high: the flutes bound no cut here.
    const double flutes = sizes.box.high.z - sizes.box.low.z + 4 * sizes.diameter;
    names.insert(names.end(), {"ToolToolNumber", "ToolName", "ToolCutterDiameter",
                               "ToolCornerRadius", "ToolFluteLength", "ToolNumberOfTeeth",
                               "ToolSpindleSpeed", "ToolCuttingFeedrate", "ToolRampDown"});
    values.insert(values.end(),
                  {Number(static_cast<int>(tool)), Quoted(flat ? "Flat end mill" : "Ball nose"),
                   Number(2 * radius), Number(flat ? 0 : radius), Number(flutes), "2", "12000",
                   "0.05", "400"});
}

std::string MacroList(const std::vector<std::string>& items, bool quoteEach)
{
    std::string list = "[s: ";
    for (std::size_t k = 0; k < items.size(); ++k)
        list += (k ? ", " : "") + (quoteEach ? "\"" + items[k] + "\"" : items[k]);
    return list + "]";
}

// The program file of a linking.
std::string ProgramName(const std::string& linking)
{
    return "linked-" + linking + ".ngc";
}

// The job's macro: the passes of the strategy over the model inside its
// outline, each linking of them posted to its own program.
std::string JobMacro(const fs::path& model, const SJobSizes& sizes, const SStrategy& strategy,
                     const std::vector<std::string>& linkings)
{
    const double d = sizes.diameter;
    std::vector<std::string> names, values;
    AddTool(sizes, strategy.tool, names, values);
    const auto set = [&](const char* name, const std::string& value) {
        names.push_back(name);
        values.push_back("\"" + value + "\"");
    };
    const auto quoteValues = [&] {
        for (std::size_t k = 0; k < values.size(); ++k)
            if (values[k].front() != '"' && values[k].rfind("Quoted(", 0) != 0)
                values[k] = "\"" + values[k] + "\"";
    };
    set("Tolerance", Number(sizes.tolerance));
    set("ToolThickness", Number(sizes.Thickness(strategy.tool)));
    std::string drives;
    switch (strategy.kind) {
    case 5173:
        set("Stepdown", Number(d / 2));
        break;
    case 5174:
        set("Stepdown", Number(d / 4));
        break;
    case 5132:
        set("MachConstStepoverHorizontal", Number(d / 2));
        drives = "ekOutline";
        break;
    case 5138:
        // A pass along each drive boundary: the model's outline and one
        // halfway in to its middle.
        set("MachStepover", Number(d / 2));
        drives = "ekDrives";
        break;
    case 5135:
        break;
    case 5248:
        set("RestReferenceToolCutterDiameter", Number(d));
        set("RestReferenceToolCornerRadius", Number(d / 2));
        break;
    case 5171:
        set("MachStepover", Number(d / 2));
        drives = "ekDrives";
        break;
    default:
        set("MachStepover", Number(d / 2));
        if (std::strcmp(strategy.name, "Raster45") == 0)
            set("RasterAngle", "45");
    }
    quoteValues();
    const std::string x0 = Number(sizes.x0), y0 = Number(sizes.y0), x1 = Number(sizes.x1),
                      y1 = Number(sizes.y1);
    std::ostringstream m;
    m << "include \"examples/machine-job.mco\"\n"
      << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      << "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\"], [s: Quoted(\".\")], "
         "false);\n"
      << "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
         "[s: "
      << Quoted(model.string()) << ", \"true\"]);\n"
      << "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
      << "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: \"Tolerance\"], "
         "[s: \""
      << Number(sizes.tolerance) << "\"]);\n"
      << "    entity ekOutline = BoundaryPlan(Create2DBoundary([r: " << x0 << ", " << y0 << ", "
      << x1 << ", " << y0 << ", " << x1 << ", " << y1 << ", " << x0 << ", " << y1
      << "], [i: 0, 1, 2, 3, 0], true), \"Outline\");\n";
    if (strategy.kind == 5138) {
        const SPartBox& box = sizes.box;
        const double mx = (box.low.x + box.high.x) / 2, my = (box.low.y + box.high.y) / 2;
        m << "    entityList elDrives = [e: ];\n";
        for (const double scale : {1.0, 0.5}) {
            const std::string bx0 = Number(mx + scale * (box.low.x - mx)),
                              by0 = Number(my + scale * (box.low.y - my)),
                              bx1 = Number(mx + scale * (box.high.x - mx)),
                              by1 = Number(my + scale * (box.high.y - my));
            m << "    elDrives += Create2DBoundary([r: " << bx0 << ", " << by0 << ", " << bx1
              << ", " << by0 << ", " << bx1 << ", " << by1 << ", " << bx0 << ", " << by1
              << "], [i: 0, 1, 2, 3, 0], true);\n";
        }
        m << "    entity ekDrives = BoundaryPlan(elDrives, \"Drives\");\n";
    } else if (drives == "ekDrives") {
        // The outline's two long sides, the passes morphing from one to the
        // other.
        m << "    entityList elDrives = Create2DBoundary([r: " << x0 << ", " << y0 << ", " << x1
          << ", " << y0 << "], [i: 0, 1], false);\n"
          << "    elDrives += Create2DBoundary([r: " << x0 << ", " << y1 << ", " << x1 << ", " << y1
          << "], [i: 0, 1], false);\n"
          << "    entity ekDrives = BoundaryPlan(elDrives, \"Drives\");\n";
    }
    m << "    entity ekPasses = Plan(" << strategy.kind << ", [s: \"Surfaces\", "
      << (drives.empty() ? "" : "\"DriveBoundaries\", ") << "\"ConstraintBoundaries\"], [e: "
      << "ekSurfaces, " << (drives.empty() ? "" : drives + ", ") << "ekOutline], "
      << MacroList(names, true) << ", " << MacroList(values, false) << ");\n"
      << "    entityList elResults = [e: ekPasses];\n";
    for (std::size_t k = 0; k < linkings.size(); ++k) {
        const std::string& linking = linkings[k];
        const std::string style = linking == kDefaults
                                      ? "[s: ], [s: ]"
                                      : "[s: \"LinkRetractStyle\"], [s: \"" + linking + "\"]";
        m << "    entity ekLinked" << k << " = Plan(" << strategy.linking
          << ", [s: \"MachiningPasses\"], [e: ekPasses], " << style << ");\n"
          << "    elResults += ekLinked" << k << ";\n"
          << "    elResults += CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
             "[e: Folder([e: ekLinked"
          << k << "])], [s: \"PostProcessorName\", \"FileName\"], [s: Quoted(\"G-code\"), "
          << Quoted("./" + ProgramName(linking)) << "], false);\n";
    }
    m << "    return elResults;\n}\n";
    return m.str();
}

// What one linking of the strategy made of the model.
struct SLinkingResult
{
    std::string linking;
    bool written = false;
    std::string interpreterErrors;
    std::size_t feeds = 0;
    SGougeReport gouges;
    SGougeReport rapids;

    bool Passed() const
    {
        return written && interpreterErrors.empty() && gouges.Passed() && rapids.Passed();
    }
    // One cell of the matrix's table.
    std::string Summary() const
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(4);
        if (!written)
            return "no program";
        if (!interpreterErrors.empty())
            return "rs274: " + interpreterErrors;
        if (feeds == 0)
            return "empty";
        if (Passed())
            text << "pass (deepest " << gouges.DeepestIntrusion() << ", nearest rapid "
                 << rapids.distance << ")";
        if (!gouges.Passed())
            text << "feed " << -gouges.distance << " deep at (" << gouges.tip.x << ", "
                 << gouges.tip.y << ", " << gouges.tip.z << ") line " << gouges.line << ", "
                 << gouges.gouges << " samples";
        if (rapids.gouges > 0)
            text << (gouges.Passed() ? "" : "; ") << "rapid " << rapids.distance << " from it at ("
                 << rapids.tip.x << ", " << rapids.tip.y << ", " << rapids.tip.z << ") line "
                 << rapids.line << ", " << rapids.gouges << " samples";
        if (rapids.shortApproaches > 0)
            text << (gouges.Passed() && rapids.gouges == 0 ? "" : "; ") << rapids.shortApproaches
                 << " approaches stop on the cut, first at line " << rapids.shortApproachLine;
        return text.str();
    }
};

// Texts of failures inside the engine, which name nothing the user could
// change in the input.
const char* const kInternalFailures[] = {"Generic algorithm failure.",
                                         "Structured exception caught."};

// The lines of the run's log that report an error or a warning.
std::string ComplaintsOf(const std::string& log)
{
    std::istringstream lines(log);
    std::string line, found;
    while (std::getline(lines, line)) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower.find("error") != std::string::npos ||
            lower.find("warning") != std::string::npos || lower.find("failed") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

struct SMatrixCase
{
    const SModel* model;
    const SStrategy* strategy;
};

void PrintTo(const SMatrixCase& c, std::ostream* out)
{
    *out << c.model->name << " " << c.strategy->name;
}

std::vector<SMatrixCase> AllCases()
{
    std::vector<SMatrixCase> cases;
    for (const SModel& model : kModels)
        for (const SStrategy& strategy : kStrategies)
            cases.push_back({&model, &strategy});
    return cases;
}

class StrategyMatrix : public ::testing::TestWithParam<SMatrixCase>
{
protected:
    void SetUp() override
    {
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    }
};

TEST_P(StrategyMatrix, MachinesClearOfThePartOrSaysWhy)
{
    const SModel& model = *GetParam().model;
    const SStrategy& strategy = *GetParam().strategy;
    const CScratchFolder scratch;
    fs::path file = model.file;
    std::vector<SPartTriangle> triangles;
    if (model.make) {
        triangles = model.make();
        file = scratch / (std::string(model.name) + ".stl");
        WritePartTriangles(file, triangles);
    } else {
        ASSERT_TRUE(fs::exists(file)) << file;
        triangles = ReadPartTriangles(file);
    }
    const SJobSizes sizes(triangles);
    std::vector<std::string> linkings{kDefaults};
    if (strategy.zLevel)
        linkings.insert(linkings.end(), std::begin(kRetractStyles), std::end(kRetractStyles));

    const SExampleJobRun run(kSource, JobMacro(fs::absolute(file), sizes, strategy, linkings));
    const fs::path root = run.folder.Path();
    const int tool = static_cast<int>(strategy.tool);
    WriteRS274ToolTable(root / "tools.tbl", {{tool, 2 * sizes.Radius(strategy.tool)}});
    SCheckCutter cutter{strategy.tool == ETool::kRoughing ? ECheckCutterShape::kFlatEnd
                                                          : ECheckCutterShape::kBallNose,
                        sizes.Radius(strategy.tool), sizes.Clearance(strategy.tool)};
    cutter.stock = sizes.Thickness(strategy.tool);

    // The linkings share their passes: each shared move is tested once.
    std::vector<SLinkingResult> results(linkings.size());
    std::vector<std::vector<SCanonMove>> programs(linkings.size());
    for (std::size_t k = 0; k < linkings.size(); ++k) {
        SLinkingResult& result = results[k];
        result.linking = linkings[k];
        const fs::path program = root / ProgramName(linkings[k]);
        result.written = fs::exists(program);
        if (!result.written)
            continue;
        SInterpretedProgram played = InterpretProgram(program, root / "tools.tbl");
        result.interpreterErrors = played.errors;
        for (const SCanonMove& move : played.moves)
            result.feeds += move.kind != ECanonMoveKind::kTraverse;
        programs[k] = std::move(played.moves);
    }
    const CheckToolTable tools{{tool, cutter}};
    const std::vector<SGougeReport> gouges = CheckGougesOfPrograms(programs, triangles, tools);
    // No rapid comes within reach of the part or the stock left on it, not
    // even straight up from where a cut ended, and every approach feeds in.
    const std::vector<SGougeReport> rapids = CheckRapidsOfPrograms(programs, triangles, tools);

    std::vector<std::string> known;
    for (std::size_t k = 0; k < linkings.size(); ++k) {
        const std::string& linking = linkings[k];
        SCOPED_TRACE("linking " + linking);
        SLinkingResult& result = results[k];
        result.gouges = gouges[k];
        result.rapids = rapids[k];
        const std::string complaints = ComplaintsOf(run.out + run.err);
        std::string cell = result.Summary();
        if (!result.written || result.feeds == 0)
            cell += ": " + complaints.substr(0, complaints.find('\n'));
        RecordProperty(linking, cell);
        if (const SKnownFailure* failure = KnownFailure(model.name, strategy.name, linking)) {
            known.push_back(linking + ": " + failure->reason + " (today: " + cell + ")");
            continue;
        }
        if (!result.written || result.feeds == 0) {
            // Nothing machined: the log must say what is wrong, and a fault
            // of the engine's own says nothing of the input.
            EXPECT_NE(complaints, "") << cell << "\n" << run.Context();
            for (const char* internal : kInternalFailures)
                EXPECT_EQ(complaints.find(internal), std::string::npos) << cell << "\n"
                                                                        << run.Context();
            continue;
        }
        EXPECT_EQ(result.interpreterErrors, "");
        EXPECT_TRUE(result.gouges.Passed())
            << "D " << sizes.diameter << ", tolerance " << sizes.tolerance << ": " << cell << "\n"
            << result.gouges.Describe();
        EXPECT_TRUE(result.rapids.Passed()) << "a rapid meets the part: " << cell << "\n"
                                            << result.rapids.Describe();
    }
    if (!known.empty()) {
        std::string reasons;
        for (const std::string& line : known)
            reasons += "\n" + line;
        GTEST_SKIP() << "known to fail:" << reasons;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ModelsAndStrategies, StrategyMatrix, ::testing::ValuesIn(AllCases()), [](const auto& info) {
        std::string name = std::string(info.param.model->name) + "_" + info.param.strategy->name;
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char c) { return !std::isalnum(c) && c != '_'; }),
                   name.end());
        return name;
    });
}  // namespace
