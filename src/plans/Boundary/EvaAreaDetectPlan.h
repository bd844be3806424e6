#pragma once
#include <cstdint>
#include <memory>

#include "Core/HeapContainers.h"
#include "Machining/PlungeScan/ScanPieces.h"
#include "Machining/Tools/StepControl.h"
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"

class LiveWorkUnit;
class PlungeScanClassConstStep;

// The evaluator base of the area detection kinds: the area is where the
// plan's cutter, dropped on the model, gives a contact that the machining
// location base's judgement accepts. A kind configures that judgement, then
// calls PrepareBoxSets and DetectAreas, which scans the boundary region in
// area mode, traces the outlines, drops small groups, smooths and offsets
// what remains and writes each outline as a boundary of the Boundaries
// output. It owns the scan and the two node pools the scan draws from; one
// plan run on one worker thread.
class EvaAreaDetectPlan : public EvaMachLocBasePlan
{
public:
    EvaAreaDetectPlan(CEntityDatabase& database, CEntityKey planKey);
    // Logs how large the two pools grew.
    ~EvaAreaDetectPlan() override;

    bool Evaluate(LiveWorkUnit* workUnit) override = 0;

    // The boundary set's cells and the surfaces' box set over its region,
    // gathered with an extra margin (mm) for kinds that look further out.
    void PrepareBoxSets(double extraMargin, LiveWorkUnit& unit);
    // The scan, the outlines and their output; answers true.
    bool DetectAreas(LiveWorkUnit& unit);

    // The records the last DetectAreas scanned with.
    const PlungeScanSettings& WorkingSettings() const { return m_working; }
    const PlungeScanSettings& AsBuiltSettings() const { return m_asBuilt; }
    // The subdivision limit of the first subdivision, after the cap.
    std::int32_t FirstSubdivisionLimit() const { return m_firstSubdivisionLimit; }
    // The profiles removed as small before the offsets.
    std::size_t RemovedProfiles() const { return m_removedProfiles; }
    // The cells that carried ends after the offset rescans, summed.
    std::uint64_t RescannedCells() const { return m_rescannedCells; }
    // The weave margin the scan was grown by for its offsets (mm).
    float OffsetMargin() const { return m_offsetMargin; }

private:
    void BuildBoundaries(LiveWorkUnit& unit);
    void WriteBoundary(const TMsArray& points, const TGridC& grid);

    ScanPointPool m_pointPool;
    TList<BetweenScanPieces> m_piecePool;
    PlungeScanSettings m_working{};
    PlungeScanSettings m_asBuilt{};
    std::unique_ptr<PlungeScanClassConstStep> m_scan;
    std::int32_t m_firstSubdivisionLimit = 0;
    std::size_t m_removedProfiles = 0;
    float m_offsetMargin = 0;
    std::uint64_t m_rescannedCells = 0;
};
