// Writes the hostile IGES files that the tests load into a seed folder of
// the IGES fuzz target, or with "kv" the native database files of the
// native database target: fuzz-seeds <folder> [kv].
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "IGES/IGESHostileFiles.h"
#include "Support/KVSeedFiles.h"

int main(int argc, char** argv)
{
    const bool nativeDatabase = argc == 3 && std::string(argv[2]) == "kv";
    if (argc != 2 && !nativeDatabase) {
        std::fprintf(stderr, "usage: %s FOLDER [kv]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : nativeDatabase ? KVSeedFiles() : HostileIGESFiles())
        std::ofstream(folder / name, std::ios::binary) << bytes;
    return 0;
}
