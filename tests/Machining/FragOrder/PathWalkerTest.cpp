/*
 * Checks the arc and clockwise answers of a walker that stands on a node of a move's path, not on
 * a stored connection. One fixture path serves all cases of a test: each case rewrites the flags
 * of its centre node, builds a walker and places it on that node before asking.
 */
#include <gtest/gtest.h>

#include "Machining/FragOrder/LinkMoveFixture.h"
#include "Machining/FragOrder/PathWalker.h"

namespace {
// A move over a bare floor whose path is start, one centre node, end.
struct SArcPath
{
    SArcPath()
        : model(
              [] {
                  std::vector<LinkFacet> f;
                  AddFloor(f, -10, -10, 10, 10);
                  return f;
              }(),
              5),
          linker(model), move(linker, nullptr, &model.spacing, 0, 2, &style, {})
    {
        move.SetEndPoints({-1, 0, 0}, {1, 0, 0});
        move.StartPath();
        // Inserting before the end node puts the centre between start and end.
        centre = move.InsertElementBefore(move.EndNode(), move.front(), 5, 0);
        centre->SetPosition({0, 0, 0});
    }
    // The order of these members matters: linker is built from model, and move takes linker and
    // the addresses of model.spacing and style, so all three must be declared before it.
    SLinkModel model;
    CTestLinker linker;
    OrderedFragEntry style;
    CLinkMovementConnect move;
    CLinkMovementBase::Node centre;
};

TEST(PathWalker, ArcPiecesByEitherCentreFlag)
{
    SArcPath path;
    const struct
    {
        std::uint8_t flags;
        bool arc;
    } cases[] = {{2, true},
                 {8, true},
                 {10, true},
                 {4, false},
                 {16, false},
                 {0, false},
                 {2 | 1 | 4 | 32 | 64 | 128, true},
                 {1 | 4 | 16 | 32 | 64 | 128, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        path.centre->kindFlags = c.flags;
        PathWalker walker(path.move, true, false);
        walker.PlaceOn(path.centre);
        EXPECT_EQ(walker.IsArc(), c.arc);
    }
}

TEST(PathWalker, SenseFollowsSideAndBackwardsFlags)
{
    SArcPath path;
    const struct
    {
        bool fromStart, backwards;
        // The answer with 16 set, true when fromStart and backwards are equal.
        bool clockwiseWhenSet;
    } cases[] = {
        {false, false, true}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        // Both values keep 2 set, so the node stays an arc centre while 16 is switched.
        for (const std::uint8_t other : {2, 2 | 1 | 4 | 8 | 32 | 64 | 128}) {
            SCOPED_TRACE(testing::Message()
                         << c.fromStart << " " << c.backwards << " " << int(other));
            PathWalker walker(path.move, c.fromStart, c.backwards);
            path.centre->kindFlags = static_cast<std::uint8_t>(other | 16);
            walker.PlaceOn(path.centre);
            EXPECT_EQ(walker.IsClockwise(), c.clockwiseWhenSet);
            // The walker is not placed again after this change, so IsClockwise has to read the
            // node's flags at the call; a sense remembered by PlaceOn would fail here.
            path.centre->kindFlags = other;
            EXPECT_EQ(walker.IsClockwise(), !c.clockwiseWhenSet);
        }
    }
}
}  // namespace
