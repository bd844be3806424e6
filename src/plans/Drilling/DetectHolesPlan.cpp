/*
 * Declares the inputs, parameters and output of the hole detection plan; no detection happens
 * here. Each parameter carries three expression texts: a default value, a validation rule and a
 * condition that enables it. These expressions name other parameters, and that is how groups such
 * as axis, diameter and depth hang on their switches. The shared rules and conditions are kept as
 * constants at the top, so that every member of a group uses the same text.
 */
#include "plans/Drilling/DetectHolesPlan.h"

#include "plans/Drilling/DrillingDataPlan.h"
#include "Macro/MacroType.h"
#include "Tessellation/TessCollections.h"
#include "plans/Framework/PlanWords.h"

namespace {
const CMacroType kInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
const CMacroType kReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
const CMacroType kBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
const CMacroType kString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

// In the validation texts %1 stands for the value under test, so one text can serve several
// parameters.
const char* const kNotNegativeInt = "DDV_MinInt(%1, 0)";
const char* const kNotNegativeDistance = "DDV_MinDistance(%1, 0)";
const char* const kRotationRange = "DDV_MinMaxReal(%1, -360.0, 360.0)";
const char* const kUnitRange = "DDV_MinMaxReal(%1, 0, 1)";
// The rotation model restrictions mean nothing when any model will do.
const char* const kRestrictable =
    "PreferredRotationModel() != \"Any\" && PreferredRotationModel() != \"DontCare\"";
// The switch is an integer for which any value from 0 up is valid, but only exactly 1 enables the
// axis settings. With 2 they stay disabled.
const char* const kByAxis = "DetectByAxes() == 1";
// Repeats the axis test because the range switch keeps its value while it is disabled. Testing the
// range switch alone would leave the range fields enabled after detection by axis is turned off.
const char* const kByAxisRange = "DetectByAxes() == 1 && DetectByAxisRange()";
const char* const kByDiameter = "(DetectByDiameter() != 0)";
const char* const kByDepth = "(DetectByDepth() != 0)";
}  // namespace

CDetectHolesPlan::CDetectHolesPlan() : CSimplePlan(kTypeDetectHolesPlan)
{
    const SPlanWords& words = PlanWords();
    const CString& yes = words.alwaysTrue;
    const CString& undocumented = words.undocumentedParameter;
    DeclareInput(kParamDetectHolesSurfaces, kInputDependent, kNoEntity, true, undocumented);
    DeclareInput(kParamBoundariesIn, kInputDependent, kNoEntity, true, undocumented);

    // Validation comes before the enabling condition, and both are plain texts. Swapping them
    // would still compile, but would make a rule about the value decide whether the field is
    // enabled.
    const auto declare = [&](std::int32_t id, const CMacroType& type, std::int32_t unit,
                             const CString& value, const CString& validation,
                             const CString& enabled, const CString& help) {
        DeclareParameter(id, type, unit, value, validation, enabled, help, 0);
    };
    declare(kParamCheckHoleTypes, kInt, kUnitPlain, "0", kNotNegativeInt, yes,
            "DEBUG - To disable the checking of through and blind hole types.  Disabling this "
            "will give more data, but will execute much faster.");
    // The default is also the smallest valid value, so this tolerance can be loosened but not
    // tightened: 0.002 passes, 0.0005 does not.
    declare(kParamDetectHolesPointTolerance, kReal, kUnitDistance, "0.001",
            "DDV_MinDistance(%1, 0.001)", yes,
            "Point tolerance for hole detection.  Slacken for bad data.");
    declare(kParamDetectHolesAngleTolerance, kReal, kUnitAngle, "0.5", "DDV_MinMaxReal(%1, 0, 90)",
            yes, "Angle tolerance for the hole detection.  Slacken for bad data.");
    declare(kParamDisplayGlobalRotation, kBool, kUnitPlain, "false", yes, yes,
            "Whether the displayed rotations are local or global.");
    declare(kParamPreferredRotationModel, kString, kUnitPlain, "\"\"", yes, yes,
            "The preferred rotation model.");
    declare(kParamDetectHolesRestrictedAxis, kInt, kUnitPlain, "0", yes, kRestrictable,
            undocumented);
    declare(kParamDetectHolesRestrictedAxisRange, kInt, kUnitPlain, "0", yes, kRestrictable,
            undocumented);
    declare(kParamDetectHolesFilename, kString, kUnitFileText,
            "GetProjectDirectory() + GetProjectPrefix()", yes, yes,
            "The file name to export the Excel data to.");
    // Available only while no boundaries are given as input. This condition covers the switch
    // alone; the direction fields test its value, not the boundaries.
    declare(kParamDetectByAxes, kInt, kUnitPlain, "0", kNotNegativeInt, "IsNullKey(BoundariesIn())",
            "Whether to detect using the selected axis.");
    declare(kParamDetectDirectionA, kReal, kUnitAngle, "0", kRotationRange, kByAxis,
            "A rotation for detecting by axis.");
    declare(kParamDetectDirectionB, kReal, kUnitAngle, "0", kRotationRange, kByAxis,
            "B rotation for detecting by axis.");
    declare(kParamDetectDirectionC, kReal, kUnitAngle, "0", kRotationRange, kByAxis,
            "C rotation for detecting by axis.");
    declare(kParamDetectByAxisRange, kBool, kUnitPlain, "false", yes, kByAxis,
            "Whether to detect by the axis range.");
    declare(kParamDetectRangeMin, kReal, kUnitDistance, "0", yes, kByAxisRange,
            "Minimum height along tool axis from reference point.");
    declare(kParamDetectRangeMax, kReal, kUnitDistance, "100", yes, kByAxisRange,
            "Maximum height along tool axis from reference point.");
    // The reference point shares the condition of the range, since the two heights above are
    // measured from it along the tool axis.
    declare(kParamDrillingPlaneX, kReal, kUnitDistance, "0", yes, kByAxisRange,
            "x-component of the reference point for drilling from a plane/detecting along axis "
            "range.");
    declare(kParamDrillingPlaneY, kReal, kUnitDistance, "0", yes, kByAxisRange,
            "y-component of the reference point for drilling from a plane/detecting along axis "
            "range.");
    declare(kParamDrillingPlaneZ, kReal, kUnitDistance, "0", yes, kByAxisRange,
            "z-component of the reference point for drilling from a plane/detecting along axis "
            "range.");
    declare(kParamDetectByDiameter, kBool, kUnitPlain, "true", yes, yes,
            "Whether to detect by diameter.");
    declare(kParamDetectDiameterMinimum, kReal, kUnitDistance, "0", kNotNegativeDistance,
            kByDiameter, "Minimum diameter to detect.");
    // The lower limit is the current minimum, not a fixed number, and equality is allowed: with a
    // minimum of 5, a maximum of 5 passes and 4 fails.
    declare(kParamDetectDiameterMaximum, kReal, kUnitDistance, "100",
            "%1 >= DetectDiameterMinimum()", kByDiameter, "Maximum diameter to detect.");
    declare(kParamDetectByDepth, kBool, kUnitPlain, "false", yes, yes,
            "Whether to detect by depth.");
    declare(kParamDetectDepthMinimum, kReal, kUnitDistance, "0", kNotNegativeDistance, kByDepth,
            "The minimum depth to detect.");
    // Both depth defaults are 0, which passes because equal limits are valid. After switching
    // depth detection on, a user has to raise the maximum to get a range of any width.
    declare(kParamDetectDepthMaximum, kReal, kUnitDistance, "0", "%1 >= DetectDepthMinimum()",
            kByDepth, "Ther maximum depth to detect.");
    declare(kParamDetectByColour, kInt, kUnitPlain, "0", kNotNegativeInt, yes,
            "Whether to detect by colour.");
    // Each component runs from 0 to 1, and the defaults 1, 0, 0 make pure red. The three stay
    // enabled whatever the colour switch says.
    declare(kParamSelColorRed, kReal, kUnitPlain, "1", kUnitRange, yes,
            "The red component of the colour.");
    declare(kParamSelColorGreen, kReal, kUnitPlain, "0", kUnitRange, yes,
            "The green component of the colour.");
    declare(kParamSelColorBlue, kReal, kUnitPlain, "0", kUnitRange, yes,
            "The blue component of the colour.");
    // The default follows the surfaces input: it is twice the value read from there, so 0.01 gives
    // 0.02. Other surfaces bring another default.
    declare(kParamDetectPartialConeTolerance, kReal, kUnitDistance,
            "EvaluateR(Surfaces(), 6813) * 2.0", yes, yes,
            "The tolerance used for detection of partial cones.");
}

bool CDetectHolesPlan::CreateOutputs(EvaPlan&)
{
    // Only creates the collection; filling it is left to the evaluation.
    CreateOutput(kParamHoleData, kTypeTessCollection, true, PlanWords().undocumentedParameter);
    return true;
}
