#pragma once
#include <cstdint>
#include <span>

// The four creator kinds of the evaluator factory.
enum class EEvaluatorKind
{
    kOptions,
    kPlan,
    kGeometry,
    kGeneral,
};

// One row of the registration table: the evaluator class a creator of the
// kind builds for the type number.
struct SEvaluatorRegistration
{
    std::int32_t typeNumber;
    EEvaluatorKind kind;
    const char* evaluatorClass;
};

// Every row the program registers, by type number and kind. A row whose
// class this build lacks still registers: its creator makes nothing and logs
// that it cannot create the evaluator.
std::span<const SEvaluatorRegistration> EvaluatorRegistrationRows();
// Whether the row's evaluator class is in this build.
bool IsEvaluatorClassBuilt(const SEvaluatorRegistration& row);
