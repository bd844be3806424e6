/*
 * Replaces the KPOST programs kpenum.exe and kpost.exe with shell scripts, then checks how their
 * list lines are parsed, how they are launched and what is left behind. A test that launches a
 * program builds its own SKPOSTInstallation, installs a script body where it needs one, and calls
 * GetPostProcessors or RunPostProcessor. Script and test share files only: the list or tape that
 * the script writes where its arguments say, and the record of its launch, which the test reads
 * back after the run.
 */
#include "PostProcessing/KPOSTInterface.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Paths.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "CancelledRun.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

namespace {
// An installation in a scratch folder whose programs are shell scripts that
// record their arguments, working folder and environment, using only what
// the shell has built in: they get no PATH.
struct SKPOSTInstallation
{
    SKPOSTInstallation()
    {
        // FilesIn(temporary.Path()) is how the tests find leftovers, so the setting must name this
        // folder before any run.
        CRegistrySettings::Instance().WriteString(RegistryKeys().settings, "TemporaryFilesFolder",
                                                  temporary.Path());
        std::filesystem::create_directories(kpost.GetBinFolder());
    }

    // The folder must exist already, which the constructor sees to. Installing under the same name
    // again replaces the script.
    void Install(const std::string& program, const std::string& body)
    {
        // No separator is added here, so GetBinFolder() has to end in one.
        const std::string path = kpost.GetBinFolder() + program;
        // The recording comes first and does not use up the arguments, so body can loop over them
        // again. An argument -t is recorded as [-t], which keeps blanks inside an argument
        // visible. Each launch overwrites the record, so it describes the last run.
        WriteWholeFile(path, "#!/bin/sh\n{ for a; do printf '[%s]' \"$a\"; done; echo; pwd; "
                             "export -p; } > \"" +
                                 seen + "\"\n" + body);
        ::chmod(path.c_str(), 0700);
    }

    // Constructed first and destroyed last, after both scratch folders. The order below matters
    // too: kpost and seen take their paths from folder and must stay after it.
    CSettingsSandbox sandbox;
    CScratchFolder folder;
    CScratchFolder temporary;
    CKPOSTInterface kpost{folder.Path() + "/KPOST/"};
    std::string seen = folder / "seen.txt";
};

// Of these four lines two are entries: OTHER lacks KPMC01, and KPMC01_B has no second word.
// xKPMC01y counts because KPMC01 may stand anywhere in the identifier.
const char* const kListWriter =
    "for a; do case $a in -l:*) list=${a#-l:};; esac; done\n"
    "printf 'KPMC01_A nc Fanuc Mill\\nOTHER tap Not Listed\\nxKPMC01y  tap   \\nKPMC01_B\\n' "
    "> \"$list\"\n";
}  // namespace

TEST(CKPOSTInterface, ListLinesBecomeEntries)
{
    struct Case
    {
        const char* line;
        bool entry;
        const char* identifier;
        const char* extension;
        const char* name;
    };
    // KPMC01 is matched with its case, and something must follow the identifier. A word is the
    // extension only if a blank comes after it: "tap   " gives .tap and no name, while the lone
    // "word" becomes the name and leaves the extension as a bare dot. A closing carriage return is
    // dropped.
    const Case cases[] = {
        {"KPMC01_A nc Fanuc Mill", true, "KPMC01_A", ".nc", "Fanuc Mill"},
        {"OTHER nc Fanuc Mill", false, "", "", ""},
        {"kpmc01 nc Lower Case", false, "", "", ""},
        {"KPMC01_B", false, "", "", ""},
        {"KPMC01_B ", false, "", "", ""},
        {"KPMC01_C   tap   ", true, "KPMC01_C", ".tap", ""},
        {"KPMC01_D word", true, "KPMC01_D", ".", "word"},
        {"KPMC01_E nc Name\r", true, "KPMC01_E", ".nc", "Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CKPOSTInterface::CKPOSTPostProcessor entry;
        ASSERT_EQ(ParseKPOSTListLine(c.line, entry), c.entry);
        // For a refused line only the answer is checked, not what the call left in entry.
        if (!c.entry)
            continue;
        EXPECT_EQ(entry.GetIdentifier(), c.identifier);
        EXPECT_EQ(entry.GetExtension(), c.extension);
        EXPECT_EQ(entry.GetName(), c.name);
    }
}

TEST(CKPOSTInterface, ListToolRunsInItsFolderWithFourVariablesOnly)
{
    SKPOSTInstallation installation;
    installation.Install("kpenum.exe", kListWriter);
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    ASSERT_TRUE(installation.kpost.GetPostProcessors(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].GetIdentifier(), "KPMC01_A");
    EXPECT_EQ(list[0].GetName(), "Fanuc Mill");
    EXPECT_EQ(list[1].GetIdentifier(), "xKPMC01y");
    EXPECT_EQ(list[1].GetExtension(), ".tap");
    // Its list is gone, and with it the folder the list was written in.
    EXPECT_EQ(FilesIn(installation.temporary.Path()), 0u);

    const std::string seen = ReadWholeFile(installation.seen);
    const std::string temporary = installation.temporary.Path() + "/";
    EXPECT_NE(seen.find("[-db:" + installation.kpost.GetDefaultDatabaseFolder() +
                        "][-l:" + temporary + "kpenum-"),
              std::string::npos);
    // The bracket followed by the line end shows that -t is the last argument. The part between
    // "kpenum-" and this file name is left open, as it may differ from run to run.
    EXPECT_NE(seen.find("/kpenum.txt][-t]\n"), std::string::npos);
    const std::string bin = installation.kpost.GetBinFolder();
    // pwd prints no trailing slash, so the one on the bin folder is cut off before comparing.
    EXPECT_NE(seen.find("\n" + bin.substr(0, bin.size() - 1) + "\n"), std::string::npos);
    // The quotes follow the form in which dash prints export -p, with the value in single quotes.
    for (const std::string& variable :
         {std::string("MC='winbins'"),
          "VELDRA_DIRECTORY='" + installation.kpost.GetKPOSTFolder() + "'",
          "TEMP='" + temporary + "'", "TMP='" + temporary + "'"})
        EXPECT_NE(seen.find("export " + variable + "\n"), std::string::npos) << variable;
    // This searches the whole record, so a variable whose name merely ends in PATH would fail it
    // as well.
    EXPECT_EQ(seen.find("PATH="), std::string::npos);
    EXPECT_EQ(seen.find("KAVREL_SETTINGS_DIR"), std::string::npos);
}

TEST(CKPOSTInterface, NoListWithoutTheToolOrItsAnswer)
{
    SKPOSTInstallation missing;
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    EXPECT_FALSE(missing.kpost.GetPostProcessors(list));

    SKPOSTInstallation silent;
    // With an empty body the script still records its launch and ends with success, so the false
    // answer has to come from the list that was never written.
    silent.Install("kpenum.exe", "");
    EXPECT_FALSE(silent.kpost.GetPostProcessors(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(FilesIn(silent.temporary.Path()), 0u);
}

TEST(CKPOSTInterface, PostProcessorRunNeedsTheTapeFile)
{
    SKPOSTInstallation installation;
    // The blank in the name shows, through the brackets of the record, that the path arrives as
    // one argument.
    const std::string tape = installation.folder / "out put.tap";
    const std::string cl = installation.folder / "in.ncl";
    const std::string listing = installation.folder / "out.lst";
    LiveWorkUnit unit;
    EXPECT_FALSE(installation.kpost.RunPostProcessor(unit, cl, "KPMC01_A", tape, listing));
    // This program runs and succeeds but writes no tape, which must count as a failure just like
    // the missing program above.
    installation.Install("kpost.exe", "");
    EXPECT_FALSE(installation.kpost.RunPostProcessor(unit, cl, "KPMC01_A", tape, listing));
    installation.Install("kpost.exe",
                         "for a; do case $a in -tap:*) echo N1 > \"${a#-tap:}\";; esac; done\n");
    // The script writes the tape but no listing, so a missing listing does not spoil the answer.
    EXPECT_TRUE(installation.kpost.RunPostProcessor(unit, cl, "KPMC01_A", tape, listing));
    EXPECT_NE(ReadWholeFile(installation.seen)
                  .find("[" + cl +
                        "][-po:KPMC01_A][-db:" + installation.kpost.GetDefaultDatabaseFolder() +
                        "][-tap:" + tape + "][-l:" + listing + "]"),
              std::string::npos);
}

TEST(CKPOSTInterface, IdentifiersOtherThanPlainWordsAreSkippedWithALogLine)
{
    SKPOSTInstallation installation;
    SCapturedLogDatabase logged;
    installation.kpost.SetLog(&logged.database);
    // Four lines go in: two good ones, OTHER, and one whose identifier holds a semicolon. Hyphens,
    // dots and digits are accepted, as KPMC01-2.b shows.
    installation.Install("kpenum.exe", "for a; do case $a in -l:*) list=${a#-l:};; esac; done\n"
                                       "printf 'KPMC01_MILL tap Mill Post\\nOTHER nc Lathe\\n"
                                       "KPMC01;rm tap Bad\\nKPMC01-2.b nc Good\\n' > \"$list\"\n");
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    ASSERT_TRUE(installation.kpost.GetPostProcessors(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].GetExtension(), ".tap");
    EXPECT_EQ(list[0].GetName(), "Mill Post");
    EXPECT_EQ(list[1].GetIdentifier(), "KPMC01-2.b");
    const auto lines = logged.window.Texts();
    // Exactly one log line: OTHER is passed over silently, and only the identifier that has KPMC01
    // but also a forbidden character is reported.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("KPOST post processor \"KPMC01;rm\" skipped"), std::string::npos);
}

TEST(CKPOSTInterface, CancelledPlanStopsAHungProgramAndTheListFolderGoes)
{
    SCancelledRun cancelled;
    LiveWorkUnit& unit = cancelled.unit;
    SKPOSTInstallation installation;
    // exec turns the shell into the sleeping program, so stopping the launched process leaves no
    // child running. The path is absolute because the script gets no PATH. Without the
    // cancellation each call would hang for 600 seconds.
    installation.Install("kpenum.exe", "exec /bin/sleep 600\n");
    installation.Install("kpost.exe", "exec /bin/sleep 600\n");
    std::vector<CKPOSTInterface::CKPOSTPostProcessor> list;
    EXPECT_THROW(installation.kpost.GetPostProcessors(unit, list), CPlanTerminationException);
    EXPECT_EQ(FilesIn(installation.temporary.Path()), 0u);
    const std::string tape = installation.folder / "part.nc";
    EXPECT_THROW(installation.kpost.RunPostProcessor(unit, installation.folder / "part.ncl",
                                                     "KPMC01_A", tape,
                                                     installation.folder / "p.lst"),
                 CPlanTerminationException);
    EXPECT_FALSE(FileExists(tape));
}
