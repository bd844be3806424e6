/*
 * Declares the parameters with which Z-level plans weave, offset and smooth their profiles, and
 * those of anti-vibration passes, core roughing and horizontal areas. Each function fills tables
 * of rows whose defaults and checks are expression texts, joined from ParamCall references and
 * numbers, and passes them to DeclareParameterRows. The groups are tied together through those
 * references: the weave's flat radius and resolution feed the stock check and horizontal area
 * rows, and ProfileSmoothing governs the smoothing, undercut and anti-vibration rows. A change to
 * one default can therefore move values in several groups.
 */
#include "plans/MachiningParameters/ZLevelProfileParameters.h"

#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

constexpr const char* kResolutionHelp =
    "Resolution of scanning.  This is normally relative to the size of the cutter.";

// Above 0 and, while smoothing is on, below the minimum offset: a smoothed
// offset must not reach the next one.
CString CoupledSmoothingCheck()
{
    // With smoothing off the second part is 1, so just the lower limit counts. For a minimum
    // offset of 2 with smoothing on, 0.5 passes and 2 itself is refused; with smoothing off, 3
    // passes as well.
    return "DDV_MinDistanceEx(%1, 0) && (" + ParamCall(ProfileSmoothing) +
           " ? DDV_MaxDistanceEx(%1, " + ParamCall(MinOffset) + ") : 1)";
}

// True when the flat part of the cutter is small against the scanning step: with a resolution of
// 0.4 the limit is 0.6. WeaveSubdivision and WeaveResolveAmbiguous both take their default from
// here, so they start out equal.
CString FlatRadiusAgainstResolution()
{
    return "(" + ParamCall(VorProfileFlatRad) + " < 1.5 * " + ParamCall(MachWeaveResolution) + ")";
}

// Split into two tables so that the cutter rows, which other plans can declare by themselves,
// stand between them.
void DeclareWeaveRows(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    const SParameterRow gaps[] = {
        {PassesJoinGaps, MachType::Real, kUnitDistance, RealText(1), "DDV_MinDistance(%1, 0)",
         "true", help},
    };
    DeclareParameterRows(plan, gaps);
    // Declares VorProfileFlatRad and MachWeaveResolution, which the default of WeaveSubdivision
    // compares.
    DeclareWeaveCutterParameters(plan);
    const SParameterRow rows[] = {
        {WeaveSubdivision, MachType::Bool, kUnitPlain, FlatRadiusAgainstResolution(), "true",
         "true", help},
    };
    DeclareParameterRows(plan, rows);
}

// The limits of the Voronoi coding are mostly fixed small distances; the input curve tolerance is
// the one that follows the machining tolerance.
void DeclareVoronoiRows(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    // Each row of this table uses this check, so none of these tolerances can be set to 0.
    const CString ex = AboveZero();
    // The curve tolerance is a third of a quarter of the machining tolerance, with that quarter
    // capped at 0.002 and the result held at 0.0001 or more. A machining tolerance of 0.004 gives
    // 0.001 / 3, about 0.00033; 0.01 meets the cap and gives about 0.00067; 0.001 would give about
    // 0.00008 and is raised to 0.0001.
    const SParameterRow rows[] = {
        {VoronoiInputCurveTolerance, MachType::Real, kUnitDistance,
         "max(0.0001, (min(0.002, 0.25 * " + ParamCall(StepMachTolerance) + ") / 3.0))", ex, "true",
         help},
        {VoronoiInputCurveAngleTolerance, MachType::Real, kUnitAngle, RealText(85), ex, "true",
         help},
        {VoronoiInputCurveMinSegmentLength, MachType::Real, kUnitDistance, RealText(0.001), ex,
         "true", help},
        {VoronoiPerturbationTolerance, MachType::Real, kUnitDistance, RealText(0.002), ex, "true",
         "Coding the profile for offsetting and area clearing almost always succeeds. When it "
         "fails, some nodes are pushed inwards by no more than this distance, which cannot "
         "gouge, so that a result can be computed."},
        {VoronoiParallelVanishingDistanceReciprocal, MachType::Real, kUnitDistance,
         "1.0 / 1000000.0", ex, "true",
         "If two edges have no intersection closer than this distance from the origin, then "
         "they are considered parallel."},
        {VoronoiSmallBisectorLength, MachType::Real, kUnitDistance, RealText(0.00002), ex, "true",
         "If coding the profile has failed but an edge is shorter than this, the edge can be "
         "reoriented to save the coding; if all else fails, the profile is perturbed."},
        {VoronoiSmallBisectorSplit, MachType::Real, kUnitDistance, RealText(0.00002), ex, "true",
         "A bottleneck point, where the offset of the profile breaks into two, that lies within "
         "this distance of a node of the diagram is taken to break on that node."},
        {RadPushUp, MachType::Real, kUnitDistance, RealText(0.002), ex, "true", help},
        {RadPushUpLimit, MachType::Real, kUnitDistance, RealText(0.02), ex, "true", help},
        {RadAvoidBottleneck, MachType::Real, kUnitDistance, RealText(0.00022), ex, "true", help},
        {RadRadialPrecision, MachType::Real, kUnitDistance, RealText(0.0002), ex, "true", help},
        {VoronoiPolyEpsilon, MachType::Real, kUnitDistance, RealText(0.00002), ex, "true", help},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareSmoothingRows(CPlanBase& plan, std::int32_t kind)
{
    const CString& help = UndocumentedHelp();
    const CString ex = AboveZero();
    // Serves as the enabling condition of the five rows after the switch, so they can be edited
    // just while smoothing is on.
    const CString smoothing = ParamCall(ProfileSmoothing);
    // Two defaults scale with the cutter: a diameter of 10 gives a corner tolerance of 0.1 and a
    // largest corner radius of 0.5.
    const CString diameter = ParamCall(ToolCutterDiameterAdjusted);
    // Clearing kinds also hold the corner tolerance below the minimum offset, as their passes are
    // offset from one another; other kinds need just a value above 0. Waterline plans start with
    // smoothing off.
    const SParameterRow rows[] = {
        {ProfileSmoothing, MachType::Bool, kUnitPlain,
         kind == kTypeWaterlinePassesPlan ? "false" : "true", "true", "true",
         "Smoothing rounds the corners of the toolpath, so that the machine keeps a higher feed "
         "rate and the cutter wears less. It is meant for roughing, where large amounts of "
         "material are cleared without exact edges."},
        {ProfileSmoothingCornerTolerance, MachType::Real, kUnitDistance, diameter + " * 0.01",
         IsClearingKind(kind) ? CoupledSmoothingCheck() : ex, smoothing,
         "The largest distance by which the smoothed profile departs from the actual profile. "
         "A low or zero value misses less material."},
        {ProfileSmoothingMinRadius, MachType::Real, kUnitDistance, RealText(0.0001), ex, smoothing,
         help},
        {ProfileSmoothingMaxRadius, MachType::Real, kUnitDistance, diameter + " * 0.05", ex,
         smoothing, "The greatest radius allowed for a smoothed corner."},
        {ProfileSmoothingMinArcChordLength, MachType::Real, kUnitDistance, RealText(0.00015), ex,
         smoothing, help},
        {ProfileSmoothingMinDeviation, MachType::Real, kUnitDistance, RealText(0.001), ex,
         smoothing, help},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareUndercutRows(CPlanBase& plan, std::int32_t kind)
{
    const CString& help = UndocumentedHelp();
    const CString ex = AboveZero();
    // Enables the detail rows, so they follow the removal switch rather than the smoothing switch.
    const CString removing = ParamCall(ProfileRemoveUndercuts);
    // Removal of undercuts follows smoothing by default, so a waterline plan starts with both off.
    // A horizontal area plan starts without removal even though its smoothing starts on. The
    // safety factor defaults to 100 and must not go below 10.
    const SParameterRow rows[] = {
        {ProfileRemoveUndercuts, MachType::Bool, kUnitPlain,
         kind == kTypeHorizontalAreaPassesPlan ? CString("false") : ParamCall(ProfileSmoothing),
         "true", "true", help},
        {ProfileUndercutUseAbsoluteTolerance, MachType::Bool, kUnitPlain, "true", "true", removing,
         help},
        {ProfileMaxUndercut, MachType::Real, kUnitDistance, RealText(0.01), ex, removing, help},
        {ProfileUndercutUseRelativeTolerance, MachType::Bool, kUnitPlain, "true", "true", removing,
         help},
        {ProfileOffsetBoundaryToFixUndercutRemoval, MachType::Bool, kUnitPlain, "false", "true",
         removing, help},
        {ProfileUndercutRelativePrecision, MachType::Real, kUnitDistance, RealText(0.000001), ex,
         removing, help},
        {ProfileUndercutTOLxyzSafetyFactor, MachType::Real, kUnitPlain, RealText(100),
         "DDV_MinReal(%1, 10)", removing, help},
        {ProfileUndercutDebugOutput, MachType::Bool, kUnitPlain, "false", "true", removing, help},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareStockCheckRows(CPlanBase& plan, std::int32_t kind)
{
    const CString& help = UndocumentedHelp();
    const CString ex = AboveZero();
    // Used in the offset of the boundary: with a flat radius of 3 and a resolution of 0.4 the
    // offset is 3 + 1.0 + 0.4 = 4.4 for contact-only passes, and 3 otherwise.
    const CString resolution = ParamCall(MachWeaveResolution);
    // The floor of 0.2 in the stock stepdown keeps the default valid when the holder thickness is
    // 0, since the check refuses 0; a thickness of 1 gives 0.45. The stock check against the shaft
    // starts on just for the clearing kinds.
    const SParameterRow rows[] = {
        {WeaveResolveAmbiguous, MachType::Bool, kUnitPlain, FlatRadiusAgainstResolution(), "true",
         "true", help},
        {BoundaryOutwardsOffsetRad, MachType::Real, kUnitDistance,
         ParamCall(VorProfileFlatRad) + " + (" + ParamCall(PosContactOnly) + " ? 1.0 + " +
             resolution + " : 0.0)",
         "true", "true", help},
        {CheckAreaClearanceStockShaft, MachType::Bool, kUnitPlain,
         IsClearingKind(kind) ? "true" : "false", "true", "true", help},
        {AreaClearStockNegativeThickness, MachType::Real, kUnitDistance, RealText(0.1), ex, "true",
         help},
        {AreaClearStockZStepdown, MachType::Real, kUnitDistance,
         "max(0.2, " + ParamCall(ToolHolderThickness) + " * 0.45)", ex, "true", help},
        {FullwidthCutResolutionRactor, MachType::Real, kUnitPlain, RealText(0.02),
         "DDV_MinRealEx(%1, 0.0)", "true", help},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

// The rows build on one another: the flat tip test decides the flat radius, the flat radius gives
// the weave radius, and the weave radius gives the resolution. Changing an early default moves the
// later ones.
void DeclareWeaveCutterParameters(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    // The resolution is 1.414 times half the chord that lies one machining tolerance deep in a
    // circle of this radius: radius 5 and tolerance 0.01 give 1.414 * sqrt(25 - 24.9001), about
    // 0.447. The max with 0.0 matters when the tolerance exceeds the radius. Without it a
    // tolerance of twice the radius would square back to the same number and give a resolution of
    // 0, which the check refuses.
    const CString radius = ParamCall(WeaveCutterRadius);
    // With shaft radius 5, corner radius 1 and Z thickness 0.5 the tip is not flat: the flat
    // radius is 4 and the weave radius 5 + 0.5 - 4 = 1.5, the corner radius plus the thickness.
    // With corner radius and thickness both 0 the tip counts as flat, the flat radius is 0 and the
    // weave radius is the full 5. A negative thickness that uses up the corner radius also makes
    // the tip flat.
    const SParameterRow rows[] = {
        {WeaveFlatTip, MachType::Bool, kUnitPlain,
         "(" + ParamCall(ToolCornerRadius) + " + " + ParamCall(ToolThicknessZ) + " <= 0.0)", "true",
         "true", help},
        {VorProfileFlatRad, MachType::Real, kUnitDistance,
         "(" + ParamCall(WeaveFlatTip) + " ? 0.0 : " + ParamCall(ToolShaftRadius) + " - " +
             ParamCall(ToolCornerRadius) + ")",
         "true", "true", help},
        {WeaveCutterRadius, MachType::Real, kUnitDistance,
         ParamCall(ToolShaftRadius) + " + " + ParamCall(ToolThicknessZ) + " - " +
             ParamCall(VorProfileFlatRad),
         "true", "true", help},
        // The weave divides its layout by the resolution, so 0 is refused.
        {MachWeaveResolution, MachType::Real, kUnitDistance,
         "1.414 * sqrt(square(" + radius + ") - square(max(" + radius + " - " +
             ParamCall(StepMachTolerance) + ", 0.0)))",
         AboveZero(), "true", kResolutionHelp},
    };
    DeclareParameterRows(plan, rows);
}

// The weave rows come before the stock check rows that read them, and the smoothing rows before
// the undercut rows whose switch follows them. The kind affects just the last three groups.
void DeclareZLevelProfileParameters(CPlanBase& plan, std::int32_t kind)
{
    DeclareWeaveRows(plan);
    DeclareVoronoiRows(plan);
    DeclareSmoothingRows(plan, kind);
    DeclareUndercutRows(plan, kind);
    DeclareStockCheckRows(plan, kind);
}

// Reads ProfileSmoothing and its corner tolerance, so it relies on the rows of
// DeclareZLevelProfileParameters, as well as on the offsets and stepdowns of the plan.
void DeclareAntiVibrationParameters(CPlanBase& plan)
{
    const CString minOffset = ParamCall(MinOffset);
    const CString vibration = ParamCall(AntiVibration);
    // The smoothing tolerance and the stepdown in force.
    const CString s = "(" + ParamCall(ProfileSmoothing) + " ? " +
                      ParamCall(ProfileSmoothingCornerTolerance) + " : 0.0)";
    // The outer brackets here and around the smoothing tolerance are needed because both texts are
    // pasted into larger expressions. Without them, multiplying by 0.5 below would apply to the
    // plain stepdown alone and not to the adaptive one.
    const CString t = "(" + ParamCall(AdaptiveStepdown) + " ? " + ParamCall(AdaptiveStepDownMin) +
                      " : " + ParamCall(Stepdown) + ")";
    // A tenth of the cutter diameter is the preferred step in, used as long as it lies between the
    // smoothing tolerance and the minimum offset.
    const CString d = ParamCall(ToolCutterDiameterAdjusted) + " * 0.1";
    // Kept as one text because it is both tested and chosen: a stepdown of 0.5 gives a step up of
    // 0.1, while a stepdown of 0.08 is too small for that and gives half of itself, 0.04.
    const CString tenth = "0.1";
    // For a diameter of 10, a smoothing tolerance of 0.1 and a minimum offset of 4, the step in is
    // 1. With a minimum offset of 0.8 that is too large, so it becomes 0.1 + 0.1 * 0.7 = 0.17,
    // which again lies between the two limits. The offset tolerance is a fifth of the minimum
    // offset, at most 5.0, and so stays below a positive minimum offset.
    const SParameterRow rows[] = {
        {ProfileSmoothingCornerOffsetTolerance, MachType::Real, kUnitDistance,
         "min(5.0, " + minOffset + " * 0.2)", CoupledSmoothingCheck(), ParamCall(ProfileSmoothing),
         "The largest distance by which a smoothed offset profile departs from the inner, offset "
         "profiles. It must be less than the minimum offset of the passes, or a smoothed offset "
         "could overlap the next offset."},
        // A negative range of offsets has no largest step to pick, and the
        // offsetting fails over and over on every level.
        {RadExtra, MachType::Real, kUnitDistance, ParamCall(MaxOffset) + " - " + minOffset,
         "DDV_MinDistance(%1, 0)", "true", UndocumentedHelp()},
        {AntiVibration, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether the passes are adjusted to minimise the vibration that comes from the side and "
         "the bottom of the cutter touching the job at the same time."},
        {AntiVibrationStepin, MachType::Real, kUnitDistance,
         "((" + d + " > " + s + ") && (" + d + " < " + minOffset + ")) ? " + d + " : " + s +
             " + 0.1 * (" + minOffset + " - " + s + ")",
         "DDV_MinDistanceEx(%1, " + s + ") && DDV_MaxDistanceEx(%1, " + minOffset + ")", vibration,
         "How far the next-to-outermost passes are offset in from the outermost passes. It must "
         "be above 0, above the smoothing tolerance when smoothing is on, and below the minimum "
         "offset."},
        {AntiVibrationStepup, MachType::Real, kUnitDistance,
         "(" + tenth + " < " + t + ") ? " + tenth + " : (" + t + " * 0.5)",
         "DDV_MinDistanceEx(%1, 0.0) && DDV_MaxDistanceEx(%1, " + t + ")", vibration,
         "How far the outermost pass is raised at each level. It must be below the stepdown, or "
         "below the minimum adaptive stepdown when adaptive stepdown is on."},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareCoreRoughingParameters(CPlanBase& plan, std::int32_t kind)
{
    if (kind == kTypeCoreRoughingPassesPlan) {
        // The trim offset is the part of the largest offset that goes beyond the tool's flat
        // radius: 6 and 4 give 2, while 3 and 4 give 0 rather than a negative value, which the
        // check would refuse. The boundary switch is enabled by comparing HaveBoundarySelected
        // with the text Yes, not with a Bool.
        const SParameterRow rows[] = {
            {CoreRoughAdaptPassesToBoundary, MachType::Bool, kUnitPlain, "false", "true",
             ParamCall(HaveBoundarySelected) + "==" + "\"Yes\"",
             "This is for CoreRoughing passes. Informs whether the passes need to follow the user "
             "input boundary"},
            {CoreRoughingTrimOffset, MachType::Real, kUnitDistance,
             "max(0.0, (" + ParamCall(MaxOffset) + " - " + ParamCall(ToolFlatRadius) + "))",
             AtLeastZero(), "true", UndocumentedHelp()},
        };
        DeclareParameterRows(plan, rows);
    } else if (kind == kTypeCoreRoughingLinkingPlan) {
        // Reads the same parameter id from the plan behind MachiningPasses, so the linking plan
        // starts with the offset its passes were made with.
        const SParameterRow rows[] = {
            {CoreRoughingTrimOffset, MachType::Real, kUnitDistance,
             MakeInheritedText("EvaluateR(", ParamCall(MachiningPasses), CoreRoughingTrimOffset),
             AtLeastZero(), "true", UndocumentedHelp()},
        };
        DeclareParameterRows(plan, rows);
    }
}

// Takes the flat tip, flat radius, weave radius and resolution from the rows of
// DeclareWeaveCutterParameters, so the plan needs those too.
void DeclareHorizontalAreaParameters(CPlanBase& plan)
{
    const CString& help = UndocumentedHelp();
    const CString atLeastZero = "DDV_MinDistance(%1, 0)";
    // Scales the Z tolerances: with 0.01 the base epsilon is 0.006 and may be set from 0 to 0.01.
    // The bands above and below take 0.006 each, and the merge distance is 0.75 * 0.012 = 0.009.
    const CString tolerance = ParamCall(StepMachTolerance);
    // Cutters of diameter 1.0 or more get a fixed 1.0; a smaller one gets its corner radius if
    // ball nosed, else its flat radius. The text has no outer brackets, so it must be bracketed
    // wherever it becomes part of a sum, as in the tip edge offset.
    const CString wallOffset = "(" + ParamCall(ToolCutterDiameter) + " < 1.0 )? (" +
                               ParamCall(ToolIsBallNosed) + " ? " + ParamCall(ToolCornerRadius) +
                               ":" + ParamCall(ToolFlatRadius) + ") : 1.0";
    // The tip edge offset is negative for a flat tip: resolution 0.4 and weave radius 5 give -0.4
    // - 0.5 = -0.9. For that reason its check accepts every value, unlike the other distances
    // here. Otherwise it is the flat radius plus the wall offset.
    const SParameterRow rows[] = {
        {HorizontalInflexionGradient, MachType::Real, kUnitPlain, RealText(0.0001), atLeastZero,
         "true", help},
        {HorizontalFlatAreaSize, MachType::Real, kUnitDistance, RealText(1), atLeastZero, "true",
         help},
        {HorizontalZEpsilonTolerance, MachType::Real, kUnitDistance, "0.6 * " + tolerance,
         "DDV_MinMaxDistance(%1, 0, " + tolerance + ")", "true", help},
        {HorizontalZEpsilonAbove, MachType::Real, kUnitDistance,
         ParamCall(HorizontalZEpsilonTolerance), atLeastZero, "true", help},
        {HorizontalZEpsilonBelow, MachType::Real, kUnitDistance,
         ParamCall(HorizontalZEpsilonTolerance), atLeastZero, "true", help},
        {HorizontalZEpsilonMerge, MachType::Real, kUnitDistance,
         "0.75 * (" + ParamCall(HorizontalZEpsilonAbove) + " + " +
             ParamCall(HorizontalZEpsilonBelow) + ")",
         atLeastZero, "true", help},
        {HorizontalWallEdgeOffsetOut, MachType::Real, kUnitDistance, wallOffset, atLeastZero,
         "true", help},
        {HorizontalTipEdgeOffsetIn, MachType::Real, kUnitDistance,
         ParamCall(WeaveFlatTip) + " ? -" + ParamCall(MachWeaveResolution) + " - min(0.5, " +
             ParamCall(WeaveCutterRadius) + " * 0.8) : " + ParamCall(VorProfileFlatRad) + " + (" +
             wallOffset + ")",
         "true", "true", help},
        {MachHorzAreaPassOutToIn, MachType::Bool, kUnitPlain, "false", "true", "true", help},
    };
    DeclareParameterRows(plan, rows);
}
