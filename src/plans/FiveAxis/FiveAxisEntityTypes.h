#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The classes of the five-axis plan kinds, handed to the factory at load.
std::span<const SEntityCreatorRow> FiveAxisEntityCreators();
