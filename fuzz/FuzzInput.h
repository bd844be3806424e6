#pragma once
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "Support/ScratchFolder.h"

// The readers read files: each input is written to one file in a scratch
// folder of the process, made on first use and removed at exit.
inline const std::string& WriteFuzzInput(const std::uint8_t* data, std::size_t size,
                                         const std::string& name)
{
    static const CScratchFolder folder;
    static std::string path;
    path = folder / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
