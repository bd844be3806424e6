#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the constant-stepover plan kinds.
std::span<const SEntityCreatorRow> ConstantStepoverEntityCreators();
