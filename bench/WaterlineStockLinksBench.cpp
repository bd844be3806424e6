// A waterline linked knowing the stock a roughing leaves, as a user runs it
// through kavrel: the generated enclosed rim (Support/GeneratedParts.h), a
// zig-zag roughing with a flat of 2 D that leaves D / 20 and is linked at
// retract style 1, the stock model it leaves, then a ball nose waterline
// leaving D / 100 whose links, at retract style 1, keep to that stock,
// posted with the example G-code post: the strategy matrix's job of that
// name, its sizes from the rim's diagonal. Most of the run goes to the
// waterline's linking, whose lead and link tests drop the cutter onto the
// stock model. Timed: the whole run of the host program, from loading the
// mesh to the written program. Each run is checked: kavrel ends well and
// writes the program, or the case fails. The job runs in a child process,
// whose CPU time the case's own CPU time leaves out: kavrel_cpu_ms is the
// child's user and system time per run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Examples/ZLevelJobRun.h"
#include "Support/ExampleJobRun.h"
#include "Support/GeneratedParts.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

namespace {
// The matrix's macro of the job, MESH standing for the rim's file.
constexpr const char* kJobMacro = R"(include "examples/machine-job.mco"
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
    CreatePlan(5201, [s: ], [e: ], [s: "ProjectTapeDirectory"], [s: Quoted(".")], false);
    entity ekLoader = Plan(5153, [s: ], [e: ], [s: "FileName", "SuppressDialogs"], [s: Quoted("MESH"), "true"]);
    entity ekTop = Plan(5155, [s: "Entities"], [e: ekLoader], [s: ], [s: ]);
    entity ekSurfaces = Plan(5156, [s: "Geometry"], [e: ekTop], [s: "Tolerance"], [s: "0.002653770902"]);
    entity ekOutline = BoundaryPlan(Create2DBoundary([r: -19.32688545, -19.32688545, 19.32688545, -19.32688545, 19.32688545, 19.32688545, -19.32688545, 19.32688545], [i: 0, 1, 2, 3, 0], true), "Outline");
    entityList elResults = [e: ];
    entity ekPasses0 = Plan(5240, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekOutline], [s: "ToolToolNumber", "ToolName", "ToolCutterDiameter", "ToolCornerRadius", "ToolFluteLength", "ToolNumberOfTeeth", "ToolSpindleSpeed", "ToolCuttingFeedrate", "ToolRampDown", "Tolerance", "ToolThickness", "Stepdown", "MachStepover"], [s: "1", Quoted("Flat end mill"), "2.653770902", "0", "20.3075418", "2", "12000", "0.05", "400", "0.002653770902", "0.06634427255", "0.6634427255", "0.6634427255"]);
    elResults += ekPasses0;
    entity ekLinked0_0 = Plan(5241, [s: "MachiningPasses"], [e: ekPasses0], [s: "LinkRetractStyle"], [s: "1"]);
    elResults += ekLinked0_0;
    entity ekStock1 = Plan(5141, [s: "ConstraintBoundaries", "MachiningPassesIn"], [e: ekOutline, Folder([e: ekLinked0_0])], [s: "PosZLo", "PosZHi", "MachWeaveResolution", "ToolARotation", "ToolBRotation", "ToolCRotation"], [s: "-1.326885451", "15", "0.1326885451", "0", "0", "0"]);
    entity ekPasses1 = Plan(5174, [s: "Surfaces", "ConstraintBoundaries"], [e: ekSurfaces, ekOutline], [s: "ToolToolNumber", "ToolName", "ToolCutterDiameter", "ToolCornerRadius", "ToolFluteLength", "ToolNumberOfTeeth", "ToolSpindleSpeed", "ToolCuttingFeedrate", "ToolRampDown", "Tolerance", "ToolThickness", "Stepdown"], [s: "2", Quoted("Ball nose"), "1.326885451", "0.6634427255", "20.3075418", "2", "12000", "0.05", "400", "0.002653770902", "0.01326885451", "0.3317213627"]);
    elResults += ekPasses1;
    entity ekLinked1_0 = Plan(5148, [s: "MachiningPasses", "LinkClampSurfaces"], [e: ekPasses1, ekStock1], [s: "LinkRetractStyle"], [s: "1"]);
    elResults += ekLinked1_0;
    entity ekPosted1_0 = Plan(5194, [s: "ToolpathIn"], [e: ekLinked1_0], [s: "FeedrateRampUp"], [s: "800"]);
    elResults += CreatePlan(5140, [s: "PostProcessorToolpathsIn"], [e: Folder([e: ekLinked0_0, ekPosted1_0])], [s: "PostProcessorName", "FileName"], [s: Quoted("G-code"), Quoted("./linked-program.ngc")], false);
    return elResults;
}
)";

void BM_WaterlineStockLinksEnclosedRim(benchmark::State& state)
{
    const CScratchFolder scratch;
    const std::filesystem::path mesh = scratch / "EnclosedRim.stl";
    WritePartTriangles(mesh, EnclosedRim());
    std::string macro = kJobMacro;
    macro.replace(macro.find("MESH"), 4, mesh.string());
    const double childrenBefore = ChildrenCpuSeconds();
    for (auto _ : state) {
        const SExampleJobRun run(kZLevelJobSource, macro);
        if (run.exitStatus != 0 || !std::filesystem::exists(run.folder / "linked-program.ngc")) {
            state.SkipWithError(("kavrel did not write the program\n" + run.Context()).c_str());
            return;
        }
    }
    state.counters["kavrel_cpu_ms"] = benchmark::Counter(
        (ChildrenCpuSeconds() - childrenBefore) * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WaterlineStockLinksEnclosedRim)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
