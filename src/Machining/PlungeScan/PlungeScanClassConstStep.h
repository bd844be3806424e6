#pragma once
#include <cstdint>
#include <memory>

#include "Core/Cxyz.h"
#include "Core/HeapContainers.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/evaBase.h"
#include "Geometry/Cxy.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "Machining/Fibre/Weave.h"
#include "Machining/PlungeScan/PathCell.h"
#include "Machining/PlungeScan/ScanPieces.h"

class IPlungeScanOwner;
class ToolBoxSet;

// The plunge-scan engine of one region or pocket: a weave laid over the
// region at the resolution, whose fibres bound the grid cells the scans run
// between, with the point services every scan uses (the valued scan point,
// the lazily dropped corner point and the inside test against the weave).
// The pools and the owning evaluator are the caller's and outlive it. One
// worker thread at a time; every container is on its private heap.
class PlungeScanClassConstStep
{
public:
    PlungeScanClassConstStep();
    // A resolution that is not a number above 0 raises "Bad input data.".
    // margin1 is the region's fill offset; the weave is grown by
    // resolution + margin1 + margin2 + 1 beyond the region set.
    PlungeScanClassConstStep(ScanPointPool* pointPool, TList<BetweenScanPieces>* piecePool,
                             float resolution, float margin1, float margin2,
                             IPlungeScanOwner* evaluator, ToolBoxSet& region,
                             const TArray<EvaluatorHolder<ToolBoxSet>>* extraSets);
    ~PlungeScanClassConstStep();
    PlungeScanClassConstStep(const PlungeScanClassConstStep&) = delete;
    PlungeScanClassConstStep& operator=(const PlungeScanClassConstStep&) = delete;

    // Every stored cell's series back to the pool; the row lists stay.
    void ReleaseCells();

    // The drop at the XY point, valued against the reference (offset mode)
    // or by the evaluator's judge (area mode). A NaN height or value counts
    // as outside. Without an evaluator, or in offset mode without a
    // reference, raises "Bad input data.".
    BetweenScanPoint ScanPoint(const Cxy<double>& point, const PlungeScanSettings& settings,
                               ToolBoxSet* reference, bool checkInside);
    // Values a dropped point as ScanPoint does and sets its inside flag.
    void ValuePoint(BetweenScanPoint& p, const PlungeScanSettings& settings, ToolBoxSet* reference,
                    bool checkInside);
    // The drop alone, value 0, not inside.
    BetweenScanPoint DropPoint(const Cxy<double>& point);
    // Drops into the slot once; nothing without an evaluator.
    void DropCornerPoint(BetweenScanPoint& slot, bool& computed, const Cxy<double>& point);
    bool IsInsideWeave(const BetweenScanPoint& point) const;
    // The unit contact normal of a contact code; (0, 0, 0) when the code
    // gives none that is finite.
    Cxyz<float> ContactNormal(const SCutterContact& contact) const;
    // The reference whose near runs a scan between crossings drops, or null.
    ToolBoxSet* PullBackReference() const;
    ScanPointPool& Pool();

    float resolution = 0;  // mm
    CWeave weave;
    IPlungeScanOwner* evaluator = nullptr;
    ToolBoxSet* pocketSet = nullptr;
    ScanPointPool* pointPool = nullptr;
    TList<BetweenScanPieces>* piecePool = nullptr;  // nothing fills it yet
    std::uint8_t cellWalkDone = 0;
    TArray<TList<PathCell>> rows;  // one list per Y fibre, by column
    TMsArray profilePoints;
    bool profilePointsFlag = false;
    TArray<std::unique_ptr<FGridC>> profileGridRows;
    EvaluatorHolder<ToolBoxSet> rawSet;
    std::int32_t offsetsDone = 0;
    EntityList previousFragKeys;
    std::uint32_t cellCount = 0;
    std::uint64_t weightedCellCount = 0;
};
