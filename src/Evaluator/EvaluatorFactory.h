#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "Core/Quaternion.h"
#include "Core/Singleton.h"
#include "Core/EntityKey.h"

class CCutter;
class CEntityDatabase;
class CEvaluatorHolder;
class EvaBase;

// The four creator kinds of the evaluator factory.
enum class EEvaluatorKind
{
    kOptions,
    kPlan,
    kGeometry,
    kGeneral,
};

// The four kinds of creator; each returns a new evaluator that the caller owns.
using OptionsEvaluatorCreator = std::unique_ptr<EvaBase> (*)(CEntityDatabase& database,
                                                             CEntityKey& key,
                                                             std::int32_t firstOption,
                                                             std::int32_t secondOption,
                                                             std::int32_t depth);
using PlanEvaluatorCreator = std::unique_ptr<EvaBase> (*)(CEntityDatabase& database,
                                                          CEntityKey& planKey);
using GeometryEvaluatorCreator = std::unique_ptr<EvaBase> (*)(
    CEntityDatabase& database, CEntityKey& key, CEntityKey& workPlaneKey, std::int32_t depth,
    bool flag, CEvaluatorHolder& surface, std::int32_t index, CEntityKey& placementKey);
using GeneralEvaluatorCreator = std::unique_ptr<EvaBase> (*)(CEntityDatabase& database,
                                                             CEntityKey& key,
                                                             Quaternion& orientation,
                                                             std::int32_t depth);

// The creators of one type number; a kind not registered stays null.
struct CEvaluatorCreators
{
    OptionsEvaluatorCreator options = nullptr;
    PlanEvaluatorCreator plan = nullptr;
    GeometryEvaluatorCreator geometry = nullptr;
    GeneralEvaluatorCreator general = nullptr;
};

// One creator of any kind; the alternatives stand in the order of EEvaluatorKind.
using EvaluatorCreator = std::variant<OptionsEvaluatorCreator, PlanEvaluatorCreator,
                                      GeometryEvaluatorCreator, GeneralEvaluatorCreator>;

// A creator that a folder owning evaluator classes hands to the factory: the
// class it builds must be the one the registration table names for the
// type number and the creator's kind.
struct SEvaluatorCreatorRow
{
    std::int32_t typeNumber;
    const char* evaluatorClass;
    EvaluatorCreator creator;
};

// The composition root hands every folder's creator rows over at load,
// before any evaluator is asked for; the factory enters them when it is
// built, over the table's rows. A second call replaces the first.
void InstallEvaluatorCreators(std::vector<std::span<const SEvaluatorCreatorRow>> tables);
// The creator rows installed so far, table by table.
const std::vector<std::span<const SEvaluatorCreatorRow>>& InstalledEvaluatorCreators();

// Maps entity type numbers to the creators of their evaluators. Built
// complete on the first creation call, under the singleton's class lock, and
// read without a lock afterwards; it holds no evaluator and no entity.
class CEvaluatorFactory : public CSingleton<CEvaluatorFactory>
{
public:
    CEvaluatorFactory();  // registers every row of the program

    // A second creator of one kind for a number replaces the first; the other
    // kinds stay. The program registers only while the factory is built;
    // tests may add numbers of their own before other threads create.
    void Register(std::int32_t typeNumber, OptionsEvaluatorCreator creator);
    void Register(std::int32_t typeNumber, PlanEvaluatorCreator creator);
    void Register(std::int32_t typeNumber, GeometryEvaluatorCreator creator);
    void Register(std::int32_t typeNumber, GeneralEvaluatorCreator creator);

    // The creator's evaluator, or null after an error line when the number
    // has no creator of the kind. A creator's raise passes unchanged.
    std::unique_ptr<EvaBase> Create(std::int32_t typeNumber, CEntityDatabase& database,
                                    CEntityKey& key, std::int32_t firstOption,
                                    std::int32_t secondOption, std::int32_t depth) const;
    std::unique_ptr<EvaBase> Create(std::int32_t typeNumber, CEntityDatabase& database,
                                    CEntityKey& planKey) const;
    std::unique_ptr<EvaBase> Create(std::int32_t typeNumber, CEntityDatabase& database,
                                    CEntityKey& key, CEntityKey& workPlaneKey, std::int32_t depth,
                                    bool flag, CEvaluatorHolder& surface, std::int32_t index,
                                    CEntityKey& placementKey) const;
    std::unique_ptr<EvaBase> Create(std::int32_t typeNumber, CEntityDatabase& database,
                                    CEntityKey& key, Quaternion& orientation,
                                    std::int32_t depth) const;

    const CEvaluatorCreators* Find(std::int32_t typeNumber) const;

private:
    void RegisterAll();
    CEvaluatorCreators& Entry(std::int32_t typeNumber);

    std::map<std::int32_t, CEvaluatorCreators> m_creators;
};

// The four ways to obtain an evaluator. Each looks up the type number the
// store records for the key (1 for an unknown key) and calls the creator of
// its kind, one level deeper than the caller.
std::unique_ptr<EvaBase> CreateEvaluator(CEntityDatabase& database, CEntityKey& key,
                                         Quaternion& orientation, std::int32_t depth);
std::unique_ptr<EvaBase> CreateGeometryEvaluator(CEntityDatabase& database, CEntityKey& key,
                                                 CEntityKey& workPlaneKey, std::int32_t depth,
                                                 bool flag, CEvaluatorHolder& surface,
                                                 std::int32_t index, CEntityKey& placementKey);
std::unique_ptr<EvaBase> CreatePlanEvaluator(CEntityDatabase& database, CEntityKey& planKey);
// Drawing evaluators: depth counts from the caller's own, so that they too
// stop a cycle (the callers outside any evaluator pass 0).
std::unique_ptr<EvaBase> CreateEvaluatorWithOptions(CEntityDatabase& database, CEntityKey& key,
                                                    std::int32_t firstOption,
                                                    std::int32_t secondOption,
                                                    std::int32_t depth = 0);

// The error line of a type number without a creator of the asked kind; null.
std::unique_ptr<EvaBase> LogNoEvaluator(CEntityDatabase& database, std::int32_t typeNumber);

// The creators of the usual constructor shapes, for the folders' rows.
template <class T>
std::unique_ptr<EvaBase> MakeWithOptions(CEntityDatabase& database, CEntityKey& key,
                                         std::int32_t firstOption, std::int32_t secondOption,
                                         std::int32_t depth)
{
    return std::make_unique<T>(database, key, firstOption, secondOption, depth);
}

template <class T>
std::unique_ptr<EvaBase> MakeWithOrientation(CEntityDatabase& database, CEntityKey& key,
                                             Quaternion& orientation, std::int32_t depth)
{
    return std::make_unique<T>(database, key, orientation, depth);
}

template <class T>
std::unique_ptr<EvaBase> MakePlanEvaluator(CEntityDatabase& database, CEntityKey& planKey)
{
    return std::make_unique<T>(database, planKey);
}

// Geometry creator of the classes that take database, key, work plane and depth.
template <class T>
std::unique_ptr<EvaBase> MakeCurveKind(CEntityDatabase& database, CEntityKey& key,
                                       CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                       CEvaluatorHolder&, std::int32_t, CEntityKey&)
{
    return std::make_unique<T>(database, key, workPlaneKey, depth);
}

// Geometry creator of the classes that take database, key, work plane, depth
// and placement.
template <class T>
std::unique_ptr<EvaBase> MakePlaced(CEntityDatabase& database, CEntityKey& key,
                                    CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                    CEvaluatorHolder&, std::int32_t, CEntityKey& placementKey)
{
    return std::make_unique<T>(database, key, workPlaneKey, depth, placementKey);
}

// The identity orientation, for callers of CreateEvaluator without a rotation.
inline Quaternion IdentityOrientation()
{
    return {0, 0, 0, 1};
}
