#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the pattern passes plan kinds.
std::span<const SEntityCreatorRow> PatternEntityCreators();
