#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

namespace {
// The anchor a heading's link takes: lower case, blanks as "-", and every
// other character but letters, digits, "-" and "_" left out.
std::string Anchor(const std::string& heading)
{
    std::string anchor;
    for (const char c : heading) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

std::set<std::string> Anchors(const std::filesystem::path& page)
{
    std::set<std::string> anchors;
    std::istringstream lines(SExampleJobRun::ReadWhole(page));
    bool fenced = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0)
            fenced = !fenced;
        else if (!fenced && line.rfind("#", 0) == 0)
            anchors.insert(Anchor(line.substr(line.find_first_not_of('#') + 1)));
    }
    return anchors;
}
}  // namespace

// The README's index and the pages' links lead where they say: every link
// to a file of the tree names one that is there, and a link to a heading
// one the page has.
TEST(ReadmeClaims, EveryLinkOfThePagesLeadsToAFileAndHeadingThatExist)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    std::vector<std::filesystem::path> pages = {source / "README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    const std::regex link(R"(\]\(([^()\s]+)\))");
    int headings = 0;
    for (const std::filesystem::path& page : pages) {
        const std::string text = SExampleJobRun::ReadWhole(page);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link);
             it != std::sregex_iterator(); ++it) {
            const std::string target = (*it)[1];
            if (target.find("://") != std::string::npos)
                continue;
            SCOPED_TRACE(page.filename().string() + ": " + target);
            const std::size_t hash = target.find('#');
            const std::filesystem::path file =
                hash == 0 ? page : page.parent_path() / target.substr(0, hash);
            ASSERT_TRUE(std::filesystem::exists(file)) << "no such file";
            if (hash == std::string::npos)
                continue;
            EXPECT_TRUE(Anchors(file).count(target.substr(hash + 1))) << "no such heading";
            ++headings;
        }
    }
    EXPECT_GT(headings, 5);
}

// The README's table of strategies and the kind numbers the hand-written
// pages name are plan kinds of the plans reference: each row's kinds are
// headed there by the name the row gives, and its linking kind is a linking
// plan.
TEST(ReadmeClaims, TheKindsThePagesNameArePlanKinds)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    const std::string plans = SExampleJobRun::ReadWhole(source / "docs/PLANS.md");
    std::map<std::string, std::string> kinds;  // number -> heading name
    const std::regex heading(R"(\n## (\d+) ([^\n]*))");
    for (auto it = std::sregex_iterator(plans.begin(), plans.end(), heading);
         it != std::sregex_iterator(); ++it)
        kinds[(*it)[1]] = (*it)[2];
    ASSERT_GT(kinds.size(), 100u);

    const std::string readme = SExampleJobRun::ReadWhole(source / "README.md");
    const std::regex row(R"(\n\| ([\d, ]+) \| ([^|]+) \| [^|]+ \| (\d+) \|)");
    int rows = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row);
         it != std::sregex_iterator(); ++it, ++rows) {
        SCOPED_TRACE((*it)[0].str());
        // A row names each of its kinds, or all of them by the words their
        // headings begin with.
        const auto split = [](const std::string& text) {
            std::vector<std::string> parts;
            std::istringstream in(text);
            for (std::string part; std::getline(in, part, ',');)
                parts.push_back(part.substr(part.find_first_not_of(' ')));
            return parts;
        };
        const std::vector<std::string> numbers = split((*it)[1].str());
        std::vector<std::string> names = split((*it)[2].str());
        if (names.size() != numbers.size())
            names.assign(numbers.size(), (*it)[2].str());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            ASSERT_TRUE(kinds.count(numbers[i])) << numbers[i] << " is no plan kind";
            EXPECT_EQ(kinds[numbers[i]].rfind(names[i], 0), 0u)
                << numbers[i] << " is " << kinds[numbers[i]];
        }
        const std::string linking = (*it)[3];
        ASSERT_TRUE(kinds.count(linking)) << linking << " is no plan kind";
        EXPECT_TRUE(std::regex_search(kinds[linking], std::regex("Link")))
            << linking << " is " << kinds[linking];
    }
    EXPECT_GT(rows, 10);

    for (const char* page : {"README.md", "docs/JOBS.md", "docs/EXAMPLES.md", "docs/ENGINE.md",
                             "docs/KAVREL.md", "docs/POST-PROCESSORS.md"}) {
        const std::string text = SExampleJobRun::ReadWhole(source / page);
        const std::regex kind(R"(\b5[12]\d\d\b)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kind);
             it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(kinds.count((*it)[0])) << page << " names " << (*it)[0];
    }
}
