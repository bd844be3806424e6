/*
 * Checks the probe line that crosses a cell of a weave at slice height, and how facets and edges
 * block intervals along it. A segment clips a given line to its cell, while a sweep and a span
 * place the line across a reference and clip it again when it is moved. The clipped chord sets the
 * reach used to reject cells, and the contact kernels work in its frame. Those kernels are shared,
 * so tests that replace them must put the old ones back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Geometry/Segment2D.h"
#include "Machining/BoxSet/BoxCellBounds.h"
#include "Machining/Fibre/SideProfileContacts.h"
#include "Machining/Fibre/SideProfileSegment.h"
#include "Machining/Fibre/SideProfileSpan.h"
#include "Machining/ZLevel/WeaveContactRef.h"
#include "Support/FailureText.h"
#include "Support/FloatingPointTraps.h"

namespace {
constexpr float kEmptyLow = 99999.99f;
constexpr float kEmptyHigh = -8.88888e28f;

// Fibres of the first set at x = 0, 10, 20, of the second at y = 0, 10; a
// ball of radius 1 at slice height 2. Each first-set fibre has one interval
// from y = 2 to y = 8.
CWeave GridWeave()
{
    CWeave weave;
    weave.cutter.InitFromRadii(1, 1);
    weave.sliceHeight = 2;
    const auto place = [](CFibreSet& set, std::initializer_list<float> positions) {
        for (float p : positions) {
            FibreIntervalList fibre;
            fibre.position = p;
            set.fibres.push_back(fibre);
        }
        set.count = static_cast<std::int32_t>(set.fibres.size());
    };
    place(weave.xFibres, {0.0f, 10.0f, 20.0f});
    place(weave.yFibres, {0.0f, 10.0f});
    for (FibreIntervalList& fibre : weave.xFibres.fibres)
        fibre.Add({2, 8, {}, {}, 0, 0, kNoLoop, kNoLoop});
    return weave;
}

// An empty chord must still leave usable values: a midpoint without NaN, and a reach cutter no
// wider than the cutter itself.
void ExpectEmptyChord(const SSideProfileSegment& s)
{
    EXPECT_EQ(s.chordRange.first, kEmptyLow);
    EXPECT_EQ(s.chordRange.second, kEmptyHigh);
    EXPECT_FALSE(s.HasChord());
    EXPECT_FALSE(std::isnan(s.chordMid.x) || std::isnan(s.chordMid.y));
    EXPECT_EQ(s.reachCutter.profile.back().radius, s.cutter.profile.back().radius);
}

TEST(SSideProfileSegment, DefaultHasTheEmptyChordRange)
{
    const SSideProfileSegment s;
    EXPECT_EQ(s.chordRange.first, kEmptyLow);
    EXPECT_EQ(s.chordRange.second, kEmptyHigh);
    EXPECT_TRUE(s.intervals.empty());
    // Its cutters are unbuilt: no reach.
    EXPECT_TRUE(s.MayTouchCell({0, {0, 1}, {0, 1}, 0, 1}));
    // With no reach the cell has to contain the origin: x from 0.5 misses it, x from 0 holds it.
    EXPECT_FALSE(s.MayTouchCell({1, {0.5f, 1}, {0, 1}, 0, 1}));
    EXPECT_TRUE(s.MayTouchCell({1, {0, 1}, {0, 1}, 0, 1}));
}

// Cell (1, 1) lies between fibres 0 and 1 of both sets, so x and y run from 0 to 10. The line y =
// 3 never meets the fibres at constant y. Positions count from the foot of the origin on the line,
// not from the given start at x = -5, hence the range 0 to 10.
TEST(SSideProfileSegment, LineParallelToXIsClippedByTheXSlabAlone)
{
    const CWeave weave = GridWeave();
    const SSideProfileSegment s(weave, {-5, 3}, {20, 3}, 1, 1);
    EXPECT_EQ(s.chordStart.x, 0);
    EXPECT_EQ(s.chordStart.y, 3);
    EXPECT_EQ(s.chordEnd.x, 10);
    EXPECT_EQ(s.chordEnd.y, 3);
    EXPECT_EQ(s.chordRange.first, 0);
    EXPECT_EQ(s.chordRange.second, 10);
    EXPECT_EQ(s.chordMid.x, 5);
    EXPECT_EQ(s.lineOffset, 3);
    // The reach covers every position along the chord.
    EXPECT_EQ(s.reachCutter.radius, 6);
    EXPECT_EQ(s.sliceHeight, 2);
}

// The coordinate fixed by the clipping fibre is exact and the other is computed, hence the mix of
// EXPECT_EQ and EXPECT_NEAR. The range ends at sqrt(100 + 25) = 11.18.
TEST(SSideProfileSegment, DiagonalEntersAndLeavesOnTheFibres)
{
    const CWeave weave = GridWeave();
    const SSideProfileSegment s(weave, {0, 0}, {10, 5}, 1, 1);
    // Equal entries go through Y; the X slab is left first.
    EXPECT_EQ(s.chordStart.y, 0);
    EXPECT_NEAR(s.chordStart.x, 0, 1e-12);
    EXPECT_EQ(s.chordEnd.x, 10);
    EXPECT_NEAR(s.chordEnd.y, 5, 1e-12);
    EXPECT_NEAR(s.chordRange.second, 5 * std::sqrt(5.0f), 1e-5);
}

// Coinciding points give no direction. The second line is a proper one but passes above the cell,
// at y = 28 for x = 0 and y = 24 for x = 10. Neither raises.
TEST(SSideProfileSegment, NoLineOrAMissedCellGivesAnEmptyChord)
{
    CFloatingPointTraps traps;
    const CWeave weave = GridWeave();
    ExpectEmptyChord(SSideProfileSegment(weave, {3, 3}, {3, 3}, 1, 1));
    ExpectEmptyChord(SSideProfileSegment(weave, {-5, 30}, {40, 12}, 1, 1));
    // Cell index 0 has no fibre before it, so this does raise. Searching with rfind at position 0
    // compares just the start of the text.
    EXPECT_EQ(FailureText([&] {
                  SSideProfileSegment(weave, {0, 0}, {1, 1}, 0, 1);
              })
                  .rfind("Generic algorithm failure. [exception thrown from "
                         "Machining\\Fibre\\SideProfileSegment, line ",
                         0),
              0u);
}

// Reach is tested along each axis on its own, so the limits are x from -1 to 11 and y from -3 to
// 9. The cell at (10, 8) may touch although that corner is 7.07 from the midpoint, while x from
// 11.5 is out. A top of 1.5 lies under the slice at 2, and a count of 0 is accepted whatever the
// bounds.
TEST(SSideProfileSegment, MayTouchCellWithinReachAndBelowTheTop)
{
    const CWeave weave = GridWeave();
    const SSideProfileSegment s(weave, {-5, 3}, {20, 3}, 1, 1);  // reach 6 around (5, 3)
    struct Case
    {
        const char* name;
        SBoxCellBounds cell;
        bool may;
    };
    const Case cases[] = {
        {"nothing recorded", {0, {100, 110}, {100, 110}, 0, 0}, true},
        {"around the chord", {3, {0, 10}, {0, 10}, 0, 5}, true},
        {"within reach", {3, {10, 11}, {8, 9}, 0, 5}, true},
        {"out of reach in x", {3, {11.5f, 12}, {0, 10}, 0, 5}, false},
        {"out of reach in y", {3, {0, 10}, {-4, -3.5f}, 0, 5}, false},
        {"below the slice", {3, {0, 10}, {0, 10}, 0, 1.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.MayTouchCell(c.cell), c.may);
    }
}

// Answers every facet with the next interval of its list and keeps the
// frame points it was given.
class CFakeContacts final : public ISideProfileContacts
{
public:
    bool TriangleContact(const Cxyz<double> (&corners)[3], const CCutter&,
                         const SSideProfileFrame& frame, SContactInterval& blocked) override
    {
        seen.assign(corners, corners + 3);
        return Answer(frame, blocked);
    }
    bool EdgeContact(const Cxyz<double>& a, const Cxyz<double>& b, const CCutter&,
                     const SSideProfileFrame& frame, SContactInterval& blocked) override
    {
        seen = {a, b};
        return Answer(frame, blocked);
    }

    std::vector<SContactInterval> answers;
    std::vector<Cxyz<double>> seen;
    std::pair<float, float> range{0, 0};

private:
    // The range is recorded even when no answer is left; blocked is then untouched and false
    // reports no contact.
    bool Answer(const SSideProfileFrame& frame, SContactInterval& blocked)
    {
        range = frame.chordRange;
        if (answers.empty())
            return false;
        blocked = answers.front();
        answers.erase(answers.begin());
        return true;
    }
};

// GoogleTest builds a new fixture for each test, so the fake starts with empty lists. TearDown
// also runs after a failed ASSERT, which keeps the fake from staying installed once it is
// destroyed.
class SideProfileFacets : public ::testing::Test
{
protected:
    // Later tests in the same process weave with the kernels the library
    // installed, so put those back.
    void SetUp() override
    {
        previous = &SideProfileContacts();
        InstallSideProfileContacts(&fake);
    }
    void TearDown() override { InstallSideProfileContacts(previous); }
    CFakeContacts fake;
    ISideProfileContacts* previous = nullptr;
};

// The frame runs along the chord, then across it, with heights from the slice: for the line y = 3
// and slice 2, (4, 5, 3) becomes (4, 2, 1). The answers [1, 3] and [2, 5] overlap and merge to [1,
// 5], keeping the low contact of the first and the high contact of the second.
TEST_F(SideProfileFacets, FacetsGoInTheChordsFrameAndBlockedIntervalsMerge)
{
    const CWeave weave = GridWeave();
    SSideProfileSegment s(weave, {-5, 3}, {20, 3}, 1, 1);
    fake.answers = {{1, 3, {0, 11}, {0, 12}}, {2, 5, {0, 21}, {0, 22}}, {6, 6, {}, {}}};
    s.AddTriangle({4, 5, 3}, {6, 3, 2}, {5, 1, 7});
    ASSERT_EQ(fake.seen.size(), 3u);
    EXPECT_EQ(fake.seen[0], (Cxyz<double>{4, 2, 1}));
    EXPECT_EQ(fake.seen[1], (Cxyz<double>{6, 0, 0}));
    EXPECT_EQ(fake.seen[2], (Cxyz<double>{5, -2, 5}));
    EXPECT_EQ(fake.range, s.chordRange);
    s.AddEdge({1, 3, 2}, {2, 3, 2.5f});
    // An empty interval adds nothing.
    s.AddEdge({1, 3, 3}, {2, 3, 2.5f});
    ASSERT_EQ(s.intervals.size(), 1u);
    EXPECT_EQ(s.intervals[0].low, 1);
    EXPECT_EQ(s.intervals[0].high, 5);
    EXPECT_EQ(s.intervals[0].lowContact.code, 11u);
    EXPECT_EQ(s.intervals[0].highContact.code, 22u);
}

// An edge whose highest point is level with the slice is dropped before the kernel is asked, so
// the waiting answer stays unused. An edge from 2 up to 2.5 does reach the kernel.
TEST_F(SideProfileFacets, EdgeAtOrBelowTheSliceAddsNothing)
{
    const CWeave weave = GridWeave();
    SSideProfileSegment s(weave, {-5, 3}, {20, 3}, 1, 1);
    fake.answers = {{1, 3, {}, {}}};
    s.AddEdge({1, 3, 2}, {2, 3, 1});
    s.AddEdge({1, 3, 0}, {2, 3, -1});
    EXPECT_TRUE(fake.seen.empty());
    EXPECT_TRUE(s.intervals.empty());
}

TEST(SSideProfileSegment, WithoutContactKernelsFacetsRaise)
{
    // The library's load installs the kernels; take them out for this test.
    ISideProfileContacts& installed = SideProfileContacts();
    InstallSideProfileContacts(nullptr);
    const CWeave weave = GridWeave();
    SSideProfileSegment s(weave, {-5, 3}, {20, 3}, 1, 1);
    // FailureText hands back the raised text, so control goes on to the reinstall below although
    // AddTriangle throws.
    const std::string text = FailureText([&] { s.AddTriangle({4, 5, 3}, {6, 3, 2}, {5, 1, 7}); });
    InstallSideProfileContacts(&installed);
    EXPECT_EQ(text.rfind("Generic algorithm failure.", 0), 0u) << text;
}

// The reference runs from (10, 2) to (20, 2), and the probe crosses it at right angles along -y.
// Positions on the probe are therefore -y: the reference start has -2, and the chord from y = 10
// to y = 0 has the range -10 to 0. Fraction 0.5 puts the line at 10 + 0.5 * 10 = 15.
TEST(SSideProfileSweep, SlidesAcrossTheSegmentBetweenTwoReferences)
{
    const CWeave weave = GridWeave();
    WeaveContactRef a;  // start of fibre x = 10: (10, 2)
    a.fibre = 1;
    a.neighbourFibre = 1;
    WeaveContactRef b;  // start of fibre x = 20: (20, 2)
    b.fibre = 2;
    SSideProfileSweep sweep(weave, a, b, {});
    EXPECT_EQ(sweep.cellX, (std::pair<float, float>{10, 20}));
    EXPECT_EQ(sweep.cellY, (std::pair<float, float>{0, 10}));
    EXPECT_EQ(sweep.referenceLength, 10);
    EXPECT_EQ(sweep.referenceStart, 10);
    EXPECT_EQ(sweep.referenceStartAcross, -2);

    sweep.SetFraction(0.5f);
    EXPECT_EQ(sweep.lineOffset, 15);
    EXPECT_EQ(sweep.lineFoot.x, 15);
    // Only the Y slab cuts a line running along -y.
    EXPECT_EQ(sweep.chordRange, (std::pair<float, float>{-10, 0}));
    EXPECT_EQ(sweep.chordStart.x, 15);
    EXPECT_EQ(sweep.chordStart.y, 10);
    EXPECT_EQ(sweep.chordEnd.y, 0);
    // Grown by half the new chord.
    EXPECT_EQ(sweep.reachCutter.radius, 1 + 5);
    EXPECT_EQ(sweep.reachCutter.cornerRadius, 1);
}

// Segment indices count from 0, so 1 selects (12, 0) to (12, 10), and one contact can serve as
// both arguments. Fraction 0.25 gives y = 2.5, with the probe running along +x. Index 2 is past
// the end and raises.
TEST(SSideProfileSweep, ReferenceFromTheSegmentList)
{
    const CWeave weave = GridWeave();
    WeaveContactRef a;
    a.fibre = 1;
    a.neighbourFibre = 1;
    a.segment = 1;
    const std::vector<Segment2D> segments = {{0, 0, 1, 1}, {12, 0, 12, 10}};
    SSideProfileSweep sweep(weave, a, a, segments);
    sweep.SetFraction(0.25f);
    EXPECT_EQ(sweep.chordRange, (std::pair<float, float>{10, 20}));
    EXPECT_EQ(sweep.chordStart.y, 2.5);
    EXPECT_EQ(sweep.chordEnd.x, 20);
    EXPECT_EQ(sweep.reachCutter.radius, 6);

    a.segment = 2;
    EXPECT_EQ(FailureText([&] {
                  SSideProfileSweep(weave, a, a, segments);
              }).rfind("Generic algorithm failure.", 0),
              0u);
}

// Without a segment, the same contact twice puts both ends at (10, 2). That gives no direction, so
// setting the fraction must leave the chord empty.
TEST(SSideProfileSweep, ReferenceOfNoLengthLeavesTheChordEmpty)
{
    CFloatingPointTraps traps;
    const CWeave weave = GridWeave();
    WeaveContactRef a;
    a.fibre = 1;
    a.neighbourFibre = 1;
    SSideProfileSweep sweep(weave, a, a, {});
    sweep.SetFraction(0.7f);
    ExpectEmptyChord(sweep);
    EXPECT_EQ(sweep.referenceLength, 0);
}
}  // namespace

namespace {
// With GridWeave, fibre 1 gives the point (10, 8) when atHigh is set and (10, 2) when it is not.
SWeaveCrossing OnFirstSet(std::int32_t fibre, bool atHigh, std::int32_t cross)
{
    SWeaveCrossing c;
    c.onFirstSet = true;
    c.fibre = fibre;
    c.atHigh = atHigh;
    c.cross = cross;
    return c;
}
}  // namespace

// The span from the high end of fibre x = 10 to the high end of x = 20,
// (10, 8) to (20, 8): the probe crosses it at right angles inside the cell
// both ends bound, running the way the contact normals point.
TEST(SideProfileSpan, CrossesTheSpanInsideTheCellItsEndsBound)
{
    const CWeave weave = GridWeave();
    const SWeaveCrossing a = OnFirstSet(1, true, 1), b = OnFirstSet(2, true, 1);
    struct Case
    {
        const char* name;
        Cxy<double> normal;
        double startY, endY;
    };
    const Case cases[] = {
        {"normals up: from the bottom fibre up", {0, 1}, 0, 10},
        {"normals down: from the top fibre down", {0, -1}, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideProfileSpan span(weave, a, b, c.normal, c.normal);
        EXPECT_EQ(span.cellX, (std::pair<float, float>{10, 20}));
        EXPECT_EQ(span.cellY, (std::pair<float, float>{0, 10}));
        EXPECT_EQ(span.spanLength, 10);
        // A quarter of the length 10 from x = 10 gives 12.5; reversing the normals swaps the
        // chord's ends but leaves it there.
        span.SetParameter(0.25f);
        EXPECT_DOUBLE_EQ(span.chordStart.x, 12.5);
        EXPECT_DOUBLE_EQ(span.chordEnd.x, 12.5);
        EXPECT_DOUBLE_EQ(span.chordStart.y, c.startY);
        EXPECT_DOUBLE_EQ(span.chordEnd.y, c.endY);
        // Going through PointAt ties the range's first value to the chord's start in both
        // directions.
        EXPECT_DOUBLE_EQ(span.PointAt(span.chordRange.first).y, c.startY);
        EXPECT_TRUE(span.results.empty());
    }
}

// Ends on one fibre leave it the cells on both sides.
TEST(SideProfileSpan, EndsOnOneFibreTakeBothCellsBesideIt)
{
    const CWeave weave = GridWeave();
    // The ends are (10, 2) and (10, 8), 6 apart on the fibre x = 10. The chord is already clipped
    // after construction, from x = 0 to x = 20, with no call to SetParameter.
    const SideProfileSpan span(weave, OnFirstSet(1, false, 1), OnFirstSet(1, true, 1), {1, 0},
                               {1, 0});
    EXPECT_EQ(span.cellX, (std::pair<float, float>{0, 20}));
    EXPECT_EQ(span.cellY, (std::pair<float, float>{0, 10}));
    EXPECT_EQ(span.spanLength, 6);
    EXPECT_DOUBLE_EQ(span.chordStart.x, 0);
    EXPECT_DOUBLE_EQ(span.chordEnd.x, 20);
}

// The first set has fibres 0 to 2, so index 7 must raise during construction.
TEST(SideProfileSpan, FibresOutsideTheWeaveRaise)
{
    const CWeave weave = GridWeave();
    const std::string text = FailureText([&] {
        SideProfileSpan span(weave, OnFirstSet(1, true, 1), OnFirstSet(7, true, 1), {}, {});
    });
    EXPECT_EQ(text.rfind("Generic algorithm failure.", 0), 0u) << text;
}
