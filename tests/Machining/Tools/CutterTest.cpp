/*
 * Exercises CCutter from construction to its queries. A cutter comes from two radii, from an
 * outline or from both; its corner is then answered by formula and whatever lies above it from the
 * rows of the profile table. Hand-worked cases come first, followed by offsets, the flat bulge,
 * corner lists and the holder drop, and then by pseudo-random tools sampled against properties
 * such as rising heights. Two pieces of state outlive a single call: the installed cutter-drop
 * factory and the log of CFakeDrop. Tests on allocation and copying also rely on each thread
 * having a heap of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Machining/BoxSet/ToolDropPos.h"
#include "Core/ThreadHeap.h"
#include "Core/ValueList.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterCornerHeight.h"
#include "Machining/Tools/CutterOutline.h"
#include "Support/FailureText.h"
#include "Support/TestCutters.h"
#include "Support/FloatingPointTraps.h"

namespace {
constexpr double kExact = 1e-12;

double Square(double x)
{
    return x * x;
}
// Ends at the comma after the source name, so it leaves the line number open and does not match
// messages from CutterOutline.
const char kBadInput[] = "Bad input data. [exception thrown from Machining\\Tools\\Cutter, line ";

CCutter FromRadii(double radius, double corner)
{
    return CutterFromRadii(radius, corner);
}

CCutter TaperedBullNose()
{
    return TaperedBullNoseCutter();
}

// An outline cutter starting on the axis above the tip plane.
CCutter RaisedOutlineCutter()
{
    CCutter cutter;
    cutter.InitFromOutline(MakeOutline({{0, 2, 3, 5}, {3, 5, 3, 10}}), 2);
    return cutter;
}

TEST(CCutter, KindIsTakenFromRadiiExactly)
{
    struct Case
    {
        double R, r;
        std::int32_t kind;
    };
    // The kind comes from exact comparison: a corner of 4.9999999 on radius 5 is still a bull
    // nose, with a flat radius of about 1e-7.
    const Case cases[] = {
        {5, 0, kCutterFlat},
        {5, 5, kCutterBall},
        {5, 4.9999999, kCutterBullNose},
        {5, 1, kCutterBullNose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        const CCutter cutter = FromRadii(c.R, c.r);
        EXPECT_EQ(cutter.kind, c.kind);
        EXPECT_EQ(cutter.flatRadius, c.R - c.r);
        ASSERT_EQ(cutter.profile.size(), 1u);
        // Radii alone give a single row, the top of the corner at (R, r). Everything below it is
        // answered by the corner formula.
        EXPECT_EQ(cutter.profile[0], (CCutterProfileRow{c.R, c.r}));
        EXPECT_EQ(cutter.tipClass, 0);
    }
}

TEST(CCutter, AnswersHeightsAndRadiiOfTheAnalyticCorner)
{
    const CCutter ball = FromRadii(5, 5);
    const CCutter flat = FromRadii(5, 0);
    const CCutter bull = FromRadii(5, 1);
    struct Case
    {
        const char* name;
        const CCutter& cutter;
        double d2, height;
    };
    // Distances go in squared. On the ball, 9 means 3 from the axis and a height of 5 - sqrt(25 -
    // 9) = 1. On the bull nose the torus starts at radius 4, so 4.5 gives 1 - sqrt(1 - 0.25),
    // about 0.134. Beyond the rim the last row's height holds.
    const Case heights[] = {
        {"ball at 3", ball, 9, 1},
        {"ball at the rim", ball, 25, 5},
        {"ball beyond", ball, 100, 5},
        {"flat at the rim", flat, 25, 0},
        {"flat beyond the last row", flat, 36, 0},
        {"bull on the flat", bull, 16, 0},
        {"bull on the torus", bull, 4.5 * 4.5, 1 - std::sqrt(0.75)},
        {"bull beyond", bull, 30, 1},
    };
    for (const Case& c : heights) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.cutter.HeightAtRadiusSquared(c.d2), c.height, kExact);
    }
    // The -1 passes no row hint, so the row is searched for. At height 1 the ball has radius
    // sqrt(25 - 16) = 3.
    EXPECT_NEAR(ball.RadiusAtHeight(1, -1), 3, kExact);
    EXPECT_NEAR(bull.RadiusAtHeight(0.5, -1), 4 + std::sqrt(0.75), kExact);
    EXPECT_EQ(bull.RadiusAtHeight(7, -1), 5);
}

TEST(CCutter, HeightAtTheAxisIsZeroForEveryKind)
{
    CCutter empty;
    empty.InitEmpty();
    const CCutter cutters[] = {FromRadii(5, 0), FromRadii(5, 1),       FromRadii(5, 5),
                               empty,           RaisedOutlineCutter(), TaperedBullNose()};
    for (const CCutter& cutter : cutters) {
        SCOPED_TRACE(cutter.kind);
        // Even the raised outline cutter answers 0 here, although its first row is (0, 2), so the
        // height on the axis is not read from the table.
        EXPECT_EQ(cutter.HeightAtRadiusSquared(0), 0);
    }
    EXPECT_EQ(RaisedOutlineCutter().profile[0], (CCutterProfileRow{0, 2}));
}

TEST(CCutter, TablesOfOneRowOrNoneAreNeverReadPast)
{
    const CCutter unbuilt;
    EXPECT_EQ(unbuilt.tipClass, -1);
    EXPECT_EQ(unbuilt.HeightAtRadiusSquared(4), 0);
    EXPECT_EQ(unbuilt.RadiusAtHeight(2, -1), 0);
    EXPECT_EQ(unbuilt.FindRowAtRadiusSquared(4), 0);

    // An outline cutter searches from row 1, which a one-row table lacks.
    CCutter empty;
    empty.InitEmpty();
    ASSERT_EQ(empty.profile.size(), 1u);
    // A result equal to the number of rows means that no row was found. A caller has to compare it
    // with the table size before using it as an index.
    EXPECT_EQ(empty.FindRowAtRadiusSquared(0), 1);
    EXPECT_EQ(empty.FindRowPastRadiusSquared(-1), 1);
    EXPECT_EQ(empty.HeightAtRadiusSquared(4), 0);
}

TEST(CCutter, RadiusAtOrBelowTheTipIsTheFlatRadiusAndAboveTheTableTheLastRadius)
{
    const CCutter tapered = TaperedBullNose();
    const CCutter cutters[] = {FromRadii(5, 0), FromRadii(5, 1), FromRadii(5, 5), tapered};
    for (const CCutter& cutter : cutters) {
        SCOPED_TRACE(cutter.kind);
        // At or below the tip the answer is the flat radius: 5 for the flat end, 4 for the bull
        // nose and 0 for the ball.
        EXPECT_EQ(cutter.RadiusAtHeight(0, -1), cutter.flatRadius);
        EXPECT_EQ(cutter.RadiusAtHeight(-3, -1), cutter.flatRadius);
        EXPECT_EQ(cutter.RadiusAtHeight(1e6, -1), cutter.profile.back().radius);
    }
}

TEST(CCutter, RowHintOutsideTheTableSearches)
{
    const CCutter cutter = TaperedBullNose();
    const auto n = static_cast<std::int32_t>(cutter.profile.size());
    for (double h : {0.5, 3.0, 15.0, 25.0, 45.0, 80.0}) {
        SCOPED_TRACE(h);
        const double searched = cutter.RadiusAtHeight(h, -1);
        // The hint is only a shortcut. Values below zero or beyond the row count have to fall back
        // to the same search that -1 asks for.
        EXPECT_EQ(cutter.RadiusAtHeight(h, n + 1), searched);
        EXPECT_EQ(cutter.RadiusAtHeight(h, -7), searched);
        EXPECT_EQ(cutter.RadiusAtHeight(h, 1000000), searched);
    }
}

TEST(CCutter, FindsRowsAtAndPastASquaredRadius)
{
    CCutter cutter;
    cutter.InitFromOutline(MakeOutline({{0, 0, 2, 1}, {2, 1, 4, 3}, {4, 3, 6, 4}}), 3);
    ASSERT_EQ(cutter.profile.size(), 4u);
    struct Case
    {
        double x;
        std::int32_t at, past;
    };
    // The rows are (0, 0), (2, 1), (4, 3) and (6, 4), and the search starts at row 1. The first
    // function stops at a squared radius equal to x, the second only at a larger one: for x = 4
    // they give rows 1 and 2. For 37 both run off the end and return 4.
    const Case cases[] = {
        {0, 1, 1}, {3, 1, 1}, {4, 1, 2}, {5, 2, 2}, {16, 2, 3}, {36, 3, 4}, {37, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(cutter.FindRowAtRadiusSquared(c.x), c.at);
        EXPECT_EQ(cutter.FindRowPastRadiusSquared(c.x), c.past);
    }
    EXPECT_NEAR(cutter.HeightAtRadiusSquared(9), 2, kExact);
    EXPECT_NEAR(cutter.RadiusAtHeight(2, -1), 3, kExact);
    // Height 2 lies between rows 1 and 2, so the hint 2 names the upper row of the segment.
    EXPECT_NEAR(cutter.RadiusAtHeight(2, 2), 3, kExact);
}

TEST(CCutter, OffsetsGrowTheRadiiByTheThicknesses)
{
    const CCutter bull = FromRadii(5, 1);
    CCutter ball;
    // The last argument adds to the radius alone and leaves the corner: 5 - 4 = 1 equals the
    // corner of 1, so the bull nose turns into a ball.
    ball.InitOffset(bull, 0, 0, -4);
    EXPECT_EQ(ball.kind, kCutterBall);
    EXPECT_EQ(ball.radius, 1);
    EXPECT_EQ(ball.cornerRadius, 1);
    EXPECT_EQ(ball.flatRadius, 0);

    CCutter thick;
    // The thickness adds to both radius and corner, which gives a flat end a corner of 0.5 and
    // leaves its flat radius at 5.
    thick.InitOffset(FromRadii(5, 0), 0, 0.5, 0);
    EXPECT_EQ(thick.kind, kCutterBullNose);
    EXPECT_EQ(thick.radius, 5.5);
    EXPECT_EQ(thick.cornerRadius, 0.5);
    EXPECT_EQ(thick.flatRadius, 5);

    CCutter wide;
    wide.InitOffset(bull, 0, 0, 2);
    EXPECT_EQ(wide.radius, 7);
    EXPECT_EQ(wide.flatRadius, 6);
    EXPECT_EQ(wide.kind, kCutterBullNose);

    // Into itself: the source is read before it changes.
    CCutter self = bull;
    self.InitOffset(self, 0, 1, 0);
    EXPECT_EQ(self.radius, 6);
    EXPECT_EQ(self.cornerRadius, 2);
}

TEST(CCutter, ThicknessMovesTheCornerOfAnOutline)
{
    CutterOutline outline;
    std::uint64_t cutting = 0;
    BuildCutterOutline(outline, cutting, 5, 1, 0, 20, RealList(), RealList());
    CCutter source;
    source.InitWithOutline(5, 1, outline, cutting);
    CCutter thick;
    thick.InitOffset(source, 0, 0.5, 0);
    ASSERT_EQ(thick.outline.size(), 1u);
    // The flank's start has to move with the corner's top, from (5, 1) to (5.5, 1.5). Otherwise
    // the first row would no longer meet the analytic corner.
    EXPECT_EQ(thick.outline[0], (CCutterOutlineSegment{5.5, 1.5, 5.5, 20.5}));
    EXPECT_EQ(thick.profile[0], (CCutterProfileRow{5.5, 1.5}));
    EXPECT_EQ(thick.kind, kCutterBullNose);
}

TEST(CCutter, OffsetOfAnOutlineCutterGrowsOnlyTheOutline)
{
    const CCutter source = RaisedOutlineCutter();
    CCutter grown;
    grown.InitOffset(source, 0, 0, 1.5);
    EXPECT_EQ(grown.kind, kCutterOutline);
    // An outline cutter has no corner formula, so its three radii stay 0 and the offset shows in
    // the segments and rows alone.
    EXPECT_EQ(grown.radius, 0);
    EXPECT_EQ(grown.cornerRadius, 0);
    EXPECT_EQ(grown.flatRadius, 0);
    ASSERT_EQ(grown.outline.size(), 2u);
    EXPECT_EQ(grown.outline[0], (CCutterOutlineSegment{1.5, 2, 4.5, 5}));
    EXPECT_EQ(grown.profile.back().radius, 4.5);
}

TEST(CCutter, FlatBulge)
{
    CCutter ball = FromRadii(5, 5);
    ball.SetSlopeConstants(0.2);
    EXPECT_FALSE(ball.HasFlatBulge());
    EXPECT_EQ(ball.bulgeFactor, 0);

    CCutter flat = FromRadii(5, 0);
    flat.SetSlopeConstants(0.1);
    EXPECT_TRUE(flat.HasFlatBulge());
    // The whole end is flat, so the depth is radius times slope constant, 5 * 0.1, and the join
    // lies at the rim. A join slope of -1 cannot be mistaken for the positive slope found on a
    // torus.
    EXPECT_NEAR(flat.bulgeDepth, 0.5, kExact);
    EXPECT_EQ(flat.bulgeJoinRadius, 5);
    EXPECT_EQ(flat.bulgeJoinSlope, -1);

    CCutter bull = FromRadii(5, 1);
    const double x = 0.2, c = 5, d = 1, e = 4;
    bull.SetSlopeConstants(x);
    ASSERT_TRUE(bull.HasFlatBulge());
    const double m = bull.bulgeJoinRadius;
    // The join has to lie strictly on the torus, between the flat radius 4 and the full radius 5,
    // or the slope below would be zero or divide by zero.
    EXPECT_GT(m, e + 0.001 * d);
    EXPECT_LT(m, c - 0.001 * d);
    // Ellipse k - x sqrt(c^2 - m^2) against torus d - sqrt(d^2 - (m - e)^2).
    const double ellipse = bull.bulgeOffset - x * std::sqrt(c * c - m * m);
    const double torus = d - std::sqrt(d * d - (m - e) * (m - e));
    EXPECT_NEAR(ellipse, torus, 1e-9);
    const double torusSlope = (m - e) / std::sqrt(d * d - (m - e) * (m - e));
    EXPECT_NEAR(bull.bulgeJoinSlope, torusSlope, 1e-9);
    // At the axis the ellipse has height k - x * c, so the depth is how far it dips below the tip
    // plane there.
    EXPECT_NEAR(bull.bulgeDepth, c * x - bull.bulgeOffset, kExact);
    EXPECT_GT(bull.bulgeDepth, 0);
}

TEST(CCutter, ContactOffsetReachesTheCornerCentre)
{
    const CCutter bull = FromRadii(5, 1);
    // A contact at 45 degrees on the torus, normal towards the cutter.
    const Cxyz<double> v = bull.ContactOffsetFromNormal({-1, 0, 1});
    // The normal is scaled to the corner radius 1, giving -0.7071 and 0.7071. The flat radius 4 is
    // then added along its horizontal direction, which makes x about -4.7071.
    EXPECT_NEAR(v.x, -std::sqrt(0.5) - 4, kExact);
    EXPECT_NEAR(v.z, std::sqrt(0.5), kExact);
    EXPECT_EQ(bull.ContactOffsetFromNormal({0, 0, 0}), (Cxyz<double>{}));
    // A vertical normal has no horizontal direction to carry the flat radius, so only the unit
    // normal times the corner remains, whatever the input's length.
    const Cxyz<double> up = bull.ContactOffsetFromNormal({0, 0, 2});
    EXPECT_EQ(up, (Cxyz<double>{0, 0, 1}));
}

TEST(CCutter, ProfileSegmentsConvexCornersAndShaftProfile)
{
    const CCutter cutter = TaperedBullNose();
    CutterOutline segments;
    EXPECT_EQ(cutter.GetProfileSegments(segments),
              static_cast<std::int64_t>(cutter.profile.size()) - 1);
    ASSERT_EQ(segments.size() + 1, cutter.profile.size());
    EXPECT_EQ(segments[0].x0, cutter.profile[0].radius);
    EXPECT_EQ(segments.back().y1, cutter.profile.back().height);

    // Rows (0, 0), (2, 0), (4, 2), (4, 5), (6, 5): the step in at row 3 is
    // the one concave corner.
    CCutter stepped;
    stepped.InitFromOutline(
        MakeOutline({{0, 0, 2, 0}, {2, 0, 4, 2}, {4, 2, 4, 5}, {4, 5, 6, 5}, {6, 5, 6, 9}}), 5);
    ASSERT_EQ(stepped.profile.size(), 5u);
    EXPECT_EQ(stepped.profile[3], (CCutterProfileRow{4, 5}));
    TArray<std::pair<double, std::int64_t>> corners;
    stepped.ListConvexCorners(corners, 2, 1);
    // Here the first number of a pair is the row's height less half its radius: row 1 at (2, 0)
    // gives -1, row 2 at (4, 2) gives 0 and row 4 at (6, 5) gives 2. The argument 2 acts as a
    // divisor, and 0 in its place is refused below.
    const std::vector<std::pair<double, std::int64_t>> expected = {{-1, 1}, {0, 2}, {2, 4}};
    EXPECT_EQ(std::vector(corners.begin(), corners.end()), expected);
    EXPECT_EQ(FailureText([&] { stepped.ListConvexCorners(corners, 0, 1); }).rfind(kBadInput, 0),
              0u);

    // A list of one pair has its diameter widened by the first row above b0.
    RealList shaft = Reals({3, 0});
    stepped.AppendShaftProfile(shaft, 0.5, 1, 0, 0);
    // Rows above height 1 are added as (2 * radius + 0.5, height - 1): (4, 2) becomes (8.5, 1) and
    // (6, 5) becomes (12.5, 4). The diameter 3 already in the list grows to the first of these,
    // 8.5.
    EXPECT_EQ(shaft.Elements(), (std::vector<double>{8.5, 0, 8.5, 1, 8.5, 4, 12.5, 4}));
}

class CFakeDrop final : public ICutterDrop
{
public:
    // The log is static because the cutter makes its drop objects through the factory, so the test
    // holds no instance to ask. It has to be cleared before a run that is compared.
    static inline std::vector<std::string> log;
    void DropOnVertex(const Cxyz<float>& p) override
    {
        log.push_back("v " + std::to_string(p.x) + " " + std::to_string(p.z));
        // Vertices alone set the height; edges are logged but do not count towards the result.
        m_height = std::max(m_height, static_cast<double>(p.z));
    }
    void DropOnEdge(const Cxyz<float>& a, const Cxyz<float>& b) override
    {
        log.push_back("e " + std::to_string(a.x) + " " + std::to_string(b.x));
    }
    double Height() const override { return m_height; }

private:
    double m_height = 0;
};

std::unique_ptr<ICutterDrop> MakeFakeDrop(const CCutter&)
{
    return std::make_unique<CFakeDrop>();
}

TEST(CCutter, DropOntoHolderProfile)
{
    // A cutter without a holder answers 0 before any kernel is needed.
    EXPECT_EQ(FromRadii(5, 1).DropOntoHolderProfile(Reals({10, 0, 20, 10}), 7), 0);

    CutterOutline outline;
    std::uint64_t cutting = 0;
    BuildCutterOutline(outline, cutting, 5, 1, 0, 20, RealList(), Reals({16, 0, 30, 10}));
    CCutter cutter;
    // The factory is shared with the other tests in the process. The checks up to its
    // reinstallation are EXPECTs, since a failing ASSERT would return and leave the wrong one in
    // place.
    cutter.InitWithOutline(5, 1, outline, cutting);
    // Without the drop-cutter kernel the holder walk cannot answer.
    InstallCutterDrop(nullptr);
    EXPECT_EQ(
        MaskedLine(FailureText([&] {
                       cutter.DropOntoHolderProfile(Reals({10, 0}), 0);
                   }),
                   "Machining\\Tools\\Cutter"),
        "Generic algorithm failure. [exception thrown from Machining\\Tools\\Cutter, line N.]");

    InstallCutterDrop(MakeFakeDrop);
    CFakeDrop::log.clear();
    // The first pair runs from the widest cutting radius to the first holder
    // point; every later pair joins two holder points.
    EXPECT_EQ(cutter.DropOntoHolderProfile(Reals({10, 0, 20, 10}), 7), 7 + 17);
    InstallCutterDrop(&MakeCutterDrop);
    // Diameters are halved and the second argument is added to the heights, so the pair (20, 10)
    // arrives as a vertex at radius 10 and height 17. For each pair both vertices are dropped
    // before their edge.
    const std::vector<std::string> expected = {
        "v 5.000000 7.000000", "v 5.000000 7.000000",   "e 5.000000 5.000000",
        "v 5.000000 7.000000", "v 10.000000 17.000000", "e 5.000000 10.000000",
    };
    EXPECT_EQ(CFakeDrop::log, expected);
}

TEST(CCutter, RefusesNonFiniteInput)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    CCutter cutter;
    const std::string texts[] = {
        FailureText([&] { cutter.InitFromRadii(nan, 1); }),
        FailureText([&] { cutter.InitFromRadii(5, inf); }),
        FailureText([&] {
            cutter.InitFromOutline(MakeOutline({{0, 0, nan, 1}}), 1);
        }),
        FailureText([&] {
            cutter.InitWithOutline(5, 1, MakeOutline({{5, 1, 5, inf}}), 1);
        }),
        FailureText([&] { cutter.InitOffset(FromRadii(5, 1), 0, nan, 0); }),
        FailureText([&] { cutter.SetSlopeConstants(nan); }),
    };
    for (const std::string& text : texts)
        EXPECT_EQ(text.rfind(kBadInput, 0), 0u) << text;
}

TEST(CCutter, QueriesAllocateNothing)
{
    const CCutter cutters[] = {FromRadii(5, 5), TaperedBullNose(), RaisedOutlineCutter()};
    CThreadHeap* heap = GetThreadHeap();
    // Read after the cutters are built, so their own tables do not count.
    const std::uint64_t before = heap->Statistics().totalBytesRequested;
    double sum = 0;
    for (const CCutter& cutter : cutters) {
        for (int i = 0; i < 10000; ++i) {
            const double x = i * 0.001;
            sum += cutter.HeightAtRadiusSquared(x * x);
            sum += cutter.RadiusAtHeight(x * 5, -1);
            // Hints 0 to 2 take the path that uses a given row as well as the one that searches.
            sum += cutter.RadiusAtHeight(x * 5, i % 3);
            sum += cutter.FindRowAtRadiusSquared(x * x);
            sum += cutter.FindRowPastRadiusSquared(x * x);
            sum += cutter.ContactOffsetFromNormal({x, 1 - x, x}).x;
        }
    }
    EXPECT_EQ(heap->Statistics().totalBytesRequested, before);
    // Using the sum keeps the queries from being dropped as unused, and shows that none returned
    // NaN or infinity.
    EXPECT_TRUE(std::isfinite(sum));
}

TEST(CCutter, CopiesBindToTheCopyingThreadsHeap)
{
    const CCutter source = TaperedBullNose();
    CThreadHeap* sourceHeap = GetThreadHeap();
    const std::uint64_t sourceRequested = sourceHeap->Statistics().totalBytesRequested;
    CThreadHeap* copyHeap = nullptr;
    bool sameRows = false;
    std::thread worker([&] {
        {
            CCutter copy(source);
            CCutter assigned;
            assigned = source;
            copyHeap = copy.profile.get_allocator().Heap();
            sameRows = copy.profile == source.profile && assigned.outline == source.outline &&
                       assigned.profile.get_allocator().Heap() == copyHeap;
        }
        DestroyThreadHeap();
    });
    worker.join();
    EXPECT_TRUE(sameRows);
    // The worker's heap is gone by now; its pointer is compared as an address and not followed.
    EXPECT_NE(copyHeap, sourceHeap);
    EXPECT_EQ(sourceHeap->Statistics().totalBytesRequested, sourceRequested);
}

// Random tools of the form plans build them: flat, ball and bull-nose kinds,
// tapered flanks, body pairs and holders; every fifth one an outline cutter.
class CRandomTools
{
public:
    CCutter Make(int index)
    {
        const double R = Next(0.5, 10);
        // The remainder by 4 sets the corner: 0 gives a flat end, 1 a ball and the others
        // something between. The cycles of 4, 3 and 5 differ in length, so corner, taper and
        // outline kinds mix.
        const double r = index % 4 == 0 ? 0 : index % 4 == 1 ? R : Next(0, R);
        const double theta = index % 3 == 0 ? 0 : Next(0, 1.2);
        // Starting from r keeps the flank's top from falling below the top of the corner.
        const double L = r + Next(0, 30);
        RealList body, holder;
        double height = 0;
        // Body heights accumulate and so never fall from pair to pair. The holder heights below
        // are drawn independently and may come in any order.
        for (int k = int(Next(0, 4)); k > 0; --k)
            body.Add(Next(0.2, 30)), body.Add(height += Next(0, 15));
        for (int k = int(Next(0, 4)); k > 0; --k)
            holder.Add(Next(0.2, 60)), holder.Add(Next(0, 40));
        CutterOutline outline;
        std::uint64_t cutting = 0;
        BuildCutterOutline(outline, cutting, R, r, theta, L, body, holder);
        CCutter cutter;
        if (index % 5 == 0)
            cutter.InitFromOutline(outline, cutting);
        else
            cutter.InitWithOutline(R, r, outline, cutting);
        return cutter;
    }

    double Next(double low, double high)
    {
        // Unsigned arithmetic wraps at 2^32 by definition. The upper 24 bits are divided by 2^24,
        // which gives a fraction from 0 to just below 1. The fixed seed repeats the same tools on
        // each run, but an extra draw anywhere changes those that follow.
        m_seed = m_seed * 1664525u + 1013904223u;
        return low + (high - low) * (m_seed >> 8) / double(1u << 24);
    }

private:
    std::uint32_t m_seed = 12345;
};

TEST(CCutter, QueriesOfRandomToolsRiseAndRaiseNoTrap)
{
    // Set up before the first tool is made, so the building of the cutters is covered as well as
    // the queries.
    CFloatingPointTraps traps;
    CRandomTools tools;
    for (int index = 0; index < 300; ++index) {
        SCOPED_TRACE(index);
        const CCutter cutter = tools.Make(index);
        ASSERT_GE(cutter.profile.size(), 1u);
        for (std::size_t i = 1; i < cutter.profile.size(); ++i) {
            ASSERT_GE(cutter.profile[i].radius, cutter.profile[i - 1].radius);
            ASSERT_GE(cutter.profile[i].height, cutter.profile[i - 1].height);
        }
        // Sampling runs 5 above the last row and a fifth beyond the last radius, so both ends of
        // the table are crossed.
        const double top = cutter.profile.back().height + 5;
        const double wide = cutter.profile.back().radius * 1.2;
        double lastRadius = -1, lastHeight = -1;
        for (int k = 0; k <= 200; ++k) {
            const double h = top * k / 200;
            const double radiusAt = cutter.RadiusAtHeight(h, -1);
            const double heightAt = cutter.HeightAtRadiusSquared(Square(wide * k / 200));
            ASSERT_GE(radiusAt, lastRadius);
            // The height may fall by rounding error, since it is computed from a squared distance;
            // the radius gets no such allowance.
            ASSERT_GE(heightAt, lastHeight - 1e-9);
            lastRadius = radiusAt;
            lastHeight = heightAt;
            // On a sloped table segment the two queries are inverse.
            const std::int32_t i = cutter.FindRowAtRadiusSquared(radiusAt * radiusAt);
            // The index is tested first, as the search may return the row count. Level and
            // vertical pieces are left out because one height there has many radii, or one radius
            // many heights, and the queries cannot undo each other.
            if (i > 0 && i < static_cast<std::int32_t>(cutter.profile.size()) &&
                cutter.profile[i].radius > cutter.profile[i - 1].radius &&
                cutter.profile[i].height > cutter.profile[i - 1].height &&
                h > cutter.profile[i - 1].height && h < cutter.profile[i].height) {
                ASSERT_NEAR(cutter.HeightAtRadiusSquared(radiusAt * radiusAt), h, 1e-9);
            }
        }
    }
}

// The walks turn an element away when it lies below the tip plus this
// floor: a floor above the height at any distance would drop a contact.
TEST(CCutter, ProfileFloorNeverExceedsTheHeight)
{
    CRandomTools tools;
    // Besides the random tools come a ball, a flat end and bull noses, one of them with a corner
    // of 9.99 on radius 10, almost a ball.
    std::vector<CCutter> cutters = {FromRadii(3, 3), FromRadii(3, 0), FromRadii(3, 1),
                                    FromRadii(0.5, 0.1), FromRadii(10, 9.99)};
    for (int index = 0; index < 300; ++index)
        cutters.push_back(tools.Make(index));
    for (std::size_t n = 0; n < cutters.size(); ++n) {
        SCOPED_TRACE(n);
        const CCutter& cutter = cutters[n];
        const double wide = cutter.profile.back().radius * 1.2;
        for (int k = 0; k <= 1000; ++k) {
            const double d2 = Square(wide * k / 1000);
            const double floor = ProfileHeightFloorAtRadiusSquared(cutter, d2);
            // No tolerance is given: a floor too high by rounding alone would already turn away an
            // element that touches.
            ASSERT_LE(floor, ProfileHeightAtRadiusSquared(cutter, d2)) << "at d2 " << d2;
        }
    }
}

TEST(CCutter, XYThicknessShiftsTheWholeEnvelope)
{
    CRandomTools tools;
    for (int index = 0; index < 300; ++index) {
        SCOPED_TRACE(index);
        const CCutter cutter = tools.Make(index);
        // Drawn before the outline cutters are skipped, so a skipped tool uses up as many numbers
        // as a tested one.
        const double c = tools.Next(0.1, 3);
        if (cutter.kind == kCutterOutline)
            continue;  // its tip row stays on the axis
        CCutter grown;
        grown.InitOffset(cutter, 0, 0, c);
        EXPECT_EQ(grown.radius, cutter.radius + c);
        const double top = cutter.profile.back().height + 5;
        for (int k = 0; k <= 200; ++k) {
            const double h = top * k / 200;
            ASSERT_NEAR(grown.RadiusAtHeight(h, -1), cutter.RadiusAtHeight(h, -1) + c, 1e-9);
        }
    }
}
}  // namespace

namespace {
// A tool of radius R and corner r on flutes L long with the body and holder
// given, as the plans build it.
CCutter ToolWith(double R, double r, double L, const RealList& body, const RealList& holder)
{
    CutterOutline outline;
    std::uint64_t cutting = 0;
    BuildCutterOutline(outline, cutting, R, r, 0, L, body, holder);
    CCutter cutter;
    cutter.InitWithOutline(R, r, outline, cutting);
    return cutter;
}

// The same tool's flutes alone, carried up 40 in place of its body and
// holder.
CCutter FlutesAloneOf(double R, double r, double L)
{
    // The body has the diameter of the flutes, so it adds height but no step.
    return ToolWith(R, r, L, Reals({2 * R, 40}), RealList());
}
}  // namespace

// Below the height found the whole tool stands nowhere wider than its
// flutes alone, and just above it somewhere is: at a holder's step out, where
// a conical holder's slope passes the flutes' radius, and at a body wider
// than the flutes.
TEST(CCutter, HeightInnerStaysWithinIsWhereTheWholeToolFirstWidens)
{
    struct SCase
    {
        const char* name;
        double R, r, L;
        RealList body, holder;
        double expected;  // NaN: the brute force alone says
    };
    const double any = std::nan("");
    // The first holder starts at 4 + 2 = 6 and steps out at once. The second steps out at 5 + 1 +
    // 4 = 10. The cone grows from radius 0.5 to 3 over a height of 3 and passes the flutes' radius
    // 1 after 3 * 0.5 / 2.5 = 0.6, hence 6.6.
    const SCase cases[] = {
        {"ball in a holder over a shank", 1, 1, 4, Reals({2, 2}), Reals({6, 0, 6, 3}), 6},
        {"bull nose, holder stepping out at its top", 2, 0.5, 5, Reals({4, 1}), Reals({9, 4}), 10},
        {"conical holder narrower than the flutes at its foot", 1, 1, 4, Reals({2, 2}),
         Reals({1, 0, 6, 3}), 6.6},
        {"flat end, body wider than the flutes", 1.5, 0, 3, Reals({5, 2}), RealList(), any},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CCutter whole = ToolWith(c.R, c.r, c.L, c.body, c.holder);
        const CCutter flutes = FlutesAloneOf(c.R, c.r, c.L);
        const double h = HeightInnerStaysWithin(whole, flutes);
        // An infinite height would turn the first sample below into infinity times 0, which is
        // NaN.
        ASSERT_TRUE(std::isfinite(h));
        if (!std::isnan(c.expected)) {
            EXPECT_NEAR(h, c.expected, 1e-9);
        }
        for (int k = 0; k < 20000; ++k) {
            const double at = h * k / 20000;
            ASSERT_LE(whole.RadiusAtHeight(at, -1), flutes.RadiusAtHeight(at, -1) + 1e-12)
                << "at " << at;
        }
        bool wider = false;
        for (int k = 1; k <= 100 && !wider; ++k) {
            // A cone widens gradually, so the samples reach up to 1e-6 above the height. Over that
            // distance the conical holder gains about 8e-7 in radius, well above rounding.
            const double at = h + 1e-6 * k / 100;
            wider = whole.RadiusAtHeight(at, -1) > flutes.RadiusAtHeight(at, -1);
        }
        EXPECT_TRUE(wider);
    }
    // Other corners make other tools from the tip up: nothing is known.
    EXPECT_EQ(HeightInnerStaysWithin(ToolWith(1, 1, 4, Reals({2, 2}), Reals({6, 3})),
                                     FlutesAloneOf(1, 0.5, 4)),
              0);
    // The flutes alone never widen past themselves.
    const CCutter flutes = FlutesAloneOf(1, 1, 4);
    // Infinity says that the tool stays within at any height, while the 0 above says that no
    // height can be vouched for.
    EXPECT_EQ(HeightInnerStaysWithin(flutes, flutes), std::numeric_limits<double>::infinity());
}

// A ball first reaches its widest at the top of its corner, a flat end at
// its tip.
TEST(CCutter, HeightOfWidestIsWhereTheRadiusFirstPeaks)
{
    EXPECT_NEAR(HeightOfWidest(FlutesAloneOf(1, 1, 4)), 1, 1e-9);
    // The radius stops growing at the top of the corner, here 0.5, although the flank carries the
    // same radius far higher; the lowest such height is the answer.
    EXPECT_NEAR(HeightOfWidest(FlutesAloneOf(2, 0.5, 4)), 0.5, 1e-9);
    EXPECT_NEAR(HeightOfWidest(FlutesAloneOf(2, 0, 4)), 0, 1e-9);
}
