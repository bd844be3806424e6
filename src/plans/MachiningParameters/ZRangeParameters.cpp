/*
 * Declares the low and high Z of a calculation and the switch for contact-only passes. The range
 * comes either from the model's extents or from the plan that supplied the passes or boundaries,
 * and both ways end in DeclareRange, which writes the two rows. Low and high are checked against
 * each other, so the range cannot be turned upside down. Plan kind and category decide the
 * defaults and which values can be edited.
 */
#include "plans/MachiningParameters/ZRangeParameters.h"

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

constexpr const char* kLowHelp = "The low Z of the calculation: nothing is machined below it.";
// A pattern's passes keep the points where the tool touches the surfaces at
// or above the range's bottom; the tip under such a contact on a slope runs
// lower, which a user setting a floor to stop at needs to know.
constexpr const char* kContactLowHelp =
    "The low Z of the calculation: the passes keep only the points where the tool touches the "
    "surfaces at or above it, so on a slope the tool's tip runs below it by up to its corner "
    "radius.";
constexpr const char* kHighHelp = "The high Z of the calculation: nothing is machined above it.";
constexpr const char* kContactOnlyHelp =
    "Create passes only where the cutter is in contact with the surfaces. The option also "
    "treats the shaft as non-contact, so that the drop cutter ignores it. Waterline passes "
    "made without it run round the whole model at each level, also where the cutter touches "
    "nothing; made with it, they stop where the contact ends.";

// The corner of the model box at index lowered or raised by a Z thickness
// on the side it widens.
CString ExtentText(int corner, const char* widening)
{
    // The thickness counts just on the side where it widens the range. For a box from 0 to 20, a
    // thickness of 0.5 gives 0 to 20.5, and one of -0.5 gives -0.5 to 20.
    const CString thickness = MakeParameterCall(ToolThicknessZ);
    return "GetZPosition(GetSinglet(" + MakeParameterCall(Extents) + ", " + FormatInt(corner) +
           ")) + ((" + thickness + widening + ") ? " + thickness + ": 0)";
}

// The check of the high value against PosZLo is built in here, while the caller passes the
// matching check of the low value, since a linking plan adds a condition to it.
void DeclareRange(CPlanBase& plan, const CString& low, const CString& lowValidation,
                  const CString& lowEnabled, const CString& high, const CString& highEnabled,
                  bool remember, const char* lowHelp = kLowHelp)
{
    // The row's flag means reset, the opposite of remember, hence the inversion.
    const std::int32_t flag = remember ? 0 : 1;
    const SParameterRow rows[] = {
        {PosZLo, MachType::Real, kUnitDistance, low, lowValidation, lowEnabled, lowHelp, flag},
        {PosZHi, MachType::Real, kUnitDistance, high,
         MakeDistanceValidationParameter(kMinDistance, PosZLo), highEnabled, kHighHelp, flag},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void DeclareZRangeFromExtents(CPlanBase& plan, std::int32_t kind, bool remember)
{
    DeclareRange(plan, ExtentText(0, " < 0"), MakeDistanceValidationParameter(kMaxDistance, PosZHi),
                 "true", ExtentText(1, " > 0"), "true", remember,
                 IsPatternKind(kind) ? kContactLowHelp : kLowHelp);
}

void DeclareZRangeFromSource(CPlanBase& plan, std::int32_t kind, std::int32_t category,
                             std::int32_t sourceId, bool remember)
{
    const CString source = MakeParameterCall(sourceId);
    const CString belowHigh = MakeDistanceValidationParameter(kMaxDistance, PosZHi);
    const CString inheritedHigh = MakeInheritedText("EvaluateR(", source, PosZHi);
    if (category == kCategoryLinkingPlans) {
        // The range of a linking plan reaches lower than its passes by the larger vertical lead
        // radius: a low of -10 with radii 2 and 3 gives -13.
        const CString low = MakeInheritedText("EvaluateR(", source, PosZLo) + " - max(" +
                            MakeParameterCall(LinkVerticalLeadInRadius) + ", " +
                            MakeParameterCall(LinkVerticalLeadOutRadius) + ")";
        // The extra condition lets the user move the low Z down but not above the default, which
        // would take away the room for the leads.
        DeclareRange(plan, low, belowHigh + " && (%1 <= " + low + ")", "true", inheritedHigh,
                     "true", remember);
        return;
    }
    const CString low = MakeInheritedText("EvaluateR(", source, PosZLo);
    // The low value is inherited and locked here, while the high value stays open to editing.
    if (kind == kTypeConstantStepoverPassesFrom3DBoundariesPlan) {
        DeclareRange(plan, low, belowHigh, "false", inheritedHigh, "true", remember);
        return;
    }
    // In toolpath editing both limits can be edited just while trimming to the Z range is switched
    // on.
    const CString enabled =
        kind == kTypeToolpathEditingPlan ? MakeParameterCall(EnableTrimToZRange) : CString("true");
    DeclareRange(plan, low, belowHigh, enabled, inheritedHigh, enabled, remember);
}

void DeclareContactOnlyParameter(CPlanBase& plan, std::int32_t kind, std::int32_t category,
                                 std::int32_t sourceId)
{
    // These values stand for kinds that no branch below picks out, waterline plans among them.
    CString defaultText = "true";
    CString enabled = "true";
    // Tested first, so a linking plan gets false whatever its kind.
    if (category == kCategoryLinkingPlans) {
        defaultText = "false";
    } else if (kind == kTypeConstantStepoverPassesFrom3DBoundariesPlan ||
               kind == kTypeConstantStepoverPassesFromPassesPlan) {
        // The setting is read from the source plan and locked, so that it cannot be edited to
        // differ from the source.
        defaultText = MakeInheritedText("EvaluateB(", MakeParameterCall(sourceId), PosContactOnly);
        enabled = "false";
    } else if (IsZLevelKind(kind) && kind != kTypeWaterlinePassesPlan) {
        defaultText = "false";
    }
    plan.DeclareParameter(PosContactOnly, MachType::Bool, kUnitPlain, defaultText, "true", enabled,
                          kContactOnlyHelp, 0);
}
