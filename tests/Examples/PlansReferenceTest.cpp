#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Support/PlansReference.h"

// docs/PLANS.md is what the plan kinds declare today: a kind, input or
// default that changes makes it stale until scripts/plans-reference writes
// it again.
TEST(PlansReference, TheCommittedPageIsCurrent)
{
    const std::filesystem::path page = std::filesystem::path(KAVREL_SOURCE_DIR) / "docs/PLANS.md";
    std::ifstream in(page, std::ios::binary);
    ASSERT_TRUE(in) << page;
    const std::string committed{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
    const std::string current = PlansReferenceText();
    EXPECT_NE(current.find("## 5124 Raster Passes Plan"), std::string::npos);
    EXPECT_NE(current.find("`ConstraintBoundaries`"), std::string::npos);
    EXPECT_TRUE(committed == current) << "docs/PLANS.md is stale: run scripts/plans-reference";
}
