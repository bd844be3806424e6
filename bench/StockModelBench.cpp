// The stock model's draw accelerator over a synthetic 500 x 500-node stock
// with a fifth of its cells complex (one to four samples on each sampled
// side, random classes and crossings). Building it should be linear in the
// complex cells; replaying every complex cell from it should pass a million
// cells a second on one thread, the rings borrowing one buffer.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Machining/StockModel/EvaStockModel.h"
#include "Machining/StockModel/StockFixtures.h"

namespace {
constexpr std::int32_t kNodes = 500;
// Sampling the top and right edges of this share of cells makes about a
// fifth of all cells complex: each sampled cell and its upper and right
// neighbours.
constexpr double kSampledShare = 0.072;

struct SStock
{
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    std::vector<std::pair<std::int32_t, std::int32_t>> complexCells;
};

// The stock whose sampled cells are the first quarters / 4 of one random
// choice, so that the three sizes nest.
SStock& Stock(std::int64_t quarters)
{
    static std::map<std::int64_t, std::unique_ptr<SStock>> stocks;
    std::unique_ptr<SStock>& stock = stocks[quarters];
    if (stock)
        return *stock;
    stock = std::make_unique<SStock>();
    using namespace StockFixtures;
    auto model = Grid(kNodes, kNodes, 1);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> samples(1, 4), toolClass(1, 3);
    for (SStockNode& node : model->Nodes)
        node.Z = static_cast<float>(unit(random));
    std::vector<std::pair<std::int32_t, std::int32_t>> chosen;
    for (std::int32_t t = 1; t < kNodes; ++t)
        for (std::int32_t m = 1; m < kNodes; ++m)
            if (unit(random) < kSampledShare)
                chosen.push_back({m, t});
    chosen.resize(chosen.size() * static_cast<std::size_t>(quarters) / 4);
    const auto side = [&](std::vector<SStockEdgeSample>& list) {
        const int n = samples(random);
        for (int k = 1; k <= n; ++k)
            list.push_back(Sample(k / (n + 1.0), static_cast<float>(unit(random)),
                                  static_cast<std::uint8_t>(toolClass(random)), unit(random) < 0.2,
                                  unit(random) < 0.2));
    };
    for (const auto& [m, t] : chosen) {
        SStockSampleLists& lists = ListsOf(*model, m, t);
        side(lists.XEdgeSamples);
        side(lists.YEdgeSamples);
    }
    SStockCell cell;
    for (std::int32_t t = 1; t < kNodes; ++t)
        for (std::int32_t m = 1; m < kNodes; ++m) {
            FillStockCell(cell, m - 1, m, t - 1, t, *model);
            if (cell.IsPlain())
                continue;
            MarkSlot(*model, m, t);
            stock->complexCells.push_back({m, t});
        }
    model->XBlockBounds = {0, 100, 200, 300, 400, kNodes - 1};
    model->YBlockBounds = model->XBlockBounds;
    model->BlockExtents.resize(model->BlockCount());
    model->ComputeBlockExtents();
    stock->key = Store(stock->database, *model);
    return *stock;
}

void BM_StockBuildDrawAccelerator(benchmark::State& state)
{
    SStock& stock = Stock(state.range(0));
    for (auto _ : state) {
        EvaStockModel eva(stock.database, stock.key, 1, 1, 0);
        benchmark::DoNotOptimize(eva.GetCodes().data());
    }
    state.SetComplexityN(static_cast<std::int64_t>(stock.complexCells.size()));
    state.counters["complex cells"] = static_cast<double>(stock.complexCells.size());
}
BENCHMARK(BM_StockBuildDrawAccelerator)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_StockReplayComplexCells(benchmark::State& state)
{
    SStock& stock = Stock(4);
    EvaStockModel eva(stock.database, stock.key, 1, 1, 0);
    const CStockModel& model = eva.GetModel();
    std::int64_t triangles = 0;
    SStockCell cell;
    for (auto _ : state) {
        for (const auto& [m, t] : stock.complexCells) {
            FillStockCell(cell, m - 1, m, t - 1, t, model);
            StockRing ring(&eva.GetRingBuffer());
            eva.ReplayCell(ring, cell, [&](const StockTriangleCode::STriangle& tr) {
                triangles += tr.a + tr.b + tr.c;
            });
        }
    }
    benchmark::DoNotOptimize(triangles);
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(stock.complexCells.size()));
    state.counters["complex cells"] = static_cast<double>(stock.complexCells.size());
    state.counters["accelerated"] = eva.HasDrawAccelerator() ? 1 : 0;
}
BENCHMARK(BM_StockReplayComplexCells)->Unit(benchmark::kMillisecond);
}  // namespace
