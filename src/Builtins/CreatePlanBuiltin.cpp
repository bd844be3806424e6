// CreatePlan: every plan a macro makes is built by the dialog of its kind,
// used without a window, from the kind's template plan, then queued.
#include "Builtins/BuiltinFamilies.h"

#include <cstdint>
#include <memory>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/ValueList.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Core/RegistrySettings.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroExpressionCheck.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
constexpr std::int32_t kTypeProjectSettingsPlan = 5201;
constexpr const char* kDebugSettingsKey = "9\\Settings\\Debug";
constexpr const char* kScreenShotCapture = "EnableAutomatedScreenShotCapture";

bool IsPlanCategory(std::int32_t category)
{
    return (category >= 5 && category <= 9) || category == 11;
}

// Parameter texts become function bodies: a text that is more than one
// expression could define or end functions of the plan's program, so it is
// reported and left out, and the parameter keeps the template's text.
StringList CheckedTexts(CMacroRuntimeContext& context, const StringList& names,
                        const StringList& values, StringList& keptNames)
{
    StringList kept;
    for (std::size_t i = 0; i < values.Size(); ++i) {
        const CString& text = values.Elements()[i];
        if (!IsOneMacroExpression(text)) {
            context.Environment().Error(MessageText(kMsgCodeNotOneExpression, text.c_str()));
            continue;
        }
        keptNames.Add(names.Elements()[i]);
        kept.Add(text);
    }
    return kept;
}

void CreatePlan(CMacroRuntimeContext& context, MList* result)
{
    const std::int32_t kind = context.GetIntArgument(0);
    const auto& inputNames = ListArgument<StringList>(context, 1);
    const auto& inputs = ListArgument<EntityList>(context, 2);
    const auto& parameterNames = ListArgument<StringList>(context, 3);
    const auto& parameterValues = ListArgument<StringList>(context, 4);
    const bool displayDialog = context.GetBoolArgument(5);
    CEntityDatabase* database = context.Database();
    if (!database || !IsPlanCategory(GetEntityCategory(kind)))
        ThrowMacroRuntimeException(nullptr, 0);
    if (inputs.Size() != inputNames.Size() || parameterValues.Size() != parameterNames.Size())
        ThrowMacroRuntimeException(nullptr, 0);
    StringList names(parameterNames.IsSorted());
    const StringList texts = CheckedTexts(context, parameterNames, parameterValues, names);

    // The template, never a default a user saved: a macro's plans must not
    // depend on who runs it.
    const CEntityKey templatePlan = database->GetDefaultPlan(kind);
    const std::unique_ptr<CPlanBaseDlg> dialog =
        CPlanDlgFactory::Instance()->Create(database, templatePlan);
    if (!dialog)
        ThrowMacroRuntimeException(nullptr, 0);
    dialog->SetInputs(inputNames, inputs);
    dialog->SetParameterValues(names, texts);
    const bool mayBecomeDefault =
        displayDialog ||
        CRegistrySettings::Instance().ReadInt(kDebugSettingsKey, kScreenShotCapture, 0) != 0;
    CEntityKey key = kNoEntity;
    dialog->BuildPlan(key, true, mayBecomeDefault);
    if (key == kNoEntity)
        ThrowMacroRuntimeException(nullptr, 0);

    database->GetPlanScheduler().SubmitPlan(key);
    database->RaisePlanCount(database->GetEntityStore().GetEntityType(key));
    if (kind == kTypeProjectSettingsPlan)
        database->StartSingleExecutioner(key);
    SetSingleValue<EntityList>(result, key);
}

const SSystemFunctionBinding kCreatePlan[] = {
    {"CreatePlan", CreatePlan, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> CreatePlanBuiltinBindings()
{
    return kCreatePlan;
}
