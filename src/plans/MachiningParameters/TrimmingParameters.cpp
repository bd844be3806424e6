/*
 * Puts together the trimming parameters of a plan as tables of rows, each holding a default, a
 * validation and an enabling condition as expression text, and hands the tables to
 * DeclareParameterRows. The texts name other parameters through Call, so a default follows the
 * plan's inputs and settings instead of a number fixed here. The plan kind picks the defaults, and
 * the plan's inputs decide whether the surface rows are declared. DeclareTrimmingParameters runs
 * the helpers in a set order, while DeclareLinkingTrimParameters needs neither kind nor inputs.
 */
#include "plans/MachiningParameters/TrimmingParameters.h"

#include <algorithm>

#include "Core/NumberText.h"
#include "plans/Framework/ParameterCall.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

namespace {
using namespace MachParam;

// Gives the text by which one parameter's expression refers to another. Where an expression needs
// the bare id instead, FormatInt is used.
CString Call(std::int32_t id)
{
    return MakeParameterCall(id);
}

// These texts are shared by the machining and the linking tables, so that the same switch reads
// alike in both.
constexpr const char* kZRangeHelp = "Whether the passes are trimmed to the Z range.";
constexpr const char* kSurfacesHelp = "Whether the passes are trimmed to the protected surfaces.";
constexpr const char* kBoundariesHelp = "Whether the passes are trimmed to the boundaries.";

// Sees just the inputs declared on the plan so far; a plan with no inputs yet gives false.
bool HasInput(const CPlanBase& plan, std::int32_t id)
{
    return std::any_of(plan.Inputs().begin(), plan.Inputs().end(), [&](const CPlanIORecord& r) {
        return r.parameterId == static_cast<std::uint32_t>(id);
    });
}

// Returns expression text, not a value. The two kinds answered with false here are the ones whose
// switch DeclareTrimmingParameters validates with "%1 == false"; a kind added to that check but
// not here could get a default that its own validation refuses.
CString TrimToSurfacesDefault(std::int32_t kind)
{
    if (kind == kTypeShaftProfilePlan || kind == kTypeFiveAxisConversionPlan)
        return "false";
    // Trimming starts on as soon as protected surfaces are chosen, and off while the key is null.
    return "!IsNullKey(" + Call(ProtectedSurfaces) + ")";
}

// Three sorts of answer come back: a fixed true or false, a reference to another parameter of this
// plan, or a lookup in the plan that made the passes. A kind not listed starts with boundary
// trimming off.
CString TrimToBoundariesDefault(std::int32_t kind)
{
    switch (kind) {
    case kTypeWaterlinePassesPlan:
        return Call(PosContactOnly);
    case kTypeConstantStepoverPassesFromPassesPlan:
    case kTypePencilPassesPlan:
    case kTypeToolpathEditingPlan:
    case kTypeCoreRoughingPassesPlan:
    case kTypeMachineAlongCurvePlan:
    case kTypeRestFinishingPassesPlan:
        return "true";
    // Passes stepped over from boundaries need no trimming to those same boundaries, so the
    // default is on just when the constraint boundaries differ from the drive boundaries.
    case kTypeConstantStepoverPassesFrom2DBoundariesPlan:
    case kTypeConstantStepoverPassesFrom3DBoundariesPlan:
        return Call(DriveBoundaries) + " != " + Call(ConstraintBoundaries);
    // The setting is taken over from the plan that made the passes. The null key and IsParameter
    // tests stand before EvaluateB, so no passes, or passes from a plan without this parameter,
    // give false instead of a lookup.
    case kTypeAxiallyOffsetPassesPlan: {
        const CString passes = Call(MachiningPassesIn);
        // Passed as a bare id, because the value wanted is that of the other plan; Call would
        // refer to this plan's own switch.
        const CString id = FormatInt(EnableTrimToBoundaries);
        return "(IsNullKey(" + passes + ") || (!IsParameter(" + passes + ", " + id +
               "))) ? false : EvaluateB(" + passes + ", " + id + ")";
    }
    default:
        return "false";
    }
}

// Rows 3 to 12: trimming to the protected surfaces.
void DeclareSurfaceRows(CPlanBase& plan, std::int32_t kind)
{
    const bool trimsPasses = IsTrimPassesKind(kind);
    // Asks for the type of the plan behind the incoming passes, which can change with the input,
    // so the answer has to stay an expression.
    const CString zLevelSource =
        "IsZProfilePassesPlan(PlanTypeNumber(" + Call(MachiningPassesIn) + "))";
    CString perLevel = IsZLevelKind(kind) ? "true" : "false";
    CString perLevelValidation = "true";
    // With passes from a Z profile plan the default comes out true and the validation accepts both
    // settings. With other passes the default is false, and a value of true fails, since both
    // sides of the || are then false.
    if (trimsPasses) {
        perLevel = zLevelSource;
        // Per-level trimming may be switched off, but on only for Z-level passes.
        perLevelValidation = zLevelSource + " || !%1";
    }
    const CString overThickness = Call(OverThickness);
    // The first three numbers go in as ids and the two thicknesses follow again as values of this
    // plan; the order of the arguments matters.
    const CString overThicknessDefault =
        "TrimToSurfOverThickness(" + Call(ProtectedSurfaces) + "," + FormatInt(MachiningPassesIn) +
        "," + FormatInt(ToolThicknessZ) + "," + FormatInt(ToolThicknessXY) + "," +
        Call(ToolThicknessZ) + "," + Call(ToolThicknessXY) + "," + FormatParameterReal(0.05) + "," +
        FormatParameterReal(-0.3) + ")";
    // 7.5 percent of the cutter diameter, capped at 1.5: a diameter of 10 gives 0.75, and the cap
    // holds from 20 upwards.
    const CString margin = "min(1.5, 0.075 * " + Call(ToolCutterDiameterAdjusted) + ")";
    const CString defragment =
        overThickness + " < 0 ? max((" + overThickness + " + " + margin + ")," + margin + ") : 1.0";
    // The Ex form used for the next text leaves out the limit itself: a resolution or tolerance of
    // 0 is refused, while a gap, extension or fragment allowance of 0 is accepted.
    const CString atLeastZero = MakeDistanceValidationValue(kMinDistance, 0);
    const CString positive = MakeDistanceValidationValue(kMinDistanceEx, 0);
    const CString& undocumented = PlanWords().undocumentedParameter;
    // The extension grows with a negative over-thickness but starts from 1.0: -0.5 gives 1.5,
    // while -0.3 would give 0.9 and so stays at 1.0.
    const SParameterRow rows[] = {
        {TrimToSurfaceSimultanious, MachType::Bool, kUnitPlain, trimsPasses ? "false" : "true",
         "true", "true", undocumented},
        {TrimToSurfacePerZLevel, MachType::Bool, kUnitPlain, perLevel, perLevelValidation, "true",
         "If it's a z profile plan we can trim using zlevels, if not we cannot use the trim "
         "using zlevels mechanism."},
        {SurfaceTrimKeepExterior, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether the exterior is kept when trimming to the toolholder."},
        {OverThickness, MachType::Real, kUnitDistance, overThicknessDefault, "true", "true",
         undocumented},
        {DefragmentThickness, MachType::Real, kUnitDistance, defragment, atLeastZero, "true",
         "Controls how much a trimmed pass may fragment."},
        {TrimToSurfaceResolution, MachType::Real, kUnitDistance, "0.5", positive, "true",
         undocumented},
        {TrimToSurfaceTolerance, MachType::Real, kUnitDistance, "0.1", positive, "true",
         undocumented},
        {TrimToSurfJoinGaps, MachType::Real, kUnitDistance, "0.5", atLeastZero, "true",
         undocumented},
        {TrimToSurfExtension, MachType::Real, kUnitDistance,
         "max(1.0, (-3.0 * " + overThickness + "))", atLeastZero, "true", undocumented},
        {TrimToSurfFragmentAllowance, MachType::Real, kUnitDistance, "25", atLeastZero, "true",
         "Fragments of machining passes that are a part of the same pass but separated by less "
         "than this amount will be joined."},
    };
    DeclareParameterRows(plan, rows);
}

// Rows 18 to 23: the toolpath editing plan takes the rotations of its
// boundaries and passes from the plans that made them.
void DeclareRotationRows(CPlanBase& plan, std::int32_t kind)
{
    const bool editing = kind == kTypeToolpathEditingPlan;
    // For toolpath editing this yields a text that reads the given tool rotation from the plan in
    // the from parameter; for other kinds the angle is a plain 0.0.
    const auto rotation = [&](std::int32_t from, std::int32_t toolRotation) -> CString {
        return editing ? MakeInheritedText("EvaluateA(", Call(from), toolRotation) : CString("0.0");
    };
    const CString range = "DDV_MinMaxReal(%1, -360, 360)";
    // Boundaries and passes have three angles each, because they can come from plans with
    // different tool rotations.
    const SParameterRow rows[] = {
        {TrimBoundaryARotation, MachType::Real, kUnitAngle, rotation(TrimBoundaries, ToolARotation),
         range, "true", "A rotation of the trimming boundaries."},
        {TrimBoundaryBRotation, MachType::Real, kUnitAngle, rotation(TrimBoundaries, ToolBRotation),
         range, "true", "B rotation of the trimming boundaries."},
        {TrimBoundaryCRotation, MachType::Real, kUnitAngle, rotation(TrimBoundaries, ToolCRotation),
         range, "true", "C rotation of the trimming boundaries."},
        {TrimPassARotation, MachType::Real, kUnitAngle, rotation(MachiningPassesIn, ToolARotation),
         range, "true", "A rotation of the passes being trimmed."},
        {TrimPassBRotation, MachType::Real, kUnitAngle, rotation(MachiningPassesIn, ToolBRotation),
         range, "true", "B rotation of the passes being trimmed."},
        {TrimPassCRotation, MachType::Real, kUnitAngle, rotation(MachiningPassesIn, ToolCRotation),
         range, "true", "C rotation of the passes being trimmed."},
    };
    DeclareParameterRows(plan, rows);
}

// Rows 24 to 26. Both lists carry the reset flag: a dialog on an existing
// plan starts with no ranges.
void DeclareSegmentRangeRows(CPlanBase& plan)
{
    const CString indices = Call(TrimSegmentIndices);
    // Both lists must be equally long and hold whole start and end pairs. The second part tests
    // for an even size by whole-number division: 4 - (4/2)*2 is 0 and passes, 3 - (3/2)*2 is 1 and
    // fails. Two empty lists pass, so the defaults are valid.
    const CString pairs = "size(" + indices + ") == size(" + Call(TrimSegmentParametricValues) +
                          ") && (size(" + indices + ") - (size(" + indices + ")/2)*2) == 0";
    const SParameterRow rows[] = {
        {EnableTrimToParametricValues, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether the passes are trimmed by explicit segment ranges."},
        {TrimSegmentIndices, MachType::IntList, kUnitPlain, "[i: ]", pairs, "true",
         "The start and end segment indices of the ranges to trim.", 1},
        {TrimSegmentParametricValues, MachType::RealList, kUnitPlain, "[r: ]", pairs, "true",
         "The start and end parameter values on those segments.", 1},
    };
    DeclareParameterRows(plan, rows);
}
}  // namespace

// A toolpath editing plan with protected surfaces gets 2 + 10 + 5 + 6 + 3 = 26 rows, which is the
// numbering the helpers' comments use. Without that input the later rows move up by ten.
void DeclareTrimmingParameters(CPlanBase& plan, std::int32_t kind)
{
    const bool trimsToRange = kind == kTypePencilPassesPlan || kind == kTypeToolpathEditingPlan ||
                              kind == kTypeRestFinishingPassesPlan;
    // Must name the same kinds as TrimToSurfacesDefault, so that the default false and the check
    // "%1 == false" agree.
    const bool neverToSurfaces =
        kind == kTypeShaftProfilePlan || kind == kTypeFiveAxisConversionPlan;
    const SParameterRow switches[] = {
        {EnableTrimToZRange, MachType::Bool, kUnitPlain, trimsToRange ? "true" : "false", "true",
         "true", kZRangeHelp},
        {EnableTrimToSurfaces, MachType::Bool, kUnitPlain, TrimToSurfacesDefault(kind),
         neverToSurfaces ? "%1 == false" : "true", "true", kSurfacesHelp},
    };
    DeclareParameterRows(plan, switches);
    // Inputs are looked up at this moment, so one declared after this call does not bring in the
    // surface rows.
    if (HasInput(plan, ProtectedSurfaces))
        DeclareSurfaceRows(plan, kind);

    const CString atLeastZero = MakeDistanceValidationValue(kMinDistance, 0);
    // KeepExteriorOfPasses can be edited just while boundary trimming is on. The linearisation
    // tolerance is the one distance here that must be above 0.
    const SParameterRow boundaries[] = {
        {EnableTrimToBoundaries, MachType::Bool, kUnitPlain, TrimToBoundariesDefault(kind), "true",
         "true", kBoundariesHelp},
        {KeepExteriorOfPasses, MachType::Bool, kUnitPlain,
         kind == kTypeTrimPassesToSurfacePlan ? "true" : "false", "true",
         Call(EnableTrimToBoundaries),
         "Whether the exterior passes are kept after trimming to the boundary."},
        {TrimBoundaryThickness, MachType::Real, kUnitDistance, "0.01", atLeastZero, "true",
         "The thickness of the tube that the boundary is taken to be when flat passes are "
         "trimmed. Parts of a pass inside it count as close to the boundary and are cut only at "
         "a clear intersection; a pass lying wholly inside it is discarded."},
        {JoinGaps, MachType::Real, kUnitDistance, "0.03", atLeastZero, "true",
         "Gaps in a trimmed pass smaller than this are closed."},
        {ArcLinearisationTolerance, MachType::Real, kUnitDistance, "0.01",
         MakeDistanceValidationValue(kMinDistanceEx, 0), "true",
         "The arc linearisation tolerance of the trimmed 2D paths of flat passes."},
    };
    DeclareParameterRows(plan, boundaries);
    // The rotation rows are declared for each kind, with angles of 0.0 outside toolpath editing.
    DeclareRotationRows(plan, kind);
    if (kind == kTypeToolpathEditingPlan)
        DeclareSegmentRangeRows(plan);
}

void DeclareLinkingTrimParameters(CPlanBase& plan)
{
    // TrimToSurfaceSimultanious is declared here whether or not the plan has a ProtectedSurfaces
    // input, and without the other surface rows.
    const SParameterRow rows[] = {
        {EnableTrimToZRange, MachType::Bool, kUnitPlain, "false", "true", "true", kZRangeHelp},
        {EnableTrimToSurfaces, MachType::Bool, kUnitPlain, "false", "true", "true", kSurfacesHelp},
        {TrimToSurfaceSimultanious, MachType::Bool, kUnitPlain, "false", "true", "true",
         PlanWords().undocumentedParameter},
        {EnableTrimToBoundaries, MachType::Bool, kUnitPlain, "false", "true", "true",
         kBoundariesHelp},
    };
    DeclareParameterRows(plan, rows);
}
