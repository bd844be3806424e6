#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "Macro/MacroType.h"
#include "Platform/CString.h"

class CMacroEnvironment;
class EntityArchive;

// Unit kinds of a plan parameter.
inline constexpr std::int32_t kUnitPlain = 0;
inline constexpr std::int32_t kUnitDistance = 1;  // millimetres, shown in the length unit
inline constexpr std::int32_t kUnitAngle = 2;     // degrees
inline constexpr std::int32_t kUnitFileText = 3;  // file and folder names, extensions

// The parameter whose default names the user variables themselves, so its
// text keeps its "sv(n)" references.
inline constexpr std::int32_t kProjectUserVariablesName = 7707;

// One declared plan parameter: its id, macro type, the three expressions the
// plan's evaluator compiles into macro functions named after the parameter,
// its help text and unit kind. A plain value; the plan owns its definitions.
class CParameterDefinition
{
public:
    static constexpr std::uint32_t kRecordVersion = 2;

    CMacroType Type() const { return {typeFlags, baseType}; }
    CString TypeText() const;

    // Built anew on every call. A definition whose id has no registered
    // name gives functions named by their fixed parts alone.
    CString GetName() const;
    CString GetValidateName() const;  // name + "_Validate"
    CString GetEnabledName() const;   // name + "_Enabled"
    CString GetOwnRangeName() const;  // name + "_OwnRange"

    // The parts of the check, an "and" of parts, that bound the value by
    // itself alone (a radius of at least 0, an angle within 0 and 90) and
    // call no other parameter, joined again by "&&": the whole check where
    // every part does, empty where none does or the check is not such an
    // "and".
    CString OwnRangeText() const;

    CString MakeDeclaration() const;  // "T N();"
    CString MakeValueFunction(const CString& expression) const;
    CString MakeValidateFunction() const;
    CString MakeEnabledFunction() const;
    CString MakeEnabledFunctionFor(const CString& expression) const;

    // Each answers the success of its last compilation. A text that is not
    // one expression is never pasted into source: it counts as failed.
    bool CompileDeclaration(CMacroEnvironment& environment) const;
    // The value function of the prepared default, then the validator, then
    // the enabled function, each only when the one before compiled; and a
    // function of the check's own range where that is only a part of it.
    bool CompileFunctions(CMacroEnvironment& environment) const;
    // The function of the check's own range, where that is only a part of
    // the check; true where there is none to compile.
    bool CompileOwnRange(CMacroEnvironment& environment) const;
    // Compiles the value function again from a new expression; the validator
    // and enabled function stay. A rejected text leaves the function as it was.
    bool ReplaceExpression(CMacroEnvironment& environment, const CString& expression) const;
    // Brings functions compiled from the three texts given up to this
    // definition's texts, compiling again only those whose text differs;
    // false when one of them does not compile.
    bool CompileChangedFunctions(CMacroEnvironment& environment, const CString& compiledValue,
                                 const CString& compiledValidation,
                                 const CString& compiledEnabled) const;
    // The expression as it is compiled: user variables substituted, except
    // in the parameter that names them.
    CString PrepareExpression(CMacroEnvironment& environment, const CString& expression) const;

    // The definition record; the flag is not stored and reads as 0.
    static void Write(EntityArchive& archive, const CParameterDefinition& definition);
    static void Read(EntityArchive& archive, CParameterDefinition& definition);

    std::int32_t id = 0;
    std::uint32_t typeFlags = 0;  // MACRO_FLAG_CONST, _SINGLET, _SORTED, _REFERENCE
    std::uint32_t baseType = 0;   // MACRO_TYPE_VOID to MACRO_TYPE_POINT
    CString defaultText;
    CString validationText;  // "%1" already replaced by the parameter's call
    CString enabledText;
    CString helpText;
    // 0 ordinary; 1 or 2: a plan dialog takes the text of the stored defaults
    // plan of the kind; 2 also keeps it out of plans written as macro source.
    std::int32_t flag = 0;
    std::int32_t unitKind = kUnitPlain;
};

using CPlanParameterDefinition = CParameterDefinition;

// The names a text calls (a name, then "("), in the order they stand, each
// as often as it is called.
std::vector<std::string_view> NamesCalledIn(std::string_view text);

// Replaces every whole-word reference "sv(n)" to a user variable of the
// environment by the variable's value, in parentheses, pass after pass while
// a pass replaces something. References that do not settle in ten passes
// (variables naming each other) log message 1071 and empty the text.
void SubstituteUserVariables(CMacroEnvironment& environment, CString& text);
