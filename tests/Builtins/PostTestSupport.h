#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "Builtins/BuiltinTestSupport.h"
#include "Support/LogCapture.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanTestSupport.h"

// Macro source run in a context over a database whose log lines are kept.
struct SPostRun
{
    explicit SPostRun(const std::string& source)
    {
        compiled = environment.CompileString(source, "t");
        context = std::make_unique<CMacroRuntimeContext>(environment, &logged.database);
    }

    // The function's value as a list literal, or the failure text.
    std::string Call(const std::string& function, const std::string& typeWord,
                     std::initializer_list<MList*> arguments = {})
    {
        const std::unique_ptr<MList> result = MakeListFor(typeWord);
        bool ran = false;
        const std::string failure =
            FailureText([&] { ran = context->CallFunction(function, result.get(), arguments); });
        if (failure != "<no exception>")
            return failure;
        return ran ? result->ToText() : "not run";
    }

    std::string CallVoid(const std::string& function)
    {
        bool ran = false;
        const std::string failure =
            FailureText([&] { ran = context->CallFunction(function, nullptr, {}); });
        if (failure != "<no exception>")
            return failure;
        return ran ? "ran" : "not run";
    }

    SCapturedLogDatabase logged;
    CBuiltinMessageSink sink;
    CMacroEnvironment environment{&logged.database, &sink};
    bool compiled = false;
    std::unique_ptr<CMacroRuntimeContext> context;
};

// What a plan parameter whose value is the call raises: the functions are
// compiled into the plan's own parameter program, where the built-ins that
// reach outside the engine refuse to run.
inline std::string ParameterProgramFailure(const std::string& functions, const std::string& call)
{
    SPlanFixture fixture;
    const CEntityKey key = fixture.Create(kTypeBareTestPlan);
    fixture.Edit(key, [](CPlanBase& plan) {
        plan.DeclareParameter(kToolThickness, {MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL}, kUnitPlain,
                              "true", "true", "true", "", 0);
    });
    EvaPlan evaluator(fixture.database, key);
    if (!evaluator.Environment().CompileString(functions, "t") ||
        !evaluator.SetParameterExpression(kToolThickness, call))
        return "not compiled";
    return FailureText([&] { evaluator.GetBoolParameter(kToolThickness); });
}

inline std::string RefusalText(const std::string& builtin)
{
    return "Plan parameters may not call " + builtin +
           ": it writes files, starts programs, changes settings, runs text as code or shows "
           "dialogs.";
}

// A macro string literal of a file path.
inline std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
