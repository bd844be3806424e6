/*
 * Checks the table of built-in handlers against the declarations, and what happens when a macro
 * calls a built-in that has no real handler yet. Such a row still carries a non-null handler,
 * whose run raises an error naming the function.
 */
#include "Macro/Builtins/SystemFunctionTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BuiltinTestSupport.h"
#include "Macro/MacroFunction.h"

TEST(SystemFunctionTable, EveryDeclaredBuiltinHasAHandler)
{
    const SystemFunctionEntry* table = SystemFunctionTable();
    std::set<std::string> names;
    for (std::size_t row = 0; row < kSystemFunctionCount; ++row) {
        SCOPED_TRACE(table[row].declaration);
        EXPECT_EQ(table[row].declaration, SystemFunctionDeclarations[row]);
        EXPECT_NE(table[row].handler, nullptr);
        // False in second means the name was already there, so overloads of a built-in are
        // refused.
        EXPECT_TRUE(names.insert(SystemFunctionName(table[row].declaration)).second);
    }
    EXPECT_EQ(names.size(), kSystemFunctionCount);

    // An environment binds the table's handlers.
    CBuiltinMessageSink sink;
    CMacroEnvironment environment(nullptr, &sink);
    const auto* sqrt =
        dynamic_cast<const CMacroSystemFunction*>(environment.FindFunctionByName("sqrt"));
    ASSERT_NE(sqrt, nullptr);
    // The index 4 is the place of sqrt in the declarations and has to follow them.
    EXPECT_EQ(sqrt->Handler(), table[4].handler);
}

TEST(SystemFunctionTable, NamesComeFromTheDeclaration)
{
    EXPECT_EQ(SystemFunctionName("int abs(const int& i);"), "abs");
    EXPECT_EQ(SystemFunctionName("stringList SplitString (const string& s);"), "SplitString");
    EXPECT_EQ(SystemFunctionName("void LoggingFinish();"), "LoggingFinish");
}

TEST(SystemFunctionTable, BuiltinWithoutItsHandlerYetRaisesNamingIt)
{
    // ValueOf gives the error's text in place of a value when the call raises.
    EXPECT_EQ(ValueOf("string", "GetCurrentDate()"),
              "The built-in function GetCurrentDate is not available in this edition yet.");
    // Such a raise is a macro run-time error like any other.
    SBuiltinRun run("string f() { return GetCurrentDate(); }");
    StringList result;
    EXPECT_THROW(run.context->CallFunction("f", &result, {}), CMacroRuntimeException);
    // The stack is emptied even though the call left by an exception.
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}
