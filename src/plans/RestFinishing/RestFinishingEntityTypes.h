#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creator of the rest finishing passes plan kind.
std::span<const SEntityCreatorRow> RestFinishingEntityCreators();
