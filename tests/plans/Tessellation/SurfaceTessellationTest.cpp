/*
 * Runs surface tessellation plans over small IGES entities and checks the keys they list, the
 * fields stored in each tessellation and the lines they log. A typical test loads entities, wraps
 * them in a geometry plan, makes a surface plan over that with parameter texts, runs it and reads
 * its Tessellations output. Plans within a test share one database, so a later plan can take over
 * the tessellations of an earlier one; tests that need new work therefore change a tolerance or
 * the work plane. Some tests drive the evaluator by hand, and a plan that has not run then needs
 * CreateWorkPlane before reusable tessellations are looked up.
 */
#include "plans/Tessellation/EvaSurfaceTessellationPlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <tuple>

#include "Support/FailureText.h"
#include "TessellationPlanFixture.h"
#include "plans/Framework/ParameterProgramCache.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TriangulatedSurface.h"

namespace {
namespace P = TessellationParam;

// Google Test builds a new fixture object for each test, and the counts by type depend on that:
// they see only what the running test made. Within a test the counts add up, so loops take a new
// baseline on every pass.
class SurfaceTessellationTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    // Three unit patches side by side, as a loader plan's geometry.
    CEntityKey ThreePatches()
    {
        // The patches start at x = 0, 2 and 4 and are one unit wide, so the largest x is 4 + 1 =
        // 5, which the reuse test expects of the collected extent.
        return GeometryPlan(Load({{128, PatchParameters(0, 0, 1)},
                                  {128, PatchParameters(2, 0, 1)},
                                  {128, PatchParameters(4, 0, 1)}}));
    }

    // A set drops order and repeats, so two equal results prove only that the same surfaces are
    // covered; callers check the number of tessellations separately. Each key must be readable,
    // because the result of Read is dereferenced unchecked.
    std::set<CEntityKey> Sources(const std::vector<CEntityKey>& tessellations)
    {
        std::set<CEntityKey> sources;
        for (const CEntityKey key : tessellations)
            sources.insert(Read(key)->sourceKey);
        return sources;
    }
};

TEST_F(SurfaceTessellationTest, EachSurfaceBecomesATriangulatedSurfaceInOneWorkPlane)
{
    // The line entity (110) beside the patch must neither yield a tessellation nor fail the run:
    // two members go in, one key comes out and RunPlan still answers true.
    const EntityList loaded =
        Load({{128, PatchParameters(0, 0, 10)}, {110, "110,0.,0.,0.,5.,0.,0.;"}});
    const CEntityKey plan = SurfacePlan(GeometryPlan(loaded));
    ASSERT_TRUE(RunPlan(plan));
    const std::vector<CEntityKey> tessellations = Output(plan, P::Tessellations);
    ASSERT_EQ(tessellations.size(), 1u);
    const auto surface = Read<CTriangulatedSurface>(tessellations[0]);
    EXPECT_EQ(TypeOf(tessellations[0]), kTypeTriangulatedSurface);
    EXPECT_EQ(surface->sourceKey, loaded.Elements()[0]);
    EXPECT_EQ(surface->tessellationPlanKey, plan);
    EXPECT_FALSE(surface->vertices.empty());
    // Without analysis both fields hold -1, which keeps "not measured" apart from a measured zero.
    EXPECT_EQ(surface->measuredDeviation, -1);
    EXPECT_EQ(surface->samplesOutOfTolerance, -1);
    // An exact comparison works here because the patch runs from 0 to 10 and both ends are exact
    // as floats.
    EXPECT_EQ(surface->box.xmax, 10.0f);
    std::vector<float> identity;
    // With no work plane text the result must lie in the default frame, compared element by
    // element with no tolerance.
    CWorkPlaneTransform().GetMatrix4x4(identity);
    std::vector<float> matrix;
    FrameOf(tessellations[0]).GetMatrix4x4(matrix);
    EXPECT_EQ(matrix, identity);
    EXPECT_TRUE(Output(plan, P::BrokenSurfaces).empty());
    EXPECT_TRUE(Output(plan, P::DatumPoints).empty());
}

TEST_F(SurfaceTessellationTest, EqualSettingsReuseAndOtherSettingsOrFramesTessellateAnew)
{
    const CEntityKey geometry = ThreePatches();
    const CEntityKey first = SurfacePlan(geometry);
    ASSERT_TRUE(RunPlan(first));
    const std::vector<CEntityKey> made = Output(first, P::Tessellations);
    ASSERT_EQ(made.size(), 3u);

    const CEntityKey same = SurfacePlan(geometry);
    CParameterProgramCache* programs = CParameterProgramCache::Of(database);
    ASSERT_NE(programs, nullptr);
    // The idle count is read after the first plan has run and before the second, so a program
    // compiled for the comparison and left in the cache would show up as a higher number.
    const std::size_t idle = programs->IdleCount();
    ASSERT_TRUE(RunPlan(same));
    EXPECT_EQ(Output(same, P::Tessellations), made);
    // The sibling was compared through the program of the plan comparing
    // itself, lent for the while, not through one compiled for it.
    EXPECT_EQ(programs->IdleCount(), idle);
    // Equal keys alone would not show surfaces made and then dropped; the count staying at three
    // does.
    EXPECT_EQ(CountOfType(kTypeTriangulatedSurface), 3u);
    // The reused surfaces' boxes, known from collecting them, make the extent.
    const FloatBox reused = Read<CTessCollection>(OutputKeys(same)[0])->extent;
    const FloatBox original = Read<CTessCollection>(OutputKeys(first)[0])->extent;
    EXPECT_EQ(std::tie(reused.count, reused.xmin, reused.xmax, reused.ymin, reused.ymax),
              std::tie(original.count, original.xmin, original.xmax, original.ymin, original.ymax));
    EXPECT_EQ(reused.xmax, 5.0f);

    const struct
    {
        // Each case changes one setting only. The fourth number of the work plane text shifts the
        // result along Z, so 5 there gives a box with zmin 5, while the curve tolerance leaves the
        // patches at 0.
        ParameterTexts texts;
        double z;
    } changed[] = {{{{P::CurveTolerance, "0.005"}}, 0},
                   {{{P::Workplane, "[r: 1, 0, 0, 5, 0]"}}, 5}};
    for (const auto& c : changed) {
        // Taken anew on each pass, since every pass adds three surfaces: 3 becomes 6, then 6
        // becomes 9.
        const std::size_t before = CountOfType(kTypeTriangulatedSurface);
        const CEntityKey other = SurfacePlan(geometry, c.texts);
        ASSERT_TRUE(RunPlan(other));
        const std::vector<CEntityKey> again = Output(other, P::Tessellations);
        ASSERT_EQ(again.size(), 3u);
        EXPECT_EQ(CountOfType(kTypeTriangulatedSurface), before + 3);
        EXPECT_EQ(Sources(again), Sources(made));
        EXPECT_FLOAT_EQ(Read(again[0])->box.zmin, static_cast<float>(c.z));
    }
}

// Siblings that reused list the same tessellations: collecting takes each
// once, and the later sibling's members are found among those taken.
TEST_F(SurfaceTessellationTest, TessellationsListedBySeveralSiblingsAreCollectedOnce)
{
    const CEntityKey geometry = ThreePatches();
    const CEntityKey first = SurfacePlan(geometry);
    ASSERT_TRUE(RunPlan(first));
    const CEntityKey second = SurfacePlan(geometry);
    ASSERT_TRUE(RunPlan(second));
    const std::vector<CEntityKey> made = Output(first, P::Tessellations);
    ASSERT_EQ(Output(second, P::Tessellations), made);

    // This third plan is never run. Its evaluator is stepped by hand, and the work plane has to
    // exist first because its key is passed to each lookup below.
    EvaSurfaceTessellationPlan evaluator(database, SurfacePlan(geometry));
    evaluator.CreateWorkPlane();
    TessellationReuseMap map;
    evaluator.CollectReusableTessellations(map);
    // Two siblings list three tessellations each, six listings in all, yet the map holds one entry
    // for each source surface.
    ASSERT_EQ(map.size(), 3u);
    // Lookups in the order collected and against it, repeated and missing.
    const CEntityKey a = made[0], b = made[1], c = made[2];
    // The mixed order catches a lookup that works only in the order of collection. kNoEntity
    // stands for a miss, and the b after it checks that a miss does not spoil the next lookup.
    for (const CEntityKey tessellation : {a, b, c, c, a, c, b, a, kNoEntity, b}) {
        // For the miss the geometry plan's own key serves as the source: it is a real entity, but
        // no tessellation was made from it.
        const CEntityKey source = tessellation ? Read(tessellation)->sourceKey : geometry;
        const auto entry = map.find(source);
        ASSERT_EQ(entry == map.end(), tessellation == kNoEntity);
        if (entry != map.end()) {
            // The entry must hold exactly one key; a tessellation taken from both siblings would
            // appear twice here.
            EXPECT_EQ(std::vector<CEntityKey>(entry->second.begin(), entry->second.end()),
                      std::vector<CEntityKey>{tessellation});
        }
        EXPECT_EQ(evaluator.FindReusableTessellation(source, evaluator.WorkPlaneKey(),
                                                     kTypeTriangulatedSurface, map),
                  tessellation);
    }
}

TEST_F(SurfaceTessellationTest, WorkPlanesOfEqualMatricesShareTessellations)
{
    const CEntityKey geometry = ThreePatches();
    const CEntityKey first = SurfacePlan(geometry, {{P::Workplane, "[r: 1, 0, 0, 5, 0]"}});
    ASSERT_TRUE(RunPlan(first));
    // Another plane entity of the same matrix: another plan's run.
    EvaSurfaceTessellationPlan evaluator(database, first);
    TessellationReuseMap map;
    evaluator.CollectReusableTessellations(map);
    EXPECT_TRUE(map.empty()) << "a plan does not reuse its own";
    const CEntityKey second = SurfacePlan(geometry, {{P::Workplane, "[r: 1, 0, 0, 5, 0]"}});
    EvaSurfaceTessellationPlan other(database, second);
    // This gives the second plan a plane entity of its own with the same numbers as the first
    // plan's. A match can then come only from comparing matrices, not plane keys.
    other.CreateWorkPlane();
    other.CollectReusableTessellations(map);
    ASSERT_EQ(map.size(), 3u);
    const CEntityKey source = Read(Output(first, P::Tessellations)[0])->sourceKey;
    EXPECT_EQ(
        other.FindReusableTessellation(source, other.WorkPlaneKey(), kTypeTriangulatedSurface, map),
        Output(first, P::Tessellations)[0]);
}

TEST_F(SurfaceTessellationTest, ARerunListsItsSurfacesOnceInItsEarlierWorkPlane)
{
    const CEntityKey plan = SurfacePlan(ThreePatches());
    ASSERT_TRUE(RunPlan(plan));
    const std::vector<CEntityKey> made = Output(plan, P::Tessellations);
    // Counted between the two runs, so a second plane made by the rerun would raise the number.
    const std::size_t planes = CountOfType(kTypeTessWorkPlane);
    ASSERT_TRUE(RunPlan(plan));
    // Three and not six: the rerun replaces the plan's earlier output instead of adding to it.
    EXPECT_EQ(Output(plan, P::Tessellations).size(), 3u);
    EXPECT_EQ(CountOfType(kTypeTessWorkPlane), planes);
    EXPECT_EQ(Read(Output(plan, P::Tessellations)[0])->workPlaneKey, Read(made[0])->workPlaneKey);
}

TEST_F(SurfaceTessellationTest, RedoRemakesOnlyTheSelectedSurfaces)
{
    const CEntityKey geometry = ThreePatches();
    const CEntityKey earlier = SurfacePlan(geometry);
    ASSERT_TRUE(RunPlan(earlier));
    const std::vector<CEntityKey> previous = Output(earlier, P::Tessellations);

    // The indices count from zero, so 1 selects the middle patch. The plan also sets a tolerance
    // the earlier plan did not give, yet members 0 and 2 must keep their old keys.
    const ParameterTexts redo = {
        {P::RedoTriangulation, "true"}, {P::SurfaceIndices, "[i: 1]"}, {P::Tolerance, "0.01"}};
    const CEntityKey plan = SurfacePlan(geometry, redo);
    // The earlier plan must be bound before the run, as its output supplies the previous
    // tessellations that the redo keeps or replaces.
    Bind(plan, P::Surfaces, earlier);
    ASSERT_TRUE(RunPlan(plan));
    const std::vector<CEntityKey> result = Output(plan, P::Tessellations);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], previous[0]);
    EXPECT_NE(result[1], previous[1]);
    EXPECT_EQ(Read(result[1])->sourceKey, Read(previous[1])->sourceKey);
    EXPECT_EQ(result[2], previous[2]);

    // A previous tessellation of another length: all are made.
    const CEntityKey shorter = SurfacePlan(
        GeometryPlan(Load({{128, PatchParameters(7, 0, 1)}, {128, PatchParameters(9, 0, 1)}})));
    ASSERT_TRUE(RunPlan(shorter));
    // Two previous surfaces cannot be paired with three members, so the index selection is
    // dropped. The tolerance 0.005 is new to this test, which keeps tessellations of the earlier
    // plans from being reused; the check that every result belongs to this plan relies on that.
    const CEntityKey mismatched = SurfacePlan(
        geometry,
        {{P::RedoTriangulation, "true"}, {P::SurfaceIndices, "[i: 1]"}, {P::Tolerance, "0.005"}});
    Bind(mismatched, P::Surfaces, shorter);
    ASSERT_TRUE(RunPlan(mismatched));
    EXPECT_EQ(LinesWith("Unable to redo tessellation").size(), 1u);
    const std::vector<CEntityKey> all = Output(mismatched, P::Tessellations);
    ASSERT_EQ(all.size(), 3u);
    for (const CEntityKey key : all)
        EXPECT_EQ(Read<CTriangulatedSurface>(key)->tessellationPlanKey, mismatched);
}

TEST_F(SurfaceTessellationTest, TheLabelFilterTakesOnlyTheNamedSurface)
{
    const EntityList loaded =
        Load({{128, PatchParameters(0, 0, 1)}, {128, PatchParameters(2, 0, 1)}});
    {
        // The inner block destroys the write holder before any plan reads the entity.
        CEntityAttributesHolderW names;
        names.Acquire(&database, loaded.Elements()[1], true);
        names->name = "Top";
        names->number = 7;
        names->showNumber = true;
    }
    // With showNumber set the label is the name and the number in parentheses, and it must match
    // whole and in case: "Top" alone finds nothing. The first entry spells out std::pair because
    // it fixes the list's element type for the braces after it.
    for (const auto& [label, count] : {std::pair{"Top (7)", 1u}, {"top (7)", 0u}, {"Top", 0u}}) {
        SCOPED_TRACE(label);
        // The inner quotes are part of the parameter text, as a string value is written quoted.
        const CEntityKey plan = SurfacePlan(
            GeometryPlan(loaded), {{P::NewTessellationSurface, "\"" + std::string(label) + "\""}});
        ASSERT_TRUE(RunPlan(plan)) << "left out on purpose is no failure";
        const std::vector<CEntityKey> made = Output(plan, P::Tessellations);
        ASSERT_EQ(made.size(), count);
        if (count) {
            EXPECT_EQ(Read(made[0])->sourceKey, loaded.Elements()[1]);
        }
    }
}

TEST_F(SurfaceTessellationTest, AnalysisStoresTheMeasuredDeviation)
{
    const CEntityKey geometry = GeometryPlan(Load({{128, PatchParameters(0, 0, 5)}}));
    const CEntityKey plan = SurfacePlan(geometry, {{P::NewTessellationAnalyse, "true"}});
    ASSERT_TRUE(RunPlan(plan));
    const auto surface = Read<CTriangulatedSurface>(Output(plan, P::Tessellations)[0]);
    // Zero or more proves that the measurement ran, since a surface that was not analysed keeps
    // -1.
    EXPECT_GE(surface->measuredDeviation, 0);
    EXPECT_LT(surface->measuredDeviation, 0.02);
    EXPECT_EQ(surface->samplesOutOfTolerance, 0);
}

TEST_F(SurfaceTessellationTest, BadEntitiesAreLoggedSkippedAndCounted)
{
    // A work plane entity is readable but is no surface, so it serves as the member that cannot be
    // tessellated. It is named so that the log line can be matched to it.
    CEntityKey plane = kNoEntity;
    {
        CEntityHolderW<CTessWorkPlane> made(&database, kTypeTessWorkPlane, plane);
    }
    database.GetEntityStore().CommitEntity(plane);
    {
        CEntityAttributesHolderW names;
        names.Acquire(&database, plane, true);
        names->name = "Frame";
    }
    EntityList members = Load({{128, PatchParameters(0, 0, 1)}});
    members.Add(plane);
    const CEntityKey plan = SurfacePlan(GeometryPlan(members));
    // Leaving out something that is no surface keeps the answer true; the answer turns false when
    // a surface itself is lost, as the hostile surface tests expect.
    EXPECT_TRUE(RunPlan(plan)) << "no surface was lost";
    EXPECT_EQ(Output(plan, P::Tessellations).size(), 1u);
    EXPECT_EQ(LinesWith("Attempt to tessellate invalid entity: Frame").size(), 1u);
    EXPECT_EQ(LinesWith("1 entities were left out of the tessellation").size(), 1u);
}

TEST_F(SurfaceTessellationTest, MeshesArePlacedInTheWorkPlane)
{
    std::vector<Cxyz<float>> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    FacetGroup group;
    // The first word carries the run kind together with vertex index 0, so three words describe
    // the single triangle 0, 1, 2.
    group.indexWords = {FacetRunStart(kRunTriangleList, 0), 1, 2};
    CEntityKey mesh = kNoEntity;
    {
        CEntityHolderW<CTessRawSurface> made(&database, kTypeTessStereoLithographySurface, mesh);
        made->SetMesh(vertices, group);
        made->RecomputeExtents();
    }
    database.GetEntityStore().CommitEntity(mesh);
    EntityList members;
    members.Add(mesh);
    for (const char* workPlane : {"[r: ]", "[r: 1, 0, 0, 3, 0]"}) {
        SCOPED_TRACE(workPlane);
        const CEntityKey plan = SurfacePlan(GeometryPlan(members), {{P::Workplane, workPlane}});
        ASSERT_TRUE(RunPlan(plan));
        const std::vector<CEntityKey> made = Output(plan, P::Tessellations);
        ASSERT_EQ(made.size(), 1u);
        // Even in the default plane the plan lists a new raw surface instead of the mesh itself,
        // so the source entity stays as it was loaded and is reached through sourceKey.
        EXPECT_NE(made[0], mesh);
        EXPECT_EQ(TypeOf(made[0]), kTypeTessRawSurface);
        const auto placed = Read<CTessRawSurface>(made[0]);
        EXPECT_EQ(placed->sourceKey, mesh);
        EXPECT_NE(placed->workPlaneKey, kNoEntity);
        // The length tells the two texts apart: "[r: ]" has five characters and leaves the vertex
        // at z = 0, the longer one lifts it to 3.
        EXPECT_FLOAT_EQ(placed->vertices[1].z, std::string(workPlane).size() > 6 ? 3.0f : 0.0f);
    }
    EvaSurfaceTessellationPlan evaluator(database, SurfacePlan(kNoEntity));
    TessellationReuseMap map;
    // With no work plane there is nothing to place the mesh in, and the same key comes back
    // instead of a copy.
    EXPECT_EQ(evaluator.PlaceRawSurface(mesh, kNoEntity, map), mesh);
}

TEST_F(SurfaceTessellationTest, EditingWithTypeTwoKeepsOnlyRawMeshes)
{
    const CEntityKey earlier = SurfacePlan(ThreePatches());
    ASSERT_TRUE(RunPlan(earlier));
    // An editing plan has no geometry of its own; its members arrive through EditSurfacesInput.
    // Type 2 drops all three, since they were made from patches, and the empty result still counts
    // as success.
    const CEntityKey plan = SurfacePlan(kNoEntity, {{P::TessellationEditType, "2"}});
    Bind(plan, P::EditSurfacesInput, earlier);
    ASSERT_TRUE(RunPlan(plan));
    EXPECT_TRUE(Output(plan, P::Tessellations).empty());

    // Type 0 over the same input makes all three again, which shows that the empty list above came
    // from the edit type and not from the binding.
    const CEntityKey remake =
        SurfacePlan(kNoEntity, {{P::TessellationEditType, "0"}, {P::Tolerance, "0.01"}});
    Bind(remake, P::EditSurfacesInput, earlier);
    ASSERT_TRUE(RunPlan(remake));
    EXPECT_EQ(Output(remake, P::Tessellations).size(), 3u);
}
}  // namespace

namespace {
// The facets' area, and their summed normal's Z: its sign is the winding.
struct SFacetSums
{
    // Only x and y enter the sums, so this is the area projected on the XY plane. It equals the
    // true area just for facets parallel to that plane.
    double area = 0;
    double normalZ = 0;
};

SFacetSums SumFacets(const CTriangulatedSurface& surface)
{
    SFacetSums sums;
    for (const FacetGroup& group : surface.facetGroups)
        ForEachFacetTriangle(group.indexWords, surface.vertices.size(),
                             [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
                                 const Cxyz<float>& p = surface.vertices[a];
                                 const Cxyz<float>& q = surface.vertices[b];
                                 const Cxyz<float>& r = surface.vertices[c];
                                 // The Z part of the cross product of two edges is twice the
                                 // signed area. For (0,0), (1,0), (0,1) it is 1, giving area 0.5;
                                 // with two corners swapped it is -1, and the area stays 0.5.
                                 const double z =
                                     (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
                                 sums.normalZ += z;
                                 sums.area += std::abs(z) / 2;
                             });
    return sums;
}

TEST_F(SurfaceTessellationTest, TheTrimmingFlagFollowsNewTessellationValue)
{
    const EntityList loaded = Load(TrimmedCircleEntries());
    CEntityKey trimmed = kNoEntity;
    // Loading also yields the entities the trimmed surface is built from. Only the trimmed surface
    // (144) goes into the plan, so that the base patch does not add a tessellation of its own.
    for (const CEntityKey key : loaded.Elements())
        if (TypeOf(key) == 144)
            trimmed = key;
    EntityList only;
    only.Add(trimmed);
    const CEntityKey geometry = GeometryPlan(only);
    // The disc inside the trim, or the whole patch without it.
    for (const auto& [value, area] : {std::pair{"0", 0.19635}, {"1", 1.0}}) {
        SCOPED_TRACE(value);
        const CEntityKey plan =
            SurfacePlan(geometry, {{P::NewTessellationValue, value}, {P::Tolerance, "0.001"}});
        ASSERT_TRUE(RunPlan(plan));
        const std::vector<CEntityKey> made = Output(plan, P::Tessellations);
        ASSERT_EQ(made.size(), 1u);
        // The disc has radius 0.25, hence pi * 0.0625 = 0.19635. Chords up to 0.001 inside the
        // circle would cost about 2/3 * 0.001 * 1.571, near 0.001, which the margin of 0.003
        // covers.
        EXPECT_NEAR(SumFacets(*Read<CTriangulatedSurface>(made[0])).area, area, 0.003);
    }
}

TEST_F(SurfaceTessellationTest, AReversedMemberRemadeReversedKeepsItsWinding)
{
    const CEntityKey earlier = SurfacePlan(GeometryPlan(Load({{128, PatchParameters(0, 0, 4)}})));
    ASSERT_TRUE(RunPlan(earlier));
    const double winding =
        SumFacets(*Read<CTriangulatedSurface>(Output(earlier, P::Tessellations)[0])).normalZ;
    // A zero reference would make every product below zero and the sign test meaningless.
    ASSERT_NE(winding, 0);
    CEntityKey source = earlier;
    // Each edit asks for the reverse: the first turns the facets over, the
    // second, over a member made reversed, turns them back.
    for (const double sign : {-1.0, 1.0}) {
        // Each edit gets its own tolerance, 0.01 and then 0.005, so that it makes a new surface
        // instead of finding one to reuse.
        const CEntityKey edit =
            SurfacePlan(kNoEntity, {{P::NewTessellationReverseOrientation, "true"},
                                    {P::Tolerance, sign < 0 ? "0.01" : "0.005"}});
        Bind(edit, P::EditSurfacesInput, source);
        ASSERT_TRUE(RunPlan(edit));
        const auto surface = Read<CTriangulatedSurface>(Output(edit, P::Tessellations).at(0));
        EXPECT_EQ(surface->reversedOrientation, sign < 0);
        // The product is positive when the winding has the expected sign. With a reference of 32,
        // the first edit gives -32 * 32 * -1 and the second 32 * 32 * 1, both above zero.
        EXPECT_GT(SumFacets(*surface).normalZ * winding * sign, 0);
        // The next edit works on this edit's output, so its request to reverse meets a member that
        // is already reversed.
        source = edit;
    }
}
}  // namespace

namespace {
TEST_F(SurfaceTessellationTest, ArcLengthRuledSurfacesGetTessellatedRails)
{
    // Form 0 pairs the rails by arc length and needs both tessellated, which adds two simple
    // curves; form 1 pairs them by parameter and adds none.
    for (const auto& [form, rails] : {std::pair{0, 2u}, {1, 0u}}) {
        SCOPED_TRACE(form);
        const std::size_t before = CountOfType(kTypeTessSimpleCurve);
        // The 1 and 3 point to the two lines loaded before it: an IGES directory entry takes two
        // records, so the entries are numbered 1, 3, 5.
        SIGESTestEntry ruled{118, "118,1,3,0,0;"};
        ruled.form = form;
        const EntityList loaded = Load({{110, "110,0.,0.,0.,5.,0.,0.;", "00010000"},
                                        {110, "110,0.,3.,0.,5.,3.,1.;", "00010000"},
                                        ruled});
        CEntityKey surface = kNoEntity;
        for (const CEntityKey key : loaded.Elements())
            if (TypeOf(key) == 118)
                surface = key;
        {
            CEntityAttributesHolderW names;
            names.Acquire(&database, surface, true);
            names->name = "Wall";
            // With the number hidden the label is the bare name, so the filter text is "Wall" with
            // no parentheses.
            names->showNumber = false;
        }
        // The label filter names the surface; its rails are tessellated all the same.
        const CEntityKey plan =
            SurfacePlan(GeometryPlan(loaded), {{P::NewTessellationSurface, "\"Wall\""}});
        ASSERT_TRUE(RunPlan(plan));
        EXPECT_EQ(Output(plan, P::Tessellations).size(), 1u)
            << ::testing::PrintToString(log.window.Texts());
        EXPECT_EQ(CountOfType(kTypeTessSimpleCurve), before + rails);
    }
}
}  // namespace

namespace {
// Values that the parameter checks let through never reach the triangulator.
TEST_F(SurfaceTessellationTest, BadWorkPlanesAndTolerancesAreRefused)
{
    const CEntityKey geometry = GeometryPlan(Load({{128, PatchParameters(0, 0, 1)}}));
    const struct
    {
        std::int32_t id;
        const char* text;
        const char* message;
    } cases[] = {
        {P::Workplane, "[r: 1, 0, 0]", "five finite numbers"},
        {P::Tolerance, "0", "must be positive numbers"},
        {P::CurveTolerance, "-1", "must be positive numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // One bad value for each plan, the rest left at their defaults, so the message can only
        // come from the value under test.
        const CEntityKey plan = SurfacePlan(geometry, {{c.id, c.text}});
        EXPECT_NE(FailureText([&] { RunPlan(plan); }).find(c.message), std::string::npos);
        // No baseline is needed: not one case may leave a surface behind, so the count stays zero
        // through the loop.
        EXPECT_EQ(CountOfType(kTypeTriangulatedSurface), 0u);
    }
}
}  // namespace

namespace {
// A trim circle far inside one grid cell collapses: the surface has no
// facets, which nothing measures.
TEST_F(SurfaceTessellationTest, AnEmptyResultStoresZeroDeviationAndCount)
{
    std::vector<SIGESTestEntry> entries = TrimmedCircleEntries();
    // A reference into the entries, so the text built below is what Load receives.
    std::string& circle = entries[1].parameters;
    // A rational B-spline of degree 2 with upper index 8 has 9 control points and 8 + 2 + 2 = 12
    // knots; the doubled inner knots split it into four quarter arcs.
    circle = "126,8,2,1,1,0,0,0.,0.,0.,.25,.25,.5,.5,.75,.75,1.,1.,1.,";
    const std::string w = "0.7071067811865476";
    // Points on the circle have weight 1 and the corners between them cos 45°, which makes each
    // quarter an exact arc. The order must match the points below, where even indices lie on the
    // circle.
    for (int i = 0; i < 9; ++i)
        circle += (i % 2 == 0 ? std::string("1.") : w) + ",";
    const double r = 1e-7;
    const double points[9][2] = {{r, 0},   {r, r},  {0, r},  {-r, r}, {-r, 0},
                                 {-r, -r}, {0, -r}, {r, -r}, {r, 0}};
    const auto real = [](double v) {
        char text[32];
        // Twelve decimals are needed to keep the circle: 0.5 + 1e-7 prints as 0.500000100000,
        // while six decimals would round every point to the centre.
        std::snprintf(text, sizeof text, "%.12f", v);
        return std::string(text);
    };
    for (const auto& p : points)
        circle += real(0.5 + p[0]) + "," + real(0.5 + p[1]) + ",0.,";
    // The curve closes with its parameter range 0 to 1 and the plane normal (0, 0, 1).
    circle += "0.,1.,0.,0.,1.;";
    const EntityList loaded = Load(entries);
    EntityList only;
    for (const CEntityKey key : loaded.Elements())
        if (TypeOf(key) == 144)
            only.Add(key);
    // Both settings must store zeros. An empty surface does not keep the -1 of an unmeasured one
    // even when no analysis was asked for.
    for (const char* analyse : {"true", "false"}) {
        SCOPED_TRACE(analyse);
        const CEntityKey plan =
            SurfacePlan(GeometryPlan(only), {{P::NewTessellationAnalyse, analyse}});
        // The answer of the run is not checked; what counts is that the surface is still listed,
        // though it has no facets.
        RunPlan(plan);
        const std::vector<CEntityKey> made = Output(plan, P::Tessellations);
        ASSERT_EQ(made.size(), 1u) << ::testing::PrintToString(log.window.Texts());
        const auto surface = Read<CTriangulatedSurface>(made[0]);
        EXPECT_TRUE(surface->facetGroups.empty());
        EXPECT_EQ(surface->measuredDeviation, 0);
        EXPECT_EQ(surface->samplesOutOfTolerance, 0);
    }
}
}  // namespace
