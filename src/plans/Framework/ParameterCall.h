#pragma once
#include <cstdint>

#include "Platform/CString.h"

// The macro call of a plan parameter: its registered name followed by "()".
CString MakeParameterCall(std::int32_t parameterId);
// The global that holds the key bound to an entity parameter: "ek" followed
// by the registered name.
CString MakeEntityVariableName(std::int32_t parameterId);
