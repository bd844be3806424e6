#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"

// A shop's job on the example insert that roughs with the tool upright and
// finishes with it turned 20 degrees about X. The posts write a turned
// toolpath's positions in the part's frame and no word of its tool axis:
// the machine is set to that axis for the whole program, so one program of
// both would finish upright, or rough turned, into the part.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// The roughing and the turned finishing of a region about the pocket,
// each linked, then the programs given as posts of them (@POSTS@).
const char* const kJob = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.stl"), "true"]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"],
                             [e: Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ])],
                             [s: "Tolerance"], [s: "0.01"]);
    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -35, -25, 35, -25, 35, 25, -35, 25],
                                                    [i: 0, 1, 2, 3, 0], true), "Region");
    stringList slNames = ToolParameters();
    slNames += [s: "Stepdown", "ToolThickness"];
    stringList slValues = FlatEndMillD10();
    slValues += [s: "4", "0.5"];
    entity ekRoughing = Plan(5149, [s: "MachiningPasses"],
                             [e: Plan(5173, [s: "Surfaces", "ConstraintBoundaries"],
                                      [e: ekSurfaces, ekRegion], slNames, slValues)],
                             [s: "DefaultEntityLabel"], [s: Quoted("Upright roughing")]);
    slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolARotation"];
    slValues = BallNoseD6();
    slValues += [s: "3", "0.01", "20"];
    entity ekFinishing = Plan(5163, [s: "MachiningPasses"],
                              [e: Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                                       [e: ekSurfaces, ekRegion], slNames, slValues)],
                              [s: "DefaultEntityLabel"], [s: Quoted("Turned finishing")]);
    return [e: @POSTS@];
}
)";

std::string Post(const char* post, const std::string& toolpaths, const std::string& file)
{
    return std::string("CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: Folder([e: ") +
           toolpaths + "])], [s: \"PostProcessorName\", \"FileName\"], [s: Quoted(\"" + post +
           "\"), Quoted(\"./" + file + "\")], false)";
}

std::string Job(const std::string& posts)
{
    std::string job = kJob;
    job.replace(job.find("@POSTS@"), 7, posts);
    return job;
}

void RegisterFiveAxisPost(const fs::path& root)
{
    RegisterShopPost(root, kSource / "examples/five-axis-post.mco", "five-axis-post.mco",
                     "Five-axis", {});
}

// Each post refuses the program of both, naming the turned toolpath, the
// axes and what to do, and writes nothing.
TEST(MixedToolRotationsJob, NeitherPostWritesOneProgramOfTwoToolAxes)
{
    for (const char* post : {"G-code", "Five-axis"}) {
        SCOPED_TRACE(post);
        const SExampleJobRun run(kSource, Job(Post(post, "ekRoughing, ekFinishing", "both.ngc")),
                                 "--progress=none", RegisterFiveAxisPost);
        EXPECT_EQ(run.exitStatus, 1) << run.Context();
        EXPECT_NE(run.err.find("The toolpath \"Turned finishing\" turns its tool by A 20, B 0, "
                               "C 0 degrees, and the toolpath \"Upright roughing\" before it by "
                               "A 0, B 0, C 0, while the machine holds one tool axis through "
                               "the program: no NC program was written. Post the toolpaths of "
                               "each tool rotation into a program of their own."),
                  std::string::npos)
            << run.Context();
        EXPECT_FALSE(fs::exists(fs::path(run.folder.Path()) / "both.ngc"));
    }
}

// As the error says, each axis posted into a program of its own is written.
TEST(MixedToolRotationsJob, EachToolAxisPostsIntoAProgramOfItsOwn)
{
    const SExampleJobRun run(kSource,
                             Job(Post("Five-axis", "ekRoughing", "upright.ngc") + ", " +
                                 Post("G-code", "ekFinishing", "turned.ngc")),
                             "--progress=none", RegisterFiveAxisPost);
    EXPECT_EQ(run.exitStatus, 0) << run.Context();
    for (const char* file : {"upright.ngc", "turned.ngc"}) {
        const std::string program = SExampleJobRun::ReadWhole(fs::path(run.folder.Path()) / file);
        EXPECT_NE(program.find(" M6"), std::string::npos) << file << "\n" << run.Context();
        EXPECT_NE(program.find("G1 "), std::string::npos) << file;
    }
}
}  // namespace
