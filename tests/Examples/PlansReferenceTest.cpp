#include <gtest/gtest.h>

#include <string>

#include "Support/PlansReference.h"
#include "Support/ReferencePage.h"

// docs/PLANS.md is what the plan kinds declare today: a kind, input or
// default that changes makes it stale until scripts/plans-reference writes
// it again.
TEST(PlansReference, TheCommittedPageIsCurrent)
{
    const std::string committed = CommittedPage(KAVREL_SOURCE_DIR, "docs/PLANS.md");
    ASSERT_FALSE(committed.empty());
    const std::string current = PlansReferenceText();
    EXPECT_NE(current.find("## 5124 Raster Passes Plan"), std::string::npos);
    EXPECT_NE(current.find("`ConstraintBoundaries`"), std::string::npos);
    EXPECT_TRUE(committed == current) << "docs/PLANS.md is stale: run scripts/plans-reference";
}
