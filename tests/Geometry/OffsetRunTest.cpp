#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/ValueList.h"
#include "Geometry/OffsetSpanList.h"
#include "Support/OffsetSpans.h"

namespace {
constexpr double kTol = 1e-9;

struct SOffsetRun
{
    SOffsetRun(const std::vector<std::pair<double, double>>& corners, double distance)
    {
        AddClosedPolygon(source, corners);
        offset.CopyProfile(source);
        offset.OffsetAll(distance);
        offset.JoinAllNeighbours();
    }
    std::vector<const COffsetSpan*> Kept() const
    {
        std::vector<const COffsetSpan*> kept;
        for (const OffsetSpanPtr& s : offset.spans)
            if (s->state == 5)
                kept.push_back(s.get());
        return kept;
    }
    COffsetSpanList source;
    COffsetSpanList offset;
};
}  // namespace

TEST(COffsetSpanList, ResolveKeepsBothSquareOffsets)
{
    for (const double d : {-1.0, 1.0}) {
        SCOPED_TRACE(d);
        SOffsetRun run({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, d);
        EXPECT_TRUE(run.offset.ResolveProfile());
        EXPECT_EQ(run.Kept().size(), d < 0 ? 8u : 4u);
        StringList messages;
        EXPECT_FALSE(run.offset.ReportGouges(messages));
    }
}

TEST(COffsetSpanList, ResolveOfAnEmptyListIsFalse)
{
    COffsetSpanList list;
    EXPECT_FALSE(list.ResolveProfile());
    EXPECT_TRUE(list.spans.empty());
}

TEST(COffsetSpanList, PinchedSlotLosesItsNarrowPart)
{
    // A 20 x 10 room with a 1-wide slot out of its right side. Offset inwards
    // by 1 the slot closes up; the room's 18 x 8 loop stays, except at the
    // slot's mouth, where it bulges round the two mouth corners in arcs of
    // radius 1 that meet at (20 - sqrt(0.75), 5).
    SOffsetRun run({{0, 0}, {20, 0}, {20, 4.5}, {30, 4.5}, {30, 5.5}, {20, 5.5}, {20, 10}, {0, 10}},
                   1);
    run.offset.ResolveProfile();
    const std::vector<const COffsetSpan*> kept = run.Kept();
    ASSERT_FALSE(kept.empty());
    const double tipX = 20 - std::sqrt(0.75);
    bool tipSeen = false;
    for (const COffsetSpan* s : kept)
        for (const OffsetPoint* p : {s->start.get(), s->end.get()}) {
            SCOPED_TRACE(testing::Message() << p->x << ", " << p->y);
            const bool onRoom = (std::abs(p->x - 1) < kTol || std::abs(p->x - 19) < kTol ||
                                 std::abs(p->y - 1) < kTol || std::abs(p->y - 9) < kTol) &&
                                p->x > 1 - kTol && p->x < 19 + kTol && p->y > 1 - kTol &&
                                p->y < 9 + kTol;
            const bool onMouth = std::abs(std::hypot(p->x - 20, p->y - 4.5) - 1) < kTol ||
                                 std::abs(std::hypot(p->x - 20, p->y - 5.5) - 1) < kTol;
            EXPECT_TRUE(onRoom || onMouth);
            EXPECT_LT(p->x, 19.2);  // nothing of the slot
            tipSeen = tipSeen || (std::abs(p->x - tipX) < 1e-9 && std::abs(p->y - 5) < 1e-9);
        }
    EXPECT_TRUE(tipSeen);
    double length = 0;
    for (const COffsetSpan* s : kept)
        length += s->GetLength();
    EXPECT_NEAR(length, 2 * (18 + 8) - 1 + 2 * std::acos(-1.0) / 6, 1e-6);
}

TEST(COffsetSpanList, GougeIsReportedAtTheSpanStart)
{
    // Unresolved, the slot's offset sides run across each other: the top
    // side's offset, from (29, 4.5) leftwards, lies on the bottom side.
    SOffsetRun run({{0, 0}, {20, 0}, {20, 4.5}, {30, 4.5}, {30, 5.5}, {20, 5.5}, {20, 10}, {0, 10}},
                   1);
    StringList messages(true);
    EXPECT_TRUE(run.offset.ReportGouges(messages));
    ASSERT_FALSE(messages.Elements().empty());
    const auto& texts = messages.Elements();
    EXPECT_NE(
        std::find(
            texts.begin(), texts.end(),
            "The toolpath may contain a loop or gouge at (X=29.000000,Y=4.500000,Z=0.000000)"),
        texts.end());
    COffsetSpanList alone;
    AddClosedPolygon(alone, {{0, 0}, {1, 0}, {0, 1}});
    EXPECT_FALSE(alone.ReportGouges(messages));
}
