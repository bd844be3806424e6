#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

inline constexpr std::int32_t kParamStockModelIn = 8203;
inline constexpr std::int32_t kParamTessellations = 6810;

// The stock model plans: the material that the linked toolpaths of a plan
// of plans leave in the stock inside a boundary, as a height grid (kind
// 5141) or as horizontal slices (kind 5211). Machining plans without a
// tool; they hold nothing beyond the plan base. Their record is a version
// word (1) in front of the machining plan record; their one output is the
// surface collection that receives the result. Reached through the
// database's references only.
class CStockModelPlanBase : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;

protected:
    explicit CStockModelPlanBase(std::int32_t kind);
};

class CStockModelPlan : public CStockModelPlanBase
{
public:
    CStockModelPlan();
};

class C2DStockModelPlan : public CStockModelPlanBase
{
public:
    C2DStockModelPlan();
};

// The stock that the surfaces inside a boundary leave: a height grid made
// by dropping a point onto the surfaces. A plain plan; its record is a
// version word (1) in front of the plan record.
class CConvertToStockModelPlan : public CPlanBase
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CConvertToStockModelPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};
