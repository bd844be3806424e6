/*
 * Declares the parameters of stock model plans: first the tool rotations, the Z range and the
 * scanning and tolerance settings common to both forms, then the mesh or the 2D settings, chosen
 * by kind. The rotations default to those of the constraint boundaries, and the Z range is worked
 * out from the input passes under these rotations. A change in the boundaries can therefore reach
 * PosZLo and PosZHi by way of the rotations. Many of the remaining defaults are constants.
 */
#include "plans/MachiningParameters/StockModelParameters.h"

#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

constexpr const char* kRotationCheck = "DDV_MinMaxReal(%1, -360, 360)";

constexpr const char* kContactOnlyHelp =
    "contact point only also applies to the cutter shaft being non-contact, and the drop cutter "
    "ignoring it.  When this option is ticked, passes will only be created where the cutter is in "
    "contact with your surfaces. The examples below show the result of Waterline Passes with and "
    "without \"Contact Areas Only\".<br/>Without \"Contact Areas Only\" - the outer edge of the "
    "base surface is machined as well as the central upstand.<br/>With \"Contact Areas Only\" "
    "option active, machining is limited to the actual surfaces of your geometry.";

CString StockExtentCorner(int corner)
{
    // Index 0 serves PosZLo and index 1 serves PosZHi. The extent is requested with this plan's
    // own three rotation parameters, so editing a rotation can move both default heights.
    return "GetZPosition(GetSinglet(GetStockModelExtent(" + ParamCall(MachiningPassesIn) + ", " +
           ParamCall(ToolARotation) + ", " + ParamCall(ToolBRotation) + ", " +
           ParamCall(ToolCRotation) + "), " + FormatInt(corner) + "))";
}

SParameterRow DistanceRow(std::int32_t id, double value, const CString& help)
{
    // Suits constant defaults that must be above 0. A row that admits 0, or gives -1 a meaning,
    // has to be written out with its own check, as Tolerance and MachBoundaryArcTolerance are.
    return {id, MachType::Real, kUnitDistance, RealText(value), AboveZero(), "true", help};
}

void DeclareMeshRows(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    // By their help texts, vertical step, shaft step and normal change are separate reasons to
    // split the same edge, so exceeding one is enough. Points 1.5 apart in height stay within the
    // limit of 2, but normals 35 degrees apart exceed 30 and the edge is split, unless the points
    // are already closer than the minimum edge subdivision.
    const SParameterRow rows[] = {
        {PosContactOnly, MachType::Bool, kUnitPlain, "false", "true", "true", kContactOnlyHelp},
        DistanceRow(StockModelHorizontalStep, 0.005, help),
        DistanceRow(StockModelVerticalStep, 2,
                    "If two adjacent points on an edge within the stock model differ in height by "
                    "more than this value, that edge is further subdivided, unless they are "
                    "closer than the Min edge subdivision.<br/>This detects steep areas."),
        DistanceRow(StockModelVerticalShaftStep, 0.4,
                    "If the depth cut by the shaft (rather than the tip) at two adjacent points "
                    "on an edge within the stock model differ by more than this value, that edge "
                    "is further subdivided, unless they are closer than the Min edge "
                    "subdivision.<br/>This detects vertical walls: places where the actual shaft "
                    "would have cut the metal."),
        DistanceRow(StockModelDrawBlockSize, 20, kDrawBlockSizeHelp),
        // An angle under the distance check against 0, which tests only its
        // sign; stored plans hold this pairing.
        {StockModelMaxNormalChange, MachType::Real, kUnitAngle, RealText(30), AboveZero(), "true",
         "If the surface normal at two adjacent points on an edge within the stock model differ "
         "by more than this angle, that edge is further subdivided, unless they are closer than "
         "Min edge subdivision.<br/>This detects the cusps between adjacent cutter passes."},
    };
    DeclareParameterRows(plan, rows);
}

void Declare2DRows(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    // The larger Z step is checked against the smaller: 1.4 passes with 0.1, but raising
    // StockModelMinZStep to 2 makes 1.4 fail. ThinCurveTolerance looks to the input passes for its
    // default instead of holding a constant here. It may be 0, while ThinSegmentLengthMin must be
    // above 0.
    const SParameterRow rows[] = {
        DistanceRow(StockModelMinZStep, 0.1, help),
        {StockModelMaxZStep, MachType::Real, kUnitDistance, RealText(1.4),
         "DDV_MinDistance(%1, " + ParamCall(StockModelMinZStep) + ")", "true", help},
        {ThinCurveTolerance, MachType::Real, kUnitDistance,
         "GetMaxInputReal(GetCollectionMembers(GetPlanOutputByIndex(" +
             ParamCall(MachiningPassesIn) + ", 0)), " + FormatInt(ThinCurveTolerance) + ", 0.002)",
         "DDV_MinDistance(%1, 0)", "true",
         "Points which deviate by less than this amount (the chordal deviation) from the "
         "straight line between the adjacent points are discarded."},
        DistanceRow(ThinSegmentLengthMin, 0.0005,
                    "If a segment between two nodes is shorter than this value, then one of its "
                    "end nodes will be removed."),
        {ThinAngleTolerance, MachType::Real, kUnitAngle, RealText(45), "DDV_MinMaxReal(%1, 0, 180)",
         "true",
         "Limit of angular change from the straight line at the nodes that are removed. This "
         "preserves the position of corners in the curve when they would otherwise be lost to "
         "the curve tolerance."},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

// One id serves both as the parameter declared here and as the one read from the boundaries.
// EvaluateA goes with the angle unit, where distances are read with EvaluateR. The function lies
// outside the unnamed namespace, so other source files can link to it.
SParameterRow StockRotationRow(std::int32_t id, const char* help)
{
    return {id,
            MachType::Real,
            kUnitAngle,
            MakeInheritedText("EvaluateA(", ParamCall(ConstraintBoundaries), id),
            kRotationCheck,
            "true",
            help};
}

void DeclareStockModelParameters(CPlanBase& plan, std::int32_t kind)
{
    // The two heights are checked against each other, and equal heights pass: with a range of 0 to
    // 10, a low of 20 fails until the high is raised as well. MachBoundaryArcTolerance starts at
    // -1, which AboveZero would refuse, hence its own check. Tolerance may be 0, unlike the
    // DistanceRow settings.
    const SParameterRow rows[] = {
        StockRotationRow(ToolARotation,
                         "The A rotation (rotation around X) of the tool being machined "
                         "with.  This would be inherited from the boundaries."),
        StockRotationRow(ToolBRotation,
                         "The B rotation (rotation around Y) of the tool being machined "
                         "with.  This would be inherited from the boundaries."),
        StockRotationRow(ToolCRotation,
                         "The C rotation (rotation around Z) of the tool being machined "
                         "with.  This would be inherited from the boundaries."),
        {PosZLo, MachType::Real, kUnitDistance, StockExtentCorner(0),
         MakeDistanceValidationParameter(kMaxDistance, PosZHi), "true",
         "The low z height of the calculation being performed."},
        {PosZHi, MachType::Real, kUnitDistance, StockExtentCorner(1),
         MakeDistanceValidationParameter(kMinDistance, PosZLo), "true",
         "The high z height of the calculation being performed."},
        DistanceRow(ToolpathInterpolationArcTolerance, 0.001, UndocumentedHelp()),
        DistanceRow(MachWeaveResolution, 1,
                    "Resolution of scanning.  This is normally relative to the size of the "
                    "cutter."),
        {MachBoundaryArcTolerance, MachType::Real, kUnitDistance, RealText(-1), kOffOrPositive,
         "true",
         "This parameter defines the boundary, whether the tbsBound arcs should be linearized.  "
         "Only applied in const stepover from 2D boundaries, though maybe it should be 3D "
         "boundaries.  One of the measurerad functions can't do arcs at the moment.  It is also "
         "required for machine along curve which can produce helix in the toolpath."},
        {Tolerance, MachType::Real, kUnitDistance, RealText(0.02), "DDV_MinDistance(%1, 0)", "true",
         "Machining plans - Surface tolerance information.  copy over the surface tolerance so as "
         "to give a warning in rest areas and to base the quadric smoothing tolerance."},
        DistanceRow(SurfaceBoxWidth, 0.2, kSurfaceBoxWidthHelp),
    };
    DeclareParameterRows(plan, rows);
    // A kind other than kTypeStockModelPlan falls through to the 2D rows, so a further kind that
    // needs the mesh settings has to be added to this test.
    if (kind == kTypeStockModelPlan)
        DeclareMeshRows(plan);
    else
        Declare2DRows(plan);
}
