#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Support/ExampleJobRun.h"
#include "Support/HostProgram.h"
#include "Support/ScratchFolder.h"

// What the README says kavrel answers for part files it cannot read is what
// kavrel prints for them.
TEST(ReadmeClaims, ThePartFilesWithoutAReaderAreRefusedAsTheReadmeQuotes)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    const std::string readme = SExampleJobRun::ReadWhole(source / "README.md");
    const struct
    {
        const char* file;
        const char* quoted;  // as the README writes it, line breaks as blanks
    } cases[] = {
        {"part.CATPart", "No reader takes this kind of file (CATIA V5)"},
        {"part.SLDPRT", "Could not find SolidWorks Document Manager DLL"},
    };
    std::string flat = readme;
    for (char& c : flat)
        if (c == '\n')
            c = ' ';
    for (std::size_t at = flat.find("  "); at != std::string::npos; at = flat.find("  "))
        flat.erase(at, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_NE(flat.find(c.quoted), std::string::npos) << "the README no longer quotes it";
        const CScratchFolder folder;
        const std::filesystem::path root = folder.Path();
        std::ofstream(root / c.file) << "not a part\n";
        const std::string command = "cd '" + root.string() +
                                    "' && KAVREL_SETTINGS_DIR=settings TMPDIR=. "
                                    "XDG_STATE_HOME=\"$PWD/state\" '" +
                                    HostProgram() + "' --model " + c.file + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        const std::string err = SExampleJobRun::ReadWhole(root / "err.txt");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
        EXPECT_NE(err.find(c.quoted), std::string::npos) << err;
    }
}
