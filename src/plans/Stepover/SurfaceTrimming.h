#pragma once
#include <memory>

#include "Core/Cxyz.h"
#include "Core/EntityKey.h"
#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/FloatBox.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/Tools/Cutter.h"
#include "plans/Stepover/SurfaceTrimmer.h"

class EvaBoxSet;
class EvaMachLocBasePlan;
class EvaPlan;
class IPassTrimmer;
class LiveWorkUnit;
class ToolBoxSet;

// What a machining evaluator keeps for trimming its passes against the
// model surfaces: the trimmer's points and weave, the surfaces it trims
// against and the two tools. Built empty with the evaluator, on its worker
// thread; the vectors live on that thread's private heap.
class CSurfaceTrimmingState
{
public:
    CSurfaceTrimmingState() = default;

    TArray<Cxyz<float>> points;
    CWeave weave;
    EvaluatorHolder<EvaBoxSet> surfaces;  // the protected surfaces, dropped on
    CCutter trimCutter;
    CCutter defragmentCutter;
    bool setUp = false;  // SetupSurfaceTrimming has run
    // The trimmer that pass writers hand to the toolpath writer to trim
    // while they write; none until one is set up.
    IPassTrimmer* passTrimmer = nullptr;
    CSurfaceTrimmer trimmer;
    std::unique_ptr<ISurfaceContact> contact;
    // How far beyond the corner the slice of a level reaches, and the height
    // the levels are sliced from.
    float levelMargin = 0;
    float levelHeight = 0;
    // Trimming finished passes: the source's extent widened by the cutter's
    // reach (count 0 until known).
    FloatBox levelBox{};
    // Trimming finished passes: their collection, none when it is empty.
    CEntityKey sourcePasses = kNoEntity;
};

// The level margin: the corner radius grown by the defragment thickness, a
// tenth of the weave spacing and the sag of that circle over half a weave
// cell's diagonal, less the corner radius. Single precision, as the slices.
float SurfaceTrimLevelMargin(double cornerRadius, double defragmentThickness,
                             double weaveResolution);

// The level weave over the region: margin the defragment cutter's flat
// radius, the given spacing, covered outside the region, its cutter the
// ball of the corner radius plus the level margin, its box the fibres'
// range widened by that ball at the slice height.
SSurfaceTrimLevels LaySurfaceTrimLevels(ToolBoxSet& region, float spacing, float margin,
                                        double cornerRadius, double sliceHeight,
                                        const CCutter& normal, const CCutter& defragment,
                                        EvaBoxSet& surfaces);

// Works the trimmer level by level when the plan asks for it
// (TrimToSurfacePerZLevel, not keeping the exterior, a weave spacing above 0
// and no negative thickness): the level weave laid over the region, or,
// without one, over a box boundary of the source passes' widened extent.
// For a source collection its frags become the level inputs. Nothing
// happens otherwise.
void SetupSurfaceTrimLevels(EvaMachLocBasePlan& evaluator, ToolBoxSet* region,
                            CEntityKey sourcePasses);

// Whether the plan asks for its passes to be trimmed to surfaces
// (EnableTrimToSurfaces declared and true).
bool WantsTrimToSurfaces(EvaPlan& plan);
// Refuses a plan whose trimming to surfaces was asked for and never set up:
// an error line on the plan's log and CPlanAbortException with the message.
[[noreturn]] void RefuseSurfaceTrimming(EvaPlan& plan);
// The trimmer a pass writer hands to the toolpath writer: the plan's own
// when it trims its passes to the protected surfaces while they are written
// (EnableTrimToSurfaces and TrimToSurfaceSimultanious), else none. The
// trimming after the passes skips the surfaces then, so a writer handed no
// trimmer would leave its passes whole: a plan that asks for it with no
// trimmer set up is refused.
IPassTrimmer* SimultaneousPassTrimmer(EvaMachLocBasePlan& evaluator);

// Reads the trimmer's settings from the plan (a bad resolution, tolerance
// or length raises "Bad input data.") and takes the two grown cutters.
void SetupSurfaceTrimming(CSurfaceTrimmingState& state, EvaMachLocBasePlan& evaluator,
                          const CCutter& trimCutter, const CCutter& defragmentCutter);
// Builds the box set of the ProtectedSurfaces plan's tessellations that the
// contact tests drop on, and hands the trimmer to the pass writers. A plan
// without protected surfaces, or with surfaces that hold no facets, fails
// with an error line rather than trim every pass away.
void PrepareSurfaceTrimming(EvaMachLocBasePlan& evaluator, LiveWorkUnit& unit);
// The kept frags; what is trimmed away goes to the plan's TrimmedOutPasses
// output when it has one.
EntityList TrimEntityListToSurfaces(EvaMachLocBasePlan& evaluator, const EntityList& fragKeys,
                                    LiveWorkUnit& unit);
