#include "Geometry/ChordCount.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Core/Exceptions.h"
#include "Core/MathConstants.h"
#include "Core/Messages.h"

int SegmentCountForArc(double radius, double sweep, double tolerance)
{
    if (std::isnan(tolerance))
        ThrowSourceLocationException(kMsgBadInputData);
    // Callers pass -1 when no tolerance is set: one chord from start to end.
    if (tolerance <= 0)
        return 1;

    double chordAngle = HalfPi;  // a tolerance as large as the radius: a chord a quarter turn
    if (radius > tolerance) {
        // The longest chord whose sagitta is the tolerance spans 2a, with
        // cos a = (R - t) / R.
        const double below = radius - tolerance;
        const double half =
            std::atan2(std::sqrt(std::max(0.0, radius * radius - below * below)), below);
        chordAngle = 2 * half;
    }
    const double chords = sweep / chordAngle;
    // A tolerance below the radius's rounding leaves no chord angle at all.
    if (!(chords >= 0 && chords < INT_MAX))
        ThrowSourceLocationException(kMsgBadInputData);
    return static_cast<int>(chords) + 1;
}
