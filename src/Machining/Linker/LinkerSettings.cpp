/*
 * Turns the parameters of a linking plan, and of the passes plan it links, into plain members.
 * ReadLinkSettings finds the source plan and the kind of its passes first, because nearly every
 * later choice depends on that kind, and then calls the readers for surface ramps, profile ramps
 * and boundary trimming. SLinkerContext::Init comes after it, since it builds heights and the
 * clearance plane from the finished settings, and it also clears the state carried from one link
 * to the next. Parameters a plan may lack go through the Declared helpers, which ask before they
 * read.
 */
#include "Machining/Linker/LinkerSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Machining/Drilling/DrillingPlanChain.h"
#include "Machining/Linker/LinkerMessages.h"
#include "Machining/Linker/LinkerParameterIds.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

using namespace LinkerParam;

namespace {
// Atomic, so that installing a reader and loading it from different threads is no data race. While
// it is null, ReadLinkSettings gives every source the kind Other.
std::atomic<PassesKindReader> g_passesKindReader{nullptr};

// The result of the try is dropped on purpose: the key starts as kNoEntity, so a parameter that
// leaves it unwritten comes back as no entity and the caller tests for that.
CEntityKey KeyParameter(EvaPlan& plan, std::int32_t id)
{
    CEntityKey key = kNoEntity;
    plan.TryGetEntityKeyParameter(id, key);
    return key;
}

// The fallback is used only for an undeclared parameter. A declared zero comes back as zero, so a
// caller that must tell the two apart passes a value such as -1.
double DeclaredReal(EvaPlan& plan, std::int32_t id, double otherwise)
{
    return plan.IsParameterDeclared(id) ? plan.GetRealParameter(id) : otherwise;
}

// An undeclared angle and a declared zero look the same to the caller, which suits rotations,
// where both mean unturned.
double DeclaredAngle(EvaPlan& plan, std::int32_t id)
{
    return plan.IsParameterDeclared(id) ? plan.GetAngleParameter(id) : 0;
}

// The order of the two tests matters: the value is read only once the parameter is known to be
// declared.
bool DeclaredBool(EvaPlan& plan, std::int32_t id)
{
    return plan.IsParameterDeclared(id) && plan.GetBoolParameter(id);
}

// The holder lives only for this call, so the plan is no longer held here when the caller opens it
// again to follow the chain.
std::int32_t PlanTypeOf(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CPlanBase> plan(&database, key);
    return plan->GetPlanType();
}
}  // namespace

// A later reader replaces the earlier one and a null one brings back the kind Other. Settings
// already read keep the kind they were given.
void InstallPassesKindReader(PassesKindReader reader)
{
    g_passesKindReader.store(reader);
}

// Takes the passes' own plan, not the linking plan, and needs PassesKind to be set already.
void SLinkerSettings::ReadBoundaryTrim(EvaPlan& source)
{
    // The reset comes before the early returns, so settings read a second time keep no boundary
    // from the first.
    TrimBoundariesKey = kNoEntity;
    TrimBoundaryBand = 0;
    TrimBlockTop = 0;
    TrimKeepsExterior = false;
    TrimTurned = false;
    // Trimming needs passes cut in levels, not linked by region, and the switch turned on. The
    // kind is tested first, so a plan of another kind is not even asked for the switch.
    if (!IsLevelPassesKind(PassesKind) || IsRegionLinkedPassesKind(PassesKind) ||
        !DeclaredBool(source, EnableTrimToBoundaries))
        return;
    const CEntityKey constraint = KeyParameter(source, ConstraintBoundaries);
    if (constraint == kNoEntity)
        return;
    {
        // What is kept is the key of the boundaries the constraint plan puts out, not the key of
        // the plan that was named.
        CEntityHolderR<CPlanBase> plan(&source.Database(), constraint);
        TrimBoundariesKey = plan->FindOutputKey(BoundariesOutput);
    }
    TrimBoundaryBand = DeclaredReal(source, TrimBoundaryThickness, 0);
    // Zero would be a real height, so an undeclared block top becomes minus infinity, which lies
    // below every finite height.
    TrimBlockTop = DeclaredReal(source, PosZHi, -std::numeric_limits<double>::infinity());
    TrimKeepsExterior = DeclaredBool(source, KeepExteriorOfPasses);
    // One angle other than zero among the six is enough, and the comparison is exact: rotations of
    // 0, 0.1 and 0 set the flag. Once it is set, the remaining angles are not read.
    for (const std::int32_t id :
         {TrimBoundaryARotation, TrimBoundaryBRotation, TrimBoundaryCRotation, TrimPassARotation,
          TrimPassBRotation, TrimPassCRotation})
        TrimTurned = TrimTurned || DeclaredAngle(source, id) != 0;
}

// The order of the steps counts: the source and its kind come first, then the retract style before
// the smoothing radius, and the ramp step before the surface ramps that divide by it.
void SLinkerSettings::ReadLinkSettings(EvaPlan& linking)
{
    CEntityDatabase& database = linking.Database();
    MachiningPassesKey = KeyParameter(linking, MachiningPasses);
    const std::unique_ptr<EvaPlan> source =
        EvaPlan::EvaPlanInteractive(database, MachiningPassesKey);
    // Remembered here while the plan is held and used much further down, where a source whose two
    // type numbers differ is trimmed to the surfaces whatever its switches say.
    bool sourceTypeDiffers = false;
    {
        CEntityHolderR<CPlanBase> plan(&database, MachiningPassesKey);
        MachiningPassesPlanType = plan->GetPlanType();
        sourceTypeDiffers = plan->GetTypeNumber() != MachiningPassesPlanType;
        InputCollectionKey = plan->GetOutputKey(0);
    }
    {
        CEntityHolderR<CMachiningPassesCollection> input(&database, InputCollectionKey);
        AdjacencyKey = input->fragAdjacencyKey;
    }

    // An offset plan has no passes of its own kind: the kind is that of the
    // plan at the end of the chain of offset plans.
    CEntityKey kindPlan = MachiningPassesKey;
    // MachiningPassesKey and MachiningPassesPlanType go on naming the offset plan itself. Only
    // kindPlan moves along the chain, so the passes linked are still the offset ones.
    SourceIsOffset = false;
    if (MachiningPassesPlanType == kTypeAxiallyOffsetPassesPlan) {
        std::vector<CEntityKey> visited;
        while (PlanTypeOf(database, kindPlan) == kTypeAxiallyOffsetPassesPlan) {
            // A chain that names itself would be followed for ever.
            if (std::find(visited.begin(), visited.end(), kindPlan) != visited.end())
                ThrowSourceLocationException(kMsgBadInputData);
            // With plan A offsetting B and B offsetting A, the list holds A and B when A turns up
            // again, and the search above then throws. A chain that ends at another type of plan
            // leaves the loop by its condition.
            visited.push_back(kindPlan);
            const std::unique_ptr<EvaPlan> offset = EvaPlan::EvaPlanInteractive(database, kindPlan);
            kindPlan = KeyParameter(*offset, MachiningPassesIn);
        }
        SourceIsOffset = true;
    }
    // Loaded once into a local, so the pointer tested is the pointer called even if another reader
    // is installed in between.
    const PassesKindReader kindOf = g_passesKindReader.load();
    PassesKind = kindOf ? kindOf(&database, kindPlan) : ::PassesKind::Other;
    PlanType = linking.GetPlan().GetPlanType();

    // Any other style, 0 among them, leaves both flags false.
    const std::int32_t directionStyle = linking.GetIntParameter(LinkDirectionStyle);
    DirectionStyleIs1 = directionStyle == 1;
    DirectionStyleIs2Or3 = directionStyle == 2 || directionStyle == 3;
    LinkReverseDirection = linking.GetBoolParameter(LinkerParam::LinkReverseDirection);
    // This asks for the type of the plan named, not for the kind at the end of the chain, so both
    // options below are false for an offset plan even when it offsets zigzag passes.
    const bool zigZagSource = MachiningPassesPlanType == kTypeZigZagRoughingPassesPlan;
    Link2ndReverseDirection =
        zigZagSource && linking.GetBoolParameter(LinkerParam::Link2ndReverseDirection);
    LinkReverseOrder = zigZagSource && linking.GetBoolParameter(LinkerParam::LinkReverseOrder);
    LinkRFDiscardShortPass = linking.GetBoolParameter(LinkerParam::LinkRFDiscardShortPass);
    LinkRFMinPassLength = linking.GetRealParameter(LinkerParam::LinkRFMinPassLength);
    LinkRFDiscardSmallProfile = linking.GetBoolParameter(LinkerParam::LinkRFDiscardSmallProfile);
    LinkRFMinProfileDiameter = linking.GetRealParameter(LinkerParam::LinkRFMinProfileDiameter);
    LinkDownMilling = linking.GetBoolParameter(LinkerParam::LinkDownMilling);
    LinkDMExtendStart = linking.GetRealParameter(LinkerParam::LinkDMExtendStart);
    LinkDMExtendEnd = linking.GetRealParameter(LinkerParam::LinkDMExtendEnd);
    LinkDMShallowSlope = linking.GetAngleParameter(LinkerParam::LinkDMShallowSlope);
    LinkDMMoveBreaks = linking.GetRealParameter(LinkerParam::LinkDMMoveBreaks);
    LinkDMMoveIteration = linking.GetIntParameter(LinkerParam::LinkDMMoveIteration);
    // Held as a fraction: 25 percent becomes 0.25.
    LinkDMMergePercentage = linking.GetRealParameter(LinkerParam::LinkDMMergePercentage) * 0.01;
    LinkRFDiscardSpikes = linking.GetBoolParameter(LinkerParam::LinkRFDiscardSpikes);
    LinkRGEndSpikesOnly = linking.GetBoolParameter(LinkerParam::LinkRGEndSpikesOnly);
    LinkRFMaxSpikeAngle = linking.GetAngleParameter(LinkerParam::LinkRFMaxSpikeAngle);
    LinkRFMaxSpikeSearchLength = linking.GetRealParameter(LinkerParam::LinkRFMaxSpikeSearchLength);

    // Drilling cycles are ordered as they stand: no ordering option applies.
    const bool ordered = PassesKind != ::PassesKind::DrillingCycle;
    // For drilling cycles these two helpers return false or 0 without reading the parameter, so a
    // value left in the plan has no effect.
    auto orderingFlag = [&](std::int32_t id) { return ordered && linking.GetBoolParameter(id); };
    auto orderingReal = [&](std::int32_t id) {
        return ordered ? linking.GetRealParameter(id) : 0.0;
    };
    LinkORWholeLevelBeforeNext = orderingFlag(LinkerParam::LinkORWholeLevelBeforeNext);
    LinkHeadNorthwards = orderingFlag(LinkerParam::LinkHeadNorthwards);
    // The simple order wins over the type stored in the plan and is passed on as type 0. This line
    // does not go through the ordering helpers, so it applies to drilling cycles too.
    LinkOrderingType = linking.GetBoolParameter(LinkSimpleOrder)
                           ? 0
                           : linking.GetIntParameter(LinkerParam::LinkOrderingType);
    LinkORLimitRangeSameLevel = orderingFlag(LinkerParam::LinkORLimitRangeSameLevel);
    LinkORSameLevelOverlap = orderingReal(LinkerParam::LinkORSameLevelOverlap);
    LinkORSameLevelUseApproach = orderingFlag(LinkerParam::LinkORSameLevelUseApproach);
    LinkORLimitRangeAdjacentLevel = orderingFlag(LinkerParam::LinkORLimitRangeAdjacentLevel);
    LinkORAdjacentLevelOverlap = orderingReal(LinkerParam::LinkORAdjacentLevelOverlap);
    LinkORLimitRangeOverLevel = orderingFlag(LinkerParam::LinkORLimitRangeOverLevel);
    LinkOROverLevelOverlap = orderingReal(LinkerParam::LinkOROverLevelOverlap);
    LinkORMeasureInUV = orderingFlag(LinkerParam::LinkORMeasureInUV);
    LinkORAccurateClosestPair = orderingFlag(LinkerParam::LinkORAccurateClosestPair);
    // In a constant stepover linking plan the ordering runs against the plan's switch: with
    // LinkReverseDirection false this is true. LinkReverseDirection itself keeps the plan's value,
    // so the two members must not be used for each other.
    OrderingReverseDirection = PlanType == kTypeConstantStepoverLinkingPlan && ordered
                                   ? !LinkReverseDirection
                                   : LinkReverseDirection;
    LinkORLocalNorth = orderingFlag(LinkerParam::LinkORLocalNorth);
    LinkORLocalNorthReverseFor = orderingFlag(LinkerParam::LinkORLocalNorthReverseFor);
    LinkORRestrictOverlapForReversed = orderingFlag(LinkerParam::LinkORRestrictOverlapForReversed);
    LinkORCoagulateBunches = orderingFlag(LinkerParam::LinkORCoagulateBunches);
    LinkORUsePrerequisiteStack = orderingFlag(LinkerParam::LinkORUsePrerequisiteStack);

    // A post hands the holes to its cycles with the links' points alone,
    // which rise straight out of each hole and fall straight into the next:
    // a shortest route goes at feed over the part, and the cycles would go
    // along it at rapid, up from a start on the hole's rim.
    const std::int32_t retractStyle = linking.GetIntParameter(LinkRetractStyle);
    // Only style 0 on holes is overridden; a drilling plan with another style keeps it.
    const bool drillingShortestRoute =
        retractStyle == 0 && PassesKind == ::PassesKind::DrillingCycle;
    if (drillingShortestRoute)
        CLogFilePtr(kLogWarning, &database).AppendString(MessageText(kMsgDrillingShortestRoute));
    // Drilling with style 0 therefore ends with this flag true and RetractStyleIs2 false, the same
    // pair as a style that is neither 0 nor 2.
    RetractStyleNonZero = retractStyle != 0 || drillingShortestRoute;
    RetractStyleIs2 = retractStyle == 2;
    const std::int32_t trimmingStyle = linking.GetIntParameter(LinkTrimmingStyle);
    TrimmingStyleIs0 = trimmingStyle == 0;
    TrimmingStyleIs2 = trimmingStyle == 2;
    TrimmingStyleIs1 = trimmingStyle == 1;
    LinkTrimMinOverlapDiff = linking.GetRealParameter(LinkerParam::LinkTrimMinOverlapDiff);
    LinkMaxAllowedTrimming = linking.GetRealParameter(LinkerParam::LinkMaxAllowedTrimming);
    LinkMaxStayOnSurface = linking.GetRealParameter(LinkerParam::LinkMaxStayOnSurface);
    LinkVerticalLeadInRadius = linking.GetRealParameter(LinkerParam::LinkVerticalLeadInRadius);
    LinkVerticalLeadOutRadius = linking.GetRealParameter(LinkerParam::LinkVerticalLeadOutRadius);
    LinkCurlOverradius = linking.GetRealParameter(LinkerParam::LinkCurlOverradius);
    LinkCurlDownRadius = linking.GetRealParameter(LinkerParam::LinkCurlDownRadius);
    // Depends on RetractStyleNonZero set above. Only links of style 0 are smoothed, and drilling
    // cycles never are, since their style 0 has already been turned into a retract.
    LinkSmoothingRadius =
        RetractStyleNonZero ? 0 : linking.GetRealParameter(LinkerParam::LinkSmoothingRadius);
    LinkMinSmoothingAngle = linking.GetAngleParameter(LinkerParam::LinkMinSmoothingAngle);
    LinkClearSurfaceWithin = linking.GetRealParameter(LinkerParam::LinkClearSurfaceWithin);
    LinkClearSurfaceBy = linking.GetRealParameter(LinkerParam::LinkClearSurfaceBy);
    LinkMinArcAngle = DeclaredAngle(linking, LinkerParam::LinkMinArcAngle);
    LinkMinThinningTolerance = linking.GetRealParameter(LinkerParam::LinkMinThinningTolerance);
    LinkRampHeightOffset = linking.GetRealParameter(LinkerParam::LinkRampHeightOffset);
    LinkAllowWandering = linking.GetBoolParameter(LinkerParam::LinkAllowWandering);
    LinkWanderInitialOffset = linking.GetRealParameter(LinkerParam::LinkWanderInitialOffset);
    LinkWanderDistanceRatioLo = linking.GetRealParameter(LinkerParam::LinkWanderDistanceRatioLo);
    LinkWanderDistanceRatioHi = linking.GetRealParameter(LinkerParam::LinkWanderDistanceRatioHi);
    ProfileRampDropPerStep = DeclaredReal(linking, LinkerParam::ProfileRampDropPerStep, 0);
    ProfileRampScanForward = DeclaredReal(linking, LinkerParam::ProfileRampScanForward, 0);
    MaxRampAngle = linking.GetAngleParameter(LinkerParam::MaxRampAngle);
    LiftAngle = linking.GetAngleParameter(LinkerParam::LiftAngle);
    HorizontalLeadInRadius = linking.GetRealParameter(LinkerParam::HorizontalLeadInRadius);
    HorizontalLeadOutRadius = linking.GetRealParameter(LinkerParam::HorizontalLeadOutRadius);
    const double stepdown = linking.GetRealParameter(Stepdown);
    const double stepover = linking.GetRealParameter(MachStepover);
    // With a stepdown of 2 and a stepover of 5 the step is 2 for zigzag roughing and 5 for other
    // kinds. It must be set before ReadSurfaceRampSettings, which derives the ramp length from it.
    RampStep = PassesKind == ::PassesKind::ZigZagRoughing ? stepdown : std::max(stepdown, stepover);
    ClearingStepover = IsClearingPassesKind(PassesKind) ? stepover : 0;

    // Both readers set their members to defaults and return early for kinds they do not serve, so
    // they can be called for every source.
    ReadSurfaceRampSettings(linking);
    ReadProfileRampSettings(linking);

    // When the two types agree, both switches of the source must be on, and the second is read
    // only if the first is.
    TrimToSurfaces = sourceTypeDiffers;
    if (!TrimToSurfaces && source->GetBoolParameter(EnableTrimToSurfaces))
        TrimToSurfaces = source->GetBoolParameter(TrimToSurfaceSimultanious);
    ReadBoundaryTrim(*source);
    // Holes passed on by a transform plan keep the set-up clearance the
    // drilling plan behind it gives them: the transform declares none.
    DrillingSetUpClearance = 0;
    if (PassesKind == ::PassesKind::DrillingCycle) {
        // The search starts from the plan named, which may itself be a transform. If it finds no
        // drilling plan the clearance stays 0.
        const CEntityKey drillingKey = DrillingSourcePlan(database, MachiningPassesKey);
        if (drillingKey != kNoEntity) {
            const std::unique_ptr<EvaPlan> drilling =
                EvaPlan::EvaPlanInteractive(database, drillingKey);
            DrillingSetUpClearance =
                DeclaredReal(*drilling, LinkerParam::DrillingSetUpClearance, 0);
        }
    }
    EnableZProfileRamp = linking.GetBoolParameter(LinkerParam::EnableZProfileRamp);
    MachineAlongCurveSide = 0;
    MachineAlongCurveCutterComp = 0;
    MachineAlongCurveCutterCompLength = 0;
    // The side belongs to the passes and is read from the source, while the compensation belongs
    // to the linking plan. Both start from 0, which stands if the parameter cannot be read, and
    // the length is looked up only when there is a compensation.
    if (PassesKind == ::PassesKind::AlongCurve) {
        int side = 0;
        source->TryGetIntParameter(LinkerParam::MachineAlongCurveSide, side);
        MachineAlongCurveSide = side;
        int comp = 0;
        linking.TryGetIntParameter(LinkerParam::MachineAlongCurveCutterComp, comp);
        MachineAlongCurveCutterComp = comp;
        if (comp != 0)
            MachineAlongCurveCutterCompLength =
                DeclaredReal(linking, LinkerParam::MachineAlongCurveCutterCompLength, 0);
    }
    MachHorzAreaPassOutToIn = false;
    if (PassesKind == ::PassesKind::HorizontalArea) {
        const std::unique_ptr<EvaPlan> passes =
            EvaPlan::EvaPlanInteractive(database, MachiningPassesKey);
        MachHorzAreaPassOutToIn = passes->GetBoolParameter(LinkerParam::MachHorzAreaPassOutToIn);
    }

    ToolHolderThickness = linking.GetRealParameter(LinkerParam::ToolHolderThickness);
    // The stock in Z is the base of both differences below. With 0.5 here and a linker thickness
    // of 0.3 the narrowing is 0.2; a thickness of 0.8 gives 0, because the maximum keeps it from
    // going negative.
    const double floorStock = linking.GetRealParameter(LinkerParam::ToolThicknessZ);
    LinkerNarrowing =
        std::max(0.0, floorStock - linking.GetRealParameter(LinkerParam::LinkerToolThickness));
    // Without a stock of its own for the sides the floor stock stands in, and the excess is 0.
    // Side stock of 0.7 over floor stock of 0.5 gives 0.2, and less on the sides than on the floor
    // gives 0.
    SideStockExcess =
        std::max(0.0, DeclaredReal(linking, LinkerParam::ToolThicknessXY, floorStock) - floorStock);
    // Exact comparison with zero: the smallest clearance, tolerance or side excess that is left
    // makes this false.
    ZeroLinkThickness = LinkMinThinningTolerance + LinkClearSurfaceBy == 0 && SideStockExcess == 0;
}

// Needs PassesKind and RampStep, so it can run only after ReadLinkSettings has set them.
void SLinkerSettings::ReadSurfaceRampSettings(EvaPlan& linking)
{
    LinkSurfaceRampSmooth = false;
    SurfaceRampStyleIs1 = false;
    SurfaceRampMaxDeviation = 0;
    SurfaceRampExludeSameLevel = false;
    SurfaceRampCosAngle = 0;
    SurfaceRampTanAngle = 0;
    SurfaceRampLength = 0;
    SurfaceRampSteps = 0;
    // These kinds get no surface ramp. They leave with the zeros set above, and a length of 0 is
    // what tells that there is none.
    if (PassesKind == ::PassesKind::AreaClearance || PassesKind == ::PassesKind::HorizontalArea ||
        PassesKind == ::PassesKind::CoreRoughing || PassesKind == ::PassesKind::AlongCurve ||
        PassesKind == ::PassesKind::ZigZagRoughing)
        return;
    LinkSurfaceRampSmooth = linking.GetBoolParameter(LinkerParam::LinkSurfaceRampSmooth);
    SurfaceRampStyleIs1 = linking.GetIntParameter(SurfaceRampStyle) == 1;
    SurfaceRampMaxDeviation = linking.GetRealParameter(LinkerParam::SurfaceRampMaxDeviation);
    SurfaceRampExludeSameLevel = linking.GetBoolParameter(LinkerParam::SurfaceRampExludeSameLevel);
    // The cosine is that of the full angle, while the tangent below uses a reduced one, so the two
    // do not describe the same slope and neither can be worked out from the other.
    const double angle = linking.GetAngleParameter(SurfaceRampAngle);
    SurfaceRampCosAngle = std::cos(angle);
    // The difference is a percentage taken off the angle. For 10 degrees and a difference of 20
    // the tangent is that of 8 degrees, about 0.1405, and a RampStep of 2 then needs a length of
    // about 14.2. A difference of 100 gives a tangent of 0 and so no length.
    SurfaceRampTanAngle =
        std::tan(angle * (1 - linking.GetRealParameter(SurfaceRampAngleDiff) * 0.01));
    // A flat ramp has no length that reaches the next step; 0 says there is
    // no ramp instead of an infinite one.
    SurfaceRampLength = SurfaceRampTanAngle > 0 ? RampStep / SurfaceRampTanAngle : 0;
    SurfaceRampSteps = linking.GetIntParameter(LinkerParam::SurfaceRampSteps);
}

// Works in three stages: defaults for every kind, then what all profile passes share, then what
// waterline passes do without. A new parameter has to be put in the stage whose plans declare it.
void SLinkerSettings::ReadProfileRampSettings(EvaPlan& linking)
{
    // A fixed count for every kind of passes, not read from the plan.
    FragSampleCount = 100;
    LinkByZLevel = false;
    RampHeightOffset = 0;
    HelixDiameter = 0;
    ProfileRampStyleIs0 = false;
    DropPerHelixRevolution = 0;
    MinProfileRampDiameter = 0;
    ExcludeFirstLevel = false;
    ProfileLinkRadius = 0;
    ProfileLinkAdvanceRound = 0;
    LinkForceRetractRampMotion = false;
    const bool profiles = IsProfilePassesKind(PassesKind);
    if (!profiles)
        return;
    LinkByZLevel = linking.GetBoolParameter(LinkerParam::LinkByZLevel);
    RampHeightOffset = linking.GetRealParameter(LinkerParam::RampHeightOffset);
    HelixDiameter = linking.GetRealParameter(LinkerParam::HelixDiameter);
    ProfileRampStyleIs0 = linking.GetIntParameter(ProfileRampStyle) == 0;
    DropPerHelixRevolution = linking.GetRealParameter(LinkerParam::DropPerHelixRevolution);
    MinProfileRampDiameter = linking.GetRealParameter(LinkerParam::MinProfileRampDiameter);
    // Waterline passes stop here with the first level included, both link values at 0 and no
    // forced retract.
    if (PassesKind == ::PassesKind::Waterline)
        return;
    ExcludeFirstLevel = linking.GetBoolParameter(LinkerParam::ExcludeFirstLevel);
    ProfileLinkRadius = linking.GetRealParameter(LinkerParam::ProfileLinkRadius);
    ProfileLinkAdvanceRound = linking.GetRealParameter(LinkerParam::ProfileLinkAdvanceRound);
    LinkForceRetractRampMotion = linking.GetBoolParameter(LinkerParam::LinkForceRetractRampMotion);
}

// The context keeps a pointer to the settings and to the database, not copies, so both must
// outlive it. The settings must already be filled, since the heights and the clearance plane are
// worked out from them.
void SLinkerContext::Init(const SLinkerSettings& linker, EvaPlan& linking)
{
    settings = &linker;
    database = &linking.Database();
    // What one run carries from link to link is cleared here, so a context used again does not
    // start from the last height or length of the run before.
    previousLinked = false;
    carriedHeight = 0;
    firstThinning = {};
    secondThinning = {};
    linkedCuttingLength = 0;
    StepMachTolerance = DeclaredReal(linking, LinkerParam::StepMachTolerance, 0);
    // The fallback is -1 because 0 is a possible declared diameter; a negative value shows that
    // the plan has none.
    MinProfileDiameter = DeclaredReal(linking, LinkerParam::MinProfileDiameter, -1);
    SurfaceRampMaxVerticalChange =
        DeclaredReal(linking, LinkerParam::SurfaceRampMaxVerticalChange, 0);
    LinkRampDownToPasses = DeclaredBool(linking, LinkerParam::LinkRampDownToPasses);
    ToolARotation = DeclaredAngle(linking, LinkerParam::ToolARotation);
    ToolBRotation = DeclaredAngle(linking, LinkerParam::ToolBRotation);
    ToolCRotation = DeclaredAngle(linking, LinkerParam::ToolCRotation);
    LnkStartFromHomePoint = DeclaredBool(linking, LinkerParam::LnkStartFromHomePoint);
    LinkReturnToHomePoint = DeclaredBool(linking, LinkerParam::LinkReturnToHomePoint);
    // Read whether or not the two switches above ask for the home point, so the point alone does
    // not show that it is used.
    HomePoint = {linking.GetRealParameter(LinkHomePointX), linking.GetRealParameter(LinkHomePointY),
                 linking.GetRealParameter(LinkHomePointZ)};
    // The second height lies above the first by the clearance and the thinning tolerance: 0.5 with
    // 0.2 and 0.1 gives 0.8. With both at zero the two heights are the same.
    firstHeight = linking.GetRealParameter(ToolThicknessZ);
    secondHeight = firstHeight + linker.LinkClearSurfaceBy + linker.LinkMinThinningTolerance;
    LnkUseClearancePlaneOnly = linking.GetBoolParameter(LinkerParam::LnkUseClearancePlaneOnly);

    CEntityKey tessellations = kNoEntity;
    {
        // The linking plan names a surfaces plan, and the triangles are one of its outputs. Only
        // the output's key leaves this block, so the plan is not held while the collection is.
        CEntityHolderR<CPlanBase> surfaces(database, KeyParameter(linking, Surfaces));
        tessellations = surfaces->FindOutputKey(Tessellations);
    }
    CEntityHolderR<CTessSurfaceCollection> collection(database, tessellations);
    ZClearance = linking.GetRealParameter(LinkZClearance);
    // Starts at the plan's own clearance and can only be raised below, so surfaces lower than the
    // plane, or none at all, leave it as it was.
    EffectiveZClearance = ZClearance;
    retractsRaised = false;
    SafeZ = linking.GetRealParameter(LinkSafeZ);
    // The extents are taken with the tool's rotations, so the three angles must have been read by
    // now; with stale ones the top would be that of another orientation.
    const FloatBox extent = collection->GetExtents(ToolARotation, ToolBRotation, ToolCRotation);
    // Surfaces without a point have no top to clear.
    if (extent.count > 0) {
        const double surfacesTop = static_cast<double>(extent.zmax);
        const double top = ClearancePlaneOver(surfacesTop, linker.LinkClearSurfaceBy);
        if (top > ZClearance)
            EffectiveZClearance = top;
        // The approaches and the last retract rise to the higher of the
        // clearance plane and the safe Z; below the plane they would stop on
        // the model, and the spindle stop there at the end.
        const double highest = LnkUseClearancePlaneOnly ? ZClearance : std::max(ZClearance, SafeZ);
        // With a clearance of 10, a safe Z of 15 and a needed top of 12, the effective clearance
        // becomes 12 but 15 is already high enough, so this is false. If only the clearance plane
        // is used, the highest is 10 and it is true.
        retractsRaised = highest < top;
        if (retractsRaised) {
            CLogFilePtr(kLogWarning, database)
                .AppendString(MessageText(kMsgRetractsBelowSurfaces, ZClearance, SafeZ, top,
                                          surfacesTop, top));
        }
    }
    // Set last and only for the second thinning; the first stays as it was cleared above. The
    // angle is stored as its cosine, which shrinks as the angle grows: a tolerance of 0 gives 1,
    // and a wider one gives less.
    secondThinning.mode = 1;
    secondThinning.values[0] = linking.GetRealParameter(ThinCurveTolerance);
    secondThinning.values[1] = std::cos(linking.GetAngleParameter(ThinAngleTolerance));
}
