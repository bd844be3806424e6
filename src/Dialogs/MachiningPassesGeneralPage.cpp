/*
 * Switches a passes plan between a cusp-height target and explicit step values when its
 * cusp-height flag changes. UpdateControls reads the flag and steps from the evaluator and
 * compares the flag with the one it remembered. On a change SwitchSteps writes one group of
 * parameters through the plan dialog and resets the other. What it writes are the values
 * remembered from the previous refresh, so the members must be updated after the switch, not
 * before.
 */
#include "Dialogs/MachiningPassesGeneralPage.h"

#include "Core/EntityTypeNumbers.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/ToolPages.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace {
constexpr std::int32_t kCuspHeightTarget = 7844;
constexpr std::int32_t kCuspHeightEnabled = 7845;
constexpr std::int32_t kCuspHeightDefault = 7846;
constexpr std::int32_t kMachStepover = 6873;
constexpr std::int32_t kStepdown = 6874;
constexpr std::int32_t kContactAngleLo = 6852;
constexpr std::int32_t kMaxOffset = 6826;
constexpr std::int32_t kMinOffset = 6802;
constexpr std::int32_t kMachConstStepoverHorizontal = 7085;
constexpr std::int32_t kMachConstStepoverVertical = 7086;
constexpr std::int32_t kRasterStepoverCutoffDistance = 7519;
constexpr std::int32_t kMachConstStepover2D = 7128;
constexpr std::int32_t kAdaptiveStepdown = 7096;
constexpr std::int32_t kAdaptiveStepDownDiff = 7100;
constexpr std::int32_t kAdaptiveStepDownMin = 7097;

// These kinds split the stepover into a horizontal and a vertical value, so SwitchSteps has to
// write or reset both together.
bool IsConstantStepoverKind(std::int32_t kind)
{
    return kind == kTypeConstantStepoverPassesFrom2DBoundariesPlan ||
           kind == kTypeConstantStepoverPassesFromPassesPlan ||
           kind == kTypeConstantStepoverPassesFrom3DBoundariesPlan;
}

// A value the plan declares, else 0.
double DeclaredReal(EvaPlan& evaluator, std::int32_t id)
{
    // The declaration test lets UpdateControls ask for one fixed list of ids whatever the plan
    // kind; an id foreign to the kind simply reads as 0.
    double value = 0;
    if (evaluator.IsParameterDeclared(id))
        ReadShownReal(evaluator, id, value);
    return value;
}
}  // namespace

CMachiningPassesGeneralPage::CMachiningPassesGeneralPage(EvaPlan& evaluator,
                                                         std::uint32_t templateId)
    : CPlanBasePage(evaluator, templateId, 0), m_planKind(evaluator.GetPlan().GetTypeNumber())
{
}

void CMachiningPassesGeneralPage::UpdateControls(bool force)
{
    EvaPlan& evaluator = GetEvaluator();
    // Read when first shown, not when built: the plan-building road builds
    // the page and evaluates nothing of it.
    if (!m_primed) {
        m_primed = true;
        // Seeding the remembered flag with the current one makes the first refresh see no change,
        // so opening a plan already in cusp-height mode rewrites none of its parameters.
        ReadShownBool(evaluator, kCuspHeightEnabled, m_cuspHeight);
        m_target = DeclaredReal(evaluator, kCuspHeightDefault);
    }
    bool enabled = false;
    ReadShownBool(evaluator, kCuspHeightEnabled, enabled);
    const double target = DeclaredReal(evaluator, kCuspHeightTarget);
    const double contactAngleLo = DeclaredReal(evaluator, kContactAngleLo);
    const double stepover = DeclaredReal(evaluator, kMachStepover);
    const double stepdown = DeclaredReal(evaluator, kStepdown);
    const double maxOffset = DeclaredReal(evaluator, kMaxOffset);
    const double horizontal = DeclaredReal(evaluator, kMachConstStepoverHorizontal);
    const double vertical = DeclaredReal(evaluator, kMachConstStepoverVertical);

    // Without a plan dialog there is nothing to write through, and the new mode is only
    // remembered.
    if (enabled != m_cuspHeight && GetPlanDialog())
        SwitchSteps(enabled);

    m_cuspHeight = enabled;
    // Zero counts as a target and replaces the remembered one; a negative reading keeps the
    // earlier value, at first the plan's default.
    if (target >= 0)
        m_target = target;
    // These locals were read before the switch, so the members hold the pre-switch steps until the
    // next refresh reads the plan again.
    m_contactAngleLo = contactAngleLo;
    m_stepover = stepover;
    m_stepdown = stepdown;
    m_maxOffset = maxOffset;
    m_horizontal = horizontal;
    m_vertical = vertical;
    CPlanBasePage::UpdateControls(force);
}

// Requires a plan dialog, which the caller has checked. The plan kind decides which steps trade
// places with the target; other kinds fall through unchanged.
void CMachiningPassesGeneralPage::SwitchSteps(bool on)
{
    CPlanBaseDlg& dialog = *GetPlanDialog();
    const auto set = [&dialog](std::int32_t id, double value) {
        dialog.SetParameterValue(id, FormatParameterReal(value));
    };
    const auto reset = [&dialog](std::initializer_list<std::int32_t> ids) {
        for (const std::int32_t id : ids)
            dialog.ResetParameterValue(id);
    };
    const std::int32_t kind = m_planKind;
    // With a remembered stepover of 2.5, switching off writes 2.5 and resets the target; switching
    // on writes the target and resets the stepover.
    if (kind == kTypeRasterPassesPlan || kind == kTypeRadialPassesPlan ||
        kind == kTypeSpiralPassesPlan || kind == kTypeMorphedPassesPlan) {
        if (on) {
            set(kCuspHeightTarget, m_target);
            reset({kMachStepover});
        } else {
            set(kMachStepover, m_stepover);
            reset({kCuspHeightTarget});
        }
        // Reset in both directions, since the branch above has just changed the spacing either
        // way.
        if (kind == kTypeRasterPassesPlan)
            reset({kRasterStepoverCutoffDistance});
    } else if (IsConstantStepoverKind(kind)) {
        if (on) {
            set(kCuspHeightTarget, m_target);
            reset({kMachConstStepoverHorizontal, kMachConstStepoverVertical});
        } else {
            set(kMachConstStepoverHorizontal, m_horizontal);
            set(kMachConstStepoverVertical, m_vertical);
            reset({kCuspHeightTarget});
        }
        reset({kMachConstStepover2D});
    } else if (kind == kTypeWaterlinePassesPlan) {
        if (on) {
            set(kCuspHeightTarget, m_target);
            reset({kStepdown, kContactAngleLo});
        } else {
            set(kStepdown, m_stepdown);
            set(kContactAngleLo, m_contactAngleLo);
            reset({kCuspHeightTarget});
        }
        reset({kAdaptiveStepdown, kAdaptiveStepDownDiff, kAdaptiveStepDownMin});
    } else if (kind == kTypeHorizontalAreaPassesPlan) {
        if (on) {
            // For this kind a zero target is reset instead of being written as a value, unlike in
            // the branches above.
            if (m_target != 0)
                set(kCuspHeightTarget, m_target);
            else
                reset({kCuspHeightTarget});
            reset({kStepdown, kContactAngleLo, kMinOffset, kMaxOffset});
        } else {
            set(kStepdown, m_stepdown);
            set(kContactAngleLo, m_contactAngleLo);
            reset({kMaxOffset, kMinOffset, kCuspHeightTarget});
        }
    }
}
