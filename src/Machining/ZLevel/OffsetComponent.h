#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Voronoi/XoiPositionOffsets.h"

class CLevelPasses;
class CPipeThinToolpath;
class LiveWorkUnit;
class VoiDiagram;
struct CPipeThinSettings;

// Parameter ids the pocket step reads.
inline constexpr std::int32_t kParamMinOffset = 6802;
inline constexpr std::int32_t kParamPosContactOnly = 6881;
inline constexpr std::int32_t kParamRadAvoidBottleneck = 7116;
inline constexpr std::int32_t kParamRadRadialPrecision = 7117;
inline constexpr std::int32_t kParamVoronoiPolyEpsilon = 7118;
inline constexpr std::int32_t kParamProfileSmoothing = 7119;
inline constexpr std::int32_t kParamProfileSmoothingCornerTolerance = 7120;
inline constexpr std::int32_t kParamProfileSmoothingMaxRadius = 7122;
inline constexpr std::int32_t kParamProfileSmoothingMinArcChordLength = 7123;
inline constexpr std::int32_t kParamProfileSmoothingMinDeviation = 7124;
inline constexpr std::int32_t kParamProfileSmoothingCornerOffsetTolerance = 7127;
inline constexpr std::int32_t kParamProfileSmoothingMinRadius = 7168;
inline constexpr std::int32_t kParamRadExtra = 7239;
inline constexpr std::int32_t kParamAntiVibration = 7774;
inline constexpr std::int32_t kParamAntiVibrationStepin = 7775;
inline constexpr std::int32_t kParamThinOffsetCurveTolerance = 7792;
inline constexpr std::int32_t kParamMachHorzAreaPassOutToIn = 8202;

// What the pocket step reads of the Z-level plan that runs it: its
// parameters, the engine's smoothing limits, its kind flag and its output
// toolpath. The Z-level engine provides it.
class IOffsetComponentPlan
{
public:
    virtual ~IOffsetComponentPlan() = default;
    // Only some plan kinds declare some parameters (AntiVibration).
    virtual bool DeclaresParameter(std::int32_t id) const = 0;
    virtual double RealParameter(std::int32_t id) const = 0;
    virtual bool BoolParameter(std::int32_t id) const = 0;
    // The engine's copies of the smoothing minima (7123, 7124, 7168).
    virtual double EngineValue(std::int32_t id) const = 0;
    virtual bool ZigZag() const = 0;
    // Receives the race curves of one component at a time.
    virtual CPipeThinToolpath& OutputPasses() = 0;
    virtual const CPipeThinSettings& OutputSettings() const = 0;
};

// Modes of the pocket step: 0 waterline, 1 the area-clearance passes above a
// flat of the horizontal-area plan, 2 to 4 the area modes.
bool IsAreaMode(std::int32_t mode);

// The passes of component i of a region's Voronoi diagram, measured from
// the base clearance h, into the record's pass points and grids, with its
// toolpath type, peak point and links (pass, pass directly outside it).
// Leaves the record without grids when nothing was made, also when a race
// curve holds a circular move too large to keep (logged as message 1220).
void OffsetComponent(IOffsetComponentPlan& plan, CLevelPasses& record, VoiDiagram& diagram,
                     std::int32_t component, double h, std::int32_t mode, double passHeight,
                     LiveWorkUnit& unit);

using LoopChain = std::pair<std::int32_t, std::int32_t>;  // first and last loop
using LinkRange = std::pair<std::int32_t, std::int32_t>;  // first and last index in the links

// Chains of loops each directly inside the one before; a loop with no or
// several loops directly outside it starts a chain, and with several it is a
// merge loop.
void SplitLoopChains(const PositionOffsets& loops, std::vector<LoopChain>& chains,
                     std::vector<std::int32_t>& merges);
// Turns the links of the chains that a horizontal area cuts from the
// outside in, when the record's boundary loops name the pass they start from.
void ReverseOutToInLinks(CLevelPasses& record, const PositionOffsets& loops);
// The stretches of the record's links to turn round so that the chains run
// from pass m outwards.
std::vector<LinkRange> FindChainLinkRanges(const CLevelPasses& record, std::int32_t m,
                                           std::vector<LoopChain> chains,
                                           std::vector<std::int32_t> merges);
