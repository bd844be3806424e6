#include "plans/Boundary/CompactMemoryPlan.h"

#include <span>
#include <string>
#include <vector>

#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/NumberText.h"
#include "Database/EntityArchiveCounter.h"
#include "Database/EntityStore.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityCollection.h"
#include "plans/Boundary/ConvertToBoundaryPlan.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/PlanScheduler.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Framework/SimplePlanRecord.h"

namespace {
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

// Erases the keys in batches, one erase of the store for a run of keys: an
// erase one key at a time walks the store's queues once per key. An erase
// stops at the first key still held, which is kept; those before it are
// gone.
void EraseAllButHeld(CEntityStore& store, const EntityList& keys, EntityList& erased,
                     std::vector<CEntityKey>& held)
{
    std::span<const CEntityKey> rest(keys.Elements());
    while (!rest.empty()) {
        if (store.EraseEntities(rest)) {
            for (const CEntityKey key : rest)
                erased.Add(key);
            return;
        }
        std::size_t i = 0;
        while (i < rest.size() && store.GetEntityType(rest[i]) == kTypeUnknownEntity)
            erased.Add(rest[i++]);
        if (i < rest.size())
            held.push_back(rest[i++]);
        rest = rest.subspan(i);
    }
}
}  // namespace

CCompactMemoryPlan::CCompactMemoryPlan() : CPlanBase(kTypeCompactMemoryPlan)
{
    const CString& help = PlanWords().undocumentedParameter;
    DeclareInput(kParamCompactMemoryDeleteFrom, kInputIndependent, kNoEntity, false, help);
    DeclareInput(kParamCompactMemoryRetain, kInputIndependent, kNoEntity, false, help);
}

void CCompactMemoryPlan::Save(EntityArchive& archive)
{
    WriteSimplePlan(archive, *this);
}

void CCompactMemoryPlan::Load(EntityArchive& archive)
{
    ReadSimplePlan(archive, *this);
}

bool CCompactMemoryPlan::CreateOutputs(EvaPlan&)
{
    return true;
}

bool EvaCompactMemoryPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    CEntityDatabase& database = Database();
    CEntityStore& store = database.GetEntityStore();

    CEntityHolderR<CEntityCollection> deleteFrom(
        &database, InputKey(GetPlan(), kParamCompactMemoryDeleteFrom));
    EntityList doomed(true);  // sorted, unique
    doomed.Unite(deleteFrom->GetMembers());

    const EntityList colours = store.GetKeysOfType(kTypeSystemColorDefinition);
    std::vector<CEntityKey> kept = colours.Elements();
    for (const CEntityKey key : database.SingletonEntityKeys())
        kept.push_back(key);
    // A plan still to run, or running, needs its inputs and outputs: every
    // unfinished plan is walked, in the delete set or not.
    for (const CEntityKey key : database.GetPlanScheduler().UnfinishedPlanKeys())
        if (key != PlanKey())
            kept.push_back(key);

    EntityArchiveCounter counter(&database);
    {
        LiveWorkUnit child(unit, 0.25f);
        CEntityHolderR<CEntityCollection> retain(&database,
                                                 InputKey(GetPlan(), kParamCompactMemoryRetain));
        const std::vector<CEntityKey>& members = retain->GetMembers().Elements();
        const std::uint64_t n = members.size() + kept.size();
        std::uint64_t done = 0;
        for (const CEntityKey key : members) {
            counter.WriteEntity(key, true);
            child.SetProgress(++done, n);
        }
        for (const CEntityKey key : kept) {
            counter.WriteEntity(key, true);
            child.SetProgress(++done, n);
        }
    }
    EntityList erase(true);
    for (const CEntityKey key : doomed.Elements())
        if (!counter.WasVisited(key) && key != PlanKey() &&
            store.GetEntityType(key) != kTypeUnknownEntity)
            erase.Add(key);

    // The total stays 64 bits wide: a database may pass 4 GiB.
    const std::uint64_t total = counter.GetTotal();
    CLogFilePtr(kLogReportCategory | kLogInformation, &database)
        .AppendText("Total memory required by entities: ")
        .AppendString(std::to_string(total))
        .AppendText(" bytes. ")
        .AppendString(
            FormatReal(static_cast<double>(total) / kBytesPerMegabyte, 15, false, ".", true, false))
        .AppendText(" MB");

    LiveWorkUnit child(unit, 1.0f);
    EntityList erased(true);
    std::vector<CEntityKey> held;
    // The queue's lock comes before the store's: the erase runs inside it,
    // once no other plan runs, so nothing frees what another run holds.
    database.GetPlanScheduler().RunAlone([&](CEntityKey plan) { return erase.Contains(plan); },
                                         [&] { EraseAllButHeld(store, erase, erased, held); });
    for (const CEntityKey key : held)
        CLogFilePtr(kLogWarning, &database)
            .AppendText("Entity still in use is kept: ")
            .AppendString(std::to_string(key));
    database.SetModified(true);
    deleteFrom.Reset();
    if (!erased.IsEmpty()) {
        // Later reads of the collection would meet keys without entities.
        CEntityHolderW<CEntityCollection> collection;
        collection.Attach(&database, InputKey(GetPlan(), kParamCompactMemoryDeleteFrom));
        collection->RemoveKeys(erased);
    }
    child.SetProgress(1.0f);
    unit.SetProgress(1.0f);
    return true;
}
