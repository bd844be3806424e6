#pragma once
#include <cstdint>

// One helical descent into a frag: where it begins (where the motion
// before it arrives) and ends (the frag's entry point), about which centre,
// from which height down to the frag's level, of which radius and turning
// sense (true clockwise).
struct SHelixEntry
{
    double startX = 0, startY = 0;
    double endX = 0, endY = 0;
    double centreX = 0, centreY = 0;
    double topHeight = 0;
    double bottomHeight = 0;
    double radius = 0;
    std::uint8_t sense = 1;
};

// The helix circle must lie inside the area to within this.
inline constexpr double kHelixFitAllowance = 0.012;
// The stretches of a link near the area's boundary are found within the
// step tolerance, capped here and floored at the minimum: a zero band would
// find no stretch and let a link across an island pass.
inline constexpr double kContainmentRadiusCap = 0.012;
inline constexpr double kMinContainmentRadius = 0.001;

// The steps of a profile ramp falling from the top to the level, each at
// most the drop per step; one without a drop per step or a fall.
std::int32_t ProfileRampSteps(double top, double level, double dropPerStep);
