#include <gtest/gtest.h>

#include "Machining/Fibre/FibreInterval.h"
#include "Machining/Fibre/SpanSideProfileContacts.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/CutterContact.h"

namespace {
TEST(CSpanSideProfileContacts, BlocksTheChordWhereTheSpanSolverCollides)
{
    CCutter flat;
    flat.InitFromRadii(5, 0);
    // A chord along world -Y: along (0, -1), across (1, 0), range [0, 12];
    // the facet blocks [-0.59, 15] of it.
    const SSideProfileFrame frame{{0, 12}, {0, -1}, {1, 0}};
    const Cxyz<double> corners[3] = {{0, -10, 2}, {10, -10, 2}, {10, 10, 2}};
    SContactInterval blocked;
    ASSERT_TRUE(SpanSideProfileContacts().TriangleContact(corners, flat, frame, blocked));
    EXPECT_EQ(blocked.low, 0);
    EXPECT_EQ(blocked.lowContact.code, kNoContactCode);
    EXPECT_EQ(blocked.high, 12);

    // The edge's exit lies inside the range: its contact is there, in world
    // axes (the cutter leaves the edge at x = 10 towards -Y: pseudo-angle 1).
    SContactInterval edge;
    ASSERT_TRUE(SpanSideProfileContacts().EdgeContact({10, -10, 2}, {10, 10, 2}, flat,
                                                      {{-20, 20}, {0, -1}, {1, 0}}, edge));
    EXPECT_FLOAT_EQ(edge.low, 5);
    EXPECT_FLOAT_EQ(edge.high, 15);
    EXPECT_FALSE(IsNoContact(edge.highContact));
    EXPECT_FLOAT_EQ(edge.highContact.direction, 1);

    const Cxyz<double> below[3] = {{0, -10, 0}, {10, -10, -1}, {10, 10, 0}};
    EXPECT_FALSE(SpanSideProfileContacts().TriangleContact(below, flat, frame, blocked));
}
}  // namespace
