#pragma once
#include <cstdint>
#include <span>

#include "Core/EntityTypeNumbers.h"
#include "Macro/MacroType.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"

class CTessBoundaryCollection;

inline constexpr std::int32_t kParamBoundariesIn = 7010;
inline constexpr std::int32_t kParamBoundaries = 6980;
inline constexpr std::int32_t kParamTessellations = 6810;
inline constexpr std::int32_t kParamUseInputToolRotation = 6974;
inline constexpr std::int32_t kParamToolShaftRadius = 6846;
inline constexpr std::int32_t kParamToolARotation = 6833;
inline constexpr std::int32_t kParamToolBRotation = 6834;
inline constexpr std::int32_t kParamToolCRotation = 7427;

inline const CMacroType kBoundaryBool{MACRO_FLAG_SINGLET, MACRO_TYPE_BOOL};
inline const CMacroType kBoundaryInt{MACRO_FLAG_SINGLET, MACRO_TYPE_INT};
inline const CMacroType kBoundaryReal{MACRO_FLAG_SINGLET, MACRO_TYPE_REAL};
inline const CMacroType kBoundaryRealList{0, MACRO_TYPE_REAL};
inline const CMacroType kBoundaryString{MACRO_FLAG_SINGLET, MACRO_TYPE_STRING};

// One parameter of a declaration group of the boundary plans; "%1" in the
// validation stands for the parameter's own call.
struct SBoundaryPlanParameter
{
    std::int32_t id;
    const CMacroType* type;
    std::int32_t unit;
    const char* defaultText;
    const char* validation;
    const char* enabled;  // null: "true"
    const char* help;     // null: the shared undocumented text
};

// Declares the group in order, flag 0.
void DeclareBoundaryParameterGroup(CPlanBase& plan, std::span<const SBoundaryPlanParameter> group);
// One class version word of a boundary plan class, which must be 1, else 5712.
void ReadBoundaryPlanVersion(EntityArchive& archive);

// The plan that lets an existing boundary collection take part in the plan
// graph with the cutter it was made for and that cutter's A, B and C
// rotations: its output "Boundaries" is the very collection its input
// "BoundariesIn" names. The base of the other boundary plan kinds, which
// share its two groups of parameters. Locked like any entity.
class CBoundariesPlan : public CPlanBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CBoundariesPlan();

    // The cutter and holder the boundaries belong to, and their thickness.
    static void DeclareBoundaryToolParameters(CPlanBase& plan);
    // The displayed A, B, C rotations and the tool rotations built from them.
    static void DeclareDisplayRotationParameters(CPlanBase& plan);
    // The same, the display rotations taken from the plan named by
    // "Tessellations" when "UseInputToolRotation" asks for it.
    static void DeclareInheritedRotationParameters(CPlanBase& plan);

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // raises 5712 for another class version
    // This kind binds its input's collection; the derived kinds that use it
    // create a new boundary collection.
    bool CreateOutputs(EvaPlan& evaluator) override;

protected:
    explicit CBoundariesPlan(std::int32_t kind);

    // The record of a class derived from this one: its own version 1, then
    // this class's record; loading checks both versions, else 5712.
    void SaveDerivedRecord(EntityArchive& archive);
    void LoadDerivedRecord(EntityArchive& archive);
    // "Tessellations", the plan whose first output is read, and
    // "UseInputToolRotation".
    void DeclareTessellationsInput();
};

// Computes nothing for its own kind: the output is the input collection.
// The base of the boundary evaluators that write a new collection, which
// stamp it last with the plan's tool or its rotations.
class EvaBoundariesPlan : public EvaPlan
{
public:
    EvaBoundariesPlan(CEntityDatabase& database, CEntityKey planKey);

    bool Evaluate(LiveWorkUnit* workUnit) override;

    // The plan's output "Boundaries" gets the tool geometry and mode 2 when
    // the plan's shaft radius is not 0, else only the A, B, C rotations and
    // mode 1. A missing output raises 5718, another class 5726.
    void StampToolAndRotation();
    // The same steps with the parameters of any boundary plan's evaluator.
    static void StampToolAndRotation(EvaPlan& plan, CTessBoundaryCollection& collection);
};
