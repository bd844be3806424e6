/*
 * Exercises the log line object, the thread's database context, the lockable object and the
 * rotating log file. A log line collects its text through chained appends and reaches the sink of
 * its database as one entry when the object is destroyed, so the tests end a line's scope before
 * they read the window. The two threading tests on lines and locks depend on ownership by thread:
 * the same thread may enter again, another one has to wait. The file tests write short lines
 * against tiny limits, so that the byte counts decide which file a line ends up in.
 */
#include "Core/LogFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Core/LockableObject.h"
#include "Platform/Event.h"
#include "Support/LogCapture.h"
#include "Support/ScratchFolder.h"

TEST(CLogFilePtr, LineHoldsPrefixTextAndNumbersThenALineFeed)
{
    SCapturedLogDatabase log;
    // The temporary is destroyed at the end of this statement, and that is what delivers the line.
    // The appends add no separator of their own, hence "input0.5".
    CLogFilePtr(kLogError, &log.database).AppendText("bad input").AppendDouble(0.5);
    const std::vector<CCollectingLogWindow::SLine> lines = log.window.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, kLogError);
    EXPECT_EQ(lines[0].text, "error: bad input0.5\n");
}

TEST(CLogFilePtr, PrefixOfEachLevelWord)
{
    struct Case
    {
        std::int32_t level;
        const char* prefix;
    };
    // A level has a word when it is 1, 2 or 3, either plain or with exactly one of 0x4000000 and
    // 0x8000000 added. With both added, as in 0xC000001, or with another bit such as 0x10000000,
    // the word is empty and only ": " remains.
    const Case cases[] = {
        {1, "information: "},
        {0x4000001, "information: "},
        {0x8000001, "information: "},
        {2, "warning: "},
        {0x4000002, "warning: "},
        {0x8000002, "warning: "},
        {3, "error: "},
        {0x4000003, "error: "},
        {0x8000003, "error: "},
        {0, ": "},
        {4, ": "},
        {0xC000001, ": "},
        {0x10000001, ": "},
        {-1, ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SCapturedLogDatabase log;
        // Nothing is appended, yet the line is still delivered with its prefix and line feed.
        CLogFilePtr(c.level, &log.database);
        const std::vector<CCollectingLogWindow::SLine> lines = log.window.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(lines[0].text, std::string(c.prefix) + "\n");
    }
}

TEST(CLogFilePtr, AppendsTextAndNumbers)
{
    const std::int32_t value = -42;
    struct Case
    {
        const char* name;
        std::function<void(CLogFilePtr&)> append;
        const char* text;
    };
    // 4294967296 is 2 to the power 32, so its low 32 bits are 0, while 4294967295 still fits
    // whole. Null pointers add nothing and leave the chain usable.
    const Case cases[] = {
        {"double without fraction", [](CLogFilePtr& l) { l.AppendDouble(2.0); }, "2"},
        {"double of 15 decimals", [](CLogFilePtr& l) { l.AppendDouble(1.0 / 3); },
         "0.333333333333333"},
        {"float of 6 decimals", [](CLogFilePtr& l) { l.AppendFloat(0.1f); }, "0.1"},
        {"negative float", [](CLogFilePtr& l) { l.AppendFloat(-1.25f); }, "-1.25"},
        {"unsigned, low 32 bits", [](CLogFilePtr& l) { l.AppendUnsigned(4294967296u); }, "0"},
        {"unsigned", [](CLogFilePtr& l) { l.AppendUnsigned(4294967295u); }, "4294967295"},
        {"int", [](CLogFilePtr& l) { l.AppendInt(-7); }, "-7"},
        {"int at", [&](CLogFilePtr& l) { l.AppendIntAt(&value); }, "-42"},
        {"int at null", [](CLogFilePtr& l) { l.AppendIntAt(nullptr); }, ""},
        {"text and null text",
         [](CLogFilePtr& l) { l.AppendText("a").AppendText(nullptr).AppendString("b"); }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        {
            // Level 0 has no word, so each expected text starts with ": ". The block ends the line
            // before the window is read.
            CLogFilePtr line(0, &log.database);
            c.append(line);
        }
        EXPECT_EQ(log.window.Texts(), std::vector<std::string>{std::string(": ") + c.text + "\n"});
    }
}

TEST(CLogFilePtr, WithoutContextOrSinkDoesNothing)
{
    CEntityDatabase withoutSink;
    withoutSink.SetLogSink(nullptr);
    // Both ways of having nowhere to log are tried: no database at all, and a database whose sink
    // is null. The appends must stay callable in either case.
    for (CEntityDatabase* database : {static_cast<CEntityDatabase*>(nullptr), &withoutSink}) {
        CLogFilePtr line(kLogError, database);
        line.AppendText("x").AppendDouble(1).AppendInt(2).AppendUnsigned(3).AppendFloat(4);
    }
    EXPECT_EQ(withoutSink.GetLogSink(), nullptr);
}

TEST(CLogFilePtr, SinkOutsideWindowModeDropsEveryLine)
{
    CCollectingLogWindow window;
    CEntityDatabase database;
    // The sink keeps a pointer to the window, so the window is declared before the database that
    // owns the sink and is destroyed after it.
    database.SetLogSink(std::make_unique<LogSink>("discard", 0, &window));
    CLogFilePtr(kLogWarning, &database).AppendText("dropped");
    CLogFilePtr(kLogError, &database).AppendText("dropped too");
    EXPECT_TRUE(window.Lines().empty());
}

TEST(CLogFilePtr, NestedLinesOnOneThreadEachKeepTheirText)
{
    SCapturedLogDatabase log;
    {
        CLogFilePtr outer(kLogInformation, &log.database);
        outer.AppendText("outer ");
        // The inner line opens and ends while the outer one is still open, so it arrives first. It
        // must neither block on its own thread nor mix its text into the outer line.
        CLogFilePtr(kLogWarning, &log.database).AppendText("inner");
        outer.AppendText("done");
    }
    EXPECT_EQ(log.window.Texts(),
              (std::vector<std::string>{"warning: inner\n", "information: outer done\n"}));
}

TEST(CLogFilePtr, LineOfAnotherThreadWaitsUntilTheOpenLineEnds)
{
    SCapturedLogDatabase log;
    CEvent firstOpen(false, true);
    CEvent secondStarting(false, true);
    // Declared outside the block because it may only be joined once the first line has ended.
    // Joining inside would wait forever on a thread that itself waits for that line.
    std::thread second;
    {
        CLogFilePtr first(kLogInformation, &log.database);
        first.AppendText("first");
        second = std::thread([&] {
            secondStarting.SetEvent();
            CLogFilePtr(kLogInformation, &log.database).AppendText("second");
        });
        // The event is set before the second line is opened, so this wait cannot deadlock. The
        // expected order holds whether or not the other thread has already reached its line.
        secondStarting.Lock();
        first.AppendText(" ends");
    }
    second.join();
    EXPECT_EQ(log.window.Texts(),
              (std::vector<std::string>{"information: first ends\n", "information: second\n"}));
}

TEST(GetThreadDatabase, EachThreadHasItsOwnContext)
{
    CEntityDatabase database;
    CScopedThreadDatabase context(&database);
    EXPECT_EQ(GetThreadDatabase(), &database);
    // Starts as a non-null pointer, so the null seen later must have been stored by the other
    // thread.
    CEntityDatabase* seenByOther = &database;
    std::thread other([&] { seenByOther = GetThreadDatabase(); });
    other.join();
    EXPECT_EQ(seenByOther, nullptr);
}

TEST(CLockableObject, OwnerMayLockAgainWhileOthersWait)
{
    CLockableObject object;
    object.Lock();
    object.Lock();
    bool otherGotIt = true;
    // Tried from another thread, since the owner itself would be let in again. The flag starts as
    // true so that a refusal is visible.
    std::thread other([&] { otherGotIt = object.CriticalSection().TryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    object.Unlock();
    object.Unlock();
}

TEST(CRotatingLogFile, RotatesAtItsLimitKeepingThreeOldFiles)
{
    CScratchFolder folder;
    // The folders it needs are made for the user alone.
    const std::string path = folder / "state/kavrel/kavrel.log";
    // With a limit of 10 bytes, "one" and "two" take 8 and "three" would make 14, so it starts a
    // new file. "four" and "five" make exactly 10, which still fits. Five files arise in all, and
    // the one with "one" and "two" is dropped.
    CRotatingLogFile log(path, 10);
    ASSERT_TRUE(log.Open());
    for (const char* line :
         {"one\n", "two\n", "three\n", "four\n", "five\n", "six\n", "seven\n", "eight-long\n"})
        log.Write(line);
    // A line that would take the file past the limit starts a new one, even
    // when it is longer than the limit; the oldest beyond three is dropped.
    EXPECT_EQ(ReadWholeFile(path), "eight-long\n");
    EXPECT_EQ(ReadWholeFile(path + ".1"), "six\nseven\n");
    EXPECT_EQ(ReadWholeFile(path + ".2"), "four\nfive\n");
    EXPECT_EQ(ReadWholeFile(path + ".3"), "three\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".4"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((folder / "state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(CRotatingLogFile, WritersShareTheFileAndFollowEachOthersRotation)
{
    CScratchFolder folder;
    const std::string path = folder / "kavrel.log";
    WriteWholeFile(path, "earlier\n");
    // The earlier 8 bytes and "first a" make 16 of 20. "second a" would make 25 and so rotates,
    // after which "first b" brings the new file to 17. The first writer opened the file that is
    // now ".1", so it has to notice the change before it writes.
    CRotatingLogFile first(path, 20);
    CRotatingLogFile second(path, 20);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    first.Write("first a\n");    // appended after what was there
    second.Write("second a\n");  // rotates
    first.Write("first b\n");    // goes to the new file, not the old one
    EXPECT_EQ(ReadWholeFile(path + ".1"), "earlier\nfirst a\n");
    EXPECT_EQ(ReadWholeFile(path), "second a\nfirst b\n");
}
