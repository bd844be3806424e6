#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creators of the Parasolid geometry classes.
std::span<const SEvaluatorCreatorRow> ParasolidEvaluatorCreators();
