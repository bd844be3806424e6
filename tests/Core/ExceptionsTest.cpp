/*
 * Checks the texts that the exception classes produce and the message table they are loaded from.
 * Most cases raise an exception inside FailureText, which catches it and returns its text; a few
 * call GetErrorMessage directly to see its return value and how it treats the buffer. An id
 * without a message is handled in two ways: LoadMessageText reports the missing id, while the
 * exceptions leave that part of their text empty. Length limits are tested on both sides, in the
 * caller's buffer and in the formatted message.
 */
#include "Core/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Support/FailureText.h"

TEST(CExceptionSourceLocation, TextNamesMessageFileAndLine)
{
    EXPECT_EQ(FailureText([] {
                  ThrowSourceLocationException("templates\\TypedDtbObjectPtrR", 64,
                                               kMsgRecordNotOfExpectedType);
              }),
              "Record is not of expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 64.]");
}

TEST(CExceptionSourceLocation, RaisedWithoutATextNamesItsOwnPlace)
{
    // Must stay directly above the line that throws, since the expected number is derived from it.
    const int line = __LINE__ + 1;
    const std::string text = FailureText([] { ThrowSourceLocationException(kMsgBadInputData); });
    EXPECT_EQ(text, "Bad input data. [exception thrown from Core\\ExceptionsTest, line " +
                        std::to_string(line) + ".]");
}

TEST(CExceptionSourceLocation, SourceTextOfAPath)
{
    struct Case
    {
        const char* path;
        const char* text;
    };
    // The text starts after the last folder named exactly src or tests, so
    // /home/me/src/kavrel/src/Core/Exceptions.cpp gives Core\Exceptions. A folder such as mysrc
    // does not count, and without a root just the file name remains. The extension is cut from the
    // last part alone, so the dot in Core.d stays.
    const Case cases[] = {
        {"../../src/Machining/BoxSet/DropCutter.cpp", "Machining\\BoxSet\\DropCutter"},
        {"/home/me/src/kavrel/src/Core/Exceptions.cpp", "Core\\Exceptions"},
        {"src/Core/Exceptions.h", "Core\\Exceptions"},
        {"/work/tests/Core/ExceptionsTest.cpp", "Core\\ExceptionsTest"},
        {"/work/mysrc/Core/X.cpp", "X"},
        {"Lone.cpp", "Lone"},
        {"src/Core/NoExtension", "Core\\NoExtension"},
        {"src/Core.d/Name", "Core.d\\Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SourceText(c.path), c.text);
    }
}

TEST(CExceptionSourceLocation, ShortBufferReceivesFirstCharacters)
{
    const CExceptionSourceLocation e("templates\\TypedDtbObjectPtrR", 64,
                                     kMsgRecordNotOfExpectedType);
    char buffer[20];
    // Filled with x so that a missing terminating zero would show.
    std::memset(buffer, 'x', sizeof buffer);
    unsigned help = 7;
    ASSERT_TRUE(e.GetErrorMessage(buffer, sizeof buffer, &help));
    // 19 characters and the terminating zero fill the 20 bytes. A cut text still returns true, and
    // the help number is set to 0 over the caller's 7.
    EXPECT_STREQ(buffer, "Record is not of ex");
    EXPECT_EQ(help, 0u);

    char one[1] = {'x'};
    // A buffer of one byte has room for the terminating zero alone.
    ASSERT_TRUE(e.GetErrorMessage(one, 1));
    EXPECT_EQ(one[0], '\0');
}

TEST(CExceptionSourceLocation, MissingMessageLeavesEmptyPartBeforeBracket)
{
    // The blank before the bracket belongs to the format and stays even when the message is empty.
    EXPECT_EQ(FailureText([] { ThrowSourceLocationException("Core\\X", 3, 99999); }),
              " [exception thrown from Core\\X, line 3.]");
}

TEST(ErrorFamily, TextsOfEachClass)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        const char* text;
    };
    // A null name prints as nothing. The empty texts have different causes: an id without a
    // message, or a termination that has nothing to report.
    const Case cases[] = {
        {"macro runtime", [] { ThrowMacroRuntimeException("main", 12); },
         "A runtime error occured while executing main, line 12."},
        {"built-in with no name", [] { ThrowMacroRuntimeException(nullptr, 0); },
         "A runtime error occured while executing , line 0."},
        {"archive", [] { ThrowEntityArchiveException(kMsgArchiveTooShort); },
         "The archive file is too short. Some or all of the entities have not been read."},
        {"archive, unknown id", [] { ThrowEntityArchiveException(99999); }, ""},
        {"plan termination", [] { throw CPlanTerminationException(); }, ""},
        {"plan abort", [] { throw CPlanAbortException(kMsgNoBoundaries); },
         "No boundaries were provided for the process."},
        {"plan abort, unknown id", [] { throw CPlanAbortException(99999); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureText(c.raise), c.text);
    }
}

// A plan fails with its exception's text, and a long macro path once cut
// the reason after it, with what to change; a capacity given still cuts.
TEST(ErrorFamily, TextIsWholeHoweverLongUnlessACapacityIsGiven)
{
    const std::string head = "A runtime error occured while executing ";
    // Lengths about the first buffer's end, where a cut is hardest to tell,
    // and far past it; two-byte characters to be cut in half at the end.
    for (const std::size_t length : {200u, 205u, 206u, 207u, 208u, 209u, 210u, 600u}) {
        // The fixed parts take 40 and 10 bytes, so names of 200 to 210 bytes give texts of 250 to
        // 260. The two-byte unit overshoots an odd length by one: 205 becomes 206.
        for (const char* unit : {"a", "\xc3\xa9"}) {
            std::string name;
            while (name.size() < length)
                name += unit;
            SCOPED_TRACE(std::to_string(name.size()) + unit);
            const std::string whole = head + name + ", line 12.";
            EXPECT_EQ(FailureText([&] { ThrowMacroRuntimeException(name.c_str(), 12); }), whole);
            try {
                ThrowMacroRuntimeException(name.c_str(), 12);
            } catch (const CException& e) {
                const std::string cut = ExceptionText(e, kErrorTextCapacity);
                // One byte of the capacity is kept for the terminating zero. The cut text must
                // also be an unchanged beginning of the whole one.
                EXPECT_LE(cut.size(), kErrorTextCapacity - 1);
                EXPECT_EQ(whole.compare(0, cut.size(), cut), 0);
            }
        }
    }
}

TEST(ErrorFamily, AnswersWhetherTextIsMeaningful)
{
    char buffer[64] = "untouched";
    // False means there is no text, and the buffer is left as it was. The termination exception
    // differs: it answers true and writes an empty string, so a caller must look at the return
    // value and not just at the buffer.
    EXPECT_FALSE(CDeprecatedEntityException().GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_FALSE(CEntityArchiveException(99999).GetErrorMessage(buffer, sizeof buffer));
    EXPECT_TRUE(CPlanTerminationException().GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(CStructuredException, Texts)
{
    SExceptionRecord divide;
    // Wider than 32 bits on purpose: the text shows the low eight digits, 0x12345678.
    divide.instructionAddress = 0x7FF612345678ull;
    SExceptionRecord write;
    write.instructionAddress = 0x1000;
    // For an access violation the first parameter is 1 for a write and 0 for a read, and the
    // second is the address that was accessed.
    write.parameters[0] = 1;
    write.parameters[1] = 0xABCDEF0012345678ull;
    SExceptionRecord read = write;
    read.parameters[0] = 0;

    struct Case
    {
        const char* name;
        std::uint32_t code;
        SExceptionRecord record;
        const char* text;
    };
    // The code is passed beside the record, whose own code these cases leave unset. Access
    // violations have a text of their own, with a capital E in its opening words, and an unknown
    // code leaves the place of its name empty.
    const Case cases[] = {
        {"integer divide", kExceptionIntDivideByZero, divide,
         "Structured exception caught. Exception code: 0xC0000094. "
         "EXCEPTION_INT_DIVIDE_BY_ZERO\nGenerated by the instruction at \"0x12345678\""},
        {"write violation", kExceptionAccessViolation, write,
         "Structured Exception caught. Exception code: 0xC0000005. EXCEPTION_ACCESS_VIOLATION\n"
         "The instruction at \"0x00001000\" referenced memory at \"0x12345678\". The memory "
         "could not be written."},
        {"read violation", kExceptionAccessViolation, read,
         "Structured Exception caught. Exception code: 0xC0000005. EXCEPTION_ACCESS_VIOLATION\n"
         "The instruction at \"0x00001000\" referenced memory at \"0x12345678\". The memory "
         "could not be read."},
        {"unknown code", 0xE0000001, divide,
         "Structured exception caught. Exception code: 0xE0000001. \nGenerated by the "
         "instruction at \"0x12345678\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureText([&] { throw CStructuredException(c.code, c.record); }), c.text);
    }
}

TEST(LoadMessageText, FormatsAndReportsMissingIds)
{
    CString text = "old";
    // The old content is replaced even though the id is missing.
    LoadMessageText(text, 99999);
    EXPECT_EQ(text, "No description provided for message ID 99999.");
    LoadMessageText(text, kMsgSourceLocation, "a", "b", 7);
    EXPECT_EQ(text, "a [exception thrown from b, line 7.]");
}

TEST(LoadMessageText, CutsLongResultsAt2047Bytes)
{
    const std::string arg(5000, 'y');
    const CString text = MessageText(kMsgSourceLocation, arg.c_str(), "f", 1);
    EXPECT_EQ(text.size(), kMaxMessageText - 1);
    // The 5000 characters fill the limit by themselves, so the rest of the format, bracket
    // included, is cut off.
    EXPECT_EQ(text, std::string(kMaxMessageText - 1, 'y'));
}

TEST(LoadResourceString, BlocksAndEntries)
{
    // Lengths just below and at 255, and one far beyond, show that long entries come back whole.
    const std::string s254(254, 'a'), s255(255, 'b'), s600(600, 'c');
    const CMessageTable module{
        {0x11, "one"}, {0x21, s254.c_str()}, {0x22, s255.c_str()}, {0x23, s600.c_str()}};
    struct Case
    {
        std::uint32_t id;
        bool found;
        std::string text;
    };
    // Ids are grouped in blocks of 16, as in Windows string tables. 0x12 shares its block with
    // 0x11, so it is found and gives an empty text, while no entry lies in the block of 0x31, so
    // the call fails and leaves the output unchanged.
    const Case cases[] = {
        {0x11, true, "one"}, {0x12, true, ""},   {0x31, false, "unchanged"},
        {0x21, true, s254},  {0x22, true, s255}, {0x23, true, s600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CString out = "unchanged";
        EXPECT_EQ(LoadResourceString(out, module, c.id), c.found);
        EXPECT_EQ(out, c.text);
    }
}
