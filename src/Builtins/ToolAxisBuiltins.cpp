// The built-ins that convert between rotation triples A, B, C (degrees, the
// frame Rz(C) Ry(B) Rx(A) whose Z axis is the tool axis), tool axes and
// frames, and carry directions and triples through work planes given as
// five reals a step. Plan parameter defaults and the transformation plans
// call them.
#include "Builtins/BuiltinFamilies.h"

#include <cstdint>

#include "Builtins/AngleTripleResults.h"
#include "Core/Cxyz.h"
#include "Core/Exceptions.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Core/ValueList.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/CallingFrame.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Tessellation/TessWorkPlane.h"

namespace {
constexpr std::size_t kWorkPlaneStepReals = 5;
constexpr Cxyz<double> kUnitX{1, 0, 0};
constexpr Cxyz<double> kUnitY{0, 1, 0};
constexpr Cxyz<double> kUnitZ{0, 0, 1};

SAngleTriple DegreesToRadians(const SAngleTriple& degrees)
{
    return ScaledTriple(degrees, RadiansPerDegree());
}

SAngleTriple RadiansToDegrees(const SAngleTriple& radians)
{
    return ScaledTriple(radians, DegreesPerRadian());
}

// The axes of the frame of a triple in degrees: the images of the unit
// vectors under its rotation, the Z axis the tool axis.
SFrameAxes FrameOfTriple(const SAngleTriple& degrees)
{
    const Quaternion q = QuaternionFromEulerAngles(DegreesToRadians(degrees));
    return {QuaternionRotate(q, kUnitX), QuaternionRotate(q, kUnitY), QuaternionRotate(q, kUnitZ)};
}

Quaternion Conjugate(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// The preferred triple, in degrees, of the frame with these axes; X is made
// again from Y and Z, so a mirrored frame still gives a rotation.
SAngleTriple TripleOfFrame(const SFrameAxes& axes)
{
    return RadiansToDegrees(
        QuaternionToEulerAngles(Conjugate(QuaternionFromAxes(axes)), kRotationAny));
}

// The work plane of the list argument applied count times; a list that is
// not whole steps is the run-time error.
void SetWorkPlaneArgument(CTessWorkPlane& plane, CMacroRuntimeContext& context, std::int64_t k,
                          std::int32_t count)
{
    const auto& reals = ListArgument<RealList>(context, k);
    if (reals.Size() % kWorkPlaneStepReals != 0)
        ThrowMacroRuntimeException(nullptr, 0);
    const CWorkPlaneTransform steps = CWorkPlaneTransform::FromRealList(reals.Elements());
    if (RepeatedStepCount(steps, count) > kMaxWorkPlaneSteps)
        ThrowMacroRuntimeException(nullptr, 0);
    plane.SetTransform(steps, count);
}

void ABCToToolAxis(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<PointList>(result, FrameOfTriple(AngleTripleArguments(context, 0)).z);
}

void ABCToAxes(CMacroRuntimeContext& context, MList* result)
{
    const SFrameAxes axes = FrameOfTriple(AngleTripleArguments(context, 0));
    auto* list = dynamic_cast<PointList*>(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    list->Clear();
    list->Add(axes.x);
    list->Add(axes.y);
    list->Add(axes.z);
}

// The axis is taken as a unit vector as it stands: the shortest turn from
// it onto Z, as a preferred triple.
void ToolAxisToABC(CMacroRuntimeContext& context, MList* result)
{
    const Cxyz<double> axis = context.GetPointArgument(0);
    const Quaternion q = QuaternionFromTwoVectors(axis, kUnitZ);
    SetAngleTriple(result, RadiansToDegrees(QuaternionToEulerAngles(q, kRotationAny)));
}

// The X axis must be given but does not count.
void AxesToABC(CMacroRuntimeContext& context, MList* result)
{
    const SFrameAxes axes{context.GetPointArgument(0), context.GetPointArgument(1),
                          context.GetPointArgument(2)};
    SetAngleTriple(result, TripleOfFrame(axes));
}

void rTransformVec(CMacroRuntimeContext& context, MList* result)
{
    const Cxyz<double> direction = context.GetPointArgument(0);
    CTessWorkPlane plane;
    SetWorkPlaneArgument(plane, context, 1, 1);
    SetSingleValue<PointList>(result, plane.TransformDirection(direction));
}

void rTransformVecEx(CMacroRuntimeContext& context, MList* result)
{
    const Cxyz<double> direction = context.GetPointArgument(0);
    const std::int32_t count = context.GetIntArgument(2);
    CTessWorkPlane plane;
    SetWorkPlaneArgument(plane, context, 1, count);
    SetSingleValue<PointList>(result, plane.TransformDirection(direction));
}

void rTransformABC(CMacroRuntimeContext& context, MList* result)
{
    const SAngleTriple angles = AngleTripleArguments(context, 0);
    const std::int32_t count = context.GetIntArgument(4);
    CTessWorkPlane plane;
    SetWorkPlaneArgument(plane, context, 3, count);
    const SFrameAxes axes = FrameOfTriple(angles);
    SAngleTriple carried =
        TripleOfFrame({plane.TransformDirection(axes.x), plane.TransformDirection(axes.y),
                       plane.TransformDirection(axes.z)});
    // A zero rotation through a plane that keeps the tool axis stays zero,
    // rather than showing C as whatever the decomposition chose.
    if (angles.a == 0 && angles.b == 0 && angles.c == 0 && carried.a == 0 && carried.b == 0)
        carried.c = 0;
    SetAngleTriple(result, carried);
}

const SSystemFunctionBinding kToolAxisBuiltins[] = {
    {"ABCToToolAxis", ABCToToolAxis, nullptr}, {"ToolAxisToABC", ToolAxisToABC, nullptr},
    {"ABCToAxes", ABCToAxes, nullptr},         {"AxesToABC", AxesToABC, nullptr},
    {"rTransformVec", rTransformVec, nullptr}, {"rTransformVecEx", rTransformVecEx, nullptr},
    {"rTransformABC", rTransformABC, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ToolAxisBuiltinBindings()
{
    return kToolAxisBuiltins;
}
