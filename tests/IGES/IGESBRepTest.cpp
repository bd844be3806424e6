/*
 * Exercises B-rep faces, loops, shells and solids from file to evaluator. The box tests write a
 * complete solid as IGES text, load it and inspect the resulting entities. The others build
 * entities directly in a fixture's database, bottom up since each parent needs its children's
 * keys, and then call Resolve. That step carries data downwards: a face gives its surface to its
 * loops, and a shell gives its faces their orientation. The last test checks how an older face
 * record loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaluatorFactory.h"
#include "IGES/IGESBRepEntities.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGES/IGESTrimmingQueries.h"
#include "IGESBRepBox.h"
#include "IGESEntityTestSupport.h"
#include "IGESTestFiles.h"
#include "Support/TestEntities.h"
#include "Support/FaceTriangulation.h"

namespace {

// The end of the global section, from the units flag 2 and the unit name MM onwards. In a string
// such as 4Hnone the number before H is the count of characters after it, so changing a text means
// changing its count.
const std::string kMillimetres =
    ",2,2HMM,1,0.1,15H20261215.120000,0.001,100.0,4Hnone,4Hnone,11,0,15H20261215.120000;";

// The area of the inside triangles in model space.
double TriangulatedArea(CEntityDatabase& database, const EvaluatorHolder<EvaTrimmedSurface>& face)
{
    // A failure gives -1 rather than 0. Within the box's sum that costs at least 201 of area,
    // since the smallest face has 200, which is far beyond the tolerance of 11.
    const STriangulatedFace triangulated = TriangulateFace(database, face);
    return triangulated.failed ? -1 : triangulated.area;
}

// The box loads whatever order its entries come in: loops before the edge
// lists they take their curves from, faces before their surfaces.
TEST(IGESBRep, ABoxLoadsTriangulatesAndIgnoresEntryOrder)
{
    const SIGESBRepBox box;
    // File matches these names as prefixes and skips entries already placed. "edges" therefore has
    // to stand before "edge", which would otherwise match the edge list too and put it after the
    // lines it refers to.
    const std::vector<std::vector<std::string>> orders = {
        {}, {"solid", "shell", "face", "loop", "pcurve", "edges", "edge", "vertices", "surface"}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.empty() ? "as made" : "topology first");
        SIGESLoadFixture load;
        ASSERT_EQ(load.Load(box.File(order, IGESGlobal("Kavrel test writer", kMillimetres))),
                  kIGESLoaded);
        EXPECT_TRUE(load.LinesWith("Failed to input").empty());
        // The streamed text is evaluated only when the check fails, so front() is not called on
        // the log in a passing run.
        EXPECT_TRUE(load.LinesWith("error").empty()) << load.log.window.Texts().front();
        ASSERT_EQ(LoadedKeysOfType(load, kTypeIGESManifoldSolidBRepObject).size(), 1u);
        const std::vector<CEntityKey> faces = LoadedKeysOfType(load, kTypeIGESFace);
        ASSERT_EQ(faces.size(), 6u);
        double area = 0;
        for (const CEntityKey key : faces) {
            CEntityKey surface = kNoEntity;
            {
                // The read holders for the face and its loop end with this block, before the
                // evaluator is made for the same face.
                CEntityHolderR<IGESFace> face(&load.log.database, key);
                EXPECT_TRUE(face->InShell);
                EXPECT_TRUE(face->ShellOrientation);
                surface = face->SurfaceKey;
                ASSERT_EQ(face->LoopKeys.size(), 1u);
                CEntityHolderR<IGESLoop> loop(&load.log.database, face->LoopKeys[0]);
                // The loop's own record names no surface; the key comes from the face that lists
                // the loop.
                EXPECT_EQ(loop->surfaceKey, surface);
                EXPECT_EQ(loop->preference, 0);
                EXPECT_NE(loop->parameterCurveKey, kNoEntity);
            }
            const EvaluatorHolder<EvaTrimmedSurface> evaluator =
                FaceEvaluator(load.log.database, key);
            // The box's face records set the outer loop flag, yet their loop is counted among the
            // others and not as an outer one.
            EXPECT_EQ(evaluator->outerCount, 0);
            EXPECT_EQ(evaluator->otherCount, 1);
            EXPECT_FALSE(evaluator->boundaryFailed);
            EXPECT_TRUE(HasTrustedBoundaryOrientation(*evaluator.Get()));
            EXPECT_TRUE(FaceIsInShell(*evaluator.Get()));
            area += TriangulatedArea(load.log.database, evaluator);
        }
        // The box is 10 x 20 x 30, so its surface is 2 * (200 + 300 + 600) = 2200. The tolerance
        // of half a percent is 11.
        EXPECT_NEAR(area, 2200, 2200 * 0.005);
    }
}

// The one system whose solids point one entry past their shell; from any
// other the same pointer fails the solid alone.
TEST(IGESBRep, LateShellPointersAreCorrectedOnlyForTheirSystem)
{
    SIGESBRepBox box;
    for (SIGESBRepBox::SItem& item : box.items)
        if (item.name == "solid")
            item.parameters = "186,@after,1,0;";
    const auto solid = std::find_if(box.items.begin(), box.items.end(),
                                    [](const auto& item) { return item.name == "solid"; });
    box.items.insert(solid, {"after", 110, "00000000", "110,0.,0.,0.,1.,0.,0.;"});
    // The second name is the beginning of the first, so recognising the system by that word alone
    // would fail the second case.
    const struct
    {
        const char* system;
        std::size_t solids;
        std::size_t messages;
    } cases[] = {{"Veldra by Osterlind Systems Corporation", 1, 0}, {"Veldra", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        SIGESLoadFixture load;
        // The file counts as loaded in both cases, even where its solid is rejected.
        ASSERT_EQ(load.Load(box.File({}, IGESGlobal(c.system, kMillimetres))), kIGESLoaded);
        EXPECT_EQ(LoadedKeysOfType(load, kTypeIGESManifoldSolidBRepObject).size(), c.solids);
        EXPECT_EQ(load.LinesWith("Manifold Solid B-Rep Object does not reference a shell").size(),
                  c.messages);
        // The rest loads: the faces still hand their surfaces to their loops.
        const std::vector<CEntityKey> faces = LoadedKeysOfType(load, kTypeIGESFace);
        ASSERT_EQ(faces.size(), 6u);
        for (const CEntityKey key : faces) {
            CEntityHolderR<IGESFace> face(&load.log.database, key);
            CEntityHolderR<IGESLoop> loop(&load.log.database, face->LoopKeys[0]);
            EXPECT_EQ(loop->surfaceKey, face->SurfaceKey);
        }
    }
}

// Loops with both curves on the unit square, from the fixture.
struct SFaceFixture : SIGESEntityFixture
{
    // Runs after the base fixture is constructed, so its database is ready to take the square.
    CEntityKey square = MakeUnitSquare(*this);

    // Pass kNoEntity to leave the loop without a surface until a face that lists it is resolved.
    // The two curves have the same end points but are separate entities.
    CEntityKey Loop(CEntityKey surface)
    {
        const CEntityKey b = MakeIGESLine(*this, {0.25, 0.25, 0}, {0.75, 0.25, 0});
        const CEntityKey c = MakeIGESLine(*this, {0.25, 0.25, 0}, {0.75, 0.25, 0});
        return Make<IGESLoop>(kTypeIGESLoop, [&](IGESLoop& loop) {
            loop.surfaceKey = surface;
            loop.parameterCurveKey = b;
            loop.modelCurveKey = c;
        });
    }

    // Makes the face without resolving it, so its loops keep the surface they were made with until
    // Resolve is called.
    CEntityKey Face(CEntityKey surface, std::vector<CEntityKey> loops, bool outer = false)
    {
        return Make<IGESFace>(kTypeIGESFace, [&](IGESFace& face) {
            face.SurfaceKey = surface;
            face.LoopCount = static_cast<std::int32_t>(loops.size());
            face.LoopKeys = loops;
            face.OuterLoopFlag = outer;
        });
    }

    // Opens the entity for writing and expects success. A case in which Resolve should fail has to
    // call it directly, as the solid test does.
    template <class T> void Resolve(CEntityKey key)
    {
        CEntityHolderW<T> entity;
        entity.Attach(&database, key);
        MSet<CEntityKey> created(kEntityType, false);
        EXPECT_TRUE(entity->Resolve(created));
    }
};

TEST(IGESFace, EveryLoopIsAnInnerBoundaryAndOnlyItsOwnSurfaceCounts)
{
    SFaceFixture f;
    // These loops already name the face's surface, so the face can be evaluated without Resolve.
    const CEntityKey outerFlagged =
        f.Face(f.square, {f.Loop(f.square), f.Loop(f.square), f.Loop(f.square)}, true);
    const auto face = FaceEvaluator(f.database, outerFlagged);
    EXPECT_EQ(face->outerCount, 0);
    EXPECT_EQ(face->otherCount, 3);
    EXPECT_FALSE(face->boundaryFailed);

    // A loop that a later face on another surface takes over leaves the
    // first face, with a warning naming both.
    const CEntityKey other = MakeUnitSquare(f);
    // Starts with no surface. Resolving the first face gives it the square, and resolving the
    // second moves it to the other surface.
    const CEntityKey shared = f.Loop(kNoEntity);
    const CEntityKey first = f.Face(f.square, {shared, f.Loop(kNoEntity)});
    const CEntityKey second = f.Face(other, {shared});
    f.Resolve<IGESFace>(first);
    // Taking a loop that has no surface yet is no conflict and must not warn.
    EXPECT_TRUE(f.LinesWith("on another surface").empty());
    f.Resolve<IGESFace>(second);
    EXPECT_EQ(f.LinesWith("Parameter record 7: loop of the face of parameter record 7 is used by "
                          "the face of parameter record 7 on another surface.")
                  .size(),
              1u);
    const auto firstFace = FaceEvaluator(f.database, first);
    // The first face still lists two loops, but the shared one now lies on the other surface. It
    // is left out, which marks the boundary as failed and leaves a count of 1.
    EXPECT_TRUE(firstFace->boundaryFailed);
    EXPECT_EQ(firstFace->otherCount, 1);
    EXPECT_EQ(FaceEvaluator(f.database, second)->otherCount, 1);
}

TEST(IGESShell, MarksItsFacesWithTheirOrientations)
{
    SFaceFixture f;
    // Faces without loops are enough, as the shell writes only to the faces themselves.
    const CEntityKey a = f.Face(f.square, {});
    const CEntityKey b = f.Face(f.square, {});
    const CEntityKey shell = f.Make<IGESShell>(kTypeIGESShell, [&](IGESShell& s) {
        s.FaceCount = 2;
        s.FaceKeys = {a, b};
        s.FaceOrientations = {true, false};
    });
    f.Resolve<IGESShell>(shell);
    EXPECT_TRUE(f.Entity<IGESFace>(a).InShell);
    EXPECT_TRUE(f.Entity<IGESFace>(a).ShellOrientation);
    // Membership and orientation are separate marks: a reversed face is still in the shell.
    EXPECT_TRUE(f.Entity<IGESFace>(b).InShell);
    EXPECT_FALSE(f.Entity<IGESFace>(b).ShellOrientation);
}

TEST(IGESManifoldSolidBRepObject, EveryShellPointerMustNameAShell)
{
    SFaceFixture f;
    const CEntityKey shell = f.Make<IGESShell>(kTypeIGESShell);
    const CEntityKey notShell = f.Face(f.square, {});
    // The outer and void pointers go through the same check. One shell may serve as both, and a
    // null void key is an error, not an entry to skip.
    const struct
    {
        const char* name;
        CEntityKey outer;  // 0: the solid itself
        std::vector<CEntityKey> voids;
        const char* message;
    } cases[] = {
        {"outer shell only", shell, {}, nullptr},
        {"with a void shell", shell, {shell}, nullptr},
        {"itself", kNoEntity, {}, "references itself"},
        {"a face", notShell, {}, "does not reference a shell"},
        {"a void that is a face", shell, {notShell}, "does not reference a shell"},
        {"a void pointer that did not resolve", shell, {kNoEntity}, "does not reference a shell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without an expected message look for "Manifold" instead, to catch a complaint
        // about the solid.
        const std::string text = c.message ? c.message : "Manifold";
        // The log is shared by all the cases and three of them expect the same text, so only the
        // increase over this count belongs to the current case.
        const std::size_t before = f.LinesWith(text).size();
        const CEntityKey solid = f.Make<IGESManifoldSolidBRepObject>(
            kTypeIGESManifoldSolidBRepObject, [&](IGESManifoldSolidBRepObject& s) {
                s.ShellKey = c.outer;
                s.VoidShellKeys = c.voids;
                s.VoidShellCount = static_cast<std::int32_t>(c.voids.size());
            });
        // A solid's key is not known until it has been made, so a pointer to itself can only be
        // filled in afterwards. The block releases this write holder before the entity is attached
        // again for Resolve.
        if (c.outer == kNoEntity) {
            CEntityHolderW<IGESManifoldSolidBRepObject> self;
            self.Attach(&f.database, solid);
            self->ShellKey = solid;
        }
        CEntityHolderW<IGESManifoldSolidBRepObject> entity;
        entity.Attach(&f.database, solid);
        MSet<CEntityKey> created(kEntityType, false);
        EXPECT_EQ(entity->Resolve(created), c.message == nullptr);
        EXPECT_EQ(f.LinesWith(text).size() - before, c.message ? 1u : 0u);
    }
}

TEST(IGESFace, AVersion1RecordHasNoShell)
{
    IGESFace saved;
    saved.SurfaceKey = 3;
    saved.LoopCount = 1;
    saved.LoopKeys = {4};
    saved.InShell = true;
    saved.ShellOrientation = false;
    CMemoryArchive archive;
    saved.Save(archive);
    std::vector<std::uint8_t> bytes = archive.Bytes();
    // The two shell flags end the record at 4 bytes each; dropping 8 bytes leaves the fields that
    // a version 1 record has.
    bytes.resize(bytes.size() - 8);
    const std::int32_t version = 1;
    // The version is the first 4 bytes of the record. It has to change along with the length, or
    // Load would look for the flags just removed.
    std::memcpy(bytes.data(), &version, sizeof version);
    CMemoryArchive older;
    older.Write(bytes.data(), bytes.size());
    IGESFace loaded;
    // Preset to the opposite of the expected results, so the checks pass only if Load itself sets
    // both flags when the record has none.
    loaded.InShell = true;
    loaded.ShellOrientation = false;
    loaded.Load(older);
    EXPECT_EQ(older.BytesLeft(), 0u);
    EXPECT_EQ(loaded.LoopKeys, saved.LoopKeys);
    EXPECT_FALSE(loaded.InShell);
    EXPECT_TRUE(loaded.ShellOrientation);
}

}  // namespace
