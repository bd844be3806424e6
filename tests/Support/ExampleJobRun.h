#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Support/ExampleJobFolder.h"
#include "Support/HostProgram.h"
#include "Support/PartGougeCheck.h"
#include "Support/ScratchFolder.h"

// One run of kavrel (HostProgram()) over a job macro in a fresh
// example folder, as a new user would start it: what it printed, what it
// complained of and how it ended.
struct SExampleJobRun
{
    // Files a job needs beside the example folder's, written before it runs.
    using Prepare = std::function<void(const std::filesystem::path& root)>;

    // Arguments follow the macro on the command line.
    SExampleJobRun(const std::filesystem::path& source, const std::string& macro,
                   const std::string& arguments = "", const Prepare& prepare = {})
    {
        Run(source, "job.mco " + arguments, [&](const std::filesystem::path& root) {
            if (prepare)
                prepare(root);
            std::ofstream(root / "job.mco") << macro;
        });
    }

    // A command line as the pages show it, run from the source folder:
    // "build/release/kavrel" followed by the job and its switches.
    struct SCommandLine
    {
        std::string line;
    };
    static constexpr const char* kDocumentedProgram = "build/release/kavrel ";

    SExampleJobRun(const std::filesystem::path& source, const SCommandLine& command,
                   const Prepare& prepare = {})
    {
        const std::string program = kDocumentedProgram;
        if (command.line.rfind(program, 0) != 0) {
            err = "not a kavrel command line: " + command.line;
            return;
        }
        Run(source, command.line.substr(program.size()), prepare);
    }

    std::string Context() const { return "output:\n" + out + "\nerrors:\n" + err; }

    // The points of each boundary block printed, in order.
    std::vector<std::vector<SCheckPoint>> Boundaries() const
    {
        std::vector<std::vector<SCheckPoint>> found;
        std::istringstream lines(out);
        std::string line;
        bool inside = false;
        while (std::getline(lines, line)) {
            if (line == "boundary") {
                found.emplace_back();
                inside = true;
            } else if (line == "end of boundary") {
                inside = false;
            } else if (inside && line.rfind("  point (", 0) == 0) {
                SCheckPoint p;
                char comma = 0;
                std::istringstream numbers(line.substr(9));
                if (numbers >> p.x >> comma >> p.y >> comma >> p.z)
                    found.back().push_back(p);
            }
        }
        return found;
    }

private:
    void Run(const std::filesystem::path& source, const std::string& arguments,
             const Prepare& prepare)
    {
        const std::filesystem::path root = folder.Path();
        PrepareExampleJobFolder(root, source);
        if (prepare)
            prepare(root);
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=temp "
                                    "XDG_STATE_HOME=\"$PWD/state\" '" +
                                    HostProgram() + "' " + arguments + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out = ReadWhole(root / "out.txt");
        err = ReadWhole(root / "err.txt");
    }

public:
    static std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    CScratchFolder folder;
    int exitStatus = -1;
    std::string out, err;
};
