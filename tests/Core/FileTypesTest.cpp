/*
 * Pins down how file names become numeric type codes and how filter texts are taken apart. A
 * filter text holds a name, a description and a pattern list on separate lines, and the first
 * pattern supplies an entry's default extension. Filter sets are fetched by number, and an entry's
 * text is filled in by a separate loading step.
 */
#include "Core/FileTypes.h"

#include <gtest/gtest.h>

#include "Dialogs/DocumentFilters.h"

// Letter case is ignored, and a last extension made of digits alone is passed over: "model.prt.12"
// is classified by ".prt" and gives 20. With nothing before the digits, as in "x.5", the code is
// 0.
TEST(DetectFileType, ClassifiesByTypeExtension)
{
    struct Case
    {
        const char* path;
        std::int32_t code;
    };
    const Case cases[] = {
        {"part.IGS", 1},        {"model.prt.12", 20}, {"body.g.3", 19}, {"x.5", 0},
        {"a.CATPART", 14},      {"file.1a", 0},       {"notes.txt", 0}, {"/d/a.hba", 16},
        {"b.iges", 1},          {"c.x_b", 15},        {"d.sldasm", 17}, {"e.step", 21},
        {"f.xas.7", 20},        {"g.450", 0},         {"h.g", 19},      {"noextension", 0},
        {"C:\\Data\\p.stl", 3}, {"m.mco", 12},        {"t.hmt", 11},    {"u.hdb", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DetectFileType(c.path), c.code);
    }
    // One numeric extension is skipped, not a run of them: ".3" goes, and ".12" is returned
    // although it is numeric too.
    EXPECT_EQ(GetTypeExtension("a.prt.12.3"), ".12");
    EXPECT_EQ(GetTypeExtension("x.5"), "");
    EXPECT_EQ(GetTypeExtension("file.1a"), ".1a");
}

TEST(ParseDocFilter, SplitsNameDescriptionAndPatterns)
{
    const SParsedDocFilter iges =
        ParseDocFilter("IGES Geometry\nIGES Files (*.igs;*.ige;*.iges)\n*.igs;*.ige;*.iges");
    EXPECT_EQ(iges.name, "IGES Geometry");
    EXPECT_EQ(iges.description, "IGES Files (*.igs;*.ige;*.iges)");
    EXPECT_EQ(iges.patterns, "*.igs;*.ige;*.iges");
    EXPECT_EQ(iges.patternCount, 3);
    EXPECT_EQ(GetFilterPattern(iges, 0), ".igs");
    EXPECT_EQ(GetFilterPattern(iges, 2), ".iges");
    // Valid indexes are 0 to 2 here; one past the last pattern gives an empty text instead of
    // failing.
    EXPECT_EQ(GetFilterPattern(iges, 3), "");

    // Without line breaks the whole text is taken as the pattern list.
    const SParsedDocFilter bare = ParseDocFilter("*.a;*.b");
    EXPECT_EQ(bare.name, "");
    EXPECT_EQ(bare.patterns, "*.a;*.b");
    EXPECT_EQ(ParseDocFilter("").patternCount, 0);
    EXPECT_FALSE(FilterMatchesExtension(0u, ".igs"));
    EXPECT_TRUE(FilterMatchesExtension(std::string_view("\nX\n*.Ab"), ".aB"));
}

TEST(GetDefaultExtension, FirstPatternOfAnEntry)
{
    const CDocumentFilterSet& geometry = GetDocumentFilterSet(2);
    EXPECT_EQ(GetDefaultExtension(geometry, 0), "hba");
    EXPECT_EQ(GetDefaultExtension(geometry, 1), "igs");
    // An index equal to the entry count is accepted and gives an empty extension, as does an
    // unknown type below.
    EXPECT_EQ(GetDefaultExtension(geometry, geometry.entries.size()), "");
    EXPECT_EQ(GetDefaultExtensionForType(geometry, 4), "stl");
    EXPECT_EQ(GetDefaultExtensionForType(geometry, 99), "");
    EXPECT_EQ(GetDefaultExtension(GetDocumentFilterSet(20), 0), "");
    // Own texts count when the top byte of the flags is set.
    CDocumentFilterSet own;
    own.flags = 0x01000000;
    own.entries.push_back({130, "\nTape Files (*.tap)\n*.tap", 1});
    EXPECT_EQ(GetDefaultExtension(own, 0), "tap");
    own.flags = 0;
    // The entry is unchanged and its text still names only *.tap, so "igs" shows that the text is
    // passed over once the flag byte is clear.
    EXPECT_EQ(GetDefaultExtension(own, 0), "igs");
}

TEST(DocumentFilterTables, TextsAreEmptyUntilFirstNeeded)
{
    // Taken by value, so loading the text below fills this copy and leaves the set's entry as it
    // was.
    SDocumentFilter filter = GetDocumentFilterSet(3).entries[0];
    EXPECT_EQ(filter.stringId, 133u);
    // Kinds are numbered apart from the codes of DetectFileType: *.mco is kind 9 here but code 12
    // there.
    EXPECT_EQ(filter.kind, 9u);
    EXPECT_EQ(filter.text, "");
    LoadFilterText(filter);
    EXPECT_EQ(filter.text, "\nMacro Files (*.mco)\n*.mco");
}
