#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creators of the native database classes, handed to the
// evaluator factory at load.
std::span<const SEvaluatorCreatorRow> KavrelEvaluatorCreators();
