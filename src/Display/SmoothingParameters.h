#pragma once
#include "Machining/Tools/Cutter.h"

// What the cutter-position smoothing of an area is run with: the cutter and
// the cosines and tolerances of the plan's position-smoothing parameters, or
// the fixed display defaults of the smoothed display mode. A plain record.
struct SmoothingParameters
{
    // Fills an unset record with the display defaults and marks it set; a
    // set record is left as it is.
    void SetDisplayDefaults();

    bool set = false;
    CCutter cutter;
    double minimumNormalZ = 0;   // cos(PosSmoothZNormLimit)
    double maximumNormalZ = 0;   // cos(PosSmoothZNormLimitV)
    double faceAngleCosine = 0;  // cos(PosSmoothAngThreshold)
    double edgeAngleCosine = 0;  // cos(PosSmoothEdgeAngleThreshold)
    double surroundCosine = 0;   // cos(PosSmoothSurroundNormalDeviation)
    double smoothingTolerance = 0;
    double flatTolerance = 0;
    double expandLimit = 0;
    double minimumProportion = 0;
};
