/*
 * Builds the source of a parameter's macro functions from its three texts and has the environment
 * compile them. A value text first goes through PrepareExpression, which puts user variables in
 * place of their references; the validator and enabled texts are pasted as written.
 * CompileFunctions makes the whole set, while ReplaceExpression and CompileChangedFunctions remove
 * a compiled function before they make its successor. The text scanners near the top pick out the
 * parts of a check that concern the parameter alone. Write and Read store a definition as a
 * versioned record.
 */
#include "plans/Framework/PlanParameterDefinition.h"

#include <limits>
#include <set>
#include <string_view>
#include <vector>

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

// Compares with the ASCII ranges directly, so the locale has no say and the bytes of a multi-byte
// character count as neither letter nor digit.
bool IsAsciiAlnum(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The parts of an "and" at the top level of the text: the whole text as its
// one part where an "or" or a choice stands among them.
std::vector<std::string_view> TopLevelParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    // Operators count only at depth 0 and outside quotes. In "(A() || B()) && C() > 0" the "||"
    // sits at depth 1, so the text splits into "(A() || B())" and "C() > 0".
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char ch = text[k];
        const bool doubled = k + 1 < text.size() && text[k + 1] == ch;
        if (quoted) {
            // Steps over the escaped character, so that an escaped quote does not end the string.
            if (ch == '\\')
                ++k;
            else if (ch == '"')
                quoted = false;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == '(' || ch == '[') {
            ++depth;
        } else if (ch == ')' || ch == ']') {
            --depth;
        } else if (depth == 0 && (ch == '?' || (ch == '|' && doubled))) {
            // Parts found so far are dropped. "&&" binds tighter than "||" and "?", so in "a && b
            // || c" neither a nor b has to hold for the whole to be true.
            return {text};
        } else if (depth == 0 && ch == '&' && doubled) {
            parts.push_back(Trimmed(text.substr(start, k - start)));
            // The next part begins after both characters; the extra step keeps the second "&" from
            // being read as the first of another pair.
            start = k + 2;
            ++k;
        }
    }
    parts.push_back(Trimmed(text.substr(start)));
    return parts;
}

// The part calls the parameter it checks and no other registered one.
bool BoundsItselfAlone(std::string_view part, std::string_view self)
{
    // Built once, at the first call, and made of views: the text of the registered names must stay
    // in place as long as the set does.
    static const std::set<std::string_view> parameters = [] {
        std::set<std::string_view> names;
        for (const SParameterName& row : ParameterNameRows())
            names.insert(row.name);
        return names;
    }();
    bool callsSelf = false;
    for (const std::string_view name : NamesCalledIn(part)) {
        if (name == self)
            callsSelf = true;
        else if (parameters.contains(name))
            return false;
    }
    // A part that calls nothing, such as "1 < 2", ends here with false, as it bounds no value.
    return callsSelf;
}

// Looks only at the two neighbouring characters: "sv(1)" stands alone in "2*sv(1)+3" but not in
// "xsv(1)". The start and the end of the text count as borders.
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
    // The parentheses keep the value one operand: with the value "1+2", "2*sv(1)" becomes
    // "2*(1+2)" and not "2*1+2".
    const CString replacement = "(" + value + ")";
    // A value that names itself would be found again at once, without end.
    const std::size_t inside = replacement.find(reference);
    const bool namesItself =
        inside != CString::npos && StandsAlone(replacement, inside, reference.size());
    for (;;) {
        const std::size_t at = text.find(reference);
        if (at == CString::npos || !StandsAlone(text, at, reference.size()))
            return result;
        // Fails only once the reference is found, so a variable that names itself does not spoil a
        // text that never uses it.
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

// The views point into the given text, which must outlive them. "Max (A(), 3)" gives "Max" and
// "A": blanks before the parenthesis are allowed, and 3 is followed by none. Quotes have no
// meaning here, so a name before "(" inside a string is listed too.
std::vector<std::string_view> NamesCalledIn(std::string_view text)
{
    const auto isNameChar = [](char ch) { return IsAsciiAlnum(ch) || ch == '_'; };
    std::vector<std::string_view> names;
    for (std::size_t k = 0; k < text.size();) {
        if (!isNameChar(text[k])) {
            ++k;
            continue;
        }
        const std::size_t start = k;
        while (k < text.size() && isNameChar(text[k]))
            ++k;
        std::size_t next = k;
        while (next < text.size() && text[next] == ' ')
            ++next;
        if (next < text.size() && text[next] == '(')
            names.push_back(text.substr(start, k - start));
    }
    return names;
}

CString CParameterDefinition::GetOwnRangeName() const
{
    return GetName() + "_OwnRange";
}

CString CParameterDefinition::OwnRangeText() const
{
    // For a parameter R with the check "R() >= 0 && R() <= M()", where M is registered too, only
    // "R() >= 0" is kept.
    const CString name = GetName();
    const std::string_view self(name.c_str(), name.size());
    const std::vector<std::string_view> parts =
        TopLevelParts(std::string_view(validationText.c_str(), validationText.size()));
    CString own;
    std::size_t count = 0;
    for (const std::string_view part : parts) {
        if (!BoundsItselfAlone(part, self))
            continue;
        if (count++ > 0)
            own += " && ";
        own += CString(part.data(), part.size());
    }
    // Gives back the text itself when every part was kept, because CompileOwnRange compares it
    // with validationText. Joined again, "R()>0&&R()<9" would come out with blanks around "&&" and
    // look like a different check.
    return count == parts.size() ? validationText : own;
}

CString CParameterDefinition::MakeDeclaration() const
{
    return TypeText() + " " + GetName() + "();";
}

// Pastes the expression in without a look at it; the callers in this class have
// IsOneMacroExpression accept it first.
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
    // The text is checked after the substitution, since that is what gets compiled and since
    // unresolved variables leave it empty.
    const CString expression = PrepareExpression(environment, defaultText);
    if (!IsOneMacroExpression(expression) ||
        !environment.CompileString(MakeValueFunction(expression), GetName()))
        return false;
    if (!IsOneMacroExpression(validationText) ||
        !environment.CompileString(MakeValidateFunction(), GetValidateName()) ||
        !CompileOwnRange(environment))
        return false;
    return IsOneMacroExpression(enabledText) &&
           environment.CompileString(MakeEnabledFunction(), GetEnabledName());
}

// Does not check the text itself: both callers have IsOneMacroExpression accept the whole
// validation text first. A parameter without this function therefore either has no range of its
// own or has one equal to its validator.
bool CParameterDefinition::CompileOwnRange(CMacroEnvironment& environment) const
{
    const CString own = OwnRangeText();
    return own.empty() || own == validationText ||
           environment.CompileString("bool " + GetOwnRangeName() + "() { return " + own + "; }",
                                     GetOwnRangeName());
}

bool CParameterDefinition::ReplaceExpression(CMacroEnvironment& environment,
                                             const CString& expression) const
{
    // Preparing and checking come before the removal, as nothing here puts the old function back
    // afterwards. The declaration goes with the function, so it is compiled again ahead of the new
    // body.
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
    // The texts are compared as written, before substitution, so a new value of a user variable
    // does not by itself cause a compilation here. The first failure returns at once and leaves
    // the later functions untouched.
    if (defaultText != compiledValue && !ReplaceExpression(environment, defaultText))
        return false;
    if (validationText != compiledValidation) {
        // The own-range function goes as well, even if the new check needs none; otherwise the
        // bounds of the old check would stay callable.
        environment.RemoveFunction(GetValidateName());
        environment.RemoveFunction(GetOwnRangeName());
        if (!IsOneMacroExpression(validationText) ||
            !environment.CompileString(MakeValidateFunction(), GetValidateName()) ||
            !CompileOwnRange(environment))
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
    // Read takes the fields in this same order, so a change of order or a new field needs a new
    // version number and a branch there.
    archive.WriteUInt32(kRecordVersion);
    // The cast through 32 bits stops sign extension: an id of -1 is written as 0xFFFFFFFF, not as
    // 64 set bits, and Read turns it back into -1.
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
    // Exactly two versions are accepted; any other number, 0 included, throws before the
    // definition is touched.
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
    // Cleared first because the caller may pass a definition already in use, and a version 1
    // record brings no help text to overwrite the old one.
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
    // Values may name other variables, hence the passes. With 1 = "sv(2)+1" and 2 = "5", visited
    // in that order, "sv(1)*2" becomes "((5)+1)*2" in the first pass, and the second finds nothing
    // and returns. A text still changing in the tenth pass counts as unresolved.
    for (int pass = 0; pass < kMaxSubstitutionPasses; ++pass) {
        bool replaced = false;
        for (const auto& [number, value] : variables) {
            const CString reference =
                MessageText(kMsgUserVariableReference, static_cast<int>(number));
            // An empty reference must be skipped, as a search for it succeeds at the start of
            // every text. An empty value leaves its reference standing.
            if (text.empty() || reference.empty() || value.empty() ||
                text.size() < reference.size())
                continue;
            // Such a value is never pasted in; its reference stays in the text, and the error is
            // logged only when the text uses it.
            if (!IsOneMacroExpression(value)) {
                const std::size_t at = text.find(reference);
                if (at != CString::npos && StandsAlone(text, at, reference.size()))
                    LogError(environment, MessageText(kMsgUserVariableNotExpression,
                                                      static_cast<int>(number), text.c_str()));
                continue;
            }
            const ESubstitution result = ReplaceReference(text, reference, value);
            if (result == ESubstitution::Failed) {
                // Ends both loops: the count is past its limit, and the set flag keeps the test
                // below from returning as if the text had settled.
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
    // Emptied so that the caller does not go on with a half-substituted text.
    text.clear();
}
