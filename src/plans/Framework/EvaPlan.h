#pragma once
#include <cstdint>

#include "Database/EntityKey.h"
#include "Platform/CString.h"

class CEntityDatabase;
class LiveWorkUnit;

// The evaluator of one plan, through which its parameters are read; each plan
// kind's evaluator derives from it and computes the plan's outputs.
// Placeholder: parameters cannot be evaluated yet; every text parameter reads
// empty, no bool parameter has a value, validation passes and no output is
// committed.
class EvaPlan
{
public:
    EvaPlan(CEntityDatabase& database, CEntityKey planKey);
    virtual ~EvaPlan() = default;

    // Computes the plan's outputs; true on success.
    virtual bool Evaluate(LiveWorkUnit* unit);
    bool EvaluateAndCommit(LiveWorkUnit* unit);
    bool ValidateParameters();

    CString GetStringParameter(std::int32_t parameterId) const;
    bool TryGetBoolParameter(std::int32_t parameterId, bool& value);

    CEntityDatabase& Database() const { return m_database; }
    CEntityKey PlanKey() const { return m_planKey; }

private:
    CEntityDatabase& m_database;
    CEntityKey m_planKey;
};
