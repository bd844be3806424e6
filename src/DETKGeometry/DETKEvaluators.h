#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The creators of the CATIA evaluators, handed to the factory at load.
std::span<const SEvaluatorCreatorRow> DETKEvaluatorCreators();
