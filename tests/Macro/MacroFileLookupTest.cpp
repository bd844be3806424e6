/*
 * Checks how text is quoted as a macro string literal and how a macro file or function is found
 * from a plain or a localized name. The locate calls work in place: on success the name passed in
 * becomes the path of the file, and on a miss it is left as the plain name. The file tests write
 * into a temporary folder and make it current, so that the search finds just what the test put
 * there. Where the language matters, LC_ALL is set for the scope of the test, and a scripted
 * chooser stands in for the user.
 */
#include "Macro/MacroFileLookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Macro/RuntimeContext.h"
#include "MacroTestSupport.h"

TEST(QuoteMacroString, ReadsBackThroughTheLexer)
{
    const char* texts[] = {"", "plain", "a\\b", "say \"hi\"", "line\nfeed\r\ttab", "\\\"\\"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SMacroFixture fixture;
        // The quoted text goes through a real compile as an initialiser. The dump writes the
        // string's characters unescaped between quotes, so the expected text is the raw input and
        // not its quoted form.
        const CString quoted = QuoteMacroString(text);
        ASSERT_TRUE(fixture.environment.CompileString("string s = " + quoted + ";", "t"));
        EXPECT_EQ(fixture.sink.lines, std::vector<std::string>{});
        EXPECT_EQ(DumpList(*fixture.environment.Initialisers().back()),
                  std::string("(= s \"") + text + "\")");
    }
    EXPECT_EQ(QuoteMacroString(""), "\"\"");
    EXPECT_EQ(QuoteMacroString("a\"b\\"), "\"a\\\"b\\\\\"");
}

TEST(LocateMacroFile, FindsTheFileAlongTheSearchPathWithTheDefaultExtension)
{
    CTemporaryFolder folder;
    const std::string path = folder.WriteBytes("post.mco", "void f() { }");
    // Declared after folder, so it is destroyed first, while the folder still exists.
    const CScopedCurrentFolder current(folder.Path());
    CString name = "post";
    EXPECT_TRUE(LocateMacroFile(name));
    EXPECT_EQ(name, path);
    CString missing = "absent";
    EXPECT_FALSE(LocateMacroFile(missing));
    EXPECT_EQ(missing, "absent");
}

namespace {
// Sets LC_ALL for the scope, restoring what was there.
class CScopedLocale
{
public:
    explicit CScopedLocale(const char* locale)
    {
        // The value is copied because the setenv below may invalidate the pointer getenv returned.
        // An empty optional means the variable was unset, which differs from set but empty.
        if (const char* previous = std::getenv("LC_ALL"))
            m_previous = previous;
        ::setenv("LC_ALL", locale, 1);
    }
    ~CScopedLocale()
    {
        if (m_previous)
            ::setenv("LC_ALL", m_previous->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    // A copy would restore the variable a second time, at the wrong moment.
    CScopedLocale(const CScopedLocale&) = delete;
    CScopedLocale& operator=(const CScopedLocale&) = delete;

private:
    std::optional<std::string> m_previous;
};

// Answers with a path of its choice, or cancels; counts how often it was asked.
class CTestChooser : public IMacroFileChooser
{
public:
    explicit CTestChooser(std::optional<std::string> answer) : m_answer(std::move(answer)) {}
    bool ChooseMacroFile(CString& path) override
    {
        ++asked;
        // Recorded before path is overwritten, so a test can see the name the lookup offered.
        offered = path;
        if (!m_answer)
            return false;
        path = *m_answer;
        return true;
    }

    int asked = 0;
    std::string offered;

private:
    std::optional<std::string> m_answer;
};
}  // namespace

TEST(LocateMacroFile, LocalizedNameTriesTheLanguageThenItsDefaultCountryThenNone)
{
    CScopedLocale locale("en_GB.UTF-8");
    CTemporaryFolder folder;
    const CScopedCurrentFolder current(folder.Path());
    // For en_GB the suffixes are ENG, then ENU as the default country of English, then none.
    EXPECT_EQ(LocalizedNames("post%s", "en_GB"),
              (std::vector<CString>{"postENG", "postENU", "post"}));

    // The files are added from the least to the most specific. Each later lookup still has the
    // earlier files in reach, so the new one must win by order and not by being alone.
    const std::string plain = folder.WriteBytes("post.mco", "");
    CString pattern = "post%s";
    EXPECT_TRUE(LocateLocalizedMacroFile(pattern));
    EXPECT_EQ(pattern, plain);

    const std::string american = folder.WriteBytes("postENU.mco", "");
    // The previous call replaced the pattern with a path, so it is set again before each lookup.
    pattern = "post%s";
    EXPECT_TRUE(LocateLocalizedMacroFile(pattern));
    EXPECT_EQ(pattern, american);

    const std::string british = folder.WriteBytes("postENG.mco", "");
    pattern = "post%s";
    EXPECT_TRUE(LocateLocalizedMacroFile(pattern));
    EXPECT_EQ(pattern, british);

    // None of them: the user is asked with the plain name.
    CTestChooser cancels(std::nullopt);
    pattern = "absent%s";
    EXPECT_FALSE(LocateLocalizedMacroFile(pattern, cancels));
    EXPECT_EQ(cancels.asked, 1);
    EXPECT_EQ(cancels.offered, "absent");
    EXPECT_EQ(pattern, "absent");
}

TEST(LocateMacroFile, OrAskTakesTheChosenFileWhenItCanBeRead)
{
    CTemporaryFolder folder;
    const std::string chosen = folder.WriteBytes("chosen.mco", "");
    const CScopedCurrentFolder current(folder.Path());
    CString name = "absent";
    CTestChooser chooser(chosen);
    EXPECT_TRUE(LocateMacroFileOrAsk(name, chooser));
    EXPECT_EQ(name, chosen);

    // This path is never written to disk: the chooser answers true, yet the lookup must fail
    // because the file cannot be read.
    CTestChooser unreadable((folder.Path() / "gone.mco").string());
    name = "absent";
    EXPECT_FALSE(LocateMacroFileOrAsk(name, unreadable));

    // The library's own chooser never chooses, and a found file asks nobody.
    name = "absent";
    EXPECT_FALSE(LocateMacroFileOrAsk(name));
    EXPECT_EQ(name, "absent");
    CTestChooser idle(chosen);
    name = "chosen";
    EXPECT_TRUE(LocateMacroFileOrAsk(name, idle));
    EXPECT_EQ(idle.asked, 0);
}

TEST(CMacroRuntimeContext, CallFunctionLocalizedTakesTheFirstNameDefined)
{
    CScopedLocale locale("de_DE");
    struct Case
    {
        const char* source;
        const char* called;
    };
    // Under de_DE the names tried are hiDEU and then hi. The first case defines both and takes
    // hiDEU; the last defines just hiENU, which is no German name, so nothing runs.
    const Case cases[] = {
        {"string hiDEU() { return \"DEU\"; } string hi() { return \"plain\"; }", "[s: DEU]"},
        {"string hi() { return \"plain\"; }", "[s: plain]"},
        {"string hiENU() { return \"ENU\"; }", "not run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        SMacroFixture fixture;
        ASSERT_TRUE(fixture.environment.CompileString(c.source, "t"));
        CMacroRuntimeContext context(fixture.environment);
        StringList result;
        const bool ran = context.CallFunctionLocalized("hi%s", &result, {});
        EXPECT_EQ(ran ? result.ToText() : "not run", c.called);
    }
}
