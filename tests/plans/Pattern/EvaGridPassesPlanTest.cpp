/*
 * Tests the steps that turn a line pattern into projected cuts, mostly one step at a time. Raster
 * and radial line makers fill a pattern, clipping cuts its lines into pieces against the
 * boundaries, the pieces become polylines of point indices, and projection drops the tool along
 * them onto the model. The evaluator carries the pattern points, pass polylines and drop count
 * from step to step, so tests may fill these directly to enter midway. PrepareModel has to run
 * before the tests that sample the model.
 */
#include "plans/Pattern/EvaGridPassesPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Core/LiveWorkUnit.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "plans/Pattern/EvaLinearPassesPlan.h"
#include "plans/Pattern/PatternFixture.h"

using namespace MachParam;

namespace {
constexpr double kDegree = std::numbers::pi / 180;

// The y offsets of raster lines at angle 0.
std::vector<double> RasterOffsets(const SRasterSpec& spec)
{
    SLinePattern pattern;
    MakeRasterLines(spec, pattern);
    std::vector<double> offsets;
    for (const PassLine& line : pattern.lines)
        offsets.push_back(line.offset);
    return offsets;
}

// Each value is computed from the first one, so rounding errors do not add up along the list.
std::vector<double> Steps(double first, double step, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + step * i);
    return out;
}

TEST(MakeRasterLines, LinesSplitTheLeftoverEquallyAndStaggerHalfway)
{
    struct SCase
    {
        const char* name;
        double across;
        bool staggered;
        std::vector<double> offsets;
    };
    // With stepover 5, a width of 58 holds 11 whole steps and leaves 3, so 12 lines start at 1.5
    // and end at 56.5. A width of 3 holds no step and gets one line in the middle. Staggering
    // moves the start back by 2.5 to -1, and 14 lines then reach 64, so both sides stay covered.
    const SCase cases[] = {
        {"leftover 3 of 58", 58, false, Steps(1.5, 5, 12)},
        {"an exact multiple", 60, false, Steps(0, 5, 13)},
        {"below one stepover", 3, false, {1.5}},
        {"staggered: two more, half a step off", 58, true, Steps(-1, 5, 14)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRasterSpec spec;
        spec.stepover = 5;
        spec.along = {0, 100};
        spec.across = {0, c.across};
        spec.staggered = c.staggered;
        const std::vector<double> offsets = RasterOffsets(spec);
        ASSERT_EQ(offsets.size(), c.offsets.size());
        for (std::size_t i = 0; i < offsets.size(); ++i)
            EXPECT_NEAR(offsets[i], c.offsets[i], 1e-9) << i;
    }
}

TEST(MakeRasterLines, AngleZeroRunsFromPlusXAndReachesPastTheExtension)
{
    SRasterSpec spec;
    spec.stepover = 5;
    spec.extension = 2;
    spec.along = {-100, 0};  // along u = -x over x 0..100
    spec.across = {0, 10};
    SLinePattern pattern;
    MakeRasterLines(spec, pattern);
    ASSERT_EQ(pattern.grids.size(), 3u);
    // Each line owns two consecutive points, its start and its end. The start is at 103, which is
    // 100 plus the extension of 2 plus 1 more, so a piece extended to 102 still ends inside the
    // line.
    const Cxyz<float> a = pattern.points.Point(0), b = pattern.points.Point(1);
    EXPECT_FLOAT_EQ(a.x, 103);
    EXPECT_FLOAT_EQ(b.x, -3);
    EXPECT_FLOAT_EQ(a.y, 0);
    EXPECT_EQ(a.z, 0);
    // The normal is (0, 1), so a line's offset is simply its y.
    EXPECT_DOUBLE_EQ(pattern.lines[0].nx, 0);
    EXPECT_DOUBLE_EQ(pattern.lines[0].ny, 1);
}

TEST(MakeRasterLines, BadValuesFailClearlyOrMakeNothing)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct SCase
    {
        const char* name;
        SRasterSpec spec;
        const char* text;  // null: no failure and no line
    };
    auto spec = [](double stepover, double angle, SExtent across) {
        SRasterSpec s;
        s.stepover = stepover;
        s.angle = angle;
        s.along = {0, 10};
        s.across = across;
        return s;
    };
    // The count case asks for 1e3 / 1e-6, about 1e9 lines, far beyond 1048576. The last case has
    // its low end above its high end, which means an empty extent; although its ends are infinite
    // it must not be reported as a value that is not finite.
    const SCase cases[] = {
        {"stepover 0", spec(0, 0, {0, 10}), "MachStepover"},
        {"NaN stepover", spec(nan, 0, {0, 10}), "finite"},
        {"NaN angle", spec(5, nan, {0, 10}), "finite"},
        {"infinite boundary", spec(5, 0, {0, inf}), "finite"},
        {"a line count past the point indices", spec(1e-6, 0, {0, 1e3}), "1048576"},
        {"no boundary", spec(5, 0, {inf, -inf}), nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SLinePattern pattern;
        // FailureText gives the fixed text "<no exception>" when the call returns normally, so one
        // string covers both outcomes.
        const std::string text = FailureText([&] { MakeRasterLines(c.spec, pattern); });
        if (c.text)
            EXPECT_NE(text.find(c.text), std::string::npos) << text;
        else
            EXPECT_EQ(text, "<no exception>");
        if (!c.text) {
            EXPECT_TRUE(pattern.lines.empty());
        }
    }
}

TEST(MakeRadialLines, SweepsWrapAndAFullCircleRepeatsNoLine)
{
    struct SCase
    {
        const char* name;
        double start, end;          // degrees
        std::vector<double> first;  // the first angles, degrees
        std::size_t count;
        bool full;
    };
    // The angle between lines is at most stepover / farRadius = 0.1 radian, about 5.73 degrees. A
    // quarter turn needs 16 such steps and so 17 lines, while a full turn needs 63 steps and has
    // 63 lines, because its last line would fall on the first. Equal start and end angles count as
    // a full turn.
    const SCase cases[] = {
        {"350 to 10 wraps through 0", 350, 10, {-10, -5, 0, 5, 10}, 5, false},
        {"0 to 360", 0, 360, {0}, 63, true},
        {"equal angles", 30, 30, {-330}, 63, true},
        {"a quarter", 0, 90, {0}, 17, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRadialSpec spec;
        spec.focal = {10, 20};
        spec.farRadius = 50;
        spec.stepover = 5;
        spec.startAngle = c.start * kDegree;
        spec.endAngle = c.end * kDegree;
        SLinePattern pattern;
        EXPECT_EQ(MakeRadialLines(spec, pattern), c.full);
        ASSERT_EQ(pattern.grids.size(), c.count);
        std::vector<double> angles;
        for (std::size_t i = 0; i < pattern.grids.size(); ++i) {
            // The odd index picks the outer end of the line, whose direction from the focal point
            // (10, 20) gives the angle.
            const Cxyz<float> p = pattern.points.Point(2 * i + 1);
            angles.push_back(std::atan2(p.y - 20.0, p.x - 10.0) / kDegree);
        }
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            double a = c.first[i];
            // atan2 gives no angle below -180, so an expected -330 is compared as 30.
            while (a <= -180)
                a += 360;
            EXPECT_NEAR(angles[i], a, 1e-4) << i;
        }
        if (c.full) {
            // The last line stops a whole step short of the first.
            const double step = 360.0 / static_cast<double>(c.count);
            // The angles wrap at 180 degrees. From 0, the last of 63 lines lies near 354.29 and is
            // read as -5.71, which leaves a gap of one step, 360 / 63.
            double gap = angles.front() - angles.back();
            while (gap <= 0)
                gap += 360;
            EXPECT_NEAR(gap, step, 1e-3);
        }
    }
}

// The extension moves the inner end towards the focal point but not through it. With extension 2,
// a close radius of 5 gives 3, and one of 1 gives 0 instead of -1, which would lie on the opposite
// side. The outer end simply grows from 20 to 22.
TEST(MakeRadialLines, AnInnerRadiusBelowTheExtensionStartsAtTheFocalPoint)
{
    for (const double close : {1.0, 5.0}) {
        SCOPED_TRACE(close);
        SRadialSpec spec;
        spec.focal = {3, 4};
        spec.closeRadius = close;
        spec.farRadius = 20;
        spec.stepover = 5;
        spec.endAngle = std::numbers::pi / 2;
        spec.extension = 2;
        SLinePattern pattern;
        MakeRadialLines(spec, pattern);
        const Cxyz<float> inner = pattern.points.Point(0), outer = pattern.points.Point(1);
        EXPECT_NEAR(std::hypot(inner.x - 3.0, inner.y - 4.0), close < 2 ? 0 : close - 2, 1e-5);
        EXPECT_NEAR(std::hypot(outer.x - 3.0, outer.y - 4.0), 22, 1e-5);
    }
}

// A raster evaluator over a flat model under the boundaries, for the
// pattern steps alone.
struct SPatternEngine : SPatternDatabase
{
    explicit SPatternEngine(std::vector<std::pair<std::int32_t, CString>> texts = {},
                            std::initializer_list<FloatBox> boxes = {
                                SMachiningBaseDatabase::Box(0, 100, 0, 58)})
    {
        // The stepover is supplied here, so a test lists only the parameters it varies.
        texts.insert(texts.begin(), {MachStepover, "5"});
        plan = MakeBallPlan(5124, texts, MakeBoundaries(boxes), MakeFlatSurfaces(0));
        engine = std::make_unique<EvaRasterPassesPlan>(database, plan);
    }

    // The line y = y0 from x0 to x1, clipped, extended and joined.
    PassPieces Clip(double x0, double x1, double y0)
    {
        // The third argument holds the line's normal and offset. The result has one entry for each
        // line, so a pattern of one line is read at index 0.
        SLinePattern pattern;
        pattern.AddLine({x0, y0}, {x1, y0}, {0, 1, y0});
        const std::vector<FGridC> views{FGridC(pattern.grids[0])};
        PatternPieces pieces;
        engine->ClipPassesToBoundaries(pieces, FMsArray(pattern.points), views, 0);
        return pieces.at(0);
    }

    CEntityKey plan = kNoEntity;
    std::unique_ptr<EvaRasterPassesPlan> engine;
};

// Rounding to four decimals removes the small float errors of clipping, so the ranges can be
// compared with plain literals.
std::vector<std::pair<double, double>> XRanges(const PassPieces& pieces)
{
    std::vector<std::pair<double, double>> out;
    for (const PassPiece& p : pieces)
        out.emplace_back(std::round(p.start.point.x * 1e4) / 1e4,
                         std::round(p.end.point.x * 1e4) / 1e4);
    return out;
}

using Ranges = std::vector<std::pair<double, double>>;

TEST(EvaGridPassesPlan, ClippingJoinsGapsUpToJoinGapsAndExtendsPieces)
{
    // Three boxes along y = 5: x 0..10, 13..20 (a gap of 3) and 30..40.
    const std::initializer_list<FloatBox> boxes = {SMachiningBaseDatabase::Box(0, 10, 0, 10),
                                                   SMachiningBaseDatabase::Box(13, 20, 0, 10),
                                                   SMachiningBaseDatabase::Box(30, 40, 0, 10)};
    struct SCase
    {
        const char* name;
        const char* joinGaps;
        const char* extension;
        Ranges ranges;
    };
    // The limit is inclusive: the gap from 10 to 13 closes at 3 but not at 2.999. With extension 2
    // the first two boxes grow to -2..12 and 11..22 and overlap, while the gap of 10 before the
    // third is too wide for that.
    const SCase cases[] = {
        {"JoinGaps 0 keeps every piece", "0", "0", {{0, 10}, {13, 20}, {30, 40}}},
        {"a gap equal to JoinGaps is joined", "3", "0", {{0, 20}, {30, 40}}},
        {"a gap beyond JoinGaps is not", "2.999", "0", {{0, 10}, {13, 20}, {30, 40}}},
        // Pieces closer than twice the extension merge; the others grow by it.
        {"extension 2", "0", "2", {{-2, 22}, {28, 42}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPatternEngine e({{JoinGaps, c.joinGaps}, {kParamPassesExtension, c.extension}}, boxes);
        const PassPieces pieces = e.Clip(-10, 50, 5);
        EXPECT_EQ(XRanges(pieces), c.ranges);
    }
    // Merging on the first join keeps the marks of both pieces.
    SPatternEngine e({{JoinGaps, "3"}}, boxes);
    // The line itself starts at x = -10, so a piece that starts at the box edge x = 0 is marked as
    // interior to it.
    EXPECT_EQ(e.Clip(-10, 50, 5).front().start.code, FragPosition::kInterior);
}

TEST(EvaGridPassesPlan, AnExtensionPastTheLineEndsStopsAtThem)
{
    SPatternEngine e({{kParamPassesExtension, "5"}}, {SMachiningBaseDatabase::Box(0, 10, 0, 10)});
    // The box 0..10 extended by 5 would reach -5..15, but the line covers just -2..12. A piece cut
    // off there takes the marks of the line's own start and end, unlike one that ends at a
    // boundary.
    const PassPieces pieces = e.Clip(-2, 12, 5);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(XRanges(pieces), (Ranges{{-2, 12}}));
    EXPECT_EQ(pieces[0].start.code, FragPosition::kStart);
    EXPECT_EQ(pieces[0].end.code, FragPosition::kEnd);
}

TEST(EvaGridPassesPlan, APassWhollyOutsideGetsNoEntry)
{
    SPatternEngine e;
    SLinePattern pattern;
    pattern.AddLine({110, 5}, {-10, 5}, {0, 1, 5});
    pattern.AddLine({110, 70}, {-10, 70}, {0, 1, 70});
    pattern.AddLine({110, 50}, {-10, 50}, {0, 1, 50});
    std::vector<FGridC> views;
    // The views, the lines and the pieces are matched by index, so they must be built in the same
    // order.
    for (const TGridC& grid : pattern.grids)
        views.emplace_back(grid);
    PatternPieces pieces;
    const FMsArray points(pattern.points);
    e.engine->ClipPassesToBoundaries(pieces, points, views, 0);
    ASSERT_EQ(pieces.size(), 3u);
    // The line at y = 70 misses the box, which ends at 58. Clipping keeps an empty entry for it so
    // that the indices still match the lines; building the polylines then drops it.
    EXPECT_TRUE(pieces[1].empty());
    e.engine->BuildPassPolylines(pieces, pattern.lines, points, views);
    ASSERT_EQ(e.engine->PassPolylines.size(), 2u);
    ASSERT_EQ(e.engine->PassLines.size(), 2u);
    // PassLines drops the same entry as PassPolylines, so index 1 now means the third line of the
    // pattern, the one at y = 50.
    EXPECT_EQ(e.engine->PassLines[1].offset, 50);
    // Each kept piece is one polyline of its two points, from +X.
    const PatternPolyline& first = e.engine->PassPolylines[0].at(0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(e.engine->PatternPoint(first[0]).x, 100, 1e-4);
    EXPECT_NEAR(e.engine->PatternPoint(first[1]).x, 0, 1e-4);
}

TEST(EvaGridPassesPlan, AZeroLengthSegmentSamplesOnlyItsPointAndOnePointWritesNothing)
{
    SPatternEngine e;
    LiveWorkUnit unit;
    e.engine->PrepareModel(unit);
    CutList list;
    e.engine->ProjectSegment(list, {20, 20}, {20, 20}, false);
    ASSERT_FALSE(list.empty());
    for (const CSCutL& p : list) {
        EXPECT_EQ(p.position.x, 20);
        EXPECT_EQ(p.position.y, 20);
        EXPECT_NEAR(p.position.z, 0, 1e-6);
    }
    // Every drop made ended up in the list, so nothing was sampled and then thrown away.
    EXPECT_EQ(e.engine->DropCount(), list.size());

    // A pattern of one pass with one polyline of one point: no toolpath.
    e.engine->PatternPoints.AppendPoint({20, 20, 0});
    // The polyline refers to the point just appended, index 0. Projection keeps the slots for the
    // pass and for its polyline, and leaves the cut list in them empty.
    e.engine->PassPolylines.emplace_back().emplace_back().push_back(0);
    ProjectedPasses projected;
    e.engine->ProjectPasses(projected, unit);
    ASSERT_EQ(projected.size(), 1u);
    ASSERT_EQ(projected[0].size(), 1u);
    EXPECT_TRUE(projected[0][0].empty());
}

TEST(EvaGridPassesPlan, FlatSamplingStepsByTheMaximumSpacing)
{
    SPatternEngine e;
    LiveWorkUnit unit;
    e.engine->PrepareModel(unit);
    CutList list;
    e.engine->ProjectSegment(list, {90, 10}, {10, 10}, false);
    // Two points are needed before front, back and the pairwise walk below have anything to
    // compare.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front().position.x, 90);
    EXPECT_EQ(list.back().position.x, 10);
    const double most = e.engine->SpacingTest().maximumSpacing;
    // The segment runs from 90 down to 10, so x must fall strictly. That rules out both repeated
    // points and steps backwards.
    for (auto a = list.begin(), b = std::next(a); b != list.end(); ++a, ++b) {
        EXPECT_LT(b->position.x, a->position.x);
        EXPECT_LE(a->position.x - b->position.x, most + 1e-9);
    }
}

// A raster evaluator of the kind over a flat model or a step, which keeps
// the lines its run logs.
struct SSamplingLog
{
    CCollectingLogWindow window;
};

// The order of the bases matters. The log sink in the database is given the address of the window,
// and bases are destroyed in reverse order, so the window outlives the database. The engine is a
// member and goes before both.
template <class Engine> struct SSamplingEngine : SSamplingLog, SPatternDatabase
{
    SSamplingEngine(std::vector<std::pair<std::int32_t, CString>> texts, bool step)
    {
        // The sink is set before the evaluator is made and the model prepared, so warnings from
        // those steps are caught too.
        database.SetLogSink(std::make_unique<LogSink>("test", LogSink::kWindowMode, &window));
        texts.insert(texts.begin(), {MachStepover, "5"});
        // A floor and, past x = 50, a block 5 high: the ramp between the
        // grid's points is a crease at its foot where the contact jumps.
        const auto block = [](double x, double) { return x < 50 ? 0.0 : 5.0; };
        const CEntityKey surfaces =
            step ? MakeHeightfield(block, 0, 100, 0, 58, 1) : MakeFlatSurfaces(0);
        plan = MakeBallPlan(5124, texts, MakeBoundaries({Box(0, 100, 0, 58)}), surfaces);
        engine = std::make_unique<Engine>(database, plan);
        LiveWorkUnit unit;
        engine->PrepareModel(unit);
    }

    std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        for (const CCollectingLogWindow::SLine& line : window.Lines())
            if (line.text.starts_with("warning: "))
                out.push_back(line.text);
        return out;
    }

    CEntityKey plan = kNoEntity;
    std::unique_ptr<Engine> engine;
};

TEST(EvaGridPassesPlan, ACreaseSettlesWithoutALeastSpacing)
{
    // Halving towards the crease reaches two drops with no place between
    // them; they are as close as the sampling can place them.
    SSamplingEngine<EvaRasterPassesPlan> e({{StepMinHorizontalChange, "0"}, {ContactAngleHi, "45"}},
                                           true);
    CutList list;
    EXPECT_TRUE(e.engine->ProjectSegment(list, {40, 29}, {60, 29}, false));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().position.x, 60);
    EXPECT_NEAR(list.back().position.z, 5, 1e-6);
    // The segment is 20 long, from 40 to 60. Staying under its allowance shows that the halving
    // ended by settling and was not stopped by the bound, which agrees with the absence of a
    // warning.
    EXPECT_LT(e.engine->DropCount(), e.engine->DropsAllowed(20));
    EXPECT_TRUE(e.Warnings().empty());

    // The marking halves towards where the ramp leaves the contact angle
    // limit, down to the same two drops.
    e.engine->MarkCutPoints(list);
    const auto flagged = [](const CSCutL& p) { return (p.contact.code & InRegionFlag) != 0; };
    // Both ends of the list lie on level ground, within the 45 degree limit. Some point on the
    // steep ramp between them must lack the flag, or the marking has not found the edge.
    EXPECT_TRUE(flagged(list.front()));
    EXPECT_TRUE(flagged(list.back()));
    EXPECT_TRUE(
        std::any_of(list.begin(), list.end(), [&](const CSCutL& p) { return !flagged(p); }));
}

// Past x = 20.05 a drop lands on one of sixteen levels 3 apart, drawn
// from its place: almost no two drops agree in height, however close, and
// the sampling there never settles.
class CRestlessRaster : public EvaRasterPassesPlan
{
public:
    using EvaRasterPassesPlan::EvaRasterPassesPlan;

    // The height depends on nothing but the bits of x, so a repeated drop at one place agrees with
    // itself and the test gives the same result on each run. The unsigned product wraps, and its
    // top four bits give 0 to 15, so heights run from 0 to 45.
    CSCutL Drop(const Cxy<double>& at) override
    {
        CSCutL point = EvaRasterPassesPlan::Drop(at);
        const std::uint64_t draw = std::bit_cast<std::uint64_t>(at.x) * 0x9E3779B97F4A7C15u;
        if (at.x > 20.05)
            point.position.z = 3.0 * static_cast<double>(draw >> 60);
        return point;
    }
};

TEST(EvaGridPassesPlan, SamplingThatNeverSettlesStopsAtItsBoundKeepsThePassAndSaysSoOnce)
{
    struct SCase
    {
        const char* name;
        const char* leastSpacing;
    };
    // Neighbouring floats near 20 are about 1.9e-6 apart, so a least spacing of 1e-7 cannot end
    // the halving before points coincide as floats. It has to stop at the same bound as a spacing
    // of 0.
    const SCase cases[] = {
        {"no least spacing", "0"},
        {"a least spacing finer than float coordinates", "0.0000001"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SSamplingEngine<CRestlessRaster> e(
            {{StepMinHorizontalChange, c.leastSpacing}, {MaxHorizontalStepChange, "0.01"}}, false);
        // One pass of two segments, both into the restless stretch.
        for (const float x : {20.0f, 20.1f, 20.2f})
            e.engine->PatternPoints.AppendPoint({x, 20, 0});
        // One polyline of three indices makes two segments that share point 1, at x = 20.1.
        e.engine->PassPolylines.emplace_back().emplace_back() = {0, 1, 2};
        ProjectedPasses projected;
        LiveWorkUnit unit;
        e.engine->ProjectPasses(projected, unit);

        // Each segment took no more than its bound, for the sampling and for
        // the chords.
        EXPECT_LE(e.engine->DropCount(), 4 * e.engine->DropsAllowed(0.1) + 2);
        ASSERT_EQ(projected.size(), 1u);
        const PassCutLists& lists = projected[0];
        // A single polyline yields several cut lists here, because a stretch that does not settle
        // breaks the cut.
        ASSERT_GE(lists.size(), 2u);
        // The cut keeps the settled stretch up to the restless one, then
        // starts again at the next segment.
        const CutList& first = lists[0];
        ASSERT_GE(first.size(), 3u);
        EXPECT_EQ(first.front().position.x, 20);
        EXPECT_LT(first.back().position.x, 20.1);
        const auto flat = std::count_if(first.begin(), first.end(), [](const CSCutL& p) {
            return p.position.x <= 20.05 && p.position.z == 0;
        });
        EXPECT_GE(flat, 3);
        ASSERT_FALSE(lists[1].empty());
        // The pattern keeps 20.1 as a float, whose rounding error at this size is just under 1e-6.
        EXPECT_NEAR(lists[1].front().position.x, 20.1, 1e-6);
        const std::vector<std::string> warnings = e.Warnings();
        // Both segments run into the restless stretch, yet the run logs a single warning.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("did not settle"), std::string::npos) << warnings[0];
    }
}

TEST(EvaGridPassesPlan, ChordHalvingThatNeverSettlesStopsAtItsBound)
{
    SSamplingEngine<CRestlessRaster> e({{StepMinHorizontalChange, "0"}}, false);
    // The chord from 20 to 20.04 is level at both ends, while the one to 20.1 ends past 20.05,
    // where heights jump.
    CutList list{e.engine->Drop({20, 20}), e.engine->Drop({20.04, 20}), e.engine->Drop({20.1, 20})};
    // The three drops that built the list are counted already, so the budget of 100 is checked
    // against the difference.
    const std::uint64_t before = e.engine->DropCount();
    EXPECT_FALSE(e.engine->SettleChords(list, list.begin(), 100));
    EXPECT_LE(e.engine->DropCount() - before, 100u);
    // The flat chord stays; the list ends before the chord left unsettled.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front().position.x, 20);
    EXPECT_LT(list.back().position.x, 20.1);
}

TEST(EvaGridPassesPlan, PatternsPastTwentyBitIndicesFail)
{
    SPatternEngine e;
    // Resizing the floats, two to a point, fills the store to its limit without a million appends.
    // The two points of the next clipped piece then no longer fit.
    e.engine->PatternPoints.floats.resize(2 * kMaxPatternPoints);
    SLinePattern pattern;
    pattern.AddLine({110, 5}, {-10, 5}, {0, 1, 5});
    const std::vector<FGridC> views{FGridC(pattern.grids[0])};
    PatternPieces pieces;
    const FMsArray points(pattern.points);
    e.engine->ClipPassesToBoundaries(pieces, points, views, 0);
    // Clipping has already succeeded outside this call, so the failure comes from building the
    // polylines. The number in the message is 2 to the power 20, the count of values that a 20-bit
    // index can hold.
    const std::string text =
        FailureText([&] { e.engine->BuildPassPolylines(pieces, pattern.lines, points, views); });
    EXPECT_NE(text.find("1048576"), std::string::npos) << text;
}
}  // namespace
