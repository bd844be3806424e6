/*
 * Runs small outlines through CopyProfile, OffsetAll and JoinAllNeighbours and checks the spans
 * and links that result. The calls depend on that order: the copy supplies spans twinned with the
 * source, the offset moves them, and the join then bridges, trims or snaps neighbouring ends. A
 * positive distance moves a line to its left, so it shrinks a counterclockwise outline, while a
 * negative one grows it. Source lists outlive their copies here because the copies point back into
 * them.
 */
#include "Geometry/OffsetSpanList.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/MathConstants.h"
#include "Support/OffsetSpans.h"

namespace {
constexpr double kTol = 1e-9;

// Walks the chain from a span, at most one turn round.
std::vector<COffsetSpan*> Chain(COffsetSpan* first)
{
    std::vector<COffsetSpan*> chain;
    // The cap of 100 ends the walk if the links run into a ring that never returns to the first
    // span. A null first gives an empty chain.
    for (COffsetSpan* s = first; s && chain.size() < 100; s = s->Successor()) {
        chain.push_back(s);
        if (s->Successor() == first)
            break;
    }
    return chain;
}

// The corners run counterclockwise, so distance 1 gives the square from (1, 1) to (9, 9), and -1
// puts the lines one unit outside the source.
struct SSquareOffset
{
    explicit SSquareOffset(double distance)
    {
        AddClosedPolygon(source, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        offset.CopyProfile(source);
        offset.OffsetAll(distance);
        offset.JoinAllNeighbours();
    }
    // Declared before offset so that it is destroyed after it: offset keeps pointers to this list
    // and to its spans.
    COffsetSpanList source;
    COffsetSpanList offset;
};
}  // namespace

TEST(COffsetSpanList, CopyProfileLinksTwinsAndCloses)
{
    COffsetSpanList source;
    AddClosedPolygon(source, {{0, 0}, {10, 0}, {10, 10}});
    COffsetSpanList copy;
    copy.CopyProfile(source);
    ASSERT_EQ(copy.spans.size(), 3u);
    EXPECT_EQ(copy.source, &source);
    for (const OffsetSpanPtr& s : copy.spans) {
        ASSERT_NE(s->twin, nullptr);
        EXPECT_EQ(s->twin->twin, s.get());
        EXPECT_EQ(s->ownerList, &copy);
    }
    EXPECT_EQ(Chain(copy.spans.front().get()).size(), 3u);
    // Together with the count above this shows that the ring is closed: the last span in the list
    // leads back into the first.
    EXPECT_EQ(copy.spans.front()->Predecessor(), copy.spans.back().get());
}

TEST(COffsetSpanList, CopyProfileOfAnOpenChainStartsAtItsFirstSpan)
{
    COffsetSpanList source;
    // Made in the order second, first: the list holds the later span first.
    OffsetPointPtr joint = MakePoint(10, 0);
    // Taken before the move below empties joint, because the link still needs the record's
    // address.
    OffsetPoint* secondStart = joint.get();
    COffsetSpan* second = source.AddLine(std::move(joint), MakePoint(10, 10));
    COffsetSpan* first = source.AddLine(MakePoint(0, 0), MakePoint(10, 0));
    // Two separate records lie at (10, 0). Equal coordinates do not connect them; this link is
    // what makes second the successor of first.
    LinkPoints(first->end.get(), secondStart);
    ASSERT_EQ(source.spans.front().get(), second);
    COffsetSpanList copy;
    copy.CopyProfile(source);
    ASSERT_EQ(copy.spans.size(), 2u);
    // The copy begins at the span without a predecessor, although the source holds it last.
    EXPECT_EQ(copy.spans.front()->twin, first);
    EXPECT_EQ(copy.spans.front()->Successor(), copy.spans.back().get());
}

TEST(COffsetSpanList, OutwardSquareGetsQuarterArcsAboutItsCorners)
{
    SSquareOffset square(-1);
    // Four offset lines plus one arc bridging the gap at each of the four corners.
    ASSERT_EQ(square.offset.spans.size(), 8u);
    const std::vector<COffsetSpan*> chain = Chain(square.offset.spans.front().get());
    ASSERT_EQ(chain.size(), 8u);
    EXPECT_EQ(chain.back()->Successor(), chain.front());
    int arcs = 0;
    for (COffsetSpan* s : chain) {
        EXPECT_EQ(s->state, 1);
        if (s->kind != COffsetSpan::kArc)
            continue;
        ++arcs;
        const auto* arc = static_cast<COffsetArc*>(s);
        EXPECT_NEAR(arc->radius, 1, kTol);
        // The outline turns by a quarter at each corner, and the arc turns by the same angle as
        // the outline it follows.
        EXPECT_NEAR(arc->GetParameterSpan(), HalfPi, 1e-9);
        EXPECT_TRUE(arc->counterclockwise);
        const double cx = arc->centre->x;
        const double cy = arc->centre->y;
        EXPECT_TRUE((cx == 0 || cx == 10) && (cy == 0 || cy == 10)) << cx << " " << cy;
        EXPECT_NEAR(std::hypot(arc->start->x - cx, arc->start->y - cy), 1, kTol);
        EXPECT_NEAR(std::hypot(arc->end->x - cx, arc->end->y - cy), 1, kTol);
    }
    EXPECT_EQ(arcs, 4);
}

TEST(COffsetSpanList, InwardSquareIsTrimmedAtItsCorners)
{
    SSquareOffset square(1);
    ASSERT_EQ(square.offset.spans.size(), 4u);
    for (const OffsetSpanPtr& s : square.offset.spans) {
        EXPECT_EQ(s->kind, COffsetSpan::kLine);
        for (const OffsetPoint* p : {s->start.get(), s->end.get()}) {
            // Neighbouring lines cross before their ends, so each is cut back by 1 at both ends:
            // 10 - 1 - 1 leaves the length of 8 checked below.
            EXPECT_TRUE(std::abs(p->x - 1) < kTol || std::abs(p->x - 9) < kTol) << p->x;
            EXPECT_TRUE(std::abs(p->y - 1) < kTol || std::abs(p->y - 9) < kTol) << p->y;
        }
        EXPECT_NEAR(s->GetLength(), 8, kTol);
        EXPECT_NE(s->Successor(), nullptr);
    }
}

TEST(COffsetSpanList, CollinearNeighboursAreSnapped)
{
    COffsetSpanList source;
    AddClosedPolygon(source, {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    COffsetSpanList offset;
    offset.CopyProfile(source);
    offset.OffsetAll(1);
    offset.JoinAllNeighbours();
    // The first two spans lie on one line, so their offset ends still meet at (5, 1) and no span
    // is added there.
    EXPECT_EQ(offset.spans.size(), 5u);
    const COffsetSpan* second = std::next(offset.spans.begin())->get();
    EXPECT_EQ(second->state, 0);  // snapped, not joined
    EXPECT_NEAR(second->start->x, 5, kTol);
    EXPECT_EQ(second->Predecessor(), offset.spans.front().get());
}

TEST(COffsetSpanList, BridgeBeyondAHalfTurnIsRefused)
{
    // Hairpins out along the x axis and back, offset outwards round the tip:
    // coming back a little above, the bridge turns just short of a half
    // turn; a little below, just beyond it.
    for (const double backY : {0.001, -0.001}) {
        // The way back rises or falls by 0.001 over 10 units, so the turn at the tip differs from
        // a half turn by about 0.0001 radians, well clear of the 1e-6 margin used below.
        SCOPED_TRACE(backY);
        COffsetSpanList source;
        OffsetPointPtr tip = MakePoint(10, 0);
        OffsetPoint* tipStart = tip.get();
        COffsetSpan* out = source.AddLine(MakePoint(0, 0), MakePoint(10, 0));
        source.AddLine(std::move(tip), MakePoint(0, backY));
        LinkPoints(out->end.get(), tipStart);
        COffsetSpanList offset;
        offset.CopyProfile(source);
        offset.OffsetAll(-1);
        offset.JoinAllNeighbours();
        const COffsetSpan* a = offset.spans.front().get();
        const COffsetSpan* b = std::next(offset.spans.begin())->get();
        if (backY > 0) {
            ASSERT_EQ(offset.spans.size(), 3u);
            EXPECT_LE(offset.spans.back()->GetParameterSpan(), Pi + 1e-6);
            EXPECT_FALSE(a->end->broken);
        } else {
            // A refused bridge adds no span; both facing ends are marked broken and the link
            // between them is gone, so the chain stops at a.
            EXPECT_EQ(offset.spans.size(), 2u);
            EXPECT_TRUE(a->end->broken);
            EXPECT_TRUE(b->start->broken);
            EXPECT_EQ(a->Successor(), nullptr);
        }
    }
}
