#include <gtest/gtest.h>

#include <string>

#include "Support/BuiltinsReference.h"
#include "Support/ReferencePage.h"

// docs/BUILTINS.md is what the declaration table and the descriptions hold
// today: a built-in added, or a description changed, makes it stale until
// scripts/builtins-reference writes it again.
TEST(BuiltinsReference, TheCommittedPageIsCurrent)
{
    const std::string committed = CommittedPage(KAVREL_SOURCE_DIR, "docs/BUILTINS.md");
    ASSERT_FALSE(committed.empty());
    const std::string current = BuiltinsReferenceText();
    EXPECT_NE(current.find("- `real Distance(const point& pt1, const point& pt2);`\n  The "
                           "distance between the two points."),
              std::string::npos);
    EXPECT_TRUE(committed == current)
        << "docs/BUILTINS.md is stale: run scripts/builtins-reference";
}

// The page cannot fall behind the engine: every declared built-in has a
// description, every description a declared built-in, and every bound
// built-in a section.
TEST(BuiltinsReference, EveryDeclaredBuiltinIsDescribed)
{
    for (const std::string& fault : BuiltinsReferenceFaults())
        ADD_FAILURE() << fault << " (tests/Support/BuiltinDescriptions.cpp)";
    const std::string page = BuiltinsReferenceText();
    EXPECT_EQ(page.find("no description yet"), std::string::npos);
    std::size_t listed = 0;
    for (std::size_t at = page.find("\n- `"); at != std::string::npos;
         at = page.find("\n- `", at + 1))
        ++listed;
    EXPECT_EQ(listed, BuiltinDescriptions().size());
}
