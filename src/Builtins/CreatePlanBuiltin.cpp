// CreatePlan: every plan a macro makes is built by the dialog of its kind,
// used without a window, from the kind's template plan, then queued.
#include "Core/EntityTypeNumbers.h"
#include "Builtins/BuiltinFamilies.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/ValueList.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Core/RegistrySettings.h"
#include "Core/TextUtilities.h"
#include "Macro/BuiltinArguments.h"
#include "Macro/BuiltinFailure.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroExpressionCheck.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "Core/Messages.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EmptyInputs.h"
#include "plans/Framework/ParameterFactory.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
constexpr const char* kDebugSettingsKey = "9\\Settings\\Debug";
constexpr const char* kScreenShotCapture = "EnableAutomatedScreenShotCapture";

// Parameter texts become function bodies: a text that is more than one
// expression could define or end functions of the plan's program, so it is
// reported at the call, naming its parameter, and left out, and the
// parameter keeps the template's text.
StringList CheckedTexts(CMacroRuntimeContext& context, const StringList& names,
                        const StringList& values, StringList& keptNames, const CString& kindText,
                        const char* source, std::int32_t line)
{
    StringList kept;
    for (std::size_t i = 0; i < values.Size(); ++i) {
        const CString& text = values.Elements()[i];
        if (!IsOneMacroExpression(text)) {
            context.Environment().ErrorAt(MessageText(kMsgCreatePlanTextNotOneExpression,
                                                      names.Elements()[i].c_str(), kindText.c_str(),
                                                      text.c_str()),
                                          source, line);
            continue;
        }
        keptNames.Add(names.Elements()[i]);
        kept.Add(text);
    }
    return kept;
}

// The template's inputs the macro left without anything to read: not
// named, or named with no key or an empty collection.
std::vector<CString> EmptyInputsLeft(CEntityDatabase& database, CEntityKey templatePlan,
                                     const StringList& names, const EntityList& inputs,
                                     std::int32_t failedRead)
{
    CEntityHolderR<CPlanBase> plan(&database, templatePlan);
    return EmptyInputNames(
        database, *plan.Get(),
        [&](const CString& name) {
            for (std::size_t i = 0; i < names.Size() && i < inputs.Size(); ++i)
                if (names.Elements()[i] == name &&
                    !InputHoldsNothing(database, inputs.Elements()[i]))
                    return true;
            return false;
        },
        failedRead);
}

// The names of the plan's parameters, or of its inputs.
std::vector<CString> NamesOf(const CPlanBase& plan, bool inputs)
{
    std::vector<CString> known;
    const CParameterFactory& factory = *CParameterFactory::Instance();
    if (inputs)
        for (const CPlanIORecord& input : plan.Inputs())
            known.push_back(factory.GetName(static_cast<std::int32_t>(input.parameterId)));
    else
        for (const auto& [id, definition] : plan.Definitions())
            known.push_back(factory.GetName(id));
    return known;
}

// The label the macro gives the plan as a plain quoted text, as a job's
// helpers do; empty where it gives none or an expression.
CString GivenLabel(const StringList& names, const StringList& texts)
{
    for (std::size_t i = 0; i < names.Size() && i < texts.Size(); ++i) {
        const CString& text = texts.Elements()[i];
        if (names.Elements()[i] == "DefaultEntityLabel" && text.size() > 2 && text.front() == '"' &&
            text.back() == '"' && text.find('"', 1) == text.size() - 1)
            return text.substr(1, text.size() - 2);
    }
    return {};
}

struct SUnknownNameMessages
{
    int nearMessage, noneNearMessage;
    int labelledNear, labelledNoneNear;
};
constexpr SUnknownNameMessages kUnknownParameter = {
    kMsgCreatePlanUnknownParameter, kMsgCreatePlanUnknownParameterNoneNear,
    kMsgCreatePlanLabelledUnknownParameter, kMsgCreatePlanLabelledUnknownParameterNoneNear};
constexpr SUnknownNameMessages kUnknownInput = {
    kMsgCreatePlanUnknownInput, kMsgCreatePlanUnknownInputNoneNear,
    kMsgCreatePlanLabelledUnknownInput, kMsgCreatePlanLabelledUnknownInputNoneNear};

// A name the kind has no parameter or input of would otherwise leave its
// parameter at the template's text, or its input empty, without a word:
// each is told, with the name the user most likely meant, by the plan's
// label where the macro gives one.
void WarnUnknownNames(CMacroRuntimeContext& context, const std::vector<CString>& known,
                      const StringList& names, const SUnknownNameMessages& messages,
                      const CString& kindText, const CString& label, const char* source,
                      std::int32_t line)
{
    for (const CString& name : names.Elements()) {
        if (std::find(known.begin(), known.end(), name) != known.end())
            continue;
        const CString nearest = NearestName(name, known);
        CString text;
        if (label.empty())
            text = nearest.empty()
                       ? MessageText(messages.noneNearMessage, kindText.c_str(), name.c_str())
                       : MessageText(messages.nearMessage, kindText.c_str(), name.c_str(),
                                     nearest.c_str());
        else
            text = nearest.empty() ? MessageText(messages.labelledNoneNear, label.c_str(),
                                                 kindText.c_str(), name.c_str())
                                   : MessageText(messages.labelledNear, label.c_str(),
                                                 kindText.c_str(), name.c_str(), nearest.c_str());
        context.Environment().WarningAt(text, source, line);
    }
}

void CreatePlan(CMacroRuntimeContext& context, MList* result)
{
    // Read first: evaluating anything else may make calls of its own. What
    // it reports, warnings and errors alike, is placed at the user's line
    // where an included helper made the call: the helper's line is not the
    // one to change.
    const char* const user = context.UserCallSiteName();
    const char* const source = user ? user : context.CallSiteName();
    const std::int32_t line = user ? context.UserCallSiteLine() : context.CallSiteLine();
    const std::int32_t kind = context.GetIntArgument(0);
    const auto& inputNames = ListArgument<StringList>(context, 1);
    const auto& inputs = ListArgument<EntityList>(context, 2);
    const auto& parameterNames = ListArgument<StringList>(context, 3);
    const auto& parameterValues = ListArgument<StringList>(context, 4);
    const bool displayDialog = context.GetBoolArgument(5);
    CEntityDatabase* database = context.Database();
    if (!database)
        ThrowBuiltinFailureAtUserCall(source, line, kMsgCreatePlanNoDatabase);
    const std::int32_t category = GetEntityCategory(kind);
    const CString kindText = EntityKindText(kind);
    if (!IsPlanCategory(category)) {
        if (!CDatabaseFactory::Instance().Find(kind))
            ThrowBuiltinFailureAtUserCall(source, line, kMsgCreatePlanNoType, kind);
        ThrowBuiltinFailureAtUserCall(source, line, kMsgCreatePlanNotPlanKind, kindText.c_str());
    }
    if (inputs.Size() != inputNames.Size())
        ThrowBuiltinFailureAtUserCall(source, line, kMsgCreatePlanInputsUnpaired,
                                      static_cast<int>(inputNames.Size()),
                                      static_cast<int>(inputs.Size()));
    if (parameterValues.Size() != parameterNames.Size())
        ThrowBuiltinFailureAtUserCall(source, line, kMsgCreatePlanParametersUnpaired,
                                      static_cast<int>(parameterNames.Size()),
                                      static_cast<int>(parameterValues.Size()));
    StringList names(parameterNames.IsSorted());
    const StringList texts =
        CheckedTexts(context, parameterNames, parameterValues, names, kindText, source, line);

    // The template, never a default a user saved: a macro's plans must not
    // depend on who runs it.
    const CEntityKey templatePlan = database->GetDefaultPlan(kind);
    const std::vector<CString> parameters =
        NamesOf(*CEntityHolderR<CPlanBase>(database, templatePlan).Get(), false);
    const CString label = GivenLabel(parameterNames, parameterValues);
    WarnUnknownNames(context, parameters, parameterNames, kUnknownParameter, kindText, label,
                     source, line);
    // A name given again, as a list of a job's helper extended with a name it
    // already holds, keeps its first text: the later one would be lost unseen.
    const std::vector<CString>& given = parameterNames.Elements();
    const std::vector<CString>& givenTexts = parameterValues.Elements();
    for (std::size_t i = 0; i < given.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (given[j] == given[i]) {
                context.Environment().WarningAt(
                    MessageText(kMsgCreatePlanParameterTwice, given[i].c_str(), kindText.c_str(),
                                givenTexts[j].c_str(), givenTexts[i].c_str()),
                    source, line);
                break;
            }
    const bool mayBecomeDefault =
        displayDialog ||
        CRegistrySettings::Instance().ReadInt(kDebugSettingsKey, kScreenShotCapture, 0) != 0;
    CEntityKey key = kNoEntity;
    try {
        const std::unique_ptr<CPlanBaseDlg> dialog =
            CPlanDlgFactory::Instance()->Create(database, templatePlan);
        if (!dialog)
            ThrowBuiltinFailureAtUserCall(source, line, kMsgCreatePlanNoDialog, kindText.c_str());
        // The inputs are the dialog's plan's, which the names are matched to.
        WarnUnknownNames(context, NamesOf(dialog->GetPlan(), true), inputNames, kUnknownInput,
                         kindText, label, source, line);
        dialog->SetInputs(inputNames, inputs);
        dialog->SetParameterValues(names, texts);
        dialog->BuildPlan(key, true, mayBecomeDefault);
        if (key == kNoEntity)
            ThrowBuiltinFailureAtUserCall(source, line, kMsgCreatePlanNotBuilt, kindText.c_str());
        database->GetPlanScheduler().SubmitPlan(key);
    } catch (const CExceptionSourceLocation& failure) {
        // The dialog and the queue read inputs as the plan is made and
        // queued: a record missing where one is read is an input the macro
        // left empty, told as a plan run tells it, at the macro's place.
        if (failure.MessageId() != kMsgRecordNotOfExpectedType)
            throw;
        ThrowBuiltinFailureAtUserCall(
            source, line, kMsgCreatePlanFailed, kindText.c_str(),
            RecordMissingText(EmptyInputsLeft(*database, templatePlan, inputNames, inputs,
                                              failure.ReadParameter()))
                .c_str());
    }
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
