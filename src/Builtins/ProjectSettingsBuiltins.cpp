// The project settings built-ins: the settings of the run's database, read
// whole under the database's lock so that a Project Settings plan applied on
// its own thread meanwhile is seen either before or after, never half done.
#include "Core/EntityTypeNumbers.h"
#include "Builtins/BuiltinFamilies.h"

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/Paths.h"
#include "Core/ValueList.h"
#include "Database/EntityDatabase.h"
#include "Macro/SystemFunctionTable.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"
#include "plans/Framework/FrameworkMessages.h"

namespace {
// The lists a new Project Settings plan offers: at least this many variables.
constexpr std::size_t kOfferedUserVariables = 25;
constexpr const char* kMissingValue = "0.0";

CEntityDatabase& RunDatabase(const CMacroRuntimeContext& context)
{
    if (!context.Database())
        ThrowMacroRuntimeException(nullptr, 0);
    return *context.Database();
}

CProjectSettings Settings(const CMacroRuntimeContext& context)
{
    return RunDatabase(context).GetProjectSettings();
}

template <CString CProjectSettings::*Field>
void TextSetting(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<StringList>(result, Settings(context).*Field);
}

template <double CProjectSettings::*Field>
void RealSetting(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<RealList>(result, Settings(context).*Field);
}

void GetProjectNextTapeNumber(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<IntList>(result, RunDatabase(context).GetNextTapeNumber());
}

void GetProjectNextToolsheetNumber(CMacroRuntimeContext& context, MList* result)
{
    const std::uint32_t made = RunDatabase(context).GetPlanCount(kTypeToolsheetPlan);
    SetSingleValue<IntList>(result, static_cast<std::int32_t>(made + 1));
}

StringList& EmptiedStringList(MList* result)
{
    auto* list = dynamic_cast<StringList*>(result);
    if (!list)
        ThrowMacroRuntimeException(nullptr, 0);
    list->Clear();
    return *list;
}

CString VariableName(std::int64_t number)
{
    return MessageText(kMsgUserVariableReference, static_cast<int>(number));
}

// One text per variable in number order, then the padding text of each
// number after the last up to the offered count.
template <class TText, class TPad>
void UserVariableTexts(CMacroRuntimeContext& context, MList* result, TText text, TPad pad)
{
    const CProjectSettings::UserVariables variables = Settings(context).userVariables;
    StringList& list = EmptiedStringList(result);
    for (const auto& [number, entry] : variables)
        list.Add(text(number, entry));
    for (std::size_t k = variables.size() + 1; k <= kOfferedUserVariables; ++k)
        list.Add(pad(static_cast<std::int64_t>(k)));
}

void UserVariablesName(CMacroRuntimeContext& context, MList* result)
{
    UserVariableTexts(
        context, result, [](std::int64_t number, const auto&) { return VariableName(number); },
        [](std::int64_t number) { return VariableName(number); });
}

void UserVariablesValue(CMacroRuntimeContext& context, MList* result)
{
    UserVariableTexts(
        context, result, [](std::int64_t, const auto& entry) { return entry.first; },
        [](std::int64_t) { return CString(kMissingValue); });
}

void UserVariablesComment(CMacroRuntimeContext& context, MList* result)
{
    UserVariableTexts(
        context, result, [](std::int64_t, const auto& entry) { return entry.second; },
        [](std::int64_t) { return CString(); });
}

void GetDatabaseName(CMacroRuntimeContext& context, MList* result)
{
    SetSingleValue<StringList>(result, RunDatabase(context).GetDatabaseName());
}

// The host program's folder, whatever the project.
void GetExecutablePath(CMacroRuntimeContext&, MList* result)
{
    SetSingleValue<StringList>(result, GetExecutableFolder());
}

const SSystemFunctionBinding kProjectSettingsBuiltins[] = {
    {"GetProjectDirectory", TextSetting<&CProjectSettings::projectDirectory>, nullptr},
    {"GetProjectPrefix", TextSetting<&CProjectSettings::prefix>, nullptr},
    {"GetProjectEngineer", TextSetting<&CProjectSettings::engineer>, nullptr},
    {"GetProjectTapeDirectory", TextSetting<&CProjectSettings::tapeDirectory>, nullptr},
    {"GetProjectToolsheetDirectory", TextSetting<&CProjectSettings::toolsheetDirectory>, nullptr},
    {"GetProjectNextTapeNumber", GetProjectNextTapeNumber, nullptr},
    {"GetProjectNextToolsheetNumber", GetProjectNextToolsheetNumber, nullptr},
    {"SG", RealSetting<&CProjectSettings::sparkGap>, nullptr},
    {"sg", RealSetting<&CProjectSettings::sparkGap>, nullptr},
    {"SparkGap", RealSetting<&CProjectSettings::sparkGap>, nullptr},
    {"UserVariablesName", UserVariablesName, nullptr},
    {"UserVariablesValue", UserVariablesValue, nullptr},
    {"UserVariablesComment", UserVariablesComment, nullptr},
    {"GetProjectComment", TextSetting<&CProjectSettings::comments>, nullptr},
    {"GetProjectDefaultsProfileName", TextSetting<&CProjectSettings::defaultsProfileName>, nullptr},
    {"GetProjectToolDatabase", TextSetting<&CProjectSettings::toolDatabase>, nullptr},
    {"GetProjectMaterial", TextSetting<&CProjectSettings::material>, nullptr},
    {"GetProjectMaterialCuttingSpeed", RealSetting<&CProjectSettings::materialCuttingSpeed>,
     nullptr},
    {"GetDatabaseName", GetDatabaseName, nullptr},
    {"GetExecutablePath", GetExecutablePath, nullptr},
};
}  // namespace

std::span<const SSystemFunctionBinding> ProjectSettingsBuiltinBindings()
{
    return kProjectSettingsBuiltins;
}
