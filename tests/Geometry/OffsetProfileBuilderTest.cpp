/*
 * Checks the builder that turns a tessellated curve into spans, offsets them sideways and collects
 * the closed loops that remain. OffsetLoops runs the whole sequence: build the source list, copy
 * it, offset the copy, join neighbours, resolve, collect. It returns plain values, while the
 * builder stays with the caller so that its spans can still be inspected. Fixed squares pin down
 * the exact spans, and random stars test the general property that an offset curve keeps its
 * distance and doesn't cross itself. The other tests cover nearly closed, too short and
 * inconsistent curves, and one read from a database.
 */
#include "Geometry/OffsetProfileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Core/MathConstants.h"
#include "Database/DatabaseFactory.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EntityHolders.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

// A polyline curve through the points, in run form.
std::unique_ptr<CTessSimpleCurve> MakeCurve(const std::vector<std::pair<double, double>>& points)
{
    // Coordinates are narrowed to float here. Nothing closes the curve, so a caller that wants a
    // closed one repeats the first point at the end.
    auto curve = std::make_unique<CTessSimpleCurve>();
    for (const auto& [x, y] : points)
        curve->points.AppendPoint({static_cast<float>(x), static_cast<float>(y), 0});
    curve->passes.emplace_back().count = points.size();
    return curve;
}

// A copy of one span's values. The centre and radius stay 0 for a span that has no centre.
struct SLoopSpan
{
    int kind;
    double x, y;  // end point
    double cx = 0, cy = 0, radius = 0;
};

// Offsets the curve as the plans do and walks every loop.
std::vector<std::vector<SLoopSpan>> OffsetLoops(const CTessSimpleCurve& curve, double distance,
                                                COffsetProfileBuilder& builder)
{
    std::vector<std::vector<SLoopSpan>> loops;
    if (!builder.BuildFromCurve(curve.points, curve.FirstPass(), 0, distance, false, kIdentity))
        return loops;
    // The offset works on a copy in a list of its own, so sourceList keeps the original geometry.
    COffsetSpanList& offset = builder.AddList();
    offset.CopyProfile(*builder.sourceList);
    offset.OffsetAll(distance);
    // Offsetting moves neighbouring spans apart or across each other, and joining makes them meet
    // again. At a distance of practically zero the ends have not moved.
    if (std::abs(distance) > 1e-6)
        offset.JoinAllNeighbours();
    // Resolving comes before collecting, because the loops are gathered from what it leaves of the
    // offset spans.
    offset.ResolveProfile();
    builder.CollectLoops();
    for (COffsetSpan* first : builder.loops) {
        std::vector<SLoopSpan> loop;
        // Every span is set to state 6 before its successor is asked for, here for the first span
        // and at the end of the loop body for the others.
        first->state = 6;
        for (COffsetSpan* s = first; s;) {
            SLoopSpan item{s->kind, 0, 0};
            // A span may have no end point; its end then stays at (0, 0).
            if (s->end) {
                item.x = s->end->x;
                item.y = s->end->y;
            }
            if (const OffsetPoint* c = s->GetCentre()) {
                item.cx = c->x;
                item.cy = c->y;
                item.radius = s->GetRadius();
            }
            loop.push_back(item);
            COffsetSpan* next = s->Successor();
            // A loop normally ends on returning to its first span. The null test handles an open
            // chain, and the size limit stops a chain that circles without meeting its first span
            // again.
            if (!next || next == first || loop.size() > 10000)
                break;
            next->state = 6;
            s = next;
        }
        loops.push_back(loop);
    }
    return loops;
}
}  // namespace

TEST(COffsetProfileBuilder, SquareOutwardsGetsQuarterArcs)
{
    const auto square = MakeCurve({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    COffsetProfileBuilder builder;
    // The square runs counter-clockwise, so a negative distance goes outwards. Its four sides move
    // apart at the corners and an arc fills each gap, which makes eight spans.
    const auto loops = OffsetLoops(*square, -1, builder);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 8u);
    int arcs = 0;
    for (const SLoopSpan& s : loops[0])
        if (s.kind == COffsetSpan::kArc) {
            ++arcs;
            EXPECT_NEAR(s.radius, 1, 1e-9);
            EXPECT_TRUE((s.cx == 0 || s.cx == 10) && (s.cy == 0 || s.cy == 10));
        }
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(builder.loops.front()->Predecessor() != nullptr, true);
}

TEST(COffsetProfileBuilder, SquareInwardsIsASmallerSquare)
{
    const auto square = MakeCurve({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    COffsetProfileBuilder builder;
    // Going inwards the moved sides cut each other short at the corners, so no arcs are needed and
    // the ends fall at 1 and 9.
    const auto loops = OffsetLoops(*square, 1, builder);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].size(), 4u);
    for (const SLoopSpan& s : loops[0]) {
        EXPECT_EQ(s.kind, COffsetSpan::kLine);
        EXPECT_TRUE(std::abs(s.x - 1) < 1e-9 || std::abs(s.x - 9) < 1e-9) << s.x;
        EXPECT_TRUE(std::abs(s.y - 1) < 1e-9 || std::abs(s.y - 9) < 1e-9) << s.y;
    }
}

TEST(COffsetProfileBuilder, NearEndClosesWithACuspWarning)
{
    struct Case
    {
        const char* name;
        double gap;
        bool closed;
    };
    const Case cases[] = {{"ends 0.1 from its start", 0.1, true},
                          {"ends 2 from its start", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        // Makes the capturing database the current one for this thread. Declared after log, it is
        // destroyed first and so doesn't outlive the database it points to.
        CScopedThreadDatabase scope(&log.database);
        const auto curve = MakeCurve({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, c.gap}});
        COffsetProfileBuilder builder;
        ASSERT_TRUE(
            builder.BuildFromCurve(curve->points, curve->FirstPass(), 0, 1, false, kIdentity));
        COffsetSpan* first = builder.sourceList->firstSpan;
        ASSERT_NE(first, nullptr);
        // The first span has a predecessor just when the profile was closed.
        EXPECT_EQ(first->Predecessor() != nullptr, c.closed);
        const auto texts = log.window.Texts();
        if (c.closed) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find("Cusp height when closing curve is outside tolerance"),
                      std::string::npos)
                << texts[0];
            // Five points give four spans in both cases: closing over the gap of 0.1 adds no fifth
            // span.
            EXPECT_EQ(builder.sourceList->spans.size(), 4u);
        } else {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(builder.sourceList->spans.size(), 4u);
        }
    }
}

TEST(COffsetProfileBuilder, ShortCurveIsNotOffset)
{
    // One point makes no span, so the builder returns false and leaves sourceList null.
    const auto curve = MakeCurve({{0, 0}});
    COffsetProfileBuilder builder;
    EXPECT_FALSE(builder.BuildFromCurve(curve->points, curve->FirstPass(), 0, 1, false, kIdentity));
    EXPECT_EQ(builder.sourceList, nullptr);
}

TEST(COffsetProfileBuilder, CodeBeyondThePointsIsBadInput)
{
    auto curve = MakeCurve({{0, 0}, {1, 0}});
    // The pass now claims three points where the array holds two. That must raise an error, unlike
    // the short curve above, which is merely refused.
    curve->passes.front().count = 3;
    COffsetProfileBuilder builder;
    // The line number in the message is masked, so edits to the builder's source don't break the
    // comparison.
    EXPECT_EQ(MaskedLine(FailureText([&] {
                             builder.BuildFromCurve(curve->points, curve->FirstPass(), 0, 1, false,
                                                    kIdentity);
                         }),
                         "Geometry\\OffsetProfileBuilder"),
              "Bad input data. [exception thrown from Geometry\\OffsetProfileBuilder, line N.]");
}

namespace {
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double ex = bx - ax, ey = by - ay;
    const double l2 = ex * ex + ey * ey;
    // The clamp measures to the nearer end when the foot of the perpendicular falls outside the
    // segment: from (13, 4) to the segment (0, 0)-(10, 0), t goes from 1.3 to 1 and the distance
    // is 5. A segment of no length uses its first point.
    double t = l2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * ex), py - (ay + t * ey));
}

double ProfileDistance(double x, double y, const std::vector<std::pair<double, double>>& polygon)
{
    // Takes the sides between consecutive points, so the polygon must repeat its first point last
    // or the closing side is missed.
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i)
        best = std::min(best, SegmentDistance(x, y, polygon[i].first, polygon[i].second,
                                              polygon[i + 1].first, polygon[i + 1].second));
    return best;
}

bool SegmentsCross(const std::pair<double, double>& a, const std::pair<double, double>& b,
                   const std::pair<double, double>& c, const std::pair<double, double>& d)
{
    const auto side = [](const std::pair<double, double>& p, const std::pair<double, double>& q,
                         const std::pair<double, double>& r) {
        return (q.first - p.first) * (r.second - p.second) -
               (q.second - p.second) * (r.first - p.first);
    };
    // The segments cross when the ends of each lie on opposite sides of the other. The margin
    // leaves out segments that merely touch or lie on one line. For (0, 0)-(2, 2) and (0, 2)-(2,
    // 0) the values are -4, 4, 4 and -4, so they cross.
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 1e-9 && d2 < -1e-9) || (d1 < -1e-9 && d2 > 1e-9)) &&
           ((d3 > 1e-9 && d4 < -1e-9) || (d3 < -1e-9 && d4 > 1e-9));
}
}  // namespace

TEST(COffsetProfileBuilder, RandomStarsOffsetToTheirDistance)
{
    std::mt19937 random(20240613);
    std::uniform_real_distribution<double> radius(6, 12);
    std::uniform_int_distribution<int> corners(5, 14);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = corners(random);
        std::vector<std::pair<double, double>> polygon;
        for (int i = 0; i < n; ++i) {
            // The angle grows steadily and there are at least five corners, so the polygon runs
            // counter-clockwise round the origin and never crosses itself. Hence -1 goes outwards
            // and 0.7 inwards.
            const double a = TwoPi * i / n;
            const double r = radius(random);
            // Float-exact coordinates: the curve stores floats.
            polygon.push_back(
                {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
        }
        polygon.push_back(polygon.front());
        for (const double distance : {-1.0, 0.7}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " distance " << distance);
            const auto curve = MakeCurve(polygon);
            COffsetProfileBuilder builder;
            const auto loops = OffsetLoops(*curve, distance, builder);
            ASSERT_FALSE(loops.empty());
            for (const COffsetSpan* first : builder.loops) {
                std::vector<std::pair<double, double>> samples;
                const COffsetSpan* s = first;
                do {
                    const int steps = 16;
                    // The end of the span is left out because the next span starts there; a
                    // repeated point would add a segment of no length.
                    for (int k = 0; k < steps; ++k) {
                        // A span without end points is sampled as a full circle, from 0 to TwoPi.
                        double t0 = s->start ? s->start->parameter : 0;
                        double t1 = s->end ? s->end->parameter : TwoPi;
                        const double t = t0 + (t1 - t0) * k / steps;
                        const double x = s->XAt(t), y = s->YAt(t);
                        // The distance is to the nearest side of the whole polygon, so a piece
                        // that should have been cut away shows up as too close to some other side.
                        EXPECT_NEAR(ProfileDistance(x, y, polygon), std::abs(distance), 1e-5)
                            << x << ", " << y;
                        samples.push_back({x, y});
                    }
                    s = s->Successor();
                } while (s && s != first);
                for (std::size_t i = 0; i < samples.size(); ++i)
                    for (std::size_t j = i + 2; j < samples.size(); ++j) {
                        // Neighbouring segments share a point, which is why j starts at i + 2. The
                        // first and last segments are neighbours too, as the last one wraps round
                        // to sample 0.
                        if (i == 0 && j + 1 == samples.size())
                            continue;
                        EXPECT_FALSE(SegmentsCross(samples[i], samples[i + 1], samples[j],
                                                   samples[(j + 1) % samples.size()]))
                            << i << " " << j;
                    }
            }
        }
    }
}

TEST(COffsetProfileBuilder, TakesTheGeometryOfACurveOpenedFromTheDatabase)
{
    CEntityDatabase database;
    CEntityKey key = kNoEntity;
    {
        // The key goes in as kNoEntity and is the one the reader opens below. The inner block ends
        // the writer before that happens.
        CEntityHolderW<CTessSimpleCurve> curve(&database, kTypeTessSimpleCurve, key);
        const auto made = MakeCurve({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
        curve->points = made->points;
        curve->passes = made->passes;
    }
    COffsetProfileBuilder builder;
    {
        CEntityHolderR<CTessSimpleCurve> curve(&database, key);
        ASSERT_TRUE(
            builder.BuildFromCurve(curve->points, curve->FirstPass(), 2, 1, true, kIdentity));
    }
    // Read after the curve's holder is gone, so the builder must have taken its own copy of the
    // geometry. The start's z of 2 is the height passed to BuildFromCurve.
    ASSERT_EQ(builder.sourceList->spans.size(), 3u);
    EXPECT_EQ(builder.sourceList->spans.front()->start->z, 2);
    EXPECT_EQ(builder.sourceList->spans.front()->end->x, 10);  // taken backwards
    // Opening a missing curve is what raises, before the builder is asked.
    EXPECT_EQ(FailureText([&] { CEntityHolderR<CTessSimpleCurve> missing(&database, kNoEntity); }),
              "Record is not of expected type. [exception thrown from "
              "templates\\TypedDtbObjectPtrR, line 64.]");
}
