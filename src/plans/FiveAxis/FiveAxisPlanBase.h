#pragma once
#include <cstdint>
#include <span>

#include "Core/EntityTypeNumbers.h"
#include "plans/FiveAxis/FiveAxisParameterTables.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

inline constexpr std::int32_t kParamFiveAxisToolpath = 6960;
inline constexpr std::int32_t kParamFiveAxisCollisionPoints = 8163;

// The base of the five-axis plan kinds: the debug switches, the machining
// parameters of the kind, the cutting, tool-axis, collision and linking
// groups, the user-advanced set and the two outputs. Each kind declares its
// inputs and further groups after this constructor, choosing among the
// shared groups below; the first declaration of an id wins, so the order of
// the steps is their precedence. The motion itself is the work of an engine
// outside this library, so the kinds hold parameters only. Reached through
// the database's references only.
class CFiveAxisPlanBase : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    explicit CFiveAxisPlanBase(std::int32_t kind);

    // The version word 1, then the machining plan record.
    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before anything else is read.
    void Load(EntityArchive& archive) override;
    // The toolpath collection, then, only when that was made, the collision
    // point collection.
    bool CreateOutputs(EvaPlan& evaluator) override;

    // The rows in their order, on any plan.
    static void DeclareRows(CPlanBase& plan, std::span<const SFiveAxisRow> rows);

protected:
    // A kind's own version word in front of the base's record; any other
    // word on load raises 5712 before anything else is read.
    void SaveVersioned(EntityArchive& archive, std::int32_t version);
    void LoadVersioned(EntityArchive& archive, std::int32_t version);

    void DeclareCuttingParameters();
    void DeclareToolAxisParameters();
    void DeclareCollisionParameters();
    void DeclareColl1StockToLeave();
    void DeclareColl2StockToLeave();
    void DeclareLinkParameters();
    // The shared settings, then the primary and the secondary strategy.
    void DeclareGougeAvoidanceParameters();
    void DeclarePrimaryGougeAvoidanceParameters();
    void DeclareSecondaryGougeAvoidanceParameters();
    void DeclareLeadAndClearanceParameters();
    // Adds the listed ids the plan declares by now; the kinds call it again
    // after their own groups.
    void DeclareUserAdvancedParameters();

    // A kind's groups made of shared rows: the uses in their order, a shared
    // group with some of its rows changed, and the secondary gouge avoidance
    // group read off a kind's primary one.
    void DeclareUses(std::span<const SFiveAxisUse> uses);
    void DeclareEditedRows(std::span<const SFiveAxisRow> rows, std::span<const SFiveAxisUse> edits);
    void DeclareSecondaryOf(std::span<const SFiveAxisUse> primary);
};
