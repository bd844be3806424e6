/*
 * Checks the macro built-ins that write tape and CL data files, down to the single byte. A test
 * compiles a small macro program into an SPostRun, calls its functions and compares the file on
 * disk with bytes put together by Word, RealWord and Record. A file has to be closed by the macro,
 * or by resetting the run's context, before its new content can be read under its own name. The
 * scratch folder is declared ahead of the run, so it is destroyed after it. Further tests cover
 * refused paths, wrong keys, logged messages and the splitting of arcs into chords.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/ProgramSettings.h"
#include "Database/EntityStore.h"
#include "PostProcessing/FileEntities.h"
#include "PostTestSupport.h"
#include "Support/ScratchFolder.h"

namespace {
// Takes ints so that values above 0x7F and plain characters can stand in one braced list without a
// narrowing error. Zero bytes are kept, where a string built from a literal would end at the first
// one.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// Lowest byte first, whatever the byte order of the machine: 14000 is 0x36B0 and becomes B0 36 00
// 00. The last shift needs no mask, since only eight bits are left of an unsigned 32-bit value.
std::string Word(std::uint32_t value)
{
    return Bytes(
        {int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24)});
}

std::string RealWord(float value)
{
    std::uint32_t word = 0;
    // Copies the bit pattern; a cast to an integer would convert the value and lose the fraction.
    // 1.5f is 0x3FC00000, which Word then writes as 00 00 C0 3F.
    std::memcpy(&word, &value, sizeof word);
    return Word(word);
}

// A format-1 record: byte count, field count, sequence number, data, byte count.
std::string Record(std::uint32_t sequence, const std::string& data)
{
    // The sequence number counts as a field too, hence the 1 added to the data's words.
    const std::uint32_t fields = static_cast<std::uint32_t>(data.size() / 4 + 1);
    // The top byte of the count word is the length of the whole record: 4 bytes for each field
    // plus 10 for the two count words and the two-byte field count. Shifting by 26 is multiplying
    // by 4 and shifting by 24. Five fields give 5 * 4 + 10 = 30, or 0x1E000000. The length fits
    // that byte up to 61 fields, so longer data cannot be described by this helper.
    const std::string count = Word((fields << 26) + (10u << 24));
    return count + Bytes({int(fields & 0xFF), int(fields >> 8)}) + Word(sequence) + data + count;
}

// Counts what is in the run's database, not what is on disk, so a test can tell whether an open
// left an entity behind.
std::size_t EntitiesOfType(SPostRun& run, std::int32_t type)
{
    return run.logged.database.GetEntityStore().GetKeysOfType(type).Size();
}
}  // namespace

TEST(TapeFileBuiltins, BlocksReplaceALongerFileWithCrLfLines)
{
    CScratchFolder folder;
    const std::string path = folder / "out.tap";
    // The old file is longer than the new content, so any of its bytes left behind after the last
    // block would show in the comparison.
    WriteWholeFile(path, std::string(100, 'x'));
    // The results are chained with &&, so one false from any call makes the whole function false.
    // The file is closed twice on purpose: a second close of the same entity must also report
    // true.
    SPostRun run("bool f() { entity ek; bool ok = ppOpenTapeFile(" + Quoted(path) +
                 ", ek, false);\n"
                 "  ok = ok && ppWriteTapeBlock(ek, \"G0 X1\");\n"
                 "  ok = ok && ppWriteTapeBlock(ek, \"\");\n"
                 "  ok = ok && ppWriteTapeBlock(ek, \"\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\");\n"
                 "  ok = ok && ppCloseTapeFile(ek) && ppCloseTapeFile(ek);\n"
                 "  return ok; }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("f", "bool"), "[b: true]");
    // The empty block still gets its line end. Of the three characters in the last block, the
    // first is 0xE9 in the ANSI code page, the euro sign is 0x80, and the third has no place there
    // and becomes "?".
    EXPECT_EQ(ReadWholeFile(path), "G0 X1\r\n\r\n" + Bytes({0xE9, 0x80, '?'}) + "\r\n");
    // Closing ends the run's hold on the file, but the entity that stands for it stays in the
    // database.
    EXPECT_TRUE(run.context->Resources().Elements().empty());
    EXPECT_EQ(EntitiesOfType(run, kTypeTapeFileEntity), 1u);
}

TEST(TapeFileBuiltins, UnicodeModeWritesUtf16WithByteOrderMark)
{
    CScratchFolder folder;
    const std::string path = folder / "out.tap";
    WriteWholeFile(path, std::string(100, 'x'));
    SPostRun run("void f() { entity ek; ppOpenTapeFile(" + Quoted(path) +
                 ", ek, true);\n"
                 "  ppWriteTapeBlock(ek, \"N1\"); ppWriteTapeBlock(ek, \"\xE2\x82\xAC\"); "
                 "ppCloseTapeFile(ek); }");
    EXPECT_EQ(run.CallVoid("f"), "ran");
    // The byte order mark stands once at the start, not before each block. Every character and
    // line end takes two bytes, low byte first, so the euro sign U+20AC, which the ANSI form
    // writes as 0x80, is AC 20 here.
    EXPECT_EQ(ReadWholeFile(path),
              Bytes({0xFF, 0xFE, 'N', 0, '1', 0, '\r', 0, '\n', 0, 0xAC, 0x20, '\r', 0, '\n', 0}));
}

TEST(TapeFileBuiltins, FilesLeftOpenAreCompleteOnceTheRunEnds)
{
    CScratchFolder folder;
    const std::string tape = folder / "open.tap";
    const std::string cld = folder / "open.cld";
    WriteWholeFile(tape, std::string(100, 'x'));
    WriteWholeFile(cld, std::string(100, 'x'));
    {
        // The macro closes neither file, so both are still held as resources of the context when
        // the function returns.
        SPostRun run("void f() { entity ek; entity ec; ppOpenTapeFile(" + Quoted(tape) +
                     ", ek, false);\n"
                     "  ppWriteTapeBlock(ek, \"M30\"); ppOpenCLDFile(" +
                     Quoted(cld) +
                     ", ec);\n"
                     "  ppWriteCLDBlock(ec, 14000, 0, \"\"); }");
        EXPECT_EQ(run.CallVoid("f"), "ran");
        EXPECT_EQ(run.context->Resources().Size(), 2u);
        // Destroying the context is what completes the files, so both reads have to come after
        // this line.
        run.context.reset();
        EXPECT_EQ(ReadWholeFile(tape), "M30\r\n");
        // With no field text the record holds just the two numbers given. Together with the
        // sequence number that is three fields, and a length of 3 * 4 + 10 = 22.
        EXPECT_EQ(ReadWholeFile(cld), Record(1, Word(14000) + Word(0)));
    }
}

// A run that fails part way leaves a tape of every block it wrote, also of
// those the writer still held gathered: the run's clean-up closes the file.
TEST(TapeFileBuiltins, BlocksWrittenBeforeAFailureAreKept)
{
    CScratchFolder folder;
    const std::string tape = folder / "failed.tap";
    std::string expected;
    // The same text the macro's loop writes, 208890 bytes in all, so a writer that gathers blocks
    // in memory is likely to have written some of them out and still hold others when the failure
    // comes.
    for (int i = 0; i < 20000; ++i)
        expected += "G1 X" + std::to_string(i) + "\r\n";
    {
        // The division by zero is the last statement, reached after all 20000 blocks and with the
        // file still open.
        SPostRun run("void f() { entity ek; ppOpenTapeFile(" + Quoted(tape) +
                     ", ek, false);\n"
                     "  int i = 0; while (i < 20000) { ppWriteTapeBlock(ek, \"G1 X\" + "
                     "IntToString(i)); i = i + 1; }\n"
                     "  i = i / 0; }");
        ASSERT_TRUE(run.compiled);
        EXPECT_NE(run.CallVoid("f").find("A runtime error occured"), std::string::npos);
        // The clean-up under test happens here; reading the file any earlier would miss it.
        run.context.reset();
        EXPECT_EQ(ReadWholeFile(tape), expected);
    }
}

TEST(TapeFileBuiltins, CLDRecordsOfTextAndMotion)
{
    CScratchFolder folder;
    const std::string path = folder / "out.cld";
    // The first two calls give their fields as text. A field with a point or an exponent becomes a
    // float word and a plain whole number an integer word, so "2E3" is the float 2000. Blanks may
    // lead, trail or repeat. -1 and 4294967295 end up as the same word, 0xFFFFFFFF.
    SPostRun run("bool f() { entity ec; ppOpenCLDFile(" + Quoted(path) +
                 ", ec);\n"
                 "  ppWriteCLDBlock(ec, 1000, 2, \"1.5 7\");\n"
                 "  ppWriteCLDBlock(ec, 2000, 1009, \"  250.0   2E3 -1  4294967295 \");\n"
                 "  pointList none;\n"
                 "  pointList pts = [p: MakePoint(1, 2, 3), MakePoint(4, 5, 6)];\n"
                 "  pointList axes = [p: MakePoint(0, 0, 1), MakePoint(0, 1, 0)];\n"
                 "  ppWriteCLD5000Block(ec, 5000, 5, 0, 0, pts, none);\n"
                 "  ppWriteCLD5000Block(ec, 5000, 5, 8, 9, pts, axes);\n"
                 "  return ppCloseCLDFile(ec); }");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("f", "bool"), "[b: true]");
    // Written out by hand and not through Record, so that the helper's own arithmetic is checked
    // as well: the sequence number, 1000, 2, 1.5 and 7 are five fields, and 5 * 4 + 10 is 0x1E.
    const std::string record1 = Word(0x1E000000) + Bytes({5, 0}) + Word(1) + Word(1000) + Word(2) +
                                RealWord(1.5f) + Word(7) + Word(0x1E000000);
    // The points of a pointList are kept sorted, so (0,0,1) comes first.
    const std::string expected =
        record1 +
        Record(2, Word(2000) + Word(1009) + RealWord(250) + RealWord(2000) + Word(0xFFFFFFFF) +
                      Word(0xFFFFFFFF)) +
        Record(3, Word(5000) + Word(5) + Word(0) + Word(0) + RealWord(1) + RealWord(2) +
                      RealWord(3) + RealWord(4) + RealWord(5) + RealWord(6)) +
        Record(4, Word(5000) + Word(5) + Word(8) + Word(9) + RealWord(1) + RealWord(2) +
                      RealWord(3) + RealWord(0) + RealWord(0) + RealWord(1) + RealWord(4) +
                      RealWord(5) + RealWord(6) + RealWord(0) + RealWord(1) + RealWord(0));
    // The last two records differ in the list of axes. When it is empty the points follow each
    // other, which gives 10 data words. When it is filled, each point is followed by the axis at
    // the same place in its list, which gives 16.
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST(TapeFileBuiltins, CLDFieldsThatAreNoNumbersAreRefused)
{
    CScratchFolder folder;
    // The last field is a number, but at 2 to the power of 32 it is one more than a 32-bit word
    // can hold; 4294967295 is still accepted in the test above.
    for (const char* field : {"abc", "12x", "1.2.3", "4294967296"}) {
        SCOPED_TRACE(field);
        // The run lives for one pass of the loop, so its context is gone before the next pass
        // opens the same path again.
        SPostRun run("void f() { entity ec; ppOpenCLDFile(" + Quoted(folder / "bad.cld") +
                     ", ec); ppWriteCLDBlock(ec, 2000, 1, \"" + field + "\"); }");
        EXPECT_EQ(
            run.CallVoid("f"),
            std::string("A runtime error occured while executing t, line 1. The CL data field \"") +
                field + "\" is not a number.");
    }
}

TEST(TapeFileBuiltins, PackedTextIsLittleEndianWords)
{
    // Four bytes are packed into each number, the first one lowest. "ABCD" is 0x44434241, or
    // 1145258561, and the "E" left over is 69 with zeros above it. "abc" is 0x636261, or 6513249.
    // The last row gives one byte, 0xE9, so the text is packed in the ANSI code page and not as
    // its two UTF-8 bytes.
    const SValueCase cases[] = {
        {"string", R"(ppPackCLDString("ABCDE"))", "[s: 1145258561 69]"},
        {"string", R"(ppPackCLDString("abc"))", "[s: 6513249]"},
        {"string", R"(ppPackCLDString(""))", "[s: ]"},
        {"string", "ppPackCLDString(\"\xC3\xA9\")", "[s: 233]"},
    };
    ExpectValues(cases);
}

TEST(TapeFileBuiltins, WrongKeysAndFailedOpens)
{
    CScratchFolder folder;
    SPostRun run("bool cldAsTape() { entity ec; ppOpenCLDFile(" + Quoted(folder / "a.cld") +
                 ", ec); return ppWriteTapeBlock(ec, \"x\"); }\n"
                 "bool unknown(entity ek) { return ppCloseTapeFile(ek); }\n"
                 "bool missing() { entity ek; return ppOpenTapeFile(" +
                 Quoted(folder / "no/such/out.tap") + ", ek, false); }\n");
    // An entity of another type and a key that is not in the database fail with different
    // messages. They are nearly alike, \"of the expected type\" here and \"of expected type\"
    // below, so both are compared in full.
    EXPECT_EQ(run.Call("cldAsTape", "bool"),
              "Record is not of the expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrW, line 101.]");
    EntityList unknownKey;
    unknownKey.Add(CEntityKey(987654));
    EXPECT_EQ(run.Call("unknown", "bool", {&unknownKey}),
              "Record is not of expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrW, line 86.]");
    const std::string failure = run.Call("missing", "bool");
    // The folder is what is missing, not the file about to be written: it
    // is named, after what to do.
    EXPECT_NE(failure.find("The output file's folder does not exist: create it, or name a file in "
                           "a folder that exists (\"" +
                           folder / "no/such" + "\")."),
              std::string::npos)
        << failure;
    // Neither the failed open nor the CL data file may leave a tape file entity in this run's
    // database.
    EXPECT_EQ(EntitiesOfType(run, kTypeTapeFileEntity), 0u);
}

TEST(TapeFileBuiltins, OpeningIsRefusedInPlanParametersAndLogged)
{
    CScratchFolder folder;
    SPostRun run("bool f() { entity ek; return ppOpenTapeFile(" + Quoted(folder / "p.tap") +
                 ", ek, false); }");
    // An ordinary run may open the file, and the path it opened is the first text in the log
    // window.
    EXPECT_EQ(run.Call("f", "bool"), "[b: true]");
    EXPECT_EQ(run.logged.window.Texts().front(),
              "information: Opening output file: " + folder / "p.tap" + "\n");
    EXPECT_EQ(ParameterProgramFailure("bool open() { entity ek; return ppOpenTapeFile(" +
                                          Quoted(folder / "q.tap") + ", ek, false); }",
                                      "open()"),
              RefusalText("ppOpenTapeFile"));
    // The refusal has to come before anything is created on disk, so the name must not exist
    // afterwards.
    EXPECT_FALSE(std::filesystem::exists(folder / "q.tap"));
}

namespace {
// A post program that counts the chord ends it is given and keeps the last.
std::string ArcProgram(const std::string& toleranceDeclaration, const std::string& arcCall)
{
    return toleranceDeclaration +
           "int count = 0; point last;\n"
           "void OutputPoint(entity ek, point p, int i, real f, int t) { count = count + 1; last = "
           "p; }\n"
           "string f(entity ek) { " +
           arcCall +
           " return IntToString(count) + \" \" +"
           " RealToString(GetXPosition(last), 6, false, \".\", true, false) + \" \" +"
           " RealToString(GetYPosition(last), 6, false, \".\", true, false); }";
}
}  // namespace

TEST(TapeFileBuiltins, LineariseArcEmitsChordEndsUpToTheArcEnd)
{
    struct Case
    {
        const char* name;
        const char* tolerance;
        const char* call;
        const char* value;
    };
    // A quarter circle of radius 10. With a tolerance of 0.01 a chord may span 2 * acos(1 - 0.01 /
    // 10), about 5.13 degrees, and 90 / 5.13 is 17.6, so 18 chords are needed.
    const char* quarter =
        "LineariseArc(ek, MakePoint(10, 0, 0), MakePoint(0, 0, 0), MakePoint(0, 10, 0), 10,"
        " MakePoint(0, 0, 1), true, 2, 1.0, 0);";
    // With tolerance 20 the same formula would let one chord span the full circle, yet 4 are
    // expected, so the step has an upper bound of its own. An arc that ends where it starts still
    // gives one point, its end. Zero and negative tolerances are run-time errors that name the
    // value.
    const Case cases[] = {
        {"default tolerance", "", quarter, "[s: 18 0 10]"},
        {"program tolerance", "real settings_rArcLinearisationTolerance = 0.01;\n", quarter,
         "[s: 18 0 10]"},
        {"tolerance beyond the radius", "real settings_rArcLinearisationTolerance = 20;\n",
         "LineariseArc(ek, MakePoint(10, 0, 0), MakePoint(0, 0, 0), MakePoint(0, -10, 0), 10,"
         " MakePoint(0, 0, 1), true, 2, 1.0, 0);",
         "[s: 4 0 -10]"},
        {"zero sweep", "",
         "LineariseArc(ek, MakePoint(10, 0, 0), MakePoint(0, 0, 0), MakePoint(10, 0, 0), 10,"
         " MakePoint(0, 0, 1), true, 2, 1.0, 0);",
         "[s: 1 10 0]"},
        {"zero tolerance", "real settings_rArcLinearisationTolerance = 0;\n", quarter,
         "A runtime error occured while executing t, line 4. The arc linearisation tolerance 0 is "
         "not greater than zero."},
        {"negative tolerance", "real settings_rArcLinearisationTolerance = -0.5;\n", quarter,
         "A runtime error occured while executing t, line 4. The arc linearisation tolerance -0.5 "
         "is not greater than zero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPostRun run(ArcProgram(c.tolerance, c.call));
        ASSERT_TRUE(run.compiled);
        EntityList tapeFile;
        // No tape is opened in this test. The key only fills the parameter, and the program's
        // OutputPoint does not look at it.
        tapeFile.Add(CEntityKey(1));
        EXPECT_EQ(run.Call("f", "string", {&tapeFile}), c.value);
    }
}

TEST(TapeFileBuiltins, NewContentReplacesTheTargetOnlyOnClose)
{
    CScratchFolder folder;
    const std::string path = folder / "out.tap";
    WriteWholeFile(path, "old content that is longer\r\n");
    // Opening and closing are separate functions so that the test can look at the folder between
    // the two calls, while the file is half written.
    SPostRun run("entity open() { entity ek; ppOpenTapeFile(" + Quoted(path) +
                 ", ek, false); ppWriteTapeBlock(ek, \"N1\"); return ek; }\n"
                 "bool close(entity ek) { ppWriteTapeBlock(ek, \"N2\"); return "
                 "ppCloseTapeFile(ek); }");
    ASSERT_TRUE(run.compiled);
    EntityList tape;
    const std::string key = run.Call("open", "entity");
    // The entity comes back as text. The first four characters are the bracket, type letter, colon
    // and blank; stoull then reads the digits and stops at the closing bracket.
    tape.Add(std::stoull(key.substr(4)));
    // The old file is whole while the new one grows beside it.
    EXPECT_EQ(ReadWholeFile(path), "old content that is longer\r\n");
    // The old file and the one being written. After the close there is one again, so the new file
    // has taken the old one's place and nothing is left beside it.
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
    EXPECT_EQ(run.Call("close", "bool", {&tape}), "[b: true]");
    EXPECT_EQ(ReadWholeFile(path), "N1\r\nN2\r\n");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(TapeFileBuiltins, LinksAndFoldersOutsideTheAllowedOnesAreRefused)
{
    CSettingsSandbox settings;
    CScratchFolder allowed;
    CScratchFolder outside;
    CProgramSettings::Instance().SetTemporaryFilesFolder(allowed.Path());
    std::filesystem::create_directory(allowed / "sub");
    // Two kinds of link: a folder inside the allowed one that leads outside, and a file name that
    // is itself a link. They are refused for different reasons, as the cases below show.
    std::filesystem::create_directory_symlink(outside.Path(), allowed / "away");
    std::filesystem::create_symlink(outside / "target.tap", allowed / "link.tap");
    WriteWholeFile(outside / "target.tap", "kept");
    // The messages name resolved paths. The scratch folders may themselves be reached through a
    // link, so the expected text has to be built from the canonical form.
    const std::string canonicalOutside = std::filesystem::canonical(outside.Path()).string();
    const std::string canonicalAllowed = std::filesystem::canonical(allowed.Path()).string();
    const auto noFile = [](const std::string& path) {
        return "The output file \"" + path +
               "\" names a folder or nothing at all. Give the plan's FileName the path of a file "
               "to write, such as \"./job.ngc\".";
    };
    // What to do first, then the path: the failure's line is cut at 255
    // characters.
    const auto refused = [](const std::string& path) {
        return "Name a file in the project's, tape, toolsheet or temporary-files folder, or in "
               "PostOutputRoot: the output file \"" +
               path + "\" lies outside them.";
    };
    struct Case
    {
        std::string name;
        std::string failure;  // empty: opens
    };
    // The first path has ".." in it but resolves to a place inside the allowed folder, so it
    // opens. For link.tap the message names the link and not its target. For away/target.tap the
    // folder link is followed first, and the place it leads to is judged and named.
    const Case cases[] = {
        {allowed / "sub/../sub/in.tap", ""},
        {allowed / "link.tap",
         "The output file \"" + canonicalAllowed + "/link.tap\" is a symbolic link."},
        {allowed / "away/target.tap", refused(canonicalOutside + "/target.tap")},
        {outside / "new.tap", refused(canonicalOutside + "/new.tap")},
        // No file named: told as such, not as a folder refused or access denied.
        {"", noFile("")},
        {allowed / "sub/", noFile(allowed / "sub/")},
        {allowed / "sub", noFile(allowed / "sub")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPostRun run("bool f() { entity ek; return ppOpenTapeFile(" + Quoted(c.name) +
                     ", ek, false) && ppCloseTapeFile(ek); }");
        EXPECT_EQ(run.Call("f", "bool"),
                  c.failure.empty()
                      ? "[b: true]"
                      : "A runtime error occured while executing t, line 1. " + c.failure);
        // A refused open must leave no entity, while one that succeeds leaves its entity even
        // after the close.
        EXPECT_EQ(EntitiesOfType(run, kTypeTapeFileEntity), c.failure.empty() ? 1u : 0u);
    }
    // The target outside still has its content, and it is the only file there, so the refused
    // new.tap was not created, nor any partly written file next to it.
    EXPECT_EQ(ReadWholeFile(outside / "target.tap"), "kept");
    EXPECT_EQ(FilesIn(outside.Path()), 1u);
}

TEST(TapeFileBuiltins, CharactersTheCodePageLacksAreWarnedOfOncePerFile)
{
    CScratchFolder folder;
    const std::string path = folder / "ansi.tap";
    // Both blocks contain the same character that the code page lacks, so a warning for each block
    // would show up as two lines.
    SPostRun run("void f() { entity ek; ppOpenTapeFile(" + Quoted(path) +
                 ", ek, false);\n"
                 "  ppWriteTapeBlock(ek, \"\xE2\x9C\x93 done\"); ppWriteTapeBlock(ek, "
                 "\"\xE2\x9C\x93\"); ppCloseTapeFile(ek); }");
    EXPECT_EQ(run.CallVoid("f"), "ran");
    EXPECT_EQ(ReadWholeFile(path), "? done\r\n?\r\n");
    std::vector<std::string> warnings;
    for (const auto& line : run.logged.window.Lines())
        if ((line.level & 0xFF) == kLogWarning)
            warnings.push_back(line.text);
    const std::string resolved = std::filesystem::canonical(folder.Path()).string() + "/ansi.tap";
    // Comparing the whole list checks the number of warnings along with the text: exactly one,
    // although two blocks had a character replaced.
    EXPECT_EQ(warnings,
              std::vector<std::string>{"warning: Characters that the ANSI code page lacks "
                                       "were written as \"?\" to \"" +
                                       resolved + "\".\n"});
}
