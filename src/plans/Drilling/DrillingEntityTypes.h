#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the drilling classes by their type numbers, handed to the
// type table at load.
std::span<const SEntityCreatorRow> DrillingEntityCreators();
