#pragma once
#include <cstdint>

#include "plans/Framework/PlanBase.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

class EntityArchive;

// The base of every machining plan. It holds nothing beyond the plan base;
// its archive part is a version word of its own in front of the shared plan
// part, so that plans saved by the previous version of the machining
// parameter sets are brought up to date as they load. A plan object is
// reached through the database's references only.
class CMachiningBasePlan : public CPlanBase
{
public:
    static constexpr std::int32_t kArchiveVersion = 5;
    // Plans of this version stored the shaft profile limits as radii.
    static constexpr std::int32_t kRadiusLimitsVersion = 4;

    CMachiningBasePlan() : CPlanBase(kTypeMachiningBasePlan) {}
    explicit CMachiningBasePlan(std::int32_t kind) : CPlanBase(kind) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // The whole common parameter set of a machining plan of the kind: the
    // tool, tolerances, ranges, steps, rest passes, pencil and Z-level rows,
    // with the groups chosen and ordered by the kind alone. Run by the kinds'
    // constructors after their own inputs and parameters, which therefore win;
    // reads the user's settings on every call.
    static void DeclareMachiningParameters(CPlanBase& plan, std::int32_t kind);
    // The id of the parameter naming the plan whose output a plan of the
    // kind works on; MachNullParameter when it has none. Kind 5134 takes its
    // first input.
    static std::int32_t GetSourceParameter(const CPlanBase& plan, std::int32_t kind,
                                           std::int32_t category);
    // The focal point of radial and spiral passes, at the centre of the
    // constraint boundaries in the tool's frame, and the radii between which
    // the passes run.
    static void DeclareRadialCentreParameters(CPlanBase& plan);

    // For derived classes, after their own version word. Any version but 4
    // and 5 raises 5712 before anything of the plan part is read.
    static EntityArchive& ReadMachiningPlan(EntityArchive& archive, CMachiningBasePlan& plan);
};
