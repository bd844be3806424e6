#include <gtest/gtest.h>

#include <set>

#include "DETKGeometry/DETKBase.h"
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
        const CEntityKey loader = NewPlan(kTypeDatabaseLoaderPlan,
                                          {{kParamFileName, "\"" + path + "\""}, {7440, "true"}});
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
    std::set<CEntityKey> surfaces;
    for (const CEntityKey key : geometry)
        if (const std::int32_t type = TypeOf(key); type == 108 || type == 128 || type == 144)
            surfaces.insert(key);
    ASSERT_EQ(surfaces.size(), 3u);

    const CEntityKey plan = SurfacePlan(loader);
    ASSERT_TRUE(RunPlan(plan));
    const std::vector<CEntityKey> made = Output(plan, P::Tessellations);
    ASSERT_EQ(made.size(), 3u);
    std::set<CEntityKey> sources;
    std::set<CEntityKey> planes;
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
    EXPECT_TRUE(Read<CTessWorkPlane>(*planes.begin())->transform.steps.empty());

    const CEntityKey again = SurfacePlan(loader);
    ASSERT_TRUE(RunPlan(again));
    EXPECT_EQ(Output(again, P::Tessellations), made);
    EXPECT_EQ(CountOfType(kTypeTriangulatedSurface), 3u);
}

TEST_F(TessellationInputsTest, DatumsBehindADetectTopPlanBecomeDatumPoints)
{
    CEntityKey source = kNoEntity, marlstone = kNoEntity, catia = kNoEntity, loose = kNoEntity;
    {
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
        CEntityHolderR<CPlanBase> read(&database, loader);
        loaded = read->FindOutputKey(P::Geometry);
    }
    const CEntityKey top = NewPlan(5155, {});
    Edit(top, [&](CPlanBase& p) {
        p.Inputs().front().key = loader;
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
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(RunPlan(plan));
        const std::vector<CEntityKey> points = Output(plan, P::DatumPoints);
        ASSERT_EQ(points.size(), 2u) << "a second run does not list the first run's";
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
    EXPECT_EQ(LinesWith("File contains Surface(s) out of bounds.  These have been removed").size(),
              2u);
}
}  // namespace
