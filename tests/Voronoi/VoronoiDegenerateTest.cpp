#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

}  // namespace
