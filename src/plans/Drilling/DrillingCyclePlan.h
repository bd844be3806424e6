#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Drilling/DetectHolesPlan.h"  // the plane reference point
#include "plans/MachiningParameters/MachiningBasePlan.h"

class EntityArchive;
class EvaPlan;

inline constexpr std::int32_t kParamCycleDrillingPlansIn = 7547;
inline constexpr std::int32_t kParamCycleConstraintBoundaries = 6977;
inline constexpr std::int32_t kParamCycleSurfaces = 6831;
inline constexpr std::int32_t kParamCycleProtectedSurfaces = 7288;
inline constexpr std::int32_t kParamCycleMachiningPasses = 6832;
inline constexpr std::int32_t kParamDrillingRemovedData = 7588;

inline constexpr std::int32_t kParamDrillingCycleType = 7548;
inline constexpr std::int32_t kParamDrillingNumberParts = 7701;
inline constexpr std::int32_t kParamDrillingToDepth = 7704;
inline constexpr std::int32_t kParamCycleDrillingDepth = 7542;
inline constexpr std::int32_t kParamHighestDiameter = 7745;
inline constexpr std::int32_t kParamDrillingCycleStart = 7699;
inline constexpr std::int32_t kParamDrillingCycleEnd = 7700;
inline constexpr std::int32_t kParamDrillingStart = 7830;
inline constexpr std::int32_t kParamDrillingPeckDepth = 7543;
inline constexpr std::int32_t kParamDrillingSetUpClearance = 7555;
inline constexpr std::int32_t kParamDrillingDwell = 7557;
inline constexpr std::int32_t kParamBoringOffset = 7558;
inline constexpr std::int32_t kParamTappingPitch = 7559;
inline constexpr std::int32_t kParamDrillingFromPlane = 7829;
inline constexpr std::int32_t kParamDrillingPlaneDistance = 7828;
inline constexpr std::int32_t kParamDrillingMeasureDepthFromPlane = 7833;
inline constexpr std::int32_t kParamDrillingGougeProtection = 7591;
inline constexpr std::int32_t kParamDrillingGougeProtectionOffset = 7606;

// Turns the holes of drilling data plans (gathered through a plan of plans)
// into one drilling toolpath per hole with one cycle: the cycle's own
// parameters, then those of every machining plan. Holds nothing beyond the
// plan base; its record is a version word (1) in front of the machining plan
// record. Reached through the database's references only.
class CDrillingCyclePlan : public CMachiningBasePlan
{
public:
    static constexpr std::int32_t kArchiveVersion = 1;

    CDrillingCyclePlan();

    void Save(EntityArchive& archive) override;
    // Any version word but 1 raises 5712 before the record is touched.
    void Load(EntityArchive& archive) override;
    // The passes and the collection of holes left out.
    bool CreateOutputs(EvaPlan& evaluator) override;
};
