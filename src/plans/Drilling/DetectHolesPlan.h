#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/SimplePlanRecord.h"

inline constexpr std::int32_t kParamDetectHolesSurfaces = 6831;
inline constexpr std::int32_t kParamBoundariesIn = 7010;
inline constexpr std::int32_t kParamHoleData = 7633;
inline constexpr std::int32_t kParamCheckHoleTypes = 7636;
inline constexpr std::int32_t kParamDetectHolesPointTolerance = 7638;
inline constexpr std::int32_t kParamDetectHolesAngleTolerance = 7639;
inline constexpr std::int32_t kParamDetectHolesRestrictedAxis = 7645;
inline constexpr std::int32_t kParamDetectHolesRestrictedAxisRange = 7646;
inline constexpr std::int32_t kParamDetectHolesFilename = 7647;
inline constexpr std::int32_t kParamDetectByAxes = 7740;
inline constexpr std::int32_t kParamDetectDirectionA = 7815;
inline constexpr std::int32_t kParamDetectDirectionB = 7816;
inline constexpr std::int32_t kParamDetectDirectionC = 7817;
inline constexpr std::int32_t kParamDetectByAxisRange = 7839;
inline constexpr std::int32_t kParamDetectRangeMin = 7837;
inline constexpr std::int32_t kParamDetectRangeMax = 7838;
inline constexpr std::int32_t kParamDrillingPlaneX = 7825;
inline constexpr std::int32_t kParamDrillingPlaneY = 7826;
inline constexpr std::int32_t kParamDrillingPlaneZ = 7827;
inline constexpr std::int32_t kParamDetectByDiameter = 7741;
inline constexpr std::int32_t kParamDetectDiameterMinimum = 7736;
inline constexpr std::int32_t kParamDetectDiameterMaximum = 7737;
inline constexpr std::int32_t kParamDetectByDepth = 7743;
inline constexpr std::int32_t kParamDetectDepthMinimum = 7738;
inline constexpr std::int32_t kParamDetectDepthMaximum = 7739;
inline constexpr std::int32_t kParamDetectByColour = 7742;
inline constexpr std::int32_t kParamSelColorRed = 7414;
inline constexpr std::int32_t kParamSelColorGreen = 7415;
inline constexpr std::int32_t kParamSelColorBlue = 7416;
inline constexpr std::int32_t kParamDetectPartialConeTolerance = 7836;

// The plan that finds the holes of a part: the settings that steer hole
// detection, the surfaces (or the plans standing for them) and optional
// boundaries as inputs, and one output collection that its evaluation fills
// with a hole data collection per direction and hole type. The export file
// name is declared and kept, but nothing reads or writes it. Locked like any
// entity.
class CDetectHolesPlan : public CSimplePlan
{
public:
    CDetectHolesPlan();
    // A new, empty tess collection bound to "HoleData".
    bool CreateOutputs(EvaPlan& evaluator) override;
};
