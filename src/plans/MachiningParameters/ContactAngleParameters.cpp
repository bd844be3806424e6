/*
 * Builds the defaults and checks of the low and high contact angle and of their tolerance, then
 * declares the three on a plan. A constant stepover plan from passes copies its source's range,
 * while other kinds get texts chosen by OwnAngleTexts. The kind is settled here, but the cusp
 * height switch is written into the formulas and so takes effect when they are evaluated. The
 * tolerance text is the same either way because it reads the plan's own two angles.
 */
#include "plans/MachiningParameters/ContactAngleParameters.h"

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

constexpr const char* kLowHelp =
    "The low value of the contact angle for passes, in degrees; constant stepover plans copy it "
    "over. Limit the surface angles to the range that suits the pass type: waterline passes "
    "work on steep surfaces (say 30 to 90 degrees), because their spacing follows from the "
    "stepdown. It is offered for waterline, raster, radial, spiral, morphed, boundary, constant "
    "surface stepover and pencil passes, but not for area clearance, core roughing or "
    "horizontal area passes.";
constexpr const char* kHighHelp = "The high value of the contact angle for passes.";
constexpr const char* kToleranceHelp =
    "This angle is for defragmentation and for proving that the high angle setting is meant to "
    "be a right angle, subject to rounding errors.";

// Formula texts for the two angles; in a check, %1 stands for the value under test.
struct SAngleTexts
{
    CString lowDefault;
    CString lowCheck;
    CString highDefault;
    CString highCheck;
};

// Cusp mode takes the stepover at the high angle, which no formula gives
// at 90 degrees, and the Z-level stepdown at the low one, none at 0.
SAngleTexts OwnAngleTexts(std::int32_t kind)
{
    const CString cusp = MakeParameterCall(CuspHeightEnabled);
    const CString low = MakeParameterCall(ContactAngleLo);
    const CString fromLow = "DDV_MinMaxReal(%1, " + low + ", 90)";
    // The Ex forms leave out the limit itself: the steep range excludes 0 but admits 90, the
    // shallow range admits 0 but excludes 90.
    const CString steepCusp = "(DDV_MinRealEx(%1, 0.0) && DDV_MaxReal(%1, 90.0))";
    const CString shallowCusp = "(DDV_MinReal(%1, 0.0) && DDV_MaxRealEx(%1, 90.0))";
    SAngleTexts texts;
    // With cusp heights on, a waterline low angle of 0 would fail its own check, so the default
    // moves to 45. Other kinds keep 0 in either mode.
    if (kind == kTypeWaterlinePassesPlan) {
        texts.lowDefault = cusp + " ? 45.0 : 0.0";
        texts.lowCheck = cusp + " ? " + steepCusp + " : DDV_MinMaxReal(%1, 0, 90)";
    } else {
        texts.lowDefault = "0.0";
        texts.lowCheck = "DDV_MinMaxReal(%1, 0, 90)";
    }
    // The general high default drops to 45 in cusp mode because 90 would fail the shallow check.
    switch (kind) {
    case kTypeDetectShallowAreasPlan:
        texts.highDefault = "30.0";
        break;
    case kTypeDetectContactAreasPlan:
        texts.highDefault = "80.0";
        break;
    case kTypeConstantStepoverPassesFrom2DBoundariesPlan:
    case kTypeConstantStepoverPassesFrom3DBoundariesPlan:
    case kTypeWaterlinePassesPlan:
        texts.highDefault = "90.0";
        break;
    default:
        texts.highDefault = cusp + " ? 45.0 : 90.0";
        break;
    }
    // Checks are chosen apart from defaults because the kinds group differently: shallow and
    // contact areas have high defaults of their own but share the general check.
    switch (kind) {
    // Raster passes exclude 90 only if cusp mode is on and the stepover mode is 0, so this case
    // replaces the default written by the first switch. In cusp mode with another stepover mode
    // the default stays 90.
    case kTypeRasterPassesPlan: {
        const CString raster =
            cusp + " && " + MakeParameterCall(RasterStepoverMode) + " == " + FormatInt(0);
        texts.highDefault = raster + " ? 45.0 : 90.0";
        texts.highCheck = raster + " ? " + shallowCusp + " : " + fromLow;
        break;
    }
    // The cusp switch plays no part here: these kinds accept a high angle of 90 in either mode.
    case kTypeConstantStepoverPassesFrom2DBoundariesPlan:
    case kTypeConstantStepoverPassesFrom3DBoundariesPlan:
        texts.highCheck = fromLow;
        break;
    case kTypeWaterlinePassesPlan:
        texts.highCheck = cusp + " ? " + steepCusp + " : " + fromLow;
        break;
    default:
        texts.highCheck = cusp + " ? " + shallowCusp + " : " + fromLow;
        break;
    }
    return texts;
}

// A tenth of each end's distance from 0 and from 90 degrees, at most 1.
CString ToleranceText()
{
    // A low of 5 and a high of 88 give min(0.5, 0.2), so 0.2. A range of 0 to 90 gives 1.0, since
    // an end lying on its limit counts as 1.0 and does not pull the tolerance down to 0.
    const CString low = MakeParameterCall(ContactAngleLo);
    const CString high = MakeParameterCall(ContactAngleHi);
    return "min(" + low + " > 0 ? min(" + low + " / 10.0, 1.0) : 1.0" + ", " + high +
           " < 90 ? min((90 - " + high + ") / 10.0, 1.0) : 1.0" + ")";
}
}  // namespace

void DeclareContactAngleParameters(CPlanBase& plan, std::int32_t kind, std::int32_t sourceId)
{
    SAngleTexts texts;
    // EvaluateA reads each angle from the source plan. The checks leave out the cusp cases, but
    // the high angle is still bounded below by this plan's own low angle.
    if (kind == kTypeConstantStepoverPassesFromPassesPlan) {
        const CString source = MakeParameterCall(sourceId);
        texts = {MakeInheritedText("EvaluateA(", source, ContactAngleLo),
                 "DDV_MinMaxReal(%1, 0, 90)",
                 MakeInheritedText("EvaluateA(", source, ContactAngleHi),
                 "DDV_MinMaxReal(%1, " + MakeParameterCall(ContactAngleLo) + ", 90)"};
    } else {
        texts = OwnAngleTexts(kind);
    }
    const SParameterRow rows[] = {
        {ContactAngleLo, MachType::Real, kUnitAngle, texts.lowDefault, texts.lowCheck, "true",
         kLowHelp},
        {ContactAngleHi, MachType::Real, kUnitAngle, texts.highDefault, texts.highCheck, "true",
         kHighHelp},
        {ContactAngleTol, MachType::Real, kUnitAngle, ToleranceText(), "DDV_MinMaxReal(%1, 0, 180)",
         "true", kToleranceHelp},
    };
    DeclareParameterRows(plan, rows);
}
