#include "plans/Framework/SourcePlanType.h"

#include <set>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Templates/EntityHolder.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanOutputCollections.h"

namespace {

// The plans whose type this thread is asking for, so that sources that lead
// back to one of them end the walk instead of recursing without end.
thread_local std::set<CEntityKey> t_asking;

class CAskingGuard
{
public:
    explicit CAskingGuard(CEntityKey key) : m_key(key)
    {
        if (!t_asking.insert(key).second)
            ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    }
    ~CAskingGuard() { t_asking.erase(m_key); }
    CAskingGuard(const CAskingGuard&) = delete;
    CAskingGuard& operator=(const CAskingGuard&) = delete;

private:
    CEntityKey m_key;
};
}  // namespace

std::int32_t SourcePlanType(const CPlanBase& plan, std::int32_t inputId)
{
    const CAskingGuard guard(plan.GetKey());
    CEntityHolderR<CPlanBase> source(plan.GetDatabase(), FindInputKey(plan, inputId));
    return source->GetPlanType();
}
