#include "plans/Stepover/SurfaceTrimming.h"

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

bool WantsTrimToSurfaces(EvaPlan& plan)
{
    return plan.IsParameterDeclared(MachParam::EnableTrimToSurfaces) &&
           plan.GetBoolParameter(MachParam::EnableTrimToSurfaces);
}

void RefuseSurfaceTrimming(EvaPlan& plan)
{
    CString text;
    LoadMessageText(text, kMsgTrimToSurfacesNotAvailable);
    CLogFilePtr(kLogError, plan.GetDatabase()).AppendString(text);
    throw CPlanAbortException(kMsgTrimToSurfacesNotAvailable);
}

void SetupSurfaceTrimming(CSurfaceTrimmingState& state, EvaMachLocBasePlan& evaluator,
                          const CCutter& trimCutter, const CCutter& defragmentCutter)
{
    (void)state;
    (void)trimCutter;
    (void)defragmentCutter;
    RefuseSurfaceTrimming(evaluator);
}

void PrepareSurfaceTrimming(EvaMachLocBasePlan& evaluator, LiveWorkUnit& /*unit*/)
{
    RefuseSurfaceTrimming(evaluator);
}

EntityList TrimEntityListToSurfaces(CSurfaceTrimmingState& /*state*/,
                                    const EntityList& /*fragKeys*/, LiveWorkUnit& /*unit*/)
{
    // No evaluator to log through here: the abort carries the message.
    throw CPlanAbortException(kMsgTrimToSurfacesNotAvailable);
}
