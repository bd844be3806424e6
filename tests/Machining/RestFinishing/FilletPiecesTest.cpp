/*
 * Checks the pieces a fillet surface is made of: fillets along a run of a chain, joins between two
 * fillets, caps at an end, and the arc sections they rest on. The chains describe a ball of radius
 * 5 in a corner of two planes, so contacts, centres and lengths can be worked out by hand. On a
 * fillet or join the first parameter runs along the piece from 0 to 1 and the second across the
 * arc, from side A at 0 to side B at 1. Joins and caps keep pointers to sections of their fillets,
 * which must therefore outlive them.
 */
#include "Machining/RestFinishing/FilletPieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Machining/RestFinishing/FilletFixtures.h"

namespace {
constexpr double kTolerance = 0.01;  // a plan's StepMachTolerance

// Compares coordinate by coordinate, so a tolerance of 0 asks for exact equality; some checks
// below use that where a stored point should come back unchanged.
void ExpectNear(const FilletPoint& got, const FilletPoint& want, double tolerance)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(CFillet, FloorWallCornerGivesArcsOfTheReferenceRadiusWithTheWallOnTheLeft)
{
    CHandChains hand(5);
    const PencilChain& chain = hand.Chain(FloorWallCorner(5, 0, 1, 11));
    // The items name the floor's normal first and the wall's second, yet side A must turn out to
    // be the wall. The sides follow from the direction of travel, not from the order of the two
    // nodes.
    const CFillet fillet(chain, chain.begin(), chain.end(), hand.cutter, false);
    ASSERT_EQ(fillet.GetStationCount(), 11);
    EXPECT_NEAR(fillet.total, 10, 1e-9);
    for (std::size_t k = 0; k < fillet.sections.size(); ++k) {
        SCOPED_TRACE(k);
        const CFilletSection& section = fillet.sections[k];
        EXPECT_EQ(section.Radius(), 5);
        const FilletPoint centre = section.Centre();
        // 5 from both planes.
        EXPECT_NEAR(centre.x, 5, kTolerance);
        EXPECT_NEAR(centre.z, 5, kTolerance);
        EXPECT_NEAR(centre.y, double(k), kTolerance);
        // A, on the left of +y, is the wall's contact; B the floor's.
        ExpectNear(section.PointAt(0), {0, double(k), 5}, 1e-5);
        ExpectNear(section.PointAt(1), {5, double(k), 0}, 1e-5);
        // The arc runs through the corner, not over the top of the ball.
        const double d = 5 - 5 / std::sqrt(2.0);
        // The middle of the arc lies on the line from the centre to the corner, 5 from the centre,
        // so x and z are both 5 - 5 / sqrt(2), about 1.464. An arc taken the long way round would
        // have its middle on the far side of the centre.
        ExpectNear(section.PointAt(0.5), {d, double(k), d}, 1e-5);
        EXPECT_NEAR(section.w.y, 1, 1e-9) << "w points along the chain";
        EXPECT_NEAR(fillet.GetStation(static_cast<std::int32_t>(k)), k / 10.0, 1e-12);
    }
    EXPECT_EQ(fillet.total,
              Length(fillet.sections.back().Centre() - fillet.sections.front().Centre()));
    // Station 0.25 of a length of 10 is y = 2.5, halfway between two sections, so this also tests
    // the interpolation.
    ExpectNear(*fillet.GetSpinePoint(0.25), {5, 2.5, 5}, 1e-9);
    ExpectNear(*fillet.GetSurfacePoint(0.25, 0), {0, 2.5, 5}, 1e-5);
    // Travelled the other way the wall is on the right: A becomes the floor.
    PencilChain& back = hand.Chain(FloorWallCorner(5, 10, -1, 11));
    // The first fillet's chain stays valid while this one is added, because the fixture keeps its
    // chains in a deque and appending to one leaves references intact.
    const CFillet reversed(back, back.begin(), back.end(), hand.cutter, false);
    ExpectNear(reversed.sections.front().PointAt(0), {5, 10, 0}, 1e-5);
}

TEST(CFillet, CoincidingItemsAreSkippedAndACyclicRunWrapsToItsStop)
{
    CHandChains hand(5);
    std::vector<SCornerItem> items = FloorWallCorner(5, 0, 1, 4);
    // Now items 1 and 2 coincide, so five items must give four sections.
    items.insert(items.begin() + 2, items[1]);
    const PencilChain& repeated = hand.Chain(items);
    EXPECT_EQ(
        CFillet(repeated, repeated.begin(), repeated.end(), hand.cutter, false).sections.size(),
        4u);

    const PencilChain& still = hand.Chain(std::vector<SCornerItem>(5, items[0]));
    // Five equal items leave no section at all, not a single one, and the point queries then have
    // to answer with nothing.
    const CFillet none(still, still.begin(), still.end(), hand.cutter, false);
    EXPECT_TRUE(none.sections.empty());
    EXPECT_EQ(none.total, 0);
    EXPECT_FALSE(none.GetSpinePoint(0.5).has_value());
    EXPECT_FALSE(none.GetSurfacePoint(0, 0).has_value());

    // Items 0..5; a cyclic run from item 4 to item 2 walks 4, 5, 0, 1.
    const PencilChain& loop = hand.Chain(FloorWallCorner(5, 0, 1, 6));
    // The stop item is not part of the run, and the walk passes the chain's end and goes on at its
    // start.
    const CFillet wrapped(loop, std::next(loop.begin(), 4), std::next(loop.begin(), 2), hand.cutter,
                          true);
    ASSERT_EQ(wrapped.sections.size(), 4u);
    const double ys[] = {4, 5, 0, 1};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(wrapped.sections[k].Centre().y, ys[k], 1e-6);
}

TEST(CFillet, MergeCloseAndZeroLengthKeepTheirStations)
{
    CHandChains hand(5);
    const PencilChain& a = hand.Chain(FloorWallCorner(5, 0, 1, 5));
    const PencilChain& b = hand.Chain(FloorWallCorner(5, 4, 1, 7));
    const CFillet first(a, a.begin(), a.end(), hand.cutter, false);
    const CFillet second(b, b.begin(), b.end(), hand.cutter, false);
    const CFillet merged(first, second);
    // Each fillet gives one section fewer than it has, 4 + 6 = 10, and the stations are spread
    // anew from 0 to 1 over the merged piece.
    EXPECT_EQ(merged.sections.size(), (5u - 1) + (7u - 1));
    EXPECT_EQ(merged.sections.front().s, 0);
    EXPECT_EQ(merged.sections.back().s, 1);

    CFillet closed = first;
    // Closing appends the first section again at the end, so the total is 4 along the corner and 4
    // straight back.
    closed.Close();
    ASSERT_EQ(closed.sections.size(), 6u);
    EXPECT_EQ(closed.sections.back().Centre(), closed.sections.front().Centre());
    EXPECT_NEAR(closed.total, 8, 1e-9);

    CFillet twin;
    twin.sections.push_back(first.sections[1]);
    twin.sections.push_back(first.sections[1]);
    // Two equal sections have no length to divide by, so both stations must become 0 and not NaN.
    // The fillet still answers queries, since it has the two sections that a query needs.
    twin.Reparametrise();
    EXPECT_EQ(twin.total, 0);
    EXPECT_EQ(twin.sections[0].s, 0);
    EXPECT_EQ(twin.sections[1].s, 0);
    ExpectNear(*twin.GetSpinePoint(0.5), first.sections[1].Centre(), 0);
    ExpectNear(*twin.GetSurfacePoint(0, 1), first.sections[1].PointAt(1), 0);
}

TEST(CFillet, MidpointParametrisationMeasuresTheArcMiddles)
{
    CHandChains hand(5);
    const PencilChain& chain = hand.Chain(FloorWallCorner(5, 0, 2, 4));
    CFillet fillet(chain, chain.begin(), chain.end(), hand.cutter, false);
    // The corner is straight, so the arc middles lie as far apart as the centres: three steps of 2
    // make 6, and the second section is at 2 / 6.
    EXPECT_NEAR(fillet.MidpointLength(), 6, 1e-9);
    fillet.ReparametriseByMidpoints();
    EXPECT_NEAR(fillet.total, 6, 1e-9);
    EXPECT_NEAR(fillet.sections[1].s, 1.0 / 3, 1e-12);
    EXPECT_EQ(CFillet().MidpointLength(), 0);
}

TEST(CFilletBase, PointQueriesOutsideTheirBoundsAnswerNothing)
{
    CHandChains hand(5);
    const PencilChain& chain = hand.Chain(FloorWallCorner(5, 0, 1, 3));
    const CFillet fillet(chain, chain.begin(), chain.end(), hand.cutter, false);
    const CFillet single(chain, chain.begin(), std::next(chain.begin()), hand.cutter, false);
    EXPECT_EQ(single.sections.size(), 0u) << "a stop right after the first item";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison, so a bounds test that merely looked for values below 0
    // or above 1 would let it through. The ends 0 and 1 themselves are valid.
    for (const double s : {-0.01, 1.01, nan}) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(fillet.GetSpinePoint(s).has_value());
        EXPECT_FALSE(fillet.GetSurfacePoint(s, 0.5).has_value());
        EXPECT_FALSE(fillet.GetSurfacePoint(0.5, s).has_value());
    }
    EXPECT_TRUE(fillet.GetSpinePoint(1).has_value());
    CFillet one;
    one.sections.push_back(fillet.sections[0]);
    // One section has no second one to interpolate towards, so even a station within the bounds
    // gives nothing.
    EXPECT_FALSE(one.GetSpinePoint(0).has_value());
    EXPECT_FALSE(one.GetSurfacePoint(0, 0).has_value());
}

TEST(CFilletSection, DegenerateContactsGiveZeroVectorsNotNaN)
{
    CFilletSection section;
    // With both contacts on the centre there is no direction to normalise; the axes have to stay
    // zero, because a NaN would spread into each point computed from them.
    section.Build({1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 2);
    for (const FilletPoint& p :
         {section.u, section.v, section.w, section.PointAt(0.5), section.Centre()})
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_EQ(section.u, (FilletPoint{0, 0, 0}));
    EXPECT_EQ(section.w, (FilletPoint{0, 0, 0}));
}

TEST(CFilletSection, MatchesTripleJudgesPlaneAngleAndOffset)
{
    CFilletSection section;
    section.Build({0, 0, 5}, {5, 0, 5}, {5, 0, 0}, 5);
    // With the contact A fixed, moving the other two points by 5 * tan(angle) in y tilts the plane
    // by that angle. The tolerance of 100 in those cases rules out the offset as a cause, so the
    // angle alone decides, and its limit lies between 9 and 11 degrees.
    const double tilt10 = std::tan(9 * std::acos(-1.0) / 180) * 5;
    const double tilt11 = std::tan(11 * std::acos(-1.0) / 180) * 5;
    struct SCase
    {
        FilletPoint a, c, b;
        double tolerance;
        bool matches;
    };
    const SCase cases[] = {
        {{0, 0, 5}, {5, 0, 5}, {5, 0, 0}, 0.01, true},
        {{0, 0.004, 5}, {5, 0.004, 5}, {5, 0.004, 0}, 0.01, true},
        {{0, 0.006, 5}, {5, 0.006, 5}, {5, 0.006, 0}, 0.01, false},
        // The plane turned about the chord's normal by 9 and by 11 degrees.
        {{0, 0, 5}, {5, tilt10, 5}, {5, tilt10, 0}, 100, true},
        {{0, 0, 5}, {5, tilt11, 5}, {5, tilt11, 0}, 100, false},
        // A and B swapped: the plane faces the other way.
        {{5, 0, 0}, {5, 0, 5}, {0, 0, 5}, 100, false},
    };
    // With a tolerance of 0.01 a shift of 0.004 matches and one of 0.006 does not, so the shift
    // allowed is smaller than the tolerance itself.
    for (const SCase& c : cases)
        EXPECT_EQ(section.MatchesTriple(c.a, c.c, c.b, c.tolerance), c.matches)
            << c.c.y << " " << c.tolerance;
}

TEST(CFilletJoin, NearEndsShareOneMidpointPairAndFarEndsCurve)
{
    CHandChains hand(5);
    const PencilChain& a = hand.Chain(FloorWallCorner(5, 0, 1, 3));
    const PencilChain& near = hand.Chain(FloorWallCorner(5, 2.2, 1, 3));
    const CFillet first(a, a.begin(), a.end(), hand.cutter, false);
    const CFillet second(near, near.begin(), near.end(), hand.cutter, false);
    const CFilletJoin join(first, second);
    ASSERT_EQ(join.GetStationCount(), 21);
    // The join refers to sections inside the two fillets, so changing their section lists while
    // the join is in use would leave these pointers dangling.
    EXPECT_EQ(join.firstEnd, &first.sections.back());
    EXPECT_EQ(join.secondStart, &second.sections.front());
    for (std::int32_t k = 0; k <= 20; ++k) {
        EXPECT_DOUBLE_EQ(join.GetStation(k), k / 20.0);
        EXPECT_DOUBLE_EQ(join.sections[static_cast<std::size_t>(k)].s, k * (1.0 / 20));
    }
    // The first fillet ends at y = 2 and the second starts at 2.2, so the centres meet at 2.1. The
    // inner sections 1 to 19 all have to repeat this one pair of contacts.
    const FilletPoint a0 = join.sections[1].PointAt(0), b0 = join.sections[1].PointAt(1);
    for (std::size_t i = 1; i < 20; ++i) {
        ExpectNear(join.sections[i].PointAt(0), a0, 1e-9);
        ExpectNear(join.sections[i].PointAt(1), b0, 1e-9);
    }
    // Every section turns round the midpoint of the two end centres.
    ExpectNear(*join.GetSpinePoint(0.7), {5, 2.1, 5}, 1e-6);
    EXPECT_NEAR(join.sections[10].Centre().y, 2.1, 1e-6);

    // The corner turns to run along +x under a wall at y = 9: the wall side
    // bends along an arc round the midpoint, the floor side stays straight.
    std::vector<SCornerItem> turned;
    for (int k = 0; k < 3; ++k)
        turned.push_back({{7.0 + k, 4, 5}, {0, 0, 1}, {0, -1, 0}});
    const PencilChain& along = hand.Chain(turned);
    const CFillet third(along, along.begin(), along.end(), hand.cutter, false);
    const CFilletJoin curved(first, third);
    ASSERT_EQ(curved.sections.size(), 21u);
    // Halfway between the end centres (5, 2, 5) and (7, 4, 5). The contacts keep their offsets
    // from their own centres but are set about this point: the wall side goes from (6 - 5, 3, 5)
    // to (6, 3 + 5, 5), a quarter circle of radius 5.
    const FilletPoint middle{6, 3, 5};
    ExpectNear(curved.sections[0].PointAt(0), {1, 3, 5}, 1e-5);
    ExpectNear(curved.sections[20].PointAt(0), {6, 8, 5}, 1e-5);
    // Unlike the near join above, the inner sections must not share one wall contact but spread
    // along the arc.
    EXPECT_GT(Distance(curved.sections[5].PointAt(0), curved.sections[15].PointAt(0)), 0.3);
    for (std::size_t i = 1; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Distance(curved.sections[i].PointAt(0), middle), 5, 1e-5);
        ExpectNear(curved.sections[i].PointAt(1), {6, 3, 0}, 1e-5);
    }

    const CFillet empty;
    // An empty fillet has no end section to join to, so the join stays without stations and its
    // queries give nothing.
    EXPECT_EQ(CFilletJoin(first, empty).GetStationCount(), 0);
    EXPECT_FALSE(CFilletJoin(first, empty).GetSurfacePoint(0.5, 0.5).has_value());
}

TEST(CFilletEndCap, TwentyStationsAndCurvesPushedOntoTheCornerSphere)
{
    CHandChains hand(5);
    const PencilChain& chain = hand.Chain(FloorWallCorner(5, 0, 1, 4));
    const CFillet fillet(chain, chain.begin(), chain.end(), hand.cutter, false);
    CFilletEndCap cap(fillet, false);
    EXPECT_EQ(cap.endSection, &fillet.sections.back());
    EXPECT_EQ(CFilletEndCap(fillet, true).endSection, &fillet.sections.front());
    ASSERT_EQ(cap.GetStationCount(), 20);
    EXPECT_EQ(cap.GetStation(0), 0);
    // Twenty stations leave 19 gaps, so the step is 1 / 19, whereas a join has 21 stations and a
    // step of 1 / 20.
    EXPECT_DOUBLE_EQ(cap.GetStation(1), 0.05263157894736842);
    EXPECT_DOUBLE_EQ(cap.GetStation(19), 1);
    EXPECT_FALSE(cap.GetSurfacePoint(0.5, 0.25).has_value()) << "no curve yet";
    std::pair<double, double> range{-2, 3};
    cap.AdjustProjectionRange(range);
    EXPECT_EQ(range, (std::pair<double, double>{-2, 3}));

    TArray<FilletPoint> polygon;
    for (const FilletPoint& p :
         {FilletPoint{0, 3, 5}, FilletPoint{0, 5, 5}, FilletPoint{5, 5, 0}, FilletPoint{5, 3, 0}})
        polygon.push_back(p);
    // curves and keys run in parallel: a curve is found by the key at the same index, so the two
    // must be extended together.
    cap.curves.push_back(polygon);
    cap.keys.push_back(0.25);
    EXPECT_FALSE(cap.GetSurfacePoint(0.5, 0.2500001).has_value()) << "keys match exactly";
    const FilletPoint centre = fillet.sections.back().Centre();
    for (const double s : {0.0, 0.3, 1.0}) {
        // The curve point is moved along the line from the end section's centre until it is one
        // radius away. At s = 0.5 the curve itself would pass only about 3.84 from the centre.
        const FilletPoint onSphere = *cap.GetSurfacePoint(s, 0.25);
        EXPECT_NEAR(Distance(onSphere, centre), 5, 1e-9);
    }
    cap.rawCurves = true;
    ExpectNear(*cap.GetSurfacePoint(0, 0.25), {0, 3, 5}, 0);
    ExpectNear(*cap.GetSurfacePoint(1, 0.25), {5, 3, 0}, 0);
    // The four points are the control polygon of a cubic Bezier curve, not a path to walk along.
    // At 0.5 the weights are 1, 3, 3 and 1 eighths, so y is (3 + 15 + 15 + 3) / 8 = 4.5.
    ExpectNear(*cap.GetSurfacePoint(0.5, 0.25), {2.5, 4.5, 2.5}, 1e-12);
    ExpectNear(*cap.GetSpinePoint(0.4), centre, 0);
    cap.AdjustProjectionRange(range);
    EXPECT_EQ(range, (std::pair<double, double>{-5, 0}));
    const CFilletEndCap copy = cap;
    EXPECT_EQ(copy.curves.size(), 1u);
    // The copy must own its curve points; with shared storage, a change to one cap would show in
    // the other.
    EXPECT_NE(copy.curves[0].data(), cap.curves[0].data());
}
}  // namespace
