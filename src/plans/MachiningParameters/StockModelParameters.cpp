#include "plans/MachiningParameters/StockModelParameters.h"

#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

constexpr const char* kRotationCheck = "DDV_MinMaxReal(%1, -360, 360)";

SParameterRow RotationRow(std::int32_t id, const char* help)
{
    return {id,
            MachType::Real,
            kUnitAngle,
            MakeInheritedText("EvaluateA(", ParamCall(ConstraintBoundaries), id),
            kRotationCheck,
            "true",
            help};
}

CString StockExtentCorner(int corner)
{
    return "GetZPosition(GetSinglet(GetStockModelExtent(" + ParamCall(MachiningPassesIn) + ", " +
           ParamCall(ToolARotation) + ", " + ParamCall(ToolBRotation) + ", " +
           ParamCall(ToolCRotation) + "), " + FormatInt(corner) + "))";
}

SParameterRow DistanceRow(std::int32_t id, double value, const CString& help)
{
    return {id, MachType::Real, kUnitDistance, RealText(value), AboveZero(), "true", help};
}

void DeclareMeshRows(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    const SParameterRow rows[] = {
        {PosContactOnly, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether passes are made only where the cutter touches the surfaces."},
        DistanceRow(StockModelHorizontalStep, 0.005, help),
        DistanceRow(StockModelVerticalStep, 2,
                    "The height difference along an edge of the mesh above which the edge is "
                    "subdivided, unless they are closer than the Min edge subdivision. This "
                    "detects steep areas."),
        DistanceRow(StockModelVerticalShaftStep, 0.4,
                    "The difference of the depth cut by the shaft along an edge of the mesh above "
                    "which the edge is subdivided, unless they are closer than the Min edge "
                    "subdivision. This detects vertical walls."),
        DistanceRow(StockModelDrawBlockSize, 20,
                    "The model is drawn in square blocks of this side in XY. This is so that when "
                    "the model is zoomed, only those blocks which intersect the screen space are "
                    "drawn."),
        // An angle under the distance check against 0, which tests only its
        // sign; stored plans hold this pairing.
        {StockModelMaxNormalChange, MachType::Real, kUnitAngle, RealText(30), AboveZero(), "true",
         "The change of normal along an edge of the mesh above which the edge is subdivided, "
         "unless they are closer than the Min edge subdivision. This detects cusps between "
         "passes."},
    };
    DeclareParameterRows(plan, rows);
}

void Declare2DRows(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    const SParameterRow rows[] = {
        DistanceRow(StockModelMinZStep, 0.1, help),
        {StockModelMaxZStep, MachType::Real, kUnitDistance, RealText(1.4),
         "DDV_MinDistance(%1, " + ParamCall(StockModelMinZStep) + ")", "true", help},
        {ThinCurveTolerance, MachType::Real, kUnitDistance,
         "GetMaxInputReal(GetCollectionMembers(GetPlanOutputByIndex(" +
             ParamCall(MachiningPassesIn) + ", 0)), " + FormatInt(ThinCurveTolerance) + ", 0.002)",
         "DDV_MinDistance(%1, 0)", "true",
         "The chordal deviation below which points are discarded: the largest tolerance among "
         "the input toolpaths, 0.002 when none has one."},
        DistanceRow(ThinSegmentLengthMin, 0.0005,
                    "A segment shorter than this loses one of its end nodes."),
        {ThinAngleTolerance, MachType::Real, kUnitAngle, RealText(45), "DDV_MinMaxReal(%1, 0, 180)",
         "true", "The largest change of direction at a removed node, so that corners are kept."},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void DeclareStockModelParameters(CPlanBase& plan, std::int32_t kind)
{
    const SParameterRow rows[] = {
        RotationRow(ToolARotation, "The tool rotation around X, of the constraint boundaries."),
        RotationRow(ToolBRotation, "The tool rotation around Y, of the constraint boundaries."),
        RotationRow(ToolCRotation, "The tool rotation around Z, of the constraint boundaries."),
        {PosZLo, MachType::Real, kUnitDistance, StockExtentCorner(0),
         MakeDistanceValidationParameter(kMaxDistance, PosZHi), "true",
         "The low Z of the calculation: the bottom of the stock of the input passes."},
        {PosZHi, MachType::Real, kUnitDistance, StockExtentCorner(1),
         MakeDistanceValidationParameter(kMinDistance, PosZLo), "true",
         "The high Z of the calculation: the top of the stock of the input passes."},
        DistanceRow(ToolpathInterpolationArcTolerance, 0.001, UndocumentedHelp()),
        DistanceRow(MachWeaveResolution, 1,
                    "Resolution of scanning.  This is normally relative to the size of the "
                    "cutter."),
        {MachBoundaryArcTolerance, MachType::Real, kUnitDistance, RealText(-1), kOffOrPositive,
         "true", "The tolerance for linearising the arcs of boundaries; -1 is accepted."},
        {Tolerance, MachType::Real, kUnitDistance, RealText(0.02), "DDV_MinDistance(%1, 0)", "true",
         "The surface tolerance."},
        DistanceRow(SurfaceBoxWidth, 0.2, "The cell width of the box set over the surfaces."),
    };
    DeclareParameterRows(plan, rows);
    if (kind == kKindStockModel)
        DeclareMeshRows(plan);
    else
        Declare2DRows(plan);
}
