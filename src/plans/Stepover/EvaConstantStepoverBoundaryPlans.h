#pragma once
#include "plans/Stepover/EvaConstantStepoverPassesPlan.h"

// Constant-stepover passes from 2D boundaries: the first pass of a pocket is
// its boundary's outline dropped onto the model (a step without offset that
// does not count as one).
class EvaConstantStepoverPassesFrom2DBoundariesPlan final : public EvaConstantStepoverPassesPlan
{
public:
    EvaConstantStepoverPassesFrom2DBoundariesPlan(CEntityDatabase& database, CEntityKey planKey);

protected:
    float SetupFraction() const override { return 0.05f; }
    float PocketsFraction() const override { return 0.1f; }
    void StartPocket(const EntityList& keys, LiveWorkUnit& unit) override;
};

// Constant-stepover passes from 3D boundaries lying on the model: the first
// pass is an offset of the boundary by Mach3DBoundaryTolerance, tried again
// at 1.5, 2.25 and 3.375 times that radius while it yields no pass.
class EvaConstantStepoverPassesFrom3DBoundariesPlan final : public EvaConstantStepoverPassesPlan
{
public:
    static constexpr int kFirstOffsetAttempts = 4;
    static constexpr double kRetryGrowth = 1.5;

    EvaConstantStepoverPassesFrom3DBoundariesPlan(CEntityDatabase& database, CEntityKey planKey);

protected:
    bool CountsAfterPockets() const override { return true; }
    void StartPocket(const EntityList& keys, LiveWorkUnit& unit) override;
};
