#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/ZLevel/UndercutRemovalMeasure.h"

// The largest undercut left by levels whose trimming failed, and where.
struct UndercutFailure
{
    bool failed = false;
    double residual = 0;  // mm
    double level = 0;     // height of the level that left it
};

// A point on one level's grid: the span ending at position, the point on it
// and where on the span it lies (0 start, 1 inside, 2 end).
struct GArrayPoint
{
    std::int64_t grid = 0;
    std::int64_t position = 0;
    double x = 0, y = 0, z = 0;
    std::int32_t kind = 0;
    std::int32_t cross = 0;
};

// One crossing of the lower level C with the upper level B, on both.
struct CutPoint
{
    std::int64_t cGrid = 0;
    std::int64_t cPosition = 0;
    double cx = 0, cy = 0, cz = 0;
    std::int32_t cKind = 0;
    std::int64_t bGrid = 0;
    std::int64_t bPosition = 0;
    double bx = 0, by = 0, bz = 0;
    std::int32_t bKind = 0;
};

using TrimPair = std::pair<std::int32_t, std::int32_t>;  // input grid, output grid (-1 dropped)

// Removes undercuts: trims the closed loops of a lower level C to the region
// of one toolpath B of the level above, so that the cutter never works
// under B's contour, in attempts at a growing tolerance. One call, one
// thread; the trimming counter belongs to the calling engine.
class CurveTrimmer
{
public:
    enum GridState : std::int32_t
    {
        KeepWhole = -1,
        HasGaps = -2,
        Outside = -3,
        Coincident = -4,
    };

    CurveTrimmer(bool debug, double relativePrecision, double safetyFactor,
                 std::int32_t& trimCounter);

    // The trimmed level into the outputs with (input, output) pairs. True
    // when an attempt finished (the output may be empty); false with C
    // untouched in the output when there was nothing to trim or when every
    // attempt failed, which the failure record keeps. A code naming no
    // point raises "Bad input data.".
    bool TrimToolpath(const FMsArray& cPoints, const FGridC* cGrids, std::uint64_t cCount,
                      const FMsArray& bPoints, const FGridC* bGrids, std::uint64_t bCount,
                      double stepMachTolerance, TMsArray& outPoints, std::vector<TGridC>& outGrids,
                      bool clearsAreas, std::vector<TrimPair>& outPairs, UndercutFailure& failure);

    // One attempt; whether to try again at a larger tolerance.
    bool TrimAttempt(const FMsArray& cPoints, const FGridC* cGrids, std::uint64_t cCount,
                     TMsArray& outPoints, std::vector<TGridC>& outGrids,
                     std::vector<TrimPair>& outPairs, bool clearsAreas, MeasureData& cMeasure,
                     MeasureData& bMeasure, bool& done);
    double BaseTolerance(const MeasureData& cMeasure, const MeasureData& bMeasure) const;
    void Reset();

    bool FindGaps(MeasureData& cMeasure);
    bool FindCutPoints(MeasureData& cMeasure, MeasureData& bMeasure);
    bool AddCutPoint(std::int64_t cGrid, std::int64_t cPosition, double t, std::int64_t colour,
                     const MeasureData& cMeasure, const MeasureData& bMeasure, bool allowFar);
    void FindNearestApproach(const MeasureData& cMeasure, const Run& run, std::int64_t cGrid,
                             std::int64_t& position, std::int64_t& colour, double& parameter,
                             const MeasureData& bMeasure, std::int64_t targetGrid) const;

    void BuildCutLists(const MeasureData& bMeasure);
    bool BuildCycles();

    bool AssembleOutput(MeasureData& cMeasure, MeasureData& bMeasure, std::vector<TGridC>& outGrids,
                        TMsArray& outPoints, std::vector<TrimPair>& outPairs);
    bool TrimGridCToBUsingCyclidOrderedGaps(MeasureData& cMeasure, MeasureData& bMeasure,
                                            TMsArray& outPoints, TGridC& grid, float height,
                                            std::size_t cycle);
    void CopyBetweenGArrayPoints(const MeasureData& source, const MeasureData& other, int mode,
                                 const GArrayPoint& from, const GArrayPoint& to,
                                 TMsArray& outPoints, TGridC& grid, float height);
    bool AddCutVertex(const GArrayPoint& point, int signal, TMsArray& outPoints, TGridC& grid,
                      float height);
    void CopyPosition(const MeasureData& source, const MeasureData& other, int mode,
                      std::uint64_t sourceGrid, std::uint64_t position, TMsArray& outPoints,
                      TGridC& grid, float height);
    void CopySpanWithSignals(const MeasureData& bMeasure, const MeasureData& cMeasure,
                             std::uint64_t bGrid, std::uint64_t position, TMsArray& outPoints,
                             TGridC& grid, float height);
    void CopyLoop(const MeasureData& source, const MeasureData& other, int mode,
                  TMsArray& outPoints, std::vector<TGridC>& outGrids, std::uint64_t sourceGrid,
                  float height);
    // skip: positions known to lie on the measure's other level.
    bool GougeCheck(const TMsArray& points, const TGridC& grid, const MeasureData& measure,
                    const std::vector<bool>* skip = nullptr) const;
    // The grid and last-vertex position of the element of measure's set (the
    // other level) nearest to p; grid -1 when none lies within Extent.
    std::pair<std::int64_t, std::int64_t> NearestElement(const Cxy<double>& p,
                                                         const MeasureData& measure,
                                                         const MeasureData& other,
                                                         std::int64_t colourFilter) const;
    std::int32_t CycleKind(const MeasureData& cMeasure, std::size_t cycle) const;

    bool AddReferenceLoops(MeasureData& cMeasure, MeasureData& bMeasure, TMsArray& outPoints,
                           std::vector<TGridC>& outGrids, std::vector<std::int32_t>& map);
    std::int64_t AssociatedLoop(const MeasureData& bMeasure, std::uint64_t bGrid) const;
    // The first loop of C lying outside B that holds the loop of B, or -1.
    std::int64_t EnclosingOutsideLoop(const MeasureData& cMeasure, const MeasureData& bMeasure,
                                      std::uint64_t bGrid) const;
    bool LoopsOverlap(const MeasureData& cMeasure, std::uint64_t cGrid, const MeasureData& bMeasure,
                      std::uint64_t bGrid) const;
    bool KeepOtherPasses(const FMsArray& cPoints, const FGridC* cGrids, std::uint64_t cCount,
                         const MeasureData& cMeasure, const MeasureData& bMeasure,
                         TMsArray& outPoints, std::vector<TGridC>& outGrids,
                         std::vector<TrimPair>& outPairs);

    bool Debug;
    double Extent = 10000.0;
    double RelativePrecision;
    double SafetyFactor;
    std::vector<std::int32_t> GridStates;
    std::vector<std::vector<Run>> LeaveRuns;
    std::vector<std::vector<Run>> EnterRuns;
    std::vector<std::vector<CutPoint>> CutPoints;
    std::vector<GArrayPoint> CPoints;
    std::vector<GArrayPoint> BPoints;
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> Cycles;

private:
    // Whether any position of the level that measure holds carries the
    // signal flag.
    static bool LevelHasSignals(const MeasureData& measure);

    std::int32_t& m_trimCounter;
    // The lower level of the trim under way when none of its positions
    // carries the signal flag; null otherwise and between trims.
    const MeasureData* m_plainLevel = nullptr;
};

// One place of a loop: the same grid, position (0 and 1 both name a loop's
// start), point and kind.
bool SamePlaceOnB(const GArrayPoint& a, const GArrayPoint& b);
// Strict order of the B sides of cut points along B: by grid, then along
// each loop; one place of B orders by the C index.
bool CompareBPoints(const MeasureData& bMeasure, const GArrayPoint& a, const GArrayPoint& b);

// Copies a level untouched into the outputs, with the pair (i, i) per grid.
void CopyLevelUntouched(const FMsArray& points, const FGridC* grids, std::uint64_t count,
                        TMsArray& outPoints, std::vector<TGridC>& outGrids,
                        std::vector<TrimPair>& outPairs);
