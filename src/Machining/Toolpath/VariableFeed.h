#pragma once
#include <cstdint>

#include "Core/Cxyz.h"

// Feed factors of variable feed rates: how much a programmed feed rate is
// scaled where the cutter centre follows a curve of radius rho, so that the
// cutting edge keeps its speed. Pure functions; any thread.

// The factor where the rules give no finite ratio.
inline constexpr double kUnboundedFeedFactor = 1000.0;
// The factor of a move too short to judge.
inline constexpr double kDegenerateFeedFactor = -1.0;

// Inside a curve rho / (r' + rho), r' the cutter radius (scaled by the area
// clearance scale for plan types other than the waterline linking kind);
// outside it 1, or for the waterline linking kind rho / (rho - r) when rho is
// beyond r by at least 0.001.
double ComputeVariableFeedFactor(std::int32_t planType, double cutterRadius, double pathRadius,
                                 bool inside, double scale);

// The factor at previous1 between the moves previous2-previous1 and
// previous1-current, judged in XY: 0 for an inside turn of a right angle or
// more and 1000 for such an outside turn, 1 for no turn, else the factor of
// the circle through the three points. A left turn is inside unless toggled.
double LinearFeedFactor(std::int32_t planType, double cutterRadius, const Cxyz<double>& previous2,
                        const Cxyz<double>& previous1, const Cxyz<double>& current,
                        bool toggleSense, double scale);
