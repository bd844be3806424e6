#pragma once
#include <cstdint>

#include "Platform/CString.h"
#include "Core/ValueList.h"

class ILogContext;

// The grid stage's cell evening-out settings, handed over whole.
struct SGridCellAdjustment
{
    bool NewTessellationAdjustGridCellSizes = true;
    double NewTessellationMaxCellSize = 50;  // mm
    double NewTessellationMaxCellAspectRatio = 1;
    double NewTessellationMinLengthForAspectCheck = 0.1;  // mm
    std::int64_t NewTessellationMaxSplitsForCellSize = 1000;
    std::int64_t NewTessellationMaxSplitsForAspectRatio = 10;
};

// Where the grid stage lowers its tolerance at bends, handed over whole.
struct STolAdjustThresholds
{
    double NewTessellationTolAdjustAreaThreshold = 20;  // mm
    double NewTessellationTolAdjustAngleThreshold = 1;  // degrees
};

// The tessellation settings of one surface, read from the plan's parameters
// and copied into its triangulator. A copy shares nothing with its source:
// the boundary list is copied with its kind and sorted flag.
struct TriangulatorSettings
{
    TriangulatorSettings() = default;
    TriangulatorSettings(const TriangulatorSettings& source) = default;
    TriangulatorSettings& operator=(const TriangulatorSettings& source) = default;

    // Refuses, with an error line naming the surface, a tolerance that is not
    // a positive number (the grid would refine to its caps) and fewer than two
    // grid lines (a capped grid keeps both ends).
    bool Check(const CString& surfaceName, const ILogContext* log) const;

    double Tolerance = 0.01;               // mm; halved by the finer retry
    double CurveTolerance = 0.01;          // mm; halved with Tolerance
    double BoundaryCurveTolerance = 0.01;  // mm; never halved
    SGridCellAdjustment GridCellAdjustment;
    STolAdjustThresholds TolAdjustThresholds;
    std::int64_t MaxNumberGridLines = 1000;
    double NewTessellationMaximumValidCoordinate = 1e9;  // mm
    bool NewTessellationEditTrimSurfaces = false;
    IntList NewTessellationEditTrimBoundaryList;
};

// The plan's declared defaults for its tolerances, its small angle (degrees)
// and whether the surface is triangulated with its trim boundaries.
TriangulatorSettings PlanDefaultTriangulatorSettings(double tolerance, double curveTolerance,
                                                     double smallAngle, bool usePSInfo);
// "MaxNumberGridLines" of the plan: trimmed or untrimmed.
std::int64_t PlanDefaultMaxNumberGridLines(bool usePSInfo);
// "max(10.0, min(100.0, 5000.0 * Tolerance))".
double PlanDefaultMaxCellSize(double tolerance);
// A surface of the trimmed-surface category is triangulated with its trim
// boundaries unless "NewTessellationValue" is 1.
bool UsesPSInfo(bool trimmedCategory, std::int32_t newTessellationValue);
