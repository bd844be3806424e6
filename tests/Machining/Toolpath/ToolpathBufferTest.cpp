/*
 * Checks how a toolpath buffer reads the frags of a passes collection into segment lists, splits
 * single segments in place and takes over the cutter, and how the statistics measure frags. The
 * buffer tests create their frags in a fresh entity database, hand the keys to a collection and
 * open the buffer on the collection's key, while the statistics take a plain list of frag keys.
 * Points are given as an indexed list, in which an arc flag combined with an index marks that
 * point as the centre. End points taken over from the input are compared exactly, points computed
 * on an arc within a tolerance.
 */
#include "Machining/Toolpath/ToolpathBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/MathConstants.h"

#include "CutterCollection.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/ToolpathStatistics.h"

namespace {

// A line, a clockwise half circle and a climbing anticlockwise one back.
const STestPass kLineArcHelix{{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {1, 0, 2}},
                              {0, 1, kClockwiseArc | 2, 3, kAnticlockwiseArc | 2, 4},
                              {},
                              {}};

// Collects the end points in list order; the split test reads the last one to see that the list
// still finishes where it did.
std::vector<Cxyz<double>> Ends(const CToolpathBuffer::SegmentList& segments)
{
    std::vector<Cxyz<double>> ends;
    for (const CToolpathBuffer::FragSeg& segment : segments)
        ends.push_back(segment.end);
    return ends;
}
}  // namespace

TEST(CToolpathBuffer, ReadsEachFragsValidSegmentsWithTheirKinds)
{
    CEntityDatabase database;
    const CEntityKey cut = CreateTestFrag(database, kLineArcHelix, kTypeTessToolpathMill);
    // Both points are the same, so no valid segment comes out. The frag still takes its place in
    // buffer.frags with an empty list, which keeps the index of the next one at 2.
    const CEntityKey degenerate =
        CreateTestFrag(database, {{{3, 3, 3}, {3, 3, 3}}, {0, 1}, {}, {}}, kTypeTessToolpathRapid);
    // The third list gives an axis for each point, and the closing true has the frag walked
    // backwards.
    const CEntityKey tilted =
        CreateTestFrag(database, {{{0, 0, 0}, {0, 1, 0}}, {0, 1}, {{1, 0, 0}, {0, 1, 0}}, {}},
                       kTypeTessToolpathRapid, true);
    CToolpathBuffer buffer(&database, CreatePassesCollection(database, {cut, degenerate, tilted}));
    ASSERT_EQ(buffer.frags.size(), 3u);
    EXPECT_EQ(buffer.frags[0].fragKey, cut);
    EXPECT_TRUE(buffer.frags[1].segments.empty());
    // Only the tilted frag carries axes; one such frag is enough to make the whole buffer
    // multi-axis.
    EXPECT_TRUE(buffer.isMultiAxis);
    EXPECT_EQ(buffer.fullWidthResolution, -1.0);

    const std::vector<CToolpathBuffer::FragSeg> segments(buffer.frags[0].segments.begin(),
                                                         buffer.frags[0].segments.end());
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_TRUE(segments[0].isLine);
    EXPECT_EQ(segments[0].radius, 0);
    EXPECT_TRUE(segments[0].isCutting);
    // This half circle stays at z 0 and so is horizontal; the next one climbs from z 0 to z 2,
    // which makes it a helix.
    EXPECT_TRUE(segments[1].isHorizontalArc);
    EXPECT_TRUE(segments[1].clockwise);
    EXPECT_FALSE(segments[1].isHelix);
    EXPECT_TRUE(segments[2].isHelix);
    EXPECT_FALSE(segments[2].clockwise);
    // The climb does not count towards the radius: from the centre (0, 0, 0) to the start (-1, 0,
    // 0) it is 1.
    EXPECT_EQ(segments[2].radius, 1);
    EXPECT_EQ(segments[2].feedFactor, 1.0);

    // Walked against the grid: the axes stay with their grid positions.
    const CToolpathBuffer::FragSeg& reversed = buffer.frags[2].segments.front();
    // The points run from (0, 0, 0) to (0, 1, 0), so the reversed start is the second point, while
    // startAxis is still the first axis listed.
    EXPECT_EQ(reversed.start, (Cxyz<double>{0, 1, 0}));
    EXPECT_EQ(reversed.startAxis, (Cxyz<double>{1, 0, 0}));
    EXPECT_EQ(reversed.endAxis, (Cxyz<double>{0, 1, 0}));
    EXPECT_EQ(reversed.moveClass, 0);
    EXPECT_FALSE(reversed.isCutting);

    TList<std::pair<std::uint64_t, CToolpathBuffer::SegmentPosition>> listed;
    buffer.CollectSegments(listed);
    // The frags give 3 + 0 + 1 segments. The number stored with each position is the frag's index,
    // so the last entry has 2 although frag 1 adds nothing.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed.back().first, 2u);
}

TEST(CToolpathBuffer, EmptyCollectionAndWrongKeys)
{
    CEntityDatabase database;
    CToolpathBuffer empty(&database, CreatePassesCollection(database, {}));
    EXPECT_TRUE(empty.frags.empty());
    EXPECT_FALSE(empty.isMultiAxis);
    // A search with rfind from position 0 can match only at the very start, so this pins the
    // beginning of the message and leaves open what follows the bracket.
    EXPECT_EQ(FailureText([&] {
                  CToolpathBuffer(&database, kNoEntity);
              }).rfind("Record is not of expected type. [", 0),
              0u);
}

TEST(CToolpathBuffer, SplitKeepsFlagsAndExactEnds)
{
    CEntityDatabase database;
    CToolpathBuffer buffer(
        &database, CreatePassesCollection(
                       database, {CreateTestFrag(database, kLineArcHelix, kTypeTessToolpathMill)}));
    CToolpathBuffer::SegmentList& list = buffer.frags[0].segments;
    // A copy, not a reference, because the comparisons below need the values from before the
    // split, whatever happens to the list element.
    const CToolpathBuffer::FragSeg line = list.front();

    // Parameters too close in space: nothing changes.
    EXPECT_EQ(buffer.SplitSegment(list.begin(), list, 0.5, 0.5 + 1e-8), list.end());
    // The line is 1 long, so the two parameters lie only 1e-8 apart; the refusal is reported by
    // returning list.end().
    EXPECT_EQ(list.size(), 3u);
    // The whole segment: one equal copy.
    auto whole = buffer.SplitSegment(list.begin(), list, 0, 1);
    // With the range 0 to 1 there is nothing left over before or after it, so the count stays at
    // 3.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(whole->start, line.start);
    EXPECT_EQ(whole->end, line.end);

    // The helix in three, climbing through its pieces.
    auto helix = std::prev(list.end());
    const CToolpathBuffer::FragSeg old = *helix;
    auto middle = buffer.SplitSegment(helix, list, 0.25, 0.75);
    // The range 0.25 to 0.75 leaves a piece on either side, so one segment becomes three and the
    // list grows from 3 to 5. The returned iterator stands on the middle piece.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(Ends(list).back(), old.end);
    EXPECT_EQ(std::prev(middle)->start, old.start);
    // Starts one before the middle piece and runs to the end of the list, which covers all three
    // pieces. The centre must stay the same in each, z included, even though the pieces start at
    // different heights.
    for (auto piece = std::prev(middle); piece != list.end(); ++piece) {
        EXPECT_TRUE(piece->isHelix);
        EXPECT_EQ(piece->centre, old.centre);
    }
    // Height grows evenly with the parameter: of the climb of 2, a quarter is 0.5 and three
    // quarters are 1.5.
    EXPECT_NEAR(middle->start.z, 0.5, 1e-9);
    EXPECT_NEAR(middle->end.z, 1.5, 1e-9);
    // A quarter of the anticlockwise half turn from (-1, 0).
    EXPECT_NEAR(middle->start.x, -std::sqrt(0.5), 1e-9);
    // The helix starts at 180 degrees, and a quarter of its 180 degree sweep leads to 225 degrees,
    // where cosine and sine are both -sqrt(0.5).
    EXPECT_NEAR(middle->start.y, -std::sqrt(0.5), 1e-9);
}

TEST(ToolpathStatistics, CountsAndMeasuresOfFrags)
{
    CEntityDatabase database;
    ToolpathStatistics empty;
    EXPECT_EQ(empty.Accumulate(database, EntityList(false)), 0);
    EXPECT_EQ(empty.fragCount, 0);

    const CEntityKey collinear = CreateTestFrag(
        database, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 3}, {}, {}},
        kTypeTessToolpathMill);
    const CEntityKey arcs = CreateTestFrag(database, kLineArcHelix, kTypeTessToolpathRapid);
    // Neither a mill nor a rapid frag: its line of length 2 is counted among the frags and line
    // lengths but goes into neither the cut nor the rapid length.
    const CEntityKey slice =
        CreateTestFrag(database, {{{0, 0, 0}, {0, 2, 0}}, {0, 1}, {}, {}}, 5037);
    EntityList frags(false);
    for (const CEntityKey key : {collinear, arcs, slice})
        frags.Add(key);
    ToolpathStatistics statistics;
    const double total = statistics.Accumulate(database, frags);
    EXPECT_EQ(statistics.fragCount, 3);
    // Three lines from the collinear frag and one each from the other two.
    EXPECT_EQ(statistics.lineLengths.count, 5);
    // Only the two inner points of the collinear frag count as corners. A straight run gives -1,
    // not 1, and a deviation of 0; the joins between line and arc add no sample.
    EXPECT_EQ(statistics.cornerCosines.samples, (std::vector<double>{-1, -1}));
    EXPECT_EQ(statistics.cornerDeviations.samples, (std::vector<double>{0, 0}));
    EXPECT_EQ(statistics.arcLengths.count, 2);
    EXPECT_NEAR(statistics.planarArcSweeps.samples.at(0), Pi, 1e-9);
    // The helix unrolls to a right triangle with the half circle of length Pi as one side and the
    // climb of 2 as the other.
    EXPECT_NEAR(statistics.arcLengths.samples.at(1), std::sqrt(Pi * Pi + 4), 1e-9);
    EXPECT_EQ(statistics.helixRadii.samples, (std::vector<double>{1}));
    EXPECT_DOUBLE_EQ(statistics.cutLength, 3);
    // The line in the rapid frag is 1 long by itself, so anything above that must come from its
    // arcs.
    EXPECT_GT(statistics.rapidLength, 1);
    EXPECT_DOUBLE_EQ(total, statistics.cutLength + statistics.rapidLength);  // the slice adds none
}

TEST(CToolpathBuffer, SplitVerticalArcStaysInItsPlane)
{
    CEntityDatabase database;
    // The upper half circle from (1, 0, 0) over (0, 0, 1) to (-1, 0, 0).
    const STestPass over{{{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, kUpperVerticalArc | 1, 2}, {}, {}};
    CToolpathBuffer buffer(
        &database,
        CreatePassesCollection(database, {CreateTestFrag(database, over, kTypeTessToolpathMill)}));
    CToolpathBuffer::SegmentList& list = buffer.frags[0].segments;
    ASSERT_EQ(list.size(), 1u);
    const CToolpathBuffer::FragSeg old = list.front();
    ASSERT_TRUE(old.isVerticalArc);
    // The range reaches the end of the segment, so only a first half is left over and the list
    // grows to 2, not 3.
    const auto second = buffer.SplitSegment(list.begin(), list, 0.5, 1);
    ASSERT_EQ(list.size(), 2u);
    const CToolpathBuffer::FragSeg& first = list.front();
    EXPECT_EQ(first.start, old.start);
    EXPECT_EQ(second->end, old.end);
    EXPECT_EQ(first.end, second->start);
    // Half of the half circle is the top, (0, 0, 1). A split that turned about Z instead would
    // leave z at 0.
    EXPECT_NEAR(first.end.x, 0, 1e-9);
    EXPECT_NEAR(first.end.y, 0, 1e-9);
    EXPECT_NEAR(first.end.z, 1, 1e-9);
    for (const CToolpathBuffer::FragSeg& piece : list) {
        EXPECT_TRUE(piece.isVerticalArc);
        EXPECT_EQ(piece.arcAxis, old.arcAxis);
        EXPECT_EQ(piece.radius, old.radius);
    }
}

TEST(CToolpathBuffer, CutterFromTheCollectionsToolRecord)
{
    CEntityDatabase database;
    const CEntityKey key = CollectionWithCutter(database, {}, 5, 1);
    CToolpathBuffer buffer(&database, key);
    // The cutter is read even when the collection has no frags.
    EXPECT_TRUE(buffer.frags.empty());
    EXPECT_EQ(buffer.cutter.radius, 5);
    EXPECT_EQ(buffer.cutter.cornerRadius, 1);
}

// A frag that ends a hair past the start of an arc keeps a sliver of it:
// rounded to a program's digits its ends meet, and it would be read as a
// whole circle. Such a piece goes out straight; a longer arc stays one.
TEST(CToolpathBuffer, ArcSliverIsAStraightMove)
{
    struct Case
    {
        const char* name;
        Cxyz<float> end;
        bool line;
    };
    // The end uses -sin(a) because the arc is clockwise from (1, 0, 0). With a positive y the
    // sweep would be almost the full circle instead of 5e-4.
    const double a = 5e-4;  // rad, half a micron at radius 1
    const Case cases[] = {
        {"sliver", {static_cast<float>(std::cos(a)), static_cast<float>(-std::sin(a)), 0}, true},
        {"quarter", {0, -1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        const CEntityKey frag = CreateTestFrag(
            database,
            {{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, c.end}, {0, 1, kClockwiseArc | 2, 3}, {}, {}},
            kTypeTessToolpathMill);
        CToolpathBuffer buffer(&database, CreatePassesCollection(database, {frag}));
        ASSERT_EQ(buffer.frags.size(), 1u);
        // Two segments in both cases: the sliver is turned into a line, not dropped, so the path
        // keeps its exact end.
        ASSERT_EQ(buffer.frags[0].segments.size(), 2u);
        const CToolpathBuffer::FragSeg& piece = buffer.frags[0].segments.back();
        EXPECT_EQ(piece.isLine, c.line);
        EXPECT_EQ(piece.isHorizontalArc, !c.line);
        EXPECT_EQ(piece.end, (Cxyz<double>{c.end.x, c.end.y, c.end.z}));
    }
}
