#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

// The parameters of the machining utility plans beside the machining ones.
namespace UtilityParam {
inline constexpr std::int32_t FileName = 6807;
inline constexpr std::int32_t Tessellations = 6810;
inline constexpr std::int32_t Boundaries = 6980;
inline constexpr std::int32_t MachineAlongCurveDepth = 7750;
inline constexpr std::int32_t MachineAlongCurveThickness = 7751;
inline constexpr std::int32_t Curves = 7752;
inline constexpr std::int32_t MachineAlongCurveReverse = 7793;
inline constexpr std::int32_t MachineAlongCurveSide = 7794;
inline constexpr std::int32_t MachineAlongCurveSideDistance = 7795;
inline constexpr std::int32_t MachineAlongCurveFullOffset = 7796;
inline constexpr std::int32_t AlongCurveTrimBoundaries = 7801;  // "TrimBoundaries"
inline constexpr std::int32_t MachineAlongCurveTrimOffset = 7803;
inline constexpr std::int32_t MachineAlongCurveFullDepth = 7819;
inline constexpr std::int32_t LinkConnectPairs = 7855;
inline constexpr std::int32_t LinkClosedPasses = 7856;
inline constexpr std::int32_t StockBoundaryEpsilon = 7869;
inline constexpr std::int32_t MachineAlongCurveCutterComp = 7870;
}  // namespace UtilityParam

// The base of the machining plans of this folder: they hold no data of their
// own, their archive part is one version word (1) in front of the machining
// plan record, and their first output is the passes collection. Reached
// through the database's references only.
class CMachiningUtilityPlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    explicit CMachiningUtilityPlan(std::int32_t kind) : CMachiningBasePlan(kind) {}

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Passes that follow the tessellated curves of another plan, on them or
// offset to one side, at a depth below them (5231); besides the passes it
// outputs the trim boundaries it grows.
class CMachineAlongCurvePlan : public CMachiningUtilityPlan
{
public:
    CMachineAlongCurvePlan();

    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Passes along the places where the cutter touches two surfaces at once (5135).
class CPencilPassesPlan : public CMachiningUtilityPlan
{
public:
    CPencilPassesPlan();
};

// Stands for another machining plan, its source, and applies the shaft
// profile to the source's passes (5134): it reports the source's plan type,
// takes the source's tool and geometry, makes a passes collection of the
// source's first output's type and shares the source's other outputs.
class CShaftProfilePlan : public CMachiningUtilityPlan
{
public:
    CShaftProfilePlan();

    // The source plan's type; this kind's own while no source is bound.
    std::int32_t GetPlanType() override;
    // False, binding nothing, for a source plan without outputs.
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Z-level or other passes read from an APT file, with the adjacency of
// their levels (5236).
class CImportedPassesPlan : public CMachiningUtilityPlan
{
public:
    CImportedPassesPlan();
};
