#include <cmath>
#include <iterator>

#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Macro/Builtins/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

// The validators that plan parameters name in their validation expressions.
// A rejected value is no error: the validator reports its message through the
// environment's "DDV_Fail" and answers false.
// Placeholder: the text, file, profile, thickness, drilling, post-processor
// and five-axis validators are not built yet.

namespace {
// Inclusive real and distance bounds accept values this far beyond them, so
// a bound typed as a decimal is met by the value computed from it. The
// exclusive forms use none.
constexpr double kBoundTolerance = 1e-8;

enum class EBound { AtLeast, AtMost, Above, Below };

// Quiet comparisons: a value that is not a number fails every test without
// raising the invalid-operation trap.
bool Meets(double value, double bound, EBound kind, double tolerance)
{
    switch (kind) {
    case EBound::AtLeast:
        return std::isgreaterequal(value, bound - tolerance);
    case EBound::AtMost:
        return std::islessequal(value, bound + tolerance);
    case EBound::Above:
        return std::isgreater(value, bound);
    case EBound::Below:
        return std::isless(value, bound);
    }
    return false;
}

int MessageOf(EBound kind)
{
    switch (kind) {
    case EBound::AtLeast:
        return kMsgEnterAtLeast;
    case EBound::AtMost:
        return kMsgEnterAtMost;
    case EBound::Above:
        return kMsgEnterGreaterThan;
    case EBound::Below:
        return kMsgEnterLessThan;
    }
    return kMsgEnterAtLeast;
}

enum class EValue { Int, Real, Distance };

double ArgumentValue(CMacroRuntimeContext& context, std::int64_t k, EValue value)
{
    return value == EValue::Int ? context.GetIntArgument(k) : context.GetRealArgument(k);
}

// Distances are compared in millimetres and shown in the current length unit.
double Shown(double bound, EValue value)
{
    return value == EValue::Distance ? bound / CurrentUnitFactor() : bound;
}

double ToleranceOf(EValue value)
{
    return value == EValue::Int ? 0.0 : kBoundTolerance;
}

template <EValue Value, EBound Bound>
void ValidateBound(CMacroRuntimeContext& context, MList* result)
{
    const double value = ArgumentValue(context, 0, Value);
    const double bound = ArgumentValue(context, 1, Value);
    const double tolerance = Bound == EBound::Above || Bound == EBound::Below ? 0.0 : ToleranceOf(Value);
    const bool valid = Meets(value, bound, Bound, tolerance);
    if (!valid)
        context.ReportValidationFailureReal(MessageOf(Bound), Shown(bound, Value));
    SetSingleValue<BoolList>(result, valid);
}

template <EValue Value>
void ValidateRange(CMacroRuntimeContext& context, MList* result)
{
    const double value = ArgumentValue(context, 0, Value);
    const double minimum = ArgumentValue(context, 1, Value);
    const double maximum = ArgumentValue(context, 2, Value);
    const double tolerance = ToleranceOf(Value);
    const bool valid = Meets(value, minimum, EBound::AtLeast, tolerance) &&
                       Meets(value, maximum, EBound::AtMost, tolerance);
    if (!valid)
        context.ReportRangeFailure(Shown(minimum, Value), Shown(maximum, Value));
    SetSingleValue<BoolList>(result, valid);
}

const SSystemFunctionBinding kParameterValidators[] = {
    {"DDV_MinInt", ValidateBound<EValue::Int, EBound::AtLeast>, nullptr},
    {"DDV_MaxInt", ValidateBound<EValue::Int, EBound::AtMost>, nullptr},
    {"DDV_MinIntEx", ValidateBound<EValue::Int, EBound::Above>, nullptr},
    {"DDV_MaxIntEx", ValidateBound<EValue::Int, EBound::Below>, nullptr},
    {"DDV_MinMaxInt", ValidateRange<EValue::Int>, nullptr},
    {"DDV_MinReal", ValidateBound<EValue::Real, EBound::AtLeast>, nullptr},
    {"DDV_MaxReal", ValidateBound<EValue::Real, EBound::AtMost>, nullptr},
    {"DDV_MinRealEx", ValidateBound<EValue::Real, EBound::Above>, nullptr},
    {"DDV_MaxRealEx", ValidateBound<EValue::Real, EBound::Below>, nullptr},
    {"DDV_MinMaxReal", ValidateRange<EValue::Real>, nullptr},
    {"DDV_MinDistance", ValidateBound<EValue::Distance, EBound::AtLeast>, nullptr},
    {"DDV_MaxDistance", ValidateBound<EValue::Distance, EBound::AtMost>, nullptr},
    {"DDV_MinDistanceEx", ValidateBound<EValue::Distance, EBound::Above>, nullptr},
    {"DDV_MaxDistanceEx", ValidateBound<EValue::Distance, EBound::Below>, nullptr},
    {"DDV_MinMaxDistance", ValidateRange<EValue::Distance>, nullptr},
};

const CSystemFunctionRegistration kRegistration(kParameterValidators,
                                                std::size(kParameterValidators));
}  // namespace
