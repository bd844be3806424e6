#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The creators of the VDA-FS evaluators, handed to the factory at load.
std::span<const SEvaluatorCreatorRow> VDAEvaluatorCreators();
