#include "plans/Framework/PlanParameterDefinition.h"

#include <limits>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroExpressionCheck.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/ParameterFactory.h"

namespace {
constexpr std::uint32_t kRecordVersionWithoutHelp = 1;

// Passes over the user variables before references that still change count
// as variables that name each other.
constexpr int kMaxSubstitutionPasses = 10;
// Variables whose values each name others several times grow a text
// exponentially over the passes; past this it counts as unresolvable.
constexpr std::size_t kMaxSubstitutedLength = 1 << 16;  // bytes

bool IsAsciiAlnum(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool StandsAlone(const CString& text, std::size_t at, std::size_t length)
{
    if (at > 0 && IsAsciiAlnum(text[at - 1]))
        return false;
    const std::size_t after = at + length;
    return after >= text.size() || !IsAsciiAlnum(text[after]);
}

enum class ESubstitution
{
    Unchanged,
    Replaced,
    Failed
};

// Replaces the leading whole-word occurrences of one reference; stops at the
// first occurrence that is part of a longer word.
ESubstitution ReplaceReference(CString& text, const CString& reference, const CString& value)
{
    ESubstitution result = ESubstitution::Unchanged;
    const CString replacement = "(" + value + ")";
    // A value that names itself would be found again at once, without end.
    const std::size_t inside = replacement.find(reference);
    const bool namesItself =
        inside != CString::npos && StandsAlone(replacement, inside, reference.size());
    for (;;) {
        const std::size_t at = text.find(reference);
        if (at == CString::npos || !StandsAlone(text, at, reference.size()))
            return result;
        if (namesItself)
            return ESubstitution::Failed;
        text.replace(at, reference.size(), replacement);
        result = ESubstitution::Replaced;
        if (text.size() > kMaxSubstitutedLength)
            return ESubstitution::Failed;
    }
}

void LogError(const CMacroEnvironment& environment, const CString& text)
{
    CLogFilePtr(kLogError, environment.Database()).AppendString(text);
}
}  // namespace

CString CParameterDefinition::TypeText() const
{
    return GetTypeSourceText(Type());
}

CString CParameterDefinition::GetName() const
{
    return CParameterFactory::Instance()->GetName(id);
}

CString CParameterDefinition::GetValidateName() const
{
    return GetName() + "_Validate";
}

CString CParameterDefinition::GetEnabledName() const
{
    return GetName() + "_Enabled";
}

CString CParameterDefinition::MakeDeclaration() const
{
    return TypeText() + " " + GetName() + "();";
}

CString CParameterDefinition::MakeValueFunction(const CString& expression) const
{
    return TypeText() + " " + GetName() + "() { return " + expression + "; }";
}

CString CParameterDefinition::MakeValidateFunction() const
{
    return "bool " + GetValidateName() + "() { return " + validationText + "; }";
}

CString CParameterDefinition::MakeEnabledFunction() const
{
    return MakeEnabledFunctionFor(enabledText);
}

CString CParameterDefinition::MakeEnabledFunctionFor(const CString& expression) const
{
    return "bool " + GetEnabledName() + "() { return " + expression + "; }";
}

bool CParameterDefinition::CompileDeclaration(CMacroEnvironment& environment) const
{
    return environment.CompileString(MakeDeclaration(), GetName());
}

bool CParameterDefinition::CompileFunctions(CMacroEnvironment& environment) const
{
    const CString expression = PrepareExpression(environment, defaultText);
    if (!IsOneMacroExpression(expression) ||
        !environment.CompileString(MakeValueFunction(expression), GetName()))
        return false;
    if (!IsOneMacroExpression(validationText) ||
        !environment.CompileString(MakeValidateFunction(), GetValidateName()))
        return false;
    return IsOneMacroExpression(enabledText) &&
           environment.CompileString(MakeEnabledFunction(), GetEnabledName());
}

bool CParameterDefinition::ReplaceExpression(CMacroEnvironment& environment,
                                             const CString& expression) const
{
    const CString prepared = PrepareExpression(environment, expression);
    if (!IsOneMacroExpression(prepared))
        return false;
    environment.RemoveFunction(GetName());
    return CompileDeclaration(environment) &&
           environment.CompileString(MakeValueFunction(prepared), GetName());
}

bool CParameterDefinition::CompileChangedFunctions(CMacroEnvironment& environment,
                                                   const CString& compiledValue,
                                                   const CString& compiledValidation,
                                                   const CString& compiledEnabled) const
{
    if (defaultText != compiledValue && !ReplaceExpression(environment, defaultText))
        return false;
    if (validationText != compiledValidation) {
        environment.RemoveFunction(GetValidateName());
        if (!IsOneMacroExpression(validationText) ||
            !environment.CompileString(MakeValidateFunction(), GetValidateName()))
            return false;
    }
    if (enabledText != compiledEnabled) {
        environment.RemoveFunction(GetEnabledName());
        if (!IsOneMacroExpression(enabledText) ||
            !environment.CompileString(MakeEnabledFunction(), GetEnabledName()))
            return false;
    }
    return true;
}

CString CParameterDefinition::PrepareExpression(CMacroEnvironment& environment,
                                                const CString& expression) const
{
    CString prepared = expression;
    if (id != kProjectUserVariablesName)
        SubstituteUserVariables(environment, prepared);
    return prepared;
}

void CParameterDefinition::Write(EntityArchive& archive, const CParameterDefinition& definition)
{
    archive.WriteUInt32(kRecordVersion);
    archive.WriteValue(static_cast<std::uint64_t>(static_cast<std::uint32_t>(definition.id)));
    archive.WriteUInt32(definition.typeFlags).WriteUInt32(definition.baseType);
    archive.WriteString(definition.defaultText)
        .WriteString(definition.validationText)
        .WriteString(definition.enabledText);
    archive.WriteValue(definition.unitKind);
    archive.WriteString(definition.helpText);
}

void CParameterDefinition::Read(EntityArchive& archive, CParameterDefinition& definition)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version != kRecordVersion && version != kRecordVersionWithoutHelp)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    std::uint32_t id = 0;
    if (archive.UsesLongCounts())
        archive.ReadCount32(id);
    else
        archive.ReadUInt32(id);
    definition.id = static_cast<std::int32_t>(id);
    archive.ReadUInt32(definition.typeFlags).ReadUInt32(definition.baseType);
    archive.ReadString(definition.defaultText)
        .ReadString(definition.validationText)
        .ReadString(definition.enabledText);
    archive.ReadValue(definition.unitKind);
    definition.helpText.clear();
    if (version == kRecordVersion)
        archive.ReadString(definition.helpText);
    definition.flag = 0;
}

void SubstituteUserVariables(CMacroEnvironment& environment, CString& text)
{
    const auto& variables = environment.UserVariables();
    if (text.empty() || variables.empty())
        return;
    for (int pass = 0; pass < kMaxSubstitutionPasses; ++pass) {
        bool replaced = false;
        for (const auto& [number, value] : variables) {
            const CString reference =
                MessageText(kMsgUserVariableReference, static_cast<int>(number));
            if (text.empty() || reference.empty() || value.empty() ||
                text.size() < reference.size())
                continue;
            if (!IsOneMacroExpression(value)) {
                const std::size_t at = text.find(reference);
                if (at != CString::npos && StandsAlone(text, at, reference.size()))
                    LogError(environment, MessageText(kMsgUserVariableNotExpression,
                                                      static_cast<int>(number), text.c_str()));
                continue;
            }
            const ESubstitution result = ReplaceReference(text, reference, value);
            if (result == ESubstitution::Failed) {
                pass = kMaxSubstitutionPasses;
                replaced = true;
                break;
            }
            replaced = replaced || result == ESubstitution::Replaced;
        }
        if (!replaced)
            return;
    }
    LogError(environment, MessageText(kMsgUserVariablesUnresolved));
    text.clear();
}
