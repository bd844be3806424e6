/*
 * Stores small hand-made passes as whole-pass frags in a test database and compares the record of
 * the first segment with geometry worked out on paper. FirstSegment carries a pass through frag,
 * evaluator, iterator and builder, and picks the rotated builder when a quaternion is given. A
 * line lists its two end points; an arc or helix lists start, centre and end, with the arc flag in
 * the middle code.
 */
#include "Machining/Toolpath/ToolpathSegment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Core/EntityTypeNumbers.h"
#include "Core/MathConstants.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Display/EvaToolpathFrag.h"
#include "Machining/Toolpath/FragIterator.h"
#include "Support/TestToolpaths.h"

namespace {

// The record of the first segment of a whole-pass frag, walked in the frag's
// direction.
ToolpathSegment FirstSegment(CEntityDatabase& database, const STestPass& pass, bool reversed,
                             const Quaternion* rotation = nullptr)
{
    const CEntityKey frag = CreateTestFrag(database, pass, kTypeTessToolpathMill, reversed);
    const EvaToolpathFrag evaluator(database, frag, IdentityOrientation(), 0);
    CFragIterator walk(evaluator, false);
    ToolpathSegment segment;
    if (rotation)
        MakeRotatedToolpathSegment(segment, walk, *rotation);
    else
        MakeToolpathSegment(segment, walk);
    return segment;
}

const STestPass kLine{{{0, 0, 0}, {3, 4, 0}}, {0, 1}, {}, {}};
const STestPass kClockwiseHalfCircle{
    {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, {0, kClockwiseArc | 1, 2}, {}, {}};
// A quarter turn at radius 2 is 2 * Pi / 2 = Pi long, the same as the half circle of radius 1
// above.
const STestPass kVerticalQuarter{
    {{2, 0, 0}, {0, 0, 0}, {0, 0, 2}}, {0, kUpperVerticalArc | 1, 2}, {}, {}};
}  // namespace

TEST(ToolpathSegment, LineRecordHasNoArcData)
{
    CEntityDatabase database;
    const ToolpathSegment line = FirstSegment(database, kLine, false);
    EXPECT_EQ(line.kind, kSegmentLine);
    EXPECT_EQ(line.start, (Cxyz<double>{0, 0, 0}));
    EXPECT_EQ(line.end, (Cxyz<double>{3, 4, 0}));
    // The arc getters still answer for a line, with a zero centre, zero radius and +Z axis, so it
    // is the kind that tells a line from an arc.
    EXPECT_EQ(GetSegmentCentrePoint(line), (Cxyz<double>{0, 0, 0}));
    EXPECT_EQ(GetSegmentRadius(line), 0);
    EXPECT_EQ(GetSegmentArcAxis(line), (Cxyz<double>{0, 0, 1}));
    EXPECT_EQ(GetSegmentMoveClass(line), 2);
    EXPECT_EQ(GetSegmentToolpathType(line), kTypeTestToolpath);
    EXPECT_EQ(GetSegmentValue(line), 1.0);  // no feed factor in the codes
    EXPECT_DOUBLE_EQ(GetToolpathSegmentLength(line), 5);
}

TEST(ToolpathSegment, ArcAxisFollowsTurningSenseAndPlane)
{
    struct Case
    {
        const char* name;
        STestPass pass;
        bool reversed;
        Cxyz<double> arcAxis;
        double length;
    };
    // The axes follow the right-hand rule: clockwise in XY gives -Z, and a turn from +X to +Z
    // gives X cross Z = -Y. Walking backwards swaps the ends and so flips the axis, while the
    // length stays.
    const Case cases[] = {
        {"clockwise horizontal arc", kClockwiseHalfCircle, false, {0, 0, -1}, Pi},
        {"clockwise horizontal arc walked backwards", kClockwiseHalfCircle, true, {0, 0, 1}, Pi},
        {"vertical arc in the XZ plane", kVerticalQuarter, false, {0, -1, 0}, Pi},
        {"vertical arc walked backwards", kVerticalQuarter, true, {0, 1, 0}, Pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityDatabase database;
        const ToolpathSegment arc = FirstSegment(database, c.pass, c.reversed);
        EXPECT_EQ(GetSegmentArcAxis(arc), c.arcAxis);
        EXPECT_EQ(GetSegmentCentrePoint(arc), (Cxyz<double>{0, 0, 0}));
        EXPECT_GT(GetSegmentRadius(arc), 0);
        EXPECT_NEAR(GetToolpathSegmentLength(arc), c.length, 1e-9);
    }
}

TEST(ToolpathSegment, HelixLengthCountsTheRiseAsTheFragMeasuresDo)
{
    CEntityDatabase database;
    const STestPass helix{
        {{2, 0, 0}, {0, 0, 0}, {-2, 0, 1}}, {0, kAnticlockwiseArc | 1, 2}, {}, {}};
    const ToolpathSegment segment = FirstSegment(database, helix, false);
    EXPECT_EQ(segment.kind, kSegmentHelix);
    // Half a turn at radius 2 covers 2 * Pi in the plane and the end lies 1 higher, so the
    // unrolled helix is the hypotenuse sqrt((2 * Pi)^2 + 1), about 6.36.
    EXPECT_NEAR(GetToolpathSegmentLength(segment), std::sqrt(4 * Pi * Pi + 1), 1e-9);
    // The frag walked over the same helix measures the same.
    const CEntityKey frag = CreateTestFrag(database, helix, kTypeTestToolpath);
    const EvaluatorHolder<EvaToolpathFrag> evaluator(database, frag, IdentityOrientation(), 0);
    EXPECT_NEAR(evaluator->GetFragLength(), GetToolpathSegmentLength(segment), 1e-9);
}

TEST(ToolpathSegment, AxesBelongToGridPositionsWhateverTheDirection)
{
    CEntityDatabase database;
    const STestPass tilted{{{0, 0, 0}, {1, 0, 0}}, {0, 1}, {{0, 0, 1}, {1, 0, 0}}, {}};
    const ToolpathSegment forwards = FirstSegment(database, tilted, false);
    const ToolpathSegment backwards = FirstSegment(database, tilted, true);
    EXPECT_EQ(forwards.startAxis, (Cxyz<double>{0, 0, 1}));
    EXPECT_EQ(GetSegmentEndAxis(forwards), (Cxyz<double>{1, 0, 0}));
    // Reversal swaps the points but not the axes: the walk starts at grid position 1, (1, 0, 0),
    // yet startAxis is still the axis stored for position 0.
    EXPECT_EQ(backwards.start, (Cxyz<double>{1, 0, 0}));
    EXPECT_EQ(backwards.startAxis, (Cxyz<double>{0, 0, 1}));
    EXPECT_EQ(GetSegmentEndAxis(backwards), (Cxyz<double>{1, 0, 0}));
}

TEST(ToolpathSegment, RotatedBuilderTurnsPointsCentreAndAxes)
{
    CEntityDatabase database;
    // The scalar part comes last, so this quaternion turns nothing and the record can be compared
    // exactly with the plain one.
    const Quaternion identity{0, 0, 0, 1};
    const ToolpathSegment plain = FirstSegment(database, kClockwiseHalfCircle, false);
    const ToolpathSegment same = FirstSegment(database, kClockwiseHalfCircle, false, &identity);
    EXPECT_EQ(same.start, plain.start);
    EXPECT_EQ(same.end, plain.end);
    EXPECT_EQ(same.arcAxis, plain.arcAxis);
    EXPECT_EQ(same.startAxis, plain.startAxis);

    // A half turn about X: the clockwise arc's axis points up afterwards.
    const Quaternion halfTurn{1, 0, 0, 0};
    const ToolpathSegment turned = FirstSegment(database, kClockwiseHalfCircle, false, &halfTurn);
    EXPECT_NEAR(turned.arcAxis.z, 1, 1e-12);
    // The pass gives no axes, so the tool axis is +Z before the turn and -Z after it. The start
    // (1, 0, 0) lies on the axis of rotation and stays put.
    EXPECT_NEAR(turned.startAxis.z, -1, 1e-12);
    EXPECT_NEAR(turned.start.x, 1, 1e-12);
    EXPECT_NEAR(GetToolpathSegmentLength(turned), Pi, 1e-9);
}
