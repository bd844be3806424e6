#include "plans/DataExchange/DatabaseLoaderPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "IGES/IGESFileProperties.h"
#include "Support/ScratchFolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanQueueFixture.h"

namespace {
class DatabaseLoaderPlanTest : public CPlanQueueFixture
{
protected:
    // Runs a loader plan over the file and answers the types of what it
    // gave to "Geometry"; state receives the plan's end state.
    std::multiset<std::int32_t> LoadThroughPlan(const std::string& path, std::int32_t& state)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeDatabaseLoaderPlan, key));
        {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            plan->FindParameter(kParamFileName)->defaultText = "\"" + path + "\"";
            plan->FindParameter(7440)->defaultText = "true";  // SuppressDialogs
        }
        // As a dialog does: with an evaluator over a plan of its own, since the
        // evaluator holds its plan for reading.
        CEntityKey scratch = kNoEntity;
        EXPECT_TRUE(Database().CreateEntity(kTypeDatabaseLoaderPlan, scratch));
        {
            const std::unique_ptr<EvaPlan> evaluator =
                EvaPlan::EvaPlanInteractive(Database(), scratch);
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&Database(), key);
            EXPECT_TRUE(plan->CreateOutputs(*evaluator));
        }
        Queue().SubmitPlan(key);
        RunAll();
        state = StateOf(key);
        CEntityHolderR<CPlanBase> plan;
        plan.Attach(&Database(), key);
        std::multiset<std::int32_t> types;
        const CEntityKey output = plan->FindOutputKey(kParamGeometry);
        if (output == kNoEntity)
            return types;
        CEntityHolderR<CEntityCollection> geometry;
        geometry.Attach(&Database(), output);
        for (const CEntityKey member : geometry->GetMembers().Elements())
            types.insert(Database().GetEntityStore().GetEntityType(member));
        return types;
    }
};
}  // namespace

// Parts as other systems write them: what has no class yet fails entity by
// entity, and the rest loads.
TEST_F(DatabaseLoaderPlanTest, IGESPartsFromOtherSystemsLoad)
{
    const struct
    {
        const char* file;
        std::multiset<std::int32_t> types;
    } cases[] = {
        // The colour, the matrix, the name and the B-spline surface; the
        // curves' knot lists run one value long, so each fails its record,
        // and the curve on the surface and the trimmed surface go with them.
        {"trimmed-surface-lf.igs", {0, 124, 128, 314}},
        // The vertex list gives its count before its vertices, and the plane
        // surface reals where its pointers go: both fail, and the topology
        // over them goes, with the curve its loop joined its edges into.
        {"brep-solid-crlf.igs", {110, 110, 110, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::int32_t state = 0;
        EXPECT_EQ(LoadThroughPlan(std::string(KAVREL_TEST_DATA "/iges/") + c.file, state), c.types);
        EXPECT_EQ(state, kPlanCompleted);
    }
    const std::vector<CountedPtr<CInputFileProperties>> properties =
        Database().GetInputFileProperties();
    ASSERT_EQ(properties.size(), 2u);
    const auto* trimmed = dynamic_cast<const IGESFileProperties*>(properties[0].get());
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->global.originatingSystem, "SurfaceModeller 7.2");
    EXPECT_EQ(trimmed->typeCounts.at(126), 2);
    EXPECT_FALSE(Lines(kLogError).empty());
}

TEST_F(DatabaseLoaderPlanTest, AFileThatIsNoIGESOrCannotBeOpenedFailsThePlan)
{
    CScratchFolder folder;
    {
        std::ofstream(folder / "notes.igs") << std::string(600, 'x');
    }
    for (const std::string& path : {folder / "notes.igs", folder / "missing.igs"}) {
        SCOPED_TRACE(path);
        std::int32_t state = 0;
        EXPECT_TRUE(LoadThroughPlan(path, state).empty());
        EXPECT_NE(state, kPlanCompleted);
    }
}

// Each mesh kind through its own step, whatever the name; a file that no
// step takes fails the plan and hands nothing over.
TEST_F(DatabaseLoaderPlanTest, MeshFilesLoadThroughTheirSteps)
{
    const std::string triangle = "0 0 0 1 0 0 0 1 0\n";
    std::string binary(80, 'b');
    binary += std::string("\x01\0\0\0", 4) + std::string(12, '\0');
    for (const float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
        binary += std::string(reinterpret_cast<const char*>(&v), 4);
    binary += std::string(2, '\0');
    std::string ttr = "title";
    ttr.resize(80, '\0');
    ttr += "BRTR" + std::string(4 + 8 + 24, '\0') + std::string(1, '\0');
    const struct
    {
        const char* file;
        std::string bytes;
        std::multiset<std::int32_t> types;
        bool completes;
    } cases[] = {
        {"binary.stl", binary, {5034}, true},
        {"ascii.stl",
         "solid s\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop "
         "endfacet\nendsolid\n",
         {5034},
         true},
        {"blocks.raw", "one\n" + triangle + "two\n" + triangle, {5038, 5038}, true},
        {"raw-named.stl", "one\n" + triangle, {5038}, true},
        {"empty.ttr", ttr, {5038}, true},
        {"words.stl", "just words\n", {}, false},
    };
    CScratchFolder folder;
    std::size_t handedOver = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteWholeFile(folder / c.file, c.bytes);
        std::int32_t state = 0;
        EXPECT_EQ(LoadThroughPlan(folder / c.file, state), c.types);
        EXPECT_EQ(state == kPlanCompleted, c.completes);
        handedOver += c.completes ? 1 : 0;
        EXPECT_EQ(Database().GetInputFileProperties().size(), handedOver);
    }
}
