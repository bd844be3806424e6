#pragma once
#include <cstdint>
#include <span>

#include "Evaluator/EvaluatorFactory.h"

// One row of the registration table: the evaluator class a creator of the
// kind builds for the type number.
struct SEvaluatorRegistration
{
    std::int32_t typeNumber;
    EEvaluatorKind kind;
    const char* evaluatorClass;
};

// Every row the program registers, by type number and kind. The table names
// every class, built or not; the folders that own the classes hand their
// creators over at load. A row whose class no folder built still registers:
// its creator makes nothing and logs that it cannot create the evaluator.
std::span<const SEvaluatorRegistration> EvaluatorRegistrationRows();
// Whether an installed creator row serves the row.
bool IsEvaluatorClassBuilt(const SEvaluatorRegistration& row);

// The creators of this folder's own generic evaluators.
std::span<const SEvaluatorCreatorRow> GenericEvaluatorCreators();
