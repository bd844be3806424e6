// Writes the hostile IGES files that the tests load into a seed folder of
// the IGES fuzz target; with "job" those and the hostile meshes of the whole
// job's target; with "kv" the native database files of the native database
// target: fuzz-seeds <folder> [job|kv].
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "IGES/IGESHostileFiles.h"
#include "Support/FarVertexMeshes.h"
#include "Support/KVSeedFiles.h"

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
        for (const auto& [name, bytes] : FarVertexMeshes())
            std::ofstream(folder / name, std::ios::binary) << bytes;
    return 0;
}
