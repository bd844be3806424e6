#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the linking plan kinds built so far.
std::span<const SEntityCreatorRow> LinkingEntityCreators();
