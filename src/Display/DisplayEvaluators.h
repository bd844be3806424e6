#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creators of the display evaluators of tessellated entities, handed to the evaluator
// factory at load.
std::span<const SEvaluatorCreatorRow> DisplayEvaluatorCreators();
