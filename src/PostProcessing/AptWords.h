#pragma once
#include <array>

#include "Platform/CString.h"

// The words of APT programs, built at load in this order: FROM, GOTO, CIRCLE,
// END, ADJACENT, %REMARK, EXTERIOR BOUNDARY, INTERIOR BOUNDARY, DRAW, NODRAW,
// "/" and ",".
struct AptWordTable
{
    std::array<CString, 12> words = {"FROM",     "GOTO",   "CIRCLE",
                                     "END",      "ADJACENT", "%REMARK",
                                     "EXTERIOR BOUNDARY", "INTERIOR BOUNDARY", "DRAW",
                                     "NODRAW",   "/",      ","};
    const CString& operator[](std::size_t i) const { return words[i]; }
};
void BuildAptWords();
const AptWordTable& AptWords();
