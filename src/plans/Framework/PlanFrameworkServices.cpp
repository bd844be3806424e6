/*
 * Gives the database its way into the plan framework through one stateless services object, which
 * reaches plans, colours and hole shapes by entity or key. The plan queue made here owns the
 * scheduler, the executioners and the parameter program cache of one database. Plans run on the
 * queue's worker, started with the queue, or on a thread of their own, started on request; both
 * use the same scheduler and stop event. Stop cancels the unfinished plans and waits for the
 * threads, and the executioners are deleted before the scheduler and the cache.
 */
#include "plans/Framework/PlanFrameworkServices.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/HoleShapeDescriptor.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/ParameterProgramCache.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanExecutioner.h"
#include "plans/Framework/PlanGroups.h"
#include "plans/Framework/PlanScheduler.h"

namespace {
// With 1, queued plans run one after another; single executioners run beside the worker.
constexpr int kQueueWorkers = 1;

// The entity a write reference of T holds, checked as the typed reference
// checks it when it attaches.
template <class T> T& HeldAs(CEntityBase& entity)
{
    // The cast is to a pointer, so a mismatch gives null and raises the database's own exception
    // rather than std::bad_cast.
    if (T* typed = dynamic_cast<T*>(&entity))
        return *typed;
    using Source = STypedReferenceSource<kAcquireWrite>;
    ThrowSourceLocationException(Source::kFile, Source::kWrongClassLine,
                                 kMsgRecordNotOfTheExpectedType);
}

class CPlanQueue : public IDatabasePlanQueue
{
public:
    // The workers start in the body, when every member is built, so a thread cannot meet a
    // half-built scheduler.
    CPlanQueue(CEntityDatabase& database, CEvent& stopEvent)
        : m_database(database), m_stopEvent(stopEvent), m_scheduler(&database)
    {
        for (int worker = 1; worker <= kQueueWorkers; ++worker) {
            auto executioner =
                std::make_unique<CMultiPlanExecutioner>(&m_stopEvent, &m_scheduler, &database);
            executioner->Start("Worker_" + std::to_string(worker));
            m_executioners.push_back(std::move(executioner));
        }
    }

    CPlanScheduler& Scheduler() override { return m_scheduler; }
    bool IsPaused() override { return m_scheduler.IsPaused(); }
    void SetPaused(bool pause) override { m_scheduler.SetPaused(pause); }

    // With nothing queued it answers kNoEntity and makes no entity.
    CEntityKey MakeQueuedPlansCollection() override
    {
        EntityList plans;
        for (const CEntityKey plan : m_scheduler.QueuedPlanKeys())
            plans.Add(plan);
        if (plans.IsEmpty())
            return kNoEntity;
        CEntityKey key = kNoEntity;
        {
            // The inner block lets the write holder go before the commit. key goes in as
            // kNoEntity; what the holder leaves in it is committed and returned.
            CEntityHolderW<CPlanCollection> collection(&m_database, kTypePlanCollection, key);
            collection->AddKeys(plans);
        }
        m_database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // The answer is the scheduler's found flag, not whether a thread started: a plan may be found
    // without being handed out, and a failed start does not change the answer.
    bool StartSingleExecutioner(CEntityKey planKey) override
    {
        bool found = false;
        std::shared_ptr<CPlanQueueEntry> ready =
            m_scheduler.TakeForSingleExecutioner(planKey, found);
        if (ready) {
            auto executioner = std::make_unique<CSinglePlanExecutioner>(&m_database, &m_scheduler,
                                                                        ready, &m_stopEvent);
            // Held from the start to the push: Stop takes the same mutex, so it cannot miss a
            // thread that runs but is not yet in the list.
            std::lock_guard guard(m_executionersMutex);
            if (!executioner->Start("Worker_S"))
                executioner->FailUnstarted();
            // Finished executioners stay here until the queue goes. Deleting one whose thread has
            // not been joined sets the shared stop event, which would end the queue worker as
            // well.
            m_executioners.push_back(std::move(executioner));
        }
        return found;
    }

    // The worker leaves its loop when it wakes and finds the stop event signalled. Only the work
    // event is set here, so the stop event has to be signalled by then, or the join goes on
    // waiting.
    void Stop() override
    {
        m_scheduler.CancelUnfinished(true);
        m_scheduler.WorkEvent().SetEvent();
        // Every plan thread, however many single executioners were started.
        std::lock_guard guard(m_executionersMutex);
        for (const auto& executioner : m_executioners)
            executioner->Join();
    }

    CParameterProgramCache& ParameterPrograms() { return m_parameterPrograms; }

private:
    // First, so that it goes after the executioners whose evaluators use it.
    CParameterProgramCache m_parameterPrograms;
    CEntityDatabase& m_database;
    CEvent& m_stopEvent;
    CPlanScheduler m_scheduler;  // outlives the executioners that use it
    std::vector<std::unique_ptr<CPlanExecutioner>> m_executioners;  // in start order
    std::mutex m_executionersMutex;
};

class CPlanFrameworkServices : public IDatabaseServices
{
public:
    std::unique_ptr<IDatabasePlanQueue> MakePlanQueue(CEntityDatabase& database,
                                                      CEvent& stopEvent) const override
    {
        return std::make_unique<CPlanQueue>(database, stopEvent);
    }

    void SetUpSystemColor(CEntityBase& entity, std::int32_t kind) const override
    {
        auto& color = HeldAs<CSystemColorDefinition>(entity);
        color.kind = kind;
        // Comes after the fields are set: it takes no arguments, so it can work only from what the
        // entity holds.
        color.UpdateColor();
    }

    void SetUpDefaultColor(CEntityBase& entity, std::int32_t ownerType,
                           std::int32_t index) const override
    {
        auto& color = HeldAs<CSystemColorDefinition>(entity);
        color.kind = CSystemColorDefinition::kDefaultOfType;
        color.ownerType = ownerType;
        color.index = index;
        color.UpdateColor();
    }

    void SetUpHoleShape(CEntityBase& entity, const SHoleShapeDescriptor& shape) const override
    {
        HeldAs<CCompositeHoleShape>(entity).SetSections(shape.values[0], shape.values[1],
                                                        shape.values[2]);
    }

    void SetPlanDefaultTexts(CEntityBase& entity, const StringList& names,
                             const StringList& texts) const override
    {
        auto& plan = HeldAs<CPlanBase>(entity);
        // names and texts run in parallel, so texts needs at least as many elements as names. A
        // skipped name still uses up its index: with names A, B, C and B an output, A gets text 0
        // and C gets text 2.
        for (std::size_t i = 0; i < names.Elements().size(); ++i) {
            const std::optional<std::int32_t> id = plan.FindParameterIdByName(names.Elements()[i]);
            // Names the plan does not know are passed over without an error; inputs and outputs
            // keep their default texts.
            if (!id || plan.IsInputOrOutput(*id))
                continue;
            plan.FindParameter(*id)->defaultText = texts.Elements()[i];
        }
    }

    std::int32_t ResolvePlanGroup(CEntityDatabase& database, CEntityKey key) const override
    {
        return ResolvePlanGroupOf(database, key);
    }

    std::int32_t ResolvePlanKind(CEntityDatabase& database, CEntityKey key) const override
    {
        return ResolvePlanKindOf(database, key);
    }

    CEntityKey FindPlanOutputKey(CEntityDatabase& database, CEntityKey planKey,
                                 std::int32_t id) const override
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        return plan->FindOutputKey(id);
    }

    bool PlanDeclaresParameter(CEntityDatabase& database, CEntityKey planKey,
                               std::int32_t id) const override
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        return plan->FindParameter(id) != nullptr;
    }

    CEntityKey EvaluatePlanKeyParameter(CEntityDatabase& database, CEntityKey planKey,
                                        std::int32_t id) const override
    {
        const std::unique_ptr<EvaPlan> evaluator = EvaPlan::EvaPlanInteractive(database, planKey);
        CEntityKey value = kNoEntity;
        // The result of the try is dropped: a parameter without a value leaves kNoEntity, which
        // the caller cannot tell from one that holds no entity.
        evaluator->TryGetEntityKeyParameter(id, value);
        return value;
    }

    CEntityKey FindPlanFirstOutputKey(CEntityDatabase& database, CEntityKey planKey) const override
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        return plan->Outputs().empty() ? kNoEntity : plan->Outputs().front().key;
    }

    std::vector<std::pair<std::int32_t, CEntityKey>>
    GetPlanInputRecords(CEntityDatabase& database, CEntityKey planKey) const override
    {
        CEntityHolderR<CPlanBase> plan(&database, planKey);
        // Copied out in the plan's input order, repeated parameter ids included, so the pairs
        // outlive the read holder.
        std::vector<std::pair<std::int32_t, CEntityKey>> records;
        for (const CPlanIORecord& record : plan->Inputs())
            records.emplace_back(static_cast<std::int32_t>(record.parameterId), record.key);
        return records;
    }
};
}  // namespace

const IDatabaseServices& PlanFrameworkServices()
{
    // Built on the first call and shared by all databases, which works because it holds no state.
    static const CPlanFrameworkServices services;
    return services;
}

// Defined here because CPlanQueue is visible in this file alone. Null when the database has
// another kind of queue; otherwise the cache lives only as long as the queue.
CParameterProgramCache* CParameterProgramCache::Of(CEntityDatabase& database)
{
    auto* queue = dynamic_cast<CPlanQueue*>(&database.GetPlanQueue());
    return queue ? &queue->ParameterPrograms() : nullptr;
}
