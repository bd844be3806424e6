#pragma once
#include <cstdint>
#include <map>

#include "Database/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;

// The evaluator of one plan, through which its parameters are read.
// Placeholder: parameters cannot be evaluated yet; every text parameter reads empty.
class EvaPlan
{
public:
    EvaPlan(CEntityDatabase& database, CEntityKey planKey);

    CString GetStringParameter(std::int32_t parameterId) const;
    // The value cache of integer parameters: false when the id has no value.
    bool FindCachedIntParameter(std::int32_t parameterId, std::int32_t& value) const;
    // False when the parameter yields no integer; nothing can be evaluated yet.
    bool EvaluateIntParameter(std::int32_t parameterId, std::int32_t& value);
    void CacheIntParameter(std::int32_t parameterId, std::int32_t value);

private:
    CEntityDatabase& m_database;
    CEntityKey m_planKey;
    std::map<std::int32_t, std::int32_t> m_intCache;
};
