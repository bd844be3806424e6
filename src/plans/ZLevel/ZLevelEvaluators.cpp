/*
 * Maps the five level-by-level plan kinds to their evaluators and configures those on top of
 * EvaZProfilePlan. The constructors set ClearsAreas and ZigZagKind, which the shared engine reads,
 * for instance when it builds profile area box sets. The Evaluate methods here settle which work
 * unit to use and then run the same EvaluateAndCommitPasses, so the kinds differ by their settings
 * and hooks rather than by their run.
 */
#include "plans/ZLevel/ZLevelEvaluators.h"

#include <numbers>

#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"
#include "plans/ZLevel/EvaZProfilePlan.h"

namespace {
constexpr std::int32_t kParamRasterAngle = 6872;
constexpr std::int32_t kParamOffsetPassesFromBoundaries = 8038;
constexpr std::int32_t kParamStaggerPassesBetweenLevels = 8039;

// The work unit a plan run hands over, or a detached root when it has none.
template <class F> bool WithUnit(LiveWorkUnit* workUnit, F run)
{
    if (workUnit)
        return run(*workUnit);
    // The root lives only until run returns, so run must not leave a reference to it behind.
    LiveWorkUnit root;
    return run(root);
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeWaterlinePassesPlan, "EvaWaterlinePassesPlan",
     &MakePlanEvaluator<EvaWaterlinePassesPlan>},
    {kTypeAreaClearancePassesPlan, "EvaAreaClearancePlan",
     &MakePlanEvaluator<EvaAreaClearancePlan>},
    {kTypeHorizontalAreaPassesPlan, "EvaHorizontalAreaClearancePlan",
     &MakePlanEvaluator<EvaHorizontalAreaClearancePlan>},
    {kTypeCoreRoughingPassesPlan, "EvaCoreRoughingPassesPlan",
     &MakePlanEvaluator<EvaCoreRoughingPassesPlan>},
    {kTypeZigZagRoughingPassesPlan, "EvaZigZagRoughingPassesPlan",
     &MakePlanEvaluator<EvaZigZagRoughingPassesPlan>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> ZLevelEvaluatorCreators()
{
    return kCreators;
}

EvaWaterlinePassesPlan::EvaWaterlinePassesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaZProfilePlan(database, planKey)
{
    ClearsAreas = false;
    ZigZagKind = false;
}

bool EvaWaterlinePassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    return WithUnit(workUnit, [this](LiveWorkUnit& unit) { return EvaluateAndCommitPasses(unit); });
}

EvaAreaClearancePlan::EvaAreaClearancePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaZProfilePlan(database, planKey)
{
    ClearsAreas = true;
    ZigZagKind = false;
}

bool EvaAreaClearancePlan::Evaluate(LiveWorkUnit* workUnit)
{
    return WithUnit(workUnit, [this](LiveWorkUnit& unit) { return EvaluateAndCommitPasses(unit); });
}

// Adds no settings of its own: the base constructor has already set ClearsAreas to true and
// ZigZagKind to false.
EvaHorizontalAreaClearancePlan::EvaHorizontalAreaClearancePlan(CEntityDatabase& database,
                                                               CEntityKey planKey)
    : EvaAreaClearancePlan(database, planKey)
{
}

EvaHorizontalAreaClearancePlan::~EvaHorizontalAreaClearancePlan() = default;

EvaCoreRoughingPassesPlan::EvaCoreRoughingPassesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaZProfilePlan(database, planKey)
{
    ClearsAreas = true;
    ZigZagKind = false;
}

bool EvaCoreRoughingPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    return WithUnit(workUnit, [this](LiveWorkUnit& unit) { return EvaluateAndCommitPasses(unit); });
}

EvaZigZagRoughingPassesPlan::EvaZigZagRoughingPassesPlan(CEntityDatabase& database,
                                                         CEntityKey planKey)
    : EvaZProfilePlan(database, planKey)
{
    ClearsAreas = false;
    // ClearsAreas is off here, yet AddProfileAreaBoxSet still passes true to its box set, because
    // it takes either flag.
    ZigZagKind = true;
    StaggerPhase = false;
    LineMargin = 0.01;
    Stepover = GetRealParameter(MachParam::MachStepover);
    // The scan direction is a quarter turn on from the raster angle, in radians: an angle of 0
    // gives pi/2, and pi/6 gives 2*pi/3.
    ScanAngle = GetAngleParameter(kParamRasterAngle) + std::numbers::pi / 2;
    BoundaryOffset = GetRealParameter(kParamOffsetPassesFromBoundaries);
    Stagger = GetBoolParameter(kParamStaggerPassesBetweenLevels);
}

bool EvaZigZagRoughingPassesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    // Committed like the other kinds: an uncommitted collection would keep
    // the passes from the linking plans that read it.
    return WithUnit(workUnit, [this](LiveWorkUnit& unit) { return EvaluateAndCommitPasses(unit); });
}

void EvaZigZagRoughingPassesPlan::BeginLevelToolpaths()
{
    // The phase starts false, so the first call makes it true, the second false, and so on. It
    // flips whether or not Stagger is set, and an extra or skipped call would swap the phase of
    // the levels that follow.
    StaggerPhase = !StaggerPhase;
}
