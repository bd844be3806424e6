#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"

// Two finishings of the example insert whose tools are given one number.
// The posts change tools only where the number changes, and the machine
// holds one tool under each: one program of both would cut the second with
// the first's tool, along passes placed for another.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// Two rasters over the pocket's region, tool 1 each, of the diameters and
// corner radii given (@FIRST@, @SECOND@), linked and posted together by
// the post given (@POST@).
const char* const kJob = R"(include "examples/machine-job.mco"
entity Raster(const entity& ekSurfaces, const entity& ekRegion, const string& strLabel,
              const string& strDiameter, const string& strCorner)
{
    entity ekPasses = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekRegion],
                           [s: "ToolToolNumber", "ToolCutterDiameter", "ToolCornerRadius",
                            "ToolFluteLength", "MachStepover"],
                           [s: "1", strDiameter, strCorner, "25", "4"]);
    return Plan(5163, [s: "MachiningPasses"], [e: ekPasses], [s: "DefaultEntityLabel"],
                [s: Quoted(strLabel)]);
}
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.stl"), "true"]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekLoader], [s: ], [s: ]);
    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -35, -25, 35, -25, 35, 25, -35, 25],
                                                    [i: 0, 1, 2, 3, 0], true), "Region");
    entity ekFirst = Raster(ekSurfaces, ekRegion, "First", @FIRST@);
    entity ekSecond = Raster(ekSurfaces, ekRegion, "Second", @SECOND@);
    return [e: CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekFirst, ekSecond])],
                          [s: "PostProcessorName", "FileName"],
                          [s: Quoted("@POST@"), Quoted("./both.ngc")], false)];
}
)";

std::string Job(const std::string& post, const std::string& first, const std::string& second)
{
    std::string job = kJob;
    for (const auto& [mark, text] : {std::pair<std::string, std::string>{"@FIRST@", first},
                                     {"@SECOND@", second},
                                     {"@POST@", post}})
        job.replace(job.find(mark), mark.size(), text);
    return job;
}

void RegisterFiveAxisPost(const fs::path& root)
{
    RegisterShopPost(root, kSource / "examples/five-axis-post.mco", "five-axis-post.mco",
                     "Five-axis", {});
}

// Tools of one number and other sizes are refused by each post, naming both
// toolpaths, their sizes and what to give; tools of one number and the same
// sizes (one tool used twice) post into one program under one change.
TEST(SharedToolNumberJob, ToolsOfOneNumberPostOnlyWhereTheirSizesAgree)
{
    struct SCase
    {
        const char* name;
        const char* second;
        const char* told;  // null: the program is written
    };
    const SCase cases[] = {
        {"another diameter", "\"10\", \"5\"",
         "The toolpath \"Second\" has tool number 1 with diameter 10 and corner radius 5, and the "
         "toolpath \"First\" before it the same number with diameter 6 and corner radius 3, "
         "while the machine holds one tool under each number: no NC program was written. Give "
         "each tool a ToolToolNumber of its own."},
        {"another corner radius", "\"6\", \"1\"",
         "The toolpath \"Second\" has tool number 1 with diameter 6 and corner radius 1"},
        {"the same tool", "\"6\", \"3\"", nullptr},
    };
    for (const char* post : {"G-code", "Five-axis"}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(post) + ", " + c.name);
            const SExampleJobRun run(kSource, Job(post, "\"6\", \"3\"", c.second),
                                     "--progress=none", RegisterFiveAxisPost);
            const fs::path program = fs::path(run.folder.Path()) / "both.ngc";
            if (!c.told) {
                EXPECT_EQ(run.exitStatus, 0) << run.Context();
                const std::string text = SExampleJobRun::ReadWhole(program);
                EXPECT_NE(text.find("T1 M6"), std::string::npos) << run.Context();
                EXPECT_EQ(text.find("T1 M6"), text.rfind("T1 M6")) << run.Context();
                continue;
            }
            EXPECT_EQ(run.exitStatus, 1) << run.Context();
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.Context();
            EXPECT_FALSE(fs::exists(program));
        }
    }
}
}  // namespace
