/*
 * Reads commands and the output shown for them out of Markdown pages, and compares that output
 * with what a run printed. IndentedBlocks cuts a page into trimmed, non-empty blocks;
 * DocumentedCommands keeps those opening with a known program and splits each into command and
 * output. DocumentedOutputMismatches then picks the commands that match the one asked for. No
 * state is kept, so each call reads the pages from disk again.
 */
#include "Support/DocumentedCommands.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The programs a page may tell a reader to run, from the source folder.
constexpr const char* kCommandStarts[] = {"./scripts/", "build/", "cmake ", "ctest ", "python3 "};
// Where a page puts the folder a command ran in.
constexpr const char* kDocumentedRoot = "/path/to/kavrel";

bool IsIndented(const std::string& line)
{
    return line.rfind("    ", 0) == 0;
}

// Tabs and carriage returns count as blank, since getline leaves the \r of a CRLF page on the
// line.
bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Tabs stay at both ends; only spaces, and a trailing \r, are cut.
std::string Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(" \r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

// A plain prefix test. The space that ends "cmake " keeps a line such as "cmake-gui" from
// counting.
bool StartsCommand(const std::string& text)
{
    return std::any_of(std::begin(kCommandStarts), std::end(kCommandStarts),
                       [&](const char* start) { return text.rfind(start, 0) == 0; });
}

// A page that cannot be opened gives no lines, and so no blocks, rather than an exception.
std::vector<std::string> Lines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The indented blocks of a page: the line of each block's start and its
// lines, trimmed, blank lines left out. Blank lines inside a block, as
// Markdown reads them, do not end it.
std::vector<std::pair<int, std::vector<std::string>>> IndentedBlocks(const fs::path& page)
{
    const std::vector<std::string> lines = Lines(page);
    std::vector<std::pair<int, std::vector<std::string>>> blocks;
    bool inside = false;
    bool fenced = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Only a fence at the start of a line toggles this. The closing fence falls through to the
        // indent test below, which leaves no block open.
        if (line.rfind("```", 0) == 0)
            fenced = !fenced;
        if (fenced) {
            inside = false;
            continue;
        }
        if (IsBlank(line))
            continue;
        if (!IsIndented(line) || line.find_first_not_of(' ') == std::string::npos) {
            inside = false;
            continue;
        }
        // A list item's continuation is indented too, but follows its text
        // without a blank line: only a block after a blank line is code.
        if (!inside && (i == 0 || !IsBlank(lines[i - 1])))
            continue;
        // The line number counts from 1, so index 11 is stored as 12. The push below follows at
        // once, so no block is ever empty and callers may use front().
        if (!inside)
            blocks.push_back({static_cast<int>(i) + 1, {}});
        inside = true;
        blocks.back().second.push_back(Trimmed(line));
    }
    return blocks;
}

std::vector<fs::path> Pages(const fs::path& source)
{
    std::vector<fs::path> pages{source / "README.md"};
    std::vector<fs::path> docs;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md")
            docs.push_back(entry.path());
    // directory_iterator gives no fixed order; sorting keeps the results the same from run to run,
    // with README.md ahead of them.
    std::sort(docs.begin(), docs.end());
    pages.insert(pages.end(), docs.begin(), docs.end());
    return pages;
}

// True for the whole command or the last link of a chain: "cmake -B build && ctest" names "ctest"
// but not "cmake -B build", as the output shown is taken to be the last command's.
bool NamesCommand(const std::string& documented, const std::string& command)
{
    const std::string chained = " && " + command;
    return documented == command ||
           (documented.size() > chained.size() &&
            documented.compare(documented.size() - chained.size(), chained.size(), chained) == 0);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
}  // namespace

std::vector<SDocumentedCommand> DocumentedCommands(const fs::path& source)
{
    std::vector<SDocumentedCommand> found;
    for (const fs::path& page : Pages(source))
        for (const auto& [line, block] : IndentedBlocks(page)) {
            if (!StartsCommand(block.front()))
                continue;
            SDocumentedCommand command{fs::relative(page, source), line, block.front(), {}};
            std::size_t next = 1;
            // A command that goes on over the next line ends in && or \.
            while (next < block.size() &&
                   (command.command.ends_with("&&") || command.command.ends_with("\\"))) {
                // The backslash goes but && stays, because NamesCommand looks for it. "ctest \"
                // followed by "-V" becomes "ctest -V", and next ends at the first output line.
                if (command.command.ends_with("\\"))
                    command.command.pop_back();
                command.command = Trimmed(command.command) + " " + block[next++];
            }
            command.output.assign(block.begin() + static_cast<std::ptrdiff_t>(next), block.end());
            found.push_back(std::move(command));
        }
    return found;
}

// firstLine is compared with a trimmed line, so pass it without its indentation.
std::vector<std::string> DocumentedBlock(const fs::path& page, const std::string& firstLine)
{
    for (const auto& [line, block] : IndentedBlocks(page))
        if (block.front() == firstLine)
            return block;
    return {};
}

// Both sides are trimmed and lose their blank lines, so indentation never counts as a difference,
// while line order and the spacing within a line do.
std::vector<std::string> DocumentedOutputMismatches(const fs::path& source,
                                                    const std::string& command,
                                                    const std::string& printed,
                                                    const fs::path& root)
{
    std::vector<std::string> printedLines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
        if (!IsBlank(line))
            printedLines.push_back(Trimmed(line));
    std::vector<std::string> mismatches;
    for (const SDocumentedCommand& documented : DocumentedCommands(source)) {
        if (!NamesCommand(documented.command, command) || documented.output.empty())
            continue;
        std::vector<std::string> expected = documented.output;
        const std::string documentedRoot = kDocumentedRoot;
        // The search resumes behind the inserted root. A root that itself contains the documented
        // folder, such as /path/to/kavrel/run, would otherwise be found again without end.
        for (std::string& line : expected)
            for (std::size_t at = line.find(documentedRoot); at != std::string::npos;
                 at = line.find(documentedRoot, at + root.string().size()))
                line.replace(at, documentedRoot.size(), root.string());
        if (expected != printedLines)
            mismatches.push_back(documented.page.string() + ", line " +
                                 std::to_string(documented.line) + ", shows:\n" + Joined(expected) +
                                 "but it printed:\n" + Joined(printedLines));
    }
    return mismatches;
}
