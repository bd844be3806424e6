/*
 * Tests the thinning of finely sampled passes into longer chords and arcs that stay within a
 * tolerance. Moves go in through StartPass or BeginPass and the Add methods and are held as pieces
 * until EndChain closes the chain. FinishPasses, or a write, then joins the pieces into thin
 * segments, and the write turns these into points and coded grids and empties the toolpath. The
 * helpers sample both the input moves and the written codes, so that the distance between them is
 * measured without the code under test.
 */
#include "Machining/Toolpath/PipeThinToolpath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "Core/MathConstants.h"
#include "Core/ValueList.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Support/FailureText.h"
#include "Support/LoadedEntities.h"
#include "Support/LogCapture.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Core/LiveWorkUnit.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Machining/Toolpath/FragQueries.h"
#include "ToolpathFixture.h"

namespace {
CPipeThinSettings ModeSettings(std::int32_t mode, double tolerance)
{
    // The fields not set here keep their defaults.
    CPipeThinSettings s;
    s.mode = mode;
    s.tolerance = tolerance;
    return s;
}

// The producers' usual block of chord refinement.
CPipeThinSettings ChordSettings(double tolerance)
{
    CPipeThinSettings s = ModeSettings(1, tolerance);
    // The cosine of the widest turn allowed at a node. At 179.5 degrees it is about -0.99996, so
    // just a near reversal falls below it.
    s.minCosine = std::cos(179.5 * Pi / 180);
    s.snapToPieceEnds = true;
    // This and the turn limit are the cosine and sine of one small angle, 0.0001 radians, and
    // should be changed together.
    s.cornerCosine = std::cos(0.0001);
    s.turnLimit = std::sin(0.0001);
    return s;
}

std::vector<const CThinSeg*> Geometric(const CPipeThinPass& pass)
{
    std::vector<const CThinSeg*> out;
    // Relies on the order of the kinds: those from straight to vertical arc are geometry, and
    // markers such as the chain end lie outside that range. The pointers returned lead into the
    // pass and go stale once its segments change.
    for (const CThinSeg& seg : pass.segs)
        if (seg.kind >= CCurveSegBase::kStraight && seg.kind <= CCurveSegBase::kVerticalArc)
            out.push_back(&seg);
    return out;
}

// Counts the pieces as they were added, so thinning many of them into one segment does not by
// itself lower the count.
std::size_t PieceCount(const CPipeThinPass& pass)
{
    std::size_t n = 0;
    for (const CThinSeg& seg : pass.segs)
        n += seg.pieces.size();
    return n;
}

// Samples of a polyline or arc path, as an oracle independent of the
// refinement's own measures.
using Samples = std::vector<PipePoint>;

void SampleLine(Samples& out, const PipePoint& a, const PipePoint& b, int n = 50)
{
    // Both ends are included, so joined stretches repeat the shared point. DistanceToSamples copes
    // with the zero-length step this makes.
    for (int i = 0; i <= n; ++i)
        out.push_back(a + (b - a) * (static_cast<double>(i) / n));
}

// Plan arc with linear height from a by the signed angle about the centre.
void SampleArc(Samples& out, const PipePoint& a, const Cxy<double>& c, double angle, double endZ,
               int n = 400)
{
    // The radius comes from the start and the end from the angle, so a caller has to give the
    // angle that really leads to its end point. A positive angle runs counter-clockwise.
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    const double a0 = std::atan2(a.y - c.y, a.x - c.x);
    for (int i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        out.push_back({c.x + r * std::cos(a0 + f * angle), c.y + r * std::sin(a0 + f * angle),
                       a.z + (endZ - a.z) * f});
    }
}

// The minor arc from a to b about c in their common plane.
void SampleMinorArc(Samples& out, const PipePoint& a, const PipePoint& c, const PipePoint& b,
                    int n = 200)
{
    const PipePoint u = a - c;
    const PipePoint v = b - c;
    const double r = Length(u);
    // Rounding can push the quotient just past 1 or -1, where acos would give a NaN, hence the
    // clamp.
    const double angle = std::acos(std::clamp(Dot(u, v) / (r * Length(v)), -1.0, 1.0));
    // The part of v at right angles to u. Scaled to the radius it forms, with u, the two axes of
    // the circle, so the arc may lie in any plane.
    const PipePoint w = v - u * (Dot(u, v) / (r * r));
    const double lw = Length(w);
    for (int i = 0; i <= n; ++i) {
        const double t = angle * i / n;
        // When the three points are in line there is no such part and no plane to turn in; the
        // sine term is then left out to avoid dividing by zero.
        out.push_back(c + u * std::cos(t) + (lw > 0 ? w * (r * std::sin(t) / lw) : PipePoint{}));
    }
}

double DistanceToSamples(const PipePoint& p, const Samples& path)
{
    double best = HUGE_VAL;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const PipePoint d = path[i + 1] - path[i];
        const double l2 = LengthSquared(d);
        // The foot of the perpendicular, held between the two samples. A step of no length counts
        // as its first point.
        const double t = l2 > 0 ? std::clamp(Dot(p - path[i], d) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, Length(path[i] + d * t - p));
    }
    // A path of fewer than two samples has no step to measure and gives infinity, which fails a
    // tolerance check.
    return best;
}

// The written pass back as samples, read from its codes alone.
Samples SampleWrittenPass(const MsArray& points, const GridC& stored)
{
    FGridC grid(stored);
    const auto at = [&](std::uint64_t index) {
        const Cxyz<float> p = points.Point(index);
        return PipePoint{p.x, p.y, p.z};
    };
    Samples out;
    // The first position must be a real point and not a centre, as it is where the next move
    // starts.
    PipePoint previous = at(GetGridPoint(grid, 0).PointIndex());
    out.push_back(previous);
    for (std::uint64_t i = 1; i < grid.count; ++i) {
        const CGridVal code = GetGridPoint(grid, i);
        if (code.IsPlanarArcCentre() || code.IsVerticalArcCentre()) {
            const PipePoint centre = at(code.PointIndex());
            // A centre stands before the end of its arc, so the end is taken from the next
            // position and the index moves on by two in this round.
            const PipePoint end = at(GetGridPoint(grid, ++i).PointIndex());
            if (code.IsPlanarArcCentre()) {
                const double a0 = std::atan2(previous.y - centre.y, previous.x - centre.x);
                const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
                // The difference of two atan2 values may have the wrong sign for the way round.
                // From 170 to -170 degrees counter-clockwise it is -340, and adding 360 gives the
                // true 20.
                double sweep = a1 - a0;
                const bool clockwise = code.Kind() == 4;
                if (clockwise && sweep > 0)
                    sweep -= TwoPi;
                if (!clockwise && sweep < 0)
                    sweep += TwoPi;
                SampleArc(out, previous, {centre.x, centre.y}, sweep, end.z);
            } else {
                SampleMinorArc(out, previous, centre, end);
            }
            previous = end;
            continue;
        }
        const PipePoint end = at(code.PointIndex());
        SampleLine(out, previous, end);
        previous = end;
    }
    return out;
}

std::vector<std::uint64_t> Codes(const GridC& stored)
{
    FGridC grid(stored);
    std::vector<std::uint64_t> codes;
    // Read through GetGridPoint and not from the stored values, so run grids work as well and a
    // closed grid gives its last position as its first.
    for (std::uint64_t i = 0; i < grid.count; ++i)
        codes.push_back(GetGridPoint(grid, i).code);
    return codes;
}

struct SWriteFixture
{
    CEntityKey Write(CPipeThinToolpath& toolpath, std::int32_t type = kTypeTessToolpathMill,
                     IPassTrimmer* trimmer = nullptr)
    {
        // A starting value that is not a real result, so that a write which makes nothing has to
        // set the key itself to show up as kNoEntity.
        CEntityKey key = 99;
        LiveWorkUnit unit;
        toolpath.WriteToolpath(key, captured.database, frags, trimmer, type, unit, 7);
        return key;
    }

    SCapturedLogDatabase captured;
    // Declared after the captured database because it takes that database's address; it is also
    // destroyed before it.
    CScopedThreadDatabase thread{&captured.database};
    EntityList frags;
};
}  // namespace

TEST(CPipeThinToolpath, MovesAreAddedAsTheirPieces)
{
    CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
    // Starts from an empty toolpath and closes the chain without refining, so the segments are the
    // moves as they were split on entry. The pointers returned are valid until the next Clear.
    const auto arcPieces = [&](const std::function<void()>& add) {
        toolpath.Clear();
        add();
        toolpath.EndChain();
        return Geometric(toolpath.passes.back());
    };

    // Half a turn counter-clockwise: two arcs meeting at the top.
    auto segs = arcPieces([&] {
        toolpath.StartPass({1, 0, 0}, true, 25, false);
        toolpath.AddArcPoint({-1, 0, 0}, {0, 0}, -1, false, false, true);
    });
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0]->kind, CCurveSegBase::kArc);
    EXPECT_NEAR(segs[0]->End().x, 0, 1e-12);
    EXPECT_NEAR(segs[0]->End().y, 1, 1e-12);

    // A quarter turn is stored as it is, unlike the half turn above.
    segs = arcPieces([&] {
        toolpath.StartPass({1, 0, 0}, true, 25, false);
        toolpath.AddArcPoint({0, 1, 0}, {0, 0}, -1, false, false, true);
    });
    EXPECT_EQ(segs.size(), 1u);

    // From height 10 to 0 at 2 a turn, at one angle: 6 extra turns in 19 steps.
    toolpath.Clear();
    // Makes its own pass, so no StartPass or EndChain is needed around it.
    toolpath.AddHelix({5, 0}, 10, {5, 0}, 0, {0, 0}, 5, false, 2, false);
    segs = Geometric(toolpath.passes.back());
    ASSERT_EQ(segs.size(), 19u);
    // The steps are equal: 6 turns are 12 Pi, shared among 19.
    EXPECT_NEAR(segs[0]->sweep, 12 * Pi / 19, 1e-9);
    EXPECT_NEAR(segs.back()->End().z, 0, 1e-12);

    // A vertical arc across its centre's height: two halves meeting there.
    segs = arcPieces([&] {
        // The radius is 1, from offsets 0.6 and 0.8 to the centre at height 1. The arc passes the
        // centre's height at x = 1, and the pieces meet there.
        toolpath.StartPass({0.6, 0, 1.8}, true, 25, false);
        toolpath.AddVerticalArcPoint({0.6, 0, 0.2}, {0, 0, 1}, -1, true);
    });
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0]->kind, CCurveSegBase::kVerticalArc);
    EXPECT_NEAR(segs[0]->End().x, 1, 1e-12);
    EXPECT_NEAR(segs[0]->End().z, 1, 1e-12);

    // Ending a chain that got no move leaves one zero-length segment.
    segs = arcPieces([&] { toolpath.StartPass({3, 4, 5}, true, 25, false); });
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_EQ(segs[0]->kind, CCurveSegBase::kStraight);
    EXPECT_EQ(segs[0]->Length(), 0);
}

TEST(CPipeThinToolpath, FlagsCountersAndPassKinds)
{
    CPipeThinSettings alternate = ModeSettings(2, 0.5);
    CPipeThinToolpath toolpath(ModeSettings(1, 0.1), alternate);
    toolpath.StartPass({0, 0, 0}, true, 25, false);
    // The point is where the pass already stands, so no piece is made, yet the change of flag is
    // counted and pointFlag stays true.
    toolpath.AddPoint({0, 0, 0}, false);
    EXPECT_EQ(toolpath.flagChanges, 1);
    EXPECT_TRUE(toolpath.pointFlag);
    EXPECT_EQ(PieceCount(toolpath.passes.back()), 0u);

    // Nearly a full turn marks the toolpath unless the caller keeps it.
    for (const bool keep : {true, false}) {
        toolpath.StartPass({1, 0, 0}, true, 25, false);
        toolpath.AddArcPoint({1, -0.1, 0}, {0, 0}, -1, false, keep, true);
        EXPECT_EQ(toolpath.largeCircle, !keep);
    }

    toolpath.horizontal = true;
    toolpath.height = 4;
    toolpath.BeginPass({0, 0}, true, CPipeThinToolpath::kMeasuredPassKind);
    toolpath.BeginPass({0, 0}, true, CPipeThinToolpath::kAlternatePassKind);
    // An index that counts from zero: one pass was started above and two in the loop, which makes
    // this the fourth.
    EXPECT_EQ(toolpath.measuredPass, 3);
    // The alternate kind takes the second settings passed to the constructor, whose mode is 2.
    EXPECT_EQ(toolpath.passes.back().settings.mode, 2);
    // BeginPass is given just X and Y; on a horizontal toolpath the height fills in Z.
    EXPECT_EQ(toolpath.lastPoint.z, 4);

    EXPECT_EQ(
        MaskedLine(FailureText([&] {
                       toolpath.AddPoint({NAN, 0, 0}, true);
                   }),
                   "Machining\\Toolpath\\PipeThinToolpath"),
        "Bad input data. [exception thrown from Machining\\Toolpath\\PipeThinToolpath, line N.]");
    EXPECT_NE(FailureText([&] {
                  // A drop of 1 at 0 a turn has no finite number of turns, so the helix must be
                  // refused.
                  toolpath.AddHelix({1, 0}, 0, {1, 0}, -1, {0, 0}, 1, false, 0, false);
              }),
              "<no exception>");
}

TEST(CPipeThinPass, RefinementSplitsByTheRules)
{
    struct SCase
    {
        const char* name;
        CPipeThinSettings settings;
        std::function<void(CPipeThinToolpath&)> add;
        std::vector<double> ends;  // x of every thin segment's end
        std::int32_t firstKind;
    };
    CPipeThinSettings arcs = ModeSettings(2, 0.01);
    CPipeThinSettings lengths = ChordSettings(0.001);
    // The chord settings with a length limit added, shared by the two cases on long runs.
    lengths.maxLength = 10;
    const auto quarter = [](CPipeThinToolpath& t) {
        t.StartPass({5, 0, 0}, true, 25, false);
        for (int i = 1; i <= 16; ++i)
            t.AddPoint({5 * std::cos(i * Pi / 32), 5 * std::sin(i * Pi / 32), 0}, true);
    };
    const SCase cases[] = {
        {"sixteen chords of a quarter circle fit one arc",
         arcs,
         quarter,
         {5 * std::cos(Pi / 2)},
         CCurveSegBase::kArc},
        {"two straight pieces never fit an arc",
         arcs,
         [](CPipeThinToolpath& t) {
             // The three points do lie on one circle, so what keeps the result straight is that
             // there are just two pieces.
             t.StartPass({0, 0, 0}, true, 25, false);
             t.AddPoint({1, 0.5, 0}, true);
             t.AddPoint({2, 0, 0}, true);
         },
         {1, 2},
         CCurveSegBase::kStraight},
        {"a 25 long run splits at 10 and 20",
         lengths,
         [](CPipeThinToolpath& t) {
             t.StartPass({0, 0, 0}, true, 25, false);
             // The nodes are 5 apart, so the limit of 10 falls on a node and the splits need not
             // cut a piece.
             for (int i = 1; i <= 5; ++i)
                 t.AddPoint({5.0 * i, 0, 0}, true);
         },
         {10, 20, 25},
         CCurveSegBase::kStraight},
        {"a 10.0005 long run stays whole",
         lengths,
         [](CPipeThinToolpath& t) {
             t.StartPass({0, 0, 0}, true, 25, false);
             t.AddPoint({5, 0, 0}, true);
             // The excess over the limit is 0.0005, half the tolerance of 0.001.
             t.AddPoint({10.0005, 0, 0}, true);
         },
         {10.0005},
         CCurveSegBase::kStraight},
        {"a 200 degree arc piece splits in two",
         ChordSettings(0.001),
         [](CPipeThinToolpath& t) {
             t.StartPass({1, 0, 0}, true, 25, false);
             // Cut at the middle of its sweep, 100 degrees, although the arc is a single piece.
             t.AddArc({std::cos(200 * Pi / 180), std::sin(200 * Pi / 180), 0}, {0, 0}, false, true);
         },
         {std::cos(100 * Pi / 180), std::cos(200 * Pi / 180)},
         CCurveSegBase::kArc},
        {"a 170 degree arc piece stays",
         ChordSettings(0.001),
         [](CPipeThinToolpath& t) {
             t.StartPass({1, 0, 0}, true, 25, false);
             t.AddArc({std::cos(170 * Pi / 180), std::sin(170 * Pi / 180), 0}, {0, 0}, false, true);
         },
         {std::cos(170 * Pi / 180)},
         CCurveSegBase::kArc},
        {"a reversing piece starts a thin segment",
         ModeSettings(1, 100),
         [](CPipeThinToolpath& t) {
             // The tolerance of 100 is far larger than the moves, so distance cannot be the reason
             // for the split; the turn back from 4 to 3 is.
             t.StartPass({0, 0, 0}, true, 25, false);
             t.AddPoint({4, 0, 0}, true);
             t.AddPoint({3, 0, 0}, true);
         },
         {4, 3},
         CCurveSegBase::kStraight},
        {"a point twice the tolerance off the line splits there",
         ChordSettings(0.001),
         [](CPipeThinToolpath& t) {
             t.StartPass({0, 0, 0}, true, 25, false);
             t.AddPoint({1, 0, 0}, true);
             // Ending a chord here leaves the nodes at x = 1 and x = 3 just under 0.001 from the
             // chords beside them, so two chords are enough and the spike itself is kept.
             t.AddPoint({2, 0.002, 0}, true);
             t.AddPoint({3, 0, 0}, true);
             t.AddPoint({4, 0, 0}, true);
         },
         {2, 4},
         CCurveSegBase::kStraight},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPipeThinToolpath toolpath(c.settings, c.settings);
        c.add(toolpath);
        // EndChain has to come before FinishPasses: the first closes the chain of pieces, the
        // second joins them into the thin segments compared below.
        toolpath.EndChain();
        toolpath.FinishPasses();
        const auto segs = Geometric(toolpath.passes.back());
        // The loop indexes both lists, so unequal counts stop the test here.
        ASSERT_EQ(segs.size(), c.ends.size());
        for (std::size_t i = 0; i < segs.size(); ++i)
            EXPECT_NEAR(segs[i]->End().x, c.ends[i], 1e-9);
        EXPECT_EQ(segs[0]->kind, c.firstKind);
    }
}

// A curve that a pass engine samples finely with its positions held on a
// grid across the curve's way (as the pencil net's fibre contacts come: runs
// of steps a few microns long along X or Y, then a jump) thins to chords as
// long as its tolerance allows, not to the runs; a straight line long enough
// to be one still gets a chord of its own.
TEST(CPipeThinPass, AStaircaseAlongACurveThinsToItsTolerance)
{
    // The pencil passes' own refinement: chords within 2 um, 45 degrees at
    // most at a node, straight lines preferred.
    CPipeThinSettings settings = ModeSettings(1, 0.002);
    settings.minCosine = std::cos(45 * Pi / 180);
    settings.snapToPieceEnds = true;
    settings.cornerCosine = std::cos(0.1 * Pi / 180);
    settings.turnLimit = std::sin(0.1 * Pi / 180);
    // Steps of 2 um along a circle of radius 3, the coordinate across the
    // way held to a grid of 1 um.
    constexpr double r = 3;
    constexpr double step = 0.002;
    constexpr double grid = 0.001;
    // 3 * Pi / 2 / 0.002 is 2356.2, cut to 2356 steps for a quarter circle; the true step is
    // therefore a hair longer than 2 um.
    const int steps = static_cast<int>(r * Pi / 2 / step);
    Samples nodes{{r, 0, 0}};
    const auto staircase = [&](const Cxy<double>& centre, double from) {
        for (int i = 1; i <= steps; ++i) {
            const double a = from + (Pi / 2) * i / steps;
            PipePoint on{centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0};
            // The direction of travel at angle a is (-sin a, cos a). Where the sine is the smaller
            // the way runs mainly along Y, so X is the coordinate across it, and the other way
            // round. Rounding moves a node by at most half the grid, 0.0005, well inside the
            // tolerance.
            double& across = std::abs(std::sin(a)) < std::abs(std::cos(a)) ? on.x : on.y;
            across = std::round(across / grid) * grid;
            nodes.push_back(on);
        }
    };
    // A quarter circle, a straight line of 1 along X in steps of 20 um, and
    // another quarter circle.
    staircase({0, 0}, 0);
    const PipePoint lineStart = nodes.back();
    for (int i = 1; i <= 50; ++i)
        nodes.push_back({lineStart.x - 0.02 * i, lineStart.y, 0});
    // The first circle ends at its top, heading towards smaller X, and the line goes on that way
    // by 1. This centre lies straight below the end of the line, so the second circle leaves it
    // without a corner.
    staircase({lineStart.x - 1, lineStart.y - r}, Pi / 2);
    CPipeThinToolpath toolpath(settings, settings);
    toolpath.StartPass(nodes.front(), true, 25, false);
    for (std::size_t i = 1; i < nodes.size(); ++i)
        toolpath.AddPoint(nodes[i], true);
    toolpath.EndChain();
    toolpath.FinishPasses();

    const auto segs = Geometric(toolpath.passes.back());
    // The start of the first chord and then the end of each one: the polyline that the nodes are
    // measured against at the end.
    Samples thinned{segs.front()->Start()};
    std::size_t shortChords = 0;
    bool lineKept = false;
    for (const CThinSeg* seg : segs) {
        thinned.push_back(seg->End());
        // Counts chords under ten tolerances, 0.02 long; a chord that followed a run of steps and
        // not the curve would be about that short.
        shortChords += seg->Length() < 10 * settings.tolerance;
        // The circles' steps held on the line's own height join its run.
        lineKept = lineKept || (seg->Length() >= 1 - 1e-9 && seg->Start().y == lineStart.y &&
                                seg->End().y == lineStart.y);
    }
    // Some 6 chords a mm of the circles within 2 um, where the steps number
    // 500 a mm.
    EXPECT_LT(segs.size(), 80u);
    EXPECT_LE(shortChords, 2u);
    EXPECT_TRUE(lineKept);
    double worst = 0;
    for (const PipePoint& node : nodes)
        worst = std::max(worst, DistanceToSamples(node, thinned));
    EXPECT_LE(worst, settings.tolerance + 1e-9);
}

TEST(CPipeThinToolpath, WritesCodesThatStayInThePipe)
{
    SWriteFixture fixture;
    const double tolerance = 0.001;
    CPipeThinToolpath toolpath(ChordSettings(tolerance), ChordSettings(tolerance));
    Samples input;
    const auto line = [&](const PipePoint& to, bool flag) {
        // The sample has to be taken first, since AddPoint moves lastPoint on to the new end. The
        // arcs below keep the same order.
        SampleLine(input, toolpath.lastPoint, to);
        toolpath.AddPoint(to, flag);
    };
    toolpath.StartPass({0, 0, 0}, true, 25, false);
    line({1, 0, 0}, true);
    line({2, 0, 0}, true);
    line({2.5, 1, 0}, true);  // the spike
    line({3, 0, 0}, true);
    // This and the next move carry the other flag, for the check of the top nibble further down.
    line({4, 0, 0}, false);
    line({5, 0, 0}, false);
    // 200 degrees counter-clockwise about (6, 0).
    SampleArc(input, toolpath.lastPoint, {6, 0}, 200 * Pi / 180, 0);
    // The start (5, 0) is at angle Pi seen from (6, 0), so the end is 200 degrees on from there.
    const double a = Pi + 200 * Pi / 180;
    toolpath.AddArcPoint({6 + std::cos(a), std::sin(a), 0}, {6, 0}, -1, false, false, true);
    // A descending helix of one and a half turns, clockwise, about (6, 0).
    const PipePoint helixStart = toolpath.lastPoint;
    const double h0 = std::atan2(helixStart.y, helixStart.x - 6);
    for (int i = 1; i <= 6; ++i) {
        const double angle = h0 - i * Pi / 4;
        // Each step turns 45 degrees clockwise about the same centre and ends 0.1 lower than the
        // one before.
        const PipePoint to{6 + std::cos(angle), std::sin(angle), -0.1 * i};
        SampleArc(input, toolpath.lastPoint, {6, 0}, -Pi / 4, to.z);
        toolpath.AddArcPoint(to, {6, 0}, 1, true, false, true);
    }
    // A vertical arc from above to below its centre's height.
    const PipePoint v0 = toolpath.lastPoint;
    // The offsets 0.6 and 0.8 give radius 1, and the end mirrors the start below the centre's
    // height. The arc is sampled in two halves through its widest point, where the written arc is
    // split too.
    const PipePoint centre = v0 + PipePoint{-0.6, 0, -0.8};
    const PipePoint v1 = centre + PipePoint{0.6, 0, -0.8};
    SampleMinorArc(input, v0, centre, centre + PipePoint{1, 0, 0});
    SampleMinorArc(input, centre + PipePoint{1, 0, 0}, centre, v1);
    toolpath.AddVerticalArcPoint(v1, centre, -1, true);
    line(v1 + PipePoint{1, 0, 0}, true);
    // A fine polyline along a wide circle: its chords take several pieces.
    const PipePoint bend = toolpath.lastPoint + PipePoint{0, 50, 0};
    for (int i = 1; i <= 60; ++i) {
        const double angle = -Pi / 2 + i * 0.2 * Pi / 180;
        line(bend + PipePoint{50 * std::cos(angle), 50 * std::sin(angle), 0}, true);
    }
    toolpath.EndChain();

    // No FinishPasses is called here; the write does the thinning itself.
    const CEntityKey key = fixture.Write(toolpath);
    ASSERT_NE(key, kNoEntity);
    EXPECT_TRUE(toolpath.passes.empty());
    EXPECT_FALSE(fixture.frags.IsEmpty());
    CEntityHolderR<CTessToolpath> written(&fixture.captured.database, key);
    ASSERT_EQ(written->passes.size(), 1u);
    EXPECT_EQ(written->toolpathNumber, 7);
    const std::vector<std::uint64_t> codes = Codes(written->passes[0]);
    int clockwise = 0, counter = 0, vertical = 0, minus = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The nibble at bits 24 to 27 tells the kind of a code: 4 and 5 are the plan arc centres,
        // clockwise and counter-clockwise, 6 and 7 the vertical ones, and 0 a plain point. The
        // nibble above it holds the flags.
        const std::uint64_t kind = codes[i] & 0xF000000;
        if (kind != 0) {
            EXPECT_EQ(codes[i] >> 28, 0u) << "a centre carries no flags";
            ASSERT_LT(i + 1, codes.size());
            EXPECT_EQ(codes[i + 1] & 0xF000000, 0u) << "a centre comes before its end";
        }
        clockwise += kind == 0x4000000;
        counter += kind == 0x5000000;
        vertical += kind == 0x6000000 || kind == 0x7000000;
        minus += (codes[i] & 0xF0000000) == 0x40000000;
    }
    // The arc of 200 degrees is more than half a turn and so needs two centres at least.
    EXPECT_GE(counter, 2);
    EXPECT_GE(clockwise, 1);
    EXPECT_EQ(vertical, 2);
    EXPECT_GE(minus, 1);
    // The wide curve alone was given in 60 steps, so a pass that had not been thinned could not
    // stay below this.
    EXPECT_LT(codes.size(), 60u) << "the straight runs became chords";

    const Samples output = SampleWrittenPass(written->points, written->passes[0]);
    double worst = 0;
    for (const PipePoint& p : input)
        worst = std::max(worst, DistanceToSamples(p, output));
    // The allowance on top of the tolerance covers the points being stored as floats and the arcs
    // being compared as sampled chords.
    EXPECT_LT(worst, tolerance + 1e-4);

    // The toolpath is empty now: a second write makes nothing.
    EXPECT_EQ(fixture.Write(toolpath), kNoEntity);
}

TEST(CPipeThinToolpath, MixedSignalsAndClosedLoops)
{
    SWriteFixture fixture;
    CPipeThinToolpath toolpath(ChordSettings(0.001), ChordSettings(0.001));
    toolpath.StartPass({0, 0, 0}, true, 25, false);
    toolpath.AddPoint({1, 0, 0}, true);
    toolpath.EndChain();
    // Continued with the other value: no counted flag change, so nothing
    // splits the signs apart.
    toolpath.StartPass({9, 9, 9}, false, 25, true);
    toolpath.AddPoint({2, 0, 0}, false);
    toolpath.EndChain();
    EXPECT_EQ(toolpath.flagChanges, 0);
    CEntityKey key = fixture.Write(toolpath);
    {
        CEntityHolderR<CTessToolpath> written(&fixture.captured.database, key);
        const std::vector<std::uint64_t> codes = Codes(written->passes[0]);
        ASSERT_EQ(codes.size(), 2u);
        // A chord whose pieces carry both flag values has a nibble of its own, neither that of one
        // flag nor that of the other.
        EXPECT_EQ(codes[1] & 0xF0000000, 0x20000000u);
    }

    // A closed square: five codes over four points, the last naming index 4.
    toolpath.StartPass({0, 0, 0}, true, 25, false);
    for (const PipePoint& p : {PipePoint{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}})
        toolpath.AddPoint(p, true);
    toolpath.EndChain();
    key = fixture.Write(toolpath);
    CEntityHolderR<CTessToolpath> written(&fixture.captured.database, key);
    EXPECT_EQ(written->points.PointCount(), 4u);
    ASSERT_EQ(written->passes[0].count, 5u);
    EXPECT_TRUE(written->passes[0].closed);
    // The closing position names one past the last point, which the closed
    // grid reads as its first.
    EXPECT_EQ(written->passes[0].start + 4, 4u);
    // The mask leaves the low bits, which hold the point index, and drops kind and flags.
    EXPECT_EQ(Codes(written->passes[0])[4] & 0xFFFFF, 0u);
}

TEST(CPipeThinToolpath, ZeroLengthPassesInGrids)
{
    CPipeThinToolpath toolpath(ChordSettings(0.001), ChordSettings(0.001));
    const auto fill = [&] {
        // Starting and ending a chain with no move leaves one zero-length segment, the case both
        // conversions are given here.
        toolpath.StartPass({1, 1, 1}, true, 25, false);
        toolpath.EndChain();
    };
    fill();
    TMsArray points;
    std::vector<TGridC> grids;
    // The result is false although a grid was added, so a caller cannot take false to mean that
    // the list is still empty.
    EXPECT_FALSE(toolpath.WriteGrids(points, grids));
    ASSERT_EQ(grids.size(), 1u);
    grids.clear();
    // With true as the last argument the zero-length pass is left out instead.
    toolpath.ToValueGrids(points, grids, true);
    EXPECT_TRUE(grids.empty());
    // Unlike a written toolpath, one turned into grids keeps its passes.
    EXPECT_FALSE(toolpath.passes.empty());
}

TEST(CPipeThinToolpath, LargeCircleFailsTheWriteAndClears)
{
    SWriteFixture fixture;
    CPipeThinToolpath toolpath(ChordSettings(0.001), ChordSettings(0.001));
    toolpath.StartPass({1, 0, 0}, true, 25, false);
    // About 357 degrees round, and the caller does not ask to keep it, so the toolpath is marked.
    toolpath.AddArcPoint({1, -0.05, 0}, {0, 0}, -1, false, false, true);
    toolpath.EndChain();
    ASSERT_TRUE(toolpath.largeCircle);
    EXPECT_EQ(FailureText([&] {
                  fixture.Write(toolpath);
              }).rfind("Removed toolpath segment containing large circular move", 0),
              0u);
    // The failed write clears the mark and the passes before the exception leaves, so the same
    // object takes new moves below.
    EXPECT_FALSE(toolpath.largeCircle);
    EXPECT_TRUE(toolpath.passes.empty());
    EXPECT_TRUE(fixture.frags.IsEmpty());

    toolpath.StartPass({0, 0, 0}, true, 25, false);
    toolpath.AddPoint({1, 0, 0}, true);
    toolpath.EndChain();
    EXPECT_NE(fixture.Write(toolpath), kNoEntity);
}

namespace {
// Keeps every grid whole but those of one pass kind.
class CDroppingTrimmer : public IPassTrimmer
{
public:
    explicit CDroppingTrimmer(std::vector<std::int32_t> dropped) : m_dropped(std::move(dropped)) {}
    bool WantsPreparationAtHeight() const override { return true; }
    void PrepareAtHeight(double at, LiveWorkUnit&) override { preparedAt = at; }
    std::vector<std::vector<FragPositionPair>>
    Trim(const FMsArray&, const std::vector<TGridC>& grids, LiveWorkUnit&) override
    {
        std::vector<std::vector<FragPositionPair>> kept;
        for (const TGridC& grid : grids) {
            // Added before the test for dropping, so a dropped grid still has its own empty entry
            // and the result keeps one entry for each grid, in order.
            kept.emplace_back();
            if (std::find(m_dropped.begin(), m_dropped.end(), grid.passKind) != m_dropped.end())
                continue;
            // One stretch from the first position to the last, which needs a grid with at least
            // one position.
            kept.back().push_back({FragPosition{0, {}, 0}, FragPosition{grid.count - 1, {}, 2}});
        }
        return kept;
    }
    // Starts at a value that is not the test's height, so a change shows that the preparation was
    // called.
    double preparedAt = -1;

private:
    std::vector<std::int32_t> m_dropped;
};

void AddSquare(CPipeThinToolpath& toolpath, double size, std::int32_t kind)
{
    // Takes just X and Y; the height has to be set before this call, since the points below carry
    // it themselves. The last one returns to the start and closes the loop.
    toolpath.BeginPass({0, 0}, true, kind);
    toolpath.AddPoint({size, 0, toolpath.height}, true);
    toolpath.AddPoint({size, size, toolpath.height}, true);
    toolpath.AddPoint({0, size, toolpath.height}, true);
    toolpath.AddPoint({0, 0, toolpath.height}, true);
    toolpath.EndChain();
}
}  // namespace

TEST(CPipeThinToolpath, HorizontalAreaToolpathsAreTrimmedCommittedAndReload)
{
    SWriteFixture fixture;
    CPipeThinToolpath toolpath(ChordSettings(0.001), ChordSettings(0.001));
    toolpath.horizontal = true;
    toolpath.height = 3;
    AddSquare(toolpath, 4, CPipeThinToolpath::kMeasuredPassKind);
    AddSquare(toolpath, 2, 13);
    AddSquare(toolpath, 1, CPipeThinToolpath::kInnerRacePassKind);
    // Asks for both the middle square and the inner one to be dropped; the checks below show that
    // the inner race pass is written whole all the same.
    CDroppingTrimmer trimmer({13, CPipeThinToolpath::kInnerRacePassKind});
    const CEntityKey key = fixture.Write(toolpath, kTypeTessToolpathHorizontalArea, &trimmer);
    ASSERT_NE(key, kNoEntity);
    EXPECT_EQ(trimmer.preparedAt, 3);
    EXPECT_TRUE(fixture.captured.database.GetEntityStore().IsCommitted(key));
    CMemoryArchive archive;
    {
        CEntityHolderR<CTessToolpathHorizontalArea> written(&fixture.captured.database, key);
        ASSERT_EQ(written->passes.size(), 3u);
        // The dropped grid stays as an empty one, so the pass after it keeps its index of 2.
        EXPECT_EQ(written->passes[1].passKind, 0);
        EXPECT_EQ(written->passes[1].count, 0u);
        EXPECT_EQ(written->passes[2].passKind, CPipeThinToolpath::kInnerRacePassKind);
        // Four corners each for the two squares that remain; the points of the dropped one are not
        // stored.
        EXPECT_EQ(written->points.PointCount(), 8u);
        // The diagonal of the measured square, 4 by 4, is the square root of 32.
        EXPECT_NEAR(written->diameter, std::sqrt(32.0), 1e-5);
        written->Save(archive);
    }
    // A fresh database, so the values read below can come from nothing but the archive.
    CEntityDatabase other;
    const CEntityKey loaded =
        LoadInto<CTessToolpathHorizontalArea>(other, kTypeTessToolpathHorizontalArea, archive);
    CEntityHolderR<CTessToolpathHorizontalArea> reread(&other, loaded);
    EXPECT_EQ(reread->points.PointCount(), 8u);
    EXPECT_EQ(Codes(reread->passes[2]).size(), 5u);
    EXPECT_NEAR(reread->diameter, std::sqrt(32.0), 1e-5);
}

TEST(CPipeThinToolpath, WritesNamedBoundariesOfWideLoops)
{
    SWriteFixture fixture;
    CPipeThinToolpath toolpath(ChordSettings(0.001), ChordSettings(0.001));
    toolpath.horizontal = true;
    AddSquare(toolpath, 4, 13);
    // Too small for the limit of 1 passed below: even its diagonal is just 0.71.
    AddSquare(toolpath, 0.5, 13);
    // Two points and back: three positions, never written.
    toolpath.BeginPass({0, 0}, true, 13);
    toolpath.AddPoint({5, 0, 0}, true);
    toolpath.AddPoint({0, 0, 0}, true);
    toolpath.EndChain();
    // Needed here before the boundaries are written, and the passes are still there afterwards.
    toolpath.FinishPasses();
    toolpath.WriteBoundaries(fixture.captured.database, fixture.frags, "Loop", 1);
    const auto boundaries =
        fixture.captured.database.GetEntityStore().GetKeysOfType(kTypeTessBoundary);
    // Of the three loops just the square of side 4 passes both the size limit and the count of
    // positions.
    ASSERT_EQ(boundaries.Size(), 1u);
    const CEntityKey boundary = boundaries.Elements().front();
    CEntityHolderR<CTessBoundary> held(&fixture.captured.database, boundary);
    CEntityAttributesHolderR attributes;
    attributes.OpenForEntity(*held);
    EXPECT_EQ(attributes->name, "Loop");
    EXPECT_FALSE(fixture.frags.IsEmpty());
    EXPECT_FALSE(toolpath.passes.empty());
}

TEST(CPipeThinPass, RemovesChordCrossings)
{
    SCapturedLogDatabase captured;
    CScopedThreadDatabase thread(&captured.database);
    // Builds a pass by hand, one thin segment for each list of points. The chord is rebuilt after
    // the pieces are in, as it depends on them, and the chain end marker closes the pass.
    const auto pass = [](const std::vector<std::vector<PipePoint>>& chords) {
        CPipeThinPass made(ChordSettings(0.001));
        for (const std::vector<PipePoint>& pieces : chords) {
            CThinSeg& seg = made.segs.emplace_back(CCurveSegBase::kStraight);
            for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
                seg.pieces.push_back(CCurveSegBase::Straight(pieces[i], pieces[i + 1], 1));
            seg.RebuildChord();
        }
        made.segs.emplace_back(CCurveSegBase::kChainEnd);
        return made;
    };

    // The chords touch at their shared ends, which must not count as crossings.
    CPipeThinPass apart =
        pass({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {2, 1, 0}}});
    EXPECT_EQ(apart.RemoveSelfIntersections(), 0);
    EXPECT_TRUE(captured.window.Texts().empty());

    // The third chord cuts back across the first; its pieces go round it.
    CPipeThinPass crossing = pass({{{0, 0, 0}, {4, 0, 0}},
                                   {{4, 0, 0}, {4, 1, 0}},
                                   {{4, 1, 0}, {5, 1, 0}, {5, -1, 0}, {3, -1, 0}},
                                   {{3, -1, 0}, {3, -3, 0}}});
    // The chord from (4, 1) to (3, -1) crosses the first one at (3.5, 0). Splitting it at one of
    // its own nodes adds one segment to the four.
    EXPECT_EQ(crossing.RemoveSelfIntersections(), 1);
    EXPECT_EQ(Geometric(crossing).size(), 5u);

    // The third chord crosses the first at (3, 0) but has a single piece, so there is no node to
    // split it at.
    CPipeThinPass stuck = pass({{{0, 0, 0}, {4, 0, 0}},
                                {{4, 0, 0}, {4, 2, 0}},
                                {{4, 2, 0}, {2, -2, 0}},
                                {{2, -2, 0}, {1, -3, 0}}});
    EXPECT_EQ(stuck.RemoveSelfIntersections(), 0);
    const std::vector<std::string> texts = captured.window.Texts();
    // The window is never emptied, so this counts the lines of the last two passes together; the
    // first one logged nothing.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[1].find("PipeThinToolpath: Intersection found at: 4, 2"), std::string::npos);
    EXPECT_NE(texts[2].find("Failed to remove intersection. Could not split."), std::string::npos);
}

TEST(CPipeThinToolpath, AppendsAFragAsAPass)
{
    SToolpathFixture fixture;
    // The third code marks point 2 as a centre, so the frag is a line to (1, 0) and a quarter turn
    // about (1, 1) to (2, 1). With the points at height 2 the toolpath counts as horizontal.
    const CEntityKey toolpathKey =
        fixture.AddToolpath({{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {2, 1, 2}},
                            {{0, 1, 2 | kAnticlockwiseEntry, 3}}, MsArray(true, 0, 0, 2));
    CEntityKey fragKey = fixture.AddWholePassFrag(toolpathKey);
    Quaternion identity = IdentityOrientation();
    CFragQueriesHolder frag;
    frag.Assign(CreateEvaluator(fixture.Database(), fragKey, identity, 0));

    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
        EXPECT_EQ(toolpath.AppendFrag(*frag.Get(), false, backwards), 2);
        EXPECT_TRUE(toolpath.IsHorizontal());
        EXPECT_EQ(toolpath.height, 2);
        EXPECT_EQ(toolpath.passKinds, std::vector<std::int32_t>{25});
        const auto segs = Geometric(toolpath.passes.back());
        ASSERT_EQ(segs.size(), 2u);
        // Taken backwards the arc comes first and turns clockwise, and the line then ends at x = 0
        // and not at 2.
        const CThinSeg& arc = *segs[backwards ? 0 : 1];
        EXPECT_EQ(arc.kind, CCurveSegBase::kArc);
        EXPECT_EQ(arc.arc.clockwise, backwards);
        EXPECT_NEAR(segs.back()->End().x, backwards ? 0 : 2, 1e-6);
    }
}

TEST(CPipeThinToolpath, RampQuarterFollowsThePlanArc)
{
    CPipeThinToolpath toolpath(CPipeThinSettings{}, CPipeThinSettings{});
    const PipePoint start{5, 0, 0};
    const PipePoint end{0, 5, 0};
    // The cursor is a separate copy because the call takes it by reference beside the fixed start.
    PipePoint cursor = start;
    PipePoint out{}, profileCentre{};
    double position = 2;
    double angle = 0;
    std::int32_t count = 0;
    toolpath.StartPass(cursor, true, 25, false);
    toolpath.AddRampArc(start, end, {0, 0, 0}, 5, false, cursor, out, profileCentre, 4, count,
                        false, position, angle);
    toolpath.EndChain();
    ASSERT_GE(count, 2);
    // The count started at zero, so it must equal the pieces held; EndChain adds none to a chain
    // that has moves.
    EXPECT_EQ(PieceCount(toolpath.passes.back()), static_cast<std::size_t>(count));
    EXPECT_NEAR(out.x, 0, 1e-9);
    EXPECT_NEAR(out.y, 5, 1e-9);
    for (const CThinSeg* seg : Geometric(toolpath.passes.back())) {
        const PipePoint p = seg->End();
        // Height aside, the end of each piece stays on the plan circle of radius 5 about the
        // origin.
        EXPECT_NEAR(std::hypot(p.x, p.y), 5, 1e-9);
        EXPECT_GE(p.z, 0);
    }
    // The same call with 0 in place of the 4 used above has to throw.
    EXPECT_NE(FailureText([&] {
                  toolpath.AddRampArc(start, end, {0, 0, 0}, 5, false, cursor, out, profileCentre,
                                      0, count, false, position, angle);
              }),
              "<no exception>");
}
