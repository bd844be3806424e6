#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creator of the rest finishing passes plan, handed to the
// evaluator factory at load.
std::span<const SEvaluatorCreatorRow> RestFinishingEvaluatorCreators();
