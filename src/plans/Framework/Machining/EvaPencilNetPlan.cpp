#include "plans/Framework/Machining/EvaPencilNetPlan.h"

#include "Machining/Tools/StepControl.h"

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
