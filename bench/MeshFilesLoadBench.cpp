// STL loading from the mapped file to committed mesh entities, merge
// included: the benchmark export, a generated grid of 2,000,000 facets, and
// the export again as ASCII text. The time per facet should hold between the
// two binary files, since the reading is linear and the merge a radix sort.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchMeshes.h"
#include "Database/EntityDatabase.h"
#include "MeshFiles/STLFile.h"
#include "StlMesh.h"
#include "Support/ScratchFolder.h"

namespace {
const CScratchFolder& Folder()
{
    static const CScratchFolder folder;
    return folder;
}

std::vector<Cxyz<float>> Points(const std::vector<std::array<Cxyz<float>, 3>>& facets)
{
    std::vector<Cxyz<float>> points;
    points.reserve(3 * facets.size());
    for (const auto& f : facets)
        points.insert(points.end(), f.begin(), f.end());
    return points;
}

void WriteBinary(const std::string& path, const std::vector<Cxyz<float>>& points)
{
    CSTLFile file(path, CSTLFile::SForWriting{});
    file.WriteBinary(points.data(), points.size());
    file.FinishWriting();
}

// A wavy grid of cells, two facets each, in row order as exporters write them.
std::string GeneratedGrid(std::size_t facets)
{
    const std::string path = Folder() / "grid.stl";
    if (std::filesystem::exists(path))
        return path;
    const std::size_t side = 1000;
    const std::size_t rows = facets / (2 * side);
    const auto at = [](std::size_t i, std::size_t j) {
        return Cxyz<float>{static_cast<float>(i) * 0.25f, static_cast<float>(j) * 0.25f,
                           static_cast<float>((i * 7 + j * 3) % 11) * 0.01f};
    };
    std::vector<Cxyz<float>> points;
    points.reserve(3 * facets);
    for (std::size_t j = 0; j < rows; ++j)
        for (std::size_t i = 0; i < side; ++i)
            points.insert(points.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                         at(i + 1, j + 1), at(i, j + 1)});
    WriteBinary(path, points);
    return path;
}

std::string MountRushCopy(bool ascii)
{
    const std::string path = Folder() / (ascii ? "mount_rush_ascii.stl" : "mount_rush.stl");
    if (std::filesystem::exists(path))
        return path;
    const auto facets = BenchModel();
    if (facets.empty())
        return {};
    if (!ascii) {
        WriteBinary(path, Points(facets));
        return path;
    }
    std::string text = "solid mount_rush\n";
    char line[160];
    for (const auto& f : facets) {
        text += "  facet normal 0 0 1\n    outer loop\n";
        for (const Cxyz<float>& p : f) {
            std::snprintf(line, sizeof line, "      vertex %.6e %.6e %.6e\n", p.x, p.y, p.z);
            text += line;
        }
        text += "    endloop\n  endfacet\n";
    }
    text += "endsolid mount_rush\n";
    WriteWholeFile(path, text);
    return path;
}

void Load(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("no benchmark model");
        return;
    }
    std::int64_t facets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            CEntityDatabase database;
            EntityList keys(false);
            state.ResumeTiming();
            CSTLFile file(path);
            if (!file.Load(database, keys, nullptr)) {
                state.SkipWithError("the file did not load");
                return;
            }
            facets = file.Properties()->triangleCount;
            benchmark::DoNotOptimize(keys.Size());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * facets);
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_LoadBinaryStlMountRush(benchmark::State& state)
{
    Load(state, MountRushCopy(false));
}
BENCHMARK_ON_MESHES(BM_LoadBinaryStlMountRush)->Unit(benchmark::kMillisecond);

void BM_LoadBinaryStlGrid2M(benchmark::State& state)
{
    Load(state, GeneratedGrid(2000000));
}
BENCHMARK(BM_LoadBinaryStlGrid2M)->Unit(benchmark::kMillisecond);

void BM_LoadAsciiStlMountRush(benchmark::State& state)
{
    Load(state, MountRushCopy(true));
}
BENCHMARK_ON_MESHES(BM_LoadAsciiStlMountRush)->Unit(benchmark::kMillisecond);
}  // namespace
