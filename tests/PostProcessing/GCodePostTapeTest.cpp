#include <gtest/gtest.h>

#include <string>

#include "GCodePostFixture.h"
#include "GeneratedPostJob.h"
#include "Support/ScratchFolder.h"
#include "Support/TreeWalkOnly.h"

// The example G-code post writes the same tape, byte for byte, as the
// interpreter it was first written for did: a changed character in a tape
// file moves a machine. The date line is the only one that differs from
// day to day.

namespace {
}  // namespace

namespace {
std::string GeneratedJobTape()
{
    SGCodePost post;
    post.Register("G-code", kPostTypePush, ReadExamplePost(KAVREL_TEST_DATA, "gcode-post.mco"));
    const SGeneratedPostJob job(post, 1200, 100);
    EXPECT_TRUE(post.Post(job.toolpaths)) << ::testing::PrintToString(post.Lines());
    return WithoutDate(ReadWholeFile(post.output));
}
}  // namespace

// The post's functions run on slots where they can; on the tree walk
// alone, which defines what they do, the tape is the same.
TEST(GCodePostTape, TreeWalkWritesTheSameTape)
{
    const STreeWalkOnly treeWalk;
    EXPECT_EQ(GeneratedJobTape(),
              ReadWholeFile(KAVREL_TEST_DATA "/examples/gcode-post-generated.nc"));
}

TEST(GCodePostTape, GeneratedJobWritesTheReferenceTape)
{
    SGCodePost post;
    post.Register("G-code", kPostTypePush, ReadExamplePost(KAVREL_TEST_DATA, "gcode-post.mco"));
    const SGeneratedPostJob job(post, 1200, 100);
    ASSERT_TRUE(post.Post(job.toolpaths)) << ::testing::PrintToString(post.Lines());
    const std::string tape = WithoutDate(ReadWholeFile(post.output));
    EXPECT_EQ(tape, ReadWholeFile(KAVREL_TEST_DATA "/examples/gcode-post-generated.nc"));
}
