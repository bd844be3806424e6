/*
 * Builds the drilling tool as a table of parameter rows whose defaults, validations and enabling
 * conditions are macro texts, not numbers worked out here. The texts refer to one another by
 * parameter calls, so the cycle type and hole diameter lead to the tip angle, taper, cutter
 * diameter, flute length and body in turn. Small helpers supply the wording, units and help of
 * each row. The rows shared with other cutters are appended at the end, and the whole list is then
 * declared on the plan in one go.
 */
#include "plans/MachiningParameters/DrillingToolParameters.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

struct SHelpRow
{
    std::int32_t id;
    const char* text;
};

// Help for ids whose wording is specific to drilling. An entry here takes precedence over the
// common cutter help for the same id.
const SHelpRow kDrillingHelp[] = {
    {ToolShankDiameter, "The diameter at the top of the drill."},
    {DrillingToolTipAngle,
     "The tip angle of the drilling cycle tool. It is related to the taper angle."},
    {DrillingToolTipLength, "The length of the point of the drill."},
    {DrillingDepthOvershoot,
     "Whether the depth is extended so that the tip of the tool passes through a through hole."},
    {DrillingDepthOvershootDistance,
     "The extra depth by which the tip of the tool is compensated in a through hole."},
};

// Scans the drilling table by id and hands back the first match; an id without an entry falls
// through to CutterParameterHelp, so common cutter rows need no entry here.
const char* Help(std::int32_t id)
{
    const auto found = std::find_if(std::begin(kDrillingHelp), std::end(kDrillingHelp),
                                    [id](const SHelpRow& row) { return row.id == id; });
    return found != std::end(kDrillingHelp) ? found->text : CutterParameterHelp(id);
}

CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

// "(DrillingCycleType() == n)"
CString Cycle(int type)
{
    // The outer brackets matter: the text is put after "!" and inside "||" and "?:" chains, and
    // without them "!" would negate the call alone, not the comparison.
    return "(" + Call(DrillingCycleType) + " == " + FormatInt(type) + ")";
}

// Help is looked up from the id, so rows built here can't carry a text that differs from the
// tables.
SParameterRow Row(std::int32_t id, const CMacroType& type, std::int32_t unit,
                  const CString& defaultText, const CString& validation, const CString& enabled)
{
    return {id, type, unit, defaultText, validation, enabled, Help(id)};
}

SParameterRow Distance(std::int32_t id, const CString& defaultText, const CString& validation,
                       const CString& enabled = "true")
{
    return Row(id, MachType::Real, kUnitDistance, defaultText, validation, enabled);
}
}  // namespace

void DeclareDrillingCycleToolParameters(CPlanBase& plan)
{
    // Cycle types 0 to 2 count as drills, 6 and 7 as boring, 8 as milling. Other types match none
    // of the three and take the last branch of each choice, for example a 90 degree tip.
    const CString drill = "(" + Cycle(0) + " || " + Cycle(1) + " || " + Cycle(2) + ")";
    const CString bore = "(" + Cycle(6) + " || " + Cycle(7) + ")";
    const CString mill = Cycle(8);
    // Compared with a tolerance because the taper is a computed real. The length formulas test
    // this first, since a zero taper has a zero tangent and would make them divide by zero.
    const CString taperZero = "(fabs(" + Call(ToolTaperAngle) + ") < 0.001)";
    // These hold calls, not values: when a parameter is overridden, the defaults that name it
    // follow the new value.
    const CString flute = Call(FluteDiameter);
    const CString corner = Call(ToolCornerRadius);
    const CString tipAngle = Call(DrillingToolTipAngle);
    const CString cutter = Call(ToolCutterDiameter);
    const CString fluteLength = Call(ToolFluteLength);
    const CString tipLength = Call(DrillingToolTipLength);
    const CString bodyLength = Call(ToolBodyLength);
    const CString shank = Call(ToolShankDiameter);
    const CString body = Call(ToolBodyDefinition);
    const CString& tangent = GetTaperTangentText();

    // Traced for a drill with a 10 mm hole: tip 118, taper 59, flute diameter 10, cutter diameter
    // 0.1. The flute length is then 4.95 over the taper tangent and the tip length 5 over it, so
    // the tip passes its check against the flute length. For type 4 with a 12 mm hole the taper is
    // 45 and the cutter diameter 0.9 * 12 = 10.8.
    std::vector<SParameterRow> rows = {
        Distance(ToolCornerRadius, mill + " ? 2.0 : 0.0", "true"),
        Row(DrillingToolTipAngle, MachType::Real, kUnitAngle,
            "(" + drill + " ? 118 : (" + bore + " ? 0 : 90))",
            "DDV_MinReal(%1, 0) && DDV_MaxReal(%1, 180)", drill),
        // A flat (180 degree) tip has no taper.
        Row(ToolTaperAngle, MachType::Real, kUnitAngle,
            mill + " ? 0.0 : ((fabs(180.0 - " + tipAngle + ") < 0.001 ? 0.0 : (0.5 * " + tipAngle +
                ")))",
            "true", "true"),
        Distance(FluteDiameter,
                 "!" + mill + " ? (" + Call(HighestDiameter) + " == 0.0 ? 10.0 : " +
                     Call(HighestDiameter) + ") : (2 * (" + MakeFluteTopRadiusText() + "))",
                 "DDV_MinDistance(%1, 0)"),
        Distance(ToolShankDiameter,
                 "GetDrillingCycleShankDiameter((GetCollectionMembers(GetPlanInputByIndex(" +
                     Call(DrillingPlansIn) + ", 0))), " + flute + ")",
                 "DDV_MinDistance(%1, 0)"),
        Distance(ToolCutterDiameter,
                 mill + " ? 10.0 : (" + drill + " && (!" + taperZero + ") ? 0.1 : (" + taperZero +
                     " ? " + flute + " : (" + flute + " > 10.0 ? (0.9 * " + flute + ") : (" +
                     flute + " > 5.0 ? (0.85 * " + flute + ") : (0.8 * " + flute + ")))))",
                 "true"),
        Distance(ToolCutterDiameterAdjusted, cutter, "DDV_MinDistance(%1, 0)"),
        Distance(ToolFluteLength,
                 mill + " ? " + corner + " : (" + taperZero + " ? 0.0 : (0.5 * (" + flute + " - " +
                     cutter + ")) / " + tangent + ")",
                 "DDV_MinDistance(%1, 0.0)"),
        Distance(DrillingToolTipLength,
                 drill + " ? (" + taperZero + " ? 0.0 : (0.5 * (" + flute + ")) / " + tangent +
                     ") : " + fluteLength,
                 mill + " ? true : DDV_MinDistance(%1, " + fluteLength + ")"),
        Row(DrillingDepthOvershoot, MachType::Bool, kUnitPlain, "false", "true", "true"),
        Distance(DrillingDepthOvershootDistance,
                 mill + " ? 0.0 : ((" + drill + " ? " + tipLength +
                     " + 0.001 : -0.5 * GetFirstDiameterFromDefinition(" + body + ")))",
                 "(GetBodyLengthFromDefinition(" + body + ", " + fluteLength + ") + %1) > 0.0",
                 Call(DrillingDepthOvershoot) + " == 1"),
        Distance(ToolBodyLength,
                 "(" + drill + " || (" + Call(DrillingCycleType) + " == 3) ? (6.0 * " + shank +
                     ") : (4.0 * " + shank + "))",
                 "true"),
        Row(ToolBodyDefinition, MachType::RealList, kUnitDistance,
            MakeRealListText({flute, "0.0", flute,
                              "(" + mill + " ? (" + bodyLength + " - " + fluteLength + ") : (" +
                                  bodyLength + " - " + tipLength + "))"}),
            "DDV_BodyDefinition(%1)", "false"),
        Row(ToolHolderDefinition, MachType::RealList, kUnitDistance, "[r: ]",
            "DDV_ToolHolderDefinition(%1)", "true"),
        // The holder matters only while gouges are checked.
        Distance(ToolHolderThickness, FormatParameterReal(1), "DDV_MinDistance(%1, 0)",
                 "(" + Call(DrillingGougeProtection) + " != 0)"),
        Distance(ToolThickness, FormatParameterReal(0), "true"),
        Distance(ToolThicknessXY, FormatParameterReal(0), "true"),
        Distance(ToolThicknessZ, FormatParameterReal(0), "true"),
    };
    const std::vector<SParameterRow> derived = MakeDerivedCutterRows(MakeShaftRadiusText());
    // Appended after the drilling rows because the first declaration of an id wins: a drilling row
    // must keep precedence over a derived one.
    rows.insert(rows.end(), derived.begin(), derived.end());
    DeclareParameterRows(plan, rows);
}
