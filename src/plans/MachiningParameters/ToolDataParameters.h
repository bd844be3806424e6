#pragma once
#include <cstdint>

#include "Platform/CString.h"

class CPlanBase;

// The data of a plan's tool beside its geometry: numbers, speeds and feeds,
// names, a stepover and stepdown of the tool, its life and whether it cuts
// on its bottom.

// Defaults computed from the tool's geometry and the project.
void DeclareDefaultToolDataParameters(CPlanBase& plan, std::int32_t kind);
// Defaults read from the plan named by source.
void DeclareToolDataParameters(CPlanBase& plan, const CString& source);
