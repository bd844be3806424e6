#include "plans/Framework/EvaPlan.h"

EvaPlan::EvaPlan(CEntityDatabase& database, CEntityKey planKey)
    : m_database(database), m_planKey(planKey)
{
}

CString EvaPlan::GetStringParameter(std::int32_t) const
{
    return {};
}
