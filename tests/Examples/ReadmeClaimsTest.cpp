#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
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
#include "Support/MessagesReference.h"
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

namespace {
// A page as running text: its fenced and indented code left out, its code
// spans made a word without quotes, its line breaks blanks.
std::string ProseOf(const std::string& page)
{
    std::string kept;
    std::istringstream lines(page);
    bool fenced = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (!fenced && line.rfind("    ", 0) != 0)
            kept += line + " ";
    }
    std::string prose;
    bool code = false;
    for (const char c : kept) {
        if (c == '`') {
            code = !code;
            if (code)
                prose += "CODE";
        } else if (!code && !(c == ' ' && !prose.empty() && prose.back() == ' ')) {
            prose += c;
        }
    }
    return prose;
}

// The sentences a page quotes in double quotes, a quote inside them (a
// name, "…") kept: they start with a capital and end with a full stop.
std::vector<std::string> QuotedSentences(const std::string& prose)
{
    std::vector<std::string> quotes;
    for (std::size_t i = 0; i + 1 < prose.size(); ++i) {
        if (prose[i] != '"' || (i > 0 && std::isalnum(static_cast<unsigned char>(prose[i - 1]))) ||
            !std::isupper(static_cast<unsigned char>(prose[i + 1])))
            continue;
        std::size_t j = i + 1;
        for (bool inner = false; j < prose.size(); ++j) {
            if (prose[j] != '"')
                continue;
            if (inner)
                inner = false;
            else if (prose[j - 1] == ' ' || prose[j - 1] == '(')
                inner = true;
            else
                break;
        }
        if (j == prose.size())
            break;
        const std::string quote = prose.substr(i + 1, j - i - 1);
        if (quote.size() >= 30 && (quote.back() == '.' || quote.back() == '!'))
            quotes.push_back(quote);
        i = j;
    }
    return quotes;
}
}  // namespace

// A message the pages quote as the system's own is one the engine's message
// table holds: a quote of a text reworded or gone since sends the reader
// looking for words no run prints. What the message fills in the page
// writes as "…", PATH or the number of its example.
TEST(ReadmeClaims, TheMessagesThePagesQuoteAreTheEnginesOwn)
{
    const std::filesystem::path source = KAVREL_SOURCE_DIR;
    std::vector<std::string> texts;
    const std::string table = MessagesReferenceText();
    const std::regex span("`([^`]+)`");
    const std::regex placeholder(R"(%[-+ #0-9.]*(?:ll|l|h)?[a-zA-Z]|%\d)");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), span);
         it != std::sregex_iterator(); ++it)
        texts.push_back(std::regex_replace((*it)[1].str(), placeholder, "\x01"));
    ASSERT_GT(texts.size(), 500u);

    std::vector<std::filesystem::path> pages = {source / "README.md"};
    for (const auto& entry : std::filesystem::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    const std::regex filled(R"(…|PATH|"[^"]*"|[0-9][0-9.]*)");
    int quoted = 0;
    for (const std::filesystem::path& page : pages) {
        // The generated pages quote the plans' own help and the table itself.
        const std::string name = page.filename().string();
        if (name == "MESSAGES.md" || name == "PLANS.md" || name == "BUILTINS.md")
            continue;
        for (const std::string& quote : QuotedSentences(ProseOf(SExampleJobRun::ReadWhole(page)))) {
            std::vector<std::string> words;
            for (auto it = std::sregex_token_iterator(quote.begin(), quote.end(), filled, -1);
                 it != std::sregex_token_iterator(); ++it)
                if (it->length() >= 4)
                    words.push_back(*it);
            const auto holds = [&words](const std::string& text) {
                std::size_t at = 0;
                for (const std::string& piece : words) {
                    at = text.find(piece, at);
                    if (at == std::string::npos)
                        return false;
                    at += piece.size();
                }
                return true;
            };
            ++quoted;
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), holds))
                << name << " quotes a message the engine does not have: \"" << quote << "\"";
        }
    }
    EXPECT_GE(quoted, 5);
}
