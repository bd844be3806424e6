#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <vector>

// What identifies a composite hole shape: a count and three arrays of reals.
// Shapes are equal when every part is; the order is the parts' in turn, so
// one shape has one place in an ordered index.
struct SHoleShapeDescriptor
{
    std::uint64_t count = 0;
    std::array<std::vector<double>, 3> values;

    auto operator<=>(const SHoleShapeDescriptor&) const = default;
};
