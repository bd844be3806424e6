#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ValueList.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/RuntimeContext.h"
#include "Support/FailureText.h"

// Keeps every message line an environment reports, in order.
class CBuiltinMessageSink : public IMacroMessageSink
{
public:
    void MacroMessage(const CString& line) override { lines.push_back(line); }

    std::vector<std::string> lines;
};

// An empty list of the class a type word of the language names.
inline std::unique_ptr<MList> MakeListFor(const std::string& typeWord)
{
    const std::string base = typeWord.substr(0, typeWord.find("List"));
    if (base == "bool")
        return std::make_unique<BoolList>();
    if (base == "int")
        return std::make_unique<IntList>();
    if (base == "real")
        return std::make_unique<RealList>();
    if (base == "entity")
        return std::make_unique<EntityList>();
    if (base == "string")
        return std::make_unique<StringList>();
    return std::make_unique<PointList>();
}

// Macro source compiled into an environment with the library's built-ins and
// run in a context of its own.
struct SBuiltinRun
{
    explicit SBuiltinRun(const std::string& source)
    {
        compiled = environment.CompileString(source, "t");
        context = std::make_unique<CMacroRuntimeContext>(environment);
    }

    // The value of the function called as the list literal of its type, the
    // failure text of what it raised, or "not run".
    std::string Call(const std::string& function, const std::string& typeWord)
    {
        const std::unique_ptr<MList> result = MakeListFor(typeWord);
        bool ran = false;
        const std::string failure =
            FailureText([&] { ran = context->CallFunction(function, result.get(), {}); });
        if (failure != "<no exception>")
            return failure;
        return ran ? result->ToText() : "not run";
    }

    CBuiltinMessageSink sink;
    CMacroEnvironment environment{nullptr, &sink};
    bool compiled = false;
    std::unique_ptr<CMacroRuntimeContext> context;
};

// The value of one expression of a type as a list literal, or the failure
// text of what its evaluation raised; a text that does not compile gives
// "compile: " and its first message.
inline std::string ValueOf(const std::string& typeWord, const std::string& expression)
{
    SBuiltinRun run(typeWord + " f() { return " + expression + "; }");
    if (!run.compiled || !run.sink.lines.empty())
        return "compile: " + (run.sink.lines.empty() ? std::string() : run.sink.lines.front());
    return run.Call("f", typeWord);
}

// One expression of a type and the value it must have (or what it raises).
struct SValueCase
{
    const char* type;
    const char* expression;
    const char* value;
};

template <std::size_t N> void ExpectValues(const SValueCase (&cases)[N])
{
    for (const SValueCase& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(ValueOf(c.type, c.expression), c.value);
    }
}
