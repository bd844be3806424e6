// The macro interpreter on the loop every post program's per-move macros are
// made of: 10,000,000 passes of two assignments over int arithmetic, in a
// function called once from native code. The figure to hold is at least
// 20 million passes a second; items are passes.
#include <benchmark/benchmark.h>

#include <string>

#include "Core/ValueList.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"

namespace {
constexpr int kPasses = 10000000;

void BM_MacroWhileLoop(benchmark::State& state)
{
    CMacroEnvironment environment(nullptr);
    const std::string source = "int Loop() { int i = 0; int n = 0; while (i < " +
                               std::to_string(kPasses) +
                               ") { n = n + i % 7; i = i + 1; } return n; }";
    if (!environment.CompileString(source, "loop")) {
        state.SkipWithError("the loop did not compile");
        return;
    }
    for (auto _ : state) {
        CMacroRuntimeContext context(environment);
        IntList result;
        if (!context.CallFunction("Loop", &result, {}) || result.Size() != 1) {
            state.SkipWithError("the loop did not run");
            return;
        }
        benchmark::DoNotOptimize(result.Elements().front());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(kPasses) * state.iterations());
}
BENCHMARK(BM_MacroWhileLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
