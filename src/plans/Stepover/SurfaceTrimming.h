#pragma once
#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Tools/Cutter.h"

class EvaMachLocBasePlan;
class EvaPlan;
class IPassTrimmer;
class LiveWorkUnit;

// What a machining evaluator keeps for trimming its passes against the
// model surfaces: the trimmer's points and weave, the surfaces it trims
// against and the two tools. Built empty with the evaluator, on its worker
// thread; the vectors live on that thread's private heap.
// Placeholder: the surface trimmer itself is not built yet, so every entry
// point below refuses to run (an error line and CPlanAbortException) rather
// than hand the passes on untrimmed.
class CSurfaceTrimmingState
{
public:
    CSurfaceTrimmingState() = default;

    TArray<Cxyz<float>> points;
    CWeave weave;
    CEvaluatorHolder surfaces;
    CCutter trimCutter;
    CCutter defragmentCutter;
    bool setUp = false;  // SetupSurfaceTrimming has run
    // The trimmer that pass writers hand to the toolpath writer to trim
    // while they write; none until one is set up.
    IPassTrimmer* passTrimmer = nullptr;
};

// Whether the plan asks for its passes to be trimmed to surfaces
// (EnableTrimToSurfaces declared and true).
bool WantsTrimToSurfaces(EvaPlan& plan);
// Refuses a plan that asks for surface trimming: an error line on the
// plan's log and CPlanAbortException with the refusal's message.
[[noreturn]] void RefuseSurfaceTrimming(EvaPlan& plan);

void SetupSurfaceTrimming(CSurfaceTrimmingState& state, EvaMachLocBasePlan& evaluator,
                          const CCutter& trimCutter, const CCutter& defragmentCutter);
void PrepareSurfaceTrimming(EvaMachLocBasePlan& evaluator, LiveWorkUnit& unit);
EntityList TrimEntityListToSurfaces(CSurfaceTrimmingState& state, const EntityList& fragKeys,
                                    LiveWorkUnit& unit);
