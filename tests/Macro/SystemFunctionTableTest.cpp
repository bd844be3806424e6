/*
 * Checks the table that ties each declared built-in function to its handler. The tests walk the
 * rows against the declarations, look for bindings without a declaration and for handlers still
 * pending, and read function names out of declaration texts. They then go through an environment
 * and a running macro to see that the table's handlers are the ones in use.
 */
#include "Macro/SystemFunctionTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>
#include <string>

#include "Builtins/BuiltinTestSupport.h"
#include "Macro/MacroFunction.h"

TEST(SystemFunctionTable, EveryDeclaredBuiltinHasAHandler)
{
    // Rows are matched to declarations by index, so table and declaration list must keep the same
    // order.
    const SystemFunctionEntry* table = SystemFunctionTable();
    std::set<std::string> names;
    for (std::size_t row = 0; row < kSystemFunctionCount; ++row) {
        SCOPED_TRACE(table[row].declaration);
        EXPECT_EQ(table[row].declaration, SystemFunctionDeclarations[row]);
        EXPECT_NE(table[row].handler, nullptr);
        // insert answers false in second for a name already in the set, so two declarations of one
        // name fail at the row of the repeat.
        EXPECT_TRUE(names.insert(SystemFunctionName(table[row].declaration)).second);
    }
    EXPECT_EQ(names.size(), kSystemFunctionCount);

    // An environment binds the table's handlers.
    CBuiltinMessageSink sink;
    CMacroEnvironment environment(nullptr, &sink);
    const auto* sqrt =
        dynamic_cast<const CMacroSystemFunction*>(environment.FindFunctionByName("sqrt"));
    // Null covers two failures: no function of that name, or one that is not a system function.
    // Asserted because the next line dereferences it.
    ASSERT_NE(sqrt, nullptr);
    // Row 4 is where sqrt is declared. A declaration added ahead of it moves the row, and this
    // index has to move too.
    EXPECT_EQ(sqrt->Handler(), table[4].handler);
}

TEST(SystemFunctionTable, EveryBindingNamesADeclaredBuiltin)
{
    // The opposite direction of the row check: a handler bound under a misspelt name belongs to no
    // row, so walking the table could not show it.
    EXPECT_EQ(UndeclaredSystemFunctionBindings(), std::vector<CString>{});
    const SystemFunctionEntry* table = SystemFunctionTable();
    // Rows of every family the load registers, and one that is still a stand-in.
    const char* bound[] = {"abs",
                           "acos",
                           "SplitString",
                           "StripTrailingSlash",
                           "MakePoint",
                           "CrossProd",
                           "Assert",
                           "LogFile",
                           "ExecuteSL",
                           "print",
                           "SetSinglet",
                           "Map3to5TiltToExternalTilt",
                           "LinkStrategyIsRetractType",
                           "CreateCollection",
                           "CreatePlan",
                           "MessageBox",
                           "AddDrillingDataToPlanVersioned",
                           "IsNullKey",
                           "GetBaseFileName",
                           "LoggingStart",
                           "IsParameter",
                           "DDV_MinInt",
                           "GetPlanInput",
                           "ppTransformPoint",
                           "ppGetDefaultTapeFileNameExtension",
                           "GetInspectionProbeHolderDefinition",
                           "GetProjectDirectory",
                           "GetABCRotation",
                           "DeriveVArcSpline",
                           "ppOpenTapeFile"};
    for (std::size_t row = 0; row < kSystemFunctionCount; ++row) {
        // The name is taken from the declaration, so a failing row is reported by function instead
        // of by number.
        const CString name = SystemFunctionName(table[row].declaration);
        SCOPED_TRACE(name);
        const bool expectBound =
            std::find(std::begin(bound), std::end(bound), name) != std::end(bound);
        if (expectBound) {
            EXPECT_FALSE(IsPendingSystemFunction(table[row].handler));
        }
        EXPECT_FALSE(IsPendingSystemFunction(table[row].handler))
            << "every built-in has its handler";
    }
}

TEST(SystemFunctionTable, NamesComeFromTheDeclaration)
{
    // The name is the word before the opening parenthesis: the return type is dropped, and so is
    // the space in "SplitString (".
    EXPECT_EQ(SystemFunctionName("int abs(const int& i);"), "abs");
    EXPECT_EQ(SystemFunctionName("stringList SplitString (const string& s);"), "SplitString");
    EXPECT_EQ(SystemFunctionName("void LoggingFinish();"), "LoggingFinish");
}

TEST(SystemFunctionTable, TheLastBuiltinsToGetTheirHandlersRun)
{
    // The extent built-ins were the last on the stand-in that names a missing
    // handler; called outside a plan they now answer that nothing is sized.
    EXPECT_EQ(ValueOf("real", "cx()"), "[r: inf]");
    // The same built-in called from inside a compiled function, where the value has to travel
    // through a return into the caller's list.
    SBuiltinRun run("real f() { return cx(); }");
    RealList result;
    EXPECT_TRUE(run.context->CallFunction("f", &result, {}));
    // A finished call must leave no entries on the value stack, or they would pile up from call to
    // call.
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}
