#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creators of the toolpath model, handed to the evaluator factory at load.
std::span<const SEvaluatorCreatorRow> ToolpathEvaluatorCreators();
