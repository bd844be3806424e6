#pragma once
// What the rest finishing benchmarks share: a wall clock in seconds, the
// private heap's use and peak, and the model plan's inputs and chains.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "BenchModelLoad.h"
#include "Core/LiveWorkUnit.h"
#include "Core/ThreadHeap.h"
#include "plans/Framework/MachiningBaseFixture.h"
#include "plans/RestFinishing/EvaRestFinishingPassesPlan.h"

using RestBenchClock = std::chrono::steady_clock;

inline double SecondsSince(RestBenchClock::time_point since)
{
    return std::chrono::duration<double>(RestBenchClock::now() - since).count();
}

inline std::uint64_t HeapInUse()
{
    const SThreadHeapStatistics& heap = GetThreadHeap()->Statistics();
    return heap.largeBytesInUse + heap.chunkMemory;
}

inline std::uint64_t HeapPeak()
{
    const SThreadHeapStatistics& heap = GetThreadHeap()->Statistics();
    return heap.peakLargeBytes + heap.chunkMemory;
}

// The model's surfaces and the boundary (-60, -45) to (65, 40); false,
// the case skipped, when the model is missing.
inline bool LoadRestModel(benchmark::State& state, SMachiningBaseDatabase& db, CEntityKey& surfaces,
                          CEntityKey& boundaries)
{
    if (const char* error = LoadBenchCollection(db.database, surfaces)) {
        state.SkipWithError(error);
        return false;
    }
    boundaries = db.MakeBoundaries({SMachiningBaseDatabase::Box(-60, 65, -45, 40)});
    return true;
}

// The pencil net for the reference cutter, which stays in the tool slot
// (own keeps the plan's cutter); false, the case skipped, when it was not
// built.
inline bool ReadRestInputs(benchmark::State& state, EvaRestFinishingPassesPlan& engine,
                           LiveWorkUnit& unit, CCutter& own)
{
    own = engine.cutter;
    engine.cutter = engine.ReferenceCutter();
    if (engine.ReadInputs(unit))
        return true;
    state.SkipWithError("the pencil net was not built");
    return false;
}

// The chains of the net with their contact paths judged; the plan's cutter
// goes back into the tool slot.
inline void BuildRestChains(EvaRestFinishingPassesPlan& engine, LiveWorkUnit& unit,
                            const CCutter& own)
{
    engine.BuildPencilChains(unit);
    for (TList<PencilChain>& list : engine.PencilChains())
        engine.TestContactPaths(list);
    engine.cutter = own;
}
