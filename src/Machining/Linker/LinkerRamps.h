#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Core/EntityKey.h"
#include "Machining/FragOrder/LeadRampWriters.h"
#include "Machining/Toolpath/FragPosition.h"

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

// The stretches of a link near the area's boundary are found within the
// step tolerance, capped here and floored at the minimum: a zero band would
// find no stretch and let a link across an island pass.
inline constexpr double kContainmentRadiusCap = 0.012;
inline constexpr double kMinContainmentRadius = 0.001;

// How far the helix circle may stand out of the area: the area's loops are
// where the cutter already comes within the machining tolerance of what it
// leaves, so a circle that strays past them by as much again cuts into the
// part where the area meets a wall. A quarter of the tolerance, the share
// the level's profile is thinned within, inside the links' band; the floor
// keeps a circle that only touches the loop where the frag starts.
inline constexpr double kHelixFitToleranceShare = 0.25;
inline double HelixFitAllowance(double stepMachTolerance)
{
    return std::clamp(kHelixFitToleranceShare * stepMachTolerance, kMinContainmentRadius,
                      kContainmentRadiusCap);
}

// The steps of a profile ramp falling from the top to the level, each at
// most the drop per step; one without a drop per step or a fall.
std::int32_t ProfileRampSteps(double top, double level, double dropPerStep);

// The places a profile ramp passes on its frag, first its start, the
// height it falls from and how the places were walked (true from the exit).
struct SProfileRampRecord
{
    std::vector<SRampPosition> positions;
    double topHeight = 0;
    bool flag = false;
};

// A candidate frag to ramp on: its squared distance from the place entered
// and the place on it nearest in plan.
struct SFragDist
{
    CEntityKey FragKey = kNoEntity;
    double DistanceSq = 0;
    FragPosition NearestPosition;
};
