#pragma once
#include <span>

#include "Database/DatabaseFactory.h"
#include "Evaluator/EvaluatorFactory.h"

// The creators of the drilling cycle plan and of its evaluator, handed to the
// type table and the evaluator factory at load.
std::span<const SEntityCreatorRow> DrillingCycleEntityCreators();
std::span<const SEvaluatorCreatorRow> DrillingCycleEvaluatorCreators();
