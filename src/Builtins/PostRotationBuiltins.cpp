// The rotation built-ins of post programs: a point seen in the frame that A,
// B and C turn the fixed frame into and back, and a rotation given by A, B and
// C decomposed into the turns of a machine with two rotary axes in the
// pattern first axis, second axis, first axis again. Angles are degrees.
#include "Builtins/BuiltinFamilies.h"

#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Macro/CallingFrame.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
using Point = Cxyz<double>;

const Point kX{1, 0, 0};
const Point kY{0, 1, 0};
const Point kZ{0, 0, 1};

Quaternion RotationOfArguments(CMacroRuntimeContext& context, std::int64_t first)
{
    const double toRadians = RadiansPerDegree();
    return QuaternionFromEulerAngles({context.GetRealArgument(first) * toRadians,
                                      context.GetRealArgument(first + 1) * toRadians,
                                      context.GetRealArgument(first + 2) * toRadians});
}

void SetReal(CMacroRuntimeContext& context, std::int64_t k, double value)
{
    SetSingleValue<RealList>(context.GetArgument(k), value);
}

// Arguments: the point, the three angles, then the three out-parameters.
template <Point (*Rotate)(const Quaternion&, const Point&)>
void TransformPoint(CMacroRuntimeContext& context, MList*)
{
    const Point from{context.GetRealArgument(0), context.GetRealArgument(1),
                     context.GetRealArgument(2)};
    const Point to = Rotate(RotationOfArguments(context, 3), from);
    SetReal(context, 6, to.x);
    SetReal(context, 7, to.y);
    SetReal(context, 8, to.z);
}

// Arguments: the three angles, the axis-system flag, then the first, middle
// and last turn as out-parameters.
template <const Point* First, const Point* Second>
void DecomposeRotation(CMacroRuntimeContext& context, MList*)
{
    const Quaternion q = RotationOfArguments(context, 0);
    const bool global = context.GetBoolArgument(3);
    TwoAxisAngles angles{};
    QuaternionToTwoAxisAngles(angles, global, *First, *Second, q);
    const double toDegrees = DegreesPerRadian();
    SetReal(context, 4, angles.theta1 * toDegrees);
    SetReal(context, 5, angles.theta2 * toDegrees);
    SetReal(context, 6, angles.theta3 * toDegrees);
}

const SSystemFunctionBinding kPostRotationBuiltins[] = {
    {"ppTransformPoint", TransformPoint<QuaternionRotateBack>, nullptr},
    {"ppInverseTransformPoint", TransformPoint<QuaternionRotate>, nullptr},
    {"ppABCtoABA", DecomposeRotation<&kX, &kY>, nullptr},
    {"ppABCtoACA", DecomposeRotation<&kX, &kZ>, nullptr},
    {"ppABCtoBCB", DecomposeRotation<&kY, &kZ>, nullptr},
    {"ppABCtoBAB", DecomposeRotation<&kY, &kX>, nullptr},
    {"ppABCtoCAC", DecomposeRotation<&kZ, &kX>, nullptr},
    {"ppABCtoCBC", DecomposeRotation<&kZ, &kY>, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> PostRotationBuiltinBindings()
{
    return kPostRotationBuiltins;
}
