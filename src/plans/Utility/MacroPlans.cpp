/*
 * Declares two plans by filling parameter tables whose defaults and checks are expression texts,
 * and supplies their archive, output and evaluation methods. Small helpers compose the longer
 * texts, chiefly those that derive heights and a home point from the extents of the surfaces
 * input. The first plan carries a full set of tool, link and feed parameters of its own. The
 * second adds a few of its own to the machining groups of another kind and then adapts one
 * borrowed text to the inputs it has.
 */
#include "plans/Utility/MacroPlans.h"

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/PlanArchive.h"
#include "plans/Framework/PlanWords.h"
#include "plans/MachiningParameters/CutterParameterTexts.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/MachiningParameters/ToolCatalogueParameters.h"

namespace {
// Id of the parameter whose default text the waterline plan's constructor edits.
constexpr std::int32_t kDefaultEntityLabel = 7131;

// The highest (corner 1) or lowest (corner 0) point of the extents of the
// surfaces plan's first output.
CString ExtentsCorner(int corner)
{
    // Only text is put together here. The surfaces are looked up when the expression is evaluated,
    // so a default built on it follows the surfaces input instead of freezing the extents of the
    // moment the plan was constructed.
    return "GetSinglet(GetExtentsEx(GetPlanOutputByIndex(Surfaces(), 0), 0, 0, 0), " +
           std::to_string(corner) + ")";
}

// Gives the text for the middle of the extents along one axis, where the axis is the letter
// spliced into the position function's name. Corners at 0 and 41 are summed and halved first, so
// RoundUp receives 20.5.
CString MidExtents(const char* axis)
{
    const CString get = CString("Get") + axis + "Position(";
    // The prefix ends in an open bracket, which the pieces joined here must close, once after each
    // corner.
    return "RoundUp((" + get + ExtentsCorner(0) + ") + " + get + ExtentsCorner(1) + ")) / 2)";
}

// Gives the text for a Z level over the highest surface point. The height is expression text, not
// a number, and is added before rounding: a top at 30.2 with "5.0" hands 35.2 to RoundUp.
CString AboveTop(const char* height)
{
    return "RoundUp(GetZPosition(" + ExtentsCorner(1) + ") + " + height + ")";
}

// The argument is a whole phrase, such as "B rotation (rotation around Y)", that completes the
// sentence shared by the three rotation rows.
CString RotationHelp(const char* axis)
{
    return CString("The ") + axis +
           " of the tool being machined with.  This would be inherited from the boundaries.";
}
}  // namespace

// The link defaults build on one another. For a top at 30, the plunge and clearance levels hand 35
// and 40 to RoundUp, and the home point's Z is taken 2 over the resulting clearance, with a check
// that keeps it from being set below that clearance. In X and Y the home point sits at the middle
// of the surfaces. Changing one default text therefore moves the values that call it.
CUVFineFinishingMacroPlan::CUVFineFinishingMacroPlan() : CPlanBase(kTypeUVFineFinishingMacroPlan)
{
    using namespace MacroPlanParam;
    const CString& none = PlanWords().undocumentedParameter;
    DeclareInput(ConstraintBoundaries, kInputDependent, kNoEntity, true, none);
    // The default link levels and the X and Y of the home point are measured on the first output
    // of the plan bound here.
    DeclareInput(Surfaces, kInputDependent, kNoEntity, true, none);
    // Steps, feeds and the flute and shank diameters use this check. The thicknesses and the flat
    // radius use the other one, because their defaults can be zero: a ball-nosed cutter has a flat
    // radius of 0, which has to pass.
    const CString above = "DDV_MinDistanceEx(%1, 0)";
    const CString notBelow = "DDV_MinDistance(%1, 0)";
    const CString angle = "DDV_MinMaxReal(%1, -360, 360)";
    // Tool shape follows from diameter and corner radius. At the defaults, diameter 10 gives
    // corner radius 5 and flute length 25; the difference between 10 and twice 5 is under the
    // minimum diameter of 0.002, so the cutter counts as ball-nosed, with shaft radius 5 and flat
    // radius 0. With a corner radius of 1 the difference is 8, the shaft radius is 10 / 2 = 5 and
    // the flat radius 5 - 1 = 4. The tolerance is there because two computed lengths are rarely
    // exactly equal.
    const SParameterRow rows[] = {
        {ToolThicknessXY, MachType::Real, kUnitDistance, "0", notBelow, "false",
         "The XY thickness applied to the tool.  This thickness is applied to the cutter + "
         "toolholder.  See HARBECK documentation on thicknesses."},
        {ToolThicknessZ, MachType::Real, kUnitDistance, "0", notBelow, "false",
         "The Z thickness applied to the tool.  See HARBECK documentation on thicknesses."},
        {StepMachTolerance, MachType::Real, kUnitDistance, "0.02", above, "true", none},
        {MachStepover, MachType::Real, kUnitDistance, "1", above, "true",
         "You can set a stepover value for Raster Passes, Radial Passes, Spiral Passes, Morphed "
         "Passes and Constant Surface Stepover Passes. For many strategies, Stepover is the "
         "distance between the passes in a plane perpendicular to the cutter axis, but Constant "
         "Surface Stepover measures in the surface. For most strategies this is a 2D distance, "
         "but for Constant Stepover this is a 3D distance."},
        {LinkZPlunge, MachType::Real, kUnitDistance, AboveTop("5.0"), "true", "true", none},
        {LinkZClearance, MachType::Real, kUnitDistance, AboveTop("10.0"), "true", "true", none},
        {LinkHomePointX, MachType::Real, kUnitDistance, MidExtents("X"), "true", "true", none},
        {LinkHomePointY, MachType::Real, kUnitDistance, MidExtents("Y"), "true", "true", none},
        {LinkHomePointZ, MachType::Real, kUnitDistance, "RoundUp(LinkZClearance() + 2.0)",
         "DDV_MinDistance(%1, LinkZClearance())", "true", none},
        {LinkReturnToHomePoint, MachType::Bool, kUnitPlain, "true", "true", "true", none},
        {ToolCutterDiameter, MachType::Real, kUnitDistance, "10",
         "DDV_MinDistance(%1, ToolMinimumDiameter())", "true",
         "The diameter of the cutter used for machining."},
        {ToolCornerRadius, MachType::Real, kUnitDistance, "ToolCutterDiameter() / 2.0",
         "DDV_MinDistanceEx(%1, 0) && DDV_MaxDistance(%1, ToolCutterDiameter() / 2.0)", "true",
         "The corner radius of the cutter for machining."},
        {ToolFluteLength, MachType::Real, kUnitDistance, "2.5 * ToolCutterDiameter()",
         "DDV_MinDistance(%1, " + MakeFluteFloorText(ToolCornerRadius) + ")", "true",
         "The flute length of the cutter.  This defines the height to which we can use for "
         "cutting."},
        {FeedratePlunging, MachType::Real, kUnitDistance, "1000", above, "true", none},
        {FeedrateCutting, MachType::Real, kUnitDistance, "2000", above, "true",
         "The cutting feedrate for the toolpath."},
        {MachParam::ToolARotation, MachType::Real, kUnitAngle, "0", angle, "true",
         RotationHelp("A rotation (rotation around X)")},
        {MachParam::ToolBRotation, MachType::Real, kUnitAngle, "0", angle, "true",
         RotationHelp("B rotation (rotation around Y)")},
        {MachParam::ToolCRotation, MachType::Real, kUnitAngle, "0", angle, "true",
         RotationHelp("C rotation (rotation around Z)")},
        {MachParam::DisplayGlobalRotation, MachType::Bool, kUnitPlain, "false", "true", "true",
         "Whether the displayed rotations are local or global."},
        {MachParam::PreferredRotationModel, MachType::String, kUnitPlain, "\"\"", "true", "true",
         "The preferred rotation model."},
        {MachParam::ToolCutterDiameterAdjusted, MachType::Real, kUnitDistance,
         "ToolCutterDiameter()", "true", "true",
         "DO NOT ADJUST - Different XY & Z thicknesses are implemented by using the Z thickness "
         "throughout, but adjusting the cutter diameter to add the extra XY thickness."},
        {MachParam::ToolMinimumDiameter, MachType::Real, kUnitDistance, "0.002",
         "DDV_MinDistanceEx(%1, 0.0)", "true", "DO NOT ADJUST - The minimum radius of the cutter."},
        {ToolIsBallNosed, MachType::Bool, kUnitPlain,
         "fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) < ToolMinimumDiameter()",
         "true", "true",
         "DO NOT ADJUST - Whether the cutter we are using is ball-nosed when the thickness is "
         "applied."},
        {MachParam::ToolTaperAngle, MachType::Real, kUnitAngle, "0", "DDV_MinMaxReal(%1, 0, 90)",
         "true",
         "The taper angle of the cutter that applies up to the height of the flute length.  This "
         "part of the shaft is not thickend by the toolholderthickness."},
        {ToolShaftRadius, MachType::Real, kUnitDistance,
         "ToolIsBallNosed() ? ToolCornerRadius() : ToolCutterDiameterAdjusted() / 2.0",
         "DDV_MinDistance(%1, ToolCornerRadius())", "true",
         "DO NOT ADJUST - The radius of the cutter which has been adjusted for thicknesses."},
        {ToolFlatRadius, MachType::Real, kUnitDistance,
         "ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()", notBelow, "true",
         "DO NOT ADJUST - The flat radius of the cutter.  The bit between the two corner radii, "
         "this is also adjusted for thicknesses."},
        {MachParam::ToolBodyLength, MachType::Real, kUnitDistance, "ToolFluteLength()",
         "DDV_MinDistance(%1, ToolFluteLength())", "true",
         "The body length of the tool.  Set either this value for a simple cutter definition and "
         "the default macro for body definition will calculate the shape or you have to set this "
         "to the flute length plus the length of the body definition."},
        {MachParam::FluteDiameter, MachType::Real, kUnitDistance, "ToolCutterDiameter()", above,
         "true",
         "DO NOT ADJUST - The flute diameter of the cutter we are using.  This is the width at "
         "the top of the cutting edge (at the top of the flute length)."},
        {MachParam::ToolShankDiameter, MachType::Real, kUnitDistance, "FluteDiameter()", above,
         "true",
         "This is inter-related with the body definition.  The diameter that is at the top of "
         "the cutter."},
        {ToolBodyDefinition, MachType::RealList, kUnitDistance, MakeDefaultBodyText(),
         "DDV_BodyDefinition(%1)", "true",
         "The definition of the bodyshape on top of the flute length.  It is much like the "
         "toolholder in that it sits atop of the definition and defines an arbitrary shape for "
         "collision detection.  This is a series of diameter and heights [d,z,d,z....] and has "
         "some strict validations.  There must be at least four points (even if it is zero "
         "high) and must have increasing z values and does not allow diameters of zero.  See "
         "the HARBECK documentation for the Tool Page for all strategies."},
        {MachParam::ToolHolderDefinition, MachType::RealList, kUnitDistance, "[r: ]",
         "DDV_ToolHolderDefinition(%1)", "true",
         "The definition of the tool holder defined as a series of profiles [d,z,d,z...].  See "
         "the HARBECK documentation for the Tool Page for all strategies."},
        {MachParam::ToolHolderThickness, MachType::Real, kUnitDistance, "1", notBelow, "true",
         "The clearance that is applied to the toolholder distinct from cutter thickness.  The "
         "true toolholder thickness will be the sum of this and max(0, cutterthickness)."},
    };
    DeclareParameterRows(*this, rows);
    DeclareDefaultToolCatalogueParameters(*this);
    // Declared apart from the large table so that it comes after the tool catalogue parameters.
    // Its trailing 1 fills a row field that the other rows leave at its default.
    const SParameterRow indices[] = {
        {SurfaceIndices, MachType::IntList, kUnitPlain, "[i: ]", "true", "true", none, 1},
    };
    DeclareParameterRows(*this, indices);
}

void CUVFineFinishingMacroPlan::Save(EntityArchive& archive)
{
    // Load reads this word before the plan record, so it has to stay in front.
    archive.WriteUInt32(kClassVersion);
    WritePlanToArchive(archive, *this);
}

void CUVFineFinishingMacroPlan::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    // Any other version is refused, lower as well as higher, and the test comes before the record
    // is read, so a refused archive leaves the plan's parameters as constructed.
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    ReadPlanFromArchive(archive, *this);
}

bool CUVFineFinishingMacroPlan::CreateOutputs(EvaPlan&)
{
    // A single toolpath collection is created, and a failure to create it becomes the result of
    // the whole call.
    return CreateOutput(MacroPlanParam::Toolpath, kTypeTessToolpathCollection, true,
                        PlanWords().undocumentedParameter);
}

bool EvaUVFineFinishingMacroPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // The work unit is optional; with a null pointer the progress report is left out.
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return false;
}

CWaterlinePlusParallelPencilPassesPlan::CWaterlinePlusParallelPencilPassesPlan()
    : CMachiningBasePlan(kTypeWaterlinePlusParallelPencilPassesPlan)
{
    using namespace MacroPlanParam;
    const CString& none = PlanWords().undocumentedParameter;
    for (const std::int32_t input : {ConstraintBoundaries, Surfaces, MachiningPassesIn})
        DeclareInput(input, kInputDependent, kNoEntity, true, none);
    // General and final step size both start at 0.5 but neither text calls the other, so changing
    // one leaves the other as it was. The transition overlap is an angle like the transition
    // angle, held to 0 to 10 where the angle itself may run from 0 to 90.
    const SParameterRow rows[] = {
        {WppTransitionAngle, MachType::Real, kUnitAngle, "50", "DDV_MinMaxReal(%1, 0, 90)", "false",
         none},
        {WppGeneralStepSize, MachType::Real, kUnitDistance, "0.5", "DDV_MinRealEx(%1, 0)", "true",
         none},
        {WppFinalStepSize, MachType::Real, kUnitDistance, "0.5", "DDV_MinRealEx(%1, 0)", "false",
         none},
        {WppTransitionOverlap, MachType::Real, kUnitAngle, "0", "DDV_MinMaxReal(%1,0, 10)", "false",
         none},
        {WppHorizAreasReq, MachType::Bool, kUnitPlain, "false", "true", "true", none},
    };
    DeclareParameterRows(*this, rows);
    // The groups of the theoretical rest area detection plan: this kind has
    // none of its own.
    DeclareMachiningParameters(*this, kTypeDetectTheoreticalRestAreasPlan);
    // The kind's label asks whether protected surfaces are a stock model, an
    // input this kind does not have: without that test the label compiles.
    if (CParameterDefinition* label = FindParameter(kDefaultEntityLabel)) {
        // The search text has to match the declared default character for character, spaces
        // included. Taking the leading operator out together with the call keeps the rest well
        // formed: "a || IsStockModel(ProtectedSurfaces()) ? b : c" becomes "a ? b : c". The edit
        // comes after the groups are declared, since the label has to exist before it can be
        // found.
        const CString stock = " || IsStockModel(ProtectedSurfaces())";
        // Finds the first occurrence only. A label without this test is left unchanged, so a
        // reworded default is passed over silently rather than damaged.
        const std::size_t at = label->defaultText.find(stock);
        if (at != CString::npos)
            label->defaultText.erase(at, stock.size());
    }
}

bool CWaterlinePlusParallelPencilPassesPlan::CreateOutputs(EvaPlan&)
{
    // No output is bound for this kind, so there is no step here that could fail.
    return true;
}

EvaWaterlinePlusParallelPencilPassesPlan::~EvaWaterlinePlusParallelPencilPassesPlan() = default;

bool EvaWaterlinePlusParallelPencilPassesPlan::Evaluate(LiveWorkUnit*)
{
    return true;
}
