// Pencil passes (5135) and rest finishing (5248) as a user runs them
// through kavrel, each linked by its linking plan with its defaults and
// posted with the example G-code post. On ../shared/bench/mount_rush.stl
// with the strategy matrix's sizes: a ball nose of the model's diagonal / 40
// (2.4964) for the pencil, a ball of half that after a reference ball of
// the whole for rest finishing, the tolerance the diagonal / 20,000, inside
// the model's outline grown by the diameter. On examples/parts/insert.stl
// with the pencil example's settings: the ball nose D6 within 0.02 mm
// inside the pocket's region, links retracting in full. Timed: the whole
// run of the host program, from loading the mesh to the written program.
// Each run is checked: kavrel ends well and writes the program, or the case
// fails. The job runs in a child process, whose CPU time the case's own
// CPU time leaves out: kavrel_cpu_ms is the child's user and system time
// per run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <limits>
#include <string>

#include "BenchMeshes.h"
#include "Examples/ZLevelJobRun.h"
#include "Support/PartGougeCheck.h"

namespace {
// The macro's lists of a ball nose of the diameter, tool number 2, its
// flutes longer than the model is high.
void UseBallNose(SZLevelJob& job, double diameter, double fluteLength)
{
    job.toolNames = "[s: \"ToolToolNumber\", \"ToolName\", \"ToolCutterDiameter\", "
                    "\"ToolCornerRadius\", \"ToolFluteLength\", \"ToolNumberOfTeeth\", "
                    "\"ToolSpindleSpeed\", \"ToolCuttingFeedrate\", \"ToolRampDown\"]";
    job.tool = "[s: \"2\", Quoted(\"Ball nose\"), \"" + JobNumber(diameter) + "\", \"" +
               JobNumber(diameter / 2) + "\", \"" + JobNumber(fluteLength) +
               "\", \"2\", \"12000\", \"0.05\", \"400\"]";
}

// The job of the kind over the benchmark model with the matrix's sizes.
SZLevelJob MatrixJob(int kind, int linking)
{
    SZLevelJob job;
    job.model = BenchMeshPath(kBenchModel);
    const SPartBox box = PartBoxOf(ReadPartTriangles(job.model));
    const double d = box.Diagonal() / 40;
    const double tolerance = box.Diagonal() / 20000;
    job.kind = kind;
    job.linking = linking;
    job.boundary[0] = box.low.x - d, job.boundary[1] = box.low.y - d;
    job.boundary[2] = box.high.x + d, job.boundary[3] = box.high.y + d;
    const double flutes = box.high.z - box.low.z + 4 * d;
    job.step = std::numeric_limits<double>::quiet_NaN();
    job.levels = false;
    job.tolerance = job.surfaceTolerance = JobNumber(tolerance);
    job.values = {{"ToolThickness", "0"}};
    if (kind == 5248) {
        UseBallNose(job, d / 2, flutes);
        job.values.push_back({"RestReferenceToolCutterDiameter", JobNumber(d)});
        job.values.push_back({"RestReferenceToolCornerRadius", JobNumber(d / 2)});
    } else {
        UseBallNose(job, d, flutes);
    }
    return job;
}

// The pencil example's job on the example insert.
SZLevelJob InsertPencilJob()
{
    SZLevelJob job;
    job.model = kZLevelJobSource / "examples/parts/insert.stl";
    job.kind = 5135;
    job.linking = 5186;
    job.boundary[0] = -40, job.boundary[1] = -28, job.boundary[2] = 40, job.boundary[3] = 28;
    job.step = std::numeric_limits<double>::quiet_NaN();
    job.levels = false;
    job.tolerance = "0.02";
    job.values = {{"ToolThickness", "0"}};
    job.linkValues = {{"LinkRetractStyle", "2"}};
    return job;
}

void RunJob(benchmark::State& state, const SZLevelJob& job)
{
    const double childrenBefore = ChildrenCpuSeconds();
    for (auto _ : state) {
        const SZLevelJobRun run(job);
        if (run.exitStatus != 0 || !std::filesystem::exists(run.program)) {
            state.SkipWithError(("kavrel did not write the program\n" + run.Context()).c_str());
            return;
        }
    }
    state.counters["kavrel_cpu_ms"] = benchmark::Counter(
        (ChildrenCpuSeconds() - childrenBefore) * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_PencilJobModel(benchmark::State& state)
{
    RunJob(state, MatrixJob(5135, 5186));
}
BENCHMARK_ON_MESHES(BM_PencilJobModel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PencilJobInsert(benchmark::State& state)
{
    RunJob(state, InsertPencilJob());
}
BENCHMARK(BM_PencilJobInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestFinishingJobModel(benchmark::State& state)
{
    RunJob(state, MatrixJob(5248, 5252));
}
BENCHMARK_ON_MESHES(BM_RestFinishingJobModel)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
