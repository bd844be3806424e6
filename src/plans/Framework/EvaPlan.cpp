#include "plans/Framework/EvaPlan.h"

EvaPlan::EvaPlan(CEntityDatabase& database, CEntityKey planKey)
    : m_database(database), m_planKey(planKey)
{
}

bool EvaPlan::Evaluate(LiveWorkUnit*)
{
    return false;
}

bool EvaPlan::EvaluateAndCommit(LiveWorkUnit* unit)
{
    return Evaluate(unit);
}

bool EvaPlan::ValidateParameters()
{
    return true;
}

CString EvaPlan::GetStringParameter(std::int32_t) const
{
    return {};
}

bool EvaPlan::TryGetBoolParameter(std::int32_t, bool&)
{
    return false;
}
