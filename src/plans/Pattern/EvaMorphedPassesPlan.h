#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "plans/Pattern/EvaGridPassesPlan.h"
#include "plans/Pattern/MorphGraph.h"
#include "plans/Pattern/MorphStrips.h"

// Morphed passes (5171): passes that change shape gradually from one
// parallel drive boundary to the next, starting and ending on the
// perpendicular ones. The drive boundaries are cut into a graph, its faces
// into patches, the patches chained into strips and regions, and each strip
// filled with passes from side 0 to side 1; the base projects, writes and
// links them. The boundaries and any bridges are the run's own copies.
// Threads as the base.
class EvaMorphedPassesPlan : public EvaGridPassesPlan
{
public:
    EvaMorphedPassesPlan(CEntityDatabase& database, CEntityKey planKey);
    ~EvaMorphedPassesPlan() override;

    void BuildPattern() override;
    void LinkPass(std::size_t index) override;
    void ExtendPasses(PatternPieces&, const FMsArray&, std::span<const FGridC>) override {}

    // The copies of the boundaries of the drive boundaries plan's
    // "Boundaries" collection, in its order.
    void ReadDriveBoundaries(MorphBoundaryList& boundaries);
    MorphPassSettings ReadPassSettings();

    std::unique_ptr<MorphGraph> Graph;  // Nodes, Edges and Patches of the run
    TArray<MorphPassRecord> PassRecords;

private:
    MorphBoundaryList m_boundaries;
};
