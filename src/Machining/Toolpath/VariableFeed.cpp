#include "Machining/Toolpath/VariableFeed.h"

#include <cmath>

#include "Core/EntityTypeNumbers.h"

namespace {
// Moves whose XY length squared is no more than this are too short to judge.
constexpr double kShortMoveSquared = 1e-6;  // mm^2
// Below this sine the turn is taken as straight on.
constexpr double kStraightSine = 1e-4;
// The waterline kind's outside factor needs the path this far beyond the cutter.
constexpr double kOutsideClearance = 0.001;  // mm
}  // namespace

double ComputeVariableFeedFactor(std::int32_t planType, double cutterRadius, double pathRadius,
                                 bool inside, double scale)
{
    // The waterline linking plan's path radius is the cutter edge's own.
    const bool waterline = planType == kTypeWaterlineLinkingPlan;
    if (inside)
        return pathRadius / ((waterline ? cutterRadius : cutterRadius * scale) + pathRadius);
    if (!waterline)
        return 1.0;
    if (std::abs(pathRadius - cutterRadius) >= kOutsideClearance && cutterRadius <= pathRadius)
        return pathRadius / (pathRadius - cutterRadius);
    return kUnboundedFeedFactor;
}

double LinearFeedFactor(std::int32_t planType, double cutterRadius, const Cxyz<double>& previous2,
                        const Cxyz<double>& previous1, const Cxyz<double>& current,
                        bool toggleSense, double scale)
{
    const double fx = previous1.x - previous2.x;
    const double fy = previous1.y - previous2.y;
    const double gx = current.x - previous1.x;
    const double gy = current.y - previous1.y;
    const double f2 = fx * fx + fy * fy;
    const double g2 = gx * gx + gy * gy;
    if (f2 <= kShortMoveSquared || g2 <= kShortMoveSquared)
        return kDegenerateFeedFactor;
    const double lengths = std::sqrt(f2) * std::sqrt(g2);
    const double cosine = (fx * gx + fy * gy) / lengths;
    const double sine = (fx * gy - fy * gx) / lengths;
    const bool inside = toggleSense ? sine <= 0 : sine >= 0;
    if (cosine <= 0)
        return inside ? 0.0 : kUnboundedFeedFactor;
    if (std::abs(sine) < kStraightSine)
        return 1.0;
    // The circumradius: the chord previous2-current over twice the sine of
    // the angle at previous1, which is the sine of the turn.
    const double chord = std::hypot(fx + gx, fy + gy);
    const double radius = chord / (2 * std::abs(sine));
    return ComputeVariableFeedFactor(planType, cutterRadius, radius, inside, scale);
}
