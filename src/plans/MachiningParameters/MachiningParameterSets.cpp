/*
 * Fills a machining plan with its parameters, choosing each group of rows by the plan's kind.
 * CMachiningBasePlan::DeclareMachiningParameters drives the work: it settles the kind, its
 * category and the source parameter from which values may be inherited, then hands these to the
 * helpers, which declare rows on the plan. Defaults, checks and conditions are mostly expression
 * texts that name other parameters through ParamCall, so a row can refer to one declared later, as
 * PosSmoothEnabled does with PosSmoothTol. The tests that pick a group therefore have to agree
 * with the tests that pick the texts naming its parameters.
 */
#include <initializer_list>

#include "Core/EntityTypeNumbers.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/DatabaseFactory.h"
#include "plans/MachiningParameters/AreaDetectionParameters.h"
#include "plans/MachiningParameters/ContactAngleParameters.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/CutterParameters.h"
#include "plans/MachiningParameters/DrillingToolParameters.h"
#include "plans/MachiningParameters/FibreOffsetParameters.h"
#include "plans/MachiningParameters/GroupTexts.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/PositionSmoothingParameters.h"
#include "plans/MachiningParameters/RestPassParameters.h"
#include "plans/MachiningParameters/ShaftProfileParameters.h"
#include "plans/MachiningParameters/StepoverParameters.h"
#include "plans/MachiningParameters/ToleranceParameters.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"
#include "plans/MachiningParameters/ToolDataParameters.h"
#include "plans/MachiningParameters/ToolRotationParameters.h"
#include "plans/MachiningParameters/TrimmingParameters.h"
#include "plans/MachiningParameters/ZLevelProfileParameters.h"
#include "plans/MachiningParameters/ZRangeParameters.h"

namespace {
using namespace MachParam;

// Compares by value and stops at the first match; an empty list gives false. The kind sets below
// are all built on it, so a new kind joins a set by being added to its list.
bool IsOneOf(std::int32_t kind, std::initializer_list<std::int32_t> kinds)
{
    for (const std::int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

// The theoretical rest area kind is also in IsPencilKind, so it gets both the area detection
// groups and the pencil rows. Waterline with parallel pencil passes is not listed because
// DeclareMachiningParameters replaces that kind before asking.
bool IsAreaDetectionKind(std::int32_t kind)
{
    return IsOneOf(kind, {kTypeDetectShallowAreasPlan, kTypeDetectRestAreasPlan,
                          kTypeDetectTheoreticalRestAreasPlan, kTypeDetectContactAreasPlan});
}

// These kinds share their stepover, weave resolution and fibre offset rows, but not their rest
// passes: DeclareRestPassGroup sends each of the three down a different branch.
bool IsConstantStepoverKind(std::int32_t kind)
{
    return IsOneOf(kind, {kTypeConstantStepoverPassesFrom2DBoundariesPlan,
                          kTypeConstantStepoverPassesFromPassesPlan,
                          kTypeConstantStepoverPassesFrom3DBoundariesPlan});
}

// DeclarePencilRows has a step branch for each kind listed here. A kind added here alone would get
// the shared pencil rows but neither set of step rows.
bool IsPencilKind(std::int32_t kind)
{
    return IsOneOf(kind, {kTypePencilPassesPlan, kTypeDetectTheoreticalRestAreasPlan,
                          kTypeFilletSurfacesPlan, kTypeRestFinishingPassesPlan});
}

// The setting is read again at each call and falls back to 0, meaning off. Any value other than 0
// turns it on.
bool RememberZMinMax()
{
    return CProgramSettings::Instance().ReadInt(RegistryKeys().settings, "RememberZMinMax", 0) != 0;
}

// The box of the first outputs of the inputs named, in the tool's frame.
CString ExtentsText(std::initializer_list<std::int32_t> inputs)
{
    // This tail carries the closing parenthesis of GetExtentsEx, so both forms below must leave
    // that call open when they append it.
    const CString rotations = ParamCall(ToolARotation) + ", " + ParamCall(ToolBRotation) + ", " +
                              ParamCall(ToolCRotation) + ")";
    // One input is passed bare, while several go into a bracketed list. With inputs P and Q the
    // list form reads "GetExtentsEx([e: GetPlanOutputByIndex(P, 0), GetPlanOutputByIndex(Q, 0)],
    // A, B, C)", where A, B and C are the rotation calls.
    if (inputs.size() == 1)
        return "GetExtentsEx(GetPlanOutputByIndex(" + ParamCall(*inputs.begin()) + ", 0), " +
               rotations;
    // Each separator first closes the previous GetPlanOutputByIndex with ", 0)", so the last input
    // is closed by the return statement instead. An empty list would skip the opening text and
    // leave the expression malformed, so callers must name at least one input.
    const char* const first = "GetExtentsEx([e: GetPlanOutputByIndex(";
    const char* const next = ", 0), GetPlanOutputByIndex(";
    CString list;
    for (const std::int32_t id : inputs)
        list += (list.empty() ? first : next) + ParamCall(id);
    return list + ", 0)], " + rotations;
}

// The kinds singled out work on more than the main surfaces, and their box must cover those inputs
// too, because the Z range is derived from it. Protected surfaces widen the box for the first
// three kinds only; morphing adds its three further surface inputs instead.
CString MachiningExtentsText(std::int32_t kind)
{
    if (IsOneOf(kind, {kTypeDetectContactAreasPlan, kTypeFiveAxisSwarfMachiningPlan,
                       kTypeFiveAxisParallelCutsPlan}))
        return ExtentsText({Surfaces, ProtectedSurfaces});
    if (kind == kTypeFiveAxisMorphBetweenSurfacesPlan)
        return ExtentsText({Surfaces, MorphSurfaces1, MorphSurfaces2, MorphSurfaces3});
    return ExtentsText({Surfaces});
}

// Declares the cutter, rotation, tool data and catalogue parameters, either inherited from a
// source or with defaults of their own. The later rows depend on this group, since they name tool
// radii, thickness and rotations in their texts.
void DeclareToolGroups(CPlanBase& plan, std::int32_t kind, std::int32_t category,
                       std::int32_t sourceId, bool restrain)
{
    // With a source, the four groups are built around the same call text, so the whole tool comes
    // from one place. The early return keeps the default groups from being declared on top of
    // them.
    if (sourceId != MachNullParameter) {
        const CString source = ParamCall(sourceId);
        DeclareCutterParameters(plan, kind, category, source, restrain);
        DeclareToolRotationParameters(plan, source);
        DeclareToolDataParameters(plan, source);
        DeclareToolCatalogueParameters(plan, source);
        return;
    }
    // Drilling has its own cutter and rotation groups and does not receive the negative thickness
    // switch. The catalogue and tool data defaults after this choice are shared by both branches.
    if (kind == kTypeDrillingCyclePlan) {
        DeclareDrillingCycleToolParameters(plan);
        DeclareDrillingToolRotationParameters(plan);
    } else {
        DeclareDefaultCutterParameters(plan, kind, restrain);
        DeclareBoundaryToolRotationParameters(plan);
    }
    DeclareDefaultToolCatalogueParameters(plan);
    DeclareDefaultToolDataParameters(plan, kind);
}

void DeclareSizeRows(CPlanBase& plan, std::int32_t kind)
{
    // CutterMagnitude takes the larger of the flat radius and the thickened corner radius. A flat
    // radius of 4 with corner 1 and thickness 0.5 gives max(4, 1.5) = 4, while flat 0 with corner
    // 5 and the same thickness gives 5.5. PosSmoothEnabled names PosSmoothTol under the same kind
    // test with which DeclareMachiningParameters declares the smoothing group; for other kinds it
    // is plain "false", so it does not refer to a parameter that group would have supplied. Change
    // both tests together.
    const SParameterRow rows[] = {
        {CutterMagnitude, MachType::Real, kUnitDistance,
         "max(" + ParamCall(ToolFlatRadius) + ", " + ParamCall(ToolCornerRadius) + " + " +
             ParamCall(ToolThicknessZ) + ")",
         AboveZero(), "true",
         "DO NOT ADJUST - fake parameter. The size of the cutter from which resolutions are "
         "estimated."},
        {ThickenedShaftRadius, MachType::Real, kUnitDistance,
         ParamCall(ToolShaftRadius) + " + " + ParamCall(ToolThicknessZ), AboveZero(), "true",
         "DO NOT ADJUST - fake parameter. The shaft radius with the thickness, the size used for "
         "the box sets."},
        {Tolerance, MachType::Real, kUnitDistance,
         "GetMinInputRecursiveReal(" + ParamCall(Surfaces) + ", " + FormatInt(Tolerance) +
             ", 0.02)",
         "true", "true",
         "The surface tolerance: the smallest tolerance of the plans behind the surfaces, 0.02 "
         "when none has one. Rest areas warn with it, and the smoothing of the surfaces derives "
         "its tolerance from it."},
        {PosSmoothEnabled, MachType::Bool, kUnitPlain,
         IsPatternKind(kind) || kind == kTypeBoundaryPassesPlan ? ParamCall(PosSmoothTol) + " > 0.0"
                                                                : CString("false"),
         "true", "true", "Whether the surfaces are smoothed with the cutter position."},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareBoxRows(CPlanBase& plan, std::int32_t kind)
{
    const bool fineArcs =
        IsConstantStepoverKind(kind) ||
        IsOneOf(kind, {kTypeMachineAlongCurvePlan, kTypeMachineAlongCurveLinkingPlan});
    // A thickened shaft radius of 10 gives a box width of 10 / 5 = 2, while a radius of 3 gives
    // 0.6, which is raised to 1.0. The check on the arc tolerance changes along with its default:
    // -1 would fail "(%1 > 0.0)", so kinds without fine arcs use kOffOrPositive.
    const SParameterRow rows[] = {
        {SurfaceBoxWidth, MachType::Real, kUnitDistance,
         "max(1.0, " + ParamCall(ThickenedShaftRadius) + " / 5)", AboveZero(), "true",
         "The cell width of the box set over the surfaces."},
        {MachBoundaryArcTolerance, MachType::Real, kUnitDistance,
         fineArcs ? RealText(0.005) : RealText(-1), fineArcs ? "(%1 > 0.0)" : kOffOrPositive,
         "true", "The tolerance to which the arcs of boundaries are linearised."},
        {HaveBoundarySelected, MachType::String, kUnitPlain, "\"Unknown\"", "true", "true",
         "Whether a boundary is also selected as an input of the plan."},
        {Extents, CMacroType{0, MACRO_TYPE_POINT}, kUnitPlain, MachiningExtentsText(kind), "true",
         "true",
         "The box of the plan's input geometry under the tool rotations, from which the Z range "
         "is derived."},
        {CuspHeightEnabled, MachType::Bool, kUnitPlain, "false", "true", "true",
         UndocumentedHelp()},
    };
    DeclareParameterRows(plan, rows);
}

void DeclareStepoverGroup(CPlanBase& plan, std::int32_t kind)
{
    // The first matching test wins, and a kind that matches none gets no stepover or stepdown rows
    // from here. Passes declare their own values, whereas most linking kinds inherit them or
    // receive zeros.
    if (IsPatternKind(kind))
        DeclarePatternStepoverParameters(plan, kind == kTypeRasterPassesPlan);
    else if (IsZLevelKind(kind))
        DeclareZLevelStepdownParameters(plan, kind);
    else if (IsConstantStepoverKind(kind))
        DeclareConstantStepoverParameters(plan);
    else if (IsOneOf(kind, {kTypeRasterLinkingPlan, kTypeSpiralLinkingPlan, kTypeRadialLinkingPlan,
                            kTypeMorphedLinkingPlan}))
        DeclareInheritedStepover(plan);
    else if (IsOneOf(kind, {kTypeWaterlineLinkingPlan, kTypeAreaClearanceLinkingPlan,
                            kTypeCoreRoughingLinkingPlan}))
        DeclareInheritedStepdown(plan);
    else if (IsOneOf(kind, {kTypeBoundaryLinkingPlan, kTypePencilLinkingPlan,
                            kTypeHorizontalAreaLinkingPlan, kTypeCommonParametersLinkingPlan,
                            kTypeDrillingCycleLinkingPlan, kTypeMachineAlongCurveLinkingPlan}))
        DeclareZeroStepoverStepdown(plan);
    else if (kind == kTypeRestFinishingPassesPlan) {
        // Rest finishing machines either by stepover or by stepdown, as its
        // RestAreasToMachine says.
        const CString stepover = ParamCall(ToolCutterDiameter) + " * 0.1";
        // The two conditions are opposed: at 1 the stepover condition is false and the stepdown
        // one true, at 2 it is the other way round, and for any other value both hold. Both
        // defaults are a tenth of the cutter diameter, so a diameter of 12 gives 1.2.
        const CString areas = "(" + ParamCall(RestAreasToMachine) + " != ";
        const SParameterRow rows[] = {
            {MachStepover, MachType::Real, kUnitDistance, stepover, "DDV_MinDistance(%1, 0)",
             areas + FormatInt(1) + ")", StepoverHelpText()},
            {Stepdown, MachType::Real, kUnitDistance, stepover, "DDV_MinDistance(%1, 0)",
             areas + FormatInt(2) + ")", StepdownHelpText()},
        };
        DeclareParameterRows(plan, rows);
    } else if (IsOneOf(kind,
                       {kTypeZigZagRoughingLinkingPlan, kTypeRestFinishingPassesLinkingPlan})) {
        // Both values are read from the same passes input, the stepover and the stepdown each
        // through its own id, so the linking follows what those passes were made with.
        const CString passes = ParamCall(MachiningPasses);
        const SParameterRow rows[] = {
            {MachStepover, MachType::Real, kUnitDistance,
             MakeInheritedText("EvaluateR(", passes, MachStepover), "true", "true",
             StepoverHelpText()},
            {Stepdown, MachType::Real, kUnitDistance,
             MakeInheritedText("EvaluateR(", passes, Stepdown), "true", "true", StepdownHelpText()},
        };
        DeclareParameterRows(plan, rows);
    } else if (kind == kTypeConstantStepoverLinkingPlan)
        DeclareConstantStepoverLinkingStepover(plan);
    else if (kind == kTypeImportedPassesPlan)
        DeclareImportedPassesStepover(plan);
    else if (kind == kTypeImportedPassesLinkingPlan)
        DeclareImportedLinkingStepover(plan);
}

void DeclareWeaveResolution(CPlanBase& plan, std::int32_t kind)
{
    CString resolution;
    // Area detection scans at 0.3 of the cutter magnitude but never coarser than 0.5 by default:
    // magnitude 1 gives 0.3, and magnitude 5 gives min(0.5, 1.5) = 0.5. Constant stepover scales
    // with MaxHorizontalStepChange instead, so a change there moves this default as well. Kinds
    // outside the three tests leave without declaring MachWeaveResolution.
    if (IsAreaDetectionKind(kind))
        resolution = "min(0.5, " + ParamCall(CutterMagnitude) + " * 0.3)";
    else if (IsConstantStepoverKind(kind))
        resolution = ParamCall(MaxHorizontalStepChange) + "* 0.7";
    else if (IsOneOf(kind, {kTypeTrimPassesToSurfacePlan, kTypeTrimPassesToHolderPlan,
                            kTypeDrillingCyclePlan}))
        resolution = RealText(0.5);
    else
        return;
    plan.DeclareParameter(
        MachWeaveResolution, MachType::Real, kUnitDistance, resolution, "DDV_MinDistanceEx(%1, 0)",
        "true", "Resolution of scanning.  This is normally relative to the size of the cutter.", 0);
}

// Splits the kinds into those with rest pass parameters of their own, those that inherit the
// parameters or only the switches from the source, and the rest. The inheriting branches need a
// real sourceId; GetSourceParameter names MachiningPassesIn for the constant stepover kind among
// them.
void DeclareRestPassGroup(CPlanBase& plan, std::int32_t kind, std::int32_t sourceId)
{
    if (IsOneOf(kind, {kTypeRasterPassesPlan, kTypeConstantStepoverPassesFrom2DBoundariesPlan,
                       kTypePencilPassesPlan, kTypeBoundaryPassesPlan, kTypeRadialPassesPlan,
                       kTypeSpiralPassesPlan, kTypeMorphedPassesPlan, kTypeWaterlinePassesPlan}))
        DeclareRestPassParameters(plan, kind);
    else if (kind == kTypeConstantStepoverPassesFromPassesPlan)
        DeclareInheritedRestPassParameters(plan, sourceId);
    else if (IsOneOf(kind,
                     {kTypeWaterlineLinkingPlan, kTypeConstantStepoverLinkingPlan,
                      kTypeRasterLinkingPlan, kTypeSpiralLinkingPlan, kTypeRadialLinkingPlan,
                      kTypeBoundaryLinkingPlan, kTypeMorphedLinkingPlan, kTypePencilLinkingPlan}))
        DeclareInheritedRestPassSwitches(plan, sourceId);
    else {
        // Kinds without rest passes still get both switches, as false, so that expressions naming
        // them have something to read. The constant stepover kind that starts from 3D boundaries
        // ends up here too.
        const SParameterRow rows[] = {
            {RestPassesAllowed, MachType::Bool, kUnitPlain, "false", "true", "true",
             "Whether rest passes are allowed for this plan."},
            {RestPassesEnable, MachType::Bool, kUnitPlain, "false", "true", "false",
             "Whether rest passes are enabled for this plan."},
        };
        DeclareParameterRows(plan, rows);
    }
}

void DeclarePencilRows(CPlanBase& plan, std::int32_t kind)
{
    const CString normalChange = ParamCall(PencilBiTangentMaxNormalChange);
    const CString threshold = ParamCall(PencilBiTangentMaxNormalChangeThreshold);
    // The chord between two unit normals at angle a is 2 sin(a / 2), which runs from 0 to 2 as a
    // goes from 0 to 180 degrees; hence these bounds. The default of 20 degrees gives about 0.347,
    // and 15 degrees about 0.261.
    const CString chordCheck = "DDV_MinMaxReal(%1, 0.0, 2.0)";
    const bool theoretical = kind == kTypeDetectTheoreticalRestAreasPlan;
    // A shaft radius of 1 gives cells of min(2.5, 2) = 2 and a search grid of 2 * 7 = 14. From a
    // radius of 1.25 upwards the cells stay at 2.5 and the grid at 17.5. The chord default is
    // computed from the angle, so adjusting the angle carries through to it.
    const SParameterRow rows[] = {
        {PencilCellResolution, MachType::Real, kUnitDistance,
         "min(2.5, " + ParamCall(ToolShaftRadius) + " * 2)", AboveZero(), "true",
         "The cell resolution for pencil milling, fillet surfaces and theoretical rest areas."},
        {PencilBigCellResolution, MachType::Real, kUnitDistance,
         ParamCall(PencilCellResolution) + " * 7.0", AboveZero(), "true",
         "The spacing of the grid of lines on which pencil paths are searched. It is possible to "
         "miss a pencil path that is shorter than this distance if it happens not to cross any "
         "part of this grid."},
        {PencilBiTangentMaxNormalChange, MachType::Real, kUnitAngle,
         RealText(theoretical ? 15 : 20), "DDV_MinRealEx(%1, 0) && DDV_MaxReal(%1, 180)", "true",
         "The largest change of normal in the calculation of pencil passes."},
        {PencilBiTangentMaxContactPointChordChange, MachType::Real, kUnitDistance,
         "2.0 * sin(" + normalChange + " / 2)", chordCheck, "true",
         "The chord equivalent of the largest change of normal."},
    };
    DeclareParameterRows(plan, rows);
    if (IsOneOf(kind,
                {kTypePencilPassesPlan, kTypeFilletSurfacesPlan, kTypeRestFinishingPassesPlan})) {
        // The threshold lies 5 degrees above the normal change, so 20 becomes 25 and its chord
        // about 0.433. Its check stops at 180, so a normal change above 175 makes this default
        // fail the check. The vertical step is 0.5 only when corner radius plus thickness is
        // exactly 0, and 2.0 otherwise.
        const SParameterRow own[] = {
            {PencilBiTangentMaxNormalChangeThreshold, MachType::Real, kUnitAngle,
             normalChange + " + 5.0", "DDV_MinMaxReal(%1, 0, 180)", "true", UndocumentedHelp()},
            {PencilBiTangentMaxContactPointChordChangeThreshold, MachType::Real, kUnitDistance,
             "2.0 * sin(" + threshold + " / 2)", chordCheck, "true",
             "The chord equivalent of the normal change threshold, used for defragmenting."},
            // Nodes closer than a tenth of the tolerance hold nothing it
            // asks for: on a part of metres the least step in millimetres
            // alone splits the net's quads by the million.
            {PencilBiTangentMinHorizontalChange, MachType::Real, kUnitDistance,
             "max(" + ParamCall(StepMinHorizontalChange) + ", " + ParamCall(StepMachTolerance) +
                 " / 10.0)",
             AboveZero(), "true", UndocumentedHelp()},
            {PencilBiTangentMaxVerticalStepforward, MachType::Real, kUnitDistance,
             "((" + ParamCall(ToolCornerRadius) + " + " + ParamCall(ToolThicknessZ) +
                 ") == 0.0) ? 0.5 : 2.0",
             AboveZero(), "true", UndocumentedHelp()},
        };
        DeclareParameterRows(plan, own);
    } else if (theoretical) {
        // Theoretical rest areas get the two step parameters but not the threshold pair. The
        // vertical step follows the cutter here: magnitude 0.9 gives 0.3, and from 1.5 upwards it
        // stays at 0.5.
        const SParameterRow own[] = {
            {PencilBiTangentMinHorizontalChange, MachType::Real, kUnitDistance, RealText(0.02),
             AboveZero(), "true", UndocumentedHelp()},
            {PencilBiTangentMaxVerticalStepforward, MachType::Real, kUnitDistance,
             "min(" + ParamCall(CutterMagnitude) + " / 3, 0.5)", AboveZero(), "true",
             UndocumentedHelp()},
        };
        DeclareParameterRows(plan, own);
    }
}
}  // namespace

// The negative thickness floor is read through one settings object that
// lives as long as the process.
bool RestrainNegativeThickness()
{
    // Built on the first call and reused afterwards, but the value itself is asked for at each
    // call. The fallback is 1, so the floor applies unless the setting is 0.
    static const CRegistrySettings settings;
    return settings.ReadInt(RegistryKeys().settings, "RestrainNegativeThickness", 1) != 0;
}

// Names the input parameter from which tool and tolerances are inherited, or MachNullParameter
// when the plan must declare its own. The tests on single kinds come before the one on the
// category, so a linking plan among those kinds would keep its special source.
std::int32_t CMachiningBasePlan::GetSourceParameter(const CPlanBase& plan, std::int32_t kind,
                                                    std::int32_t category)
{
    if (kind == kTypeConstantStepoverPassesFrom3DBoundariesPlan)
        return DriveBoundaries;
    if (IsOneOf(kind, {kTypeConstantStepoverPassesFromPassesPlan, kTypeToolpathEditingPlan,
                       kTypeTrimPassesToSurfacePlan, kTypeAxiallyOffsetPassesPlan,
                       kTypeTrimPassesToHolderPlan}))
        return MachiningPassesIn;
    if (IsOneOf(kind, {kTypeToolpathSisterToolingPlan, kTypeFiveAxisConversionPlan}))
        return ToolpathIn;
    if (category == kCategoryLinkingPlans)
        return MachiningPasses;
    // A shaft profile plan without inputs has nothing to take its tool from.
    if (kind == kTypeShaftProfilePlan && !plan.Inputs().empty())
        return static_cast<std::int32_t>(plan.Inputs().front().parameterId);
    return MachNullParameter;
}

void CMachiningBasePlan::DeclareMachiningParameters(CPlanBase& plan, std::int32_t kind)
{
    // Waterline with parallel pencil passes takes the set of theoretical
    // rest areas, whichever of the two kinds its constructor hands in.
    if (kind == kTypeWaterlinePlusParallelPencilPassesPlan)
        kind = kTypeDetectTheoreticalRestAreasPlan;
    // Everything from here on uses the replaced kind, including the category lookup and the choice
    // of source. The plan object itself is not told of the replacement.
    const std::int32_t category = CDatabaseFactory::Instance().GetCategory(kind);
    const std::int32_t sourceId = GetSourceParameter(plan, kind, category);
    const bool hasSource = sourceId != MachNullParameter;
    const bool areaDetection = IsAreaDetectionKind(kind);
    const bool fillet = kind == kTypeFilletSurfacesPlan;

    DeclareToolGroups(plan, kind, category, sourceId, RestrainNegativeThickness());

    DeclareSizeRows(plan, kind);
    // Must match the test behind PosSmoothEnabled in DeclareSizeRows, whose text names
    // PosSmoothTol for exactly these kinds.
    if (IsPatternKind(kind) || kind == kTypeBoundaryPassesPlan)
        DeclarePositionSmoothingParameters(plan);
    DeclareBoxRows(plan, kind);
    DeclareContactAngleParameters(plan, kind, sourceId);

    // Read once and given to whichever branch runs. Without a source the Z range comes from the
    // Extents parameter, which DeclareBoxRows has declared by now.
    const bool remember = RememberZMinMax();
    if (hasSource)
        DeclareZRangeFromSource(plan, kind, category, sourceId, remember);
    else
        DeclareZRangeFromExtents(plan, kind, remember);
    plan.DeclareParameter(MachTrimZTolerance, MachType::Real, kUnitDistance,
                          ParamCall(StepMachTolerance), "(%1 >= 0.0)", "true",
                          "Used like the contact angle tolerance in contact angle machining.", 0);
    DeclareContactOnlyParameter(plan, kind, category, sourceId);

    // Linking plans take the linking form of trimming whatever their kind. Area detection and
    // fillet surfaces get no trimming group at all, and the same two are left out of the shaft
    // profile group further down.
    if (category == kCategoryLinkingPlans)
        DeclareLinkingTrimParameters(plan);
    else if (!areaDetection && !fillet)
        DeclareTrimmingParameters(plan, kind);

    // The 3D boundary kind has a source, but that source is DriveBoundaries rather than passes, so
    // its step tolerances are declared afresh. The thinning tolerances below make no such
    // exception and are inherited for it as well.
    if (hasSource && kind != kTypeConstantStepoverPassesFrom3DBoundariesPlan)
        DeclareInheritedStepTolerances(plan, sourceId);
    else if (areaDetection)
        DeclareAreaDetectionStepTolerances(plan);
    else
        DeclareStepTolerances(plan, kind);
    if (hasSource)
        DeclareInheritedThinningTolerances(plan, sourceId);
    else
        DeclareThinningTolerances(plan, kind);
    plan.DeclareParameter(
        ThinArcEnable, MachType::Bool, kUnitPlain, IsZLevelKind(kind) ? "true" : "false", "true",
        "true", "Whether runs of straight and arc segments are replaced by single arcs.", 0);
    if (!areaDetection && !fillet)
        DeclareShaftProfileParameters(plan, kind, sourceId);

    DeclareStepoverGroup(plan, kind);
    DeclareWeaveResolution(plan, kind);
    DeclareRestPassGroup(plan, kind, sourceId);
    // The second argument tells the two callers apart: true for area detection, false for constant
    // stepover. The kind sets do not overlap, so the group is declared once at most.
    if (areaDetection || IsConstantStepoverKind(kind))
        DeclareFibreOffsetParameters(plan, areaDetection);
    if (areaDetection)
        DeclareAreaDetectionParameters(plan, kind);
    if (IsOneOf(kind, {kTypeDetectTheoreticalRestAreasPlan, kTypeDetectContactAreasPlan,
                       kTypeFilletSurfacesPlan}))
        plan.DeclareParameter(
            FlatBulgeFac, MachType::Real, kUnitDistance, RealText(0.01), AtLeastZero(), "true",
            "The bulge given to the flat part of the cutter so that its contact point on a "
            "horizontal plane is unique. (The shape is a flattened sphere of horizontal radius "
            "equal to the flat part of the cutter, and a height with proportion defined by this "
            "parameter.)",
            0);
    if (IsPencilKind(kind))
        DeclarePencilRows(plan, kind);
    // Z level kinds get the profile group on top of their stepdown rows; the plain waterline
    // passes kind is the one among them that goes without the anti-vibration rows.
    if (IsZLevelKind(kind)) {
        DeclareZLevelProfileParameters(plan, kind);
        if (kind != kTypeWaterlinePassesPlan)
            DeclareAntiVibrationParameters(plan);
    }
    plan.DeclareParameter(ToolpathAnalyse, MachType::Bool, kUnitPlain, "false", "true", "true",
                          "Whether the toolpath analysis is also performed as part of the "
                          "machining operation.",
                          0);
}

// Derives the centre and radii of a radial pattern from the constraint boundaries.
// DeclareMachiningParameters does not call it, so it is a separate step, and its box text names
// the tool rotations which that method's tool group declares.
void CMachiningBasePlan::DeclareRadialCentreParameters(CPlanBase& plan)
{
    const CString extents = ParamCall(BoundaryExtents);
    // Averages one coordinate over the two corners of the box. For X the text becomes
    // "(GetXPosition(GetSinglet(E, 0)) + GetXPosition(GetSinglet(E, 1))) / 2", E being the extents
    // call, so corners at 10 and 50 give 30.
    const auto middle = [&](const char* coordinate) {
        return "(" + CString(coordinate) + extents + ", 0))" + " + " + coordinate + extents +
               ", 1))" + ")" + " / 2";
    };
    const CString boundaries = ParamCall(ConstraintBoundaries);
    const CString& help = UndocumentedHelp();
    // The rows build on one another: the box gives the focal point, and the far radius is the
    // greatest distance from that point to the first output of the boundaries. Moving the focal
    // point therefore changes the default far radius. The close radius is the lower bound in the
    // far radius check, which keeps the ring from turning inside out.
    const SParameterRow rows[] = {
        {BoundaryExtents, CMacroType{0, MACRO_TYPE_POINT}, kUnitPlain,
         ExtentsText({ConstraintBoundaries}), "true", "true", help},
        {RadialFocalPointX, MachType::Real, kUnitDistance, middle("GetXPosition(GetSinglet("),
         "true", "true", help},
        {RadialFocalPointY, MachType::Real, kUnitDistance, middle("GetYPosition(GetSinglet("),
         "true", "true", help},
        {RadialCloseRad, MachType::Real, kUnitDistance, "0.0", "DDV_MinDistance(%1, 0)", "true",
         help},
        {RadialFarRad, MachType::Real, kUnitDistance,
         "MeasureMaxDist(GetPlanOutputByIndex(" + boundaries + ", 0)," +
             ParamCall(RadialFocalPointX) + ", " + ParamCall(RadialFocalPointY) + ")",
         "DDV_MinDistance(%1, " + ParamCall(RadialCloseRad) + ")", "true", help},
    };
    DeclareParameterRows(plan, rows);
}
