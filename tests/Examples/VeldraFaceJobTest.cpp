/*
 * Builds a small archive in memory, runs macros over it in a job folder, and judges each run by
 * its exit status, its output and the moves of its posted program. SJob ties this together: its
 * constructor hands its base a callback that fills the folder, then plays back the posted program
 * if there is one. The tests only read the members this leaves behind. File names and the height
 * 12 are shared by convention between the macros, SJob and the tests, so they must change
 * together.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Database/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "Examples/PostedProgramCheck.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"

// A new user's job on an archive of kernel part geometry: one face on a
// plane at z = 12 over [-20, 20]^2, bounded by four straight curves, saved
// from the face alone. It is loaded, kept as top-level, tessellated,
// finished by raster passes of the ball nose D6 inside [-15, 15]^2, linked
// and posted. And without a kernel, a part file is declined in so many words.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
constexpr double kOnPlane = 0.01;  // mm

// T can't be deduced from a lambda, so callers name it. Nothing here checks that type belongs to
// T; the two must be kept in step at each call.
template <class T>
CEntityKey Make(CEntityDatabase& database, std::int32_t type, const std::function<void(T&)>& fill)
{
    CEntityKey key = kNoEntity;
    {
        // The inner block ends the holder's life before the entity is committed under the same
        // key.
        CEntityHolderW<T> entity(&database, static_cast<std::uint32_t>(type), key);
        fill(*entity);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Writes the face with what it refers to, as a partial save does.
void SaveFaceArchive(const fs::path& path)
{
    // Entities are made from the bottom up, because each one stores the keys of those it refers
    // to: frame, plane, curves, boundary, face.
    CEntityDatabase database;
    const CEntityKey frame = Make<CMarlstoneCoordinateSystem>(
        database, kTypeMarlstoneCoordinateSystem, [](CMarlstoneCoordinateSystem& f) {
            f.origin = {0, 0, 12};
        });
    const CEntityKey plane =
        Make<CMarlstonePlane>(database, kTypeMarlstonePlane, [&](CMarlstonePlane& p) {
            p.coordinateSystemKey = frame;
            p.uStart = p.vStart = -20;
            p.uEnd = p.vEnd = 20;
        });
    // Counter-clockwise seen from above. Curve i runs from corner i to corner (i + 1) % 4, so
    // curve 3 goes from (-20, 20) back to (-20, -20) and closes the loop.
    const Cxyz<double> corners[] = {{-20, -20, 12}, {20, -20, 12}, {20, 20, 12}, {-20, 20, 12}};
    std::vector<CEntityKey> curves;
    for (int i = 0; i < 4; ++i)
        curves.push_back(Make<CMarlstoneBSplineCurve>(
            database, kTypeMarlstoneBSplineCurve, [&](CMarlstoneBSplineCurve& c) {
                c.degree = 1;
                c.controlPoints = {corners[i], corners[(i + 1) % 4]};
                // Two control points at degree 1 need 2 + 1 + 1 = 4 knots; the doubled ends make
                // the curve start and end on its corners.
                c.knots = {0, 0, 1, 1};
            }));
    const CEntityKey boundary =
        Make<CMarlstoneBoundary>(database, kTypeMarlstoneBoundary, [&](CMarlstoneBoundary& b) {
            b.curveKeys = curves;
            b.surfaceKey = plane;
            b.modelSpace = true;
            b.blankStatus = 1;
            b.dependencyStatus = 1;
        });
    const CEntityKey face =
        Make<CMarlstoneFace>(database, kTypeMarlstoneFace, [&](CMarlstoneFace& f) {
            f.surfaceKey = plane;
            f.boundaryKeys = {boundary};
        });
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // A failed ASSERT returns from this function alone, which must therefore return void; the
    // failure is recorded and the caller goes on.
    ASSERT_GE(fd, 0);
    {
        // The block destroys the writer while its descriptor is still open.
        EntityArchiveFile writer(&database, fd, path.string(), 1);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.WriteEntity(face, true));
        writer.Close();
    }
    ::close(fd);
}

// Each plan takes the entity of the one before it. Names and values pair by position, so both
// lists must grow in the same order: MachStepover 2, Tolerance 0.01, ToolThickness 0. A D6 ball
// centred on the square's edge at 15 reaches 18, still within the face's 20.
const char* kFaceMacro = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory", "ProjectToolDatabase"],
               [s: Quoted("."), Quoted("examples/tools.tdb")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                           [s: Quoted("face.hba"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002"]);
    stringList slNames = ToolParameters();
    slNames += [s: "MachStepover", "Tolerance", "ToolThickness"];
    stringList slValues = BallNoseD6();
    slValues += [s: "2", "0.01", "0"];
    entityList elSquare =
        Create2DBoundary([r: -15, -15, 15, -15, 15, 15, -15, 15], [i: 0, 1, 2, 3, 0], true);
    entity ekFinishing = Plan(5124, [s: "Surfaces", "ConstraintBoundaries"],
                              [e: ekSurfaces, BoundaryPlan(elSquare, "Square")], slNames,
                              slValues);
    entity ekLinked = Plan(5163, [s: "MachiningPasses"], [e: ekFinishing],
                           [s: "LinkRetractStyle", "DefaultEntityLabel",
                            "LinkVerticalLeadInRadius", "LinkVerticalLeadOutRadius"],
                           [s: "2", Quoted("Finishing"), "0", "0"]);
    entity ekPost = CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked])],
                               [s: "PostProcessorName", "FileName"],
                               [s: Quoted("G-code"), Quoted("./face.ngc")], false);
    return [e: ekLinked, ekPost];
}
)";

const char* kPartMacro = R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    return [e: Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                    [s: Quoted("part.prt"), "true"])];
}
)";

// The base is constructed before the members below, so the playback has to wait for the
// constructor's body.
struct SJob : SExampleJobRun
{
    SJob(const std::string& macro, bool summary)
        : SExampleJobRun(kSource, macro, summary ? "--summary" : "", [&](const fs::path& root) {
              // Tool 2 at D6 describes the macro's ball nose to the interpreter.
              std::ofstream(root / "tools.tbl") << "T2 P2 D6 Z0 ;\n";
              std::ofstream(root / "part.prt") << "not a part file\n";
              SaveFaceArchive(root / "face.hba");
          })
    {
        const fs::path root = folder.Path();
        // The part macro posts nothing, so this stays false for it.
        interpreted = RS274Available() && fs::exists(root / "face.ngc");
        if (interpreted)
            canon = InterpretProgram(root / "face.ngc", root / "tools.tbl");
    }

    // Check this before reading canon, which otherwise holds only its default.
    bool interpreted = false;
    SInterpretedProgram canon;
};
}  // namespace

TEST(VeldraFaceJob, ASavedFaceIsFinishedAndPostedAtItsHeight)
{
    const SJob job(kFaceMacro, true);
    ASSERT_EQ(job.exitStatus, 0) << job.Context();
    ExpectBallNoseJobSummary(job.out, job.Context());
    // The summary has been checked by now, so a machine without rs274 skips only the height check.
    if (!job.interpreted)
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    ExpectFeedsAtHeight(job.canon, 12, kOnPlane);
}

TEST(VeldraFaceJob, APartFileWithoutAKernelIsDeclined)
{
    const SJob job(kPartMacro, false);
    EXPECT_EQ(job.exitStatus, 1) << job.Context();
    EXPECT_NE(job.err.find("No reader takes this kind of file (Veldra): "), std::string::npos)
        << job.Context();
    EXPECT_NE(job.err.find("part.prt"), std::string::npos) << job.Context();
    // This text contains both fragments sought above; those show which piece is missing when it
    // fails. 5153 is the loader's plan number in the macro.
    EXPECT_NE(job.err.find("(5153) failed: No reader takes this kind of file (Veldra): part.prt"),
              std::string::npos)
        << job.Context();
    EXPECT_NE(job.err.find("kavrel: error 101 (plan failed)"), std::string::npos) << job.Context();
}
