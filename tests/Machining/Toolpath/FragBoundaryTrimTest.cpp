/*
 * Trims frags against a square boundary, with its right edge at x = 10 and its top edge at y = 10,
 * and checks which stretches survive on the interior or the exterior side. The tests add frags to
 * the fixture's database, run the trim over them, and open an evaluator on a resulting key to read
 * where the piece starts and ends. A frag that needs no cut comes back under its own key, so those
 * cases compare keys instead of positions.
 */
#include "Machining/Toolpath/FragBoundaryTrim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Messages.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Machining/Toolpath/FragSetFixture.h"
#include "Support/FailureText.h"

namespace {
struct SPiece
{
    Cxyz<double> start, end;
};

SPiece PieceOf(CEntityDatabase& database, CEntityKey key)
{
    Quaternion identity = IdentityOrientation();
    CFragQueriesHolder frag;
    frag.Assign(CreateEvaluator(database, key, identity, 0));
    // The positions are copied into the result by value, so they stay usable after the holder is
    // gone.
    return {frag->GetFragStartPosition().point, frag->GetFragEndPosition().point};
}

bool IsWrongType(const std::string& text)
{
    // Only the start of the text is compared, so detail after the message does not matter. An
    // empty text gives false.
    return text.rfind("Entity wrong type in evaluator.", 0) == 0;
}

void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

struct FragBoundaryTrim : ::testing::Test
{
    // Trims a single frag. Both rotations default to zero, so pass and boundary share one frame
    // unless a test turns them.
    EntityList Trim(CEntityKey key, double band, double join, bool exterior,
                    SAngleTriple pass = {0, 0, 0}, SAngleTriple boundary = {0, 0, 0})
    {
        EntityList keys(false);
        keys.Add(key);
        return TrimFragsToBoundaries(f.Database(), keys, band, join, exterior, *f.boundaries, pass,
                                     boundary, 0.01);
    }
    std::vector<SPiece> Pieces(const EntityList& keys)
    {
        std::vector<SPiece> pieces;
        for (const CEntityKey key : keys.Elements())
            pieces.push_back(PieceOf(f.Database(), key));
        return pieces;
    }

    // Google Test constructs the test object anew for each test, and this member with it.
    SSquareBoundaryFixture f;
};
}  // namespace

TEST_F(FragBoundaryTrim, ACrossingFragKeepsThePieceOnTheWantedSide)
{
    // The frag meets the edge at (10, 5, 1). Both sides are cut at the crossing itself, not at the
    // band's limits of x = 9.5 and 10.5, and the pieces keep z = 1.
    const CEntityKey key = f.Frag({{5, 5, 1}, {15, 5, 1}});
    struct SCase
    {
        bool exterior;
        Cxyz<double> start, end;
    } cases[] = {
        {false, {5, 5, 1}, {10, 5, 1}},
        {true, {10, 5, 1}, {15, 5, 1}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.exterior ? "exterior" : "interior");
        const EntityList kept = Trim(key, 0.5, 0, test.exterior);
        ASSERT_EQ(kept.Elements().size(), 1u);
        // A cut piece is a new entity, so the source key must not come back for it.
        EXPECT_NE(kept.Elements()[0], key);
        const SPiece piece = PieceOf(f.Database(), kept.Elements()[0]);
        ExpectNear(piece.start, test.start);
        ExpectNear(piece.end, test.end);
    }
}

TEST_F(FragBoundaryTrim, AFragAwayFromTheBoundaryGoesWholeBySide)
{
    const CEntityKey inside = f.Frag({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}});
    // The frag stays 2 short of the right and top edges, beyond the band of 0.5, so it is kept or
    // dropped whole.
    EXPECT_EQ(Trim(inside, 0.5, 0, false).Elements(), (std::vector<CEntityKey>{inside}));
    EXPECT_TRUE(Trim(inside, 0.5, 0, true).Elements().empty());
    // Rotations that cancel leave the frag where it is.
    EXPECT_EQ(Trim(inside, 0.5, 0, false, {0, 0, 0.5}, {0, 0, 0.5}).Elements(),
              (std::vector<CEntityKey>{inside}));
    // A band of no width cuts nothing, even across the boundary.
    const CEntityKey crossing = f.Frag({{5, 5, 0}, {15, 5, 0}});
    EXPECT_EQ(Trim(crossing, 0, 0, false).Elements(), (std::vector<CEntityKey>{crossing}));
}

TEST_F(FragBoundaryTrim, ANearPassLosesItsBandStretch)
{
    // Up to 0.2 below the top edge and down again: the band of 0.5 holds the
    // stretch above y = 9.5, over the corner.
    const CEntityKey key = f.Frag({{1, 5, 0}, {5, 9.8f, 0}, {9, 5, 0}});
    const std::vector<SPiece> pieces = Pieces(Trim(key, 0.5, 0, false));
    ASSERT_EQ(pieces.size(), 2u);
    ExpectNear(pieces[0].start, {1, 5, 0});
    // Only y is checked at the cuts. The climb reaches 9.5 after 4.5 of its 4.8, at x = 1 + 4 *
    // 4.5 / 4.8 = 4.75, and the descent mirrors it at 5.25.
    EXPECT_NEAR(pieces[0].end.y, 9.5, 1e-4);
    EXPECT_NEAR(pieces[1].start.y, 9.5, 1e-4);
    ExpectNear(pieces[1].end, {9, 5, 0});
    // The frag never crosses the edge, so the stretch lost from the interior is not handed to the
    // exterior either.
    EXPECT_TRUE(Trim(key, 0.5, 0, true).Elements().empty());
}

TEST_F(FragBoundaryTrim, StretchesCloserThanTheJoinDistanceActAsOne)
{
    // Two approaches to the top edge with a dip of about 1.2 between them.
    const CEntityKey key = f.Frag({{1, 5, 0}, {4, 9.8f, 0}, {4.5f, 9, 0}, {5, 9.8f, 0}, {9, 5, 0}});
    // The path leaves the band at (4.1875, 9.5) and enters it again at (4.8125, 9.5), so without
    // joining the dip survives as a third piece.
    EXPECT_EQ(Trim(key, 0.5, 0, false).Elements().size(), 3u);
    // The join distance of 2 exceeds the dip, so both band stretches and the dip between them are
    // dropped together.
    const std::vector<SPiece> joined = Pieces(Trim(key, 0.5, 2, false));
    ASSERT_EQ(joined.size(), 2u);
    ExpectNear(joined[0].start, {1, 5, 0});
    ExpectNear(joined[1].end, {9, 5, 0});
}

TEST_F(FragBoundaryTrim, AClosedFragWithItsSeamInABandKeepsNoPieceAtTheSeam)
{
    // A loop from (2, 9.8) down, across, up and back along the top edge.
    const CEntityKey loop = f.toolpaths.AddWholePassFrag(f.toolpaths.AddToolpath(
        {{2, 9.8f, 0}, {2, 2, 0}, {8, 2, 0}, {8, 9.8f, 0}}, {{0, 1, 2, 3, 0}}));
    // The band holds the first 0.3 of the way down as well as the return along the top, which meet
    // at the seam. The one piece left therefore runs from y = 9.5 on the left side to y = 9.5 on
    // the right.
    const std::vector<SPiece> pieces = Pieces(Trim(loop, 0.5, 0, false));
    ASSERT_EQ(pieces.size(), 1u);
    ExpectNear(pieces[0].start, {2, 9.5, 0});
    ExpectNear(pieces[0].end, {8, 9.5, 0});
    // Wholly in a band that takes the whole loop: whole by the side of its start.
    EXPECT_EQ(Trim(loop, 20, 0, false).Elements(), (std::vector<CEntityKey>{loop}));
}

TEST_F(FragBoundaryTrim, AKeyThatIsNoFragOrASetThatIsNoToolBoxSetIsRefused)
{
    CEntityKey key = f.Frag({{5, 5, 0}, {15, 5, 0}});
    // The inner block ends the read holder's life before the trim runs; only the toolpath's key is
    // carried out of it.
    CEntityKey toolpath = kNoEntity;
    {
        CEntityHolderR<CToolpathFrag> frag(&f.Database(), key);
        toolpath = frag->toolpathKey;
    }
    EXPECT_TRUE(IsWrongType(FailureText([&] { Trim(toolpath, 0.5, 0, false); })));
    Quaternion identity = IdentityOrientation();
    std::unique_ptr<EvaBase> fragEvaluator = CreateEvaluator(f.Database(), key, identity, 0);
    EntityList keys(false);
    keys.Add(key);
    // The frag key is valid here. What is refused is the boundary argument, an evaluator opened on
    // a frag.
    EXPECT_TRUE(IsWrongType(FailureText([&] {
        TrimFragsToBoundaries(f.Database(), keys, 0.5, 0, false, *fragEvaluator, {0, 0, 0},
                              {0, 0, 0}, 0.01);
    })));
}
