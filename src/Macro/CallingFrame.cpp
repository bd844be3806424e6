// The calling frame of the built-ins: argument access, validation reports,
// code execution and the numeric wrappers.
#include "Macro/CallingFrame.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "Core/MathConstants.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Macro/BuiltinMessages.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroExpressionCheck.h"
#include "Macro/MacroValues.h"
#include "Macro/RuntimeContext.h"

namespace {
constexpr const char* kValidationFunction = "DDV_Fail";
constexpr const char* kTemporaryFunction = "__Temp";

CString ValidationValueText(double value)
{
    return FormatReal(value, 15, false, DecimalPoint, true, false);
}

// Removes the temporary function on every way out of ExecuteCode.
class CTemporaryFunction
{
public:
    // Holds the environment by reference, so it must not outlive it. A copy would remove the same
    // function twice, which is why copying is deleted.
    CTemporaryFunction(CMacroEnvironment& environment, CString name)
        : m_environment(environment), m_name(std::move(name))
    {
    }
    ~CTemporaryFunction() { m_environment.RemoveFunction(m_name); }
    CTemporaryFunction(const CTemporaryFunction&) = delete;
    CTemporaryFunction& operator=(const CTemporaryFunction&) = delete;

private:
    CMacroEnvironment& m_environment;
    CString m_name;
};
}  // namespace

CString InsertNumbered(int messageId, std::initializer_list<std::string_view> inserts)
{
    const char* format = CMessageTable::Main().Find(static_cast<std::uint32_t>(messageId));
    if (!format)
        return MessageText(messageId);
    const std::string_view text = format;
    CString out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // For a percent sign at the end of the text next is zero and this wraps to a huge number;
        // the tests of next against '1' and '9' keep it from being used as an index.
        const auto number = static_cast<std::size_t>(next - '0');
        // With the inserts "a" and "b", "%2 of %1" becomes "b of a", while "%3" is copied as it
        // stands. One digit is read, so "%12" is insert 1 followed by a 2.
        if (text[i] == '%' && next >= '1' && next <= '9' && number <= inserts.size()) {
            out += inserts.begin()[number - 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void CMacroRuntimeContext::ReportValidationFailure(const CString& text)
{
    StringList message;
    message.Add(text);
    CallFunction(kValidationFunction, nullptr, {&message});
}

namespace {
// The innermost open scope of this thread, or null. Scopes form a stack linked through m_outer.
thread_local CCheckedParameterScope* t_checkedParameter = nullptr;
}  // namespace

CCheckedParameterScope::CCheckedParameterScope(CString name, std::function<CString()> value)
    : m_name(std::move(name)), m_value(std::move(value)), m_outer(t_checkedParameter)
{
    t_checkedParameter = this;
}

CCheckedParameterScope::~CCheckedParameterScope()
{
    // Scopes must close in reverse order of opening and on the thread that opened them; otherwise
    // this could put back a pointer to a scope already gone.
    t_checkedParameter = m_outer;
}

CString CCheckedParameterScope::Naming(const CString& prompt)
{
    CCheckedParameterScope* checked = t_checkedParameter;
    if (!checked)
        return prompt;
    // Puts the scope back on every way out, also when reading the value throws.
    struct SRestore
    {
        CCheckedParameterScope* scope;
        ~SRestore() { t_checkedParameter = scope; }
    } restore{checked};
    // With no current scope, a check that m_value runs gets its prompt back unnamed and notes
    // nothing here; otherwise naming that prompt would call m_value again, without end.
    t_checkedParameter = nullptr;
    const CString value = checked->m_value();
    // A prompt that is a sentence of its own loses its full stop to the insert.
    std::string_view text = prompt;
    if (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return InsertNumbered(kMsgCheckedParameterNamed, {text, checked->m_name, value});
}

void CCheckedParameterScope::NoteEmptyRange()
{
    if (t_checkedParameter)
        t_checkedParameter->m_emptyRange = true;
}

void CCheckedParameterScope::NoteFailedBound(int promptId, std::vector<double> bounds)
{
    if (t_checkedParameter)
        t_checkedParameter->m_failedBounds.push_back({promptId, std::move(bounds)});
}

void CMacroRuntimeContext::ReportValidationFailureReal(int messageId, double value)
{
    ReportValidationFailure(
        CCheckedParameterScope::Naming(InsertNumbered(messageId, {ValidationValueText(value)})));
}

void CMacroRuntimeContext::ReportRangeFailure(double minimum, double maximum)
{
    // A low end above the high end refuses every value: asking for one
    // between them sends the user to change the value, not the ends.
    const bool empty = minimum > maximum;
    // Ends of 10 and 5 are empty, ends of 5 and 5 are not. If an end is not a number the
    // comparison is false and the ordinary range prompt is used.
    if (empty)
        CCheckedParameterScope::NoteEmptyRange();
    ReportValidationFailure(CCheckedParameterScope::Naming(
        InsertNumbered(empty ? kMsgRangeHasNoNumber : kMsgNumberOutOfRange,
                       {ValidationValueText(minimum), ValidationValueText(maximum)})));
}

void CMacroRuntimeContext::ReportValidationFailureInts(int messageId, std::int32_t a,
                                                       std::int32_t b)
{
    ReportValidationFailure(InsertNumbered(messageId, {FormatInt(a), FormatInt(b)}));
}

bool CMacroRuntimeContext::ExecuteCode(MList* result, const CString& code, const CString& typeWord)
{
    // The code is pasted after a return below, so it has to be a single expression; further
    // statements in it would become part of the temporary function.
    if (!IsOneMacroExpression(code)) {
        m_environment.Error(MessageText(kMsgCodeNotOneExpression, code.c_str()));
        return false;
    }
    // The first free name: a nested use must not replace or remove the
    // function its caller is still running, nor a name of the macro's own.
    auto taken = [this](const CString& name) {
        // RemoveFunction leaves the symbol behind as undefined, so that kind counts as free and
        // the same temporary name can serve again after each run.
        const CMacroSymbol* symbol = m_environment.Symbols().Find(name);
        return symbol && symbol->kind != MACRO_SYMBOL_UNDEFINED;
    };
    CString name = kTemporaryFunction;
    for (int level = 1; taken(name); ++level)
        name = kTemporaryFunction + std::to_string(level);
    // Made before the compile, so a function left by a failed compile is removed too, and kept
    // until CallFunction has returned. For the type word real and the code 1+2 the compiled text
    // is "real __Temp() { return 1+2; }".
    const CTemporaryFunction temporary(m_environment, name);
    if (!m_environment.CompileString(typeWord + " " + name + "() { return " + code + "; }", ""))
        return false;
    return CallFunction(name, result, {});
}

void NoOperation(CMacroRuntimeContext&, MList*) {}

double DegreesPerRadian()
{
    static const double factor = 360 / TwoPi;
    return factor;
}

double RadiansPerDegree()
{
    static const double factor = TwoPi / 360;
    return factor;
}

void ApplyIntFunction(CMacroRuntimeContext& context, MList* result, std::int32_t (*f)(std::int32_t))
{
    SetSingleValue<IntList>(result, f(context.GetIntArgument(0)));
}

void ApplyRealFunction(CMacroRuntimeContext& context, MList* result, double (*f)(double))
{
    SetSingleValue<RealList>(result, f(context.GetRealArgument(0)));
}

void ApplyRealFunction2(CMacroRuntimeContext& context, MList* result, double (*f)(double, double))
{
    // Read into locals because C++ leaves the evaluation order of call arguments open; this way
    // argument 0 is read before argument 1.
    const double x = context.GetRealArgument(0);
    const double y = context.GetRealArgument(1);
    SetSingleValue<RealList>(result, f(x, y));
}

void ApplyRoundFunction(CMacroRuntimeContext& context, MList* result)
{
    const double x = context.GetRealArgument(0);
    const std::int32_t n = context.GetIntArgument(1);
    SetSingleValue<RealList>(result, RoundToDecimals(x, n));
}

void ApplyAngleFunction(CMacroRuntimeContext& context, MList* result, double (*f)(double))
{
    SetSingleValue<RealList>(result, f(context.GetRealArgument(0) * RadiansPerDegree()));
}

void ApplyInverseAngleFunction(CMacroRuntimeContext& context, MList* result, double (*f)(double))
{
    // The factor applies to the answer of f, not to its argument: the arcsine of 1 is a quarter
    // turn in radians and comes out as 90.
    SetSingleValue<RealList>(result, f(context.GetRealArgument(0)) * DegreesPerRadian());
}
