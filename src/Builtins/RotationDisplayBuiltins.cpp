// The built-ins that prepare a plan's A/B/C rotation for use and display: a
// triple given in the global composition Rx(A) Ry(B) Rz(C) rewritten in the
// standard one Rz(C) Ry(B) Rx(A), the equivalent standard triple that suits a
// machine's rotary axes, and a short label of a triple. Angles are degrees.
#include "Builtins/BuiltinFamilies.h"

#include <initializer_list>
#include <string_view>

#include "Builtins/AngleTripleResults.h"
#include "Core/NumberText.h"
#include "Core/RotationAngles.h"
#include "Macro/CallingFrame.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
// Labels are appended piece by piece: a literal joined to a temporary string
// makes GCC 12 warn of an overlapping copy that cannot happen.
CString Joined(std::initializer_list<std::string_view> pieces)
{
    CString text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

// Only the two models named here pick by another angle than the largest; the
// comparison is exact, so "ac" picks as any other text does.
RotationModel DisplayModel(const CString& text)
{
    if (text == "AC")
        return kRotationAC;
    if (text == "BA")
        return kRotationBA;
    if (text == "CB")
        return kRotationCB;
    return kRotationAny;
}

SAngleTriple StandardFromGlobal(const SAngleTriple& degrees)
{
    const Quaternion q = QuaternionFromLocalEulerAngles(ScaledTriple(degrees, RadiansPerDegree()));
    return ScaledTriple(QuaternionToEulerAngles(q, kRotationAny), DegreesPerRadian());
}

// Among the standard triples of the rotation, the one the model prefers.
SAngleTriple DisplayTriple(const SAngleTriple& degrees, const CString& model)
{
    const Quaternion q = QuaternionFromEulerAngles(ScaledTriple(degrees, RadiansPerDegree()));
    return ScaledTriple(QuaternionToEulerAngles(q, DisplayModel(model)), DegreesPerRadian());
}

void GetABCRotation(CMacroRuntimeContext& context, MList* result)
{
    const SAngleTriple angles = AngleTripleArguments(context, 0);
    const bool global = context.GetBoolArgument(3);
    SetAngleTriple(result, global ? StandardFromGlobal(angles) : angles);
}

void GetDisplayRotation(CMacroRuntimeContext& context, MList* result)
{
    const SAngleTriple angles = AngleTripleArguments(context, 0);
    const bool global = context.GetBoolArgument(3);
    const CString model = context.GetStringArgument(4);
    SetAngleTriple(result, global ? DisplayTriple(angles, model) : angles);
}

void ABCRotationLabel(CMacroRuntimeContext& context, MList* result)
{
    SAngleTriple angles = AngleTripleArguments(context, 0);
    const bool global = context.GetBoolArgument(3);
    const CString model = context.GetStringArgument(4);
    const std::int32_t decimals = context.GetIntArgument(5);
    const CString symbol = context.GetStringArgument(6);
    const bool brackets = context.GetBoolArgument(7);
    if (angles.a == 0 && angles.b == 0 && angles.c == 0) {
        SetSingleValue<StringList>(result, CString());
        return;
    }
    auto text = [&](double angle) {
        return FormatReal(angle, decimals, false, symbol, true, false);
    };
    CString body;
    if (global) {
        angles = DisplayTriple(angles, model);
        body = Joined({"C", text(angles.c), " B", text(angles.b), " A", text(angles.a)});
    } else {
        body = Joined({"A", text(angles.a), " B", text(angles.b), " C", text(angles.c)});
    }
    SetSingleValue<StringList>(result, brackets ? Joined({" [", body, "]"}) : body);
}

const SSystemFunctionBinding kRotationDisplayBuiltins[] = {
    {"GetABCRotation", GetABCRotation, nullptr},
    {"GetDisplayRotation", GetDisplayRotation, nullptr},
    {"ABCRotationLabel", ABCRotationLabel, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> RotationDisplayBuiltinBindings()
{
    return kRotationDisplayBuiltins;
}
