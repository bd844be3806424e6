#pragma once
#include <cstdint>
#include <memory>

#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroType.h"
#include "plans/Framework/EntityHolders.h"
#include "Machining/Tools/ToolParameters.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"

// A plan kind only the tool tests know: every tool parameter, with the
// values of a ball nose D 10, r 5, flute length 30, body [10, 0, 10, 20].
inline constexpr std::int32_t kTypeToolDefinitionTestPlan = 9961;

class CToolDefinitionTestPlan : public CPlanBase
{
public:
    CToolDefinitionTestPlan() : CPlanBase(kTypeToolDefinitionTestPlan)
    {
        using namespace ToolParam;
        FindParameter(kParamStrategy)->defaultText = "\"Tools\"";
        FindParameter(kParamDefaultEntityLabel)->defaultText = "Strategy()";
        const CMacroType text{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};
        const CMacroType integer{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
        const CMacroType real{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
        const CMacroType flag{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
        const CMacroType reals{0, MACRO_TYPE_REAL};
        const CMacroType texts{0, MACRO_TYPE_STRING};
        const CMacroType integers{0, MACRO_TYPE_INT};
        const struct
        {
            std::int32_t id;
            const CMacroType& type;
            const char* text;
        } parameters[] = {
            {ToolLibraryCatalogue, text, "\"\""},
            {ToolLibraryToolTipID, integer, "-1"},
            {CutterName, text, "\"Ball\""},
            {ToolCutterDiameter, real, "10"},
            {ToolCornerRadius, real, "5"},
            {ToolTaperAngle, real, "0"},
            {ToolFluteLength, real, "30"},
            {ToolBodyDefinition, reals, "[r: 10, 0, 10, 20]"},
            {ToolThicknessXY, real, "0"},
            {ToolThicknessZ, real, "ToolThicknessXY()"},
            {ToolNumberOfTeeth, integer, "2"},
            {ToolSpindleSpeed, integer, "4000"},
            {ToolCoolant, integer, "1"},
            {ToolToolType, integer, "3"},
            {ToolCuttingFeedrate, real, "0.1"},
            {ToolStepOver, real, "0.5"},
            {ToolStepDown, real, "1"},
            {ToolBottomCutting, flag, "true"},
            {ToolRampDown, real, "800"},
            {ToolHolderName, text, "\"H63\""},
            {ToolHolderDefinition, reals, "[r: 0, 0, 32, 0, 32, 80]"},
            {DatabasesForHolder, texts, "[s: ]"},
            {DatabaseIDsForHolder, integers, "[i: ]"},
            {ToolName, text, "\"T1\""},
            {DatabaseForTool, text, "\"\""},
            {DatabaseIDForTool, integer, "-1"},
            {ToolToolNumber, integer, "7"},
            {ToolHolderThickness, real, "0.5"},
            {FluteDiameter, real, "0"},
            {DrillingToolTipAngle, real, "0"},
            {DrillingToolTipLength, real, "0"},
            {ToolBodyLength, real, "0"},
            {ToolShankDiameter, real, "0"},
        };
        for (const auto& p : parameters)
            DeclareParameter(p.id, p.type, kUnitPlain, p.text, "true", "true", "", 0);
    }
};

inline void RegisterToolDefinitionTestPlan()
{
    static const bool registered = [] {
        return CDatabaseFactory::Instance().Register(
            kTypeToolDefinitionTestPlan, {[]() -> std::unique_ptr<CEntityBase> {
                                              return std::make_unique<CToolDefinitionTestPlan>();
                                          },
                                          0, 0, 9});
    }();
    (void)registered;
}

// A plan of the kind, committed once edit has changed its declared texts.
template <class TEdit> CEntityKey MakeToolDefinitionTestPlan(CEntityDatabase& database, TEdit edit)
{
    RegisterToolDefinitionTestPlan();
    CEntityKey key = kNoEntity;
    database.CreateEntity(static_cast<std::uint32_t>(kTypeToolDefinitionTestPlan), key);
    // Releasing the write reference of the new plan commits it.
    CEntityHolderW<CPlanBase> plan;
    plan.Attach(&database, key);
    edit(*plan);
    return key;
}
