// The VRML and STL writer plans over mount_rush.stl (15,592 triangles) and
// the generated 500,000-triangle heightfield, each mesh one surface of a
// tessellation plan in a plan of plans: the time grows with the triangles,
// plain VRML is written at 50 MB/s or more, and the plans hold one shape's
// vertices at a time (STL: its point buffer). The inputs are built once,
// before the timed and the memory runs, so that the peak above the start is
// the writer's own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchMeshes.h"
#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityDatabase.h"
#include "Display/DisplayFixtures.h"
#include "StlMesh.h"
#include "Support/GeneratedHeightfield.h"
#include "Support/ScratchFolder.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/DataExchange/MeshWriterPlans.h"
#include "plans/DataExchange/VRMLWriterPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Utility/PlanOfPlans.h"

namespace {
constexpr std::int32_t kParamTessellations = 6810;
constexpr std::int32_t kParamFileName = 6807;
constexpr std::int32_t kParamCompressed = 6888;
constexpr double kMegabyte = 1024.0 * 1024.0;

// One mesh as the one surface of a tessellation plan, in a plan of plans.
struct SExportInput
{
    SExportInput(const std::vector<Cxyz<float>>& vertices, const std::vector<std::uint32_t>& words)
        : triangles(words.size() / 3)
    {
        const CEntityKey surface = MakeTriangulatedSurface(database, vertices, {words});
        GiveColours(database, surface, {Colour(database)});
        const CEntityKey surfaces =
            MakeCollection<CTessSurfaceCollection>(database, {surface}, kTypeTessSurfaceCollection);
        CEntityKey tessellation = kNoEntity;
        database.CreateEntity(kTypeSurfaceTessellationPlan, tessellation);
        {
            CEntityHolderW<CPlanBase> plan;
            plan.Attach(&database, tessellation);
            plan->BindOutput(kParamTessellations, surfaces, false, "");
        }
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CPlanCollection> plans(&database, kTypePlanCollection, collection);
            plans->AddKey(tessellation);
        }
        database.GetEntityStore().CommitEntity(collection);
        database.CreateEntity(kTypePlanOfPlans, group);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, group);
        plan->Inputs().front().key = collection;
    }

    // A writer plan of the kind over the plan of plans into the file.
    CEntityKey Writer(std::int32_t kind, const std::string& path)
    {
        CEntityKey key = kNoEntity;
        database.CreateEntity(static_cast<std::uint32_t>(kind), key);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        plan->Inputs().front().key = group;
        plan->FindParameter(kParamFileName)->defaultText = "\"" + path + "\"";
        if (kind == kTypeVRMLWriterPlan)
            plan->FindParameter(kParamCompressed)->defaultText = "false";
        return key;
    }

    CEntityDatabase database;
    CEntityKey group = kNoEntity;
    std::size_t triangles = 0;
};

SExportInput* MountRush()
{
    static const std::unique_ptr<SExportInput> input = [] {
        const std::vector<std::array<Cxyz<float>, 3>> facets = BenchModel();
        if (facets.empty())
            return std::unique_ptr<SExportInput>();
        const SWeldedMesh mesh = WeldFacets(facets);
        return std::make_unique<SExportInput>(mesh.vertices, mesh.words);
    }();
    return input.get();
}

SExportInput* Heightfield()
{
    static const std::unique_ptr<SExportInput> input = [] {
        const SHeightfieldMesh mesh = SHeightfield(kHeightfieldSeed).Mesh();
        return std::make_unique<SExportInput>(mesh.vertices, mesh.words);
    }();
    return input.get();
}

void WritePlan(benchmark::State& state, SExportInput* input, std::int32_t kind)
{
    if (!input) {
        state.SkipWithError("no input mesh");
        return;
    }
    CScratchFolder folder;
    const std::string path = folder / "bench.out";
    const CEntityKey plan = input->Writer(kind, path);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        LiveWorkUnit unit;
        bool written = false;
        if (kind == kTypeVRMLWriterPlan)
            written = EvaVRMLWriterPlan(input->database, plan).Evaluate(&unit);
        else
            written = EvaSTLWriterPlan(input->database, plan).Evaluate(&unit);
        if (!written) {
            state.SkipWithError("the plan failed");
            return;
        }
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input->triangles));
    // One shape's vertices: three float points a triangle.
    state.counters["memory_bound_MB"] =
        static_cast<double>(input->triangles * 3 * sizeof(Cxyz<float>)) / kMegabyte;
}

void BM_VRMLPlanMountRush(benchmark::State& state)
{
    WritePlan(state, MountRush(), kTypeVRMLWriterPlan);
}
void BM_VRMLPlanHeightfield(benchmark::State& state)
{
    WritePlan(state, Heightfield(), kTypeVRMLWriterPlan);
}
void BM_STLPlanMountRush(benchmark::State& state)
{
    WritePlan(state, MountRush(), kTypeSTLWriterPlan);
}
void BM_STLPlanHeightfield(benchmark::State& state)
{
    WritePlan(state, Heightfield(), kTypeSTLWriterPlan);
}
}  // namespace

BENCHMARK_ON_MESHES(BM_VRMLPlanMountRush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VRMLPlanHeightfield)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_ON_MESHES(BM_STLPlanMountRush)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_STLPlanHeightfield)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
