#pragma once
#include <filesystem>
#include <string>

#include "Support/TestSandbox/TestSandbox.h"

// kavrel as the tests run it: a copy of the built program (KAVREL_HOST_PROGRAM)
// in the test process's scratch folder. The crash report filter writes beside
// the program that runs, and every fault the library turns into an error is
// reported, so the built program itself would leave kavrel.RPT in the build
// tree. The copy finds the library by the build tree's absolute run path.
inline const std::string& HostProgram()
{
    static const std::string copy = [] {
        namespace fs = std::filesystem;
        const fs::path built = KAVREL_HOST_PROGRAM;
        const fs::path folder = fs::path(TestProcessFolder()) / "bin";
        fs::create_directories(folder);
        const fs::path program = folder / built.filename();
        fs::copy_file(built, program, fs::copy_options::overwrite_existing);
        return program.string();
    }();
    return copy;
}
