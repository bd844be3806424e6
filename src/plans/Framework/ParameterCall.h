#pragma once
#include <cstdint>

#include "Platform/CString.h"

// The macro call of a plan parameter: its registered name followed by "()".
// Placeholder: the parameter factory is not built yet; only the names of 6832 and 7445 are known.
CString MakeParameterCall(std::int32_t parameterId);
