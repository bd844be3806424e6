#include "plans/ZLevel/EvaZProfilePlan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityStore.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ZLevel/ZBandProfile.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/FrameworkMessages.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanGroups.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/ZLevelMessages.h"

using namespace MachParam;

namespace {
constexpr std::int32_t kParamDebugOutputs[] = {7135, 7136, 7137, 7138};
constexpr std::int32_t kParamToolHolderDefinition = 6968;
// Levels are held as floats: a step the flutes hold may read longer by their
// rounding, and inflexion avoidance moves levels by less than a micron.
constexpr double kStepPastFlutesAllowance = 1e-3;  // mm
}  // namespace

void CZLevelWeave::ClearLevelData()
{
    ClearLoops();
    Regions.clear();
    KilledRegions.clear();
    FailedRegions.clear();
    RegionToolpaths.clear();
    ValidElements.clear();
}

EvaZProfilePlan::EvaZProfilePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaMachiningBasePlan(database, planKey)
{
    PosZHi = GetRealParameter(MachParam::PosZHi);
    PosZLo = GetRealParameter(MachParam::PosZLo);
    CurrentLevel = LevelQueue.end();
    flatAreaSettings.cornerCosine = 1.0;
    // Every Z-level kind accepts contacts on the tip segment and on the first
    // profile segment whatever PosContactOnly says.
    contactSegmentRule = 1;
    secondSegmentFlat = true;
    VorProfileFlatRad = GetRealParameter(MachParam::VorProfileFlatRad);
    WeaveResolveAmbiguous = GetBoolParameter(MachParam::WeaveResolveAmbiguous);
    WeaveSubdivision = GetBoolParameter(MachParam::WeaveSubdivision);
    const std::int32_t spacingIds[4] = {
        MachParam::StepMinHorizontalChange, MachParam::StepMachTolerance,
        MachParam::MaxHorizontalStepChange, MachParam::StepContactPointChordChange};
    for (std::size_t k = 0; k < 4; ++k)
        if (IsParameterDeclared(spacingIds[k]))
            ProfileSpacing[k] = GetRealParameter(spacingIds[k]);
    ProfileSmoothingMinArcChordLength = GetRealParameter(kParamProfileSmoothingMinArcChordLength);
    ProfileSmoothingMinDeviation = GetRealParameter(kParamProfileSmoothingMinDeviation);
    ProfileSmoothingMinRadius = GetRealParameter(kParamProfileSmoothingMinRadius);
    for (std::int32_t id : kParamDebugOutputs) {
        const CEntityKey key = GetPlan().FindOutputKey(id);
        if (key == kNoEntity || GetPlan().Outputs().empty())
            continue;
        const CEntityKey first = GetPlan().Outputs().front().key;
        if (first == kNoEntity || first == key)
            continue;
        CEntityHolderR<CTessBoundaryCollection> source(&Database(), first);
        CEntityHolderW<CTessBoundaryCollection> target;
        target.Attach(&Database(), key);
        target->CopySettings(*source);
    }
}

EvaZProfilePlan::~EvaZProfilePlan() = default;

CZLevelWeave& EvaZProfilePlan::Current()
{
    if (CurrentLevel == LevelQueue.end())
        ThrowSourceLocationException(kMsgGenericAlgorithmFailure);
    return *CurrentLevel;
}

SZLevelStepping EvaZProfilePlan::Stepping()
{
    SZLevelStepping s;
    s.posZLo = PosZLo;
    s.posZHi = PosZHi;
    s.stepdown = GetRealParameter(MachParam::Stepdown);
    s.evenLastSteps = GetIntParameter(StepDownEvenLastSteps);
    s.inflexionTolerance = GetRealParameter(StepDownInflexionTolerance);
    return s;
}

// A stepdown far below the cutter's size passes validation (its floor is the
// Z range / 100,000) and runs for hours: the user is told the level count at
// the start, when cancelling costs nothing.
void EvaZProfilePlan::WarnOfManyLevels()
{
    constexpr double kManyLevels = 2000;
    const SZLevelStepping s = Stepping();
    const double levels = std::ceil((s.posZHi - s.posZLo) / s.stepdown);
    if (!(s.stepdown > 0) || !(levels > kManyLevels))
        return;
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(kMsgManyLevels, s.stepdown, levels, s.posZHi, s.posZLo));
}

namespace {
// Logs the refusal of a parameter the run cannot work with, in the words of
// the parameter checks, and answers false.
bool RefuseParameter(EvaPlan& plan, std::int32_t id, const char* rule)
{
    CString name = "?";
    CString text;
    if (plan.IsParameterDeclared(id)) {
        name = plan.FindDefinition(id).GetName();
        text = plan.FindDefinition(id).defaultText;
    }
    CString value;
    plan.GetParameterValueText(id, value);
    CLogFilePtr(kLogError, plan.GetDatabase())
        .AppendString(MessageText(kMsgParameterValidationFailed, name.c_str(), id, text.c_str(),
                                  rule, value.c_str()));
    return false;
}
}  // namespace

bool EvaZProfilePlan::ComputeLevels(LiveWorkUnit& unit)
{
    const bool adaptive = GetBoolParameter(AdaptiveStepdown);
    // A stepdown that is not positive never reaches PosZLo, and a bisection
    // without a positive precision never ends.
    const double stepdown = GetRealParameter(MachParam::Stepdown);
    if (!(stepdown > 0))
        return RefuseParameter(*this, MachParam::Stepdown, "Stepdown() > 0");
    // So does one so small against the range that the levels never end.
    if (std::abs(PosZHi - PosZLo) / stepdown > kMaxZLevelsPerWeave)
        return RefuseParameter(*this, MachParam::Stepdown,
                               "Stepdown() >= abs(PosZHi() - PosZLo()) / 100000");
    if (adaptive && !(GetRealParameter(AdaptiveStepDownPrecision) > 0))
        return RefuseParameter(*this, AdaptiveStepDownPrecision, "AdaptiveStepDownPrecision() > 0");
    // The pocket step of every kind coarsens this tolerance until it passes
    // StepMachTolerance; one that is not positive never gets there.
    if (!(GetRealParameter(VoronoiInputCurveTolerance) > 0))
        return RefuseParameter(*this, VoronoiInputCurveTolerance,
                               "VoronoiInputCurveTolerance() > 0");
    {
        LiveWorkUnit prepare(unit, 0.1f);
        if (!PrepareLevels(adaptive, prepare))
            return false;
    }
    bool allDeep = true;
    // The deepest step from one level to the next, which the flutes must hold.
    double deepestStep = 0;
    {
        LiveWorkUnit levels(unit, 0.9f);
        float remaining = 0;
        while (!LevelQueue.empty()) {
            // Nothing is written before the level's regions are pocketed: a
            // level whose computation fails is dropped whole, never written
            // from half-built loops.
            const CZLevelWeave& next = *ChooseLevel();
            const SLevelStart before{next.FirstLevel, next.LevelZ};
            std::optional<LiveWorkUnit> level;
            try {
                {
                    LiveWorkUnit step(levels, -1.0f);
                    remaining = NextLevel(step);
                }
                if (!before.first)
                    deepestStep = std::max(deepestStep, before.levelZ - Current().LevelZ);
                level.emplace(levels, 1.0f - remaining);
                LiveWorkUnit pockets(*level, 0.8f);
                DoPockets(ClearsAreas ? 2 : 0, pockets);
                NoteLevelRoom(Current());
            } catch (const CPlanTerminationException&) {
                throw;
            } catch (const CPlanAbortException&) {
                throw;
            } catch (const CStructuredException&) {
                throw;
            } catch (const CException& failure) {
                level.reset();
                AbandonLevel(before, failure);
                continue;
            }
            {
                LiveWorkUnit write(*level, 0.9f);
                WriteLevelToolpaths(false, write);
            }
            LiveWorkUnit split(*level, 1.0f);
            if (!SplitLevel(false, split))
                allDeep = false;
        }
        levels.Complete();
    }
    bool result = false;
    {
        LiveWorkUnit finish(unit, 1.0f);
        result = FinishOutput(finish);
    }
    if (result && !allDeep)
        CLogFilePtr(kLogWarning, GetDatabase()).AppendString(MessageText(kMsgZProfileNotToDepth));
    WarnOfStepsPastFlutes(deepestStep);
    return result;
}

void EvaZProfilePlan::NoteLevelRoom(const CZLevelWeave& level)
{
    // The first level stands above the surfaces' top and has the whole
    // boundary for room; it clears nothing.
    if (!(level.LevelZ < modelTop))
        return;
    HighestLevelBelowTop = std::max(HighestLevelBelowTop, level.LevelZ);
    RoomBelowTop = RoomBelowTop || !level.Regions.empty();
    if (IsClearingKind(PlanKind()) && FlutesAloneCutter() != nullptr)
        LevelsBelowTop.push_back(level.LevelZ);
}

void EvaZProfilePlan::ExplainEmptyOutputs()
{
    // Levels below the top with no region at all: the surfaces, grown by
    // the tool's radius, cover the boundaries there, and the levels stop at
    // the first of them. Levels that had regions but came to no pass, or no
    // level below the top (a Z range above the part), are the base's to
    // tell: no level noted leaves the highest at minus infinity.
    if (!IsClearingKind(PlanKind()) || RoomBelowTop || !std::isfinite(HighestLevelBelowTop) ||
        !(HighestLevelBelowTop < modelTop) || !levelBoxSet) {
        EvaMachiningBasePlan::ExplainEmptyOutputs();
        return;
    }
    const FloatBox& region = levelBoxSet->region;
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(kMsgToolFitsNoLevel, GetRealParameter(ToolCutterDiameter),
                                  GetRealParameter(ToolCornerRadius), modelTop,
                                  HighestLevelBelowTop, region.xmin, region.xmax, region.ymin,
                                  region.ymax, region.xmax - region.xmin,
                                  region.ymax - region.ymin));
}

void EvaZProfilePlan::WarnOfStepsPastFlutes(double deepestStep)
{
    // Each level meets the material the level above left, and beside a wall
    // that material stands as high as the step over the corner the level
    // above cut it with: a step that with the corner reaches past the
    // flutes drives the shank through it. The plan's own levels are kept, as
    // the user set them; the warning says what to change.
    const double flutes = GetRealParameter(ToolFluteLength);
    const double corner = GetRealParameter(ToolCornerRadius);
    const double left = StockTrimLeavesOverLevel();
    if (!(deepestStep + left + corner > flutes + kStepPastFlutesAllowance))
        return;
    // Flutes no longer than the corner leave no step to set: the flute
    // length is the one to give, most often left at its default, the
    // corner radius, which for a flat end mill is 0.
    CString text;
    if (flutes <= corner)
        text = MessageText(kMsgFlutesLeaveNoStep, deepestStep, flutes, corner);
    else if (left > 0)
        text = MessageText(kMsgTrimmedStepPastFlutes, deepestStep, left,
                           GetRealParameter(OverThickness), corner, flutes);
    else
        text = MessageText(kMsgStepPastFlutes, deepestStep, corner, flutes);
    CLogFilePtr(kLogWarning, GetDatabase()).AppendString(text);
}

double EvaZProfilePlan::StockTrimLeavesOverLevel()
{
    // Trimmed to a stock model by a tool shrunk by the thickness, a level
    // keeps no pass where less than that stands over it, and the level
    // below meets that stock besides its own step. Other protected surfaces
    // are the part's, which no level cuts into.
    if (!GetBoolParameter(EnableTrimToSurfaces))
        return 0;
    CEntityKey protectedPlan = kNoEntity;
    if (!TryGetEntityKeyParameter(ProtectedSurfaces, protectedPlan) || protectedPlan == kNoEntity ||
        GetDatabase()->ResolvePlanGroup(protectedPlan) != kGroupStockModel)
        return 0;
    return std::max(0.0, -SurfaceTrimThickness());
}

ZLevelQueue::iterator EvaZProfilePlan::ChooseLevel()
{
    auto chosen = LevelQueue.begin();
    for (auto it = std::next(chosen); it != LevelQueue.end(); ++it) {
        if (StockShaftMode ? it->LevelZ >= chosen->LevelZ : it->PartSize < chosen->PartSize)
            chosen = it;
    }
    return chosen;
}

void EvaZProfilePlan::AbandonLevel(const SLevelStart& before, const CException& failure)
{
    if (!HasCurrentLevel())
        CurrentLevel = ChooseLevel();
    CZLevelWeave& w = *CurrentLevel;
    char text[512] = {};
    failure.GetErrorMessage(text, sizeof text);
    CLogFilePtr(kLogWarning, GetDatabase())
        .AppendString(MessageText(kMsgZProfileLevelFailed, w.LevelZ));
    CLogFilePtr(kLogInformation | kLogReportCategory, GetDatabase()).AppendText(text);
    w.ClearLevelData();
    // A weave that did not get below its last level would fail there again.
    const bool moved = before.first ? !w.FirstLevel : w.LevelZ < before.levelZ;
    if (w.LastLevel || !moved)
        LevelQueue.erase(CurrentLevel);
    CurrentLevel = LevelQueue.end();
}

bool EvaZProfilePlan::PrepareLevels(bool adaptive, LiveWorkUnit& unit)
{
    if (!CheckProtectedSurfacesToolAxis())
        return false;
    ToolBoxSet& boundaries = TrimBoundaryBoxSet();
    boundaries.BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    if (GetBoolParameter(EnableTrimToBoundaries))
        ResolveConstraintBoundaries();
    levelBoxSet = &TrimBoundaryBoxSet();
    auto c = static_cast<float>(GetRealParameter(BoundaryOutwardsOffsetRad));
    EvaBoxSet& surfaces = Surfaces();
    const FloatBox& extent = surfaces.GetExtents();
    modelTop = extent.count > 0 ? extent.zmax : static_cast<float>(PosZHi);
    const double zTop = std::max(PosZHi, static_cast<double>(modelTop)) + 1.0;
    offsetCutter.InitOffset(cutter, 0, 0, -VorProfileFlatRad);
    if (GetBoolParameter(PosContactOnly) && c == static_cast<float>(offsetCutter.radius))
        c *= 1.1f;
    // Core roughing makes its passes with the cutter widened by what the
    // walls keep beyond the floors, so that the model's walls keep the side
    // stock; the block's outline keeps none. Free to stand that much past
    // the trim boundary, the widened cutter's passes stand where the true
    // cutter's would, and the outer ones reach the block's corners as they
    // do without the excess. The trim boundary itself stays where the trim
    // offset puts it, inside the extension boundary that the linking leaves
    // and enters by: the passes are trimmed to it.
    if (PlanKind() == kTypeCoreRoughingPassesPlan && GetBoolParameter(EnableTrimToBoundaries))
        c += static_cast<float>(std::max(0.0, (GetRealParameter(ToolCutterDiameterAdjusted) -
                                               GetRealParameter(ToolCutterDiameter)) /
                                                  2));
    StockShaftMode =
        GetBoolParameter(CheckAreaClearanceStockShaft) && offsetCutter.profile.size() >= 2;
    if (StockShaftMode) {
        ShaftHeight = offsetCutter.profile[1].height;
        StockHeight = GetRealParameter(AreaClearStockZStepdown) * 0.5 + (PosZHi - ShaftHeight);
    }
    const bool hasElements = levelBoxSet->region.count > 0;
    if (hasElements) {
        float m = c + 1.0f;
        if (StockShaftMode && !offsetCutter.profile.empty())
            m = static_cast<float>(static_cast<double>(m) + offsetCutter.profile.back().radius);
        const auto resolution = static_cast<float>(GetRealParameter(MachWeaveResolution));
        // Fibres farther apart than the region and the tool across it leave
        // spans over the whole of it, and the profiles traced along them
        // take for ever. The margin is no measure: it grows with the
        // resolution where only contacts count.
        const FloatBox& region = levelBoxSet->region;
        const double across =
            std::max(region.xmax - region.xmin, region.ymax - region.ymin) + 2.0 * cutter.radius;
        if (resolution > across) {
            CLogFilePtr(kLogError, GetDatabase())
                .AppendString(MessageText(kMsgWeaveResolutionPastRegion,
                                          GetRealParameter(MachWeaveResolution), across));
            return false;
        }
        // The levels are scanned over the boundaries widened by the offset,
        // and so many fibres across that width are more than a scan can lay.
        // Told after the resolution, which the offset's default follows.
        if (!LengthFitsTheModel(kMsgBoundaryOffsetPastModel, "BoundaryOutwardsOffsetRad",
                                GetRealParameter(BoundaryOutwardsOffsetRad)))
            return false;
        CZLevelWeave& first =
            LevelQueue.emplace_back(*levelBoxSet, m, resolution, zTop, thickness, offsetCutter);
        first.FirstLevel = true;
        first.Weight = 1.0f;
        WarnOfManyLevels();
        // The cutter may stand only inside the boundary: the fibres are
        // blocked outside it, grown by c where c is set.
        first.FillFromToolBoxSet(*levelBoxSet, c, c != 0 ? 1 : 0, true);
    }
    if ((adaptive || StockShaftMode) && !LevelQueue.empty()) {
        PreviousWeave.CopyLayout(LevelQueue.back());
        ProbeWeave.CopyLayout(LevelQueue.back());
    }
    if (hasElements) {
        const float margin =
            GetModelMargin(offsetCutter, GetRealParameter(MachWeaveResolution) * 2.0);
        LiveWorkUnit child(unit, 1.0f);
        surfaces.PrepareForPlan(*this, levelBoxSet->region, margin, true, child);
    }
    RealList holder;
    GetRealListParameter(kParamToolHolderDefinition, holder);
    HolderCheck = !WeaveSubdivision && GetBoolParameter(PosContactOnly) && !holder.IsEmpty();
    return true;
}

bool EvaZProfilePlan::FinishOutput(LiveWorkUnit& unit)
{
    if (UndercutResult.failed && UndercutResult.residual > GetRealParameter(StepMachTolerance)) {
        CLogFilePtr(kLogError, GetDatabase())
            .AppendString(MessageText(kMsgUndercutRemovalFailed, UndercutResult.level,
                                      UndercutResult.level, UndercutResult.residual));
        CEntityHolderW<CMachiningPassesCollection> passes;
        passes.Attach(&Database(), GetPlan().FindOutputKey(MachiningPasses));
        passes->Clear();
        return false;
    }
    if (GetBoolParameter(ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    return true;
}

bool EvaZProfilePlan::EvaluateAndCommitPasses(LiveWorkUnit& unit)
{
    const bool result = ComputeLevels(unit);
    Database().GetEntityStore().CommitEntity(GetPlan().FindOutputKey(MachiningPasses));
    return result;
}

bool EvaZProfilePlan::DeclaresParameter(std::int32_t id) const
{
    return IsParameterDeclared(id);
}

double EvaZProfilePlan::RealParameter(std::int32_t id) const
{
    return const_cast<EvaZProfilePlan*>(this)->GetRealParameter(id);
}

bool EvaZProfilePlan::BoolParameter(std::int32_t id) const
{
    return const_cast<EvaZProfilePlan*>(this)->GetBoolParameter(id);
}

double EvaZProfilePlan::EngineValue(std::int32_t id) const
{
    switch (id) {
    case kParamProfileSmoothingMinArcChordLength:
        return ProfileSmoothingMinArcChordLength;
    case kParamProfileSmoothingMinDeviation:
        return ProfileSmoothingMinDeviation;
    case kParamProfileSmoothingMinRadius:
        return ProfileSmoothingMinRadius;
    default:
        return RealParameter(id);
    }
}
