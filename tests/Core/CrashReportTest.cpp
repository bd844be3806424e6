/*
 * Checks the crash report writer down to single bytes, along with the helpers that find the
 * faulting module, name the exception code and choose the report's path. The tests that write a
 * report fill an exception record by hand, so nothing really crashes, and read the file back
 * through a CCrashReportSandbox. The code under test lies in a library, so the address of one of
 * its functions stands for a fault outside the executable.
 */
#include "Core/CrashReport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

#include "Core/Paths.h"
#include "Support/CrashReportSandbox.h"

namespace {
std::size_t Count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    // The search goes on one character after each hit, so overlapping hits would be counted too.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}
}  // namespace

TEST(WriteCrashReport, LinesOfOneReport)
{
    CCrashReportSandbox reports;
    SExceptionRecord record;
    record.code = 0xC0000094;
    record.instructionAddress = reinterpret_cast<std::uintptr_t>(&WriteCrashReport);
    WriteCrashReport(record);
    const std::string bytes = ReadWholeFile(reports.Path());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("/\0/\0", 4));  // UTF-16LE, no byte-order mark

    // Eight hexadecimal digits and the terminating zero. The report shows the low 32 bits of the
    // address, so the mask below must match it on 64-bit systems.
    char address[9];
    std::snprintf(address, sizeof address, "%08X",
                  static_cast<unsigned>(record.instructionAddress & 0xFFFFFFFFu));
    const std::string exe = GetExecutablePath();
    // The faulting code lies in the library, which the report names as the module.
    const std::string library = GetModuleFilePath(reinterpret_cast<const void*>(&WriteCrashReport));
    const std::string text = reports.Text();
    // The banner line ends with two carriage returns and a line feed, and the comparison insists
    // on that. The 0 at the very end is the first digit of the segment number, which is thus
    // expected to be below 10.
    const std::string head = "//=====================================================\r\r\n"
                             "Exception code: C0000094 INT_DIVIDE_BY_ZERO\r\n"
                             "Fault address:  " +
                             std::string(address) + " 0";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // Segment number (two digits), a colon and the offset (eight digits).
    const std::string tail = " " + library + "\r\n\r\nPath: " + exe + "\r\nDate: ";
    // The head already includes one segment digit, so 10 characters remain before the tail: the
    // second digit, the colon and eight offset digits.
    const std::size_t at = head.size() + 10;
    EXPECT_EQ(text[head.size() + 1], ':');
    ASSERT_EQ(text.substr(at, tail.size()), tail);
    // Date: YYYY\MM\DD HH:MM:SS, ended by a line feed alone.
    const std::string date = text.substr(at + tail.size());
    // 19 characters of date and time and one line feed. The fixed length makes the index checks
    // below valid and leaves no room for a carriage return.
    ASSERT_EQ(date.size(), 20u);
    EXPECT_EQ(date.substr(0, 2), "20");
    EXPECT_EQ(date[4], '\\');
    EXPECT_EQ(date[7], '\\');
    EXPECT_EQ(date[13], ':');
    EXPECT_EQ(date[10], ' ');
    EXPECT_EQ(date[16], ':');
    EXPECT_EQ(date.substr(18), date.substr(18, 1) + "\n");
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[18])));
}

TEST(WriteCrashReport, UnknownCodeAndUnknownModule)
{
    CCrashReportSandbox reports;
    SExceptionRecord record;
    record.code = 0xE06D7363;
    // No module contains address 0x10, so its name stays empty and segment and offset are zeros. A
    // code without a name likewise leaves nothing after its blank.
    record.instructionAddress = 0x10;
    WriteCrashReport(record);
    const std::string text = reports.Text();
    EXPECT_NE(text.find("Exception code: E06D7363 \r\nFault address:  00000010 00:00000000 \r\n"),
              std::string::npos);
}

TEST(WriteCrashReport, ReportsAtTheSameMomentAreAllKept)
{
    CCrashReportSandbox reports;
    constexpr int kThreads = 4, kReports = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            SExceptionRecord record;
            record.code = 0xC0000005;
            for (int i = 0; i < kReports; ++i)
                WriteCrashReport(record);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::string text = reports.Text();
    // Four threads with 50 reports each must give 200 banners and 200 dates. A banner follows a
    // line feed in 199 cases, because the first one opens the file; a report written into another
    // would lower that count.
    EXPECT_EQ(Count(text, "//====="), std::size_t{kThreads * kReports});
    EXPECT_EQ(Count(text, "\r\nDate: "), std::size_t{kThreads * kReports});
    // Whole reports only: every banner directly follows a date line's end.
    EXPECT_EQ(Count(text, "\n//====="), std::size_t{kThreads * kReports - 1});
}

TEST(GetFaultModuleAndSection, FindsTheSegmentOfCode)
{
    CCrashReportSandbox reports;
    char name[4096];
    std::uint32_t section = 0;
    std::uintptr_t offset = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&GetFaultModuleAndSection);
    ASSERT_TRUE(GetFaultModuleAndSection(address, name, sizeof name, section, offset));
    EXPECT_EQ(std::string(name), GetModuleFilePath(reinterpret_cast<const void*>(address)));
    // Finding the executable here would mean that the lookup ignores which module holds the
    // address.
    EXPECT_NE(std::string(name), GetExecutablePath()) << "the library is a module of its own";
    // Segments count from 1; 0 stands for an address in no module, as in the report above.
    EXPECT_GE(section, 1u);
    EXPECT_GT(offset, 0u);
    // A failed lookup also clears the name, so the one found before does not remain in the buffer.
    EXPECT_FALSE(GetFaultModuleAndSection(0x10, name, sizeof name, section, offset));
    EXPECT_STREQ(name, "");
}

TEST(GetExceptionCodeName, TableOfTheReport)
{
    EXPECT_STREQ(GetExceptionCodeName(0xC0000005), "ACCESS_VIOLATION");
    EXPECT_STREQ(GetExceptionCodeName(0xC00000FD), "STACK_OVERFLOW");
    EXPECT_STREQ(GetExceptionCodeName(0x80000001), "GUARD_PAGE");
    // An unknown code gives an empty string and not null, so the result can be printed unchecked.
    EXPECT_STREQ(GetExceptionCodeName(0x12345678), "");
}

TEST(CrashReportPathFor, BesideTheExecutableElseInTheTemporaryFolder)
{
    CScratchFolder folder;
    // An extension is replaced and a missing one added, so both names give the same report path.
    EXPECT_EQ(CrashReportPathFor(folder / "host.exe"), folder / "host.RPT");
    EXPECT_EQ(CrashReportPathFor(folder / "host"), folder / "host.RPT");
    const char* temp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const std::string tempFolder = temp && *temp ? temp : "/tmp";
    // A folder that does not exist moves the report to the temporary folder but keeps the host's
    // name; an empty path has no name to keep and gets a default one.
    EXPECT_EQ(CrashReportPathFor(folder / "missing/host.exe"), tempFolder + "/host.RPT");
    EXPECT_EQ(CrashReportPathFor(""), tempFolder + "/kavrel.RPT");
}
