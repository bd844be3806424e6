#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Support/FloatingPointTraps.h"
#include "Support/LogCapture.h"
#include "Voronoi/VoronoiTestSupport.h"

namespace {

// Every live vertex is as far from its sites and from the nearest boundary
// element as its clearance says.
void ExpectClearancesHold(const VoiDiagram& diagram, double tolerance)
{
    for (const VoiVertex* v : LiveVertices(diagram)) {
        const double nearest = NearestBoundary(diagram, v->Position());
        EXPECT_NEAR(nearest, v->Clearance, tolerance * diagram.Span)
            << "vertex type " << v->Type << " at " << v->X << ", " << v->Y;
    }
}

Loop2 WithCollinearPoints(const Loop2& corners, int between)
{
    Loop2 out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Cxy<double> a = corners[i], b = corners[(i + 1) % corners.size()];
        for (int k = 0; k <= between; ++k)
            out.push_back(a + (b - a) * (static_cast<double>(k) / (between + 1)));
    }
    return out;
}

Loop2 Circle(double radius, int chords)
{
    Loop2 out;
    for (int i = 0; i < chords; ++i) {
        const double a = 2 * std::numbers::pi * i / chords;
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

// An L whose corners, the reflex one too, are arcs of the given radius in
// eight chords.
Loop2 RoundedL(double radius)
{
    struct SCorner
    {
        Cxy<double> centre;
        double from;
        bool reflex;
    };
    const double r = radius;
    const double q = std::numbers::pi / 2;
    const SCorner corners[] = {{{r, r}, 2 * q, false},       {{20 - r, r}, 3 * q, false},
                               {{20 - r, 10 - r}, 0, false}, {{10 + r, 10 + r}, 3 * q, true},
                               {{10 - r, 20 - r}, 0, false}, {{r, 20 - r}, q, false}};
    Loop2 out;
    for (const SCorner& c : corners)
        for (int k = 0; k <= 8; ++k) {
            const double a = c.reflex ? c.from - q * k / 8 : c.from + q * k / 8;
            out.push_back({c.centre.x + r * std::cos(a), c.centre.y + r * std::sin(a)});
        }
    return out;
}

struct SDegenerateCase
{
    const char* name;
    std::vector<Loop2> loops;
    double largest;  // the clean shape's largest clearance
    double slack;    // what the chording takes off it
};

TEST(VoronoiDegenerate, NearDegeneratePocketsBuildAndKeepTheirLargestClearance)
{
    const double skew = 1e-9;
    const std::vector<SDegenerateCase> cases = {
        {"collinear points", {WithCollinearPoints(Rectangle(0, 0, 40, 10), 1000)}, 5, 0},
        {"rounded L", {RoundedL(1e-3)}, 10 * std::sqrt(2.0) / (1 + std::sqrt(2.0)), 1e-2},
        {"chorded circle", {Circle(10, 1000)}, 10 * std::cos(std::numbers::pi / 1000), 0},
        {"near-parallel walls", {{{0, 0}, {40, 0}, {40, 10 + 40 * skew}, {0, 10}}}, 5, 1e-6},
        {"island near the wall",
         {Rectangle(0, 0, 30, 30), Rectangle(1e-6, 10, 10, 20, true)},
         0,
         0},
    };
    for (const SDegenerateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SPocket pocket(c.loops);
        VoiDiagram diagram = MakeDiagram();
        ASSERT_TRUE(pocket.Build(diagram));
        EXPECT_EQ(CheckDiagram(diagram), "");
        ExpectClearancesHold(diagram, 1e-6);
        if (c.largest > 0) {
            EXPECT_NEAR(LargestClearance(diagram), c.largest,
                        c.slack + 2 * std::fabs(diagram.Perturbation) + 1e-6);
        }
    }
}

TEST(VoronoiDegenerate, TouchingAndZeroLengthInputAnswersWithoutFailing)
{
    const std::vector<std::vector<Loop2>> cases = {
        {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {Rectangle(0, 0, 30, 30), {{0, 0}, {5, 10}, {10, 5}}},
        {Rectangle(0, 0, 30, 30), Rectangle(5, 5, 10, 10, true), Rectangle(10, 10, 15, 15, true)},
    };
    for (const std::vector<Loop2>& loops : cases) {
        const SPocket pocket(loops);
        VoiDiagram diagram = MakeDiagram();
        if (pocket.Build(diagram)) {
            EXPECT_EQ(CheckDiagram(diagram), "") << pocket.Describe();
        }
    }
}

TEST(VoronoiDegenerate, BadInputRaisesBadInputData)
{
    SPocket pocket({Rectangle(0, 0, 10, 10)});
    pocket.points.floats[3] = std::numeric_limits<float>::quiet_NaN();
    VoiDiagram diagram = MakeDiagram();
    EXPECT_THROW(pocket.Build(diagram), CExceptionSourceLocation);

    SPocket beyond({Rectangle(0, 0, 10, 10)});
    beyond.points.RemoveLastPoint();
    VoiDiagram other = MakeDiagram();
    EXPECT_THROW(beyond.Build(other), CExceptionSourceLocation);
}

TEST(VoronoiDegenerate, LoopOfTooFewPointsFailsWithAWarning)
{
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    const SPocket pocket({{{0, 0}, {10, 0}, {0, 0}}});
    VoiDiagram diagram = MakeDiagram();
    EXPECT_FALSE(pocket.Build(diagram));
    EXPECT_FALSE(log.window.Lines().empty());
}

// A bisector whose direction is tangent to a point or arc site's circle at
// its origin: the linear root of the meeting equation divides by zero.
VoiBEdge ArcSite(double x, double y, double r)
{
    VoiBEdge site;
    site.IsArc = true;
    site.GeomX = x;
    site.GeomY = y;
    site.GeomR = r;
    return site;
}

TEST(VoronoiDegenerate, BisectorTangentToASiteGivesNoMeetingUnderTraps)
{
    const CFloatingPointTraps traps;
    // A ray along x from (0, 1) and the circle of radius 2 about (-2, 0):
    // the ray's direction dotted with the offset to the centre is the radius.
    const VoiBisector ray{kVoiRayBisector, {0, 1}, {1, 0}};
    EXPECT_EQ(BisectorMeetsSite(ray, ArcSite(-2, 0, 2), 100).Count, 0);
    // A unit direction of a lines bisector, the equation linear: nothing.
    const VoiBisector unit{kVoiLinesBisector, {0, 1}, {1, 0}};
    EXPECT_EQ(BisectorMeetsSite(unit, ArcSite(-2, 0, 2), 100).Count, 0);
    // A longer direction keeps the quadratic's two roots, both finite.
    const VoiBisector lines{kVoiLinesBisector, {0, 0}, {1, 1}};
    const VoiSolutions s = BisectorMeetsSite(lines, ArcSite(-1, -1, 2), 100);
    ASSERT_EQ(s.Count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(std::isfinite(s.Clearance[i])) << i;
        EXPECT_TRUE(std::isfinite(s.Point[i].x) && std::isfinite(s.Point[i].y)) << i;
    }
    // A line site parallel to the bisector's reach: no division either.
    VoiBEdge line;
    line.GeomX = 1;
    line.GeomY = 0;
    line.GeomR = 5;
    EXPECT_EQ(BisectorMeetsSite(ray, line, 100).Count, 0);
}

Loop2 Reversed(Loop2 loop)
{
    std::reverse(loop.begin(), loop.end());
    return loop;
}

// Folded loops out of a waterline level of the terrain scan, each running
// out and back along itself: the construction and its retries give the
// diagram's failure, never a trap.
TEST(VoronoiDegenerate, FoldedLoopsFailTheBuildUnderTraps)
{
    // The loops as the builder reads them, the first as the level gave it.
    const Loop2 folds[] = {
        Reversed({{22.0328903, 11.1164951},
                  {21.9935169, 11.0971832},
                  {21.956604, 11.0777273},
                  {21.9541435, 11.2005997},
                  {21.956604, 11.0777273},
                  {21.9590645, 11.0790663},
                  {21.9639874, 11.0817261},
                  {21.9738312, 11.0869732},
                  {21.9935169, 11.0971832},
                  {22.0328903, 11.1164951},
                  {22.1116371, 11.2005997}}),
        Reversed({{21.7966461, 11.0434227},
                  {21.7178974, 10.9127798},
                  {21.6391487, 11.0434227},
                  {21.7178974, 10.9127798}}),
    };
    SCapturedLogDatabase log;
    CScopedThreadDatabase scope(&log.database);
    const CFloatingPointTraps traps;
    for (const Loop2& fold : folds) {
        const SPocket pocket({fold});
        VoiDiagram diagram = MakeDiagram();
        EXPECT_FALSE(pocket.Build(diagram)) << pocket.Describe();
    }
}

}  // namespace
