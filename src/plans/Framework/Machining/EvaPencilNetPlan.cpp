#include "plans/Framework/Machining/EvaPencilNetPlan.h"

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Machining/Tools/StepControl.h"
#include "plans/Framework/Machining/MachiningBaseMessages.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

ToolBoxSet& EvaPencilNetPlan::PencilToolBoxSet()
{
    return BoundaryToolBoxSet();
}

std::int32_t EvaPencilNetPlan::AdjustContactPoint(CSCutL& location)
{
    SCutterLocation at{location.position, location.contact};
    const double answer = EvaMachLocBasePlan::AdjustContactPoint(at, false);
    location.position = at.tip;
    location.contact = at.contact;
    return answer < 0 ? -1 : 0;
}

bool EvaPencilNetPlan::NodeInRange(const CSCutLB& node)
{
    return IsContactInLimits({node.tip, node.contact});
}

SampleSpacingTest EvaPencilNetPlan::StepTest() const
{
    const SStepControl& step = StepControl();
    SampleSpacingTest test(step.minHorizontalChange, step.maxHorizontalChange,
                           step.contactPointChordChange, step.maxVerticalChange, m_pencilCutter, -1,
                           -1);
    test.cuspLimit = step.machTolerance;
    test.chordTolerance = step.machTolerance;
    return test;
}

bool EvaPencilNetPlan::ChordChangeCanBeMet()
{
    return PencilNetCanBeBuilt(*this);
}

bool PencilNetCanBeBuilt(EvaMachLocBasePlan& plan)
{
    using namespace MachParam;
    const double chord = plan.GetRealParameter(PencilBiTangentMaxContactPointChordChange);
    if (!(chord > 0)) {
        CLogFilePtr(kLogError, plan.GetDatabase())
            .AppendString(MessageText(kMsgPencilChordChangeNeverMet, chord));
        return false;
    }
    // The big cells default to seven small ones: the small is told first.
    return plan.LengthFitsTheModel(kMsgPencilCellPastModel, "PencilCellResolution",
                                   plan.GetRealParameter(PencilCellResolution)) &&
           plan.LengthFitsTheModel(kMsgPencilCellPastModel, "PencilBigCellResolution",
                                   plan.GetRealParameter(PencilBigCellResolution));
}
