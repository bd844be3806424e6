/*
 * Assembles the formula texts that describe a cutter's geometry, its body and its thickness
 * limits, and passes finished rows to a plan. No dimension is computed here; the functions join
 * parameter calls and operators into text. Some results are sums without outer parentheses, so
 * code that embeds them in a larger formula must add its own.
 */
#include "plans/MachiningParameters/CutterParameterTexts.h"

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

// The argument brings the opening parenthesis and this adds the closing one.
CString TaperFunctionText(const char* function)
{
    return function + Call(MachParam::ToolTaperAngle) + ")";
}
}  // namespace

const CString& GetTaperSineText()
{
    static const CString text = TaperFunctionText("sin(");
    return text;
}

const CString& GetTaperCosineText()
{
    static const CString text = TaperFunctionText("cos(");
    return text;
}

const CString& GetTaperTangentText()
{
    static const CString text = TaperFunctionText("tan(");
    return text;
}

CString MakeFluteFloorText(std::int32_t cornerRadiusId)
{
    const CString taper = Call(MachParam::ToolTaperAngle);
    const CString radius = Call(cornerRadiusId);
    // On a taper the height equals radius * (1 - sin(taper)), written with the cosine of the
    // complement: radius 4 at 30 degrees gives 4 - 4 * 0.5 = 2.
    return "(" + taper + " == 0.0" + " ? " + radius + " : " + radius + " - " + radius +
           " * cos(90.0 - " + taper + ")" + ")";
}

CString MakeFluteTopRadiusText()
{
    using namespace MachParam;
    const CString corner = Call(ToolCornerRadius);
    const CString& taperCos = GetTaperCosineText();
    const CString& taperTan = GetTaperTangentText();
    // On a straight cutter the flat is half the diameter less the corner: 20 and 3 give 7.
    const CString flat = Call(ToolCutterDiameter) + " / 2.0 + " + corner + " * (" + taperTan +
                         " - 1.0 / " + taperCos + ")";
    // The ball nose test works with a tolerance, so the flat is set to 0 outright instead of
    // keeping a small remainder.
    const CString flatUnlessBall =
        "(" + Call(ToolIsBallNosed) + " && (" + corner + "!= 0.0)" + " ? 0.0 : " + flat + ")";
    // The arc meets the flank at this radius and at cornerHeight; from there the flank widens by
    // the tangent. The straight cutter above, with a flute length of 10, gives 3 + 7 + (10 - 3) *
    // 0 = 10.
    const CString cornerReach = "(" + corner + " * " + taperCos + " + " + flatUnlessBall + ")";
    const CString cornerHeight = "(" + corner + " * (1 - " + GetTaperSineText() + "))";
    return cornerReach + " + (" + Call(ToolFluteLength) + " - " + cornerHeight + ") * " + taperTan;
}

CString MakeShaftTermText()
{
    // Zero on a straight cutter; at 30 degrees a corner of 3 adds about 1.27.
    return Call(MachParam::ToolCornerRadius) + " * (1.0 - 1.0 / " + GetTaperCosineText() + " + " +
           GetTaperTangentText() + ")";
}

CString MakeInheritedText(const char* evaluateCall, const CString& source, std::int32_t id)
{
    // The id goes in as a number, because a parameter call would give this plan's value.
    return evaluateCall + source + ", " + FormatInt(id) + ")";
}

CString MakeRealListText(std::initializer_list<CString> items)
{
    // Items a and b give union(union([r: ], a), b); no items give the empty list.
    CString list = "[r: ]";
    for (const CString& item : items)
        list = "union(" + list + ", " + item + ")";
    return list;
}

CString MakeDefaultBodyText()
{
    using namespace MachParam;
    const CString shank = Call(ToolShankDiameter);
    // A plain cylinder as two pairs of diameter and height: shank 20, body length 40 and flute
    // length 5 give 20, 0, 20, 35.
    return MakeRealListText(
        {shank, "0.0", shank, Call(ToolBodyLength) + " - " + Call(ToolFluteLength)});
}

CString MakeCuttingParameterText(std::int32_t id)
{
    return PlanWords().cuttingParameterRealPrefix + FormatInt(id) + ")";
}

CString MakeThicknessFloorText(std::int32_t boundId)
{
    return MakeDistanceValidation(kMinDistance, "-" + Call(boundId));
}

CString MakeXYThicknessCheckText(bool restrain)
{
    using namespace MachParam;
    return "DDV_XYThickness(%1," + CString(restrain ? "true" : "false") + "," +
           Call(ToolCutterDiameterAdjusted) + "," + Call(ToolThicknessZ) + "," +
           Call(ToolCornerRadius) + "," + Call(ToolTaperAngle) + ")";
}

void DeclareParameterRows(CPlanBase& plan, std::span<const SParameterRow> rows)
{
    for (const SParameterRow& row : rows)
        plan.DeclareParameter(row.id, row.type, row.unitKind, row.defaultText, row.validation,
                              row.enabled, row.help, row.flag);
}
