#pragma once
#include "plans/Stepover/EvaConstantStepoverPassesPlan.h"

// Constant-stepover passes from the passes of another plan: every pocket of
// the constraint boundaries starts from all source frags of positive length,
// written once per pocket and trimmed with its set; each further pass is
// offset from the one before and trimmed with the pocket's set.
class EvaConstantStepoverPassesFromPassesPlan final : public EvaConstantStepoverPassesPlan
{
public:
    // A source plan without a passes collection raises the reference errors.
    EvaConstantStepoverPassesFromPassesPlan(CEntityDatabase& database, CEntityKey planKey);

    CEntityKey sourcePasses = kNoEntity;

protected:
    std::int32_t PocketSourceParameter() const override;
    void StartPocket(const EntityList& keys, LiveWorkUnit& unit) override;
    ToolBoxSet* TrimSet(SConstStepScan& scan) override { return scan.scan.pocketSet; }
};
