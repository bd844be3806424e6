// Mesh import of triangle soups: regular grids given in shuffled order with
// random windings, and the facets of a binary STL file. The time per triangle
// should hold across sizes, since every step is a sort or a linear walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Database/EntityDatabase.h"
#include "StlMesh.h"
#include "Tessellation/FacetGroup.h"
#include "Tessellation/MeshImport.h"
#include "Tessellation/TessRawSurface.h"

namespace {
// Two triangles a cell of a square-ish grid, at least the asked number.
std::vector<MeshCorner> ShuffledGridSoup(std::size_t triangles)
{
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(triangles / 2.0)));
    struct STriangle
    {
        MeshCorner corner[3];
    };
    std::vector<STriangle> soup;
    soup.reserve(2 * side * side);
    const auto at = [](std::size_t i, std::size_t j) {
        return MeshCorner{static_cast<float>(i) * 0.5f, static_cast<float>(j) * 0.5f,
                          static_cast<float>((i * 7 + j * 3) % 11) * 0.01f, 0};
    };
    for (std::size_t i = 0; i < side; ++i) {
        for (std::size_t j = 0; j < side; ++j) {
            soup.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            soup.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    }
    soup.resize(triangles);
    std::mt19937 random(12345);
    std::shuffle(soup.begin(), soup.end(), random);
    std::vector<MeshCorner> corners;
    corners.reserve(3 * triangles);
    for (STriangle& t : soup) {
        if (random() % 2)
            std::swap(t.corner[1], t.corner[2]);
        std::rotate(t.corner, t.corner + random() % 3, t.corner + 3);
        corners.insert(corners.end(), std::begin(t.corner), std::end(t.corner));
    }
    return corners;
}

// A binary STL file: an 84-byte head (the facet count in its last four
// bytes), then 50 bytes a facet, the corners after a normal. Empty when the
// file cannot be read whole.
std::vector<MeshCorner> ReadCorners(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    constexpr std::size_t kHead = 84, kFacet = 50;
    if (bytes.size() < kHead)
        return {};
    std::uint32_t facets = 0;
    std::memcpy(&facets, bytes.data() + 80, sizeof facets);
    if ((bytes.size() - kHead) / kFacet < facets)
        return {};
    std::vector<MeshCorner> corners;
    corners.reserve(3 * static_cast<std::size_t>(facets));
    for (std::size_t f = 0; f < facets; ++f) {
        const char* facet = bytes.data() + kHead + f * kFacet + 12;
        for (int k = 0; k < 3; ++k) {
            float xyz[3];
            std::memcpy(xyz, facet + 12 * k, sizeof xyz);
            corners.push_back({xyz[0], xyz[1], xyz[2], 0});
        }
    }
    return corners;
}

void Import(benchmark::State& state, const std::vector<MeshCorner>& corners)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            CEntityDatabase database;
            EntityList keys(false);
            state.ResumeTiming();
            CreateMeshEntities(database, keys, kTypeTessRawSurface, corners, "Mesh", false, 0);
            benchmark::DoNotOptimize(keys.Size());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corners.size() / 3));
}

void BM_MeshImportShuffledGrid(benchmark::State& state)
{
    Import(state, ShuffledGridSoup(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_MeshImportShuffledGrid)
    ->Arg(100000)
    ->Arg(500000)
    ->Arg(1500000)
    ->Unit(benchmark::kMillisecond);

// The repair of one chunk alone, without the database around it.
void BM_BuildMeshTopologyShuffledGrid(benchmark::State& state)
{
    const std::vector<MeshCorner> corners =
        ShuffledGridSoup(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<Cxyz<float>> vertices;
        FacetGroup group;
        BuildMeshTopology(vertices, group, corners.data(), corners.data() + corners.size(),
                          nullptr);
        benchmark::DoNotOptimize(group.indexWords.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corners.size() / 3));
}
BENCHMARK(BM_BuildMeshTopologyShuffledGrid)
    ->Arg(100000)
    ->Arg(500000)
    ->Unit(benchmark::kMillisecond);

// Run from the project's root, as scripts/bench does.
void BM_MeshImportMountRushStl(benchmark::State& state)
{
    std::vector<MeshCorner> corners;
    for (const std::string& candidate : BenchModelCandidates())
        if (!(corners = ReadCorners(candidate)).empty())
            break;
    if (corners.empty()) {
        state.SkipWithError("../shared/bench/mount_rush.stl cannot be read");
        return;
    }
    Import(state, corners);
}
BENCHMARK_ON_MESHES(BM_MeshImportMountRushStl)->Unit(benchmark::kMillisecond);
}  // namespace
