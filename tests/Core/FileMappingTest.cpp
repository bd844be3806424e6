/*
 * Checks how files are mapped and read, and what happens to the messages attached to positions in
 * their text. Both tests first write small files into a scratch folder and then open them through
 * the classes under test. The second one switches two flags between its messages and compares what
 * the file kept with what the captured log window received.
 */
#include "Core/FileMapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "Core/TextInputOutputFile.h"
#include "Platform/FileException.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

namespace {

TEST(CFileMapping, MapsWholeFilesAndRefusesEmptyOrMissingOnes)
{
    CScratchFolder folder;
    // The temporary stream is closed at the end of the statement, so the 13 bytes are written
    // before MapFile opens the file.
    std::ofstream(folder / "data.txt", std::ios::binary) << "hello mapping";
    std::ofstream(folder / "empty.txt");

    CFileMapping mapped;
    ASSERT_TRUE(mapped.MapFile(folder / "data.txt"));
    EXPECT_TRUE(mapped.IsOpen());
    EXPECT_EQ(mapped.Size(), 13u);
    EXPECT_EQ(std::memcmp(mapped.View(), "hello mapping", 13), 0);
    EXPECT_TRUE(mapped.Close());
    EXPECT_EQ(mapped.View(), nullptr);
    EXPECT_EQ(mapped.Size(), 0u);

    CFileMapping empty;
    EXPECT_FALSE(empty.MapFile(folder / "empty.txt"));
    EXPECT_FALSE(empty.IsOpen());

    CFileMapping missing;
    // An empty file gives a false result, but a missing one raises an exception, so callers have
    // to handle both.
    try {
        missing.MapFile(folder / "missing.txt");
        FAIL() << "no exception";
    } catch (const CFileException& exception) {
        EXPECT_EQ(exception.GetCause(), CFileException::fileNotFound);
    }

    CFileMapping reading;
    ASSERT_TRUE(reading.OpenForReading(folder / "data.txt"));
    char buffer[8] = {};
    EXPECT_EQ(reading.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Five of the 13 bytes are consumed already, so these 8 end exactly at the end of the file and
    // the next read yields 0.
    EXPECT_EQ(reading.Read(buffer, 8), 8u);
    EXPECT_EQ(reading.Read(buffer, 8), 0u) << "a short read is no error";
}

TEST(CTextInputOutputFile, MessagesFollowTheCollectAndVerboseFlags)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase context(&log.database);
    CScratchFolder folder;
    std::ofstream(folder / "data.txt", std::ios::binary) << "0123456789";
    CTextInputOutputFile file(folder / "data.txt");
    ASSERT_TRUE(file.IsOpen());
    file.AddTextError(file.View() + 4, kMsgIntegerEndOfFile);
    file.SetVerboseMessages(false);
    file.AddTextWarning(file.View() + 5, kMsgIntegerEndOfFile);
    file.AddTextError(file.View() + 6, kMsgRealEndOfFile);
    file.SetCollectErrors(false);
    file.AddError(kMsgRealEndOfFile);
    // Four messages went in. Two are kept and two lines reach the window, neither from the
    // warning, which came while verbose messages were off.
    ASSERT_EQ(file.Errors().size(), 2u);
    const auto* first = dynamic_cast<const CTextError*>(file.Errors()[0].get());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Offset(), 4u);
    EXPECT_EQ(first->Severity(), kLogError);
    EXPECT_EQ(log.window.Texts(),
              (std::vector<std::string>{
                  "error: End of file found while trying to read an integer number.\n",
                  "error: End of file found while trying to read a real number.\n"}));
}

}  // namespace
