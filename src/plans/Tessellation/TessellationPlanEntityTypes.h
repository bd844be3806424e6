#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the tessellation plan classes by their type numbers,
// handed to the type table at load.
std::span<const SEntityCreatorRow> TessellationPlanEntityCreators();
