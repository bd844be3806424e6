#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Core/Cxyz.h"
#include "Geometry/FloatBox.h"
#include "Support/TestMeshes.h"
#include "Tessellation/FacetGroup.h"

// The facets of a binary STL file: 80 bytes of header, a 32-bit count and
// 50 bytes a facet (normal, three vertices, attribute word). Empty when the
// file is missing or shorter than its count says.
inline std::vector<std::array<Cxyz<float>, 3>> ReadBinaryStl(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::vector<std::array<Cxyz<float>, 3>> facets;
    if (bytes.size() < 84)
        return facets;
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    if ((bytes.size() - 84) / 50 < count)
        return facets;
    facets.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        float v[9];
        std::memcpy(v, bytes.data() + 84 + 50 * std::size_t{i} + 12, sizeof v);
        for (int j = 0; j < 3; ++j)
            facets[i][j] = {v[3 * j], v[3 * j + 1], v[3 * j + 2]};
    }
    return facets;
}

// The benchmarks' real meshes, found as the tests find theirs
// (Support/TestMeshes.h); the benchmark model is the terrain scan, or the
// STL file that KAVREL_BENCH_MODEL names.
inline constexpr const char* kBenchModel = "bench/mount_rush.stl";

// The file of a mesh by test-mesh name, the benchmark model's through
// KAVREL_BENCH_MODEL where it is set; empty when not found, with where it
// was looked for in missing.
inline std::string BenchMeshPath(const char* name, std::string* missing = nullptr)
{
    if (std::string(name) == kBenchModel)
        if (const char* path = std::getenv("KAVREL_BENCH_MODEL"); path && *path)
            return path;
    const STestMesh mesh = FindTestMesh(name);
    if (missing)
        *missing = mesh.missing;
    return mesh.path ? mesh.path->string() : std::string();
}

// Where the benchmark model is: none when it is not found.
inline std::vector<std::string> BenchModelCandidates()
{
    if (std::string path = BenchMeshPath(kBenchModel); !path.empty())
        return {path};
    return {};
}

// The benchmark model's facets, empty when no candidate reads.
inline std::vector<std::array<Cxyz<float>, 3>> BenchModel()
{
    for (const std::string& candidate : BenchModelCandidates()) {
        auto facets = ReadBinaryStl(candidate);
        if (!facets.empty())
            return facets;
    }
    return {};
}

// VmRSS or VmHWM of this process in kB.
inline double StatusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size());
    return 0;
}

// Facets welded into one triangle list: equal corners share one vertex, so
// that the edge records join the facets; the box holds every corner.
struct SWeldedMesh
{
    std::vector<Cxyz<float>> vertices;
    std::vector<std::uint32_t> words;
    FloatBox box{};
};

inline SWeldedMesh WeldFacets(const std::vector<std::array<Cxyz<float>, 3>>& facets)
{
    SWeldedMesh model;
    std::map<std::tuple<float, float, float>, std::uint32_t> index;
    for (const auto& f : facets)
        for (const Cxyz<float>& p : f) {
            const auto [at, added] = index.try_emplace(
                {p.x, p.y, p.z}, static_cast<std::uint32_t>(model.vertices.size()));
            if (added)
                model.vertices.push_back(p);
            model.words.push_back(model.words.empty() ? FacetRunStart(kRunTriangleList, at->second)
                                                      : at->second);
            model.box.Extend(p);
        }
    return model;
}
