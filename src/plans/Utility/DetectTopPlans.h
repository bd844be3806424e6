#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

inline constexpr std::int32_t kParamDetectTopEntities = 6829;
inline constexpr std::int32_t kParamIncludeHiddenGeometry = 6796;
inline constexpr std::int32_t kParamIncludePhysicallyDependentGeometry = 6809;
inline constexpr std::int32_t kParamIncludeGeometryLevels = 6887;
inline constexpr std::int32_t kParamTopSurfaces = 6831;
inline constexpr std::int32_t kParamTopCurves = 7752;
inline constexpr std::int32_t kParamTopPoints = 7772;

// A plan that sorts the top-level surfaces, curves and points out of the
// geometry of a loader plan: what stands by itself rather than serving as the
// base, boundary or member of something else, or being hidden or dependent.
// Locked like any entity.
class CDetectTopEntitiesPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CDetectTopEntitiesPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;

protected:
    // The four parameters the entities plan and the single-category plans
    // share; the two help texts are those of the hidden and level rows.
    CDetectTopEntitiesPlan(std::int32_t type, const CString& hiddenHelp, const CString& levelsHelp);
};

// The three single-category kinds: the same parameters and one "Geometry"
// output, so that they can stand between a loader and its readers.
class CDetectTopCurvesPlan : public CDetectTopEntitiesPlan
{
public:
    CDetectTopCurvesPlan();
    bool CreateOutputs(EvaPlan& evaluator) override;
};

class CDetectTopSurfacesPlan : public CDetectTopEntitiesPlan
{
public:
    CDetectTopSurfacesPlan();
    bool CreateOutputs(EvaPlan& evaluator) override;
};

class CDetectTopPointsPlan : public CDetectTopEntitiesPlan
{
public:
    CDetectTopPointsPlan();
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Classifies the committed members of the source plan's "Geometry" by the
// rules of each entity's family and type. Members of a listed type are opened
// with their family's reference, so another class raises 5726.
class EvaDetectTopEntitiesPlan : public EvaPlan
{
public:
    EvaDetectTopEntitiesPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    void CheckSurfaceEntity(CEntityKey key, EntityList& references, EntityList& untrimmed,
                            EntityList& trimmed, bool includeHidden, bool includeDependent);
    void CheckCurveEntity(CEntityKey key, EntityList& references, EntityList& curves,
                          bool includeHidden, bool includeDependent);
    void CheckPointEntity(CEntityKey key, EntityList& references, EntityList& points,
                          bool includeHidden, bool includeDependent);
    // The keys of input, in its order, whose entity's level is one of levels.
    void FilterByLevels(const EntityList& input, EntityList& output, const IntList& levels);

protected:
    // The members of the source plan's "Geometry", with the two switches.
    struct SSource
    {
        EntityList members{false};
        bool includeHidden = false;
        bool includeDependent = false;
    };
    SSource ReadSource();
    // Sorts each candidate set without repeats and takes the references out of it.
    static void Reduce(EntityList& candidates, const EntityList& references);
    // Replaces each set by its members on the levels asked for, when any are.
    void ApplyLevels(std::initializer_list<EntityList*> sets);
    // Empties every output, then adds each set to the output paired with it.
    void WriteOutputs(std::initializer_list<std::pair<std::int32_t, const EntityList*>> sets);
};

class EvaDetectTopCurvesPlan : public EvaDetectTopEntitiesPlan
{
public:
    using EvaDetectTopEntitiesPlan::EvaDetectTopEntitiesPlan;
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

class EvaDetectTopSurfacesPlan : public EvaDetectTopEntitiesPlan
{
public:
    using EvaDetectTopEntitiesPlan::EvaDetectTopEntitiesPlan;
    bool Evaluate(LiveWorkUnit* workUnit) override;
};

class EvaDetectTopPointsPlan : public EvaDetectTopEntitiesPlan
{
public:
    using EvaDetectTopEntitiesPlan::EvaDetectTopEntitiesPlan;
    bool Evaluate(LiveWorkUnit* workUnit) override;
};
