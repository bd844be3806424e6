#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creators of the stock model plans, handed to the evaluator
// factory at load.
std::span<const SEvaluatorCreatorRow> StockModelPlanEvaluatorCreators();
