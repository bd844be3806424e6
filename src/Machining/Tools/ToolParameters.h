#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "Platform/CString.h"

// The plan parameters a tool is read from and written to, by id.
namespace ToolParam {
inline constexpr std::int32_t ToolCornerRadius = 6845;
inline constexpr std::int32_t ToolHolderDefinition = 6968;
inline constexpr std::int32_t ToolTaperAngle = 6995;
inline constexpr std::int32_t ToolBodyLength = 6996;
inline constexpr std::int32_t ToolHolderThickness = 6998;
inline constexpr std::int32_t ToolFluteLength = 7000;
inline constexpr std::int32_t ToolToolNumber = 7133;
inline constexpr std::int32_t ToolSpindleSpeed = 7141;
inline constexpr std::int32_t ToolCoolant = 7142;
inline constexpr std::int32_t ToolToolType = 7143;
inline constexpr std::int32_t ToolName = 7144;
inline constexpr std::int32_t ToolCuttingFeedrate = 7145;
inline constexpr std::int32_t CutterName = 7146;
inline constexpr std::int32_t ToolHolderName = 7157;
inline constexpr std::int32_t DatabaseForTool = 7158;
inline constexpr std::int32_t DatabaseIDForTool = 7159;
inline constexpr std::int32_t DatabasesForHolder = 7203;
inline constexpr std::int32_t DatabaseIDsForHolder = 7205;
inline constexpr std::int32_t ToolBodyDefinition = 7206;
inline constexpr std::int32_t ToolNumberOfTeeth = 7258;
inline constexpr std::int32_t ToolLibraryCatalogue = 7262;
inline constexpr std::int32_t ToolLibraryToolTipID = 7263;
inline constexpr std::int32_t ToolShankDiameter = 7274;
inline constexpr std::int32_t ToolCutterDiameter = 7275;
inline constexpr std::int32_t FluteDiameter = 7386;
inline constexpr std::int32_t ToolStepDown = 7455;
inline constexpr std::int32_t ToolThicknessZ = 7456;
inline constexpr std::int32_t ToolThicknessXY = 7457;
inline constexpr std::int32_t ToolStepOver = 7530;
inline constexpr std::int32_t ProjectMaterial = 7592;
inline constexpr std::int32_t DrillingToolTipAngle = 7602;
inline constexpr std::int32_t DrillingToolTipLength = 7642;
inline constexpr std::int32_t ToolBottomCutting = 7804;
inline constexpr std::int32_t ToolRampDown = 7805;
}  // namespace ToolParam

// Where a tool definition reads a plan's tool parameters from. Each read
// answers false, leaving the output as it was, when the value cannot be had;
// a value of another type held for the id raises std::bad_cast. The plan
// framework implements it over a plan's evaluator.
class IToolParameterSource
{
public:
    virtual ~IToolParameterSource() = default;
    virtual bool ReadString(std::int32_t id, CString& value) = 0;
    virtual bool ReadInt(std::int32_t id, std::int32_t& value) = 0;
    virtual bool ReadReal(std::int32_t id, double& value) = 0;
    virtual bool ReadBool(std::int32_t id, bool& value) = 0;
    virtual bool ReadRealList(std::int32_t id, RealList& list) = 0;
    virtual bool ReadStringList(std::int32_t id, StringList& list) = 0;
    virtual bool ReadIntList(std::int32_t id, IntList& list) = 0;
    // The "ProjectMaterial" text of the project settings of the plan's database.
    virtual CString ProjectMaterial() = 0;
};

// Where a tool definition writes itself as parameter texts: a plan dialog.
// The dialogs implement it.
class IToolParameterSink
{
public:
    virtual ~IToolParameterSink() = default;
    // The text becomes the parameter's dialog text and expression; answers
    // whether the plan's evaluator accepted it.
    virtual bool SetParameterText(std::int32_t id, const CString& text) = 0;
    // Puts the parameter's declared default expression back.
    virtual void ResetParameter(std::int32_t id) = 0;
    // The macro call of a parameter, its name followed by "()".
    virtual CString ParameterCall(std::int32_t id) const = 0;
    // The type number of the plan being edited.
    virtual std::int32_t PlanKind() const = 0;
};
