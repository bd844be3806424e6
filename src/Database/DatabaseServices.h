#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Core/ValueList.h"
#include "Core/EntityKey.h"

class CEntityBase;
class CEntityDatabase;
class CEvent;
class CPlanScheduler;
struct SHoleShapeDescriptor;

// The plan queue of one database with the threads that run its plans: one
// queue worker from construction on, and a single executioner per plan
// started on its own.
class IDatabasePlanQueue
{
public:
    virtual ~IDatabasePlanQueue() = default;

    virtual CPlanScheduler& Scheduler() = 0;
    virtual bool IsPaused() = 0;
    virtual void SetPaused(bool pause) = 0;
    // A new, committed plan collection of every queued plan in queue order;
    // the null key when the queue is empty. Raises 5707 when it cannot be made.
    virtual CEntityKey MakeQueuedPlansCollection() = 0;
    // As CEntityDatabase::StartSingleExecutioner, for a key that is not null.
    virtual bool StartSingleExecutioner(CEntityKey planKey) = 0;
    // Cancels every plan that has not finished, wakes the worker and waits
    // for every plan thread started so far. The stop event is already set.
    virtual void Stop() = 0;
};

// What the database needs of the classes that live in the layers above it:
// its plan queue, the colour, hole-shape and plan classes it fills, and the
// plan kinds behind keys. One object for the process, installed by the load
// sequence before any database is built; any thread may call it.
class IDatabaseServices
{
public:
    virtual ~IDatabaseServices() = default;

    // The queue of a database under construction, with its worker started.
    virtual std::unique_ptr<IDatabasePlanQueue> MakePlanQueue(CEntityDatabase& database,
                                                              CEvent& stopEvent) const = 0;
    // A system colour just made, held for writing: its kind, and its colour
    // loaded. Raises 5726 when the entity is no system colour.
    virtual void SetUpSystemColor(CEntityBase& color, std::int32_t kind) const = 0;
    // The same for the default colour index of a type.
    virtual void SetUpDefaultColor(CEntityBase& color, std::int32_t ownerType,
                                   std::int32_t index) const = 0;
    // A composite hole shape just made, held for writing, given the shape's
    // sections. Raises 5726 when the entity is no hole shape.
    virtual void SetUpHoleShape(CEntityBase& holeShape,
                                const SHoleShapeDescriptor& shape) const = 0;
    // A plan just made, held for writing: the texts become the default texts
    // of its parameters of those names, inputs and outputs left out. Raises
    // 5726 when the entity is no plan.
    virtual void SetPlanDefaultTexts(CEntityBase& plan, const StringList& names,
                                     const StringList& texts) const = 0;
    // As CEntityDatabase::ResolvePlanGroup and ResolvePlanKind.
    virtual std::int32_t ResolvePlanGroup(CEntityDatabase& database, CEntityKey key) const = 0;
    virtual std::int32_t ResolvePlanKind(CEntityDatabase& database, CEntityKey key) const = 0;
    // What walkers below the plans read of a plan: the key its output
    // parameter id holds, whether it declares parameter id, and the entity
    // that parameter id evaluates to, as an interactive evaluation gives it
    // (null when it gives none). Each raises 5726 when the key is no plan.
    virtual CEntityKey FindPlanOutputKey(CEntityDatabase& database, CEntityKey planKey,
                                         std::int32_t id) const = 0;
    virtual bool PlanDeclaresParameter(CEntityDatabase& database, CEntityKey planKey,
                                       std::int32_t id) const = 0;
    virtual CEntityKey EvaluatePlanKeyParameter(CEntityDatabase& database, CEntityKey planKey,
                                                std::int32_t id) const = 0;
    // The key of a plan's first output record (null when it has none), and
    // its input records in order as (parameter id, key). Each raises 5726
    // when the key is no plan.
    virtual CEntityKey FindPlanFirstOutputKey(CEntityDatabase& database,
                                              CEntityKey planKey) const = 0;
    virtual std::vector<std::pair<std::int32_t, CEntityKey>>
    GetPlanInputRecords(CEntityDatabase& database, CEntityKey planKey) const = 0;
};

// Installed once by the load sequence; the object must outlive every database.
void InstallDatabaseServices(const IDatabaseServices& services);
// The installed services; a build that installs none cannot make a database
// and raises std::logic_error.
const IDatabaseServices& DatabaseServices();
