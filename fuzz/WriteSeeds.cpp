// Writes the hostile IGES files that the tests load into a seed folder of
// the IGES fuzz target; with "job" those and the hostile meshes of the whole
// job's target; with "kv" the native database files of the native database
// target: fuzz-seeds <folder> [job|kv].
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "IGES/IGESHostileFiles.h"
#include "Support/KVSeedFiles.h"

namespace {
// A binary mesh of two facets, one vertex of which lies 1.2e10 mm out: a
// mutant of this shape once asked the raster's box grid for gigabytes.
std::string FarVertexMesh()
{
    const float facets[2][12] = {
        {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0},
        {0, 0, 1, 10, 0, 0, 1.2e10f, 10, 0, 0, 10, 0},
    };
    std::string bytes(80, ' ');
    const std::uint32_t count = 2;
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const auto& facet : facets) {
        bytes.append(reinterpret_cast<const char*>(facet), sizeof facet);
        bytes.append(2, '\0');
    }
    return bytes;
}
}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 3 ? argv[2] : "";
    if (argc < 2 || argc > 3 || (argc == 3 && mode != "kv" && mode != "job")) {
        std::fprintf(stderr, "usage: %s FOLDER [job|kv]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : mode == "kv" ? KVSeedFiles() : HostileIGESFiles())
        std::ofstream(folder / name, std::ios::binary) << bytes;
    if (mode == "job")
        std::ofstream(folder / "far-vertex.stl", std::ios::binary) << FarVertexMesh();
    return 0;
}
