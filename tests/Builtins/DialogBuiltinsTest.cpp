#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "plans/Framework/UserInterfaceService.h"
#include "PostTestSupport.h"

namespace {
// A person who presses the given buttons and types the given answers in
// turn, and notes what they were shown.
class CScriptedUser : public IUserInterfaceService
{
public:
    int MessageBox(const CEntityDatabase*, const CString& text, int style) override
    {
        shown.push_back("box " + std::to_string(style) + ": " + text);
        const int button = buttons.front();
        buttons.pop_front();
        return button;
    }
    std::optional<CString> InputText(const CEntityDatabase*, const CString& caption,
                                     const CString& prompt, const CString& text) override
    {
        shown.push_back("input " + caption + "/" + prompt + ": " + text);
        const std::optional<CString> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<int> buttons;
    std::deque<std::optional<CString>> answers;
    std::vector<std::string> shown;
};

// Makes the user the service for the scope.
class CScopedUser
{
public:
    explicit CScopedUser(IUserInterfaceService& user) { SetUserInterfaceService(&user); }
    ~CScopedUser() { SetUserInterfaceService(nullptr); }
};
}  // namespace

TEST(DialogBuiltins, UnattendedAnswersAreTheDefaultsAndLogged)
{
    SPostRun run("int box(int s) { return MessageBox(\"Go on?\", s); }\n"
                 "int ok() { return box(48); }\n"
                 "int yesNo() { return box(4); }\n"
                 "int yesNoSecond() { return box(4 + 256); }\n"
                 "int retryCancelFourth() { return box(5 + 768); }\n"
                 "string text() { return InputBox(\"Cap\", \"Name:\", \"part\"); }\n"
                 "real number() { return InputReal(\"Cap\", \"Depth:\", 1.5); }\n");
    ASSERT_TRUE(run.compiled);
    EXPECT_EQ(run.Call("ok", "int"), "[i: 1]");
    EXPECT_EQ(run.Call("yesNo", "int"), "[i: 6]");
    EXPECT_EQ(run.Call("yesNoSecond", "int"), "[i: 7]");
    EXPECT_EQ(run.Call("retryCancelFourth", "int"), "[i: 4]");
    EXPECT_EQ(run.Call("text", "string"), "[s: part]");
    EXPECT_EQ(run.Call("number", "real"), "[r: 1.5]");
    const std::vector<std::string> lines = run.logged.window.Texts();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "information: Message box: Go on?\n");
    EXPECT_EQ(lines[4], "information: Input box: Cap: Name: part\n");
    EXPECT_EQ(lines[5], "information: Input box: Cap: Depth: 1.5\n");
}

TEST(DialogBuiltins, AnswersOfAPersonAtTheScreen)
{
    CScriptedUser user;
    CScopedUser scope(user);
    SPostRun run("int box() { return MessageBox(\"Go on?\", 4); }\n"
                 "string text() { return InputBox(\"Cap\", \"Name:\", \"part\"); }\n"
                 "real number() { return InputReal(\"Cap\", \"Depth:\", 1.5); }\n");
    user.buttons = {7};
    EXPECT_EQ(run.Call("box", "int"), "[i: 7]");

    user.answers = {CString("edited")};
    EXPECT_EQ(run.Call("text", "string"), "[s: edited]");
    user.answers = {std::nullopt};
    EXPECT_EQ(run.Call("text", "string"), "[s: part]");

    user.shown.clear();
    user.answers = {CString("abc"), CString(" 2e3 ")};
    user.buttons = {1};
    EXPECT_EQ(run.Call("number", "real"), "[r: 2000]");
    const std::vector<std::string> shown = {
        "input Cap/Depth:: 1.5", "box 0: Please enter a number.", "input Cap/Depth:: abc"};
    EXPECT_EQ(user.shown, shown);

    user.answers = {CString("abc"), std::nullopt};
    user.buttons = {1};
    EXPECT_EQ(run.Call("number", "real"), "[r: 1.5]");
    EXPECT_TRUE(run.logged.window.Texts().empty());
}

TEST(DialogBuiltins, DateAndTimeAreTextsOfNow)
{
    const std::string date = ValueOf("string", "GetCurrentDate()");
    const std::string time = ValueOf("string", "GetCurrentTime()");
    EXPECT_GT(date.size(), std::string("[s: ]").size());
    EXPECT_NE(date.find(std::to_string(1900 +
                                       [] {
                                           const std::time_t now = std::time(nullptr);
                                           std::tm local{};
                                           localtime_r(&now, &local);
                                           return local.tm_year;
                                       }())),
              std::string::npos);
    EXPECT_NE(time.find(':'), std::string::npos);
}
