#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Core/NumberText.h"
#include "Core/TextUtilities.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/CallingFrame.h"
#include "Builtins/PlanBuiltinMessages.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "PostProcessing/KPOSTInterface.h"
#include "PostProcessing/PostProcessor.h"
#include "plans/Framework/ParameterBuiltins.h"
#include "plans/Framework/PlanParameterDefinition.h"

// The validators that plan parameters name in their validation expressions.
// A rejected value is no error: the validator reports its message through the
// environment's "DDV_Fail" and answers false.

namespace {
// Inclusive real and distance bounds accept values this far beyond them, so
// a bound typed as a decimal is met by the value computed from it. The
// exclusive forms use none.
constexpr double kBoundTolerance = 1e-8;

enum class EBound
{
    AtLeast,
    AtMost,
    Above,
    Below
};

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

enum class EValue
{
    Int,
    Real,
    Distance
};

double ArgumentValue(CMacroRuntimeContext& context, std::int64_t k, EValue value)
{
    return value == EValue::Int ? context.GetIntArgument(k) : context.GetRealArgument(k);
}

// Distances are compared in millimetres and shown in the current length unit.
// The inch is exactly 25.4 mm here: the float factor of stored lengths would
// show a bound of 25.4 mm as 1.000000015 inches.
constexpr double kMillimetresPerInch = 25.4;

double Shown(double bound, EValue value)
{
    if (value != EValue::Distance)
        return bound;
    const std::int32_t unit = ValidatedParameterUnitKind();
    if (unit != kNoValidatedUnit && unit != kUnitDistance)
        return bound;
    return CurrentUnitFactor() == 1.0 ? bound : bound / kMillimetresPerInch;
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
    const double tolerance =
        Bound == EBound::Above || Bound == EBound::Below ? 0.0 : ToleranceOf(Value);
    const bool valid = Meets(value, bound, Bound, tolerance);
    if (!valid) {
        CCheckedParameterScope::NoteFailedBound(MessageOf(Bound), {bound});
        context.ReportValidationFailureReal(MessageOf(Bound), Shown(bound, Value));
    }
    SetSingleValue<BoolList>(result, valid);
}

template <EValue Value> void ValidateRange(CMacroRuntimeContext& context, MList* result)
{
    const double value = ArgumentValue(context, 0, Value);
    const double minimum = ArgumentValue(context, 1, Value);
    const double maximum = ArgumentValue(context, 2, Value);
    const double tolerance = ToleranceOf(Value);
    const bool valid = Meets(value, minimum, EBound::AtLeast, tolerance) &&
                       Meets(value, maximum, EBound::AtMost, tolerance);
    if (!valid) {
        CCheckedParameterScope::NoteFailedBound(kMsgNumberOutOfRange, {minimum, maximum});
        context.ReportRangeFailure(Shown(minimum, Value), Shown(maximum, Value));
    }
    SetSingleValue<BoolList>(result, valid);
}

void ValidateTextNotEmpty(CMacroRuntimeContext& context, MList* result)
{
    const bool valid = !context.GetStringArgument(0).empty();
    if (!valid)
        context.ReportValidationFailure(MessageText(kMsgEnterSomeText));
    SetSingleValue<BoolList>(result, valid);
}

// Existence only: a file the user may not read is still named correctly.
void ValidateFileExists(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    bool valid = false;
    if (name.empty()) {
        context.ReportValidationFailure(MessageText(kMsgNoFileName));
    } else {
        std::error_code error;
        valid = std::filesystem::exists(std::filesystem::path(name), error);
        if (!valid)
            context.ReportValidationFailure(InsertNumbered(kMsgFileDoesNotExist, {name}));
    }
    SetSingleValue<BoolList>(result, valid);
}

// The messages of one kind of (diameter, height) profile.
struct SProfileMessages
{
    int notPairs;
    int firstNotZero;
    int diameterNotPositive;
    int heightDecreases;
    int tooManyDiameters;
    std::size_t minimumValues;  // fewer values than this is as bad as an odd count
};

constexpr SProfileMessages kHolderMessages{
    kMsgHolderNotPairs,        kMsgHolderFirstNotZero,     kMsgHolderDiameterNotPositive,
    kMsgHolderHeightDecreases, kMsgHolderTooManyDiameters, 0};
constexpr SProfileMessages kBodyMessages{
    kMsgBodyNotPairs,        kMsgBodyFirstNotZero,     kMsgBodyDiameterNotPositive,
    kMsgBodyHeightDecreases, kMsgBodyTooManyDiameters, 4};

// A profile rises from height 0 with positive diameters and at most two
// diameters at any one height; every fault is reported, not only the first.
bool CheckProfile(CMacroRuntimeContext& context, const std::vector<double>& values,
                  const SProfileMessages& messages)
{
    if (values.size() % 2 != 0 || values.size() < messages.minimumValues) {
        context.ReportValidationFailure(MessageText(messages.notPairs));
        return false;
    }
    if (values.empty())
        return true;
    bool valid = true;
    auto report = [&](int id) {
        context.ReportValidationFailure(MessageText(id));
        valid = false;
    };
    if (values[1] != 0.0)
        report(messages.firstNotZero);
    int sameHeight = 1;
    for (std::size_t k = 1; 2 * k + 1 < values.size(); ++k) {
        const double diameter = values[2 * k];
        const double height = values[2 * k + 1];
        const double previous = values[2 * k - 1];
        if (!(diameter > 0.0))
            report(messages.diameterNotPositive);
        if (height < previous)
            report(messages.heightDecreases);
        sameHeight = height == previous ? sameHeight + 1 : 1;
        if (sameHeight > 2)
            report(messages.tooManyDiameters);
    }
    return valid;
}

template <const SProfileMessages& Messages>
void ValidateProfile(CMacroRuntimeContext& context, MList* result)
{
    const auto* definition = dynamic_cast<const RealList*>(context.GetArgument(0));
    if (!definition)
        ThrowMacroRuntimeException(nullptr, 0);
    const std::vector<double> values(definition->Elements().begin(), definition->Elements().end());
    SetSingleValue<BoolList>(result, CheckProfile(context, values, Messages));
}

// Margin that keeps a flat radius or thickness computed as exactly zero from
// counting as negative.
constexpr double kThicknessMargin = 1e-6;  // mm

CString ShownLength(double millimetres)
{
    return FormatLength(millimetres, 4, ".");
}

// A stock may be negative only as far as the corner radius reaches: beyond
// it the cutter grown by the stocks has no shape. The message of the rule
// names no parameter and no value, and a side stock below the floor stock
// breaks it with neither negative, so the second line names the user's
// parameters and what would pass.
bool CheckThicknessAgainstCorner(CMacroRuntimeContext& context, double xyThickness,
                                 double zThickness, double cornerRadius)
{
    CString advice;
    if (cornerRadius + xyThickness + kThicknessMargin < 0.0)
        advice = InsertNumbered(
            kMsgSideStockBeyondCorner,
            {ShownLength(xyThickness), ShownLength(cornerRadius), ShownLength(-cornerRadius)});
    else if (cornerRadius + zThickness + kThicknessMargin < 0.0)
        advice = InsertNumbered(
            kMsgFloorStockBeyondCorner,
            {ShownLength(zThickness), ShownLength(cornerRadius), ShownLength(-cornerRadius)});
    else if (xyThickness - zThickness + cornerRadius + kThicknessMargin < 0.0)
        advice = InsertNumbered(kMsgSideStockBelowFloorStock,
                                {ShownLength(xyThickness), ShownLength(zThickness),
                                 ShownLength(cornerRadius), ShownLength(zThickness - cornerRadius),
                                 ShownLength(xyThickness + cornerRadius),
                                 ShownLength(zThickness - xyThickness)});
    else
        return true;
    context.ReportValidationFailure(MessageText(kMsgNegativeThicknessTooLarge));
    context.ReportValidationFailure(advice);
    return false;
}

// The radius of the flat part of the tip: D/2 + r (tan a - 1/cos a), the
// taper a in radians.
double TipFlatRadius(double diameter, double cornerRadius, double taper)
{
    return 0.5 * diameter + cornerRadius * (std::tan(taper) - 1.0 / std::cos(taper));
}

void ValidateXYThickness(CMacroRuntimeContext& context, MList* result)
{
    const double xyThickness = context.GetRealArgument(0);
    const bool restrainNegative = context.GetBoolArgument(1);
    const double diameter = context.GetRealArgument(2);
    const double zThickness = context.GetRealArgument(3);
    const double cornerRadius = context.GetRealArgument(4);
    const double taper = context.GetRealArgument(5) * RadiansPerDegree();
    bool valid = true;
    if (TipFlatRadius(diameter, cornerRadius, taper) + kThicknessMargin < 0.0) {
        context.ReportValidationFailure(MessageText(kMsgFlatRadiusNegative));
        valid = false;
    } else if (restrainNegative) {
        valid = CheckThicknessAgainstCorner(context, xyThickness, zThickness, cornerRadius);
    }
    SetSingleValue<BoolList>(result, valid);
}

// The flat of the tip grown by the stocks, D/2 + r (tan a - 1/cos a) + XY - Z,
// is derived: its bound names no parameter the user gave. A corner too large
// for the cutter makes it negative before any stock does; otherwise the floor
// stock's excess over the side stock does, which any ball nose meets.
void ValidateFlatRadius(CMacroRuntimeContext& context, MList* result)
{
    const double flat = context.GetRealArgument(0);
    const double diameter = context.GetRealArgument(1);
    const double cornerRadius = context.GetRealArgument(2);
    const double taper = context.GetRealArgument(3) * RadiansPerDegree();
    const double xyThickness = context.GetRealArgument(4);
    const double zThickness = context.GetRealArgument(5);
    const bool valid = Meets(flat, 0.0, EBound::AtLeast, kBoundTolerance);
    // What makes the flat negative comes first: the user gave the corner
    // radius or the stocks, not the flat.
    if (!valid) {
        // How far in the corner reaches for each unit of its radius.
        const double reach = 1.0 / std::cos(taper) - std::tan(taper);
        const double cutterFlat = TipFlatRadius(diameter, cornerRadius, taper);
        if (cutterFlat + kThicknessMargin < 0.0)
            context.ReportValidationFailure(InsertNumbered(
                kMsgCornerTooLargeForDiameter,
                {ShownLength(cornerRadius), ShownLength(diameter),
                 ShownLength(0.5 * diameter / reach), ShownLength(2.0 * cornerRadius * reach)}));
        else
            context.ReportValidationFailure(InsertNumbered(
                kMsgFloorStockBeyondFlat,
                {ShownLength(xyThickness), ShownLength(zThickness), ShownLength(cutterFlat),
                 ShownLength(zThickness - cutterFlat), ShownLength(xyThickness + cutterFlat)}));
        context.ReportValidationFailureReal(kMsgEnterAtLeast, 0.0);
    }
    SetSingleValue<BoolList>(result, valid);
}

void ValidateDrillingGougeProtection(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t gougeProtection = context.GetIntArgument(0);
    const bool toDepth = context.GetBoolArgument(1);
    const bool valid = !(toDepth && gougeProtection == 0);
    if (!valid)
        context.ReportValidationFailure(MessageText(kMsgGougeProtectionWhenDrilling));
    SetSingleValue<BoolList>(result, valid);
}

void ValidatePostProcessor(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    // Making it only reads its registration; nothing is compiled or run.
    const bool known = CPostProcessor::CreateByName(name) != nullptr;
    if (!known) {
        // An entry that is there but faulty is no post that was never set up.
        const CString fault = PostProcessorEntryFault(name);
        CString text = fault.empty()
                           ? MessageText(kMsgPostProcessorNotInstalled, name.c_str())
                           : MessageText(kMsgPostProcessorEntryFaulty, name.c_str(), fault.c_str());
        // A misspelt name of a post that is set up is the likeliest fault.
        const CString nearest = fault.empty() ? NearestName(name, PostProcessorEntryNames()) : "";
        if (!nearest.empty())
            text += " " + MessageText(kMsgPostProcessorNearest, nearest.c_str());
        context.ReportValidationFailure(text);
    }
    SetSingleValue<BoolList>(result, known);
}

bool EqualIgnoringCase(const CString& a, const CString& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void ValidatePostProcessorKPOST(CMacroRuntimeContext& context, MList* result)
{
    const CString name = context.GetStringArgument(0);
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    bool valid = false;
    if (CKPOSTInterface().GetPostProcessors(list))
        for (const auto& entry : list)
            valid = valid || EqualIgnoringCase(entry.GetName(), name);
    if (!valid)
        context.ReportValidationFailure(
            MessageText(kMsgKPOSTPostProcessorNotInstalled, name.c_str()));
    SetSingleValue<BoolList>(result, valid);
}

// The leading keys that are set: counting stops at the first null key.
std::int32_t LeadingKeys(CMacroRuntimeContext& context, std::int64_t first, std::int64_t count)
{
    std::int32_t set = 0;
    bool counting = true;
    for (std::int64_t k = first; k < first + count; ++k) {
        const bool present = context.GetEntityArgument(k) != kNoEntity;
        counting = counting && present;
        set += counting ? 1 : 0;
    }
    return set;
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return value >= low && value <= high;
}

constexpr std::int32_t kThreeAxisOutput = 2;
constexpr std::int32_t kUnlimitedCount = 999;

void ValidateMorphPathPattern(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t pattern = context.GetIntArgument(0);
    const std::int32_t surfaces = LeadingKeys(context, 1, 2);
    const std::int32_t curves = LeadingKeys(context, 3, 2);
    bool valid = true;
    auto requireCurves = [&](std::int32_t required) {
        if (curves < required) {
            context.ReportValidationFailureInts(kMsgTooFewCurves, curves, required);
            valid = false;
        }
    };
    switch (pattern) {
    case 0:
        requireCurves(2);
        break;
    case 1:
        requireCurves(1);
        break;
    case 2:
        // The surfaces there are and the one needed, as the message says.
        if (surfaces < 1) {
            context.ReportValidationFailureInts(kMsgTooFewSurfaces, surfaces, 1);
            valid = false;
        }
        break;
    case 3:
        break;
    default:
        context.ReportValidationFailureInts(kMsgTooFewSurfaces, surfaces + 1, kUnlimitedCount);
        context.ReportValidationFailureInts(kMsgTooFewCurves, curves, kUnlimitedCount);
        valid = false;
        break;
    }
    SetSingleValue<BoolList>(result, valid);
}

// Tilting needs a curve to tilt towards for tilt types 4 and 5, and no tilt
// type from 2 on works with three-axis output.
bool CheckTiltCurves(CMacroRuntimeContext& context, std::int32_t tiltType, std::int32_t outputType,
                     std::int32_t curves, std::int32_t required)
{
    bool valid = true;
    if (tiltType == 4 || tiltType == 5)
        ++required;
    if (curves < required) {
        context.ReportValidationFailureInts(kMsgTooFewCurves, curves, required);
        valid = false;
    }
    if (InRange(tiltType, 2, 5) && outputType == kThreeAxisOutput) {
        context.ReportValidationFailure(MessageText(kMsgTiltNotThreeAxis));
        valid = false;
    }
    return valid;
}

void ValidateMorphTiltType(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t tiltType = context.GetIntArgument(0);
    const std::int32_t outputType = context.GetIntArgument(1);
    const std::int32_t curves = LeadingKeys(context, 2, 3);
    const std::int32_t pattern = context.GetIntArgument(5);
    const std::int32_t required = pattern == 0 ? 2 : pattern == 1 ? 1 : 0;
    SetSingleValue<BoolList>(result,
                             CheckTiltCurves(context, tiltType, outputType, curves, required));
}

void ValidateTiltCurve(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t tiltType = context.GetIntArgument(0);
    const std::int32_t outputType = context.GetIntArgument(1);
    const std::int32_t curves = context.GetEntityArgument(2) != kNoEntity ? 1 : 0;
    SetSingleValue<BoolList>(result, CheckTiltCurves(context, tiltType, outputType, curves, 0));
}

void ValidateCollisionCheckStrategy(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t gougeAvoidance = context.GetIntArgument(0);
    const std::int32_t outputType = context.GetIntArgument(1);
    const std::int32_t tiltType = context.GetIntArgument(2);
    bool valid = true;
    if (gougeAvoidance == 2 && InRange(tiltType, 2, 5)) {
        context.ReportValidationFailure(MessageText(kMsgTiltingGougeConflict));
        valid = false;
    }
    if (gougeAvoidance == 2 && outputType == kThreeAxisOutput) {
        context.ReportValidationFailure(MessageText(kMsgTiltingGougeNotThreeAxis));
        valid = false;
    }
    SetSingleValue<BoolList>(result, valid);
}

void ValidateGougeAvoidance(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t gougeAvoidance = context.GetIntArgument(0);
    const std::int32_t outputType = context.GetIntArgument(1);
    const std::int32_t tiltType = context.GetIntArgument(2);
    const double leadLag = context.GetRealArgument(3);
    const double sideTilt = context.GetRealArgument(4);
    const bool tilting = InRange(gougeAvoidance, 3, 6);
    bool valid = true;
    auto report = [&](int id) {
        context.ReportValidationFailure(MessageText(id));
        valid = false;
    };
    if (tilting && InRange(tiltType, 2, 5))
        report(kMsgTiltingGougeConflict);
    if (tilting && outputType == kThreeAxisOutput)
        report(kMsgTiltingGougeNotThreeAxis);
    if (tiltType == 1 && (leadLag != 0.0 || sideTilt != 0.0) && InRange(gougeAvoidance, 3, 4))
        report(kMsgTiltingGougeConflict);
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
    {"DDV_TextNotEmpty", ValidateTextNotEmpty, nullptr},
    {"DDV_DoesFileExist", ValidateFileExists, nullptr},
    {"DDV_ToolHolderDefinition", ValidateProfile<kHolderMessages>, nullptr},
    {"DDV_BodyDefinition", ValidateProfile<kBodyMessages>, nullptr},
    {"DDV_XYThickness", ValidateXYThickness, nullptr},
    {"DDV_FlatRadius", ValidateFlatRadius, nullptr},
    {"DDV_DrillingGougeProtection", ValidateDrillingGougeProtection, nullptr},
    {"DDV_PostProcessor", ValidatePostProcessor, nullptr},
    {"DDV_PostProcessorKPOST", ValidatePostProcessorKPOST, nullptr},
    {"DDV_MorphPathPattern", ValidateMorphPathPattern, nullptr},
    {"DDV_MorphTiltType", ValidateMorphTiltType, nullptr},
    {"DDV_TiltCurve", ValidateTiltCurve, nullptr},
    {"DDV_CollisionCheckStrategy", ValidateCollisionCheckStrategy, nullptr},
    {"DDV_3to5DlgGougeAvoidance", ValidateGougeAvoidance, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ParameterValidatorBindings()
{
    return kParameterValidators;
}
