#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The creators of the kernel part family's evaluators.
std::span<const SEvaluatorCreatorRow> MarlstoneEvaluatorCreators();
