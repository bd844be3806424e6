#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>

#include "Macro/MacroType.h"
#include "Platform/CString.h"

class CPlanBase;

// The texts that the tool parameter groups assemble from parameter calls.
// Parameter names come from the parameter factory, so none of these is
// usable before it exists.

// "sin(", "cos(" and "tan(" of the taper angle's call: built on the first
// call and shared for the life of the process.
const CString& GetTaperSineText();
const CString& GetTaperCosineText();
const CString& GetTaperTangentText();

// The height at which a corner arc of the radius held by parameter id meets
// the tapered flank: the radius itself on a straight cutter.
CString MakeFluteFloorText(std::int32_t cornerRadiusId);
// The radius of the cutter at the top of its flute length.
CString MakeFluteTopRadiusText();
// What the corner adds to the radius at the top of a tapered flank.
CString MakeShaftTermText();

// "EvaluateR(" + source + ", " + id + ")" and its siblings: the source
// plan's value of the same parameter.
CString MakeInheritedText(const char* evaluateCall, const CString& source, std::int32_t id);
// The empty real list extended item by item through "union(".
CString MakeRealListText(std::initializer_list<CString> items);
// [shank diameter, 0.0, shank diameter, body length minus flute length].
CString MakeDefaultBodyText();
// The value recorded for parameter id with the toolpath that ToolpathNumber
// selects among the passes.
CString MakeCuttingParameterText(std::int32_t id);

// The lowest thickness: minus the value of the parameter given, the corner
// radius while negative thickness is restrained, else the adjusted diameter.
CString MakeThicknessFloorText(std::int32_t boundId);
CString MakeXYThicknessCheckText(bool restrain);

// One declaration of a group; most rows leave the dialog reset flag clear.
struct SParameterRow
{
    std::int32_t id;
    CMacroType type;
    std::int32_t unitKind;
    CString defaultText;
    CString validation;
    CString enabled;
    CString help;
    std::int32_t flag = 0;
};

void DeclareParameterRows(CPlanBase& plan, std::span<const SParameterRow> rows);
