#include "Tessellation/GeometrySink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
struct SPoints : CGeometrySink
{
    void AddPoint(const Cxyz<double>& point, std::uint64_t tag) override
    {
        points.push_back(point);
        tags.push_back(tag);
    }
    std::vector<Cxyz<double>> points;
    std::vector<std::uint64_t> tags;
};
}  // namespace

TEST(PolylineSink, HelixPointsFollowTheArcAndItsClimb)
{
    const struct
    {
        bool clockwise;
        double sideY;  // the side of the x axis the half turn passes
    } cases[] = {{false, 1}, {true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clockwise);
        for (const bool notFirst : {false, true}) {
            SPoints sink;
            PolylineSink::AddHelix(sink, c.clockwise, {2, 0, 0}, {0, 0, 0}, {-2, 0, 1}, notFirst,
                                   7);
            ASSERT_GT(sink.points.size(), 8u);
            // The start only for the first segment of a run.
            EXPECT_EQ(sink.points.front() == Cxyz<double>(2, 0, 0), !notFirst);
            EXPECT_EQ(sink.points.back(), (Cxyz<double>{-2, 0, 1}));
            double lastZ = -1;
            for (const Cxyz<double>& p : sink.points) {
                EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-9);
                EXPECT_GE(p.y * c.sideY, -1e-12);
                EXPECT_GT(p.z, lastZ);  // rising all the way
                lastZ = p.z;
            }
            EXPECT_EQ(sink.tags, std::vector<std::uint64_t>(sink.points.size(), 7));
        }
    }
}

TEST(PolylineSink, VerticalArcPassesOverOrUnderItsCentre)
{
    for (const bool upper : {true, false}) {
        SCOPED_TRACE(upper);
        SPoints sink;
        PolylineSink::AddVerticalArc(sink, upper, {-1, 0, 5}, {0, 0, 5}, {1, 0, 5}, false, 2);
        ASSERT_GT(sink.points.size(), 8u);
        EXPECT_EQ(sink.points.front(), (Cxyz<double>{-1, 0, 5}));
        EXPECT_EQ(sink.points.back(), (Cxyz<double>{1, 0, 5}));
        for (const Cxyz<double>& p : sink.points) {
            EXPECT_NEAR(std::hypot(p.x, p.z - 5), 1, 1e-9);
            EXPECT_NEAR(p.y, 0, 1e-12);
            EXPECT_GE((p.z - 5) * (upper ? 1 : -1), -1e-12);
        }
    }
}

TEST(PolylineSink, ArcWithoutRadiusIsItsChord)
{
    SPoints sink;
    PolylineSink::AddHelix(sink, false, {0, 0, 0}, {0, 0, 0}, {0, 0, 3}, false, 1);
    EXPECT_EQ(sink.points, (std::vector<Cxyz<double>>{{0, 0, 0}, {0, 0, 3}}));
}
