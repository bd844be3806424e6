// Writes the hostile IGES files that the tests load into a seed folder of
// the IGES fuzz target: fuzz-seeds <folder>.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "IGES/IGESHostileFiles.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : HostileIGESFiles())
        std::ofstream(folder / name, std::ios::binary) << bytes;
    return 0;
}
