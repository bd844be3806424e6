/*
 * Judges pencil chains for discarding and splits them into pieces that keep the lower wall's node
 * in nodeA. SHandChain makes node pairs at chosen places with chosen contact normals, so that
 * convexity, length and climb are known numbers, and SHandNet puts such a chain into a net with an
 * owner. One test takes its chains from a real run of drops over two planes instead. Chain items
 * hold bare pointers to the hand-made nodes, so the hand must live as long as its chain is read.
 * Messages are checked through a log database captured for the running thread.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/Pencil/FullPencilNet.h"
#include "Machining/Pencil/PencilFixtures.h"
#include "Machining/ToolBoxSet/ContactPoint.h"
#include "Support/LogCapture.h"

namespace {
// Hand-made positions for a ball of radius 5: a valley item has its two
// contacts on walls that face each other across the chain, a ridge item on
// walls that face away; nodeA sits on the right of +X travel.
enum class EWalls
{
    valley,
    ridge,
    // Both contacts share one upright normal, so the two sides of the chain do not differ.
    level
};

struct SHandChain
{
    SHandChain() : ball(CutterFromRadii(5, 5)) {}

    CSCutLB* Node(float x, float y, float z, const Cxyz<double>& normal)
    {
        CSCutLB& node = nodes.emplace_back();
        node.tip = {x, y, z};
        // The ball's centre is 5 above the tip, and the contact lies one radius from it against
        // the normal. The normal {0, 0.6, 0.8} gives the contact {0, -3, 1}, on the right of +X
        // travel; {0, 0, 1} gives the tip itself.
        EncodeContactPoint(node.contact, Cxyz<double>{0, 0, 5} - normal * 5.0, normal, 0, true,
                           ball);
        return &node;
    }
    // Climb: nodeA's height less nodeB's.
    void Add(PencilChain& chain, float x, EWalls walls, float climb = 0)
    {
        // Both normals have length 1; otherwise the contact would not lie on the ball.
        Cxyz<double> a{0, 0.6, 0.8}, b{0, -0.6, 0.8};
        if (walls == EWalls::ridge)
            std::swap(a, b);
        if (walls == EWalls::level)
            a = b = {0, 0, 1};
        // The two nodes share x and y, so the climb is the only difference between their tips.
        chain.push_back({Node(x, 0, climb, a), Node(x, 0, 0, b), false, nullptr});
    }

    CCutter ball;
    // A deque, because adding at its end never moves the earlier nodes: the pointers handed to
    // chain items stay valid.
    std::deque<CSCutLB> nodes;
};

// A chain of hand-made positions in a net over the V-groove, whose drop
// cutter is the ball of the positions.
struct SHandNet
{
    SHandNet()
        : boundary(5, -9, 45, 11), owner(VGrooveFacets(-10, 60, 30), boundary, 5, 5, 0, -10),
          chain(MakeChain(net, owner))
    {
    }
    static PencilChain& MakeChain(FullPencilNet& net, CMeshPencilOwner& owner)
    {
        net.BuildWeave(17.5f, 0, owner, 0, -1);
        PencilChain& chain = net.chains.emplace_back();
        // Set by hand, since this chain does not come from the net's Build.
        chain.owner = &net;
        return chain;
    }
    // The order of these members matters: the owner keeps a reference to the boundary, and
    // MakeChain, which initialises the chain reference, uses the finished owner and net.
    SPencilBoundary boundary;
    CMeshPencilOwner owner;
    FullPencilNet net;
    PencilChain& chain;
    SHandChain hand;
};

std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}
}  // namespace

TEST(PencilPieces, DiscardsShortFewAndConvexPieces)
{
    struct SCase
    {
        const char* name;
        std::vector<float> xs;
        std::vector<EWalls> walls;
        // A piece of exactly this length is dropped too. No length reaches down to -1, so those
        // cases turn on their other values.
        double minimumLength;
        bool discarded;
        // Null where no convex message may appear, even if the piece is dropped for another
        // reason.
        const char* logged;
    };
    const float ninth = 0.9f;
    // The convex length runs between neighbouring ridge positions; the step from ridge to valley
    // does not count. For x 0, 0.9f, 1 the share is about 0.89999998, just under 0.9, and the
    // piece stays; for 0, 9, 10 it is 9 / 10, equal to 0.9 as a double, and the piece goes. The
    // last two cases show that length alone does not save a piece with fewer than three
    // significant positions.
    const SCase cases[] = {
        {"convex share of 0.9 in single precision stays",
         {0, ninth, 1},
         {EWalls::ridge, EWalls::ridge, EWalls::valley},
         -1,
         false,
         nullptr},
        {"convex share of 0.9 in double is dropped",
         {0, 9, 10},
         {EWalls::ridge, EWalls::ridge, EWalls::valley},
         -1,
         true,
         "Discarding convex pencil piece of length 10, convex part length 9"},
        {"exactly the minimum length is dropped",
         {0, 5, 10},
         {EWalls::valley, EWalls::valley, EWalls::valley},
         10,
         true,
         nullptr},
        {"just above the minimum length stays",
         {0, 5, 10},
         {EWalls::valley, EWalls::valley, EWalls::valley},
         9.99,
         false,
         nullptr},
        {"two significant positions are dropped",
         {0, 10},
         {EWalls::valley, EWalls::valley},
         -1,
         true,
         nullptr},
        {"positions whose normals agree are not significant",
         {0, 5, 10, 15},
         {EWalls::level, EWalls::level, EWalls::level, EWalls::level},
         -1,
         true,
         nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a message from an earlier one cannot be counted
        // here.
        SCapturedLogDatabase log;
        CScopedThreadDatabase scope(&log.database);
        SHandChain hand;
        PencilChain chain;
        for (std::size_t k = 0; k < c.xs.size(); ++k)
            hand.Add(chain, c.xs[k], c.walls[k]);
        EXPECT_EQ(chain.IsDiscardable(2, hand.ball, 0.5, c.minimumLength, false, false),
                  c.discarded);
        const std::vector<std::string> lines = LinesWith(log.window.Texts(), "Discarding convex");
        if (c.logged == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines.front().find(c.logged), std::string::npos) << lines.front();
        }
    }
}

TEST(PencilPieces, SharpClimbReversalInsertsAClimbChangingPiece)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    SHandNet groove;
    SHandChain& hand = groove.hand;
    PencilChain& chain = groove.chain;
    const CMeshPencilOwner& owner = groove.owner;
    chain.startId = 11;
    chain.endId = 12;
    chain.startKind = 1;
    chain.endKind = 1;
    // nodeA is 3 higher at x 0, 1 and 2 and 3 lower at x 3, 4 and 5, so the climb changes sign in
    // one step.
    for (int k = 0; k < 6; ++k)
        hand.Add(chain, static_cast<float>(k), EWalls::valley, k < 3 ? 3.f : -3.f);
    const SPencilLimits limits;
    TList<PencilChain> pieces;
    chain.SplitIntoPieces(pieces, 2, 0.5, 0.5, false, false, owner.StepTest(limits));

    // Six positions give eight items: those at x 2 and 3, on either side of the reversal, end the
    // up and down pieces and also form the changing piece between them.
    ASSERT_EQ(pieces.size(), 3u);
    auto it = pieces.begin();
    const PencilChain& up = *it++;
    const PencilChain& changing = *it++;
    const PencilChain& down = *it;
    EXPECT_EQ(up.size(), 3u);
    EXPECT_EQ(changing.size(), 2u);
    EXPECT_EQ(down.size(), 3u);
    // Every piece has its lower wall's node as nodeA.
    for (const PencilChain* piece : {&up, &down})
        for (const PencilChainItem& item : *piece)
            EXPECT_LT(PencilChain::Climb(item, owner.PencilDropCutter()), 0);
    // Up came in with nodeA the higher node, so its nodes are swapped and its direction kept. Down
    // already had the lower node in nodeA and is turned end for end, running 5, 4, 3.
    EXPECT_EQ(up.front().nodeA->tip.x, 0) << "the up stretch keeps its direction";
    EXPECT_EQ(down.front().nodeA->tip.x, 5) << "the down stretch is reversed";
    EXPECT_EQ(up.startId, 11);
    // The end made by the cut gets id -1 and kind 2 in place of the chain's own 12 and 1.
    EXPECT_EQ(up.endId, -1);
    EXPECT_EQ(up.endKind, 2);
    EXPECT_EQ(down.startId, 12) << "the chain's end, now at the front";
    EXPECT_EQ(down.endId, -1);
    EXPECT_EQ(changing.front().nodeA->tip.x, 2);
    EXPECT_EQ(changing.back().nodeA->tip.x, 3);
    const std::vector<std::string> lines =
        LinesWith(log.window.Texts(), "Inserting vertical climb-changing pioece at ");
    ASSERT_EQ(lines.size(), 1u);
    // none
    EXPECT_NE(lines.front().find("at 3.000000, 0.000000"), std::string::npos) << lines.front();
}

// With an overthickness the chain is cut at its gaps: each stretch of close
// positions is a range of its own, and a position with gaps on both sides
// belongs to none.
TEST(PencilPieces, OverthicknessCutsTheChainAtItsGaps)
{
    SHandNet groove;
    SHandChain& hand = groove.hand;
    PencilChain& chain = groove.chain;
    const CMeshPencilOwner& owner = groove.owner;
    chain.startId = 11;
    chain.endId = 12;
    // Steps of 0.5 inside each stretch, with gaps of 8 and 18 between them; the position at 30 has
    // a gap before it and the chain's end behind it.
    for (const float x : {0.f, 0.5f, 1.f, 1.5f, 2.f, 10.f, 10.5f, 11.f, 11.5f, 12.f, 30.f})
        hand.Add(chain, x, EWalls::valley);
    TList<PencilChain> pieces;
    // The owner itself has an overthickness of 0; the true passed here is what asks for the cut at
    // the gaps.
    chain.SplitIntoPieces(pieces, 2, 0.5, 0.5, false, true, owner.StepTest(SPencilLimits{}));

    ASSERT_EQ(pieces.size(), 2u);
    const PencilChain& first = pieces.front();
    const PencilChain& second = pieces.back();
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 5u);
    for (const PencilChainItem& item : first)
        EXPECT_LE(item.nodeA->tip.x, 2);
    for (const PencilChainItem& item : second)
        EXPECT_GE(item.nodeA->tip.x, 10);
    EXPECT_EQ(first.startId, 11) << "the first piece starts the chain";
    EXPECT_EQ(second.endId, -1) << "the lone position ends the chain, not the piece";
    // Items move out of the chain into the pieces: 11 less 5 and 5 leaves one.
    ASSERT_EQ(chain.size(), 1u) << "the lone position stays in the chain";
    EXPECT_EQ(chain.front().nodeA->tip.x, 30);
}

TEST(PencilPieces, WallsOfUnequalSlopeGivePiecesWithTheHigherWallOnTheRight)
{
    // z = -y on one side, z = 2y on the other.
    PencilMesh mesh(2);
    AddQuad(mesh[0], {-10, -30, 30}, {60, -30, 30}, {60, 0, 0}, {-10, 0, 0});
    AddQuad(mesh[1], {-10, 0, 0}, {60, 0, 0}, {60, 30, 60}, {-10, 30, 60});
    SPencilBoundary boundary(5, -9, 45, 11);
    CMeshPencilOwner owner(mesh, boundary, 5, 5, 0, -10);
    const SPencilLimits limits;
    FullPencilNet net;
    net.BuildWeave(17.5f, 0, owner, 0, -1);
    LiveWorkUnit unit;
    ASSERT_TRUE(net.Build(owner.BiTangentTest(limits), owner.StepTest(limits), unit));
    ASSERT_FALSE(net.chains.empty());
    TList<PencilChain> pieces;
    for (PencilChain& chain : net.chains)
        chain.SplitIntoPieces(pieces, limits.stepforward, 0.2, 1, false, false,
                              owner.StepTest(limits));
    ASSERT_FALSE(pieces.empty());
    for (const PencilChain& piece : pieces) {
        // With a single item the direction from first to last would be zero and the side test
        // below could not hold.
        ASSERT_GE(piece.size(), 2u);
        const double dx = double(piece.back().nodeA->tip.x) - piece.front().nodeA->tip.x;
        const double dy = double(piece.back().nodeA->tip.y) - piece.front().nodeA->tip.y;
        for (const PencilChainItem& item : piece) {
            // nodeB, on the steep wall, lies on the right of travel.
            const double sx = double(item.nodeB->tip.x) - item.nodeA->tip.x;
            const double sy = double(item.nodeB->tip.y) - item.nodeA->tip.y;
            // The cross product is positive when nodeB is on the right of travel. For travel (-1,
            // 0) and a side step (0, 1) it is 0 * 0 - 1 * (-1) = 1. As nodeB also has the larger
            // y, these pieces must run towards -X.
            EXPECT_GT(sx * dy - sy * dx, 0);
            EXPECT_GT(item.nodeB->tip.y, item.nodeA->tip.y);
        }
    }
}

TEST(PencilPieces, ChainWithTwoSignificantPositionsMakesNoPiece)
{
    SHandNet groove;
    SHandChain& hand = groove.hand;
    PencilChain& chain = groove.chain;
    const CMeshPencilOwner& owner = groove.owner;
    hand.Add(chain, 0, EWalls::valley);
    // Equal normals make this position insignificant, which leaves two of the three, one too few
    // for a piece.
    hand.Add(chain, 5, EWalls::level);
    hand.Add(chain, 10, EWalls::valley);
    TList<PencilChain> pieces;
    chain.SplitIntoPieces(pieces, 2, 0.5, -1, false, false, owner.StepTest(SPencilLimits{}));
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(chain.size(), 3u) << "the chain stays as it was";
}
