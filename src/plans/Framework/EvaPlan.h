#pragma once
#include <cstdint>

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

private:
    CEntityDatabase& m_database;
    CEntityKey m_planKey;
};
