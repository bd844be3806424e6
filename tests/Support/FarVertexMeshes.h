#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Binary meshes with a vertex far out beside a small part, as file name and
// bytes: the whole job's fuzz target starts from them, and the tests run
// them through the whole job.

// A binary STL file of the facets, each a normal and three corners.
inline std::string BinaryMesh(const std::vector<std::vector<float>>& facets)
{
    std::string bytes(80, ' ');
    const auto count = static_cast<std::uint32_t>(facets.size());
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const std::vector<float>& facet : facets) {
        bytes.append(reinterpret_cast<const char*>(facet.data()), facet.size() * sizeof(float));
        bytes.append(2, '\0');
    }
    return bytes;
}

inline std::vector<std::pair<std::string, std::string>> FarVertexMeshes()
{
    const std::vector<float> part = {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0};
    return {
        // One vertex 1.2e10 mm out: a mutant of it asked the raster's box
        // grid for gigabytes.
        {"far-vertex.stl", BinaryMesh({part, {0, 0, 1, 10, 0, 0, 1.2e10f, 10, 0, 0, 10, 0}})},
        // That mutant: a second vertex 2.3e20 mm out and 10 mm up.
        {"farther-vertex.stl",
         BinaryMesh({part, {0, 0, 1, 10, 0, 0, 1.2e10f, 10, 0, 2.2645627687386114e20f, 0, 10}})},
        // A sliver 1e27 mm long and flat to a few denormals: its box grid is
        // one column of cells at the cap.
        {"sliver-vertex.stl",
         BinaryMesh({{0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 2.93892505e-39f},
                     {0, 0, 1, 10, 0, 0, 1.2e10f, 1.09979023e27f, 3.60371926e-41f, 2.3362448e-41f,
                      2.76844013e26f, 3.48923318e-41f}})},
        // A vertex 4.7e33 mm up.
        {"tall-vertex.stl",
         BinaryMesh(
             {part, {0, 0, 1, 10, 0, 0, 1.2e10f, 10, 4.65085160e33f, 1.05974317e-38f, 0, 0}})},
    };
}
