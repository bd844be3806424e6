/*
 * Tests three plans that take a surface tessellation as input: one lists the surfaces lying under
 * the trims, one lists the surfaces as trimmed, and one builds parameter space views and trim
 * curves. The base fixture hand-builds tessellation members and puts them straight into the output
 * collection of a plan that is never run, so a test can mix kinds of member freely. The derived
 * fixture runs a real tessellation in a moved work plane and checks areas, frames and reuse
 * against it. The tests share one database within a test, so counts of entities by type include
 * what earlier runs in that test made.
 */
#include "plans/Utility/SurfaceGeometryPlans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Database/MemoryArchive.h"
#include "Support/ArchiveTexts.h"
#include "Support/FailureText.h"
#include "Tessellation/FullTriangulatedSurface.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TriangulatedSurface.h"
#include "plans/Tessellation/TessellationPlanFixture.h"

namespace {
namespace P = TessellationParam;

class SurfaceGeometryPlansTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    // Creates an entity of the given type, lets the callback fill it, commits it and returns its
    // key. T has to be the class that belongs to the type number, since the two are passed
    // separately.
    template <class T> CEntityKey Make(std::int32_t type, const std::function<void(T&)>& fill)
    {
        CEntityKey key = kNoEntity;
        {
            // The inner block ends the write holder's life before the commit that follows it.
            CEntityHolderW<T> made(&database, static_cast<std::uint32_t>(type), key);
            fill(*made);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // One triangle over three vertices: the run start word carries the list kind and first index
    // 0, and the words 1 and 2 complete the corners 0, 1, 2. No source is set, so a test that
    // needs one has to add it.
    CEntityKey RawMesh(CEntityKey workPlane)
    {
        return Make<CTessRawSurface>(kTypeTessRawSurface, [&](CTessRawSurface& mesh) {
            FacetGroup group;
            group.indexWords = {FacetRunStart(kRunTriangleList, 0), 1, 2};
            mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, group);
            mesh.RecomputeExtents();
            mesh.workPlaneKey = workPlane;
        });
    }

    // A surface tessellation plan, not run, whose "Tessellations" holds the keys.
    CEntityKey TessellationOf(const std::vector<CEntityKey>& keys)
    {
        // The plan has no geometry, but its output collection exists before any run, so members
        // can be added to it directly. They go in the order given, and the expected lists in the
        // tests follow that order.
        const CEntityKey plan = SurfacePlan(kNoEntity);
        CEntityHolderW<CEntityCollection> collection;
        collection.Attach(&database, OutputKeys(plan).at(0));
        for (const CEntityKey key : keys)
            collection->AddKey(key);
        return plan;
    }

    // Makes a new plan on each call, so its outputs start out fresh. A test for running the same
    // plan again has to keep the plan key itself.
    template <class E>
    std::vector<CEntityKey> RunOver(std::int32_t kind, CEntityKey tessellation, std::int32_t output)
    {
        const CEntityKey plan = NewPlan(kind, {}, tessellation);
        EXPECT_TRUE(RunPlan<E>(plan));
        return Output(plan, output);
    }

    // Returns the first match in list order, or kNoEntity when there is none. With several
    // entities of one type, only the first can be reached this way.
    CEntityKey OfType(const EntityList& keys, std::int32_t type)
    {
        for (const CEntityKey key : keys.Elements())
            if (TypeOf(key) == type)
                return key;
        return kNoEntity;
    }
};

TEST_F(SurfaceGeometryPlansTest, EachKindSavesVersionOneAndItsOutputs)
{
    // Each row gives a plan type, the parameter of its single input, and its outputs as pairs of
    // parameter and collection type. The outputs are compared as a list, so their order counts
    // too.
    const struct
    {
        std::int32_t kind;
        std::int32_t input;
        std::vector<std::pair<std::uint32_t, std::int32_t>> outputs;
    } kinds[] = {
        {kTypeUntrimSurfacesPlan, kParamSurfaceTessellations, {{6806, kTypeEntityCollection}}},
        {kTypeEditTrimSurfacesPlan, kParamSurfaceTessellations, {{6806, kTypeEntityCollection}}},
        {kTypeParameterSpacePlan,
         kParamSurfaceGeometry,
         {{6797, kTypeTessCollection}, {6786, kTypeTessCollection}, {6793, kTypeTessCollection}}},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const CEntityKey key = NewPlan(k.kind, {});
        CEntityHolderR<CPlanBase> plan(&database, key);
        ASSERT_EQ(plan->Inputs().size(), 1u);
        EXPECT_EQ(plan->Inputs()[0].parameterId, static_cast<std::uint32_t>(k.input));
        std::vector<std::pair<std::uint32_t, std::int32_t>> outputs;
        for (const CPlanIORecord& record : plan->Outputs())
            outputs.emplace_back(record.parameterId, TypeOf(record.key));
        EXPECT_EQ(outputs, k.outputs);

        // Reading the version moves this archive past its start, which is why the round trip below
        // saves into a second one.
        CMemoryEntityArchive archive;
        plan->Save(archive);
        std::uint32_t version = 0;
        archive.ReadUInt32(version);
        EXPECT_EQ(version, 1u);
        CEntityKey copy = kNoEntity;
        ASSERT_TRUE(database.CreateEntity(static_cast<std::uint32_t>(k.kind), copy));
        CEntityHolderW<CPlanBase> loaded;
        loaded.Attach(&database, copy);
        CMemoryEntityArchive again;
        plan->Save(again);
        loaded->Load(again);
        EXPECT_EQ(loaded->Outputs().size(), k.outputs.size());
        // Holds a version number and nothing else: 2 is one above the saved version, so loading
        // has to stop there with the newer version text.
        CMemoryEntityArchive bad;
        bad.WriteUInt32(2);
        EXPECT_EQ(FailureText([&] { loaded->Load(bad); }), kArchiveNewerVersionText);
    }
}

// Every kind of member of a tessellation: an untrimmed and a trimmed area of
// the older form, a raw mesh, the triangulated trimmed IGES surface and a
// tessellated curve.
TEST_F(SurfaceGeometryPlansTest, UntrimListsTheSurfacesUnderTheTrimsAndEditTrimTheSurfaces)
{
    const EntityList patches = Load({{128, PatchParameters(0, 0, 1)},
                                     {128, PatchParameters(2, 0, 1)},
                                     {128, PatchParameters(4, 0, 1)}});
    const EntityList trimmedPart = Load(TrimmedCircleEntries());
    const CEntityKey first = patches.Elements()[0], base = patches.Elements()[1],
                     own = patches.Elements()[2];
    const CEntityKey trimmed = OfType(trimmedPart, 144), under = OfType(trimmedPart, 128);
    const CEntityKey untrimmedArea = Make<CTessUntrimmedSurface>(
        kTypeTessUntrimmedSurface, [&](CTessUntrimmedSurface& s) { s.sourceKey = first; });
    // The net under the trimmed area has its own source, base, while the area itself names own.
    // The two plans therefore give different keys for the same member, which shows which link each
    // one follows.
    const CEntityKey net =
        Make<CTessSimpleNet>(kTypeTessSimpleNet, [&](CTessSimpleNet& s) { s.sourceKey = base; });
    const CEntityKey trimmedArea =
        Make<CTessTrimmedSurface>(kTypeTessTrimmedSurface, [&](CTessTrimmedSurface& s) {
            s.sourceKey = own;
            s.untrimmedArea = net;
        });
    const CEntityKey mesh = RawMesh(kNoEntity);
    const CEntityKey surface = Make<CTriangulatedSurface>(
        kTypeTriangulatedSurface, [&](CTriangulatedSurface& s) { s.sourceKey = trimmed; });
    // The curve names first, which the untrimmed area already gives. Five members must still yield
    // four entries.
    const CEntityKey curve = Make<CTessSimpleCurve>(
        kTypeTessSimpleCurve, [&](CTessSimpleCurve& s) { s.sourceKey = first; });
    const CEntityKey tessellation =
        TessellationOf({untrimmedArea, trimmedArea, mesh, surface, curve});

    // Each pass builds new plans over the same tessellation, so equal results show that a run
    // leaves its input as it was. Running one plan twice, with its output already filled, is
    // tested after the loop.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(RunOver<EvaUntrimSurfacesPlan>(kTypeUntrimSurfacesPlan, tessellation, 6806),
                  (std::vector<CEntityKey>{first, base, mesh, under}));
        EXPECT_EQ(RunOver<EvaEditTrimSurfacesPlan>(kTypeEditTrimSurfacesPlan, tessellation, 6806),
                  (std::vector<CEntityKey>{first, own, mesh, trimmed}));
    }
    const CEntityKey rerun = NewPlan(kTypeUntrimSurfacesPlan, {}, tessellation);
    ASSERT_TRUE(RunPlan<EvaUntrimSurfacesPlan>(rerun));
    ASSERT_TRUE(RunPlan<EvaUntrimSurfacesPlan>(rerun));
    EXPECT_EQ(Output(rerun, 6806).size(), 4u) << "a re-run lists each once";

    // A tessellation with an empty collection is no error: the run succeeds and lists nothing.
    EXPECT_TRUE(
        RunOver<EvaUntrimSurfacesPlan>(kTypeUntrimSurfacesPlan, TessellationOf({}), 6806).empty());
}

TEST_F(SurfaceGeometryPlansTest, ATessellationWithoutOutputsOrWithBrokenMembersFails)
{
    // Created directly and not through SurfacePlan, so that it stands for a tessellation without
    // outputs.
    CEntityKey bare = kNoEntity;
    ASSERT_TRUE(database.CreateEntity(kTypeSurfaceTessellationPlan, bare));
    database.GetEntityStore().CommitEntity(bare);
    // Nothing sets the source key, so the surface leads to no geometry.
    const CEntityKey orphan =
        Make<CTriangulatedSurface>(kTypeTriangulatedSurface, [](CTriangulatedSurface&) {});
    const CEntityKey broken = TessellationOf({orphan});
    const std::string missing = "Record is not of expected type.";
    for (const CEntityKey tessellation : {bare, broken}) {
        SCOPED_TRACE(tessellation);
        EXPECT_NE(FailureText([&] {
                      RunPlan<EvaUntrimSurfacesPlan>(
                          NewPlan(kTypeUntrimSurfacesPlan, {}, tessellation));
                  }).find(missing),
                  std::string::npos);
        EXPECT_NE(FailureText([&] {
                      RunPlan<EvaParameterSpacePlan>(
                          NewPlan(kTypeParameterSpacePlan, {}, tessellation));
                  }).find(missing),
                  std::string::npos);
    }
    // The edit trim plan is checked only against the tessellation without outputs; the member
    // without a source is not tried with it.
    EXPECT_NE(FailureText([&] {
                  RunPlan<EvaEditTrimSurfacesPlan>(NewPlan(kTypeEditTrimSurfacesPlan, {}, bare));
              }).find(missing),
              std::string::npos);
}

// Sums the triangle areas as seen along z, which is enough for facets lying flat in a plane of
// constant z. For the corners (0,0), (1,0), (0,1) it adds |1*1 - 0*0| / 2 = 0.5. The absolute
// value makes winding irrelevant, and overlapping triangles add up instead of cancelling, so a
// total that matches the patch also speaks against double cover.
double AreaOf(const CTriangulatedSurface& surface, const std::vector<FacetGroup>& groups)
{
    double area = 0;
    for (const FacetGroup& group : groups)
        ForEachFacetTriangle(
            group.indexWords, surface.vertices.size(),
            [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                const Cxyz<float>& p = surface.vertices[a];
                const Cxyz<float>& q = surface.vertices[b];
                const Cxyz<float>& r = surface.vertices[c];
                area += std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) / 2;
            });
    return area;
}

// A patch and a trimmed patch tessellated in a moved work plane.
class ParameterSpacePlanTest : public SurfaceGeometryPlansTest
{
protected:
    void SetUp() override
    {
        std::vector<SIGESTestEntry> entries = {{128, PatchParameters(3, 0, 1)}};
        for (const SIGESTestEntry& e : TrimmedCircleEntries(3))
            entries.push_back(e);
        const EntityList loaded = Load(entries);
        // The patch is taken by position because the trimmed entries bring another surface of type
        // 128, while the trimmed surface is found by its type.
        patch = loaded.Elements()[0];
        trimmed = OfType(loaded, 144);
        EntityList geometry;
        geometry.Add(patch);
        geometry.Add(trimmed);
        tessellation = SurfacePlan(GeometryPlan(geometry), {{P::Workplane, "[r: 1, 0, 0, 2, 0]"}});
        ASSERT_TRUE(RunPlan(tessellation));
        surfaces = Output(tessellation, P::Tessellations);
        ASSERT_EQ(surfaces.size(), 2u);
        // The first surface's work plane serves as the reference that the tests compare both
        // surfaces' results with.
        workPlane = Read(surfaces[0])->workPlaneKey;
        // The trimmed surface too lies in the moved frame.
        for (const CEntityKey key : surfaces)
            ASSERT_FLOAT_EQ(Read(key)->box.zmin, 2.0f);
    }

    struct SOutputs
    {
        std::vector<CEntityKey> pcurves, untrimmed, trimmed;
    };
    SOutputs RunParameterSpace(CEntityKey plan)
    {
        EXPECT_TRUE(RunPlan<EvaParameterSpacePlan>(plan));
        // The order must match the members of SOutputs. All three have the same type, so a swap
        // would still compile.
        return {Output(plan, kParamTrimPCurves), Output(plan, kParamUntrimmedArea),
                Output(plan, kParamTrimmedArea)};
    }

    // Filled by SetUp, anew for each test: the two source surfaces, the tessellation plan that was
    // run, the work plane it gave, and its output surfaces.
    CEntityKey patch = kNoEntity, trimmed = kNoEntity, tessellation = kNoEntity;
    CEntityKey workPlane = kNoEntity;
    std::vector<CEntityKey> surfaces;
};

TEST_F(ParameterSpacePlanTest, EachSurfaceGetsItsFullSurfaceViewsAndPCurves)
{
    const CEntityKey plan = NewPlan(kTypeParameterSpacePlan, {}, tessellation);
    SOutputs out = RunParameterSpace(plan);
    ASSERT_EQ(out.untrimmed.size(), 2u);
    ASSERT_EQ(out.trimmed.size(), 1u) << "only the trimmed surface has area cut away";
    ASSERT_EQ(out.pcurves.size(), 1u) << "one trim curve";
    EXPECT_EQ(CountOfType(kTypeFullTriangulatedSurface), 2u);

    // The trimmed output holds the full surface itself, whereas the untrimmed output holds views
    // that point to one through fullSurfaceKey.
    const auto full = Read<CFullTriangulatedSurface>(out.trimmed[0]);
    EXPECT_EQ(full->sourceKey, trimmed);
    EXPECT_EQ(full->workPlaneKey, workPlane);
    EXPECT_EQ(full->planKey, tessellation);
    EXPECT_EQ(full->tessellationPlanKey, tessellation);
    EXPECT_TRUE(full->hasClass2Facets);
    EXPECT_EQ(full->vertexParameters.size(), full->vertices.size());
    EXPECT_FALSE(full->untrimmedFacetGroups.at(0).indexWords.empty());
    EXPECT_NE(full->measuredDeviation, -1) << "the full form is always measured";
    EXPECT_FLOAT_EQ(full->box.zmin, 2.0f) << "made in the surface's work plane";
    ASSERT_EQ(full->trimCurveGrids.size(), 1u);
    // The disc inside the trim, the rest of the patch cut away, and the whole
    // grid before trimming, each in its own list.
    const double inside = AreaOf(*full, full->facetGroups);
    // 0.19635 is pi * 0.25 * 0.25, a circle of radius 0.25. The tolerance is wide because straight
    // edges only approximate the circle. The sum with the cut away part can be held to 1e-4, since
    // whatever the disc loses along the trim the other part gains.
    EXPECT_NEAR(inside, 0.19635, 0.01);
    EXPECT_NEAR(inside + AreaOf(*full, full->class2FacetGroups), 1.0, 1e-4);
    EXPECT_NEAR(AreaOf(*full, full->untrimmedFacetGroups), 1.0, 1e-4);

    const auto pcurve = Read<CTriangulatedSurfacePCurve>(out.pcurves[0]);
    EXPECT_EQ(pcurve->fullSurfaceKey, out.trimmed[0]);
    EXPECT_EQ(pcurve->curveIndex, 0);
    // A set, because the order of the views does not matter here. Two views giving two different
    // sources means one view for each surface.
    std::set<CEntityKey> sources;
    for (const CEntityKey key : out.untrimmed) {
        const auto view = Read<CUntrimmedTriangulatedSurface>(key);
        EXPECT_EQ(view->workPlaneKey, workPlane);
        sources.insert(view->sourceKey);
        const auto made = Read<CFullTriangulatedSurface>(view->fullSurfaceKey);
        EXPECT_EQ(made->sourceKey, view->sourceKey);
    }
    EXPECT_EQ(sources, (std::set<CEntityKey>{patch, trimmed}));
    EXPECT_EQ(Read(out.pcurves[0])->workPlaneKey, workPlane);

    // A second run lists each once and triangulates nothing again.
    out = RunParameterSpace(plan);
    EXPECT_EQ(out.untrimmed.size(), 2u);
    EXPECT_EQ(out.trimmed.size(), 1u);
    EXPECT_EQ(CountOfType(kTypeFullTriangulatedSurface), 2u);
}

TEST_F(ParameterSpacePlanTest, AnOldSurfaceWithoutAWorkPlaneSwitchesToTheMixedPass)
{
    const CEntityKey mesh = RawMesh(workPlane);
    {
        // The source is added after the mesh was made, so that it refers to the patch like a
        // tessellated surface would.
        CEntityHolderW<CTessRawSurface> placed;
        placed.Attach(&database, mesh);
        placed->sourceKey = patch;
    }
    std::vector<CEntityKey> members = surfaces;
    members.push_back(mesh);
    const SOutputs current =
        RunParameterSpace(NewPlan(kTypeParameterSpacePlan, {}, TessellationOf(members)));
    ASSERT_EQ(current.untrimmed.size(), 3u);
    EXPECT_EQ(current.untrimmed.back(), mesh) << "raw meshes are untrimmed areas";

    // No work plane is set on this one, and that single member changes how the plan treats the
    // whole tessellation.
    const CEntityKey old = Make<CTessUntrimmedSurface>(
        kTypeTessUntrimmedSurface, [&](CTessUntrimmedSurface& s) { s.sourceKey = patch; });
    members.push_back(old);
    const SOutputs mixed =
        RunParameterSpace(NewPlan(kTypeParameterSpacePlan, {}, TessellationOf(members)));
    // The old area is an untrimmed type, yet the mixed pass puts it last in the trimmed list.
    EXPECT_EQ(mixed.trimmed.back(), old);
    ASSERT_EQ(mixed.untrimmed.size(), 2u) << "the raw mesh is left out";
    for (const CEntityKey key : mixed.untrimmed)
        EXPECT_EQ(Read(key)->workPlaneKey, kNoEntity);
    // Two full surfaces come from the first run in the work plane and two more from this run
    // without one. Those of the first run are not reused, as their coordinates belong to the moved
    // frame.
    EXPECT_EQ(CountOfType(kTypeFullTriangulatedSurface), 4u)
        << "model space is another frame: made again";
}
}  // namespace
