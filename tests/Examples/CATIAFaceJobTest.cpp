/*
 * Builds a small model archive in code, machines it with a macro job and checks the posted G-code
 * move by move; a second test checks that files no reader takes are declined without leaving
 * anything behind. SaveFace writes a square face at z = 5, FaceJob writes the macro that loads it
 * by its path, and rs274 interprets the program the job posts. The numbers the first test expects
 * come from the sizes in SaveFace and the region, stepover and tolerance in FaceJob, so these must
 * change together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "DETKGeometry/DETKEntities.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobRun.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"

// A face of CATIA geometry in an archive, machined as a new user would: the
// README's job helpers load it, keep its top surface, tessellate it, finish
// it with the ball nose D6 inside a square, link and post it.

namespace {
namespace fs = std::filesystem;

// Makes one entity of type T, lets fill set its fields and returns the key by which later entities
// refer to it.
template <class T, class F> CEntityKey Add(CEntityDatabase& database, F fill)
{
    CEntityKey key = kNoEntity;
    {
        // The inner block ends the holder's life before CommitEntity runs, so the entity is filled
        // and let go by the time it is committed. The T() here serves only to ask for the type
        // number.
        CEntityHolderW<T> entity(&database, T().GetTypeNumber(), key);
        fill(*entity);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// A curve-bounded surface over the plane z = 5, its outer boundary a 40 mm
// square of four lines in the plane's parameter space.
void SaveFace(const fs::path& path)
{
    // Entities are made from the bottom up, since each one stores the keys of those it rests on:
    // placement, plane, lines, segments, outer boundary, face.
    CEntityDatabase database;
    const CEntityKey placement = Add<CDETKAxisPlacement3D>(database, [](auto& p) {
        p.location = {0, 0, 5};
        p.axis = {0, 0, 1};
        p.refDirection = {1, 0, 0};
    });
    const CEntityKey plane =
        Add<CDETKPlane>(database, [&](CDETKPlane& p) { p.position = placement; });
    // The corners run counterclockwise, and the index below wraps at 4, so the last line ends
    // where the first begins. Their z stays 0 because the height comes from the placement alone.
    const Cxyz<double> corners[] = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
    std::vector<CEntityKey> segments;
    for (int i = 0; i < 4; ++i) {
        const Cxyz<double> a = corners[i], b = corners[(i + 1) % 4];
        const CEntityKey line = Add<CDETKLine>(database, [&](CDETKLine& l) {
            l.pnt = a;
            // Each side is 40 long, so the division gives a unit vector: (40, 0, 0) / 40 = (1, 0,
            // 0). A square of another size needs both 40s changed as well as the corners.
            l.dirOrientation = (b - a) / 40.0;
            l.dirMagnitude = 40;
        });
        segments.push_back(Add<CDETKCompositeCurveSegment>(
            database, [&](CDETKCompositeCurveSegment& s) { s.parentCurve = line; }));
    }
    const CEntityKey outer = Add<CDETKOuterBoundaryCurve>(database, [&](auto& b) {
        b.segments = segments;
        // This count repeats the length of the list above, as boundaryCount does for the face;
        // each must be kept in step with its list.
        b.nSegments = 4;
        b.closedCurve = true;
        b.basisSurface = plane;
    });
    const CEntityKey face = Add<CDETKCurveBoundedSurface>(database, [&](auto& f) {
        f.basisSurface = plane;
        f.boundaries = {outer};
        f.boundaryCount = 1;
        f.implicitOuter = 0;
    });
    SaveEntityArchive(database, path.string(), {face});
}

// The region of 30 mm by 30 mm lies 5 mm inside the face on all sides, so the passes keep away
// from its edges. Parameter names and values pair up by position, so an addition to slNames needs
// its value at the same place in slValues. The program is posted to the job's own folder as
// job.ngc, where the test looks for it.
std::string FaceJob(const fs::path& model)
{
    return "include \"examples/machine-job.mco\"\n"
           "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n"
           "{\n"
           "    CreatePlan(5201, [s: ], [e: ], [s: \"ProjectTapeDirectory\", "
           "\"ProjectToolDatabase\"], [s: Quoted(\".\"), Quoted(\"examples/tools.tdb\")], false);\n"
           "    entity ekLoader = Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
           "[s: Quoted(\"" +
           model.string() +
           "\"), \"true\"]);\n"
           "    entity ekTop = Plan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ]);\n"
           "    entity ekSurfaces = Plan(5156, [s: \"Geometry\"], [e: ekTop], [s: \"Tolerance\"], "
           "[s: \"0.002\"]);\n"
           "    entity ekRegion = BoundaryPlan(Create2DBoundary([r: -15, -15, 15, -15, 15, 15, "
           "-15, 15], [i: 0, 1, 2, 3, 0], true), \"Region\");\n"
           "    stringList slNames = ToolParameters();\n"
           "    slNames += [s: \"MachStepover\", \"Tolerance\", \"ToolThickness\"];\n"
           "    stringList slValues = BallNoseD6();\n"
           "    slValues += [s: \"1\", \"0.01\", \"0\"];\n"
           "    entity ekFinishing = Plan(5124, [s: \"Surfaces\", \"ConstraintBoundaries\"], "
           "[e: ekSurfaces, ekRegion], slNames, slValues);\n"
           "    entity ekLinked = Plan(5163, [s: \"MachiningPasses\"], [e: ekFinishing], "
           "[s: \"LinkRetractStyle\"], [s: \"2\"]);\n"
           "    entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], "
           "[e: Folder([e: ekLinked])], [s: \"PostProcessorName\", \"FileName\"], "
           "[s: Quoted(\"G-code\"), Quoted(\"./job.ngc\")], false);\n"
           "    return [e: ekLinked, ekPost];\n"
           "}\n";
}

TEST(CATIAFaceJob, ACurveBoundedPlaneIsFinishedAtItsHeight)
{
    if (!RS274Available())
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    // The model gets a folder apart from the job's, so the macro must name it by its full path.
    CScratchFolder models;
    const fs::path model = models / "face.hba";
    SaveFace(model);
    const SExampleJobRun job(KAVREL_SOURCE_DIR, FaceJob(model), "--summary");
    ASSERT_EQ(job.exitStatus, 0) << job.Context();
    const std::string summary = "summary: tool 2 (diameter 6, corner radius 3), ";
    const std::size_t at = job.out.find(summary);
    ASSERT_NE(at, std::string::npos) << job.Context();
    EXPECT_NE(job.out.find("results: 2"), std::string::npos) << job.Context();
    const fs::path root = job.folder.Path();
    // The table gives rs274 the same tool 2 of diameter 6 that the summary line names.
    WriteRS274ToolTable(root / "tools.tbl", {{2, 6.0}});
    const SInterpretedProgram program = InterpretProgram(root / "job.ngc", root / "tools.tbl");
    EXPECT_EQ(program.errors, "");
    // Inside the region every feed move lies on the face; leads and links
    // rise off it outside, and nothing cuts deeper anywhere.
    std::size_t feeds = 0;
    for (const SCanonMove& move : program.moves) {
        if (move.kind == ECanonMoveKind::kTraverse)
            continue;
        // The depth is checked before the region filter, so it also covers leads and links that
        // end outside the square. The 0.01 is the tolerance the job sets for the finishing plan.
        EXPECT_GE(move.end.z, 5 - 0.01) << ProgramPlace(move) << ": nothing cuts deeper";
        if (std::abs(move.end.x) > 15 || std::abs(move.end.y) > 15)
            continue;
        ++feeds;
        EXPECT_NEAR(move.end.z, 5, 0.01) << ProgramPlace(move);
    }
    // Without this, a program with no feed moves inside the region would pass, as the loop would
    // have nothing to compare.
    EXPECT_GT(feeds, 10u) << "cutting above 0";
    // 31 passes 1 mm apart across the 30 mm square.
    const std::size_t cuttingAt = job.out.find(", cutting ", at);
    ASSERT_NE(cuttingAt, std::string::npos) << job.Context();
    // The text ", cutting " is ten characters long, so stod starts at the number. 31 passes of 30
    // mm make 930 mm; 30 of them would make 900, which is not above the limit.
    EXPECT_GT(std::stod(job.out.substr(cuttingAt + 10)), 900) << job.Context();
}
// Without a CATIA library the loader declines the file before it makes or
// writes anything, names the version, and a second load in the same run,
// with the library's lock free again, is declined the same way.
TEST(CATIAFaceJob, FilesWithoutTheLibraryAreDeclinedAndLeaveNothing)
{
    const struct
    {
        const char* file;
        const char* line;
    } cases[] = {
        {"part.CATPart", "No reader takes this kind of file (CATIA V5): "},
        {"part.model", "No reader takes this kind of file (CATIA V4): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CScratchFolder models;
        const fs::path model = models / c.file;
        // The file does exist, so the job cannot be declined merely because the model is missing.
        std::ofstream(model) << "not a part file\n";
        const std::string load = "Plan(5153, [s: ], [e: ], [s: \"FileName\", \"SuppressDialogs\"], "
                                 "[s: Quoted(\"" +
                                 model.string() + "\"), \"true\"])";
        // The same load stands twice in the returned list, which puts both attempts into one run
        // of the host program.
        const SExampleJobRun job(KAVREL_SOURCE_DIR,
                                 "include \"examples/machine-job.mco\"\n"
                                 "entityList main(const entity& ekBoundaryPlan, "
                                 "const entityList& elSelectedPlans)\n{\n    return [e: " +
                                     load + ", " + load + "];\n}\n");
        EXPECT_EQ(job.exitStatus, 1) << job.Context();
        const std::string line = std::string(c.line) + model.string();
        const std::size_t first = job.err.find(line);
        ASSERT_NE(first, std::string::npos) << job.Context();
        // The second search starts behind the first hit, so one message cannot count for both
        // loads.
        EXPECT_NE(job.err.find(line, first + line.size()), std::string::npos)
            << "the second load is declined the same way\n"
            << job.Context();
        EXPECT_NE(job.err.find("kavrel: error 101 (plan failed)"), std::string::npos)
            << job.Context();
        EXPECT_NE(job.err.find("5153"), std::string::npos) << job.Context();
        EXPECT_EQ(job.out.find("results:"), std::string::npos) << job.Context();
        // The engine's own log of the run is kept in state/.
        const fs::path root = job.folder.Path();
        // The first part of the path relative to the root is the top folder: "state/run.log" gives
        // "state" and is passed over, while a .log file anywhere else fails.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (*entry.path().lexically_relative(root).begin() != "state") {
                EXPECT_NE(entry.path().extension(), ".log") << entry.path();
            }
        std::size_t left = 0;
        // Counts files and folders alike; the one entry allowed is the model written above.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(models.Path()))
            ++left;
        EXPECT_EQ(left, 1u) << "nothing written beside the model";
    }
}
}  // namespace
