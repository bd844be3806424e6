/*
 * Declares the parameters of area detection plans, of theoretical rest areas, contact areas and
 * fillet surfaces, and of pencil fragments. Each group fills a local table of rows and hands it to
 * DeclareParameterRows, which passes the rows to the plan one by one. Defaults and checks are
 * formula texts, so a default that names another parameter through ParamCall follows that
 * parameter instead of holding a number fixed here. The theoretical rest group reads the least
 * material depth that the area detection group declares for the rest kinds, so the two belong
 * together on such a plan.
 */
#include "plans/MachiningParameters/AreaDetectionParameters.h"

#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Both branches of DeclareAreaDetectionParameters use this text, since they declare the same
// parameter with different default factors.
constexpr const char* kSmoothingHelp =
    "A section of negative curvature of the boundary, from a point p1 to a point p2, is removed "
    "only if no point of the unsmoothed curve between p1 and p2 lies further than this distance "
    "away. Smoothing only removes points and never adds any, so every point of the smoothed "
    "boundary is a point of the unsmoothed one. The larger the value, the closer the boundary "
    "comes to its convex hull.";
constexpr const char* kPerturbationHelp =
    "The distance by which the reference cutter is moved off the surface, to avoid problems "
    "from inaccurate contact points.";

// The fillet mesh of theoretical rest areas and of fillet surfaces, which
// differ in their defaults only.
void DeclareFilletMeshRows(CPlanBase& plan, std::int32_t facets, double interiorEpsilon)
{
    // The facet count must be at least 1. The thin tolerance starts at 0.01 for either caller; a
    // caller chooses just the facet count and the interior epsilon.
    const SParameterRow rows[] = {
        {FilletNumberOfFacets, MachType::Int, kUnitPlain, FormatInt(facets), "(%1 >= 1)", "true",
         UndocumentedHelp()},
        {FilletEpsilonInterior, MachType::Real, kUnitDistance, RealText(interiorEpsilon),
         AtLeastZero(), "true", UndocumentedHelp()},
        {FilletThinTol, MachType::Real, kUnitDistance, RealText(0.01), "(%1 >= 0)", "true",
         UndocumentedHelp()},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

void DeclareAreaDetectionParameters(CPlanBase& plan, std::int32_t kind)
{
    const CString stepover = ParamCall(MachConstStepover);
    const CString& help = UndocumentedHelp();
    // Theoretical rest areas count as a rest kind here, and their own group builds three defaults
    // on the RestMinMaterialDepth declared in this branch.
    if (kind == kTypeDetectRestAreasPlan || kind == kTypeDetectTheoreticalRestAreasPlan) {
        // The stepover default is capped at 0.5: a thickened shaft radius of 0.2 gives 0.32, and a
        // radius of 0.3125 or more gives 0.5. Smoothing starts at 0.4 of the stepover, so 0.2 at
        // the cap. The material depth must stay above 0, whereas stepover and smoothing may be 0.
        const SParameterRow rows[] = {
            {RestMinMaterialDepth, MachType::Real, kUnitDistance,
             ParamCall(CutterMagnitude) + " * 0.03", AboveZero(), "true", help},
            {MachConstStepover, MachType::Real, kUnitDistance,
             "min(0.5, " + ParamCall(ThickenedShaftRadius) + " * 1.6)", AtLeastZero(), "true",
             help},
            {SmoothingDivergence, MachType::Real, kUnitDistance, stepover + " * 0.4", AtLeastZero(),
             "true", kSmoothingHelp},
        };
        DeclareParameterRows(plan, rows);
    } else {
        // Outside the rest kinds the stepover starts at 0, which makes the smoothing default 0 as
        // well until a stepover is entered; a stepover of 1 then gives 0.14. This branch declares
        // no RestMinMaterialDepth.
        const SParameterRow rows[] = {
            {MachConstStepover, MachType::Real, kUnitDistance, RealText(0), AtLeastZero(), "true",
             help},
            {SmoothingDivergence, MachType::Real, kUnitDistance, stepover + " * 0.14",
             AtLeastZero(), "true", kSmoothingHelp},
        };
        DeclareParameterRows(plan, rows);
    }
    // These rows suit either branch because both have declared the stepover and the smoothing
    // distance. The vertical stepover follows the horizontal one, which follows the common one.
    // The endpoint tolerance has a floor of 0.005 that keeps its default above 0, as its check
    // demands: with smoothing 0 the inner min gives 0 or less and the result is 0.005; with
    // smoothing 0.2 and a weave resolution of 0.1 it is 0.03.
    const SParameterRow rows[] = {
        {MachConstStepoverHorizontal, MachType::Real, kUnitDistance, stepover,
         "DDV_MinDistance(%1, 0)", "true", help},
        {MachConstStepoverVertical, MachType::Real, kUnitDistance,
         ParamCall(MachConstStepoverHorizontal), "DDV_MinDistance(%1, 0)", "true", help},
        {MachConstNumberOfOffsets, MachType::Int, kUnitPlain, FormatInt(1), "DDV_MinInt(%1, 0)",
         "true", help},
        {MachFibreEndpointTolerance, MachType::Real, kUnitDistance,
         "max(0.005, min(" + ParamCall(SmoothingDivergence) + ", " +
             ParamCall(MachWeaveResolution) + " * 0.3))",
         AboveZero(), "true",
         "The tolerance to which the points on the boundary of the rest area are approximated."},
        {AreaDetectContactNormalChange, MachType::Real, kUnitDistance, RealText(0.3), AboveZero(),
         "true", help},
        {MinDiameter, MachType::Real, kUnitDistance, RealText(1), "DDV_MinDistance(%1, 0)", "true",
         help},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareTheoreticalRestAreaParameters(CPlanBase& plan)
{
    const CString corner = ParamCall(RestReferenceToolCornerRadius);
    const CString diameter = ParamCall(RestReferenceToolCutterDiameter);
    // Three defaults below scale with this depth: at 0.3 the over-offset is 0.45, the offset in Z
    // 0.33 and the fillet threshold 0.09.
    const CString depth = ParamCall(RestMinMaterialDepth);
    const CString& help = UndocumentedHelp();
    // The default corner of 10 and diameter of 20 describe a ball-ended reference cutter. The
    // diameter check refuses less than twice the corner, so a corner of 12 needs a diameter of at
    // least 24. Over-thickness applies only if the reference corner exceeds the tool corner less
    // 1.0: with a tool corner of 10.5 it is min(2.0, 10 * 0.3), that is 2.0, and with 11 it is 0.
    // The slot limit is 1.1 unless the reference diameter is smaller.
    const SParameterRow rows[] = {
        // Above 0, not 0 or more: the pencil pass distance limit divides by it.
        {RestReferenceToolCornerRadius, MachType::Real, kUnitDistance, RealText(10), AboveZero(),
         "true", "reference cutter corner radius"},
        {RestReferenceToolCutterDiameter, MachType::Real, kUnitDistance, RealText(20),
         MakeDistanceValidation(kMinDistance, "2 * " + corner) + " && " + AboveZero(), "true",
         "reference cutter diameter"},
        {RestReferenceToolShaftRadius, MachType::Real, kUnitDistance, diameter + " / 2", "true",
         "true", "reference cutter shaft radius"},
        {RestReferenceToolOverThickness, MachType::Real, kUnitDistance,
         corner + " > (" + ParamCall(ToolCornerRadius) + " - 1.0) ? min(2.0, " +
             ParamCall(RestReferenceToolShaftRadius) + " * 0.3) : 0.0",
         AtLeastZero(), "true", help},
        {RestReferenceToolOverOffset, MachType::Real, kUnitDistance, depth + " * 1.5",
         AtLeastZero(), "true", help},
        {ReferenceOverOffsetInZ, MachType::Real, kUnitDistance, depth + " * 1.1", AtLeastZero(),
         "true", help},
        {FlatSensitivityAngle, MachType::Real, kUnitAngle, RealText(5), kOffOrPositive, "true",
         help},
        {MinContactPointSlotLimit, MachType::Real, kUnitDistance, "min(" + diameter + ", 1.1)",
         kOffOrPositive, "true", help},
        {TheoreticalRestAreaFilletThreshold, MachType::Real, kUnitDistance, depth + " * 0.3",
         AtLeastZero(), "true", help},
    };
    DeclareParameterRows(plan, rows);
    // A finer mesh than that of fillet surfaces: 30 facets instead of 20 and an interior epsilon
    // of 0.01 instead of 0.1.
    DeclareFilletMeshRows(plan, 30, 0.01);
}

void DeclareContactAreaParameters(CPlanBase& plan)
{
    // Serves as the enabling condition of the edge gap, the edge lip and the encroachment switch,
    // which therefore apply to a ball-nosed cutter only.
    const CString ballNosed = ParamCall(ToolIsBallNosed);
    const CString& help = UndocumentedHelp();
    // The lip defaults to the gap, so widening the gap widens the lip until the lip has a value of
    // its own. The contact offset holds 0.04 and stays enabled even while its separate switch is
    // false, which is the switch's default.
    const SParameterRow rows[] = {
        {ConstraintSurfaceThickness, MachType::Real, kUnitDistance, RealText(0.1), AboveZero(),
         "true", help},
        {RestOffSurfacePerturbation, MachType::Real, kUnitDistance, RealText(0.02), AtLeastZero(),
         "true", kPerturbationHelp},
        {ConstraintSurfaceEdgeGap, MachType::Real, kUnitDistance, RealText(0.01), AboveZero(),
         ballNosed, help},
        {ConstraintSurfaceEdgeLip, MachType::Real, kUnitDistance,
         ParamCall(ConstraintSurfaceEdgeGap), AboveZero(), ballNosed, help},
        {ConstraintSurfaceThicknessRaiseFactor, MachType::Real, kUnitPlain, RealText(0.2),
         AtLeastZero(), "true", help},
        {ConstraintSurfaceAllowEncroachment, MachType::Bool, kUnitPlain, "false", "true", ballNosed,
         help},
        {BoundaryOffsetContact, MachType::Real, kUnitDistance, RealText(0.04), AtLeastZero(),
         "true", help},
        {BoundaryOffsetContactEnable, MachType::Bool, kUnitPlain, "false", "true", "true", help},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareFilletSurfaceParameters(CPlanBase& plan)
{
    DeclareFilletMeshRows(plan, 20, 0.1);
}

void DeclarePencilFragmentParameters(CPlanBase& plan)
{
    // Neither default refers to another parameter, so this group does not depend on the others
    // here.
    const SParameterRow rows[] = {
        {PencilOverthickness, MachType::Real, kUnitDistance, RealText(0), AtLeastZero(), "true",
         "A larger resolution in conjunction with PencilCellResolution."},
        {MinFragLength, MachType::Real, kUnitDistance, RealText(0.1), "DDV_MinDistance(%1, 0)",
         "true", UndocumentedHelp()},
    };
    DeclareParameterRows(plan, rows);
}
