#pragma once
#include <span>

#include "Database/DatabaseFactory.h"

// The creators of the constant-stepover and axially offset plan kinds.
std::span<const SEntityCreatorRow> StepoverPlanEntityCreators();
