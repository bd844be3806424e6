#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Support/CanonMoves.h"
#include "Support/ExampleJobRun.h"
#include "Support/PartGougeCheck.h"
#include "Support/ToolBodyCheck.h"
#include "Examples/PostedProgramCheck.h"

// Raster passes of the ball nose D6 over the example insert, 0.5 mm above
// its surfaces, inside a rectangle off the holes (x +-35, y +-25), edited
// after the fact: trimmed to the surfaces themselves, or again to a square
// and a Z range. The edited passes are linked, posted and checked against
// the part.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr int kTool = 2;            // the example ball nose D6
constexpr double kBallFlutes = 25;  // mm, its flute length
constexpr double kTolerance = 0.01;
// rs274 reads coordinates to 0.1 um and the posted chords are floats.
constexpr double kProgramRounding = 0.001;

// The job: the raster plan ekRaster, then the plans of the part given, which
// returns the plans to print.
std::string Macro(const std::string& rasterNames, const std::string& rasterValues,
                  const std::string& rest)
{
    return R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekRegion = BoundaryPlan(
        Create2DBoundary([r: -35, -25, 35, -25, 35, 25, -35, 25], [i: 0, 1, 2, 3, 0], true),
        "Region");
    stringList slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolThickness")" +
           rasterNames + R"(];
    stringList slValues = BallNoseD6();
    slValues += [s: "2", "0.01", "0.5")" +
           rasterValues + R"(];
    entity ekRaster = Plan(5124, [s: "Surfaces", "ConstraintBoundaries")" +
           (rasterNames.empty() ? "" : ", \"ProtectedSurfaces\"") +
           R"(], [e: ekSurfaces, ekRegion)" + (rasterNames.empty() ? "" : ", ekSurfaces") +
           R"(], slNames, slValues);
)" + rest + "}\n";
}

const char* const kRasterOnly = "    return [e: ekRaster];\n";

std::string TrimToSurfaces(const char* overThickness)
{
    return std::string(
               R"(    entity ekTrimmed = Plan(5151, [s: "MachiningPassesIn", "ProtectedSurfaces"],
                            [e: ekRaster, ekSurfaces], [s: "OverThickness"], [s: ")") +
           overThickness + R"("]);
    return [e: ekTrimmed];
)";
}

// An area clearance of the flat end mill D10, 0.5 mm of stock left, over the
// region and trimmed to the part's own faces, at the OverThickness given
// (empty: the default); the plan returned.
std::string ZLevelTrimmed(const std::string& overThickness)
{
    const std::string names = overThickness.empty() ? "" : ", \"OverThickness\"";
    const std::string values = overThickness.empty() ? "" : ", \"" + overThickness + "\"";
    return "    stringList slRough = ToolParameters();\n"
           "    slRough += [s: \"Stepdown\", \"Tolerance\", \"ToolThickness\", "
           "\"SurfaceTrimKeepExterior\"" +
           names +
           "];\n"
           "    stringList slRoughValues = FlatEndMillD10();\n"
           "    slRoughValues += [s: \"4\", \"0.2\", \"0.5\", \"false\"" +
           values +
           "];\n"
           "    return [e: Plan(5173, [s: \"Surfaces\", \"ConstraintBoundaries\", "
           "\"ProtectedSurfaces\"], [e: ekSurfaces, ekRegion, ekSurfaces], slRough, "
           "slRoughValues)];\n";
}

// The passes linked by the linking kind given, at full retracts, and posted
// into edited.ngc; the plan returned.
std::string LinkedAndPosted(int linking, const std::string& passes, const std::string& returned)
{
    return "    entity ekLinked = Plan(" + std::to_string(linking) +
           ", [s: \"MachiningPasses\"], [e: " + passes + R"(],
                           [s: "LinkRetractStyle"], [s: "2"]);
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
               [s: "PostProcessorName", "FileName"],
               [s: Quoted("G-code"), Quoted("./edited.ngc")], false);
    return [e: )" +
           returned + "];\n";
}

// The raster edited to the square of side 20 about (x, y), by default the
// middle of the part, then linked and posted; given outputId, the edit is
// first taken by an edited passes plan with that OutputID.
std::string Edit(const std::string& names, const std::string& values, double x = 0, double y = 0,
                 const char* outputId = nullptr)
{
    const auto at = [](double v) { return std::to_string(v); };
    return R"(    entity ekSquare = BoundaryPlan(
        Create2DBoundary([r: )" +
           at(x - 10) + ", " + at(y - 10) + ", " + at(x + 10) + ", " + at(y - 10) + ", " +
           at(x + 10) + ", " + at(y + 10) + ", " + at(x - 10) + ", " + at(y + 10) +
           R"(], [i: 0, 1, 2, 3, 0], true),
        "Square");
    entity ekEdited = Plan(5142, [s: "MachiningPassesIn", "TrimBoundaries"],
                           [e: ekRaster, ekSquare], [s: )" +
           names + "], [s: " + values + "]);\n" +
           (outputId ? std::string("    entity ekByHand = Plan(5210, [s: \"SourcePlan\"], "
                                   "[e: ekEdited], [s: \"OutputID\"], [s: \"") +
                           outputId + "\"]);\n"
                     : std::string()) +
           LinkedAndPosted(5163, outputId ? "ekByHand" : "ekEdited", "ekEdited");
}

// Pencil passes of the ball nose D6 along the pocket's floor fillet, with
// the values given after the plain ball's (a body and a holder), then the
// trim of kind 5151 or 5209 of them to the surfaces with the values given,
// linked and posted.
std::string PencilTrimmed(const std::string& pencilNames, const std::string& pencilValues, int trim,
                          const std::string& names, const std::string& values)
{
    return R"(    slNames = ToolParameters();
    slNames += [s: "Tolerance", "ToolThickness")" +
           pencilNames + R"(];
    slValues = BallNoseD6();
    slValues += [s: "0.02", "0")" +
           pencilValues + R"(];
    entity ekPencil = Plan(5135, [s: "Surfaces", "ConstraintBoundaries"],
                           [e: ekSurfaces, ekRegion], slNames, slValues);
    entity ekTrimmed = Plan()" +
           std::to_string(trim) + R"(, [s: "MachiningPassesIn", "ProtectedSurfaces"],
                            [e: ekPencil, ekSurfaces], [s: )" +
           names + "], [s: " + values + "]);\n" + LinkedAndPosted(5186, "ekTrimmed", "ekTrimmed");
}

std::size_t RasterCount()
{
    static const std::size_t count = [] {
        const SExampleJobRun run(kSource, Macro("", "", kRasterOnly));
        EXPECT_EQ(run.exitStatus, 0) << run.Context();
        return run.Boundaries().size();
    }();
    return count;
}

// The posted program of an edit job, checked against the part by brute force.
void ExpectPostedProgramClearOfThePart(const SExampleJobRun& run)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    const fs::path tape = fs::path(run.folder.Path()) / "edited.ngc";
    const fs::path tools = fs::path(run.folder.Path()) / "tools.tbl";
    WriteRS274ToolTable(tools, {{kTool, 6.0}});
    ExpectProgramClearOfThePart(
        tape, tools, kSource / "examples/parts/insert.stl",
        {{kTool, {ECheckCutterShape::kBallNose, 3, -(kTolerance + kProgramRounding), 0}}});
}
}  // namespace

// Protected surfaces turn trimming on while the raster is made: the grown
// cutter (1 over the 0.5 left) touches them all along, so every pass stays.
TEST(TrimPassesJob, RasterTrimmedToItsOwnSurfacesWhileMadeKeepsEveryPass)
{
    const SExampleJobRun run(kSource, Macro(", \"OverThickness\"", ", \"1\"", kRasterOnly));
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_EQ(run.err.find("not available"), std::string::npos) << run.Context();
    EXPECT_EQ(run.Boundaries().size(), RasterCount()) << run.Context();
}

// Trimmed after the fact: grown by 1 the cutter touches the surfaces under
// every pass, grown by 0.2 it touches none of them.
TEST(TrimPassesJob, TrimmingFinishedPassesToTheSurfacesKeepsWhatTouches)
{
    const SExampleJobRun touching(kSource, Macro("", "", TrimToSurfaces("1")));
    ASSERT_EQ(touching.exitStatus, 0) << touching.Context();
    EXPECT_EQ(touching.Boundaries().size(), RasterCount()) << touching.Context();

    const SExampleJobRun clear(kSource, Macro("", "", TrimToSurfaces("0.2")));
    EXPECT_NE(clear.exitStatus, 0) << clear.Context();
    EXPECT_NE(clear.err.find("kavrel: error 106 (empty result)"), std::string::npos)
        << clear.Context();
    EXPECT_NE(clear.err.find(" (5151, Edit Passes to Surfaces Plan) made no passes, so there is "
                             "no result of it to show: the edit kept no part of the passes"),
              std::string::npos)
        << clear.Context();
}

TEST(TrimPassesJob, EditedToASquareKeepsOnlyItsInsideAndCutsNoGouge)
{
    const SExampleJobRun run(kSource,
                             Macro("", "", Edit("\"EnableTrimToBoundaries\"", "\"true\"")));
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<std::vector<SCheckPoint>> boundaries = run.Boundaries();
    ASSERT_FALSE(boundaries.empty()) << run.Context();
    for (const std::vector<SCheckPoint>& pass : boundaries)
        for (const SCheckPoint& p : pass) {
            EXPECT_LE(std::fabs(p.x), 10 + 1e-3) << p.x << ", " << p.y;
            EXPECT_LE(std::fabs(p.y), 10 + 1e-3) << p.x << ", " << p.y;
        }
    ExpectPostedProgramClearOfThePart(run);
}

TEST(TrimPassesJob, EditedToAZRangeKeepsNothingAboveItAndCutsNoGouge)
{
    const SExampleJobRun run(
        kSource, Macro("", "", Edit("\"EnableTrimToZRange\", \"PosZHi\"", "\"true\", \"25\"")));
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    const std::vector<std::vector<SCheckPoint>> boundaries = run.Boundaries();
    ASSERT_FALSE(boundaries.empty()) << run.Context();
    for (const std::vector<SCheckPoint>& pass : boundaries)
        for (const SCheckPoint& p : pass)
            EXPECT_LE(p.z, 25 + 1e-3) << p.x << ", " << p.y << ", " << p.z;
    ExpectPostedProgramClearOfThePart(run);
}

// A square clear of the raster's region keeps none of its passes: the run
// says what to change, to the boundaries or to what the edit keeps.
TEST(TrimPassesJob, EditedToASquareClearOfThePassesSaysWhatToChange)
{
    const SExampleJobRun run(kSource,
                             Macro("", "", Edit("\"EnableTrimToBoundaries\"", "\"true\"", 100, 0)));
    EXPECT_NE(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.err.find("The boundaries keep none of the " + std::to_string(RasterCount()) +
                           " passes"),
              std::string::npos)
        << run.Context();
    EXPECT_NE(run.err.find("or set KeepExteriorOfPasses to true"), std::string::npos)
        << run.Context();
}

// A boundaries plan of no boundary gives the edit no loop to trim to: the
// edit is refused with what to give, not told that its passes lie outside
// loops there are none of.
TEST(TrimPassesJob, EditedToBoundariesOfNoLoopIsRefusedWithWhatToGive)
{
    const SExampleJobRun run(
        kSource, Macro("", "",
                       "    entity ekNoLoop = Plan(5159, [s: \"BoundariesIn\"], "
                       "[e: Create2DBoundaryCollectionEx(0, 0, 0, [e: ])], [s: ], [s: ]);\n"
                       "    return [e: Plan(5142, [s: \"MachiningPassesIn\", \"TrimBoundaries\"], "
                       "[e: ekRaster, ekNoLoop], [s: \"EnableTrimToBoundaries\"], "
                       "[s: \"true\"])];\n"));
    EXPECT_NE(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.err.find("The plan given as TrimBoundaries holds no boundary to trim the passes "
                           "to: the plan was not run. Give TrimBoundaries a boundaries plan of "
                           "closed boundaries"),
              std::string::npos)
        << run.Context();
    EXPECT_EQ(run.err.find("lie outside the boundaries' loops"), std::string::npos)
        << run.Context();
}

// The edited passes taken by the plan of passes edited by hand: by the id of
// the edit's passes they are linked and posted as the edit's own; by the
// default id, which names no output, the run says which ids there are, and
// the linking that finds nothing in it names its passes as what is empty.
TEST(TrimPassesJob, EditedPassesTakeTheOutputTheirIdNames)
{
    const std::string edit = "\"EnableTrimToBoundaries\"";
    const SExampleJobRun taken(kSource, Macro("", "", Edit(edit, "\"true\"", 0, 0, "6832")));
    ASSERT_EQ(taken.exitStatus, 0) << taken.Context();
    ExpectPostedProgramClearOfThePart(taken);

    const SExampleJobRun none(kSource, Macro("", "", Edit(edit, "\"true\"", 0, 0, "0")));
    EXPECT_NE(none.exitStatus, 0) << none.Context();
    EXPECT_NE(none.err.find("OutputID 0 names none of the outputs of the plan in SourcePlan, "
                            "which are MachiningPasses 6832"),
              std::string::npos)
        << none.Context();
    EXPECT_NE(none.err.find("failed: Give MachiningPasses the passes to link"), std::string::npos)
        << none.Context();
}

// A trim of finished passes that keeps none of them says how many came to
// it, which side of the contact it kept, why none was there, and what to
// change; where the value it names keeps the passes, they stay and are
// posted clear of the part, the holder too.
TEST(TrimPassesJob, ATrimThatKeepsNoPassSaysWhichSideItKeptAndWhatKeepsTheOther)
{
    // A shank of 6 from the flutes' top 4 up, then a holder of 40: above
    // the pocket's walls wherever the pencil runs.
    const std::string heldNames =
        ", \"ToolBodyDefinition\", \"ToolBodyLength\", \"ToolHolderDefinition\", "
        "\"ShaftProfileEnable\"";
    const std::string heldValues =
        ", \"[r: 6, 0, 6, 4]\", \"22\", \"[r: 40, 0, 40, 30]\", \"true\"";
    const std::string keepExterior = "\"SurfaceTrimKeepExterior\"";
    struct SCase
    {
        const char* what;
        std::string rest;
        std::vector<std::string> told;
        // The plan again with the value the text names, which keeps passes;
        // empty where the text's change is to the tool.
        std::string kept = {};
        std::vector<double> body = {}, holder = {};
    } cases[] = {
        // At its defaults the trim keeps where the tool shrunk by 0.3 mm
        // touches the surfaces, which passes that finish them never do.
        {"the raster trimmed to the surfaces at the defaults",
         "    return [e: Plan(5151, [s: \"MachiningPassesIn\", \"ProtectedSurfaces\"], [e: "
         "ekRaster, ekSurfaces], [s: ], [s: ])];\n",
         {"\"Edited Raster Passes 1\" kept none of the " + std::to_string(RasterCount()) +
              " passes it trims to the protected surfaces: at SurfaceTrimKeepExterior false it "
              "keeps the stretches where the tool, grown by OverThickness (-0.3), touches them",
          "or SurfaceTrimKeepExterior to true to keep the stretches clear of the surfaces."},
         "    return [e: Plan(5151, [s: \"MachiningPassesIn\", \"ProtectedSurfaces\"], [e: "
         "ekRaster, ekSurfaces], [s: " +
             keepExterior + "], [s: \"true\"])];\n"},
        // A roughing's passes stand its 0.5 mm of wall stock off the
        // faces it is trimmed to: the advice is of that stock, not of a
        // finishing tool that follows the faces.
        {"an area clearance trimmed to the part's faces at the defaults",
         ZLevelTrimmed(""),
         {"\"Area Clearance Passes 1 [10x0, 0.5]\" kept none of the ",
          "A Z-level plan's passes stand the stock it leaves on the walls (ToolThicknessXY 0.5) "
          "off them, and its inner passes farther: the tool touches the walls only along the "
          "passes beside them, and only where OverThickness is above that stock. Set "
          "OverThickness a little above it (0.55)"},
         ZLevelTrimmed("0.55")},
        // The holder given to the pencil passes, which keep it off the
        // part: the holder trim's default keeps its collisions, and there
        // are none.
        {"pencil passes in a holder trimmed to it at the defaults",
         PencilTrimmed(heldNames, heldValues, 5209, "", ""),
         {"\"Edited Pencil Passes 1\" kept none of the 8 passes it trims to the toolholder: at "
          "SurfaceTrimKeepExterior false it keeps the stretches where the tool with its body and "
          "holder, grown by OverThickness (-0.3), meets the model, the holder's collisions among "
          "them, and along these passes the tool so grown meets the model nowhere",
          "Set SurfaceTrimKeepExterior to true to keep the stretches the holder clears"},
         PencilTrimmed(heldNames, heldValues, 5209, keepExterior, "\"true\""),
         {6, 0, 6, 4},
         {40, 0, 40, 30}},
        // A holder of 100 given to the trim alone, on flutes of 18 mm: its
        // bottom at their top, 1.3 mm below the pocket's walls all round.
        {"pencil passes trimmed to a holder wider than the pocket, keeping what it clears",
         PencilTrimmed("", "", 5209,
                       "\"ToolHolderDefinition\", \"ToolFluteLength\", " + keepExterior,
                       "\"[r: 100, 0, 100, 20]\", \"18\", \"true\""),
         {"\"Edited Pencil Passes 1\" kept none of the 8 passes it trims: with "
          "SurfaceTrimKeepExterior true it keeps the stretches where the tool with its body and "
          "holder, grown by -0.3 (OverThickness and ToolThicknessZ), clears the protected "
          "surfaces, and it meets them all along these passes",
          "a slimmer holder (ToolHolderDefinition)"}},
        {"pencil passes trimmed to a holder that neither they nor the trim have",
         PencilTrimmed("", "", 5209, "", ""),
         {"kept none of the 8 passes it trims to the toolholder, and the tool has no holder to "
          "trim to: ToolHolderDefinition is empty",
          "Give the holder's profile in ToolHolderDefinition"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(kSource, Macro("", "", c.rest));
        EXPECT_NE(run.exitStatus, 0) << run.Context();
        for (const std::string& text : c.told)
            EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.Context();
        if (c.kept.empty())
            continue;
        const SExampleJobRun kept(kSource, Macro("", "", c.kept));
        ASSERT_EQ(kept.exitStatus, 0) << kept.Context();
        EXPECT_FALSE(kept.Boundaries().empty()) << kept.Context();
        if (c.holder.empty())
            continue;
        ExpectPostedProgramClearOfThePart(kept);
        const fs::path root = kept.folder.Path();
        const SInterpretedProgram program =
            InterpretProgram(root / "edited.ngc", root / "tools.tbl");
        const SBodyReport body =
            CheckToolBody(program.moves, ReadPartTriangles(kSource / "examples/parts/insert.stl"),
                          {{kTool,
                            {BodySection(kBallFlutes, c.body, c.holder),
                             -(kTolerance + kProgramRounding), kRapidClearance, 3}}});
        EXPECT_GT(body.samples, 0u);
        EXPECT_TRUE(body.Passed()) << body.Describe();
    }
}

// A trim given nothing to trim to says what to give it: without protected
// surfaces it hands the passes on as they came, and with surfaces of no face
// it fails.
TEST(TrimPassesJob, ATrimGivenNoSurfacesToTrimToSaysWhatToGive)
{
    const std::string noFaces =
        "    entity ekNone = Plan(5155, [s: \"Entities\"], [e: ekLoader], "
        "[s: \"IncludeGeometryLevels\"], [s: \"[i: 77]\"]);\n"
        "    entity ekNoFaces = Plan(5156, [s: \"Geometry\"], [e: ekNone], [s: \"Tolerance\"], "
        "[s: \"0.002\"]);\n";
    const std::string handedOn = "\"Edited Raster Passes 1\" trims none of the " +
                                 std::to_string(RasterCount()) +
                                 " passes and hands them on as they came: it was given no "
                                 "ProtectedSurfaces";
    const std::string noSurface =
        "The plan given as ProtectedSurfaces holds no surface to trim the passes to";
    struct SCase
    {
        const char* what;
        std::string rest;
        bool fails;
        std::string told;
    } cases[] = {
        {"a surface trim without surfaces",
         "    return [e: Plan(5151, [s: \"MachiningPassesIn\"], [e: ekRaster], [s: ], [s: ])];\n",
         false, handedOn},
        {"a holder trim without the model",
         "    return [e: Plan(5209, [s: \"MachiningPassesIn\"], [e: ekRaster], [s: ], [s: ])];\n",
         false, handedOn},
        {"a surface trim to surfaces of no face",
         noFaces + "    return [e: Plan(5151, [s: \"MachiningPassesIn\", \"ProtectedSurfaces\"], "
                   "[e: ekRaster, ekNoFaces], [s: ], [s: ])];\n",
         true, noSurface},
        {"a holder trim to a model of no face",
         noFaces + "    return [e: Plan(5209, [s: \"MachiningPassesIn\", \"ProtectedSurfaces\"], "
                   "[e: ekRaster, ekNoFaces], [s: ], [s: ])];\n",
         true, noSurface},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(kSource, Macro("", "", c.rest));
        EXPECT_EQ(run.exitStatus != 0, c.fails) << run.Context();
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
        if (!c.fails)
            EXPECT_EQ(run.Boundaries().size(), RasterCount()) << run.Context();
        else
            EXPECT_NE(run.err.find("No surfaces are selected"), std::string::npos) << run.Context();
    }
}
