#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

namespace LoadToolpathsParam {
inline constexpr std::int32_t MachiningPasses = 6832;
inline constexpr std::int32_t FileName = 6807;
inline constexpr std::int32_t ToolpathNumber = 7445;
inline constexpr std::int32_t Toolpath = 6960;
}  // namespace LoadToolpathsParam

// A plan that republishes one toolpath collection of the collection of
// toolpaths its input plan made (typically read from a file), with the
// tool, spindle, feeds and coolant recorded with it as its parameters. It
// computes no geometry. Locked like any entity.
class CLoadToolpathsPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CLoadToolpathsPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Fills the output with the frags, settings and cutting parameters of the
// picked member. A number outside the members, or a member that is not a
// toolpath collection, is logged and fails the plan. One run, one thread.
class EvaLoadToolpathsPlan : public EvaPlan
{
public:
    EvaLoadToolpathsPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;
    // A ToolpathNumber that names none of the input's toolpaths, told before
    // the cutting parameters computed from that toolpath fail their checks.
    CString InputsProblem() override;
};
