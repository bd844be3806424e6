#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The generated pages of docs/: the programs of tests/Tools write them, and
// a test compares each with the committed one.

// Writes the page to the one file named on the command line; the exit
// status of the program.
template <class Text> int WriteReferencePage(int argc, char** argv, Text&& text)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text();
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

// The committed page under the source folder; empty when it cannot be read.
inline std::string CommittedPage(const std::filesystem::path& sourceFolder, const char* page)
{
    std::ifstream in(sourceFolder / page, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
