#pragma once
#include "Core/Cxyz.h"

// The turn of a marker onto a direction, in radians: pitch about X, then
// heading about Y, from a marker that points along +Z.
struct SMarkerOrientation
{
    double pitch = 0;
    double heading = 0;
};

// Pitch −arcsin(y), y clamped to [−1, 1] so that a direction a little longer
// than 1 still turns; heading atan2(x, z), 0 for a direction (nearly) along Y,
// where the heading has no meaning.
SMarkerOrientation OrientedMarkerAngles(const Cxyz<float>& direction);
