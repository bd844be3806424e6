/*
 * Drives the surface tessellation plan with five kinds of input: a loaded part, datums reached
 * through another plan, surfaces beyond the valid coordinates, surfaces that cannot be offset, and
 * trims outside their surface. A test puts entities behind a loader plan's Geometry output, runs a
 * surface plan over it and reads the output collections back. Messages are judged by the captured
 * log, where a message box leaves a line of its own that holds the same text. That log grows for
 * the length of a test, so the looped cases count lines before and after each run.
 */
#include <gtest/gtest.h>

#include <set>

#include "DETKGeometry/DETKEntities.h"
#include "Database/SourceEntity.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"
#include "TessellationPlanFixture.h"
#include "Tessellation/InspectionEntities.h"
#include "Tessellation/TriangulatedSurface.h"
#include "plans/DataExchange/FileKinds.h"

namespace {
namespace P = TessellationParam;

class TessellationInputsTest : public ::testing::Test, protected STessellationDatabase
{
protected:
    // A loader plan run over the IGES text, as a macro would run it.
    CEntityKey LoadThroughPlan(const std::vector<SIGESTestEntry>& entries)
    {
        WriteTestFile(path, BuildIGES(entries));
        // Parameter texts are expressions, so the path carries quotes of its own to be read as a
        // string.
        const CEntityKey loader = NewPlan(kTypeDatabaseLoaderPlan,
                                          {{kParamFileName, "\"" + path + "\""}, {7440, "true"}});
        // NewPlan only makes the plan; this evaluation fills its outputs. A failed load is
        // recorded and the key is still returned, so the caller's own checks on the surfaces will
        // fail as well.
        EvaDatabaseLoaderPlan evaluator(database, loader);
        EXPECT_TRUE(evaluator.EvaluateAndCommit(nullptr));
        return loader;
    }
};

// The part of the first machined part: a plane, a trimmed B-spline surface
// and two lines.
TEST_F(TessellationInputsTest, ALoadedPartIsTessellatedSurfaceBySurface)
{
    std::vector<SIGESTestEntry> entries = {{108, "108,0.,0.,1.,0.,0,0.,0.,0.,0.;"}};
    for (const SIGESTestEntry& e : TrimmedCircleEntries(3))
        entries.push_back(e);
    entries.push_back({110, "110,0.,0.,0.,5.,0.,0.;"});
    entries.push_back({110, "110,0.,1.,0.,5.,1.,0.;"});
    const CEntityKey loader = LoadThroughPlan(entries);
    const std::vector<CEntityKey> geometry = Output(loader, P::Geometry);
    // Types 108, 128 and 144 are the IGES plane, B-spline surface and trimmed surface. The
    // B-spline counts beside the trimmed surface built on it, which gives three; the lines, type
    // 110, stay out because they have no surface to tessellate.
    std::set<CEntityKey> surfaces;
    for (const CEntityKey key : geometry)
        if (const std::int32_t type = TypeOf(key); type == 108 || type == 128 || type == 144)
            surfaces.insert(key);
    ASSERT_EQ(surfaces.size(), 3u);

    const CEntityKey plan = SurfacePlan(loader);
    ASSERT_TRUE(RunPlan(plan));
    const std::vector<CEntityKey> made = Output(plan, P::Tessellations);
    ASSERT_EQ(made.size(), 3u);
    // Sets fold duplicates together. Three results whose sources equal the three surfaces mean one
    // result for each surface, and a plane set of size 1 means that the results share one work
    // plane.
    std::set<CEntityKey> sources;
    std::set<CEntityKey> planes;
    // Made only to ask for display names; it is not run.
    EvaSurfaceTessellationPlan names(database, plan);
    for (const CEntityKey key : made) {
        const auto surface = Read<CTriangulatedSurface>(key);
        EXPECT_EQ(TypeOf(key), kTypeTriangulatedSurface);
        EXPECT_FALSE(surface->facetGroups.at(0).indexWords.empty());
        sources.insert(surface->sourceKey);
        planes.insert(surface->workPlaneKey);
        EXPECT_EQ(names.DisplayName(key), names.DisplayName(surface->sourceKey));
    }
    EXPECT_EQ(sources, surfaces);
    ASSERT_EQ(planes.size(), 1u);
    // A transform without steps moves nothing: no work plane was asked for, yet the results still
    // name one.
    EXPECT_TRUE(Read<CTessWorkPlane>(*planes.begin())->transform.steps.empty());

    // A second plan with equal settings must list the very same entities in the same order. The
    // count by type shows that no extra surfaces were made and then dropped from the list.
    const CEntityKey again = SurfacePlan(loader);
    ASSERT_TRUE(RunPlan(again));
    EXPECT_EQ(Output(again, P::Tessellations), made);
    EXPECT_EQ(CountOfType(kTypeTriangulatedSurface), 3u);
}

// Three datums go in and two points come out. The entity called loose is in the list like the
// others but is neither committed nor named, and no point is expected for it.
TEST_F(TessellationInputsTest, DatumsBehindADetectTopPlanBecomeDatumPoints)
{
    CEntityKey source = kNoEntity, marlstone = kNoEntity, catia = kNoEntity, loose = kNoEntity;
    {
        // The holder's constructor makes the entity and fills in its key, which the datum below
        // needs for SetSourceKey. Each holder sits in a block of its own so that it is gone before
        // the entity is committed.
        CEntityHolderW<CSourceEntity> made(&database, kTypeSourceEntity, source);
        made->scale = 2;
    }
    {
        CEntityHolderW<CMarlstoneDatum> made(&database, kTypeMarlstoneDatum, marlstone);
        made->SetSourceKey(source);
        made->origin = {1, 2, 3};
        made->zAxis = {0, 1, 0};
    }
    {
        CEntityHolderW<CDETKCartesianTransformationOperator3D> made(
            &database, kTypeDETKCartesianTransformationOperator3D, catia);
        made->localOrigin = {4, 5, 6};
        made->scale = 2;
    }
    {
        CEntityHolderW<CDETKCartesianTransformationOperator3D> made(
            &database, kTypeDETKCartesianTransformationOperator3D, loose);
    }
    for (const CEntityKey key : {source, marlstone, catia})
        database.GetEntityStore().CommitEntity(key);
    // Names are kept in the attributes beside an entity, so they are written through a holder of
    // their own. The points must later show these names as theirs.
    for (const auto& [key, name] : {std::pair{marlstone, "CS0"}, {catia, "Axis"}}) {
        CEntityAttributesHolderW names;
        names.Acquire(&database, key, true);
        names->name = name;
    }
    EntityList members = Load({{128, PatchParameters(0, 0, 1)}});
    for (const CEntityKey key : {marlstone, catia, loose})
        members.Add(key);
    const CEntityKey loader = GeometryPlan(members);

    // The detect-top plan in front of the loader: its input names the
    // loader, its output the surfaces.
    CEntityKey loaded = kNoEntity;
    {
        // This is the key of the loader's collection itself, not a copy of its members.
        CEntityHolderR<CPlanBase> read(&database, loader);
        loaded = read->FindOutputKey(P::Geometry);
    }
    const CEntityKey top = NewPlan(5155, {});
    Edit(top, [&](CPlanBase& p) {
        p.Inputs().front().key = loader;
        // Whether or not plan 5155 made a Geometry output, it ends up naming the loader's own
        // collection. SurfacePlan(top) and SurfacePlan(loader) therefore see the same members, and
        // only the plan in front differs.
        bool bound = false;
        for (CPlanIORecord& output : p.Outputs())
            if (output.parameterId == static_cast<std::uint32_t>(P::Geometry)) {
                output.key = loaded;
                bound = true;
            }
        if (!bound)
            p.BindOutput(P::Geometry, loaded, false, "");
    });

    const CEntityKey plan = SurfacePlan(top);
    // Run twice on one plan: the outputs must be filled afresh, or the second pass would find four
    // points.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(RunPlan(plan));
        const std::vector<CEntityKey> points = Output(plan, P::DatumPoints);
        ASSERT_EQ(points.size(), 2u) << "a second run does not list the first run's";
        // The datum's source has scale 2, so its origin (1, 2, 3) becomes (2, 4, 6), while the
        // axis is a direction and keeps its length. The operator below has a scale of 2 too, but
        // its origin stays at (4, 5, 6).
        const auto first = Read<CDatumPoint>(points[0]);
        EXPECT_EQ(first->origin, (Cxyz<float>{2, 4, 6}));
        EXPECT_EQ(first->zAxis, (Cxyz<float>{0, 1, 0}));
        const auto second = Read<CDatumPoint>(points[1]);
        EXPECT_EQ(second->origin, (Cxyz<float>{4, 5, 6}));
        EvaSurfaceTessellationPlan names(database, plan);
        EXPECT_EQ(names.DisplayName(points[0]), "CS0");
        EXPECT_EQ(names.DisplayName(points[1]), "Axis");
    }

    const CEntityKey direct = SurfacePlan(loader);
    ASSERT_TRUE(RunPlan(direct));
    EXPECT_TRUE(Output(direct, P::DatumPoints).empty()) << "a loader as geometry gives none";
}

TEST_F(TessellationInputsTest, WarningBoxesGoThroughTheUserInterfaceService)
{
    // A surface far past the valid coordinates is removed, and the box
    // saying so is answered by the library's unattended service.
    const CEntityKey geometry = GeometryPlan(Load({{128, PatchParameters(0, 0, 100)}}));
    for (const auto& [suppress, box] : {std::pair{"true", 0u}, {"false", 1u}}) {
        SCOPED_TRACE(suppress);
        // Counted anew in each pass, since lines of the earlier run stay in the log.
        const std::size_t boxes =
            LinesWith("Message box: File contains Surface(s) out of bounds").size();
        const CEntityKey plan =
            SurfacePlan(geometry, {{P::NewTessellationMaximumValidCoordinate, "5"},
                                   {P::SuppressDialogs, suppress}});
        EXPECT_FALSE(RunPlan(plan)) << "a surface was lost";
        EXPECT_TRUE(Output(plan, P::Tessellations).empty());
        EXPECT_EQ(LinesWith("Message box: File contains Surface(s) out of bounds").size(),
                  boxes + box);
    }
    // One line for each of the two runs: with dialogs suppressed the text is logged plainly,
    // otherwise the box carries it. The box line contains the same text, so both are found here.
    EXPECT_EQ(LinesWith("File contains Surface(s) out of bounds.  These have been removed").size(),
              2u);
}
}  // namespace

namespace {
// An offset that finds no sense along the help direction leaves the surface
// where it was; the run says so in a line or a box, never waiting on anyone.
TEST_F(TessellationInputsTest, UnoffsetSurfacesAreReportedWithoutBlocking)
{
    // The patch lies at z = 0 and would have to move along Z. The help direction set below has 1
    // in X and 0 in Z, so it favours neither side.
    const CEntityKey geometry = GeometryPlan(Load({{128, PatchParameters(0, 0, 2)}}));
    const std::string line = "Some surfaces could not be offset because the direction";
    const std::string box = "Message box: " + line;
    // Here NewTessellationAnalyse decides between line and box. The count of lines goes up by 1 in
    // both cases because the box text contains the line's text.
    for (const auto& [analyse, lines, boxes] :
         {std::tuple{"true", 1u, 0u}, std::tuple{"false", 1u, 1u}}) {
        SCOPED_TRACE(analyse);
        const std::size_t linesBefore = LinesWith(line).size();
        const std::size_t boxesBefore = LinesWith(box).size();
        const CEntityKey plan =
            SurfacePlan(geometry, {{P::NewTessellationEditOffsetSurfaces, "true"},
                                   {P::NewTessellationEditSurfaceOffsetUseHelpDir, "true"},
                                   {P::NewTessellationOffsetHelpX, "1"},
                                   {P::NewTessellationOffsetHelpZ, "0"},
                                   {P::NewTessellationEditSurfaceOffset, "0.5"},
                                   {P::NewTessellationAnalyse, analyse}});
        ASSERT_TRUE(RunPlan(plan));
        EXPECT_TRUE(Output(plan, P::Tessellations).empty());
        // The surface is not lost, so the run succeeds; it is listed under UnoffsetSurfaces
        // instead of Tessellations. Had the offset of 0.5 been applied along Z, the box would not
        // end at 0.
        const std::vector<CEntityKey> unoffset = Output(plan, P::UnoffsetSurfaces);
        ASSERT_EQ(unoffset.size(), 1u);
        EXPECT_FLOAT_EQ(Read(unoffset[0])->box.zmax, 0.0f) << "nothing was moved";
        EXPECT_EQ(LinesWith(line).size(), linesBefore + lines);
        EXPECT_EQ(LinesWith(box).size(), boxesBefore + boxes);
        if (boxes) {
            // Counted over the whole log, so the analysing run before it must not have named the
            // folder.
            EXPECT_EQ(LinesWith("in the Unoffset Surfaces folder").size(), 1u);
        }
    }
}
}  // namespace

namespace {
// A band of a cylinder between two loops once around it: trimming curves
// that the surface's own parameter box cannot hold.
std::vector<SIGESTestEntry> CylinderBandEntries()
{
    // The cosine of 45 degrees, the weight that makes a quadratic rational segment an exact
    // quarter circle.
    const std::string w = "0.7071067811865476";
    // Upper indices 8 and 1 give 9 by 2 control points, of degree 2 around and 1 along. The first
    // direction needs 8 + 2 + 2 = 12 knots; the doubled ones at .25, .5 and .75 are where the
    // quarter arcs meet.
    std::string cylinder = "128,8,1,2,1,0,0,0,0,0,0.,0.,0.,.25,.25,.5,.5,.75,.75,1.,1.,1.,"
                           "0.,0.,1.,1.,";
    // Weights come in the order of the points, the index around the circle running fastest. Even
    // points lie on the circle and weigh 1; odd ones are the corners between them and weigh w.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 9; ++i)
            cylinder += (i % 2 == 0 ? std::string("1.") : w) + ",";
    // Points around a circle of radius 10; the ninth repeats the first to close it.
    const int corners[9][2] = {{10, 0},    {10, 10}, {0, 10},   {-10, 10}, {-10, 0},
                               {-10, -10}, {0, -10}, {10, -10}, {10, 0}};
    for (const int z : {0, 10})
        for (const auto& p : corners)
            cylinder += std::to_string(p[0]) + ".," + std::to_string(p[1]) + ".," +
                        std::to_string(z) + ".,";
    cylinder += "0.,1.,0.,1.;";
    // A straight curve of degree 1 in the surface's parameters, so from and to are "u,v" pairs and
    // the third coordinate is 0.
    const auto line = [](const char* from, const char* to) {
        return std::string("126,1,1,1,0,1,0,0.,0.,1.,1.,1.,1.,") + from + ",0.," + to +
               ",0.,0.,1.,0.,0.,1.;";
    };
    // Entries refer to each other by directory line, 1, 3, 5, 7, 9 and 11 in this order; an entry
    // put in between shifts the numbers after it. Each 142 lays a curve on surface 1, and the 144
    // takes 5 as outer and 9 as inner loop. The loops run opposite ways at v = .3 and .7, which on
    // a cylinder 10 high is z = 3 and z = 7.
    return {
        {128, cylinder},
        {126, line("0.,.3", "1.,.3"), "00010000"},
        {142, "142,0,1,3,0,1;", "00010500"},
        {126, line("1.,.7", "0.,.7"), "00010000"},
        {142, "142,0,1,7,0,1;", "00010500"},
        {144, "144,1,1,1,5,9;"},
    };
}

TEST_F(TessellationInputsTest, TrimsOutsideTheSurfaceAreReportedWithoutBlocking)
{
    // The load also returns the untrimmed cylinder. Only the trimmed surface goes into the plan,
    // so that a single tessellation can be expected.
    const EntityList loaded = Load(CylinderBandEntries());
    EntityList only;
    for (const CEntityKey key : loaded.Elements())
        if (TypeOf(key) == 144)
            only.Add(key);
    ASSERT_EQ(only.Size(), 1u);
    const CEntityKey geometry = GeometryPlan(only);
    const std::string text = "This file contains geometry where the trimming curves lie outside";
    for (const auto& [suppress, box] : {std::pair{"true", 0u}, {"false", 1u}}) {
        SCOPED_TRACE(suppress);
        const std::size_t lines = LinesWith(text).size();
        const std::size_t boxes = LinesWith("Message box: " + text).size();
        // Tolerances of their own: a plan of equal settings would reuse the
        // band and triangulate nothing.
        const CEntityKey plan = SurfacePlan(
            geometry, {{P::SuppressDialogs, suppress}, {P::Tolerance, box ? "0.01" : "0.02"}});
        // Unlike a surface out of bounds, a trim outside its surface is only reported: the run
        // succeeds and the result is listed.
        EXPECT_TRUE(RunPlan(plan)) << "the band is kept";
        EXPECT_EQ(Output(plan, P::Tessellations).size(), 1u);
        EXPECT_EQ(LinesWith(text).size(), lines + 1);
        EXPECT_EQ(LinesWith("Message box: " + text).size(), boxes + box);
    }
}
}  // namespace
