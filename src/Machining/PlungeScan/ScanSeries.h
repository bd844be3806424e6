#pragma once
#include <cstdint>
#include <span>

#include "Machining/PlungeScan/ScanPieces.h"

// The pieces of one scan line inside one cell edge, in increasing scan
// coordinate; between consecutive pieces the line lies inside the region.
// Owns its pieces; their point nodes come from and go back to the engine's
// pool, piece nodes are freed. Worker thread only.
class BPseries : public TList<BetweenScanPieces>
{
public:
    // The pieces of a series lying in one cell: first up to, not including, stop.
    struct PieceCursor
    {
        iterator first;
        iterator stop;
    };
    // The end point found at a coordinate (null for none) and whether that
    // end lies inside the region.
    struct FoundPoint
    {
        BetweenScanPoint* point = nullptr;
        bool cut = true;
    };
    // A crossing line's sample of the series and whether it lies inside.
    struct CrossingSample
    {
        BetweenScanPoint point;
        bool cut = true;
    };

    BPseries() = default;
    BPseries(const BPseries&) = default;
    BPseries& operator=(const BPseries&) = default;
    // Moves keep the piece nodes, so partners into the series stay valid.
    BPseries(BPseries&&) = default;
    BPseries& operator=(BPseries&&) = default;
    ~BPseries() override = default;

    void AppendPieceFromEnds(const BetweenScanPoint& first, bool startCut,
                             const BetweenScanPoint& second, bool endCut, bool border,
                             ScanPointPool& pool);
    void AppendTwoPointPiece(const BetweenScanPoint& first, const BetweenScanPoint& second,
                             ScanPointPool& pool, std::int32_t tag);
    void ReleaseAll(ScanPointPool& pool);
    void AppendCopies(const BPseries& source, ScanPointPool& pool);
    // A piece taken from this series: its points go to the pool first.
    iterator ErasePiece(iterator piece, ScanPointPool& pool);

    // The consuming operations below append their results and leave the
    // given piece empty (its points moved or pooled); the caller drops it.
    void SplitAtInside(BetweenScanPieces& piece, PlungeScanClassConstStep& engine);
    void CutWall(BetweenScanPieces& wall, const IntervalList& intervals,
                 PlungeScanClassConstStep& engine);
    void SplitAtEvents(BetweenScanPieces& piece, ScanWallEvents& events,
                       PlungeScanClassConstStep& engine);
    void RefineAndSplit(BetweenScanPieces& piece, bool alongY, double fixed,
                        PlungeScanClassConstStep& engine, const PlungeScanSettings& settings,
                        ToolBoxSet& reference);
    void RebuildOffset(bool alongY, double fixed, const PlungeScanSettings& settings,
                       PlungeScanClassConstStep& engine, ToolBoxSet& reference);
    void SplitAtInsideArea(BetweenScanPieces& piece, bool alongY, PlungeScanClassConstStep& engine,
                           const PlungeScanSettings& settings);
    void RebuildArea(bool alongY, double fixed, PlungeScanClassConstStep& engine,
                     const PlungeScanSettings& settings);

    // Group numbers by profile index, as the profile tracer numbers them.
    std::int32_t TagRunsForward(std::span<const std::int32_t> profileGroups,
                                std::int32_t defaultNumber);
    void TagRunsBackward(std::span<const std::int32_t> profileGroups, std::int32_t defaultNumber);
    bool KeepTagged(std::int32_t tag, ScanPointPool& pool);

    // A new line segment from start to end scanned into pieces, appended.
    void ScanBetween(bool alongY, double fixed, const BetweenScanPoint& startSample,
                     const BetweenScanPoint& endSample, bool startPulledBack, bool endPulledBack,
                     PlungeScanClassConstStep& engine, const PlungeScanSettings& settings,
                     ToolBoxSet* reference);
    FoundPoint FindPointAt(PieceCursor& cursor, bool alongY, double coordinate);
    CrossingSample SampleCrossing(PieceCursor& cursor, bool alongY, double crossing, double fixed,
                                  PlungeScanClassConstStep& engine,
                                  const PlungeScanSettings& settings, ToolBoxSet* reference);

private:
    void SplitRuns(BetweenScanPieces& piece, PlungeScanClassConstStep& engine, bool area,
                   BPseries& runs);
    void TrimPullBacks(bool startPulledBack, bool endPulledBack, ScanPointPool& pool);
    void RemovePulledBackRuns(const PlungeScanSettings& settings, ToolBoxSet& pullBack,
                              ScanPointPool& pool);
};
