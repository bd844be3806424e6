#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "Platform/CString.h"

class CMacroRuntimeContext;
class MList;

// The program's shared empty handler: accepts its arguments, does nothing.
void NoOperation(CMacroRuntimeContext& context, MList* result);

// The generic numeric wrappers: each reads its arguments by the singlet rule,
// computes and writes one value into the result list. The maths built-ins are
// these wrappers given a plain function.
void ApplyIntFunction(CMacroRuntimeContext& context, MList* result,
                      std::int32_t (*f)(std::int32_t));
void ApplyRealFunction(CMacroRuntimeContext& context, MList* result, double (*f)(double));
void ApplyRealFunction2(CMacroRuntimeContext& context, MList* result, double (*f)(double, double));
// RoundToDecimals of a real and an int argument.
void ApplyRoundFunction(CMacroRuntimeContext& context, MList* result);
// f of the argument taken in degrees.
void ApplyAngleFunction(CMacroRuntimeContext& context, MList* result, double (*f)(double));
// f of the argument, its answer given in degrees.
void ApplyInverseAngleFunction(CMacroRuntimeContext& context, MList* result, double (*f)(double));

// The factors between degrees and radians, made once from TwoPi.
double DegreesPerRadian();
double RadiansPerDegree();

// A message whose numbered inserts "%1", "%2", ... receive the texts in order;
// the texts are not searched for inserts again.
CString InsertNumbered(int messageId, std::initializer_list<std::string_view> inserts);

// The parameter whose check runs on this thread while a scope lives. The
// number prompts (ReportValidationFailureReal, ReportRangeFailure) say what
// would pass but not of what: inside a scope they name the parameter and its
// value after them. The value is read only when a prompt is reported; checks
// that reading it runs go unnamed.
// A number check that refused the value: the prompt it asked with (at
// least, above, between, ...) and its bounds as given, not as shown.
struct SFailedBound
{
    int promptId;
    std::vector<double> bounds;
};

class CCheckedParameterScope
{
public:
    CCheckedParameterScope(CString name, std::function<CString()> value);
    ~CCheckedParameterScope();
    CCheckedParameterScope(const CCheckedParameterScope&) = delete;
    CCheckedParameterScope& operator=(const CCheckedParameterScope&) = delete;

    // The prompt, naming the innermost scope's parameter when there is one.
    static CString Naming(const CString& prompt);
    // Marks the innermost scope's check as refused by a range that no value
    // passes, its low end above its high end.
    static void NoteEmptyRange();
    // Whether a check of this scope met such a range.
    bool MetEmptyRange() const { return m_emptyRange; }

    static void NoteFailedBound(int promptId, std::vector<double> bounds);
    const std::vector<SFailedBound>& FailedBounds() const { return m_failedBounds; }

private:
    CString m_name;
    std::function<CString()> m_value;
    CCheckedParameterScope* m_outer;
    bool m_emptyRange = false;
    std::vector<SFailedBound> m_failedBounds;
};
