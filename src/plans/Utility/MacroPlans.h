#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

namespace MacroPlanParam {
inline constexpr std::int32_t ConstraintBoundaries = 6977;
inline constexpr std::int32_t Surfaces = 6831;
inline constexpr std::int32_t MachiningPassesIn = 7088;
inline constexpr std::int32_t Toolpath = 6960;
inline constexpr std::int32_t ToolThicknessXY = 7457;
inline constexpr std::int32_t ToolThicknessZ = 7456;
inline constexpr std::int32_t StepMachTolerance = 6860;
inline constexpr std::int32_t MachStepover = 6873;
inline constexpr std::int32_t LinkZPlunge = 7599;
inline constexpr std::int32_t LinkZClearance = 6756;
inline constexpr std::int32_t LinkHomePointX = 7391;
inline constexpr std::int32_t LinkHomePointY = 7392;
inline constexpr std::int32_t LinkHomePointZ = 7393;
inline constexpr std::int32_t LinkReturnToHomePoint = 7431;
inline constexpr std::int32_t ToolCutterDiameter = 7275;
inline constexpr std::int32_t ToolCornerRadius = 6845;
inline constexpr std::int32_t ToolFluteLength = 7000;
inline constexpr std::int32_t FeedratePlunging = 7598;
inline constexpr std::int32_t FeedrateCutting = 6776;
inline constexpr std::int32_t ToolIsBallNosed = 6772;
inline constexpr std::int32_t ToolShaftRadius = 6846;
inline constexpr std::int32_t ToolFlatRadius = 6782;
inline constexpr std::int32_t ToolBodyDefinition = 7206;
inline constexpr std::int32_t SurfaceIndices = 7604;
inline constexpr std::int32_t WppTransitionAngle = 7609;
inline constexpr std::int32_t WppGeneralStepSize = 7610;
inline constexpr std::int32_t WppFinalStepSize = 7611;
inline constexpr std::int32_t WppTransitionOverlap = 7613;
inline constexpr std::int32_t WppHorizAreasReq = 7629;
}  // namespace MacroPlanParam

// A set of parameters for a UV fine finishing run with its tool, links and
// feeds; it computes nothing, so a run of it fails, and other plans read
// its values. Locked like any entity.
class CUVFineFinishingMacroPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CUVFineFinishingMacroPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Completes its progress and answers false: the plan ends failed with its
// toolpath collection empty.
class EvaUVFineFinishingMacroPlan : public EvaPlan
{
public:
    using EvaPlan::EvaPlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// The step settings of waterline passes joined by parallel pencil passes,
// over the parameter groups of the theoretical rest area detection plan.
// It declares no outputs and computes nothing.
class CWaterlinePlusParallelPencilPassesPlan : public CMachiningBasePlan
{
public:
    CWaterlinePlusParallelPencilPassesPlan();

    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Reads the machining parameters as every machining evaluator does, then
// answers true without doing anything.
class EvaWaterlinePlusParallelPencilPassesPlan : public EvaMachLocBasePlan
{
public:
    using EvaMachLocBasePlan::EvaMachLocBasePlan;
    ~EvaWaterlinePlusParallelPencilPassesPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override;
};
