/*
 * Each test writes a macro to a scratch file, runs its main function through RunMacroFile and
 * checks the returned entities together with the log lines or compile messages. The log lines
 * carry the values of the builtins, since LogFile writes them into the captured log of the
 * database.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuiltinTestSupport.h"
#include "Core/LogFile.h"
#include "Core/NumberText.h"
#include "Macro/RunMacroFile.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

namespace {
std::string WriteMacro(const std::filesystem::path& folder, const std::string& source)
{
    const std::filesystem::path path = folder / "builtins.mco";
    std::ofstream(path, std::ios::binary) << source;
    return path.string();
}
}  // namespace

TEST(RunMacroFile, BuiltinsLogTheirValues)
{
    // The level 1, 2 or 3 becomes information, warning or error. The half way value 1.25 rounds to
    // 1.2, and -2 places round to hundreds. The angle of (1, -1) is 315 and not -45. In
    // IntToStringEx the width 3 includes the sign, so -7 gives "-07". Splitting "a,,b" keeps the
    // empty middle part, which makes 3. GetSinglet counts from 0, so index 1 is the second point
    // with X 4.5.
    const char* source =
        "string Text(real r) { return RealToString(r, 15, false, \".\", true, false); }\n"
        "entityList main(entity t, entityList inputs)\n"
        "{\n"
        "  LogFile(1, Text(round(1.25, 1)));\n"
        "  LogFile(1, Text(round(1234.5678, -2)));\n"
        "  LogFile(1, Text(arg(1, -1)));\n"
        "  LogFile(1, RealToStringE(1234.5, 2, false, \".\", false, false));\n"
        "  LogFile(1, IntToStringEx(-7, 3));\n"
        "  LogFile(2, IntToString(size(SplitString(\"a,,b\", \",\"))));\n"
        "  pointList pl = [p: MakePoint(1, 2, 3), MakePoint(4.5, 0, -1)];\n"
        "  LogFile(1, Text(GetXPosition(GetSinglet(pl, 1))));\n"
        "  LogFile(3, ExecuteS(\"IntToString(6 * 7)\"));\n"
        "  entityList out;\n"
        "  out += t;\n"
        "  return out;\n"
        "}\n";
    CScratchFolder folder;
    const std::string path = WriteMacro(folder.Path(), source);
    SCapturedLogDatabase captured;
    CBuiltinMessageSink sink;
    EntityList inputs;
    EntityList result;
    ASSERT_TRUE(RunMacroFile(&captured.database, path, "main", 9, inputs, result, &sink));
    // The entity 9 passed to the run arrives in main as t and comes back as the only result.
    EXPECT_EQ(result.ToText(), "[e: 9]");
    EXPECT_EQ(sink.lines, std::vector<std::string>{});
    EXPECT_EQ(
        captured.window.Texts(),
        (std::vector<std::string>{"information: 1.2\n", "information: 1200\n", "information: 315\n",
                                  "information: 1.23E+003\n", "information: -07\n", "warning: 3\n",
                                  "information: 4.5\n", "error: 42\n"}));
}

TEST(RunMacroFile, DistancesFollowTheProgramsUnitsAtTheStartOfTheRun)
{
    const char* source = "entityList main(entity t, entityList inputs)\n"
                         "{\n"
                         "  LogFile(1, DistanceToString(25.4, 3, false, \".\", true, false));\n"
                         "  entityList out;\n"
                         "  return out;\n"
                         "}\n";
    CScratchFolder folder;
    const std::string path = WriteMacro(folder.Path(), source);
    // The unit index is shared by the whole program, so the old value is kept and put back below.
    // Index 1 makes 25.4 print as 1, which is inches.
    const std::int32_t previous = LengthUnitIndex.exchange(1);
    SCapturedLogDatabase captured;
    EntityList inputs;
    EntityList result;
    // An EXPECT and not an ASSERT: a failed ASSERT would leave the test before the unit is
    // restored, and later tests would run in inches.
    EXPECT_TRUE(RunMacroFile(&captured.database, path, "main", 0, inputs, result));
    LengthUnitIndex = previous;
    EXPECT_EQ(captured.window.Texts(), std::vector<std::string>{"information: 1\n"});
}

TEST(RunMacroFile, GlobalInitialiserThatFailsItsCheckFailsTheCompile)
{
    const char* source = "int g = \"a\";\n"
                         "entityList main(entity t, entityList inputs)\n"
                         "{\n"
                         "  entityList out;\n"
                         "  out += t;\n"
                         "  return out;\n"
                         "}\n";
    CScratchFolder folder;
    const std::string path = WriteMacro(folder.Path(), source);
    CBuiltinMessageSink sink;
    EntityList inputs;
    EntityList result;
    EXPECT_FALSE(RunMacroFile(nullptr, path, "main", 9, inputs, result, &sink));
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(sink.lines, std::vector<std::string>{
                              path + "(1): error: cannot convert from constant singlet string to "
                                     "singlet int"});
}
