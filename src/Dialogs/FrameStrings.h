#pragma once
#include <array>

#include "Platform/CString.h"

// Marks of the application frames, built at load in this order: "X", "^",
// "*", "+", and the pair "z: " and "? " of which a flag picks the second.
struct FrameStringTable
{
    std::array<CString, 6> strings = {"X", "^", "*", "+", "z: ", "? "};
    const CString& operator[](std::size_t i) const { return strings[i]; }
};
void BuildFrameStrings();
const FrameStringTable& FrameStrings();
