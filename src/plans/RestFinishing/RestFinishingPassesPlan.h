#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

// The rest finishing parameters the plan declares beside the machining ones.
namespace RestParam {
inline constexpr std::int32_t SpiralConnections = 8130;
inline constexpr std::int32_t CornerConnections = 8132;
inline constexpr std::int32_t RestSteepAngle = 8133;
inline constexpr std::int32_t RestMinDepthOfCut = 8134;
inline constexpr std::int32_t RestMaxDepthOfCut = 8135;
inline constexpr std::int32_t CornerConnectionAngleLimit = 8136;
inline constexpr std::int32_t RestReferenceToolIsBallNosed = 8162;
inline constexpr std::int32_t RestSmoothFillet = 8179;
inline constexpr std::int32_t RestSmoothFilletTolerance = 8180;
inline constexpr std::int32_t RestCleanFolds = 8182;
inline constexpr std::int32_t RestCleanFoldsAngularThreshold = 8183;
inline constexpr std::int32_t RestCleanFoldsCoarseAngularThreshold = 8184;
inline constexpr std::int32_t RestCleanFoldsShortSegmentTolerance = 8185;
inline constexpr std::int32_t RestCleanFoldsNumberOfCycles = 8186;
inline constexpr std::int32_t RestSprialClockWiseDirection = 8201;
}  // namespace RestParam

// The plan of the passes that machine what a larger ball-nosed reference
// cutter leaves in concave corners: the machining parameters of its kind,
// the two pencil fragment rows, then its own rows. Its archive part is one
// version word (1) in front of the machining plan record; its one output is
// the passes collection.
class CRestFinishingPassesPlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CRestFinishingPassesPlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    bool CreateOutputs(EvaPlan& evaluator) override;
};
