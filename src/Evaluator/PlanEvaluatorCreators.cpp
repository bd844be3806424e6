#include "Evaluator/PlanEvaluatorCreators.h"

#include <map>
#include <mutex>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorMessages.h"
#include "plans/Framework/EvaPlan.h"

namespace {
struct SCreators
{
    std::mutex lock;
    std::map<std::int32_t, PlanEvaluatorCreator> byType;
};

// Never destroyed: plan threads may still look up creators while the
// library's statics go away.
SCreators& Creators()
{
    static SCreators* creators = new SCreators();
    return *creators;
}
}  // namespace

void RegisterPlanEvaluatorCreator(std::int32_t planType, PlanEvaluatorCreator creator)
{
    SCreators& creators = Creators();
    std::lock_guard guard(creators.lock);
    creators.byType[planType] = std::move(creator);
}

std::unique_ptr<EvaPlan> CreatePlanEvaluator(CEntityDatabase& database, CEntityKey planKey)
{
    const std::int32_t type = database.GetEntityStore().GetEntityType(planKey);
    PlanEvaluatorCreator creator;
    {
        SCreators& creators = Creators();
        std::lock_guard guard(creators.lock);
        if (const auto found = creators.byType.find(type); found != creators.byType.end())
            creator = found->second;
    }
    if (!creator) {
        CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgNoEvaluatorForType, type));
        return nullptr;
    }
    return creator(database, planKey);
}
