// The VRML writer over mount_rush.stl (15,592 triangles) and the generated
// 500,000-triangle heightfield, plain and compressed: the time grows with
// the triangles, and plain text is written at 50 MB/s or more. Only the
// triangles of the shape being written are held.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "BenchMeshes.h"
#include "Display/DisplayFixtures.h"
#include "Display/VRMLWriter.h"
#include "StlMesh.h"
#include "Support/GeneratedHeightfield.h"
#include "Support/ScratchFolder.h"

namespace {
using Facets = std::vector<std::array<Cxyz<float>, 3>>;

Facets HeightfieldFacets()
{
    const SHeightfieldMesh mesh = SHeightfield(kHeightfieldSeed).Mesh();
    Facets facets;
    facets.reserve(mesh.words.size() / 3);
    for (std::size_t i = 0; i + 2 < mesh.words.size(); i += 3)
        facets.push_back({mesh.vertices[mesh.words[i] & kFacetVertexMask],
                          mesh.vertices[mesh.words[i + 1] & kFacetVertexMask],
                          mesh.vertices[mesh.words[i + 2] & kFacetVertexMask]});
    return facets;
}

void WriteFacets(benchmark::State& state, const Facets& facets, bool compressed)
{
    if (facets.empty()) {
        state.SkipWithError("no input mesh");
        return;
    }
    CEntityDatabase database;
    const CEntityKey colour = Colour(database);
    CScratchFolder folder;
    const std::string path = folder / "bench.wrl";
    std::int64_t bytes = 0;
    for (auto _ : state) {
        {
            FloatBox box;
            box.Extend({0, 0, 0});
            CVRMLWriter writer(box, database, path, compressed, -1);
            for (const auto& f : facets)
                writer.DrawTriangle(f[0], f[1], f[2], 4, 0);
            writer.WriteFaceSet(colour);
        }
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(facets.size()));
}

void BM_VRMLWriterMountRushPlain(benchmark::State& state)
{
    WriteFacets(state, BenchModel(), false);
}
void BM_VRMLWriterHeightfieldPlain(benchmark::State& state)
{
    WriteFacets(state, HeightfieldFacets(), false);
}
void BM_VRMLWriterHeightfieldCompressed(benchmark::State& state)
{
    WriteFacets(state, HeightfieldFacets(), true);
}
}  // namespace

BENCHMARK_ON_MESHES(BM_VRMLWriterMountRushPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VRMLWriterHeightfieldPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_VRMLWriterHeightfieldCompressed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
