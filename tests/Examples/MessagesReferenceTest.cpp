#include <gtest/gtest.h>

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
