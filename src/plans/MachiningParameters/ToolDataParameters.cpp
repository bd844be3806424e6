/*
 * Declares the rows for a tool's speeds, feeds, names, steps and plunging ability, with defaults
 * that are either formulas or reads from another plan. For the formulas, MakeOwnDefaults first
 * writes the expressions that need the plan's kind or the tool's shape, and DeclareRows adds the
 * constant ones. For the reads, DeclareRows gets no such struct and builds each default from the
 * source expression. Units, checks and help are shared by both forms. The formulas call other
 * parameters, so a default follows the current geometry, speed and feed.
 */
#include "plans/MachiningParameters/ToolDataParameters.h"

#include <iterator>
#include <optional>

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanToolDefinitions.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Returns the text of a call, which the formulas below join into larger expressions.
CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

// What the own defaults compute; the inherited form reads every row.
struct SOwnDefaults
{
    CString teeth;
    CString spindleSpeed;
    CString toolType;
    CString feedPerTooth;
    CString rampDown;
    CString toolName;
    CString cutterName;
    CString stepOver;
    CString stepDown;
    CString bottomCutting;
};

SOwnDefaults MakeOwnDefaults(std::int32_t kind)
{
    const bool drilling = kind == kTypeDrillingCyclePlan;
    // A drill is measured by its flute diameter in the speed and feed formulas. The shape tests
    // below use the cutter diameter for every kind.
    const CString diameter = Call(drilling ? FluteDiameter : ToolCutterDiameter);
    const CString corner = Call(ToolCornerRadius);
    // A cutter is a ball when its corner radius is half its diameter. At diameter 10 without
    // taper, a corner of 5 gives type 3, a corner of 0 gives 1 and a corner of 1 gives 2; a taper
    // raises each by 3.
    const CString ball = "(" + Call(ToolCutterDiameter) + " == (" + corner + " * 2.0))";
    const CString byCorner = "((" + corner + " == 0.0) ? ";
    const CString untapered = ball + " ? 3 : " + byCorner + "1 : 2)";
    const CString tapered = ball + " ? 6 : " + byCorner + "4 : 5)";
    // A sagitta of the surface tolerance cuts this chord from the ball.
    const CString tolerance = MakeInheritedText("EvaluateR(", Call(Surfaces), Tolerance);
    SOwnDefaults own;
    own.teeth = FormatInt(drilling ? 1 : 2);
    // A diameter of 0 would divide by 0: the divisor becomes 1.
    own.spindleSpeed = "integer(GetProjectMaterialCuttingSpeed() / (((" + diameter +
                       " * 3.14159) == 0.0) ? 1.0 : (" + diameter + " * 3.14159)))";
    // The untapered and tapered choices are conditionals themselves, so each is put in brackets
    // before being nested.
    own.toolType =
        "(" + Call(ToolTaperAngle) + " == 0.0) ? (" + untapered + ") : (" + tapered + ")";
    // A diameter of 10 gives 0.125 per tooth.
    own.feedPerTooth = diameter + " / 80.0";
    // Three quarters of the feedrate, which is speed times feed per tooth times teeth: 1600 *
    // 0.125 * 2 = 400 gives 300.
    own.rampDown = "round(0.75 * (" + Call(ToolSpindleSpeed) + " * " + Call(ToolCuttingFeedrate) +
                   " * " + Call(ToolNumberOfTeeth) + "), 0)";
    own.toolName = MakeToolNameExpression();
    own.cutterName = drilling ? MakeDrillNameExpression() : MakeCutterNameExpression();
    // This kind gets constant steps, so its expressions for them refer neither to the cutter's
    // shape nor to the surfaces.
    if (kind == kTypeLoadToolpathsPlan) {
        own.stepOver = "1.0";
        own.stepDown = "1.0";
    } else {
        // The root is half the chord, and the stepover is half of that again. A ball of radius 5
        // with a surface tolerance of 0.02 gives sqrt(0.1996) / 2, about 0.22. Any other cutter of
        // diameter 10 steps over by 2.
        own.stepOver = "(" + Call(ToolIsBallNosed) + ") ? (sqrt(((2.0 * " + corner + " * " +
                       tolerance + ") - square(" + tolerance + "))) / 2.0) : (0.2 * " +
                       Call(ToolCutterDiameter) + ")";
        // For a diameter of 10, a corner of 0 gives 2, a ball of radius 5 gives 1 and a corner of
        // 1 gives about 0.33. The test for 0 comes first because the other branch would make the
        // step 0.
        own.stepDown = "(" + corner + " == 0.0) ? (0.2 * " + Call(ToolCutterDiameter) +
                       ") : " + corner + " / (" + Call(ToolIsBallNosed) + " ? 5.0 : 3.0)";
    }
    // True when the corner radius takes up the whole shaft radius, as 5 and 5 do; a corner of 0 on
    // that shaft gives false.
    own.bottomCutting = "(" + Call(ToolShaftRadius) + " == " + corner + ")";
    return own;
}

// A null own selects the inherited form. The source is read only in that case, so the caller with
// own defaults may pass an empty one.
void DeclareRows(CPlanBase& plan, const SOwnDefaults* own, const CString& source)
{
    // Takes the field as a member pointer, so that a row names its computed default and its
    // inherited read side by side and own is dereferenced only when it is set.
    const auto pick = [&](const CString SOwnDefaults::*field, const char* evaluate,
                          std::int32_t id) {
        return own ? own->*field : MakeInheritedText(evaluate, source, id);
    };
    // The counterpart of pick for rows whose own default is a constant and needs no field in
    // SOwnDefaults.
    const auto fixed = [&](const CString& text, const char* evaluate, std::int32_t id) {
        return own ? text : MakeInheritedText(evaluate, source, id);
    };
    const CString atLeastZero = "DDV_MinInt(%1, 0)";
    const CString positive = MakeDistanceValidationValue(kMinDistanceEx, 0);
    const SParameterRow rows[] = {
        {ToolNumberOfTeeth, MachType::Int, kUnitPlain,
         pick(&SOwnDefaults::teeth, "EvaluateI(", ToolNumberOfTeeth), atLeastZero, "true",
         "The number of inserts for the current cutter.  It effects the feedrates."},
        {ToolToolNumber, MachType::Int, kUnitPlain,
         fixed(FormatInt(1), "EvaluateI(", ToolToolNumber), atLeastZero, "true",
         "The tool number of this tool. The cutting parameters plan uses it."},
        {ToolSpindleSpeed, MachType::Int, kUnitPlain,
         pick(&SOwnDefaults::spindleSpeed, "EvaluateI(", ToolSpindleSpeed), "true", "true",
         "The spindle speed of the defined tool."},
        {ToolCoolant, MachType::Int, kUnitPlain, fixed(FormatInt(0), "EvaluateI(", ToolCoolant),
         "true", "true", "The coolant of this tool. The cutting parameters plan inherits it."},
        // The type only tells the user interface which picture to show.
        {ToolToolType, MachType::Int, kUnitPlain,
         pick(&SOwnDefaults::toolType, "EvaluateI(", ToolToolType), "true", "false",
         "DO NOT ADJUST - The type of the tool. It is a user interface parameter and does not "
         "matter for machining."},
        {ToolCuttingFeedrate, MachType::Real, kUnitDistance,
         pick(&SOwnDefaults::feedPerTooth, "EvaluateR(", ToolCuttingFeedrate), positive, "true",
         "The feed per tooth of the cutter."},
        {ToolRampDown, MachType::Real, kUnitDistance,
         pick(&SOwnDefaults::rampDown, "EvaluateR(", ToolRampDown), positive, "true",
         "The ramp down speed of the tool."},
        {ToolName, MachType::String, kUnitPlain,
         pick(&SOwnDefaults::toolName, "EvaluateS(", ToolName), "true", "true",
         "The name of the complete tool."},
        {CutterName, MachType::String, kUnitPlain,
         pick(&SOwnDefaults::cutterName, "EvaluateS(", CutterName), "true", "true",
         "The name given to the cutter being used."},
        {ToolHolderName, MachType::String, kUnitPlain, fixed("\"\"", "EvaluateS(", ToolHolderName),
         "true", "true", "The name given to the toolholder."},
        {ToolStepOver, MachType::Real, kUnitDistance,
         pick(&SOwnDefaults::stepOver, "EvaluateR(", ToolStepOver), positive, "true",
         "The stepover associated with this tool."},
        {ToolStepDown, MachType::Real, kUnitDistance,
         pick(&SOwnDefaults::stepDown, "EvaluateR(", ToolStepDown), positive, "true",
         "The step down associated with this tool."},
        {ToolLife, MachType::Real, kUnitDistance, fixed("10000.0", "EvaluateR(", ToolLife),
         positive, "true", PlanWords().undocumentedParameter},
        {ToolBottomCutting, MachType::Bool, kUnitPlain,
         pick(&SOwnDefaults::bottomCutting, "EvaluateB(", ToolBottomCutting), "true", "true",
         "Whether the tool can cut with its bottom edge, that is whether it can plunge. This "
         "sets the least profile diameter of the linking."},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void DeclareDefaultToolDataParameters(CPlanBase& plan, std::int32_t kind)
{
    const SOwnDefaults own = MakeOwnDefaults(kind);
    DeclareRows(plan, &own, CString());
}

void DeclareToolDataParameters(CPlanBase& plan, const CString& source)
{
    DeclareRows(plan, nullptr, source);
}
