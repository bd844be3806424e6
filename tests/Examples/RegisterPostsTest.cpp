#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Support/DocumentedCommands.h"
#include "Support/ExampleJobRun.h"
#include "Support/ScratchFolder.h"

// scripts/register-posts, which the quick start's set-up runs: a newcomer's
// settings end up naming this clone's example posts, whatever an earlier
// clone left there, and nothing the user set up otherwise is touched.

namespace {
namespace fs = std::filesystem;

const fs::path kSource = KAVREL_SOURCE_DIR;

std::string Section(const std::string& name, const std::string& program)
{
    return "[SOFTWARE\\VLD\\Kavrel\\kernel\\PostProcessors\\" + name +
           "]\n\"Type\"=dword:00000003\n\"Filename\"=\"" + program + "\"\n\"Description\"=\"" +
           name + "\"\n";
}

std::string Example(const char* file)
{
    return (fs::canonical(kSource) / "examples" / file).string();
}

// The settings file after the script ran over the one given (none when
// empty), and what it said.
struct SRegistration
{
    std::string settings, said;
    int status = -1;
};

SRegistration Register(const CScratchFolder& folder, const std::string& before)
{
    const fs::path settings = fs::path(folder.Path()) / "user" / "settings";
    if (!before.empty()) {
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << before;
    }
    const std::string command = "KAVREL_SETTINGS_DIR='" + folder.Path() + "' '" +
                                (kSource / "scripts" / "register-posts").string() + "' 2> '" +
                                folder / "said.txt" + "'";
    const int status = std::system(command.c_str());
    return {SExampleJobRun::ReadWhole(settings), SExampleJobRun::ReadWhole(folder / "said.txt"),
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
}  // namespace

TEST(RegisterPosts, NamesThisClonesPostsAndKeepsWhatStillStands)
{
    const CScratchFolder elsewhere;
    const std::string kept = elsewhere / "my-post.mco";
    std::ofstream(kept) << "// a post of the user's own\n";
    const std::string gone = "/nowhere/removed-clone/examples/gcode-post.mco";
    const std::string fresh = Section("G-code", Example("gcode-post.mco")) + "\n" +
                              Section("Five-axis", Example("five-axis-post.mco"));
    struct SCase
    {
        const char* name;
        std::string before, after;
        bool says;
    } const cases[] = {
        {"no settings yet", "", fresh, false},
        {"a removed clone's posts", Section("G-code", gone) + "\n" + Section("Five-axis", gone),
         fresh, true},
        {"a post of the user's own kept, the other added", Section("G-code", kept),
         Section("G-code", kept) + "\n" + Section("Five-axis", Example("five-axis-post.mco")),
         false},
        // Another post naming a program that is gone is the user's to mend.
        {"another post left alone", Section("Mill", gone) + "\n" + Section("G-code", gone),
         Section("Mill", gone) + "\n" + Section("G-code", Example("gcode-post.mco")) + "\n" +
             Section("Five-axis", Example("five-axis-post.mco")),
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CScratchFolder folder;
        const SRegistration first = Register(folder, c.before);
        EXPECT_EQ(first.status, 0) << first.said;
        EXPECT_EQ(first.settings, c.after);
        EXPECT_EQ(first.said.find("which is gone") != std::string::npos, c.says) << first.said;
        // Run again, it finds everything in place and changes nothing.
        const SRegistration again = Register(folder, "");
        EXPECT_EQ(again.settings, c.after);
        EXPECT_EQ(again.said, "");
    }
}

// The engine page's section of the settings file, which a reader may copy
// by hand, is the one the script writes for the G-code post, with the
// clone's folder as the page writes it.
TEST(RegisterPosts, TheEnginePagesSectionIsWhatTheScriptWrites)
{
    const std::vector<std::string> block = DocumentedBlock(
        kSource / "docs/ENGINE.md", "[SOFTWARE\\VLD\\Kavrel\\kernel\\PostProcessors\\G-code]");
    ASSERT_FALSE(block.empty()) << "docs/ENGINE.md no longer shows the section";
    std::string shown;
    for (const std::string& line : block)
        shown += line + "\n";
    const std::string clone = fs::canonical(kSource).string();
    for (std::size_t at = shown.find("/path/to/kavrel"); at != std::string::npos;
         at = shown.find("/path/to/kavrel", at + clone.size()))
        shown.replace(at, std::string("/path/to/kavrel").size(), clone);
    const CScratchFolder folder;
    const SRegistration registered = Register(folder, "");
    ASSERT_EQ(registered.status, 0) << registered.said;
    EXPECT_NE(registered.settings.find(shown), std::string::npos) << shown << "\n"
                                                                  << registered.settings;
}
