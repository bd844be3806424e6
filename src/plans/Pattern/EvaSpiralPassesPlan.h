#pragma once
#include <cstdint>
#include <vector>

#include "plans/Pattern/EvaGridPassesPlan.h"

// An Archimedean spiral about the focal point from the inner to the outer
// radius, growing by one stepover a turn, clockwise as the mirror image in X
// of the anticlockwise one.
struct SSpiralSpec
{
    Cxy<double> focal{0, 0};
    double closeRadius = 0;  // mm
    double farRadius = 0;    // mm
    double stepover = 0;     // mm
    double tolerance = 0;    // mm, chord deviation
    bool clockwise = true;
};

// The samples a turn: from 4, doubled until the chord of the innermost turn
// deviates from the spiral by at most the tolerance. A tolerance that would
// need more than kMaxSpiralSamples, or is not positive, raises.
inline constexpr std::int64_t kMaxSpiralSamples = std::int64_t{1} << 20;
std::int64_t SpiralSamplesPerTurn(const SSpiralSpec& spec);

// The spiral as one grid a turn, each turn starting on a copy of the point
// where the previous one ended; the last turn ends on the first sample at or
// beyond the outer radius. Nothing when the inner radius reaches the outer.
void MakeSpiral(const SSpiralSpec& spec, TMsArray& points, std::vector<TGridC>& grids);

// Spiral passes (5144): one pass a turn, gaps joined along the spiral across
// the turns, each pass following the one before it. Threads as the base.
class EvaSpiralPassesPlan : public EvaGridPassesPlan
{
public:
    using EvaGridPassesPlan::EvaGridPassesPlan;

    void BuildPattern() override;
    void LinkPass(std::size_t index) override;
    void JoinPassGaps(PatternPieces& pieces, const FMsArray& points, std::span<const FGridC> grids,
                      double gap) override;
};
