// Raster passes over a real mesh, ../shared/bench/mount_rush.stl (16,000
// triangles, welded into one triangulated surface), inside its own outline,
// single-threaded, angle 0, the whole evaluation timed:
//   BM_RasterMesh/0: a ball of diameter 6, stepover 0.5, tolerance 0.01;
//   BM_RasterMesh/1: a ball of a fortieth of the model's diagonal (2.5),
//     stepover half of it, tolerance the diagonal over 20,000 (0.005).
// The drops counter is how many times the cutter was dropped: the chord
// checks drop again where the surface turns, so it shows what they add.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Core/LiveWorkUnit.h"
#include "StlMesh.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
struct SMeshModel
{
    SMeshModel()
    {
        const SWeldedMesh mesh = WeldFacets(BenchModel());
        if (mesh.vertices.empty())
            return;
        const CEntityKey surface =
            MakeTriangulatedSurface(db.database, mesh.vertices, {mesh.words});
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> holder(&db.database, kTypeTessSurfaceCollection,
                                                          collection);
            holder->AddKey(surface);
        }
        db.database.GetEntityStore().CommitEntity(collection);
        const FloatBox& box = mesh.box;
        const CEntityKey boundaries = db.MakeBoundaries(
            {SMachiningBaseDatabase::Box(box.xmin, box.xmax, box.ymin, box.ymax)});
        const double diagonal =
            std::hypot(box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin);
        const double diameter = diagonal / 40;
        const auto text = [](double v) { return CString(std::to_string(v)); };
        plans.push_back(db.MakeBallPlan(
            5124, {{MachStepover, "0.5"}, {Tolerance, "0.01"}, {kParamRasterAngle, "0"}},
            boundaries, collection));
        plans.push_back(db.MakeBallPlan(5124,
                                        {{kParamToolCutterDiameter, text(diameter)},
                                         {ToolShaftRadius, text(diameter / 2)},
                                         {kParamToolCornerRadius, text(diameter / 2)},
                                         {MachStepover, text(diameter / 2)},
                                         {Tolerance, text(diagonal / 20000)},
                                         {kParamRasterAngle, "0"}},
                                        boundaries, collection));
    }

    SPatternDatabase db;
    std::vector<CEntityKey> plans;
};

SMeshModel& Model()
{
    static SMeshModel model;
    return model;
}

void BM_RasterMesh(benchmark::State& state)
{
    SMeshModel& model = Model();
    if (model.plans.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl is missing or short");
        return;
    }
    const CEntityKey plan = model.plans[static_cast<std::size_t>(state.range(0))];
    std::uint64_t drops = 0;
    for (auto _ : state) {
        EvaRasterPassesPlan engine(model.db.database, plan);
        LiveWorkUnit unit;
        benchmark::DoNotOptimize(engine.Evaluate(&unit));
        drops = engine.DropCount();
    }
    state.counters["drops"] = static_cast<double>(drops);
}
BENCHMARK_ON_MESHES(BM_RasterMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
