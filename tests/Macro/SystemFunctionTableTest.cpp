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
    const SystemFunctionEntry* table = SystemFunctionTable();
    std::set<std::string> names;
    for (std::size_t row = 0; row < kSystemFunctionCount; ++row) {
        SCOPED_TRACE(table[row].declaration);
        EXPECT_EQ(table[row].declaration, SystemFunctionDeclarations[row]);
        EXPECT_NE(table[row].handler, nullptr);
        EXPECT_TRUE(names.insert(SystemFunctionName(table[row].declaration)).second);
    }
    EXPECT_EQ(names.size(), kSystemFunctionCount);

    // An environment binds the table's handlers.
    CBuiltinMessageSink sink;
    CMacroEnvironment environment(nullptr, &sink);
    const auto* sqrt =
        dynamic_cast<const CMacroSystemFunction*>(environment.FindFunctionByName("sqrt"));
    ASSERT_NE(sqrt, nullptr);
    EXPECT_EQ(sqrt->Handler(), table[4].handler);
}

TEST(SystemFunctionTable, EveryBindingNamesADeclaredBuiltin)
{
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
        const CString name = SystemFunctionName(table[row].declaration);
        SCOPED_TRACE(name);
        const bool expectBound =
            std::find(std::begin(bound), std::end(bound), name) != std::end(bound);
        if (expectBound) {
            EXPECT_FALSE(IsPendingSystemFunction(table[row].handler));
        }
        if (name == "cx") {
            EXPECT_TRUE(IsPendingSystemFunction(table[row].handler));
        }
    }
}

TEST(SystemFunctionTable, NamesComeFromTheDeclaration)
{
    EXPECT_EQ(SystemFunctionName("int abs(const int& i);"), "abs");
    EXPECT_EQ(SystemFunctionName("stringList SplitString (const string& s);"), "SplitString");
    EXPECT_EQ(SystemFunctionName("void LoggingFinish();"), "LoggingFinish");
}

TEST(SystemFunctionTable, BuiltinWithoutItsHandlerYetRaisesNamingIt)
{
    EXPECT_EQ(ValueOf("real", "cx()"),
              "The built-in function cx is not available in this edition yet.");
    // Such a raise is a macro run-time error like any other.
    SBuiltinRun run("real f() { return cx(); }");
    RealList result;
    EXPECT_THROW(run.context->CallFunction("f", &result, {}), CMacroRuntimeException);
    EXPECT_EQ(run.context->Stack().EntryCount(), 0);
}
