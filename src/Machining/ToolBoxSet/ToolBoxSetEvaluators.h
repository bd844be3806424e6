#pragma once
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// The evaluator creators of the tool box sets (frag collections, boundary
// collections, area-clearance levels), handed to the evaluator factory at load.
std::span<const SEvaluatorCreatorRow> ToolBoxSetEvaluatorCreators();
