#include "Evaluator/EvaluatorFactory.h"

#include <cstddef>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaluatorMessages.h"
#include "Evaluator/HorizStockModelCreator.h"
#include "Evaluator/evaBase.h"

namespace {
// The geometry whose evaluators this thread is building, innermost last. A
// chain of references from a file that comes back to one of them would build
// it again until the depth limit, and again for every fall-back a builder
// tries on the way out; it fails at the first return instead, with the
// depth limit's own message. So does a build past its budget of evaluators.
struct SBuildingEvaluator
{
    const CEntityDatabase* database;
    CEntityKey key;
};
thread_local std::vector<SBuildingEvaluator> t_building;

// The evaluators one outermost build may make, its own and every one below
// it. A chain of references from a file that names each next entity twice
// (composite curves of composite curves) doubles them at every level within
// the depth limit: 26 levels made 2^28 evaluators in 48 s and 3.9 GB. A
// trimmed face builds its surface and the curves of its loops about twice
// over (the faces of the example insert 34 at most): a face of ten thousand
// edges, each a curve on the surface with both its curves, stays well within.
constexpr std::size_t kMaxEvaluatorsPerBuild = 100'000;
// Made so far by the outermost build under way; every build past the budget
// fails at once, so that fall-backs on the way out cost nothing more.
thread_local std::size_t t_builtEvaluators = 0;

class CBuildingEvaluatorScope
{
public:
    CBuildingEvaluatorScope(const CEntityDatabase& database, CEntityKey key)
    {
        if (t_building.empty())
            t_builtEvaluators = 0;
        if (++t_builtEvaluators > kMaxEvaluatorsPerBuild)
            ThrowSourceLocationException("Evaluator\\evaBase", 24, kMsgBadInputData);
        for (const SBuildingEvaluator& building : t_building)
            if (building.database == &database && building.key == key)
                ThrowSourceLocationException("Evaluator\\evaBase", 24, kMsgBadInputData);
        t_building.push_back({&database, key});
    }
    ~CBuildingEvaluatorScope() { t_building.pop_back(); }
    CBuildingEvaluatorScope(const CBuildingEvaluatorScope&) = delete;
    CBuildingEvaluatorScope& operator=(const CBuildingEvaluatorScope&) = delete;
};

// Never destroyed: a factory built again after an unload reads it once more.
std::vector<std::span<const SEvaluatorCreatorRow>>& CreatorTables()
{
    static auto* tables = new std::vector<std::span<const SEvaluatorCreatorRow>>();
    return *tables;
}
}  // namespace

void InstallEvaluatorCreators(std::vector<std::span<const SEvaluatorCreatorRow>> tables)
{
    CreatorTables() = std::move(tables);
}

const std::vector<std::span<const SEvaluatorCreatorRow>>& InstalledEvaluatorCreators()
{
    return CreatorTables();
}

std::unique_ptr<EvaBase> LogNoEvaluator(CEntityDatabase& database, std::int32_t typeNumber)
{
    CLogFilePtr(kLogError, &database).AppendString(MessageText(kMsgNoEvaluatorForType, typeNumber));
    return nullptr;
}

CEvaluatorFactory::CEvaluatorFactory()
{
    RegisterAll();
}

CEvaluatorCreators& CEvaluatorFactory::Entry(std::int32_t typeNumber)
{
    return m_creators[typeNumber];
}

void CEvaluatorFactory::Register(std::int32_t typeNumber, OptionsEvaluatorCreator creator)
{
    Entry(typeNumber).options = creator;
}

void CEvaluatorFactory::Register(std::int32_t typeNumber, PlanEvaluatorCreator creator)
{
    Entry(typeNumber).plan = creator;
}

void CEvaluatorFactory::Register(std::int32_t typeNumber, GeometryEvaluatorCreator creator)
{
    Entry(typeNumber).geometry = creator;
}

void CEvaluatorFactory::Register(std::int32_t typeNumber, GeneralEvaluatorCreator creator)
{
    Entry(typeNumber).general = creator;
}

const CEvaluatorCreators* CEvaluatorFactory::Find(std::int32_t typeNumber) const
{
    const auto found = m_creators.find(typeNumber);
    return found == m_creators.end() ? nullptr : &found->second;
}

std::unique_ptr<EvaBase> CEvaluatorFactory::Create(std::int32_t typeNumber,
                                                   CEntityDatabase& database, CEntityKey& key,
                                                   std::int32_t firstOption,
                                                   std::int32_t secondOption,
                                                   std::int32_t depth) const
{
    const CEvaluatorCreators* creators = Find(typeNumber);
    if (!creators || !creators->options)
        return LogNoEvaluator(database, typeNumber);
    return creators->options(database, key, firstOption, secondOption, depth);
}

std::unique_ptr<EvaBase> CEvaluatorFactory::Create(std::int32_t typeNumber,
                                                   CEntityDatabase& database,
                                                   CEntityKey& planKey) const
{
    const CEvaluatorCreators* creators = Find(typeNumber);
    if (!creators || !creators->plan)
        return LogNoEvaluator(database, typeNumber);
    return creators->plan(database, planKey);
}

std::unique_ptr<EvaBase> CEvaluatorFactory::Create(std::int32_t typeNumber,
                                                   CEntityDatabase& database, CEntityKey& key,
                                                   CEntityKey& workPlaneKey, std::int32_t depth,
                                                   bool flag, CEvaluatorHolder& surface,
                                                   std::int32_t index,
                                                   CEntityKey& placementKey) const
{
    const CEvaluatorCreators* creators = Find(typeNumber);
    if (!creators || !creators->geometry)
        return LogNoEvaluator(database, typeNumber);
    return creators->geometry(database, key, workPlaneKey, depth, flag, surface, index,
                              placementKey);
}

std::unique_ptr<EvaBase> CEvaluatorFactory::Create(std::int32_t typeNumber,
                                                   CEntityDatabase& database, CEntityKey& key,
                                                   Quaternion& orientation,
                                                   std::int32_t depth) const
{
    const CEvaluatorCreators* creators = Find(typeNumber);
    if (!creators || !creators->general)
        return LogNoEvaluator(database, typeNumber);
    return creators->general(database, key, orientation, depth);
}

std::unique_ptr<EvaBase> CreateEvaluator(CEntityDatabase& database, CEntityKey& key,
                                         Quaternion& orientation, std::int32_t depth)
{
    const std::int32_t type = database.GetEntityStore().GetEntityType(key);
    return CEvaluatorFactory::Instance()->Create(type, database, key, orientation, depth + 1);
}

std::unique_ptr<EvaBase> CreateGeometryEvaluator(CEntityDatabase& database, CEntityKey& key,
                                                 CEntityKey& workPlaneKey, std::int32_t depth,
                                                 bool flag, CEvaluatorHolder& surface,
                                                 std::int32_t index, CEntityKey& placementKey)
{
    const CBuildingEvaluatorScope building(database, key);
    const std::int32_t type = database.GetEntityStore().GetEntityType(key);
    return CEvaluatorFactory::Instance()->Create(type, database, key, workPlaneKey, depth + 1, flag,
                                                 surface, index, placementKey);
}

std::unique_ptr<EvaBase> CreatePlanEvaluator(CEntityDatabase& database, CEntityKey& planKey)
{
    const std::int32_t type = database.GetEntityStore().GetEntityType(planKey);
    return CEvaluatorFactory::Instance()->Create(type, database, planKey);
}

namespace {
HorizStockModelCreator g_horizStockModelCreator = nullptr;
}  // namespace

void InstallHorizStockModelCreator(HorizStockModelCreator creator)
{
    g_horizStockModelCreator = creator;
}

std::unique_ptr<EvaBase> CreateToolBoxHorizStockModelEvaluator(CEntityDatabase& database,
                                                               const EntityList& keys,
                                                               float chordTolerance,
                                                               const Quaternion& rotation,
                                                               std::int32_t level)
{
    if (!g_horizStockModelCreator)
        ThrowSourceLocationException(kMsgUnspecifiedException);
    return g_horizStockModelCreator(database, keys, chordTolerance, rotation, level);
}

std::unique_ptr<EvaBase> CreateEvaluatorWithOptions(CEntityDatabase& database, CEntityKey& key,
                                                    std::int32_t firstOption,
                                                    std::int32_t secondOption, std::int32_t depth)
{
    const std::int32_t type = database.GetEntityStore().GetEntityType(key);
    return CEvaluatorFactory::Instance()->Create(type, database, key, firstOption, secondOption,
                                                 depth + 1);
}
