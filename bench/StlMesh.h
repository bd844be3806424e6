#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Core/Cxyz.h"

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

// The benchmark model: KAVREL_BENCH_MODEL, else the shared copy beside the
// worktree.
inline std::vector<std::array<Cxyz<float>, 3>> BenchModel()
{
    const char* path = std::getenv("KAVREL_BENCH_MODEL");
    for (const std::string& candidate :
         {std::string(path ? path : ""), std::string("../shared/bench/mount_rush.stl"),
          std::string("/work/shared/bench/mount_rush.stl")}) {
        if (candidate.empty())
            continue;
        auto facets = ReadBinaryStl(candidate);
        if (!facets.empty())
            return facets;
    }
    return {};
}
