#include "plans/Framework/EvaPlan.h"

EvaPlan::EvaPlan(CEntityDatabase& database, CEntityKey planKey)
    : m_database(database), m_planKey(planKey)
{
}

CString EvaPlan::GetStringParameter(std::int32_t) const
{
    return {};
}

bool EvaPlan::FindCachedIntParameter(std::int32_t parameterId, std::int32_t& value) const
{
    const auto found = m_intCache.find(parameterId);
    if (found == m_intCache.end())
        return false;
    value = found->second;
    return true;
}

bool EvaPlan::EvaluateIntParameter(std::int32_t, std::int32_t&)
{
    return false;
}

void EvaPlan::CacheIntParameter(std::int32_t parameterId, std::int32_t value)
{
    m_intCache[parameterId] = value;
}
