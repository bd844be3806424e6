/*
 * Runs the host program as a separate process on a macro written to a scratch folder, then judges
 * the run by its exit status and captured text. The folder must be prepared and the macro written
 * before the command starts, and both output files are read only after it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/ScratchFolder.h"

// A UV fine finishing macro plan over the README's model, as a new user
// would add one: it is a parameter set, and its run fails.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// Each plan takes the entity made before it as input, from 5153 through 5155 and 5156 to 5224. The
// paths are relative, so the run has to start in the prepared folder.
constexpr char kMacro[] = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("examples/parts/insert.igs"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    entity ekMacro = Plan(5224, [s: "Surfaces"], [e: ekSurfaces], [s: ], [s: ]);
    return [e: ekMacro];
}
)";

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MacroPlanJob, AUVMacroPlanOverTheModelFailsAsAPlanNotAsAnUnknownKind)
{
    CScratchFolder folder;
    const fs::path root = folder.Path();
    PrepareExampleJobFolder(root, kSource);
    // The temporary stream closes at the end of this statement, so the macro is fully on disk
    // before the host reads it.
    std::ofstream(root / "macro.mco") << kMacro;
    const std::string command =
        "cd '" + root.string() +
        "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp XDG_STATE_HOME=\"$PWD/state\" '" +
        HostProgram() + "' macro.mco > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string out = ReadWhole(root / "out.txt");
    const std::string err = ReadWhole(root / "err.txt");
    const std::string context = "output:\n" + out + "\nerrors:\n" + err;
    // WEXITSTATUS means something only after a normal exit, so the test stops here otherwise.
    ASSERT_TRUE(WIFEXITED(status)) << context;
    EXPECT_EQ(WEXITSTATUS(status), 1) << context;
    // The failure names the plan and its kind once, then the error.
    EXPECT_NE(err.find("(5224) failed"), std::string::npos) << context;
    EXPECT_NE(err.find("kavrel: error 101 (plan failed)"), std::string::npos) << context;
    EXPECT_NE((out + err).find("plan UV Fine Finishing 1 [10x5, 0]: failed"), std::string::npos)
        << context;
    EXPECT_EQ((out + err).find("Cannot create an evaluator"), std::string::npos) << context;
}
}  // namespace
