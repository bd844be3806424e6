#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/ValueList.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

class CEntityDatabase;

namespace CombineParam {
inline constexpr std::int32_t CombineToolpathsIn = 7852;
inline constexpr std::int32_t Toolpath = 6960;
}  // namespace CombineParam

// A plan that joins the toolpaths of the plans a plan list names into one
// toolpath, in list order, with a straight move from each to the next. It
// links, orders and trims nothing. Locked like any entity.
class CCombineToolpathsPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CCombineToolpathsPlan();

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1 only, else 5712
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// The toolpath kind a combined move takes from the type of its source toolpath.
std::int32_t CombinedMoveKind(std::int32_t toolpathType);

// Re-emits every move of the listed plans' toolpaths, each in the model
// frame, into new toolpaths cut wherever the move kind changes; their frags
// are added to frags.
void CombineToolpathMoves(CEntityDatabase& database, const EntityList& plans, EntityList& frags);

// Fills the output with the combined moves and the first listed plan's
// settings, unrotated. A list that names the plan itself, directly or
// through plans of plans, is refused with an error line. One run, one thread.
class EvaCombineToolpathsPlan : public EvaPlan
{
public:
    EvaCombineToolpathsPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

private:
    bool ListsItself(CEntityKey list, std::set<CEntityKey>& visited);
};
