/*
 * Tests how a toolpath buffer marks cuts of full tool width, using straight passes at one height.
 * Frags go from a test database through a collection into a buffer; the marking runs there, and
 * the tests read the split segments back. The first test compares a slot with the pass one unit
 * beside it, the second tries another plan kind and resolution factors at and below zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Machining/Toolpath/ToolpathBuffer.h"
#include "Support/FailureText.h"
#include "CutterCollection.h"
#include "Support/TestToolpaths.h"

namespace {

// A cutting line at height -2 from (0, y) to (40, y).
CEntityKey Pass(CEntityDatabase& database, float y)
{
    return CreateTestFrag(database, {{{0, y, -2}, {40, y, -2}}, {0, 1}, {}, -2.0},
                          kTypeTessToolpathMill);
}

// How much of the entry's XY length is marked, and the factors seen.
double MarkedShare(const CToolpathBuffer::FragListEntry& entry)
{
    double marked = 0, total = 0;
    for (const CToolpathBuffer::FragSeg& segment : entry.segments) {
        const double length =
            std::hypot(segment.end.x - segment.start.x, segment.end.y - segment.start.y);
        total += length;
        if (segment.isFullWidth)
            marked += length;
    }
    // The entry needs some XY length: with none this is 0/0, a NaN, which fails greater-than and
    // less-than checks alike.
    return marked / total;
}
}  // namespace

TEST(FullWidthCuts, ASlotInFreshMaterialIsFullWidthAPassBesideOneIsNot)
{
    CEntityDatabase database;
    const CEntityKey slot = Pass(database, 0);
    const CEntityKey beside = Pass(database, 1);
    CToolpathBuffer buffer(&database, CollectionWithCutter(database, {slot, beside}, 2));
    buffer.ApplyFullWidthCutReduction(kTypeAreaClearancePassesPlan, 0.1, 5, 30);
    // The factor 0.1 times twice the 2 passed for the cutter.
    EXPECT_DOUBLE_EQ(buffer.fullWidthResolution, 0.4);
    EXPECT_GT(buffer.frags[0].segments.size(), 1u);  // split at the probes
    EXPECT_GT(MarkedShare(buffer.frags[0]), 0.95);
    EXPECT_LT(MarkedShare(buffer.frags[1]), 0.1);
    for (const CToolpathBuffer::FragSeg& segment : buffer.frags[0].segments)
        if (segment.isFullWidth) {
            // A reduction of 30 per cent leaves 0.7 of the feed.
            EXPECT_DOUBLE_EQ(segment.feedFactor, 0.7);
        }
    // The pieces still join up end to end.
    const CToolpathBuffer::SegmentList& pieces = buffer.frags[0].segments;
    // Stops one short of the end, so the list must hold at least one piece.
    for (auto p = pieces.begin(); std::next(p) != pieces.end(); ++p)
        EXPECT_EQ(p->end, std::next(p)->start);
}

TEST(FullWidthCuts, OtherPlanKindsAndBadResolution)
{
    CEntityDatabase database;
    CToolpathBuffer buffer(&database, CollectionWithCutter(database, {Pass(database, 0)}, 2));
    buffer.ApplyFullWidthCutReduction(5148, 0.1, 5, 30);
    ASSERT_EQ(buffer.frags[0].segments.size(), 1u);
    EXPECT_FALSE(buffer.frags[0].segments.front().isFullWidth);
    EXPECT_EQ(buffer.frags[0].segments.front().feedFactor, 1.0);
    for (const double factor : {0.0, -1.0})
        EXPECT_EQ(FailureText([&] {
                      buffer.MarkFullWidthCuts(kTypeAreaClearancePassesPlan, factor, 5);
                  }).rfind("Bad input data.", 0),
                  0u);
    // A cell far finer than memory allows is coarsened, not allocated.
    buffer.MarkFullWidthCuts(kTypeAreaClearancePassesPlan, 1e-7, 5);
    EXPECT_GT(MarkedShare(buffer.frags[0]), 0.95);
}
