/*
 * Builds cutters from a plan's tool parameters, compares them with the tool of the plan its passes
 * come from, and prepares surface trimming. SetupSurfaceTrimmingTool drives the trimming: it makes
 * the trim and defragment cutters, sets up the shared surfaceTrimming state, and for plans that
 * trim source passes lets SetupTrimOfSourcePasses add the level box, level height and skip flag
 * before the surfaces are prepared. Other plans may get a warning when the part reaches past the
 * stock model. The comparisons rest on FindRootSourcePlan, which walks back along the passes
 * inputs.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityStore.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityAttributes.h"
#include "Core/RotationAngles.h"
#include "Machining/Tools/CutterOutline.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/Stepover/SurfaceTrimming.h"

using namespace MachParam;

namespace {

// An empty list counts as zero length, so a tool without a body adds nothing to its flute length.
double LastValue(const RealList& list)
{
    return list.Elements().empty() ? 0.0 : list.Elements().back();
}

// Returns the first input recorded under the id, or kNoEntity when there is none.
CEntityKey InputKey(const CPlanBase& plan, std::int32_t id)
{
    for (const CPlanIORecord& input : plan.Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(id))
            return input.key;
    return kNoEntity;
}

bool SameReals(EvaPlan& a, EvaPlan& b, std::int32_t id)
{
    RealList first, second;
    a.GetRealListParameter(id, first);
    b.GetRealListParameter(id, second);
    // Exact comparison: a different length or a difference in the last bit of one value makes the
    // lists unequal.
    return first.Elements() == second.Elements();
}

SAngleTriple ToolRotation(EvaPlan& plan)
{
    return {plan.GetAngleParameter(ToolARotation), plan.GetAngleParameter(ToolBRotation),
            plan.GetAngleParameter(ToolCRotation)};
}

double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}
}  // namespace

CEntityKey EvaMachiningBasePlan::FindRootSourcePlan(CEntityKey start)
{
    CEntityKey result = start;
    // A chain that names itself would never end: each plan is visited once.
    std::vector<CEntityKey> visited;
    for (;;) {
        visited.push_back(result);
        CEntityHolderR<CPlanBase> plan(&Database(), result);
        // Meta plans are followed through their SourcePlan input until another plan type is
        // reached; the holder is rebound on each step, so the condition tests the new plan. A
        // missing or already visited source ends the walk at the current plan.
        while (plan->GetPlanType() == kTypeMetaPlan) {
            const CEntityKey source = InputKey(*plan, SourcePlan);
            if (source == kNoEntity ||
                std::find(visited.begin(), visited.end(), source) != visited.end())
                break;
            visited.push_back(source);
            plan.Acquire(&Database(), source);
        }
        const CEntityKey passesIn = InputKey(*plan, MachiningPassesIn);
        // What is returned is the key reached through the passes inputs, not the plan found behind
        // a meta plan. If A takes passes from B, B is a meta plan on C, and C has no passes input,
        // the answer is B. A loop from A to B and back to A also ends at B.
        if (passesIn == kNoEntity ||
            std::find(visited.begin(), visited.end(), passesIn) != visited.end())
            return result;
        result = passesIn;
    }
}

bool EvaMachiningBasePlan::ToolDiffersFromSource(CEntityKey start)
{
    // With no passes input at start, the root is start itself. Values are compared exactly, and
    // the first difference ends the test. The holder's definition is not part of it:
    // HolderDiffersFromSource covers that, while the holder's thickness is compared here.
    const std::unique_ptr<EvaPlan> root =
        EvaPlan::EvaPlanInteractive(Database(), FindRootSourcePlan(start));
    for (const std::int32_t id : {ToolCornerRadius, ToolCutterDiameterAdjusted})
        if (GetRealParameter(id) != root->GetRealParameter(id))
            return true;
    if (GetAngleParameter(ToolTaperAngle) != root->GetAngleParameter(ToolTaperAngle))
        return true;
    for (const std::int32_t id : {ToolShaftRadius, ToolFluteLength})
        if (GetRealParameter(id) != root->GetRealParameter(id))
            return true;
    if (!SameReals(*this, *root, ToolBodyDefinition))
        return true;
    for (const std::int32_t id : {ToolARotation, ToolBRotation, ToolCRotation})
        if (GetAngleParameter(id) != root->GetAngleParameter(id))
            return true;
    for (const std::int32_t id : {ToolThicknessXY, ToolThicknessZ, ToolHolderThickness})
        if (GetRealParameter(id) != root->GetRealParameter(id))
            return true;
    return false;
}

bool EvaMachiningBasePlan::HolderDiffersFromSource(CEntityKey start)
{
    const std::unique_ptr<EvaPlan> root =
        EvaPlan::EvaPlanInteractive(Database(), FindRootSourcePlan(start));
    return !SameReals(*this, *root, ToolHolderDefinition);
}

bool EvaMachiningBasePlan::CheckProtectedSurfacesToolAxis()
{
    CEntityKey key = kNoEntity;
    // Without protected surfaces, or with a plan that declares no tool rotation, there is no axis
    // to disagree with, so the check passes.
    if (!TryGetEntityKeyParameter(ProtectedSurfaces, key) || key == kNoEntity)
        return true;
    const std::unique_ptr<EvaPlan> protectedPlan = EvaPlan::EvaPlanInteractive(Database(), key);
    if (!protectedPlan->IsParameterDeclared(ToolARotation))
        return true;
    const SAngleTriple theirs = ToolRotation(*protectedPlan);
    const SAngleTriple ours = ToolRotation(*this);
    // The orientations are compared as quaternions because different angle triples can describe
    // the same rotation. The tolerance absorbs rounding in the conversion.
    if (QuaternionDistance(QuaternionFromEulerAngles(theirs), QuaternionFromEulerAngles(ours)) <
        1e-5)
        return true;
    // The mismatch is logged and reported by the return value, not thrown, so the caller has to
    // act on false. The message shows the protected plan's angles first, then this plan's.
    CLogFilePtr(kLogError, &Database())
        .AppendString(MessageText(kMsgStockModelToolAxisMismatch, Degrees(theirs.a),
                                  Degrees(theirs.b), Degrees(theirs.c), Degrees(ours.a),
                                  Degrees(ours.b), Degrees(ours.c)));
    return false;
}

void EvaMachiningBasePlan::BuildToolCutters(EvaPlan& plan, double shaftRadius, double cornerRadius,
                                            double axialThickness, CCutter& cutter, CCutter& grown)
{
    // cutter is the nominal tool with its holder; grown is derived from it and so has to be built
    // second. The holder, axial and XY allowances go in as separate offsets.
    BuildOutlineCutter(plan, shaftRadius, cornerRadius, false, false, cutter);
    grown.InitOffset(cutter, plan.GetRealParameter(ToolHolderThickness), axialThickness,
                     plan.GetRealParameter(ToolThicknessXY));
}

void EvaMachiningBasePlan::BuildOutlineCutter(EvaPlan& plan, double shaftRadius,
                                              double cornerRadius, bool withoutHolder,
                                              bool outlineOnly, CCutter& cutter)
{
    RealList body, holder;
    plan.GetRealListParameter(ToolBodyDefinition, body);
    // Skipping the read leaves the list empty, which is how the outline is built without a holder.
    if (!withoutHolder)
        plan.GetRealListParameter(ToolHolderDefinition, holder);
    // The flute is taken to be at least as long as the corner radius: a flute of 2 with a corner
    // of 3 is built with length 3.
    const double length = std::max(plan.GetRealParameter(ToolFluteLength), cornerRadius);
    CutterOutline outline;
    std::uint64_t cuttingSegments = 0;
    BuildCutterOutline(outline, cuttingSegments, shaftRadius, cornerRadius,
                       plan.GetAngleParameter(ToolTaperAngle), length, body, holder);
    if (outlineOnly)
        cutter.InitFromOutline(outline, cuttingSegments);
    else
        cutter.InitWithOutline(shaftRadius, cornerRadius, outline, cuttingSegments);
}

double EvaMachiningBasePlan::SurfaceTrimThickness()
{
    const bool keepExterior = GetBoolParameter(SurfaceTrimKeepExterior);
    // The axial thickness counts only when the exterior is kept: with an over-thickness of 0.1 and
    // a Z thickness of 0.5 the result is 0.6, otherwise 0.1.
    const double zThickness = keepExterior ? GetRealParameter(ToolThicknessZ) : 0.0;
    return GetRealParameter(OverThickness) + zThickness;
}

void EvaMachiningBasePlan::SetupSurfaceTrimmingTool()
{
    const bool keepExterior = GetBoolParameter(SurfaceTrimKeepExterior);
    const double thickness = SurfaceTrimThickness();
    const double defragThickness = GetRealParameter(DefragmentThickness) + thickness;
    const double corner = GetRealParameter(ToolCornerRadius);
    // A negative thickness shrinks the tool, so the corner is made at least as large as the amount
    // taken off: thickness -0.5 with corner 0.2 uses 0.5. A zero or positive thickness leaves the
    // corner as it is.
    const double cornerRadius = thickness >= 0 ? corner : std::max(-thickness, corner);
    // The short circuit matters: the source plans are opened for comparison only when the exterior
    // is kept.
    const bool outlineOnly = keepExterior && !ToolDiffersFromSource(PlanKey());
    CCutter tool;
    BuildOutlineCutter(*this, GetRealParameter(ToolShaftRadius), cornerRadius,
                       GetBoolParameter(TrimToSurfaceSimultanious), outlineOnly, tool);
    const double holderThickness = GetRealParameter(ToolHolderThickness);
    CCutter trimCutter, defragmentCutter;
    trimCutter.InitOffset(tool, holderThickness, thickness, 0);
    defragmentCutter.InitOffset(tool, holderThickness, defragThickness, 0);
    SetupSurfaceTrimming(surfaceTrimming, *this, trimCutter, defragmentCutter);
    // The plan's own kind: its plan type answers the kind of the passes it
    // trims.
    const std::int32_t ownKind = GetPlan().GetTypeNumber();
    const bool trimsSource =
        ownKind == kTypeTrimPassesToSurfacePlan || ownKind == kTypeTrimPassesToHolderPlan;
    // Runs after SetupSurfaceTrimming because it reads the trim cutter's radius from the state,
    // and before PrepareSurfaceTrimming so that the level box and height are in place by then.
    if (trimsSource)
        SetupTrimOfSourcePasses();
    LiveWorkUnit unit;
    PrepareSurfaceTrimming(*this, unit);
    if (!trimsSource && ProtectsStockModel())
        WarnOfPartPastStockModel(InputKey(GetPlan(), ProtectedSurfaces),
                                 *surfaceTrimming.surfaces.Get());
    // A plan that trims source passes takes its levels from those passes. Other plans get levels
    // from the trim boundaries, and only if they declare the per-level parameter and have it on;
    // the declaration is tested before the value is read.
    if (trimsSource) {
        SetupSurfaceTrimLevels(*this, nullptr, surfaceTrimming.sourcePasses);
    } else if (IsParameterDeclared(TrimToSurfacePerZLevel) &&
               GetBoolParameter(TrimToSurfacePerZLevel)) {
        ToolBoxSet& boundaries = TrimBoundaryBoxSet();
        boundaries.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
        SetupSurfaceTrimLevels(*this, &boundaries, kNoEntity);
    }
}

void EvaMachiningBasePlan::WarnOfPartPastStockModel(CEntityKey stockPlan, EvaBoxSet& block)
{
    // Applies only to a stock model plan, and only when this plan has surfaces. The early returns
    // below are silent, since the method's sole effect is a log entry.
    if (!surfaces.Get() || stockPlan == kNoEntity ||
        Database().GetEntityStore().GetEntityType(stockPlan) != kTypeStockModelPlan)
        return;
    EvaPlan stock(Database(), stockPlan);
    // A stock model of another tool axis is refused by its own check; the
    // two boxes are then in frames of their own.
    for (const std::int32_t rotation : {ToolARotation, ToolBRotation, ToolCRotation})
        if (!stock.IsParameterDeclared(rotation) ||
            stock.GetRealParameter(rotation) != GetRealParameter(rotation))
            return;
    if (!stock.IsParameterDeclared(PosZHi))
        return;
    // A copy, because the box is cut down to the boundary region below; the block's box is only
    // read.
    FloatBox part = Surfaces().GetExtents();
    const FloatBox& sides = block.GetExtents();
    if (part.count == 0 || sides.count == 0)
        return;
    // Only the part where the plan machines: inside its boundaries' box,
    // when it has any.
    const CEntityKey boundaries = ReadConstraintBoundariesOutput();
    if (boundaries != kNoEntity) {
        CEntityHolderR<CTessBoundaryCollection> collection(GetDatabase(), boundaries);
        const FloatBox& region = collection->extent;
        if (region.count > 0) {
            // Only x and y are cut to the region. The height stays that of the whole part.
            part.xmin = std::max(part.xmin, region.xmin);
            part.xmax = std::min(part.xmax, region.xmax);
            part.ymin = std::max(part.ymin, region.ymin);
            part.ymax = std::min(part.ymax, region.ymax);
            // The part and the region do not overlap, so there is nothing to compare.
            if (part.xmin > part.xmax || part.ymin > part.ymax)
                return;
        }
    }
    const double top = stock.GetRealParameter(PosZHi);
    const double tolerance = GetRealParameter(StepMachTolerance);
    // The block's sides are known to its grid's spacing only.
    const double side = tolerance + (stock.IsParameterDeclared(MachWeaveResolution)
                                         ? stock.GetRealParameter(MachWeaveResolution)
                                         : 0.0);
    const bool above = part.zmax > top + tolerance;
    const bool outside = part.xmin < sides.xmin - side || part.xmax > sides.xmax + side ||
                         part.ymin < sides.ymin - side || part.ymax > sides.ymax + side;
    if (!above && !outside)
        return;
    const auto label = [this](CEntityKey key) {
        CEntityAttributesHolderR attributes;
        attributes.OpenByKey(&Database(), key, true);
        return attributes->GetDisplayName();
    };
    const auto number = [](double value) { return FormatReal(value, 4, false, ".", true, false); };
    const CString plan = label(PlanKey()), stockLabel = label(stockPlan);
    // The c_str() pointers belong to temporary strings that live until the end of this statement,
    // so the formatting calls have to stay inside it. The argument order must match the
    // placeholders of the message.
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(
            kMsgPartPastStockModel, plan.c_str(), stockLabel.c_str(), number(part.zmax).c_str(),
            number(part.xmin).c_str(), number(part.xmax).c_str(), number(part.ymin).c_str(),
            number(part.ymax).c_str(), number(top).c_str(), number(sides.xmin).c_str(),
            number(sides.xmax).c_str(), number(sides.ymin).c_str(), number(sides.ymax).c_str(),
            stockLabel.c_str()));
}

void EvaMachiningBasePlan::SetupTrimOfSourcePasses()
{
    CSurfaceTrimmingState& state = surfaceTrimming;
    const CEntityKey sourcePlan = InputKey(GetPlan(), MachiningPassesIn);
    CEntityKey sourceKey = kNoEntity;
    {
        // The inner scope closes the plan holder as soon as the output key is known, before the
        // passes are opened.
        CEntityHolderR<CPlanBase> plan(&Database(), sourcePlan);
        sourceKey = plan->GetOutputKey(0);
    }
    CEntityHolderR<CMachiningPassesCollection> source(&Database(), sourceKey);
    // An empty source leaves the state untouched: sourcePasses, the level box and height, and the
    // skip flag are not set.
    if (source->GetMembers().IsEmpty())
        return;
    state.sourcePasses = sourceKey;

    FloatBox box = source->extent;
    float top = box.zmax;
    const CEntityKey protectedPlan = InputKey(GetPlan(), ProtectedSurfaces);
    if (protectedPlan != kNoEntity) {
        CEntityKey surfacesKey = kNoEntity;
        {
            CEntityHolderR<CPlanBase> plan(&Database(), protectedPlan);
            surfacesKey = plan->GetOutputKey(0);
        }
        if (surfacesKey != kNoEntity) {
            CEntityHolderR<CTessCollection> surfaces(&Database(), surfacesKey);
            // Protected surfaces can stand higher than the passes, and the level height has to lie
            // above both.
            if (surfaces->extent.count > 0)
                top = std::max(top, surfaces->extent.zmax);
        }
    }
    const float reach = static_cast<float>(state.trimCutter.radius);
    // A top of 20 and a cutter radius of 5 give a level height of 35. The sides of the box grow by
    // the radius plus 1, here 6, while its z range stays that of the passes.
    state.levelHeight = top + 10 + reach;
    box.xmin -= reach + 1, box.xmax += reach + 1;
    box.ymin -= reach + 1, box.ymax += reach + 1;
    state.levelBox = box;

    const bool toolDiffers =
        HolderDiffersFromSource(sourcePlan) || ToolDiffersFromSource(sourcePlan);
    bool skip = false;
    if (toolDiffers) {
        CEntityHolderR<CTessBoundaryCollection> own(&Database(), GetPlan().GetOutputKey(0));
        // Skipping is considered only when this plan's tool differs from the root plan's, yet the
        // geometry stored with the passes matches the one stored on this plan's own output. The
        // holder test then decides.
        if (source->toolGeometry.IsSameTool(own->toolGeometry))
            skip = SourceHolderClears(sourcePlan, source->toolGeometry);
    }
    // Set on both outcomes, so a value left by an earlier setup does not carry over.
    state.trimmer.SetSkip(skip);
}

bool EvaMachiningBasePlan::SourceHolderClears(CEntityKey sourcePlan, const CToolGeometry& source)
{
    // Without a source holder there is no profile to compare with, so trimming is not skipped.
    if (source.ToolHolderDefinition.Elements().empty())
        return false;
    RealList holder;
    GetRealListParameter(ToolHolderDefinition, holder);
    CutterOutline outline;
    std::uint64_t cuttingSegments = 0;
    // A mixed tool: radii, taper, flute and body come from the source geometry, the holder from
    // this plan.
    BuildCutterOutline(outline, cuttingSegments, source.CutterRadius, source.ToolCornerRadius,
                       source.ToolTaperAngle, source.ToolFluteLength, source.ToolBodyDefinition,
                       holder);
    CCutter sourceTool;
    sourceTool.InitFromOutline(outline, cuttingSegments);

    const std::unique_ptr<EvaPlan> sourceEvaluator =
        EvaPlan::EvaPlanInteractive(Database(), sourcePlan);
    // Only the difference in holder thickness is applied: 3 here against 2 at the source grows the
    // holder by 1, and a thicker source gives a negative growth. If the source declares no holder
    // definition, the full thickness is used.
    double growth = GetRealParameter(ToolHolderThickness);
    if (sourceEvaluator->IsParameterDeclared(ToolHolderDefinition))
        growth -= sourceEvaluator->GetRealParameter(ToolHolderThickness);
    CCutter grown;
    grown.InitOffset(sourceTool, growth, 0, 0);

    // Both sides of the comparison measure the holder's start the same way, as flute length plus
    // the last body value: the source's tool goes into the drop, this plan's into the final test.
    // The test is strict, so an equal height returns false and the passes are trimmed.
    const double clearance = grown.DropOntoHolderProfile(
        source.ToolHolderDefinition, source.ToolFluteLength + LastValue(source.ToolBodyDefinition));
    RealList body;
    GetRealListParameter(ToolBodyDefinition, body);
    return clearance < GetRealParameter(ToolFluteLength) + LastValue(body);
}
