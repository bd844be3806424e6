#pragma once
#include <initializer_list>
#include <memory>
#include <string>


#include "MacroBuiltins/BuiltinTestSupport.h"
#include "Support/LogCapture.h"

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
        const std::string failure = FailureText(
            [&] { ran = context->CallFunction(function, result.get(), arguments); });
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

// A macro string literal of a file path.
inline std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
