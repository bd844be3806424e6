#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creators of the constant-stepover and axially offset plan
// kinds, handed to the evaluator factory at load.
std::span<const SEvaluatorCreatorRow> StepoverPlanEvaluatorCreators();
