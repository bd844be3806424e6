#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "Support/MessagesReference.h"
#include "Support/ReferencePage.h"

// docs/MESSAGES.md is what the message table holds today: a text that is
// added or changed makes it stale until scripts/messages-reference writes it
// again.
TEST(MessagesReference, TheCommittedPageIsCurrent)
{
    const std::string committed = CommittedPage(KAVREL_SOURCE_DIR, "docs/MESSAGES.md");
    ASSERT_FALSE(committed.empty());
    const std::string current = MessagesReferenceText();
    EXPECT_NE(current.find("| 4344 | `\"%s\" is %s, not a file"), std::string::npos);
    EXPECT_NE(current.find("| 5040 | `Parameter record %d: surface of revolution start"),
              std::string::npos);
    EXPECT_TRUE(committed == current)
        << "docs/MESSAGES.md is stale: run scripts/messages-reference";
}

// A user who meets a message looks it up to learn what to change: every
// message the page lists says so, beside its family's advice.
TEST(MessagesReference, EveryMessageSaysWhatToDo)
{
    std::istringstream lines(MessagesReferenceText());
    int messages = 0;
    const std::regex row(R"(^\| (\d+) \| `.*` \| (.*) \|$)");
    for (std::string line; std::getline(lines, line);) {
        std::smatch cells;
        if (!std::regex_match(line, cells, row))
            continue;
        ++messages;
        EXPECT_GT(cells[2].length(), 5) << line;
        EXPECT_EQ(cells[2].str().find("no advice yet"), std::string::npos)
            << "describe message " << cells[1] << " in tests/Support/MessageAdvice.cpp";
    }
    EXPECT_GT(messages, 100);
}
