#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PostProcessing/CLDFile.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"

// CL data read by the database loader, picked as a toolpath and posted with
// the example G-code post, as a shop posts a toolpath made elsewhere: rs274
// plays the program back against the block the CL data finishes.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

// CL data records: text ("type subtype words"), or a motion record of points
// where the text is empty.
struct SCLRecord
{
    std::string text;
    std::vector<Cxyz<double>> points;
};

void WriteCLData(const fs::path& path, const std::vector<SCLRecord>& records)
{
    CCLDFile writer;
    if (!writer.Open(path.string().c_str(), {path.parent_path()}))
        throw std::runtime_error("the CL data file could not be opened");
    for (const SCLRecord& record : records) {
        const bool written = record.text.empty()
                                 ? writer.WriteMotionRecord(5000, 5, 0, 0, record.points, {})
                                 : writer.WriteTextRecord(record.text.c_str());
        if (!written)
            throw std::runtime_error("the CL data record could not be written");
    }
    writer.Close();
}

// The job: the CL data of cl.cld loaded, its first toolpath picked as
// "Wall" and posted into cl.ngc, in the job's folder.
constexpr const char* kJob = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("cl.cld"), "true"]);
    entity ekPicked = Plan(5214, [s: "MachiningPasses"], [e: ekLoader],
                           [s: "ToolpathNumber", "DefaultEntityLabel"], [s: "0", Quoted("Wall")]);
    return [e: CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekPicked])],
                          [s: "PostProcessorName", "FileName"],
                          [s: Quoted("G-code"), Quoted("./cl.ngc")], false)];
}
)";
}  // namespace

// A block with its top at 0 whose side wall x = 0 a flat end mill D10 (tool
// 1) finishes 5 deep along Y, and the CL data ends there in the cut: of cut
// moves only, or after a rapid down over the block's corner. The program
// leaves the wall at feed before any rapid, to the height of the rapid
// where the CL data has one; where it has none the post knows no clear
// height, says so in the program and on standard error, and leaves at feed
// in machine coordinates. The wall is cut at the data's feed, whether or not
// the data has a rapid record.
TEST(ImportedCLPostJob, CLDataThatEndsInItsCutLeavesItAtFeed)
{
    const SCLRecord tool{"-2000 20 0 5.0 0.0", {}};
    const SCLRecord load{"2000 1055 1.0", {}};
    const SCLRecord spindle{"2000 1031 12000.0", {}};
    const SCLRecord feed{"2000 1009 1000.0", {}};
    const SCLRecord rapid{"2000 5", {}};
    const SCLRecord end{"14000 0", {}};
    const SCLRecord wall{"", {{-5, -10, -5}, {-5, 10, -5}}};
    const struct
    {
        const char* name;
        std::vector<SCLRecord> records;
        bool warned;
    } cases[] = {
        // Without a rapid record the data's fastest feed takes the rapids'
        // place in the toolpath's feeds, yet the wall given at it is still
        // cut at it; a rapid record with no move after it only tells the
        // import that the data has rapids.
        {"cut moves only", {tool, load, spindle, feed, wall, end}, true},
        {"cut moves only, with a rapid record",
         {tool, load, spindle, feed, wall, rapid, end},
         true},
        {"after a rapid over the corner",
         {tool, load, spindle, feed, rapid, SCLRecord{"", {{-5, -30, 20}, {-5, -30, 2}}}, feed,
          SCLRecord{"", {{-5, -30, -5}, {-5, -10, -5}}}, wall, end},
         false},
    };
    const std::vector<SPartTriangle> block = BoxPart({0, -20, -20}, {40, 20, 0});
    const CheckToolTable cutters = {{1, {ECheckCutterShape::kFlatEnd, 5, 0}}};
    constexpr double kClear = 5;  // mm above the block
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SExampleJobRun run(kSource, kJob, "--progress=none", [&](const fs::path& root) {
            WriteCLData(root / "cl.cld", c.records);
        });
        ASSERT_EQ(run.exitStatus, 0) << run.Context();
        const fs::path root = run.folder.Path();
        const std::string program = SExampleJobRun::ReadWhole(root / "cl.ngc");
        EXPECT_EQ(run.err.find("ends in its cut") != std::string::npos, c.warned) << run.Context();
        EXPECT_EQ(program.find("(Warning: ") != std::string::npos, c.warned) << program;
        if (!RS274Available())
            GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
        WriteRS274ToolTable(root / "tools.tbl", {{1, 10}});
        const SInterpretedProgram played = InterpretProgram(root / "cl.ngc", root / "tools.tbl");
        ASSERT_EQ(played.errors, "") << program;
        EXPECT_EQ(ToolChangeFaults(played.output, played.moves, kClear), "") << program;
        bool wallCut = false;
        for (const SCanonMove& move : played.moves)
            wallCut = wallCut || (move.kind == ECanonMoveKind::kFeed && move.feed == 1000 &&
                                  LengthSquared(move.end - Cxyz<double>{-5, 10, -5}) < 1e-6);
        EXPECT_TRUE(wallCut) << program;
        const SGougeReport rapids = CheckRapids(played.moves, block, cutters);
        EXPECT_TRUE(rapids.Passed()) << rapids.Describe() << "\n" << program;
    }
}
