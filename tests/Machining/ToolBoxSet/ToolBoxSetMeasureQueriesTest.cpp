#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/RadialMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasureWalk.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"
#include "Tessellation/TessLinear.h"
#include "Machining/ToolBoxSet/ToolBoxSetKinds.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Machining/ToolBoxSet/RawRowsFixture.h"

namespace {
using P = Cxyz<double>;

std::vector<P> Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

constexpr float kCellSizes[] = {0, 5, 50};

// Runs the query over the rows unbuilt and at both cell sizes and expects
// the same answer, bit for bit, each time.
template <class Query> void ExpectSameEverywhere(SRawRows& rows, Query&& query)
{
    const auto unbuilt = query(rows.Set(0));
    for (const float size : {5.0f, 50.0f}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(query(rows.Set(size)), unbuilt);
    }
}

// The answers of measure (a list of numbers) over the rows built at each
// cell size, bit for bit those over the unbuilt rows.
template <class Measure>
void ExpectAnswersAsUnbuilt(SRawRows& rows, Measure&& measure, std::initializer_list<float> sizes)
{
    const std::vector<double> unbuilt = measure(rows.Set(0));
    for (const float size : sizes) {
        const std::vector<double> built = measure(rows.Set(size));
        ASSERT_EQ(built.size(), unbuilt.size()) << size;
        for (std::size_t k = 0; k < built.size(); ++k)
            EXPECT_EQ(built[k], unbuilt[k]) << "answer " << k << " at cell size " << size;
    }
}

TEST(MeasureInteriorDistance2D, SquareAndNestedSquaresAtEveryCellSize)
{
    struct SCase
    {
        const char* name;
        double x, y;
        bool nested;
        double expected;
    };
    const SCase cases[] = {
        {"inside", 3, 6, false, 3},         {"outside", 12, 6, false, -2},
        {"on a side", 10, 6, false, 0},     {"inside the inner of two", 5, 5, true, -3},
        {"between the two", 1, 5, true, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRawRows rows;
        rows.AddLoop(Square(0, 0, 10, 10));
        if (c.nested)
            rows.AddLoop(Square(2, 2, 8, 8));
        for (const float size : kCellSizes)
            EXPECT_DOUBLE_EQ(MeasureInteriorDistance2D(c.x, c.y, 100, rows.Set(size)), c.expected)
                << size;
    }
}

TEST(ToolBoxSetMeasures, ASoupOfSlantedLoopsAnswersAlikeAtEveryCellSize)
{
    // Slanted sides running every way, so that a side's low end lies left,
    // right, above and below its high one.
    std::mt19937 random(977);
    std::uniform_real_distribution<double> xy(0, 60), z(-5, 5);
    SRawRows rows;
    for (int loop = 0; loop < 12; ++loop)
        rows.AddLoop({{xy(random), xy(random), z(random)},
                      {xy(random), xy(random), z(random)},
                      {xy(random), xy(random), z(random)},
                      {xy(random), xy(random), z(random)}});
    std::vector<P> probes;
    for (int k = 0; k < 300; ++k)
        probes.push_back({xy(random), xy(random), z(random)});
    auto measure = [&](ToolBoxSet& set) {
        std::vector<double> answers;
        for (std::size_t k = 0; k < probes.size(); ++k) {
            const P& p = probes[k];
            const P& q = probes[(k + 1) % probes.size()];
            answers.push_back(NearestSegmentDistance3D(p, 3, set, 1));
            answers.push_back(MeasureInteriorDistance2D(p.x, p.y, 3, set));
            const SDistanceLam line = LineToSegmentsDistance2D(p, {p.x + 3, q.y, p.z}, 3, set);
            answers.push_back(line.dist);
            // A line that crosses several sides is at distance 0 (give or
            // take rounding) from each: which crossing's parameter comes back
            // follows the visit order.
            if (line.dist > 1e-9)
                answers.push_back(line.lam);
        }
        return answers;
    };
    // Cells much smaller than the reach as well, where a side runs through
    // many cells between its ends.
    ExpectAnswersAsUnbuilt(rows, measure, {1.0f, 5.0f, 50.0f});
}

// A pass of many short segments, as an offset reference is: the walk that
// stops at the nearest segment found and the capsule measure's box test
// must answer as the unbuilt set does, bit for bit, with Z scaled or not
// and with cells smaller and larger than the reach.
TEST(ToolBoxSetMeasures, ADensePassAnswersAlikeBuiltAndUnbuilt)
{
    SRawRows rows;
    std::vector<CGridVal> codes;
    constexpr int kPoints = 1500;
    for (int k = 0; k < kPoints; ++k) {
        const double a = 2 * M_PI * k / kPoints;
        codes.emplace_back(rows.Add({20 * std::cos(a), 20 * std::sin(a), 3 * std::sin(5 * a)}));
    }
    codes.push_back(codes.front());
    rows.AddRow(codes, true);
    std::mt19937 random(4051);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), across(-2.5, 2.5), z(-4, 4);
    std::vector<P> probes;
    for (int k = 0; k < 400; ++k) {
        const double a = angle(random), d = 20 + across(random);
        probes.push_back({d * std::cos(a), d * std::sin(a), z(random)});
    }
    constexpr double kReach = 2.6, kOffset = 1.3;
    auto measure = [&](ToolBoxSet& set) {
        std::vector<double> answers;
        for (const double zfac : {1.0, 3.0})
            for (std::size_t k = 0; k < probes.size(); ++k) {
                const P& p = probes[k];
                answers.push_back(NearestSegmentDistance3D(p, kReach, set, zfac));
                const P q{p.x + 0.7, p.y - 0.4, p.z + 0.3};
                IntervalList intervals;
                MeasureRadSegs3D capsule(p, q, kOffset, zfac, &intervals);
                VisitToolBoxSet(set, capsule);
                answers.push_back(static_cast<double>(intervals.size()));
                for (const SInterval& i : intervals)
                    answers.insert(answers.end(), {i.low, i.high});
            }
        return answers;
    };
    ExpectAnswersAsUnbuilt(rows, measure, {0.5f, 1.0f, 5.0f});
}

// Passes stacked up a steep wall, with long slanted rungs that cross many
// cells and rise through many heights there: the cells sorted by height are
// read from the lines that can reach the probe's height, and must answer
// as the unbuilt set does, bit for bit. The nearest distance started at a
// bound answers as from the radius, whether the bound is loose, tight or
// too small to hold any segment, or the distance of the segment found
// nearest to the probe before; so does the one read from the segments near
// the probes before it. Probes high above the stack, beside it and
// off the grid have nothing within the radius, which their cell's bounds
// tell unread. The capsule measure that stops once it holds the whole
// subject answers as one that cannot stop, its list holding an interval
// beyond the subject.
TEST(ToolBoxSetMeasures, AStackOfPassesSortedByHeightAnswersAlikeBuiltAndUnbuilt)
{
    SRawRows rows;
    rows.identifiers = false;
    constexpr int kLevels = 12, kPoints = 400;
    for (int level = 0; level < kLevels; ++level) {
        std::vector<CGridVal> codes;
        for (int k = 0; k < kPoints; ++k) {
            const double a = 2 * M_PI * k / kPoints;
            const double radius = 20 - 0.05 * level;
            codes.emplace_back(rows.Add(
                {radius * std::cos(a), radius * std::sin(a), 0.4 * level + 0.2 * std::sin(3 * a)}));
        }
        codes.push_back(codes.front());
        rows.AddRow(codes, true);
    }
    for (int k = 0; k < 6; ++k) {
        const double a = M_PI * k / 3;
        rows.AddRow({CGridVal(rows.Add({-25 * std::cos(a), -25 * std::sin(a), -1})),
                     CGridVal(rows.Add({25 * std::cos(a), 25 * std::sin(a), 6}))});
    }
    std::mt19937 random(7321);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), across(-3, 3), z(-2, 7);
    std::vector<P> probes;
    for (int k = 0; k < 400; ++k) {
        const double a = angle(random), d = 20 + across(random);
        probes.push_back({d * std::cos(a), d * std::sin(a), z(random)});
    }
    // A walk around the wall a step at a time, as a rescan's samples come.
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * M_PI * k / 200;
        probes.push_back({(19.5 + 0.8 * std::sin(7 * a)) * std::cos(a),
                          (19.5 + 0.8 * std::sin(7 * a)) * std::sin(a), 2 + 3 * std::sin(3 * a)});
    }
    std::uniform_real_distribution<double> spot(-30, 30), high(9, 12);
    for (int k = 0; k < 60; ++k)
        probes.push_back({spot(random), spot(random), high(random)});
    for (const P& beside : {P{0, 0, 2}, P{5, -3, 1}, P{40, 0, 1}, P{-31, 29, 3}, P{0, -60, 2}})
        probes.push_back(beside);
    constexpr double kReach = 2.6, kOffset = 1.3;
    auto measure = [&](ToolBoxSet& set) {
        std::vector<double> answers;
        for (const double zfac : {1.0, 3.0}) {
            SNearestSegment before;
            SNearSegments near;
            for (std::size_t k = 0; k < probes.size(); ++k) {
                const P& p = probes[k];
                const double nearest = NearestSegmentDistance3D(p, kReach, set, zfac);
                answers.push_back(nearest);
                EXPECT_EQ(NearestSegmentDistance3DNear(p, kReach, set, zfac, near), nearest)
                    << "probe " << k;
                for (const double bound : {nearest * 0.5, nearest + 1e-6, nearest + 0.5})
                    answers.push_back(NearestSegmentDistance3DWithin(p, kReach, bound, set, zfac));
                const double bound = before.known ? NearestSegmentBound(before, p, zfac) : kReach;
                answers.push_back(
                    NearestSegmentDistance3DWithin(p, kReach, bound, set, zfac, &before));
                const P q{p.x + 0.7, p.y - 0.4, p.z + 0.9};
                IntervalList intervals;
                MeasureRadSegs3D capsule(p, q, kOffset, zfac, &intervals);
                VisitToolBoxSet(set, capsule);
                answers.push_back(static_cast<double>(intervals.size()));
                for (const SInterval& i : intervals)
                    answers.insert(answers.end(), {i.low, i.high});
                IntervalList unstopped;
                unstopped.Add({2, 3});
                MeasureRadSegs3D whole(p, q, kOffset, zfac, &unstopped);
                VisitToolBoxSet(set, whole);
                unstopped.pop_back();
                EXPECT_EQ(unstopped.size(), intervals.size()) << "probe " << k;
                for (std::size_t i = 0; i < std::min(intervals.size(), unstopped.size()); ++i)
                    EXPECT_TRUE(unstopped[i].low == intervals[i].low &&
                                unstopped[i].high == intervals[i].high)
                        << "probe " << k;
            }
        }
        return answers;
    };
    ExpectAnswersAsUnbuilt(rows, measure, {0.5f, 1.0f, 5.0f});
}

// Probes ever nearer the edge of the radius of a segment, beside it, above
// it and aslant, inside the grid: each finds the segment while it lies
// within the radius, though the cell's bounds say that little lies nearer,
// and none finds it once it lies beyond.
TEST(NearestSegmentDistance3D, ProbesAtTheRadiusFindWhatTheUnbuiltSetFinds)
{
    SRawRows rows;
    rows.identifiers = false;
    rows.AddRow({CGridVal(rows.Add({0, 0, 0})), CGridVal(rows.Add({10, 0.3, 0.2}))});
    // Far rows, that the grid reaches past every probe.
    for (const double y : {-9.0, 9.0})
        rows.AddRow({CGridVal(rows.Add({-2, y, -4})), CGridVal(rows.Add({12, y, 6}))});
    constexpr double kReach = 2.6;
    std::vector<P> probes;
    for (double d = 1.5; d < 2.7; d += 0.0037)
        for (const P& p : {P{5, d, 0}, P{5.2, -d, 0.1}, P{4, 0.1, d}, P{6, d / 1.3, d / 1.7}})
            probes.push_back(p);
    auto measure = [&](ToolBoxSet& set) {
        std::vector<double> answers;
        for (const double zfac : {1.0, 0.7}) {
            SNearSegments near;
            for (const P& p : probes) {
                answers.push_back(NearestSegmentDistance3D(p, kReach, set, zfac));
                answers.push_back(NearestSegmentDistance3DNear(p, kReach, set, zfac, near));
            }
        }
        return answers;
    };
    ExpectAnswersAsUnbuilt(rows, measure, {0.5f, 1.0f, 5.0f});
}

// The segments near a probe gathered from one set say nothing of another:
// a list carried over to a set whose pass lies a little aside, or to the
// same pass built anew at another cell size, answers as that set's own walk
// at every step of a probe's path along the passes, back and forth.
TEST(NearestSegmentDistance3DNear, AListCarriedToAnotherSetAnswersAsThatSet)
{
    const auto pass = [](double shift) {
        auto rows = std::make_unique<SRawRows>();
        rows->identifiers = false;
        std::vector<CGridVal> codes;
        for (int k = 0; k <= 200; ++k)
            codes.emplace_back(rows->Add({0.1 * k, shift + 0.2 * std::sin(0.3 * k), 0.05 * k}));
        rows->AddRow(codes);
        return rows;
    };
    const std::unique_ptr<SRawRows> here = pass(0), aside = pass(0.3);
    std::vector<P> path;
    for (int k = 0; k < 60; ++k)
        path.push_back({2 + 0.15 * k, 1.4, 0.5 + 0.075 * k});
    constexpr double kReach = 2.5;
    SNearSegments near;
    const std::pair<SRawRows*, float> sets[] = {
        {here.get(), 1.0f}, {aside.get(), 1.0f}, {here.get(), 0.5f}, {here.get(), 1.0f}};
    for (const auto& [rows, size] : sets) {
        ToolBoxSet& set = rows->Set(size);
        // Each set's walk starts where the last one's ended.
        for (std::size_t k = 0; k < path.size(); ++k)
            EXPECT_EQ(NearestSegmentDistance3DNear(path[k], kReach, set, 1, near),
                      NearestSegmentDistance3D(path[k], kReach, set, 1))
                << "step " << k << " at cell size " << size;
        std::reverse(path.begin(), path.end());
    }
}

// A subject that passes a hair within the radius of a segment meets it; one
// a hair beyond does not: the box test drops nothing within reach.
TEST(MeasureRadSegs3D, ASegmentJustWithinTheRadiusGivesAnInterval)
{
    SRawRows rows;
    rows.AddRow({CGridVal(rows.Add({0, 0, 0})), CGridVal(rows.Add({10, 0, 0}))});
    constexpr double kRadius = 1.25;
    for (const float size : kCellSizes)
        for (const double gap : {-1e-6, 1e-6}) {
            const double y = kRadius + gap;
            IntervalList intervals;
            MeasureRadSegs3D capsule({5, y, -3}, {5, y, 3}, kRadius, 1, &intervals);
            VisitToolBoxSet(rows.Set(size), capsule);
            EXPECT_EQ(intervals.empty(), gap > 0) << size << " " << gap;
        }
}

TEST(MeasureGridNInteriorDistance2D, ReadsOneGridOfThree)
{
    SRawRows rows;
    rows.AddLoop(Square(-10, -10, 20, 20));
    rows.AddLoop(Square(0, 0, 10, 10));
    rows.AddLoop(Square(4, 4, 6, 6));
    for (const float size : kCellSizes)
        EXPECT_DOUBLE_EQ(MeasureGridNInteriorDistance2D(5, 5, 100, rows.Set(size), 3, 1), 5)
            << size;
}

TEST(MeasurePointDistance2DColor, SquareWithIslandAtEveryCellSize)
{
    SRawRows rows;
    rows.AddLoop(Square(0, 0, 100, 100));
    rows.AddLoop(Square(40, 40, 60, 60));
    struct SCase
    {
        double x, y, distance;
        std::int64_t colour;  // row + 2 x the end position of the nearest segment
    };
    const SCase cases[] = {
        {3, 50, 3, 0 + 2 * 4},  {50, 97.5, 2.5, 0 + 2 * 3}, {38, 50, 2, 1 + 2 * 4},
        {50, 45, 5, 1 + 2 * 1}, {70, 50, 10, 1 + 2 * 2},    {99, 2, 1, 0 + 2 * 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        for (const float size : kCellSizes) {
            std::int64_t col = -2;
            EXPECT_EQ(NearestSegmentDistance2DColor(c.x, c.y, 30, rows.Set(size), 2, -1, col),
                      c.distance);
            EXPECT_EQ(col, c.colour) << size;
        }
    }
    // Equidistant from two sides: the distance alone is sure.
    ExpectSameEverywhere(rows, [](ToolBoxSet& set) {
        std::int64_t col;
        return NearestSegmentDistance2DColor(20, 20, 30, set, 2, -1, col);
    });
}

TEST(ToolBoxSetMeasures, FrontsOverARawSquare)
{
    SRawRows rows;
    rows.AddLoop(Square(0, 0, 10, 10));
    for (const float size : kCellSizes) {
        SCOPED_TRACE(size);
        ToolBoxSet& set = rows.Set(size);
        EXPECT_EQ(NearestSegmentDistance3D({17, 5, 0}, 5, set, 1), 5);
        std::int64_t col = 0;
        const SDistanceLam zeroLength =
            LineToSegmentsDistance2DColor({5, 3, 0}, {5, 3, 0}, 20, set, 1, -1, col);
        EXPECT_EQ(zeroLength.lam, 0.5);
        EXPECT_EQ(zeroLength.dist, 3);
        const SDistanceLam line = LineToSegmentsDistance2D({12, 2, 0}, {16, 2, 0}, 20, set);
        EXPECT_EQ(line.dist, 2);
        EXPECT_EQ(line.lam, 0);
        EXPECT_EQ(NearestSegmentDistance2DExGridN(25, 5, set, 1, 5), 10);
    }
}

// One row holding a vertical arc alone, measured at the given cell size.
void ExpectVerticalArcIgnored(float size)
{
    SRawRows rows;
    const std::uint64_t a = rows.Add({0, 0, 0});
    const std::uint64_t c = rows.Add({1, 0, 0});
    const std::uint64_t b = rows.Add({2, 0, 0});
    rows.AddRow({CGridVal(a), CGridVal(c, CGridVal::kKindUpperVerticalArc), CGridVal(b)});
    ToolBoxSet& set = rows.Set(size);
    std::int64_t col = 0;
    EXPECT_EQ(NearestSegmentDistance2DColor(1, 0, 4, set, 1, -1, col), 4);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(MeasureInteriorDistance2D(1, -1, 4, set), -4);
    EXPECT_EQ(LineToSegmentsDistance2D({0, -1, 0}, {2, -1, 0}, 4, set).lam, -1);
}

TEST(ToolBoxSetMeasures, VerticalArcsAloneLeaveTheInitialValues)
{
    for (const float size : kCellSizes) {
        SCOPED_TRACE(size);
        ExpectVerticalArcIgnored(size);
    }
}

TEST(MeasureArcDistance2DColor, ReadsTheCellsNearTheArcsBulge)
{
    // A half circle of radius 20 over the chord (0, 0)-(40, 0); a short
    // segment sits 1 beyond its top, 21 from the chord.
    SRawRows rows;
    const std::uint64_t s = rows.Add({19, 21, 0});
    const std::uint64_t e = rows.Add({21, 21, 0});
    rows.AddRow({CGridVal(s), CGridVal(e)});
    const std::uint64_t far = rows.Add({-200, -200, 0});
    rows.AddRow({CGridVal(far), CGridVal(rows.Add({-199, -200, 0}))});
    const ArcSpan2D arc{20, 0, 20, 0, 0, 40, 0, true};
    for (const float size : kCellSizes) {
        std::int64_t col = 0;
        const SDistanceLam d = ArcToSegmentsDistance2DColor(arc, 2, rows.Set(size), 2, -1, col);
        EXPECT_NEAR(d.dist, 1, 1e-9) << size;
        EXPECT_EQ(col, 0 + 2 * 1) << size;
    }
}

TEST(MeasureRadialSegments2D, SquareInThreeModes)
{
    SRawRows rows;
    rows.AddLoop(Square(0, 0, 10, 10));
    struct SCase
    {
        double x0, x1;
        int mode;
        std::vector<SInterval> expected;
    };
    const SCase cases[] = {
        {5, 15, 0, {{0, 0.5}}}, {5, 15, 1, {{0, 0.6}}}, {5, 15, 2, {{0, 0.4}}},
        {20, 30, 0, {}},        {20, 30, 1, {}},        {20, 30, 2, {}},
    };
    for (const SCase& c : cases) {
        for (const float size : kCellSizes) {
            SCOPED_TRACE(testing::Message() << c.x0 << " mode " << c.mode << " cells " << size);
            IntervalList spans;
            MeasureRadialSegments2D(spans, {c.x0, 5}, {c.x1, 5}, 1, c.mode, rows.Set(size));
            ASSERT_EQ(spans.size(), c.expected.size());
            for (std::size_t i = 0; i < spans.size(); ++i) {
                EXPECT_NEAR(spans[i].low, c.expected[i].low, 1e-6);
                EXPECT_NEAR(spans[i].high, c.expected[i].high, 1e-6);
            }
        }
    }
}

// The crossings measure reads only the cells along its segment, yet must
// give, bit for bit, the ends that the inside measure's spans take within
// the segment, which walks out past the set's far side: short and long
// pieces, from inside and outside, over cells smaller and larger than the
// loops.
TEST(MeasureRadialCrossings2D, TheInsideSpansEndsWithinTheSegment)
{
    std::mt19937 random(4151);
    std::uniform_real_distribution<double> xy(0, 60), step(-12, 12);
    SRawRows rows;
    for (int loop = 0; loop < 12; ++loop)
        rows.AddLoop({{xy(random), xy(random), 0},
                      {xy(random), xy(random), 0},
                      {xy(random), xy(random), 0},
                      {xy(random), xy(random), 0}});
    rows.AddLoop(Square(20, 20, 40, 40));
    std::vector<std::pair<Cxy<double>, Cxy<double>>> pieces;
    for (int k = 0; k < 300; ++k) {
        const Cxy<double> a{xy(random), xy(random)};
        pieces.push_back({a, {a.x + step(random), a.y + step(random)}});
    }
    // Along a side, and ending on a corner.
    pieces.push_back({{10, 20}, {50, 20}});
    pieces.push_back({{30, 30}, {40, 40}});
    std::size_t found = 0;
    for (const float size : kCellSizes) {
        ToolBoxSet& set = rows.Set(size);
        for (const auto& [a, b] : pieces) {
            SCOPED_TRACE(testing::Message() << "cells " << size << " piece (" << a.x << ", " << a.y
                                            << ") (" << b.x << ", " << b.y << ")");
            IntervalList spans;
            MeasureRadialSegments2D(spans, a, b, 0.01, 0, set);
            std::vector<double> ends;
            for (const SInterval& span : spans)
                for (const double t : {span.low, span.high})
                    if (t > 0 && t < 1)
                        ends.push_back(t);
            TArray<double> crossings;
            MeasureRadialCrossings2D(crossings, a, b, 0.01, set);
            std::vector<double> within;
            for (const double t : crossings)
                if (t > 0)
                    within.push_back(t);
            EXPECT_EQ(within, ends);
            found += within.size();
        }
    }
    EXPECT_GT(found, 100u);
}

// The path query answers as the chords' own distance measures, one after
// another, would: over loops of lines and circles of arcs, for paths of
// many short chords (an arc's samples), of long chords and with a chord of
// no length, unbuilt and over cells smaller and larger than the loops.
TEST(PathNearSegments2D, AnswersAsEachChordMeasuredInTurn)
{
    std::mt19937 random(2718);
    std::uniform_real_distribution<double> xy(0, 60), unit(0, 1);
    SRawRows rows;
    for (int loop = 0; loop < 8; ++loop)
        rows.AddLoop({{xy(random), xy(random), 0},
                      {xy(random), xy(random), 0},
                      {xy(random), xy(random), 0}});
    for (const auto& [cx, cy, radius] : {std::array<double, 3>{30, 30, 9}, {12, 45, 4}}) {
        const std::uint64_t east = rows.Add({cx + radius, cy, 0});
        const std::uint64_t centre = rows.Add({cx, cy, 0});
        const std::uint64_t west = rows.Add({cx - radius, cy, 0});
        rows.AddRow({CGridVal(east), CGridVal(centre, CGridVal::kKindClockwiseArc), CGridVal(west),
                     CGridVal(centre, CGridVal::kKindClockwiseArc), CGridVal(east)},
                    true);
    }
    std::vector<std::vector<P>> paths;
    for (int k = 0; k < 150; ++k) {
        std::vector<P> path;
        const P centre{xy(random), xy(random), 0};
        const double radius = 1 + 8 * unit(random), from = 6.3 * unit(random);
        const int chords = 1 + static_cast<int>(40 * unit(random));
        for (int i = 0; i <= chords; ++i) {
            const double angle = from + 3.0 * i / chords;
            path.push_back(
                {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0});
        }
        if (k % 3 == 0)
            path.push_back({xy(random), xy(random), 0});
        if (k % 10 == 0)
            path.insert(path.begin() + 1, path.front());
        paths.push_back(std::move(path));
    }
    std::size_t near = 0;
    for (const float size : kCellSizes) {
        ToolBoxSet& set = rows.Set(size);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            for (const double r : {0.012, 0.5}) {
                SCOPED_TRACE(testing::Message() << "cells " << size << " path " << k << " r " << r);
                bool chordByChord = false;
                for (std::size_t i = 1; i < paths[k].size() && !chordByChord; ++i) {
                    std::int64_t col = -1;
                    chordByChord = LineToSegmentsDistance2DColor(paths[k][i - 1], paths[k][i], r,
                                                                 set, 1, -1, col)
                                       .dist < r;
                }
                EXPECT_EQ(PathNearSegments2D(paths[k], r, set), chordByChord);
                near += chordByChord;
            }
        }
    }
    EXPECT_GT(near, 150u);
    EXPECT_LT(near, 3 * 2 * paths.size() - 150);
}

TEST(ToolBoxSetMeasures, NonFiniteSubjectsAreBadInput)
{
    SRawRows rows;
    rows.AddLoop(Square(0, 0, 10, 10));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const float size : kCellSizes) {
        SCOPED_TRACE(size);
        ToolBoxSet& set = rows.Set(size);
        std::int64_t col = 0;
        IntervalList spans;
        const std::function<void()> queries[] = {
            [&] { NearestSegmentDistance2DColor(nan, 5, 3, set, 1, -1, col); },
            [&] { MeasureInteriorDistance2D(5, inf, 3, set); },
            [&] {
                NearestSegmentDistance3D({1, 1, 1}, nan, set, 1);
            },
            [&] {
                LineToSegmentsDistance2D({0, 0, 0}, {inf, 0, 0}, 3, set);
            },
            [&] {
                MeasureRadialSegments2D(spans, {5, 5}, {nan, 5}, 1, 0, set);
            },
            [&] {
                PathNearSegments2D({{1, 1, 0}, {2, 2, 0}, {inf, 2, 0}}, 0.5, set);
            },
        };
        for (const auto& query : queries)
            EXPECT_EQ(FailureText(query).rfind("Bad input data.", 0), 0u);
    }
}

struct SCountingVisitor
{
    void Line(const Cxyz<double>&, const Cxyz<double>&, const SSegmentTag&) { ++lines; }
    int lines = 0;
};

TEST(VisitMeasureCells, ASegmentOverManyCellsOncePerWalk)
{
    SRawRows rows;
    rows.AddRow({CGridVal(rows.Add({0.5, 0.5, 0})), CGridVal(rows.Add({24.5, 0.5, 0}))});
    rows.AddRow({CGridVal(rows.Add({0.5, 24.5, 0})), CGridVal(rows.Add({0.6, 24.5, 0}))});
    ToolBoxSet& set = rows.Set(5);
    for (int walk = 0; walk < 2; ++walk) {
        SCountingVisitor capsule;
        VisitMeasureCells(set, capsule, {0, 0}, {25, 0}, 2);
        EXPECT_EQ(capsule.lines, 1);
        SCountingVisitor everything;
        VisitMeasureCells(set, everything, {0, 0}, {0, 0},
                          static_cast<float>(CBoxGrid::kEverything));
        EXPECT_EQ(everything.lines, 2);
    }
}

TEST(ToolBoxSet, VisitMeasureFindsTheFarthestVertex)
{
    SRawRows rows;
    rows.AddLoop(Square(0, 0, 10, 10));
    rows.AddLoop(Square(20, 0, 30, 5));
    for (const float size : kCellSizes) {
        MeasureMaxDistance2D measure;
        measure.x = 1;
        measure.y = 1;
        rows.Set(size).VisitMeasure(measure);
        EXPECT_EQ(measure.maxDistanceSquared, 29 * 29 + 4 * 4) << size;
    }
}

TEST(MeasureInteriorDistanceToGrids, ReadsTheClosedLevelLoopsOnly)
{
    SRawRows rows;
    rows.AddLoop(Square(0, 0, 10, 10));
    rows.grids.back().passKind = 30;
    rows.AddLoop(Square(4, 4, 6, 6));
    rows.grids.back().passKind = 31;
    rows.AddLoop(Square(1, 1, 9, 9));
    rows.grids.back().passKind = 13;  // a plain pass: not a boundary
    std::vector<FGridC> views(rows.grids.begin(), rows.grids.end());
    CTessLinearBase level(5070);
    level.SetGeometry(FMsArray(rows.points), views);
    EXPECT_DOUBLE_EQ(MeasureInteriorDistanceToGrids(Cxy<double>{2, 5}, level), 2);
    EXPECT_DOUBLE_EQ(MeasureInteriorDistanceToGrids(Cxy<float>{5, 5.5f}, level), -0.5);
    EXPECT_DOUBLE_EQ(MeasureInteriorDistanceToGrids(Cxy<double>{-3, 5}, level), -3);
}

// A square frag as an open pass whose last point repeats the first.
CEntityKey SquareFrag(CEntityDatabase& database, float x0, float y0, float x1, float y1)
{
    RegisterTestToolpathType();
    return CreateTestFrag(database,
                          {{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}},
                           {0, 1, 2, 3, 4},
                           {},
                           {}},
                          kTypeTessToolpathMill);
}

TEST(ToolBoxSetMeasures, FragSetsAnswerAlikeBuiltAndUnbuilt)
{
    CEntityDatabase database;
    EntityList keys(false);
    keys.Add(SquareFrag(database, 0, 0, 100, 100));
    keys.Add(SquareFrag(database, 40, 40, 60, 60));
    struct SAnswer
    {
        double inside, nearest;
        std::int64_t colour;
        bool operator==(const SAnswer&) const = default;
    };
    std::vector<SAnswer> answers;
    for (const float size : kCellSizes) {
        EvaToolBoxFrags set(database, keys, Quaternion{0, 0, 0, 1}, 0);
        set.storeColors = true;
        if (size > 0)
            set.BuildToolBoxSetRoundEverything(false, size, 0);
        ASSERT_EQ(set.built, size > 0);
        SAnswer a{};
        a.inside = MeasureInteriorDistance2D(30, 50, 50, set);
        a.nearest = NearestSegmentDistance2DColor(38, 50, 30, set, 2, -1, a.colour);
        answers.push_back(a);
    }
    EXPECT_EQ(answers[0], (SAnswer{10, 2, 1 + 2 * 4}));
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[2], answers[0]);
}
}  // namespace
