#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/JobMacroText.h"
#include "Support/PartGougeCheck.h"

// A rest roughing given the stock model of a roughing before it, run as the
// user runs it: the roughing stops at PosZLo 0.3 over the plate of
// TwoPostsOnPlate, whose top stands at 0, and leaves 0.2 mm over the rest
// roughing's stock of 0.1 there. The rest roughing keeps its passes where
// the stock stands deeper in its tool than its negative OverThickness.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// Inside the plate's edge, so that nothing but its top and the posts is
// left to the rest roughing.
std::string JobMacro(const std::string& overThickness, const std::string& stockTop = "10",
                     const std::string& stockRegion = "ekRegion")
{
    const std::string overName = overThickness.empty() ? "" : ", \"OverThickness\"";
    const std::string overValue = overThickness.empty() ? "" : ", \"" + overThickness + "\"";
    std::ostringstream m;
    m << "include \"examples/machine-job.mco\"\n"
      << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      << MacroTessellatedModel("part.stl")
      << "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -28, -18, 28, -18, 28, 18, "
         "-28, 18], [i: 0, 1, 2, 3, 0], true), \"Region\");\n"
      << "    entity ekRough = Plan(5173, [s: \"Surfaces\", \"ConstraintBoundaries\"], [e: "
         "ekSurfaces, ekRegion], [s: \"ToolToolNumber\", \"ToolCutterDiameter\", "
         "\"ToolCornerRadius\", \"ToolFluteLength\", \"Tolerance\", \"ToolThickness\", "
         "\"Stepdown\", \"PosZLo\"], [s: \"1\", \"4\", \"0\", \"30\", \"0.01\", \"0.1\", "
         "\"1.45\", \"0.3\"]);\n"
      << "    entity ekRoughed = Plan(5149, [s: \"MachiningPasses\"], [e: ekRough], [s: ], "
         "[s: ]);\n"
      << "    entity ekStock = Plan(5141, [s: \"ConstraintBoundaries\", \"MachiningPassesIn\"], "
         "[e: "
      << stockRegion
      << ", Folder([e: ekRoughed])], [s: \"PosZLo\", \"PosZHi\", \"MachWeaveResolution\"], [s: "
         "\"-8\", \""
      << stockTop << "\", \"0.2\"]);\n"
      << "    return [e: Plan(5173, [s: \"Surfaces\", \"ConstraintBoundaries\", "
         "\"ProtectedSurfaces\"], [e: ekSurfaces, ekRegion, ekStock], [s: \"ToolToolNumber\", "
         "\"ToolCutterDiameter\", \"ToolCornerRadius\", \"ToolFluteLength\", \"Tolerance\", "
         "\"ToolThickness\", \"Stepdown\""
      << overName << "], [s: \"3\", \"2\", \"0\", \"30\", \"0.01\", \"0.1\", \"1\"" << overValue
      << "])];\n"
      << "}\n";
    return m.str();
}

// Whether a pass point printed lies over the plate's top, clear of the
// posts (radius 6 round x = +-12), below the stock's top at 0.3.
bool CutsThePlatesStock(const std::string& out)
{
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        double x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str(), "  point (%lf, %lf, %lf)", &x, &y, &z) != 3)
            continue;
        const bool clearOfPosts = std::abs(y) > 7 || std::abs(std::abs(x) - 12) > 7;
        if (clearOfPosts && z > 0.1 - 0.01 && z < 0.3 - 0.01)
            return true;
    }
    return false;
}
}  // namespace

// At the default OverThickness of -0.3 the tool meets the 0.2 mm left
// nowhere, and the run says so before the plan is named empty, with the
// value that takes it; an OverThickness shallower than the stock cuts it.
TEST(RestRoughingJob, StockThinnerThanTheOverThicknessIsLeftAndTheRunSaysWhy)
{
    const std::string kept = "\"Rest Area Clearance Passes 2 [2x0, 0.1]\" kept none of the ";
    struct SCase
    {
        const char* overThickness;  // empty: the default
        bool cuts;
        const char* told = nullptr;
    } cases[] = {
        {"", false,
         "passes it trims to the protected surfaces: it keeps the stretches where the tool, grown "
         "by OverThickness (-0.3), touches them, that is where they stand more than 0.3 mm into "
         "the tool itself"},
        {"-0.25", false, "it leaves the stock thinner than 0.25 mm to the next plan"},
        {"-0.1", true},
        {"0", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("OverThickness ") +
                     (*c.overThickness ? c.overThickness : "default"));
        const SExampleJobRun run(kSource, JobMacro(c.overThickness), "", [](const fs::path& root) {
            WritePartTriangles(root / "part.stl", TwoPostsOnPlate());
        });
        const std::size_t at = run.err.find(kept);
        if (c.cuts) {
            EXPECT_EQ(run.exitStatus, 0) << run.Context();
            EXPECT_TRUE(CutsThePlatesStock(run.out)) << run.Context();
            EXPECT_EQ(at, std::string::npos) << run.Context();
            continue;
        }
        EXPECT_NE(run.exitStatus, 0) << run.Context();
        EXPECT_FALSE(CutsThePlatesStock(run.out)) << run.Context();
        ASSERT_NE(at, std::string::npos) << run.Context();
        EXPECT_NE(run.err.find(c.told, at), std::string::npos) << run.Context();
        EXPECT_LT(at, run.err.find("made no passes")) << run.Context();
    }
}

// A stock model whose block is lower than the part, or narrower than where
// the rest roughing machines, holds air where the part's material stands:
// the rest roughing says so, naming both plans, the heights and the sides.
// It once took the block as it came, and could rapid into that material.
TEST(RestRoughingJob, AStockModelSmallerThanThePartIsWarnedOf)
{
    const std::string narrow = "BoundaryPlan(Create2DBoundary([r: -20, -18, 20, -18, 20, 18, -20, "
                               "18], [i: 0, 1, 2, 3, 0], true), \"Narrow\")";
    struct SCase
    {
        const char* what;
        std::string top, region;
        const char* told;  // null: no warning
    } cases[] = {
        {"the block up to the part's top", "10", "ekRegion", nullptr},
        {"the block 8 below the part's top", "2", "ekRegion",
         "the part reaches z 10 and x -28 to 28, y -18 to 18 where the plan machines, the block "
         "z 2 (PosZHi) and x "},
        {"the block narrower than the region", "10", narrow,
         "the part reaches z 10 and x -28 to 28, y -18 to 18 where the plan machines, the block "
         "z 10 (PosZHi) and x "},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SExampleJobRun run(
            kSource, JobMacro("0", c.top, c.region), "--summary",
            [](const fs::path& root) { WritePartTriangles(root / "part.stl", TwoPostsOnPlate()); });
        const std::size_t at = run.err.find("warning: The plan \"Rest Area Clearance Passes 2 "
                                            "[2x0, 0.1]\" reads the stock model of \"");
        if (!c.told) {
            EXPECT_EQ(at, std::string::npos) << run.Context();
            continue;
        }
        ASSERT_NE(at, std::string::npos) << run.Context();
        const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
        EXPECT_NE(line.find(c.told), std::string::npos) << line;
        EXPECT_NE(line.find("Give \"Stock Model"), std::string::npos) << line;
        EXPECT_NE(line.find("a PosZHi at or above the part's top and ConstraintBoundaries round "
                            "the part where the plan machines."),
                  std::string::npos)
            << line;
    }
}

// The same of a linking given a stock model to know: a raster finishing's
// links over a block lower than the part. A linking given the stock model
// its passes read already leaves the telling to their plan, once.
TEST(RestRoughingJob, ALinkingGivenAStockModelLowerThanThePartWarnsOfIt)
{
    struct SCase
    {
        const char* what;
        std::string top;
        bool raster;
        std::vector<std::string> warned;  // plans named, once each
    } cases[] = {
        {"a raster's links over the block up to the part's top", "10", true, {}},
        {"a raster's links over a block 8 below", "2", true, {"Raster Passes 2 [6x3, 0] Linked"}},
        {"a rest roughing's links over its own block",
         "2",
         false,
         {"Rest Area Clearance Passes 2 [2x0, 0.1]"}},
    };
    const std::string rest = "    return [e: Plan(5173, ";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string macro = JobMacro("0", c.top);
        const std::size_t at = macro.find(rest);
        ASSERT_NE(at, std::string::npos);
        if (c.raster) {
            macro.replace(
                at, macro.find("\n}\n", at) - at,
                "    entity ekRaster = Plan(5124, [s: \"Surfaces\", "
                "\"ConstraintBoundaries\"], [e: ekSurfaces, ekRegion], ToolParameters(), "
                "BallNoseD6());\n"
                "    return [e: Plan(5163, [s: \"MachiningPasses\", \"LinkClampSurfaces\"], "
                "[e: ekRaster, ekStock], [s: \"DefaultEntityLabel\"], "
                "[s: Quoted(\"Raster Passes 2 [6x3, 0] Linked\")])];");
        } else {
            const std::size_t end = macro.find("])];\n", at);
            macro.replace(end, 5, "]), ekStock], [s: ], [s: ])];\n");
            macro.replace(at, rest.size(),
                          "    return [e: Plan(5149, [s: \"MachiningPasses\", "
                          "\"LinkClampSurfaces\"], [e: Plan(5173, ");
        }
        const SExampleJobRun run(kSource, macro, "--summary", [](const fs::path& root) {
            WritePartTriangles(root / "part.stl", TwoPostsOnPlate());
        });
        std::vector<std::string> warned;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            const std::string head = "warning: The plan \"";
            if (!line.starts_with(head) ||
                line.find("reads the stock model of") == std::string::npos)
                continue;
            warned.push_back(line.substr(head.size(), line.find('"', head.size()) - head.size()));
            EXPECT_NE(line.find("the block z 2 (PosZHi)"), std::string::npos) << line;
        }
        EXPECT_EQ(warned, c.warned) << run.Context();
    }
}
