/*
 * Trims frags to ranges of height, and separately at given positions along a run of frags. The
 * tests create frags in a local database, pass their keys to a trim, and read the ends of the
 * resulting pieces through evaluators. Untouched frags keep their keys, while cut pieces get new
 * ones. Pieces are checked in the order of the returned list, which the trims define.
 */
#include "Machining/Toolpath/FragHeightTrim.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Toolpath/FragQueries.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"

namespace {

struct Piece
{
    Cxyz<double> start, end;
    // Length along the path, which shows that an arc was left out where the end point alone might
    // not.
    double length;
};

Piece PieceOf(CEntityDatabase& database, CEntityKey key)
{
    Quaternion identity = IdentityOrientation();
    CFragQueriesHolder frag;
    frag.Assign(CreateEvaluator(database, key, identity, 0));
    // Everything is returned by value, so a piece does not depend on the holder that was opened to
    // read it.
    return {frag->GetFragStartPosition().point, frag->GetFragEndPosition().point,
            frag->GetFragLength()};
}

EntityList Keys(const std::vector<CEntityKey>& keys)
{
    EntityList list(false);
    for (const CEntityKey key : keys)
        list.Add(key);
    return list;
}

void ExpectNear(const Cxyz<double>& a, const Cxyz<double>& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
}
}  // namespace

TEST(TrimFragsToZRange, KeepsThePiecesWithinTheRange)
{
    CEntityDatabase database;
    // Down from 10 to 0 over x from 0 to 10.
    const CEntityKey descending =
        CreateTestFrag(database, {{{0, 0, 10}, {10, 0, 0}}, {0, 1}, {}, {}}, kTypeTessToolpathMill);
    // Here x = 10 - z, so the limits 8 and 2 are met at x = 2 and x = 8. The piece keeps the
    // frag's downward direction and so starts at the upper limit.
    const EntityList cut = TrimFragsToZRange(Keys({descending}), database, 2, 8);
    ASSERT_EQ(cut.Elements().size(), 1u);
    EXPECT_NE(cut.Elements()[0], descending);
    const Piece piece = PieceOf(database, cut.Elements()[0]);
    ExpectNear(piece.start, {2, 0, 8});
    ExpectNear(piece.end, {8, 0, 2});

    // Ends on the limits count as inside; wholly outside gives nothing.
    const CEntityKey onLimits =
        CreateTestFrag(database, {{{0, 0, 8}, {1, 0, 2}}, {0, 1}, {}, {}}, kTypeTessToolpathMill);
    // A frag that just reaches both limits needs no cut and is returned under its own key.
    EXPECT_EQ(TrimFragsToZRange(Keys({onLimits}), database, 2, 8).Elements(),
              (std::vector<CEntityKey>{onLimits}));
    EXPECT_TRUE(TrimFragsToZRange(Keys({onLimits}), database, 9, 12).Elements().empty());

    // Two ranges: the pieces of each in range order.
    const EntityList two = TrimFragsToZRanges(database, Keys({descending}), {{0, 1}, {9, 10}});
    ASSERT_EQ(two.Elements().size(), 2u);
    // The range from 0 to 1 is listed first, so its piece, x from 9 to 10, comes first although
    // the frag passes through it last.
    ExpectNear(PieceOf(database, two.Elements()[0]).start, {9, 0, 1});
    ExpectNear(PieceOf(database, two.Elements()[1]).end, {1, 0, 9});
}

TEST(TrimFragsToZRange, LeavingOnAnArcEndsAtTheArcsStart)
{
    CEntityDatabase database;
    // A line at height 5, then a half-turn helix climbing to 10.
    const STestPass climbOut{
        {{0, 0, 5}, {1, 0, 5}, {0, 0, 5}, {-1, 0, 10}}, {0, 1, kAnticlockwiseArc | 2, 3}, {}, {}};
    const CEntityKey key = CreateTestFrag(database, climbOut, kTypeTessToolpathMill);
    // The helix climbs from 5 to 10 and passes the limit of 6 a fifth of the way round. The cut is
    // not placed there but at the arc's start, so only the straight line of length 1 remains.
    const EntityList cut = TrimFragsToZRange(Keys({key}), database, 0, 6);
    ASSERT_EQ(cut.Elements().size(), 1u);
    const Piece piece = PieceOf(database, cut.Elements()[0]);
    ExpectNear(piece.end, {1, 0, 5});
    EXPECT_NEAR(piece.length, 1, 1e-6);

    // The same helix alone: nothing lies inside beyond its start.
    const STestPass helixOnly{
        {{1, 0, 5}, {0, 0, 5}, {-1, 0, 10}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}};
    // Going back to the arc's start leaves no length at all here, and such a piece is not
    // returned.
    EXPECT_TRUE(
        TrimFragsToZRange(Keys({CreateTestFrag(database, helixOnly, kTypeTessToolpathMill)}),
                          database, 0, 6)
            .Elements()
            .empty());
}

TEST(TrimFragsAtSegmentParameters, DropsEverySecondStretch)
{
    CEntityDatabase database;
    const CEntityKey first =
        CreateTestFrag(database, {{{0, 0, 0}, {4, 0, 0}}, {0, 1}, {}, {}}, kTypeTessToolpathMill);
    const CEntityKey second = CreateTestFrag(
        database, {{{4, 0, 0}, {4, 4, 0}, {8, 4, 0}}, {0, 1, 2}, {}, {}}, kTypeTessToolpathMill);
    const EntityList run = Keys({first, second});
    // Each counter picks a segment, counted from 0 across the whole run, and the parameter at the
    // same index gives the fraction along it. The first frag holds segment 0 and the second holds
    // segments 1 and 2.
    auto trim = [&](const std::vector<int>& counters, const std::vector<double>& parameters) {
        IntList c(false);
        for (int v : counters)
            c.Add(v);
        RealList p(false);
        for (double v : parameters)
            p.Add(v);
        return TrimFragsAtSegmentParameters(database, run, c, p);
    };
    // Without cuts the run comes back unchanged, with the same keys in the same order.
    EXPECT_EQ(trim({}, {}).Elements(), run.Elements());

    // Two cuts on the first segment drop its middle.
    const EntityList middle = trim({0, 0}, {0.25, 0.75});
    // The cuts fall at x = 1 and x = 3. The stretch after the second cut runs on into the next
    // frag, which is untouched and keeps its key.
    ASSERT_EQ(middle.Elements().size(), 3u);
    ExpectNear(PieceOf(database, middle.Elements()[0]).end, {1, 0, 0});
    ExpectNear(PieceOf(database, middle.Elements()[1]).start, {3, 0, 0});
    EXPECT_EQ(middle.Elements()[2], second);

    // One cut: the run up to it survives, over the frag boundary.
    const EntityList one = trim({1}, {0.5});
    // Segment 1 runs from (4, 0, 0) to (4, 4, 0), so the cut is at (4, 2, 0) and everything after
    // it is dropped. The kept stretch is still returned as one piece per frag.
    ASSERT_EQ(one.Elements().size(), 2u);
    EXPECT_EQ(PieceOf(database, one.Elements()[0]).end, (Cxyz<double>{4, 0, 0}));
    ExpectNear(PieceOf(database, one.Elements()[1]).end, {4, 2, 0});

    // A cut at the very start leaves a first piece of no length.
    const EntityList atStart = trim({0, 2}, {0, 0.5});
    // The stretches alternate between kept and dropped, starting with kept. The empty first one
    // uses up the kept turn, so the path is dropped up to the middle of segment 2, at (6, 4, 0).
    ASSERT_EQ(atStart.Elements().size(), 1u);
    ExpectNear(PieceOf(database, atStart.Elements()[0]).start, {6, 4, 0});

    // The refused inputs are, in order: counters that go backwards, a parameter above 1, one below
    // 0, and lists of different lengths.
    for (const auto& [counters, parameters] :
         std::vector<std::pair<std::vector<int>, std::vector<double>>>{
             {{2, 1}, {0.5, 0.5}}, {{0}, {1.5}}, {{0}, {-0.1}}, {{0, 1}, {0.5}}})
        EXPECT_EQ(FailureText([&] { trim(counters, parameters); }).rfind("Bad input data.", 0), 0u);
}
