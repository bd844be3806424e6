#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the five plan kinds whose passes are made level by level.
std::span<const SEntityCreatorRow> ZLevelEntityCreators();
