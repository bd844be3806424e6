/*
 * Builds a trimmed face entity by entity, saves it to an archive and drives the host on it, and
 * also drives the host on files it has to decline. Make creates and commits one entity, and
 * SaveFaceArchive chains its keys from surface and curves through loop to face. SJob puts every
 * input in a scratch folder whichever macro it is given, so the macro alone decides what is
 * loaded. The first test reads the posted moves back and checks their height. The second reads the
 * error text and then walks the folder for leftovers.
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
#include "ParasolidGeometry/ParasolidEntities.h"
#include "Examples/PostedProgramCheck.h"
#include "Support/CanonMoves.h"
#include "Support/ExampleJobFolder.h"
#include "Support/ExampleJobRun.h"
#include "Support/ScratchFolder.h"
#include "Templates/EntityHolder.h"

// A new user's job on an archive of the outside kernel's geometry: one
// trimmed face at z = 8 over [-20, 20]^2, saved from the face alone. It is loaded, kept as
// top-level, tessellated, finished by raster passes of the ball nose D6 inside [-15, 15]^2, linked
// and posted. And without the kernel or the document manager, their files
// are declined in so many words.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;
// The same figure as the Tolerance that kFaceMacro gives to plan 5124.
constexpr double kOnPlane = 0.01;  // mm

// T and type must name the same entity class, as the holder is opened as T on an entity of that
// type number. The compiler cannot check the pair.
template <class T>
CEntityKey Make(CEntityDatabase& database, std::int32_t type, const std::function<void(T&)>& fill)
{
    CEntityKey key = kNoEntity;
    {
        // The inner block ends the write holder before the entity is committed. The fill callback
        // must not keep the reference it gets.
        CEntityHolderW<T> entity(&database, static_cast<std::uint32_t>(type), key);
        fill(*entity);
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Writes the face with what it refers to, as a partial save does: the
// kernel's standard forms in metres, a 40 mm square at z = 8 and its loop
// round the (u, v) square.
void SaveFaceArchive(const fs::path& path)
{
    // Entities are made from the bottom up, because each one stores the keys of those before it.
    CEntityDatabase database;
    const CEntityKey surface = Make<CPKRationalBSplineSurface>(
        database, kTypePKRationalBSplineSurface, [](CPKRationalBSplineSurface& s) {
            SPKBSurfaceForm f;
            f.degreeU = f.degreeV = 1;
            f.vertexCountU = f.vertexCountV = 2;
            // Four points of x, y, z with y changing fastest. In metres -0.02 is -20 mm and 0.008
            // is the 8 mm that the first test expects.
            f.vertices = {-0.02, -0.02, 0.008, -0.02, 0.02, 0.008,
                          0.02,  -0.02, 0.008, 0.02,  0.02, 0.008};
            // Each end knot counts twice, giving 0, 0, 1, 1: four knots, which is two vertices
            // plus degree 1 plus one.
            f.multiplicitiesU = f.multiplicitiesV = {2, 2};
            f.knotsU = f.knotsV = {0, 1};
            s.SetFromStandardForm(f);
        });
    // Counter-clockwise in (u, v), round the whole parameter square, so the loop trims nothing off
    // the surface.
    const double corners[][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<CEntityKey> curves;
    for (int i = 0; i < 4; ++i)
        curves.push_back(Make<CPKSPCurve>(database, kTypePKSPCurve, [&](CPKSPCurve& c) {
            const double* a = corners[i];
            // The remainder closes the loop: curve 3 runs from corner 3 (0, 1) back to corner 0
            // (0, 0).
            const double* b = corners[(i + 1) % 4];
            SPKBCurveForm f;
            f.degree = 1;
            f.vertexCount = 2;
            f.vertices = {a[0], a[1], b[0], b[1]};
            f.multiplicities = {2, 2};
            f.knots = {0, 1};
            c.SetFromStandardForm(f);
        }));
    const CEntityKey loop =
        Make<CPKBoundaryLoop>(database, kTypePKBoundaryLoop, [&](CPKBoundaryLoop& l) {
            l.surfaceKey = surface;
            l.curveKeys = curves;
        });
    const CEntityKey face =
        Make<CPKTrimmedSurface>(database, kTypePKTrimmedSurface, [&](CPKTrimmedSurface& t) {
            t.surfaceKey = surface;
            t.loopKeys = {loop};
        });
    // The ASSERT macros need a function that returns void, and they leave only this function.
    // After a failure the caller carries on, with the failure recorded.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
        // The block destroys the writer while its descriptor is still open; the descriptor is
        // closed here, by hand, afterwards.
        EntityArchiveFile writer(&database, fd, path.string(), 1);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.WriteEntity(face, true));
        writer.Close();
    }
    ::close(fd);
}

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

// The raw string is split inside the quotes of Quoted, so part.x_t arrives in the macro as
// Quoted("part.x_t"). The name is pasted in unescaped and must hold no quote.
std::string PartMacro(const std::string& file)
{
    return R"(include "examples/machine-job.mco"

entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    return [e: Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"],
                    [s: Quoted(")" +
           file + R"("), "true"])];
}
)";
}

// Serves both tests. Only kFaceMacro posts face.ngc, so for a PartMacro job interpreted stays
// false and canon stays empty.
struct SJob : SExampleJobRun
{
    SJob(const std::string& macro, bool summary)
        : SExampleJobRun(kSource, macro, summary ? "--summary" : "", [&](const fs::path& root) {
              std::ofstream(root / "tools.tbl") << "T2 P2 D6 Z0 ;\n";
              // The content is plain text on purpose: the expected messages concern the missing
              // backend, not the data in the file.
              for (const char* name : {"part.x_t", "part.SLDPRT"})
                  std::ofstream(root / name) << "not a part file\n";
              SaveFaceArchive(root / "face.hba");
          })
    {
        const fs::path root = folder.Path();
        interpreted = RS274Available() && fs::exists(root / "face.ngc");
        if (interpreted)
            canon = InterpretProgram(root / "face.ngc", root / "tools.tbl");
    }

    bool interpreted = false;
    SInterpretedProgram canon;
};
}  // namespace

TEST(ParasolidFaceJob, ASavedFaceIsFinishedAndPostedAtItsHeight)
{
    const SJob job(kFaceMacro, true);
    ASSERT_EQ(job.exitStatus, 0) << job.Context();
    ExpectBallNoseJobSummary(job.out, job.Context());
    if (!job.interpreted)
        GTEST_SKIP() << "rs274 is not installed (scripts/install-deps installs it)";
    ExpectFeedsAtHeight(job.canon, 8, kOnPlane);
}

TEST(ParasolidFaceJob, FilesWithoutTheirBackendAreDeclined)
{
    // Each case lists texts that the error output must hold and texts it must not. An empty absent
    // list checks nothing.
    const struct
    {
        const char* file;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    } cases[] = {
        {"part.x_t",
         {"The Parasolid kernel cannot be started",
          "No reader takes this kind of file (Parasolid): "},
         {}},
        {"part.SLDPRT", {"Could not find SolidWorks Document Manager DLL"}, {"No reader takes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh job, and with it a fresh folder, for each case, so what one load leaves cannot
        // be blamed on the other.
        const SJob job(PartMacro(c.file), false);
        EXPECT_EQ(job.exitStatus, 1) << job.Context();
        for (const std::string& line : c.lines)
            EXPECT_NE(job.err.find(line), std::string::npos) << line << "\n" << job.Context();
        // Keeps the two refusals apart: the SolidWorks file must stop at its own message and not
        // fall through to the one about readers.
        for (const std::string& line : c.absent)
            EXPECT_EQ(job.err.find(line), std::string::npos) << line << "\n" << job.Context();
        EXPECT_NE(job.err.find("kavrel: error 101 (plan failed)"), std::string::npos)
            << job.Context();
        // The number PartMacro passes for the loading plan, so the error must say which plan
        // failed.
        EXPECT_NE(job.err.find("5153"), std::string::npos) << job.Context();
        // No stream, log or temporary file is left behind by a declined load.
        const fs::path root = job.folder.Path();
        // Recursive, so that leftovers in subfolders are found too.
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // The first component of the relative path names the top folder: state/a/b.log gives
            // state.
            const fs::path inside = entry.path().lexically_relative(root);
            // The engine's own log of the run is kept in state/.
            if (!entry.is_regular_file() || *inside.begin() == "state")
                continue;
            EXPECT_NE(entry.path().extension(), ".log") << entry.path();
            EXPECT_NE(*inside.begin(), "temp") << entry.path();
            // Endings of the kernel's own text and binary files. The input part.x_t bears one of
            // them and lies in the folder in both cases, so it is the one name allowed.
            for (const char* stream : {".x_b", ".p_b", ".x_t", ".p_t"}) {
                if (entry.path().extension() == stream) {
                    EXPECT_EQ(entry.path().filename(), "part.x_t") << entry.path();
                }
            }
        }
    }
}
