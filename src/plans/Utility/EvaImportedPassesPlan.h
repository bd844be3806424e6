#pragma once
#include <cstdint>

#include "Core/ValueList.h"
#include "PostProcessing/APTFile.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"

class LiveWorkUnit;

// The evaluator of the imported passes plan (5236): reads the levels of an
// APT file as toolpaths, adds them to the passes with the file's adjacency
// or the plan's own, trims them, and with constant Z levels verifies that
// each level is one closed exterior loop around its holes and that every
// following level lies within the one it follows. A failure is logged and
// answers false. One run, one worker thread.
class EvaImportedPassesPlan : public EvaMachiningBasePlan
{
public:
    using EvaMachiningBasePlan::EvaMachiningBasePlan;

    bool Evaluate(LiveWorkUnit* workUnit) override;
    bool ImportAPTPasses(const CString& fileName, LiveWorkUnit& unit);
    // The levels are the toolpaths in file order.
    void AddPassesAndAdjacency(const EntityList& levels, const APTAdjacency& pairs);
    bool VerifyImportedPasses(const EntityList& levels, LiveWorkUnit& unit);
    bool VerifyLevelAdjacency(const EntityList& levels, LiveWorkUnit& unit);
};
