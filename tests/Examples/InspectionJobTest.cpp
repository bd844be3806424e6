#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Support/ExampleJobRun.h"

// The inspection plans run by kavrel over the example insert: the vectors
// plan (its collection stays empty, as no macro makes vectors), the probing
// program written into the job folder and the results read back from it.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

std::string InspectionJob(const std::string& resultsNames, const std::string& resultsValues)
{
    return R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekVectors = Plan(5218, [s: "Surfaces"], [e: ekSurfaces], [s: ], [s: ]);
    entity ekProgram = Plan(5219, [s: "InspectionVectorData"], [e: ekVectors],
                            [s: "InspectionCNCFileName"], [s: Quoted("./probe.tab")]);
    Plan(5220, [s: "InspectionResultsFile"], [e: ekProgram], [s: )" +
           resultsNames + "], [s: " + resultsValues + R"(]);
    return [e: ];
}
)";
}
}  // namespace

TEST(InspectionJob, WritesTheProbingProgramAndReadsItBack)
{
    const SExampleJobRun run(kSource, InspectionJob("", ""));
    ASSERT_EQ(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.out.find("results: 0"), std::string::npos) << run.Context();
    // No template lies beside the host program: only the framing lines.
    EXPECT_EQ(ReadWholeFile(run.folder / "probe.tab"),
              "BEGIN probe.tab\r\n0       DIR    2\r\n[END]\r\n")
        << run.Context();
}

TEST(InspectionJob, AMissingResultsFileFailsTheResultsPlan)
{
    const SExampleJobRun run(
        kSource, InspectionJob("\"InspectionResultsFileName\"", "Quoted(\"./missing.tab\")"));
    EXPECT_NE(run.exitStatus, 0) << run.Context();
    EXPECT_NE(run.err.find("kavrel: error 101 (plan failed)"), std::string::npos) << run.Context();
    EXPECT_NE(run.err.find("(5220) failed: Could not find file ./missing.tab"), std::string::npos)
        << run.Context();
    EXPECT_TRUE(fs::exists(run.folder / "probe.tab")) << run.Context();
}
