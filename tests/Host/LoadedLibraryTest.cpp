#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Host/HostRecords.h"
#include "Support/ScratchFolder.h"

namespace {
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of the loading host's output but the progress records, which
// come only when a plan is seen running.
std::vector<std::string> LinesWithoutProgress(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line != std::to_string(HostRecord::kProgress))
            lines.push_back(line);
    return lines;
}
}  // namespace

// A program that is not linked to the library loads it while running
// (dlopen) and runs macros through entry, on its own thread and on one
// started after the load: the library's thread-local storage must fit what
// such a load can be given, and every record arrive as in a linked host.
TEST(LoadedLibrary, RunsMacrosThroughEntryFromAProgramNotLinkedToIt)
{
    CScratchFolder folder;
    const std::string root = folder.Path();
    struct Case
    {
        const char* name;
        const char* main;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {"a boundaries plan over a rectangle, read back",
         "  entityList frags = Create2DBoundary([r: 0, 0, 40, 0, 40, 25, 0, 25], "
         "[i: 0, 1, 2, 3, 0], true);\n"
         "  entity outline = Create2DBoundaryCollectionEx(0, 0, 0, frags);\n"
         "  entity plan = CreatePlan(5159, [s: \"BoundariesIn\"], [e: outline], "
         "[s: \"DefaultEntityLabel\"], [s: \"\\\"Outline\\\"\"], false);\n"
         "  return [e: plan];\n",
         {"800", "900", "900", "900", "900", "900", "1100"}},
        {"a run-time error",
         "  int z = 0; int i = 1 / z; entityList o; return o;\n",
         {"100 0 102"}},
    };
    std::string arguments;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string macro = root + "/case" + std::to_string(i) + ".mco";
        std::ofstream(macro, std::ios::binary)
            << "entityList main(const entity& t, const entityList& l)\n{\n"
            << cases[i].main << "}\n";
        arguments += " '" + macro + "'";
        expected.push_back("macro " + macro);
        expected.insert(expected.end(), cases[i].records.begin(), cases[i].records.end());
        expected.push_back("thread");
        expected.insert(expected.end(), cases[i].records.begin(), cases[i].records.end());
    }
    const std::string command = "cd '" + root + "' && KAVREL_LOG='" + root + "/kavrel.log' '" +
                                KAVREL_LOADING_HOST + "' '" + KAVREL_LIBRARY + "'" + arguments +
                                " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    const std::string err = ReadWhole(root + "/err.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_EQ(LinesWithoutProgress(ReadWhole(root + "/out.txt")), expected) << err;
}
