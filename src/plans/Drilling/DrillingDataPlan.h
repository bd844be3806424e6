#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/EntityKey.h"
#include "Tessellation/DrillingDataCollections.h"
#include "plans/Framework/SimplePlanRecord.h"
#include "plans/Framework/EvaPlan.h"

class CEntityDatabase;
class CPlanMacroWriter;

inline constexpr std::int32_t kParamSurfaces = 6831;
inline constexpr std::int32_t kParamDrillingHoleShape = 7662;
inline constexpr std::int32_t kParamDetectHolesPlan = 7821;
inline constexpr std::int32_t kParamDrillingData = 7531;
inline constexpr std::int32_t kParamDisplayARotation = 7614;
inline constexpr std::int32_t kParamDisplayBRotation = 7615;
inline constexpr std::int32_t kParamDisplayCRotation = 7616;
inline constexpr std::int32_t kParamDisplayGlobalRotation = 7617;
inline constexpr std::int32_t kParamPreferredRotationModel = 7618;
inline constexpr std::int32_t kParamDrillingToolARotation = 7536;
inline constexpr std::int32_t kParamDrillingToolBRotation = 7537;
inline constexpr std::int32_t kParamDrillingToolCRotation = 7538;
inline constexpr std::int32_t kParamDrillingLoadPointData = 7597;
inline constexpr std::int32_t kParamDrillingLoadFromTextFile = 7831;
inline constexpr std::int32_t kParamDrillingFilename = 7832;
inline constexpr std::int32_t kParamDrillingDepth = 7542;
inline constexpr std::int32_t kParamDrillingDiameter = 7640;
inline constexpr std::int32_t kParamDrillingThroughHole = 7822;
inline constexpr std::int32_t kParamDrillingPlansIn = 7547;
inline constexpr std::int32_t kParamDrillingTopFolderAxisLabel = 7728;

// Where a project's drilling positions come from (holes of a detect holes
// plan, point entities of the loaded geometry, a text file of coordinates),
// the composite hole shape to drill and the tool axis. Its evaluation fills
// the output "DrillingData" with one drilling data entity per distinct point.
// Locked like any entity.
class CDrillingDataPlan : public CSimplePlan
{
public:
    CDrillingDataPlan();
    // A new drilling data collection bound to "DrillingData".
    bool CreateOutputs(EvaPlan& evaluator) override;
};

// Groups drilling data plans under one folder of the plan tree; it computes
// and outputs nothing. Locked like any entity.
class CDrillingDataTopFolderPlan : public CSimplePlan
{
public:
    CDrillingDataTopFolderPlan();
    bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaDrillingDataTopFolderPlan : public EvaPlan
{
public:
    EvaDrillingDataTopFolderPlan(CEntityDatabase& database, CEntityKey planKey)
        : EvaPlan(database, planKey)
    {
    }

    bool Evaluate(LiveWorkUnit* workUnit) override;
};

// The first composite hole shape in the "CompositeHoleShape" output of the
// plan under key; none for a null key or an empty output. Raises 5726 when
// the key names no plan or the output no entity collection, and 5718 when
// the plan has no such output. Any thread; takes read references only.
CEntityKey FirstHoleShapeOfPlan(CEntityDatabase& database, CEntityKey compositeHolesPlan);
// The key of the "DrillingHoleShape" input of a drilling data plan; none
// when the plan has no such input.
CEntityKey DrillingHoleShapePlanOf(const CPlanBase& drillingDataPlan);

// Writes a drilling data plan into a plan macro: the plan, then its holes by
// "AddDrillingDataToPlanVersioned". Raises 5726 for an entity of the plan's
// number that is no drilling data plan.
bool WriteDrillingDataPlanMacro(CPlanMacroWriter& writer, CEntityKey key);
