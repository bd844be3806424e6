#include "Geometry/OffsetProfileBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Core/MathConstants.h"
#include "Database/DatabaseFactory.h"
#include "Support/FailureText.h"
#include "Support/LogCapture.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
constexpr Quaternion kIdentity{0, 0, 0, 1};

// A polyline curve through the points, in run form.
std::unique_ptr<CTessSimpleCurve> MakeCurve(const std::vector<std::pair<double, double>>& points)
{
    auto curve = std::make_unique<CTessSimpleCurve>();
    curve->grid = std::make_unique<GridC>();
    for (const auto& [x, y] : points)
        curve->points.AppendPoint({static_cast<float>(x), static_cast<float>(y), 0});
    curve->grid->count = points.size();
    return curve;
}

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
    if (!builder.BuildFromCurve(curve, 0, distance, false, kIdentity))
        return loops;
    COffsetSpanList& offset = builder.AddList();
    offset.CopyProfile(*builder.sourceList);
    offset.OffsetAll(distance);
    if (std::abs(distance) > 1e-6)
        offset.JoinAllNeighbours();
    offset.ResolveProfile();
    builder.CollectLoops();
    for (COffsetSpan* first : builder.loops) {
        std::vector<SLoopSpan> loop;
        first->state = 6;
        for (COffsetSpan* s = first; s;) {
            SLoopSpan item{s->kind, 0, 0};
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
    const Case cases[] = {{"ends 0.1 from its start", 0.1, true}, {"ends 2 from its start", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCapturedLogDatabase log;
        CScopedThreadDatabase scope(&log.database);
        const auto curve = MakeCurve({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, c.gap}});
        COffsetProfileBuilder builder;
        ASSERT_TRUE(builder.BuildFromCurve(*curve, 0, 1, false, kIdentity));
        COffsetSpan* first = builder.sourceList->firstSpan;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Predecessor() != nullptr, c.closed);
        const auto texts = log.window.Texts();
        if (c.closed) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts[0].find("Cusp height when closing curve is outside tolerance"), std::string::npos)
                << texts[0];
            EXPECT_EQ(builder.sourceList->spans.size(), 4u);
        } else {
            EXPECT_TRUE(texts.empty());
            EXPECT_EQ(builder.sourceList->spans.size(), 4u);
        }
    }
}

TEST(COffsetProfileBuilder, ShortCurveIsNotOffset)
{
    const auto curve = MakeCurve({{0, 0}});
    COffsetProfileBuilder builder;
    EXPECT_FALSE(builder.BuildFromCurve(*curve, 0, 1, false, kIdentity));
    EXPECT_EQ(builder.sourceList, nullptr);
}

TEST(COffsetProfileBuilder, CodeBeyondThePointsIsBadInput)
{
    auto curve = MakeCurve({{0, 0}, {1, 0}});
    curve->grid->count = 3;
    COffsetProfileBuilder builder;
    EXPECT_EQ(FailureText([&] { builder.BuildFromCurve(*curve, 0, 1, false, kIdentity); }),
              "Bad input data. [exception thrown from Geometry\\OffsetProfileBuilder, line 141.]");
}
