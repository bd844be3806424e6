#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "Support/ExampleJobFolder.h"
#include "Support/ScratchFolder.h"

// A rest finishing plan over the example insert, as a user would first try
// it: the job's helpers, a ball nose D4 and every other setting left alone.
// The passes are not made yet, so the plan fails, telling how many fillets
// it found.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

constexpr const char* kMacro = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekOutline = BoundaryPlan(Outline(), "Outline");
    entity ekRest = Plan(5248, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekOutline],
                         [s: "ToolCutterDiameter", "ToolCornerRadius"], [s: "4", "2"]);
    return [e: ekRest];
}
)";

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RestFinishingJob, InsertFailsWithItsFilletCounts)
{
    CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    std::ofstream(root / "job.mco") << kMacro;
    const std::string command = "cd '" + root.string() +
                                "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                "XDG_STATE_HOME=state '" +
                                KAVREL_HOST_PROGRAM + "' job.mco --log - > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = ReadWhole(root / "out.txt");
    const std::string err = ReadWhole(root / "err.txt");
    const std::string context = "output:\n" + out + "\nerrors:\n" + err;
    ASSERT_TRUE(WIFEXITED(status)) << context;
    EXPECT_EQ(WEXITSTATUS(status), 1) << context;
    EXPECT_NE(err.find("kavrel: error 101 (plan failed)"), std::string::npos) << context;
    EXPECT_EQ(out.find("results:"), std::string::npos) << context;
    std::smatch fillets;
    ASSERT_TRUE(std::regex_search(err, fillets,
                                  std::regex("\\(5248\\) failed: Rest finishing passes are not "
                                             "available yet: 0 steep and ([0-9]+) shallow "
                                             "fillets were made\\.")))
        << context;
    EXPECT_GE(std::stoi(fillets[1]), 1) << "the pocket's floor meets its wall";
    std::smatch chains;
    ASSERT_TRUE(std::regex_search(err, chains, std::regex("pencil chains ([0-9]+)"))) << context;
    EXPECT_GE(std::stoi(chains[1]), 1);
}
}  // namespace
