// The macro interpreter on the loop every post program's per-move macros are
// made of: 10,000,000 passes of two assignments over int arithmetic, in a
// function called once from native code. The figure to hold is at least
// 50 million passes a second and no more than 1.5 times the time of Lua 5.4
// on the same loop, measured in the same run (run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving so that
// the two alternate); items are passes.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "Core/ValueList.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"

extern char** environ;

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

// The same loop in Lua 5.4, as its programmers write it: a counted for loop
// over locals in a function, which Lua runs on an instruction of its own
// (the macro language has no counted loop: its side is the while loop
// above). Run by the lua5.4 program; the time includes its start, about a
// millisecond.
bool RunLua(const std::string& script)
{
    std::string program = "lua5.4";
    std::string option = "-e";
    std::string text = script;
    char* argv[] = {program.data(), option.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lua5.4", nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_LuaForLoop(benchmark::State& state)
{
    long long expected = 0;
    for (int i = 0; i < kPasses; ++i)
        expected += i % 7;
    // A wrong sum fails the run, so that the loop cannot be skipped unseen.
    const std::string script = "local function Loop() local n = 0 for i = 0, " +
                               std::to_string(kPasses - 1) +
                               " do n = n + i % 7 end return n end "
                               "if Loop() ~= " +
                               std::to_string(expected) + " then os.exit(1) end";
    if (!RunLua("os.exit(0)")) {
        state.SkipWithError("lua5.4 is not installed (scripts/install-deps installs it)");
        return;
    }
    for (auto _ : state) {
        if (!RunLua(script)) {
            state.SkipWithError("lua5.4 did not run the loop");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(kPasses) * state.iterations());
}
BENCHMARK(BM_LuaForLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
