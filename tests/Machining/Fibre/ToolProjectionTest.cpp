#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Machining/Fibre/PenetrationOracle.h"
#include "Machining/Fibre/ToolProjection.h"
#include "Machining/Tools/Cutter.h"
#include "Support/FloatingPointTraps.h"
#include "Support/LogCapture.h"

namespace {
using Point = Cxyz<double>;
using Facet = std::array<Cxyz<float>, 3>;

CCutter FromRadii(double radius, double corner)
{
    CCutter cutter;
    cutter.InitFromRadii(radius, corner);
    return cutter;
}

// A cone from a tip of radius 1 to radius 3 at height 10, then a shank.
CCutter Tapered()
{
    CutterOutline outline;
    outline.push_back({0, 0, 1, 0});
    outline.push_back({1, 0, 3, 10});
    outline.push_back({3, 10, 3, 30});
    CCutter cutter;
    cutter.InitFromOutline(outline, 3);
    return cutter;
}

// One area of the given facets; the drop answers a fixed height.
class CFacetSurfaces final : public IProjectionSurfaces
{
public:
    explicit CFacetSurfaces(std::vector<Facet> facets) : m_facets(std::move(facets)) {}

    std::int32_t AreaCount() const override { return m_facets.empty() ? 0 : 1; }
    bool AreaBox(std::int32_t, float (&box)[6]) const override
    {
        box[0] = box[2] = box[4] = 1e30f;
        box[1] = box[3] = box[5] = -1e30f;
        for (const Facet& f : m_facets)
            for (const Cxyz<float>& p : f) {
                box[0] = std::min(box[0], p.x), box[1] = std::max(box[1], p.x);
                box[2] = std::min(box[2], p.y), box[3] = std::max(box[3], p.y);
                box[4] = std::min(box[4], p.z), box[5] = std::max(box[5], p.z);
            }
        return true;
    }
    void VisitAreaFacets(std::int32_t, CToolProjectPos& projection) const override
    {
        for (const Facet& f : m_facets)
            projection.VisitFacet(f[0], f[1], f[2]);
    }
    SProjectionDrop DropCutter(const CCutter&, double, double, double start) const override
    {
        SProjectionDrop drop;
        drop.tipHeight = std::max(start, dropHeight);
        drop.touched = dropHeight > start;
        drop.normal = {0, 0, 1};
        return drop;
    }

    double dropHeight = -1e9;

private:
    std::vector<Facet> m_facets;
};

// The rectangle x0..x1, y0..y1 at height z as two facets.
std::vector<Facet> Plate(float x0, float x1, float y0, float y1, float z)
{
    return {Facet{{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}}},
            Facet{{{x0, y0, z}, {x1, y1, z}, {x0, y1, z}}}};
}

struct SResult
{
    double x, y, tip, parameter;
    SCutterContact contact;
    std::size_t intervals;
    float firstHigh;
    // Whether a ball's query named the facet its result came from.
    bool named = false;
};

SResult ResultOf(const CToolProjectPos& query)
{
    return {query.resultX,
            query.resultY,
            query.resultTipHeight,
            query.resultParameter,
            query.resultContact,
            query.Intervals().size(),
            query.Intervals().empty() ? 0 : query.Intervals()[0].high,
            false};
}

SResult Project(const CCutter& cutter, const IProjectionSurfaces& surfaces, const Point& direction,
                const Point& origin, std::pair<double, double> range, double floor)
{
    CToolProjectPos query(cutter, direction, origin, range, floor, 100);
    LiveWorkUnit unit;
    query.Project(surfaces, unit);
    return ResultOf(query);
}

TEST(CToolProjectPos, FirstContactAlongLevelAndInclinedLines)
{
    const CFloatingPointTraps traps;
    // A wall at x = 20 across the line.
    const CFacetSurfaces wall({Facet{{{20, -50, -10}, {20, 50, -10}, {20, 50, 50}}},
                               Facet{{{20, -50, -10}, {20, 50, 50}, {20, -50, 50}}}});
    const SResult level = Project(FromRadii(5, 0), wall, {1, 0, 0}, {0, 0, 0}, {0, 100}, -100);
    EXPECT_NEAR(level.parameter, 15, 1e-5);
    EXPECT_NEAR(level.x, 15, 1e-5);
    EXPECT_NEAR(level.tip, 0, 1e-12);
    EXPECT_FALSE(IsNoContact(level.contact));

    // The ball comes down on the face of the plate at centre height 3 and
    // leaves it where the shank clears the far edge (axis at x = 18).
    const CFacetSurfaces plate(Plate(5, 15, -5, 5, 0));
    const double s = std::sqrt(0.5);
    const SResult inclined = Project(FromRadii(3, 3), plate, {s, 0, -s}, {0, 0, 10}, {0, 30}, -100);
    EXPECT_NEAR(inclined.parameter, 7 * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(inclined.tip, 0, 1e-5);
    EXPECT_NEAR(inclined.x, 7, 1e-5);
    ASSERT_EQ(inclined.intervals, 1u);
    EXPECT_NEAR(inclined.firstHigh, 18 * std::sqrt(2.0), 1e-4);
    EXPECT_FALSE(IsNoContact(inclined.contact));

    // Nothing in reach: t1, no contact.
    const SResult missed = Project(FromRadii(3, 3), plate, {s, 0, -s}, {100, 0, 10}, {0, 30}, -100);
    EXPECT_EQ(missed.parameter, 30);
    EXPECT_TRUE(IsNoContact(missed.contact));
    EXPECT_EQ(missed.intervals, 0u);
}

TEST(CToolProjectPos, VerticalLineDropsAndStopsAtTheFloor)
{
    CFacetSurfaces surfaces(Plate(-5, 5, -5, 5, 0));
    surfaces.dropHeight = -2;
    const CCutter ball = FromRadii(3, 3);
    const SResult above = Project(ball, surfaces, {0, 0, -1}, {1, 2, 10}, {0, 20}, -5);
    EXPECT_EQ(above.tip, -2);
    EXPECT_EQ(above.parameter, 10 - 3 + 2);
    EXPECT_EQ(above.x, 1);
    EXPECT_FALSE(IsNoContact(above.contact));
    const SResult floored = Project(ball, surfaces, {0, 0, -1}, {1, 2, 10}, {0, 20}, 0);
    EXPECT_EQ(floored.tip, 0);
    EXPECT_EQ(floored.parameter, 7);
}

TEST(CToolProjectPos, FloorCrossing)
{
    const CFacetSurfaces plate(Plate(5, 15, -5, 5, 0));
    const double s = std::sqrt(0.5);
    // The first contact's tip (0) lies below the floor at 1: the tip stops
    // where the line reaches the floor, inside no interval.
    const SResult inclined = Project(FromRadii(3, 3), plate, {s, 0, -s}, {0, 0, 10}, {0, 30}, 1);
    EXPECT_NEAR(inclined.parameter, 6 / s, 1e-9);
    EXPECT_EQ(inclined.tip, 1);
    EXPECT_NEAR(inclined.x, 6, 1e-9);
    // A level line below the floor never crosses it: contact and position
    // stay, the tip is held at the floor.
    const SResult level = Project(FromRadii(5, 0), plate, {1, 0, 0}, {-20, 0, -1}, {0, 100}, 0);
    EXPECT_NEAR(level.parameter, 20, 1e-5);
    EXPECT_NEAR(level.x, 0, 1e-5);
    EXPECT_EQ(level.tip, 0);
    EXPECT_FALSE(IsNoContact(level.contact));
}

// A projection frame along unit(1, 0, -1) for a ball r 3 from (0, 0, 10).
struct SInclinedBall
{
    SInclinedBall()
        : query(ball, {std::sqrt(0.5), 0, -std::sqrt(0.5)}, {0, 0, 10}, {0, 30}, -100, 10)
    {
    }
    CCutterProjection Projection()
    {
        return CCutterProjection(ball, query.frame, query.range, query.origin, query.rowExtents,
                                 query.lows, query.highs);
    }

    CCutter ball = FromRadii(3, 3);
    CToolProjectPos query;
};

TEST(CCutterProjection, PairsContactsAcrossGapsThatAreNotReal)
{
    SInclinedBall setup;
    const std::vector<Facet> plate = Plate(5, 15, -5, 5, 0);
    const Facet& f = plate[0];
    struct SCase
    {
        const char* name;
        std::vector<std::pair<double, bool>> contacts;  // t, entering
        std::vector<std::pair<float, float>> intervals;
    };
    const SCase cases[] = {
        // At t = 13 the ball's centre is 0.8 above the plate: it cuts it.
        {"colliding at the midpoint: one interval",
         {{10, true}, {12, false}, {14, true}, {20, false}},
         {{10, 20}}},
        // At t = 27 the shank has cleared the plate's far edge.
        {"a real gap: two intervals",
         {{10, true}, {26, false}, {28, true}, {29, false}},
         {{10, 26}, {28, 29}}},
        {"equal parameters sort entering first",
         {{10, false}, {10, true}, {12, false}},
         {{10, 12}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCutterProjection projection = setup.Projection();
        for (const auto& [t, entering] : c.contacts)
            projection.AddContact(t, entering, {0, 0, 0}, {0, 0, 1}, 0, true);
        projection.AddContactPointsToFibre(f[0], f[1], f[2]);
        std::vector<std::pair<float, float>> got;
        for (const SFibreInterval& i : projection.Intervals())
            got.emplace_back(i.low, i.high);
        EXPECT_EQ(got, c.intervals);
    }
}

TEST(CCutterProjection, InconsistentSequencesAreLoggedAndStillPaired)
{
    SCapturedLogDatabase log;
    const CScopedThreadDatabase scope(&log.database);
    SInclinedBall setup;
    const std::vector<Facet> plate = Plate(5, 15, -5, 5, 0);
    CCutterProjection projection = setup.Projection();
    projection.AddContact(11, false, {}, {0, 0, 1}, 0, true);
    projection.AddContact(12, true, {}, {0, 0, 1}, 0, true);
    projection.AddContact(14, false, {}, {0, 0, 1}, 0, true);
    EXPECT_TRUE(projection.AddContactPointsToFibre(plate[0][0], plate[0][1], plate[0][2]));
    ASSERT_EQ(projection.Intervals().size(), 1u);
    EXPECT_EQ(projection.Intervals()[0].low, 11);
    EXPECT_EQ(projection.Intervals()[0].high, 14);
    const std::vector<std::string> lines = log.window.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("CCutterProjection::AddContactPointsToFibre: First contact point is a hi."),
        std::string::npos);
}

// A line that falls a hair per millimetre goes through the inclined kernel;
// its first contact must match the level kernel's within what the fall
// itself moves it.
TEST(CCutterProjection, NearlyLevelLinesAgreeWithTheLevelKernel)
{
    const CFloatingPointTraps traps;
    const CCutter tapered = Tapered();
    const CCutter cutters[] = {FromRadii(4, 0), FromRadii(3, 3), tapered};
    constexpr double kFall = 1e-7;  // per mm of the line
    for (const CCutter& cutter : cutters) {
        SCOPED_TRACE(cutter.kind);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> plan(5, 25), across(-6, 6), height(-3, 8);
        int compared = 0;
        for (int i = 0; i < 300; ++i) {
            const Facet f{{{plan(random), across(random), height(random)},
                           {plan(random), across(random), height(random)},
                           {plan(random), across(random), height(random)}}};
            const CFacetSurfaces one({f});
            const SResult level =
                Project(cutter, one, {1, 0, 0}, {0, 0, cutter.cornerRadius}, {0, 40}, -100);
            const double n = std::sqrt(1 + kFall * kFall);
            const SResult inclined = Project(cutter, one, {1 / n, 0, -kFall / n},
                                             {0, 0, cutter.cornerRadius}, {0, 40}, -100);
            SCOPED_TRACE(i);
            ASSERT_EQ(IsNoContact(level.contact), IsNoContact(inclined.contact));
            if (IsNoContact(level.contact))
                continue;
            ++compared;
            EXPECT_NEAR(inclined.parameter, level.parameter, 2e-4);
        }
        EXPECT_GT(compared, 100);
    }
}
}  // namespace

namespace {
// Random facets near inclined lines of several slopes: the projection's
// intervals are the stretch of the line over which the independent test
// finds the cutter penetrating.
TEST(CCutterProjection, AgreesWithAnIndependentPenetrationTest)
{
    const CFloatingPointTraps traps;
    const CCutter tapered = Tapered();
    const CCutter cutters[] = {FromRadii(4, 0), FromRadii(3, 3), tapered};
    constexpr int kFacets = 60;
    constexpr double kTolerance = 2e-5;  // float parameters up to 60
    for (const CCutter& cutter : cutters) {
        const CPenetrationOracle oracle(cutter);
        for (const double slope : {0.3, 1.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << "kind " << cutter.kind << ", slope " << slope);
            const Point x = Point{1, 0.3, -slope} / std::sqrt(1.09 + slope * slope);
            const Point origin{0, 0, 10};
            const double r = cutter.cornerRadius;
            const auto tipAt = [&](double t) { return origin + t * x - Point{0, 0, r}; };
            std::mt19937 random(99);
            std::uniform_real_distribution<double> along(15, 25), offset(-4, 4);
            int compared = 0;
            for (int i = 0; i < kFacets; ++i) {
                const Point centre = tipAt(along(random));
                std::vector<Point> p;
                Facet f;
                for (int j = 0; j < 3; ++j) {
                    f[j] = {static_cast<float>(centre.x + offset(random)),
                            static_cast<float>(centre.y + offset(random)),
                            static_cast<float>(centre.z + offset(random))};
                    p.push_back({f[j].x, f[j].y, f[j].z});
                }
                const auto expected = oracle.Span(p, -20, 60, tipAt);
                CToolProjectPos query(cutter, x, origin, {-20, 60}, -100, 100);
                CFacetSurfaces one({f});
                LiveWorkUnit unit;
                query.Project(one, unit);
                SCOPED_TRACE(i);
                if (!expected) {
                    EXPECT_TRUE(query.Intervals().empty());
                    continue;
                }
                if (expected->first > expected->second)
                    continue;
                ASSERT_EQ(query.Intervals().size(), 1u);
                ++compared;
                EXPECT_NEAR(query.Intervals()[0].low, expected->first, kTolerance);
                EXPECT_NEAR(query.Intervals()[0].high, expected->second, kTolerance);
            }
            EXPECT_GT(compared, kFacets / 3);
        }
    }
}
}  // namespace

namespace {
TEST(CToolProjectPos, TakeFirstContactSkipsIntervalsBehindTheOrigin)
{
    const CCutter ball = FromRadii(3, 3);
    struct SCase
    {
        const char* name;
        std::vector<std::pair<float, float>> intervals;
        double parameter;
    };
    const SCase cases[] = {
        {"behind, then ahead", {{-8, -6}, {4, 5}}, 4},
        {"one reaching past the origin", {{-8, -6}, {-2, 3}, {4, 5}}, -2},
        {"all behind: the last", {{-8, -6}, {-4, -3}}, -4},
        {"a single one behind", {{-8, -6}}, -8},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CToolProjectPos query(ball, {1, 0, 0}, {0, 0, 3}, {-10, 10}, -100, 10);
        for (const auto& [low, high] : c.intervals)
            query.intervals.Add({low, high, {}, {}});
        query.TakeFirstContact();
        EXPECT_EQ(query.resultParameter, c.parameter);
        EXPECT_EQ(query.resultX, c.parameter);
        EXPECT_EQ(query.resultTipHeight, 0);
    }
}
}  // namespace

namespace {
// A projection codes its contacts once the facets are solved; facets
// handed over one at a time outside it are coded at once. Both must give
// the same intervals, ends and codes bit for bit: rising lines solve every
// facet either way, falling ones the result's.
TEST(CToolProjectPos, ContactsCodedAfterTheSolvingMatchThoseCodedAtOnce)
{
    const CFloatingPointTraps traps;
    const CCutter cutters[] = {FromRadii(2, 2), FromRadii(4, 1), FromRadii(3, 0)};
    const auto bits = [](const SCutterContact& c) {
        std::uint32_t direction;
        std::memcpy(&direction, &c.direction, sizeof direction);
        return std::pair(direction, c.code);
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> along(2, 30), across(-5, 5), height(-6, 6);
    int compared = 0;
    for (const CCutter& cutter : cutters)
        for (const double rise : {-0.8, -0.2, 0.3}) {
            SCOPED_TRACE(testing::Message() << "kind " << cutter.kind << ", rise " << rise);
            const Point x = Point{1, 0.2, rise} / std::sqrt(1.04 + rise * rise);
            const Point origin{0, 0, 4};
            for (int i = 0; i < 40; ++i) {
                std::vector<Facet> facets;
                for (int j = 0; j < 6; ++j) {
                    const float s = along(random);
                    const auto z = static_cast<float>(origin.z + s * x.z);
                    facets.push_back({{{s + across(random), across(random), z + height(random)},
                                       {s + across(random), across(random), z + height(random)},
                                       {s + across(random), across(random), z + height(random)}}});
                }
                const CFacetSurfaces surfaces(facets);
                CToolProjectPos solved(cutter, x, origin, {-5, 40}, -100, 100);
                LiveWorkUnit unit;
                solved.Project(surfaces, unit);
                CToolProjectPos atOnce(cutter, x, origin, {-5, 40}, -100, 100);
                for (const Facet& f : facets)
                    atOnce.VisitFacet(f[0], f[1], f[2]);
                atOnce.TakeFirstContact();
                SCOPED_TRACE(i);
                EXPECT_EQ(solved.resultParameter, atOnce.resultParameter);
                EXPECT_EQ(bits(solved.resultContact), bits(atOnce.resultContact));
                if (rise > 0) {
                    ASSERT_EQ(solved.Intervals().size(), atOnce.Intervals().size());
                    for (std::size_t k = 0; k < solved.Intervals().size(); ++k) {
                        const SFibreInterval &p = solved.Intervals()[k], &q = atOnce.Intervals()[k];
                        EXPECT_EQ(p.low, q.low);
                        EXPECT_EQ(p.high, q.high);
                        EXPECT_EQ(bits(p.lowContact), bits(q.lowContact));
                        EXPECT_EQ(bits(p.highContact), bits(q.highContact));
                    }
                }
                compared += IsNoContact(solved.resultContact) ? 0 : 1;
            }
        }
    EXPECT_GT(compared, 200);
}
}  // namespace

namespace {
// The bounds that decide which facets are solved must never lie past the
// first contact the contact algebra finds, whatever the cutter, the slope,
// the facet's size and where it sits across the line; facets the bound
// puts past a contact are never solved.
TEST(CToolProjectPos, EarliestTouchNeverPassesTheFirstContact)
{
    const CFloatingPointTraps traps;
    const CCutter tapered = Tapered();
    const CCutter cutters[] = {FromRadii(2, 2), FromRadii(3, 1), FromRadii(3, 0), tapered};
    constexpr double kFloatParameter = 2e-5;  // float interval ends up to 40
    for (const CCutter& cutter : cutters)
        for (const double fall : {0.0, 0.2, 0.81, 3.0}) {
            SCOPED_TRACE(testing::Message() << "kind " << cutter.kind << ", fall " << fall);
            const Point x = Point{1, 0.4, -fall} / std::sqrt(1.16 + fall * fall);
            const Point origin{0, 0, 5};
            std::mt19937 random(11);
            std::uniform_real_distribution<double> along(-8, 8), offset(-3.5, 3.5), size(0.2, 6),
                unit(-0.5, 0.5);
            // A ball of one row is its capsule, whose touch the algebra's
            // first contact must match (a first touch that only grazes
            // gives no interval, and the interval then starts later).
            const bool capsuled = &cutter == &cutters[0] && fall > 0;
            int touched = 0, small = 0, close = 0, exact = 0;
            for (int i = 0; i < 400; ++i) {
                const double spread = size(random);
                const Point centre = origin + along(random) * x +
                                     Point{offset(random), offset(random), offset(random)};
                Facet f;
                for (Cxyz<float>& p : f)
                    p = {static_cast<float>(centre.x + spread * unit(random)),
                         static_cast<float>(centre.y + spread * unit(random)),
                         static_cast<float>(centre.z + spread * unit(random))};
                CToolProjectPos query(cutter, x, origin, {-40, 40}, -100, 100);
                const auto local = [&](const Cxyz<float>& p) {
                    const Point d = Point{p.x, p.y, p.z} - origin;
                    return Point{Dot(query.frame.x, d), Dot(query.frame.y, d),
                                 Dot(query.frame.z, d)};
                };
                const double bound = query.EarliestTouch(local(f[0]), local(f[1]), local(f[2]));
                const double capsule = query.CapsuleTouch(local(f[0]), local(f[1]), local(f[2]));
                // The search that ends at a touch by the reach answers as
                // the whole one, on both sides of the touch and on it.
                if (std::isfinite(capsule))
                    for (const double reach : {capsule - 0.5, std::nextafter(capsule, -HUGE_VAL),
                                               capsule, capsule + 0.5}) {
                        EXPECT_EQ(
                            query.CapsuleTouchesBy(local(f[0]), local(f[1]), local(f[2]), reach),
                            !(capsule > reach));
                    }
                const CFacetSurfaces one({f});
                LiveWorkUnit unit;
                query.Project(one, unit);
                SCOPED_TRACE(i);
                if (query.Intervals().empty())
                    continue;
                const double first = query.Intervals()[0].low;
                ASSERT_GT(first, -40);  // the contact lies inside the range
                ++touched;
                EXPECT_LE(bound, first + kFloatParameter);
                if (capsuled) {
                    EXPECT_LE(capsule, first + kFloatParameter);
                    exact += capsule >= first - kFloatParameter ? 1 : 0;
                }
                if (spread < 1) {
                    ++small;
                    close += bound > first - 0.05 ? 1 : 0;
                }
            }
            EXPECT_GT(touched, 100);
            // The ball is the reach's own shape: a bound that spares no
            // facet would seldom come near a small facet's contact.
            if (cutter.kind == kCutterBall) {
                EXPECT_GT(close, small / 3);
            }
            if (capsuled) {
                EXPECT_GT(exact, touched * 9 / 10);
            }
        }
}
}  // namespace

namespace {
// The cheap bound that spares a ball's facets the capsule's search must
// never lie past the touch the search finds, or the search would have
// taken a facet the bound passes over: over facets of every size, placed
// anywhere about the line, lines falling gently to steeply, a search
// window anywhere along them, and facets that graze the capsule within
// the rounding of its touching tests. And it must spare most of the
// facets touched well past the window, or it costs more than it saves.
TEST(CToolProjectPos, CapsuleTouchBoundNeverPassesTheSearch)
{
    const CFloatingPointTraps traps;
    int bounded = 0, later = 0, spared = 0;
    for (const double radius : {0.6, 2.0})
        for (const double fall : {0.05, 0.4, 1.0, 4.0}) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << ", fall " << fall);
            const CCutter ball = FromRadii(radius, radius);
            const Point x = Point{1, 0.3, -fall} / std::sqrt(1.09 + fall * fall);
            const Point origin{0, 0, 5};
            CToolProjectPos query(ball, x, origin, {-40, 40}, -100, 100);
            std::mt19937 random(23);
            std::uniform_real_distribution<double> along(-6, 6), offset(-1.5, 1.5), size(0.05, 4),
                unit(-0.5, 0.5), window(-1, 1);
            for (int i = 0; i < 3000; ++i) {
                SCOPED_TRACE(i);
                const double spread = size(random) * radius;
                // In the line's frame: the line is the x axis.
                const Point centre = Point{along(random), 0, 0} +
                                     radius * Point{offset(random), offset(random), offset(random)};
                Point v[3];
                for (Point& p : v)
                    p = centre + spread * Point{unit(random), unit(random), unit(random)};
                // Every fourth facet has a corner moved onto the capsule's
                // surface at some place along the line, within rounding.
                if (i % 4 == 0) {
                    const double t = along(random);
                    Point n{0, unit(random), unit(random) + 0.6};
                    n = n / Length(n);
                    v[0] = Point{t, 0, 0} + radius * n + Point{0, 0, 1e-13 * unit(random)};
                }
                const double full = query.CapsuleTouch(v[0], v[1], v[2]);
                for (int k = 0; k < 4; ++k) {
                    const double reach =
                        std::isfinite(full) && k < 2 ? full + 0.3 * window(random) : along(random);
                    const double bound = query.CapsuleTouchBound(v[0], v[1], v[2], reach);
                    if (!(bound > -HUGE_VAL))
                        continue;
                    ++bounded;
                    EXPECT_LE(bound, full);
                    if (bound > reach) {
                        EXPECT_FALSE(query.CapsuleTouchesBy(v[0], v[1], v[2], reach));
                    }
                    if (full > reach + 0.1 && full < reach + 2 * radius) {
                        ++later;
                        spared += bound > reach ? 1 : 0;
                    }
                }
            }
        }
    EXPECT_GT(bounded, 40000);
    EXPECT_GT(spared, later / 2);
}
}  // namespace

namespace {
// Bit for bit, where the cutter came to rest and its contact.
void ExpectSameResult(const CToolProjectPos& query, const CToolProjectPos& expected)
{
    EXPECT_EQ(query.resultParameter, expected.resultParameter);
    EXPECT_EQ(query.resultX, expected.resultX);
    EXPECT_EQ(query.resultY, expected.resultY);
    EXPECT_EQ(query.resultTipHeight, expected.resultTipHeight);
    EXPECT_EQ(query.resultContact.direction, expected.resultContact.direction);
    EXPECT_EQ(query.resultContact.code, expected.resultContact.code);
}

// A line of a query: its direction, its start, its range and its floor.
struct SLine
{
    Point direction, origin;
    std::pair<double, double> range;
    double floor;
};

bool SameFacet(const SProjectionFacet& a, const Facet& b)
{
    return std::memcmp(a.corner, b.data(), sizeof a.corner) == 0;
}

// The line's query over the surfaces, staged at the expected end when one
// is given, checked against the same line with every facet of theirs
// solved at once; answers the latter. The query expecting the facet its
// result came from, that facet's neighbour in the list, the first facet
// or the last answers the same, and a facet it names for its result is
// one of the surfaces'.
SResult ExpectAsEveryFacetSolved(const CCutter& cutter, const IProjectionSurfaces& surfaces,
                                 const std::vector<Facet>& facets, const SLine& line, double expect)
{
    CToolProjectPos query(cutter, line.direction, line.origin, line.range, line.floor, 10);
    if (expect > 0)
        query.Expect(expect);
    LiveWorkUnit unit;
    query.Project(surfaces, unit);
    CToolProjectPos every(cutter, line.direction, line.origin, line.range, line.floor, 10);
    for (const Facet& f : facets)
        every.VisitFacet(f[0], f[1], f[2]);
    every.TakeFirstContact();
    ExpectSameResult(query, every);
    const auto asHint = [](const Facet& f) { return SProjectionFacet{{f[0], f[1], f[2]}}; };
    std::vector<SProjectionFacet> hints;
    if (!facets.empty())
        hints = {asHint(facets.front()), asHint(facets.back())};
    const std::optional<SProjectionFacet> named = query.ContactFacet();
    if (named) {
        const auto at = std::find_if(facets.begin(), facets.end(),
                                     [&](const Facet& f) { return SameFacet(*named, f); });
        EXPECT_NE(at, facets.end());
        if (at != facets.end()) {
            hints.push_back(*named);
            hints.push_back(asHint(at + 1 != facets.end() ? *(at + 1) : facets.front()));
        }
    }
    for (const SProjectionFacet& hint : hints) {
        CToolProjectPos hinted(cutter, line.direction, line.origin, line.range, line.floor, 10);
        if (expect > 0)
            hinted.Expect(expect);
        hinted.ExpectFacet(hint);
        hinted.Project(surfaces, unit);
        ExpectSameResult(hinted, every);
    }
    SResult result = ResultOf(every);
    result.named = named.has_value();
    return result;
}

// The heights over x0..x1, y0..y1 at the step, two facets a square: the
// facets share their corners.
template <class Height>
std::vector<Facet> HeightFacets(const Height& height, float x0, float x1, float y0, float y1,
                                float step)
{
    std::vector<Facet> facets;
    const auto at = [&](float px, float py) {
        return Cxyz<float>{px, py, static_cast<float>(height(px, py))};
    };
    for (float x = x0; x < x1; x += step)
        for (float y = y0; y < y1; y += step) {
            const Cxyz<float> a = at(x, y), b = at(x + step, y), c = at(x + step, y + step),
                              d = at(x, y + step);
            facets.push_back({a, b, c});
            facets.push_back({a, c, d});
        }
    return facets;
}

// Queries that borrow one room in turn answer as queries that make their
// own: a long line's many candidates, a short one's few and a level line's
// do not leak into the next.
TEST(CToolProjectPos, BorrowedRoomAnswersAsAFreshOne)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> at(-6, 6), unit(-0.5, 0.5);
    std::vector<Facet> facets;
    for (int i = 0; i < 300; ++i) {
        const double cx = at(random), cy = at(random), cz = at(random) / 3;
        Facet f;
        for (Cxyz<float>& p : f)
            p = {static_cast<float>(cx + 2 * unit(random)),
                 static_cast<float>(cy + 2 * unit(random)),
                 static_cast<float>(cz + 2 * unit(random))};
        facets.push_back(f);
    }
    const CFacetSurfaces surfaces(facets);
    const CCutter cutters[] = {FromRadii(1, 1), FromRadii(2, 0.5)};
    SProjectionRoom room;
    int touched = 0;
    for (int i = 0; i < 120; ++i) {
        const CCutter& cutter = cutters[i % 2];
        const Point origin{at(random), at(random), 6};
        const double fall = i % 5 == 0 ? 0.0 : 2 * (unit(random) + 0.5);
        const Point v{unit(random) + 0.7, unit(random), -fall};
        const Point d = v / Length(v);
        const std::pair<double, double> range{-1, i % 3 == 0 ? 30.0 : 8.0};
        CToolProjectPos fresh(cutter, d, origin, range, -100, 10);
        CToolProjectPos lent(cutter, d, origin, range, -100, 10, &room);
        if (i % 4 == 1) {
            fresh.Expect(1);
            lent.Expect(1);
        }
        LiveWorkUnit unit;
        fresh.Project(surfaces, unit);
        lent.Project(surfaces, unit);
        SCOPED_TRACE(i);
        ExpectSameResult(lent, fresh);
        touched += IsNoContact(fresh.resultContact) ? 0 : 1;
    }
    EXPECT_GT(touched, 30);
}
}  // namespace

namespace {
// A ball's facets are solved by where its capsule first touches them and
// no further than the result: over a tessellated wavy surface, whose
// facets share their corners (ties of the lead and of the touch) and
// stand both larger and smaller than the ball, the result and its contact
// must be those of solving every facet, falling steeply or gently, along
// the fall line of a slope or across it, staged at an expected end or not.
TEST(CToolProjectPos, BallSolvedByTouchAnswersAsEveryFacetSolved)
{
    const CFloatingPointTraps traps;
    const auto height = [](double x, double y) {
        return 2 * std::sin(x / 3) * std::cos(y / 4) + 0.3 * std::sin(1.7 * x + y);
    };
    const auto wavy = [&](float step) { return HeightFacets(height, -4, 34, -10, 10, step); };
    struct SCase
    {
        double radius;
        float step;
        Point direction;
        double expect;  // 0: no staging
    };
    const SCase cases[] = {
        {0.6, 1.5f, {1, 0.2, -0.3}, 0}, {0.6, 0.4f, {1, 0.2, -0.3}, 2},
        {0.6, 1.5f, {0.1, 1, -2}, 1},   {2, 0.7f, {1, -0.1, -1}, 0},
        {2, 3.0f, {1, 0.05, -0.05}, 4}, {1.2, 0.9f, {-1, 0.3, -0.6}, 0.5},
    };
    std::mt19937 random(17);
    std::uniform_real_distribution<double> at(2, 28), across(-6, 6);
    for (const SCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << test.radius << ", step " << test.step
                                        << ", expect " << test.expect);
        const CCutter ball = FromRadii(test.radius, test.radius);
        const std::vector<Facet> facets = wavy(test.step);
        const CFacetSurfaces surfaces(facets);
        const Point d = test.direction / Length(test.direction);
        int touched = 0, named = 0;
        for (int i = 0; i < 60; ++i) {
            const double x0 = at(random), y0 = across(random);
            const Point origin{x0, y0, height(x0, y0) + test.radius + 1 + 0.1 * (i % 7)};
            // Some lines start inside the surface: the result lies behind.
            const std::pair<double, double> range{i % 5 == 0 ? -3.0 : -1.0, 25};
            SCOPED_TRACE(i);
            const SResult every = ExpectAsEveryFacetSolved(ball, surfaces, facets,
                                                           {d, origin, range, -100}, test.expect);
            touched += IsNoContact(every.contact) ? 0 : 1;
            named += every.named ? 1 : 0;
        }
        EXPECT_GT(touched, 30);
        // A result that begins with a contact came from a facet.
        EXPECT_GE(named, touched);
    }
}
}  // namespace

namespace {
// Over a tessellated wavy surface, lines starting clear of it, just into
// it and deep in it (their result behind the start, near or far), some
// with a floor the tip meets on the way, staged at an expected end or not,
// answer as solving every facet of the whole line: the facets a query
// leaves out or solves late never move its result.
TEST(CToolProjectPos, LinesStartingInTheSurfaceOrFlooredAnswerAsEveryFacetSolved)
{
    const CFloatingPointTraps traps;
    const auto height = [](double x, double y) {
        return 1.5 * std::sin(x / 2) * std::cos(y / 3) + 0.2 * std::sin(2.3 * x - y);
    };
    const std::vector<Facet> facets = HeightFacets(height, -6, 20, -8, 8, 0.5f);
    const CFacetSurfaces surfaces(facets);
    const double r = 0.6;
    const CCutter ball = FromRadii(r, r);
    std::mt19937 random(23);
    std::uniform_real_distribution<double> at(0, 14), across(-4, 4), unit(0, 1);
    int ahead = 0, nearBehind = 0, farBehind = 0, floored = 0;
    for (int i = 0; i < 400; ++i) {
        const double x0 = at(random), y0 = across(random);
        // The reference point from 0.3 below where the ball would sit on
        // the surface, the ball well into it, to 0.5 above: most starts lie
        // within a few hundredths of it either way.
        const double depth = i % 4 == 0 ? -0.3 + 0.8 * unit(random) : 0.06 * (unit(random) - 0.5);
        const Point origin{x0, y0, height(x0, y0) + r + depth};
        const Point v{unit(random) - 0.5, unit(random) - 0.5, -0.2 - unit(random)};
        const Point d = v / Length(v);
        // A floor up to 0.4 below the start's tip.
        const double floor = i % 3 == 0 ? origin.z - r - 0.4 * unit(random) : -100;
        const std::pair<double, double> range{-1, 6};
        const double expect = i % 2 == 0 ? 0.05 + unit(random) : 0;
        SCOPED_TRACE(i);
        const SResult every =
            ExpectAsEveryFacetSolved(ball, surfaces, facets, {d, origin, range, floor}, expect);
        if (every.tip == floor)
            ++floored;
        else if (every.parameter >= 0)
            ++ahead;
        else if (every.parameter > -0.02)
            ++nearBehind;
        else
            ++farBehind;
    }
    EXPECT_GT(ahead, 20);
    EXPECT_GT(nearBehind, 5);
    EXPECT_GT(farBehind, 5);
    EXPECT_GT(floored, 5);
}
}  // namespace

namespace {
// A floor above the start's tip is met behind the start, inside the
// interval of a small plate the line passed through well behind it: the
// result is that interval's low end, staged at an expected end or not,
// though the plate lies far from where the line meets the surface.
TEST(CToolProjectPos, FloorBehindTheStartTakesTheIntervalThere)
{
    std::vector<Facet> facets = Plate(1, 10, -5, 5, 0);
    for (const Facet& f : Plate(-1.8f, -1.6f, -0.1f, 0.1f, 2.5f))
        facets.push_back(f);
    const CFacetSurfaces surfaces(facets);
    const CCutter ball = FromRadii(0.6, 0.6);
    const Point d = Point{1, 0, -0.5} / Length(Point{1, 0, -0.5});
    const Point origin{0, 0, 2};
    const std::pair<double, double> range{-3, 8};
    // Met 1.8 behind the start.
    const double floor = origin.z - 0.6 - 1.8 * d.z;
    for (const double expect : {0.0, 4.0}) {
        SCOPED_TRACE(expect);
        const SResult every =
            ExpectAsEveryFacetSolved(ball, surfaces, facets, {d, origin, range, floor}, expect);
        EXPECT_LT(every.parameter, -2);
        EXPECT_GT(every.parameter, -3);
    }
}
}  // namespace

namespace {
// A line whose only facets lie behind its start, passed through there,
// takes the low end of their interval though none reaches the start,
// whichever facet it expects.
TEST(CToolProjectPos, OnlyAnIntervalBehindTheStartAnswersWhateverFacetIsExpected)
{
    const std::vector<Facet> facets = Plate(-1.8f, -1.6f, -0.1f, 0.1f, 2.5f);
    const CFacetSurfaces surfaces(facets);
    const CCutter ball = FromRadii(0.6, 0.6);
    const Point d = Point{1, 0, -0.5} / Length(Point{1, 0, -0.5});
    for (const double expect : {0.0, 4.0}) {
        SCOPED_TRACE(expect);
        const SResult every =
            ExpectAsEveryFacetSolved(ball, surfaces, facets, {d, {0, 0, 2}, {-3, 8}, -100}, expect);
        EXPECT_EQ(every.intervals, 1u);
        EXPECT_LT(every.firstHigh, 0);
        EXPECT_LT(every.parameter, -1);
    }
}
}  // namespace

namespace {
// A result the query calls clear leaves the cutter, its shaft unbounded
// above, inside no facet but by rounding: on rolling ground under a roof,
// from starts on, into and under the surface and the roof, along level,
// falling and rising lines, floored or not. Results that do lie inside a
// facet (a start in the surface or under the roof, a tip held at a floor)
// are all among those it does not call clear.
TEST(CToolProjectPos, AResultCalledClearLiesInsideNoFacet)
{
    const CFloatingPointTraps traps;
    const auto height = [](double x, double y) {
        return 1.5 * std::sin(x / 2) * std::cos(y / 3) + 0.2 * std::sin(2.3 * x - y);
    };
    std::vector<Facet> facets = HeightFacets(height, -6, 20, -8, 8, 0.5f);
    for (const Facet& f : Plate(4, 8, -8, 8, 3))
        facets.push_back(f);
    const CFacetSurfaces surfaces(facets);
    const double r = 0.6;
    const CCutter ball = FromRadii(r, r);
    const CPenetrationOracle oracle(ball);
    std::mt19937 random(41);
    std::uniform_real_distribution<double> at(0, 14), across(-4, 4), unit(0, 1);
    int clear = 0, inside = 0;
    for (int i = 0; i < 300; ++i) {
        const double x0 = at(random), y0 = across(random);
        const double depth = -0.4 + unit(random);
        const Point origin{x0, y0, height(x0, y0) + r + depth};
        // Level, falling and (one in five) rising lines.
        const double rise = i % 5 == 0 ? 0.5 * unit(random) : i % 5 == 1 ? 0 : -unit(random);
        const Point v{unit(random) - 0.5, unit(random) - 0.5, rise};
        const Point d = v / Length(v);
        const double floor = i % 4 == 0 ? origin.z - r - 0.3 * unit(random) : -100;
        CToolProjectPos query(ball, d, origin, {-1, 6}, floor, 10);
        if (i % 2 == 0)
            query.Expect(0.05 + unit(random));
        LiveWorkUnit unit2;
        query.Project(surfaces, unit2);
        const Point tip{query.resultX, query.resultY, query.resultTipHeight};
        double deepest = HUGE_VAL;
        for (const Facet& f : facets) {
            const auto near = [&](const Cxyz<float>& p) {
                return std::hypot(p.x - tip.x, p.y - tip.y) < r + 0.6 && p.z > tip.z - 0.6;
            };
            if (near(f[0]) || near(f[1]) || near(f[2]))
                deepest = std::min(deepest, oracle.Depth({{f[0].x, f[0].y, f[0].z},
                                                          {f[1].x, f[1].y, f[1].z},
                                                          {f[2].x, f[2].y, f[2].z}},
                                                         tip));
        }
        SCOPED_TRACE(testing::Message() << i << ": deepest " << deepest);
        if (query.ResultClear()) {
            ++clear;
            EXPECT_GT(deepest, -1e-5);
        } else if (deepest < -1e-3) {
            ++inside;
        }
    }
    EXPECT_GT(clear, 100);
    EXPECT_GT(inside, 20);
}
}  // namespace
