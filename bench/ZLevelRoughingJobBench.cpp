// Area clearance (5173) of ../shared/bench/mount_rush.stl as a new user
// first runs it through kavrel: a flat end mill of the model's diagonal / 40
// (2.4964), steps of half its diameter, a twentieth of it left, the
// tolerance the diagonal / 20,000, inside the model's outline grown by the
// diameter, linked by 5149 with its defaults and posted with the example
// G-code post. Timed: the whole run of the host program, from loading the
// mesh to the written program; the links' clearing heights along their
// length are part of it. Each run is checked: kavrel ends well and writes
// the program, or the case fails. The job runs in a child process, whose
// CPU time the case's own CPU time leaves out: kavrel_cpu_ms is the child's
// user and system time per run.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchMeshes.h"
#include "Examples/ZLevelJobRun.h"
#include "Support/PartGougeCheck.h"

namespace {
void BM_ZLevelRoughingJob(benchmark::State& state)
{
    SZLevelJob job;
    job.model = BenchMeshPath(kBenchModel);
    const SPartBox box = PartBoxOf(ReadPartTriangles(job.model));
    const double d = box.Diagonal() / 40;
    const double tolerance = box.Diagonal() / 20000;
    job.kind = 5173;
    job.linking = 5149;
    job.boundary[0] = box.low.x - d, job.boundary[1] = box.low.y - d;
    job.boundary[2] = box.high.x + d, job.boundary[3] = box.high.y + d;
    UseFlatEndMill(job, d, 2 * (box.high.z - box.low.z) + d);
    job.step = d / 2;
    job.levels = false;
    job.tolerance = job.surfaceTolerance = JobNumber(tolerance);
    job.values = {{"ToolThickness", JobNumber(d / 20)}, {"SurfaceBoxWidth", "1"}};
    job.linkValues = {{"SurfaceBoxWidth", "1"}};
    const double childrenBefore = ChildrenCpuSeconds();
    for (auto _ : state) {
        const SZLevelJobRun run(job);
        if (run.exitStatus != 0 || !std::filesystem::exists(run.program)) {
            state.SkipWithError("kavrel did not write the roughing program");
            return;
        }
    }
    state.counters["kavrel_cpu_ms"] = benchmark::Counter(
        (ChildrenCpuSeconds() - childrenBefore) * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK_ON_MESHES(BM_ZLevelRoughingJob)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
