#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The command lines that README.md and the pages of docs/ show, so that the
// tests hold the text and the program together. A command is the first line
// of an indented block that starts with a program or script of the project;
// the rest of that block, blank lines aside, is what the command prints.

struct SDocumentedCommand
{
    std::filesystem::path page;  // relative to the source folder
    int line = 0;                // of the command, from 1
    std::string command;         // continuation lines joined with one space
    std::vector<std::string> output;
};

// Every documented command of README.md and docs/*.md, in page and line order.
std::vector<SDocumentedCommand> DocumentedCommands(const std::filesystem::path& source);

// The first indented block of a page that starts with this line, without its
// blank lines; empty when the page has none.
std::vector<std::string> DocumentedBlock(const std::filesystem::path& page,
                                         const std::string& firstLine);

// What each page that shows the command says it prints, against what it
// printed when run in root (the pages write the folder as /path/to/kavrel):
// one text per page whose lines differ, naming the page, the line and both
// texts. Empty when every page agrees, or none shows an output.
std::vector<std::string> DocumentedOutputMismatches(const std::filesystem::path& source,
                                                    const std::string& command,
                                                    const std::string& printed,
                                                    const std::filesystem::path& root);
