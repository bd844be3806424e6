#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IGESSurfaceCheck.h"
#include "IGESTestFiles.h"

// Faces on surfaces that close on themselves: trims across the seam and
// surfaces that come to a point.
namespace {

const double kPi = std::acos(-1.0);

// A cylinder of radius 10 and height 10 as a rational B-spline closed in u
// (a quadratic circle over knots 0 to 2 pi, quarter turns at the multiples
// of pi / 2), linear in v over [0, 1].
std::string ClosedCylinder()
{
    std::string text = "128,8,1,2,1,1,0,0,0,0,";
    for (const double k : {0., 0., 0., 1., 1., 2., 2., 3., 3., 4., 4., 4.})
        text += IGESReal(k * kPi / 2) + ",";
    text += "0.,0.,1.,1.,";
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 9; ++i)
            text += (i % 2 == 0 ? std::string("1.") : IGESReal(std::sqrt(0.5))) + ",";
    const double corners[9][2] = {{10, 0},    {10, 10}, {0, 10},   {-10, 10}, {-10, 0},
                                  {-10, -10}, {0, -10}, {10, -10}, {10, 0}};
    for (const double z : {0., 10.})
        for (const auto& c : corners)
            text += IGESReal(c[0]) + "," + IGESReal(c[1]) + "," + IGESReal(z) + ",";
    return text + "0.," + IGESReal(2 * kPi) + ",0.,1.;";
}

// A closed polyline in (u, v) through the corners, as a degree-1 B-spline.
std::string ParameterPolyline(const std::vector<std::pair<double, double>>& corners)
{
    const std::size_t n = corners.size();
    std::string text = "126," + std::to_string(n - 1) + ",1,0,0,1,0,0.,";
    for (std::size_t k = 0; k < n; ++k)
        text += IGESReal(static_cast<double>(k)) + ",";
    text += IGESReal(static_cast<double>(n - 1)) + ",";
    for (std::size_t k = 0; k < n; ++k)
        text += "1.,";
    for (const auto& [u, v] : corners)
        text += IGESReal(u) + "," + IGESReal(v) + ",0.,";
    return text + "0.," + IGESReal(static_cast<double>(n - 1)) + ",0.,0.,1.;";
}

TEST(IGESClosedSurface, ATrimAcrossTheSeamKeepsTheWholeBand)
{
    // u from -pi/2 to pi/2 crosses the seam at u = 0: half a turn of the
    // cylinder, v from 0.2 to 0.8 a height of 6.
    const double h = kPi / 2;
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(
                  {
                      {128, ClosedCylinder(), "00010000"},
                      {126, ParameterPolyline({{-h, .2}, {h, .2}, {h, .8}, {-h, .8}, {-h, .2}}),
                       "00010500"},
                      {142, "142,0,1,3,0,2;", "00010500"},
                      {144, "144,1,1,0,5;"},
                  },
                  "\n", MillimetreGlobal())),
              kIGESLoaded);
    const STriangulatedFace face = TriangulateFace(
        load.log.database, TrimmedEvaluator(load.log.database, LoadedKeysOfType(load, 144).at(0)));
    ASSERT_FALSE(face.failed);
    const double area = kPi * 10 * 6;
    EXPECT_NEAR(face.area, area, 0.005 * area);
    EXPECT_NEAR(face.low.y, -10, 0.01);
    EXPECT_NEAR(face.high.y, 10, 0.01);
    EXPECT_NEAR(face.high.x, 10, 0.01);
    EXPECT_GT(face.low.x, -0.01);
    EXPECT_TRUE(load.LinesWith("trimming curve leaves").empty());
}

TEST(IGESClosedSurface, ATrimLeavingAnOpenSurfaceIsAWarning)
{
    // The unit patch is open: the half of the square past u = 1 is lost,
    // and said so.
    SIGESLoadFixture load;
    ASSERT_EQ(load.Load(BuildIGES(
                  {
                      {128, PatchParameters(0, 0, 1), "00010000"},
                      {126, ParameterPolyline({{.5, .2}, {1.5, .2}, {1.5, .8}, {.5, .8}, {.5, .2}}),
                       "00010500"},
                      {142, "142,0,1,3,0,2;", "00010500"},
                      {144, "144,1,1,0,5;"},
                  },
                  "\n", MillimetreGlobal())),
              kIGESLoaded);
    TrimmedEvaluator(load.log.database, LoadedKeysOfType(load, 144).at(0));
    EXPECT_EQ(
        load.LinesWith("Parameter record 7: trimming curve leaves the parameter range").size(), 1u);
}

}  // namespace
