#include "Database/PlanDependencies.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "Core/Exceptions.h"
#include "Database/DatabaseFactory.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityDatabase.h"
#include "Templates/EntityHolder.h"

namespace {

// One reference of the walk: the occurrence that waits, and the occurrence
// that must be listed before it.
struct SReferencePair
{
    std::int32_t waiting;
    std::int32_t prerequisite;
};

struct SOrderRecord
{
    std::int32_t type;
    std::int32_t instance;
    std::int32_t index;
};

// An entity of a plan, plan collection or frame window type whose class is
// another raises as a typed reference to its class would.
[[noreturn]] void RefuseOtherClass()
{
    ThrowSourceLocationException(STypedReferenceSource<kAcquireRead>::kFile,
                                 STypedReferenceSource<kAcquireRead>::kWrongClassLine,
                                 kMsgRecordNotOfTheExpectedType);
}

// What an entity of a plan, plan collection or frame window type waits for.
void ReadDependencyKeys(CEntityDatabase& database, CEntityKey key, EntityList& keys)
{
    CEntityHolderR<CEntityBase> entity(&database, key);
    if (!entity->GetDependencyKeys(keys))
        RefuseOtherClass();
}

std::int32_t TypeOf(CEntityDatabase& database, CEntityKey key)
{
    return database.GetEntityStore().GetEntityType(key);
}

bool IsPlanType(std::int32_t type)
{
    return IsPlanCategory(GetEntityCategory(type));
}

bool IsExcluded(const std::vector<std::int32_t>& excludedTypes, std::int32_t type)
{
    return std::binary_search(excludedTypes.begin(), excludedTypes.end(), type);
}

// Whether key stands on the path by which occurrence was reached, the
// occurrence itself included: adding it again would expand it without end.
bool IsOnPath(const TArray<CEntityKey>& discovered, const TArray<std::int32_t>& parents,
              std::int32_t occurrence, CEntityKey key)
{
    for (; occurrence >= 0; occurrence = parents[occurrence])
        if (discovered[occurrence] == key)
            return true;
    return false;
}

// Step 1 and 2: every seed, then breadth first every reference of every
// occurrence, repeats included, so that whatever an occurrence refers to is
// discovered after it.
void Discover(CEntityDatabase& database, const EntityList& seeds,
              const std::vector<std::int32_t>& excludedTypes, std::size_t occurrenceLimit,
              TArray<CEntityKey>& discovered, TArray<SReferencePair>& pairs)
{
    TArray<std::int32_t> parents;  // the occurrence each was reached from; -1 for a seed
    for (const CEntityKey seed : seeds.Elements())
        if (seed != kNoEntity && !IsExcluded(excludedTypes, TypeOf(database, seed))) {
            if (discovered.size() >= occurrenceLimit)
                ThrowSourceLocationException(kMsgDependencyPathsTooMany);
            discovered.push_back(seed);
            parents.push_back(-1);
        }
    for (std::size_t i = 0; i < discovered.size(); ++i) {
        const std::int32_t occurrence = static_cast<std::int32_t>(i);
        const EntityList references = CollectDependencyKeys(database, discovered[i]);
        for (const CEntityKey reference : references.Elements()) {
            if (reference == kNoEntity || IsExcluded(excludedTypes, TypeOf(database, reference)))
                continue;
            if (IsOnPath(discovered, parents, occurrence, reference))
                ThrowSourceLocationException(kMsgDependencyCycle);
            if (discovered.size() >= occurrenceLimit)
                ThrowSourceLocationException(kMsgDependencyPathsTooMany);
            pairs.push_back({occurrence, static_cast<std::int32_t>(discovered.size())});
            discovered.push_back(reference);
            parents.push_back(occurrence);
        }
    }
}

// Step 3: the last occurrence of each key stands for all of them; the others
// become null. Answers how many were merged.
std::size_t MergeRepeats(TArray<CEntityKey>& discovered, TArray<std::int32_t>& mergedInto)
{
    const std::size_t count = discovered.size();
    TArray<std::pair<CEntityKey, std::int32_t>> byKey;
    byKey.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        byKey.emplace_back(discovered[i], static_cast<std::int32_t>(i));
    std::sort(byKey.begin(), byKey.end());
    mergedInto.assign(count, -1);
    std::size_t merged = 0;
    for (std::size_t run = 0; run < count;) {
        std::size_t end = run + 1;
        while (end < count && byKey[end].first == byKey[run].first)
            ++end;
        const std::int32_t standing = byKey[end - 1].second;
        for (std::size_t j = run; j + 1 < end; ++j) {
            mergedInto[byKey[j].second] = standing;
            discovered[byKey[j].second] = kNoEntity;
            ++merged;
        }
        run = end;
    }
    return merged;
}

// Step 6: entities of one type wait for the one of the next lower instance
// order; equal orders keep discovery order.
void ChainSameTypes(CEntityDatabase& database, const TArray<CEntityKey>& discovered,
                    TArray<SReferencePair>& pairs)
{
    TArray<SOrderRecord> records;
    for (std::size_t i = 0; i < discovered.size(); ++i)
        if (discovered[i] != kNoEntity)
            records.push_back({TypeOf(database, discovered[i]),
                               GetInstanceOrder(database, discovered[i]),
                               static_cast<std::int32_t>(i)});
    std::sort(records.begin(), records.end(), [](const SOrderRecord& a, const SOrderRecord& b) {
        return std::tie(a.type, a.instance, a.index) < std::tie(b.type, b.instance, b.index);
    });
    for (std::size_t j = 1; j < records.size(); ++j)
        if (records[j].type == records[j - 1].type)
            pairs.push_back({records[j].index, records[j - 1].index});
}

// Steps 7 and 8: a depth-first Kahn's walk over the pairs. Dependants are kept
// as one array sliced per prerequisite, each slice in pair order.
void Emit(const TArray<CEntityKey>& discovered, const TArray<SReferencePair>& pairs,
          TArray<CEntityKey>& ordered)
{
    const std::size_t count = discovered.size();
    TArray<std::int32_t> waits(count, 0);
    TArray<std::int32_t> sliceStart(count + 1, 0);
    for (const SReferencePair& pair : pairs) {
        ++waits[pair.waiting];
        ++sliceStart[pair.prerequisite + 1];
    }
    for (std::size_t i = 0; i < count; ++i)
        sliceStart[i + 1] += sliceStart[i];
    TArray<std::int32_t> filled(sliceStart.begin(), sliceStart.end() - 1);
    TArray<std::int32_t> dependants(pairs.size(), 0);
    for (const SReferencePair& pair : pairs)
        dependants[filled[pair.prerequisite]++] = pair.waiting;

    TArray<std::int32_t> ready;
    for (std::size_t i = 0; i < count; ++i)
        if (discovered[i] != kNoEntity && waits[i] == 0)
            ready.push_back(static_cast<std::int32_t>(i));
    while (!ready.empty()) {
        const std::int32_t v = ready.back();
        ready.pop_back();
        ordered.push_back(discovered[v]);
        for (std::int32_t d = sliceStart[v]; d < sliceStart[v + 1]; ++d)
            if (--waits[dependants[d]] == 0)
                ready.push_back(dependants[d]);
    }
}
}  // namespace

void OrderByDependencies(CEntityDatabase& database, const EntityList& seeds,
                         const std::vector<std::int32_t>& excludedTypes, TArray<CEntityKey>& result,
                         std::size_t occurrenceLimit)
{
    TArray<CEntityKey> discovered;
    TArray<SReferencePair> pairs;
    Discover(database, seeds, excludedTypes, occurrenceLimit, discovered, pairs);

    TArray<std::int32_t> mergedInto;
    const std::size_t merged = MergeRepeats(discovered, mergedInto);
    // The last occurrence of a key comes after every occurrence that refers
    // to it, so descending discovery order honours every reference.
    TArray<CEntityKey> fallback;
    for (std::size_t i = discovered.size(); i-- > 0;)
        if (discovered[i] != kNoEntity)
            fallback.push_back(discovered[i]);
    for (SReferencePair& pair : pairs) {
        if (mergedInto[pair.waiting] != -1)
            pair.waiting = mergedInto[pair.waiting];
        if (mergedInto[pair.prerequisite] != -1)
            pair.prerequisite = mergedInto[pair.prerequisite];
    }
    ChainSameTypes(database, discovered, pairs);

    TArray<CEntityKey> ordered;
    Emit(discovered, pairs, ordered);
    // Fewer listed than there are keys: the same-type chains contradict the
    // references, which alone decide then.
    const TArray<CEntityKey>& chosen =
        ordered.size() < discovered.size() - merged ? fallback : ordered;
    result.insert(result.end(), chosen.begin(), chosen.end());
}

void OrderEntityDependencies(CEntityDatabase& database, CEntityKey key,
                             const std::vector<std::int32_t>& excludedTypes,
                             TArray<CEntityKey>& result)
{
    EntityList seeds;
    seeds.Add(key);
    OrderByDependencies(database, seeds, excludedTypes, result);
}

EntityList CollectDependencyKeys(CEntityDatabase& database, CEntityKey key)
{
    EntityList references;
    if (key == kNoEntity)
        return references;
    const std::int32_t type = TypeOf(database, key);
    if (IsPlanType(type)) {
        EntityList inputs;
        ReadDependencyKeys(database, key, inputs);
        for (const CEntityKey input : inputs.Elements()) {
            const std::int32_t inputType = TypeOf(database, input);
            if (IsPlanType(inputType) || inputType == kTypePlanCollection)
                references.Add(input);
        }
    } else if (type == kTypePlanCollection || type == kTypeFrameWindowEntity) {
        ReadDependencyKeys(database, key, references);
    }
    return references;
}

std::int32_t GetInstanceOrder(CEntityDatabase& database, CEntityKey key)
{
    if (!IsPlanType(TypeOf(database, key)))
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
    CEntityHolderR<CEntityBase> plan(&database, key);
    if (const std::optional<std::int32_t> order = plan->GetInstanceOrder())
        return *order;
    RefuseOtherClass();
}

void CEntityDatabase::CollectInDependencyOrder(const EntityList& entities,
                                               const std::vector<std::int32_t>& excludedTypes,
                                               TArray<CEntityKey>& result)
{
    OrderByDependencies(*this, entities, excludedTypes, result);
}
