#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "Core/HeapContainers.h"
#include "Geometry/GridC.h"
#include "Geometry/MsArray.h"
#include "plans/Pattern/EvaGridPassesPlan.h"
#include "plans/Pattern/MorphGraph.h"

// The pass settings every strip keeps, read once from the plan.
struct MorphPassSettings
{
    double MachStepover = 1;
    double SpiralLinearisationTolerance = 0.01;
    double ThinSegmentLengthMin = 0;
    double ThinSegmentLengthMax = -1;  // negative: the default of 10
    double JoinGaps = 0;
};

inline constexpr std::int32_t kSide1Pass = 1;
inline constexpr std::int32_t kInteriorPass = 2;
inline constexpr std::int32_t kSide0Pass = 3;

// One pass that kept something after clipping: its strip, kind and the
// passes it follows and that follow it.
struct MorphPassRecord
{
    std::int32_t Strip = 0;
    std::int32_t Kind = 0;
    TArray<std::int32_t> Before;
    TArray<std::int32_t> After;
};

// Clips the passes of grids from first on, appending one piece list each:
// the pattern base's ClipPassesToBoundaries. A strip hands it one new pass
// at a time.
using MorphClip = std::function<void(PatternPieces& pieces, const FMsArray& points,
                                     std::span<const FGridC> grids, std::size_t first)>;

// The shared containers of the passes of every strip.
struct MorphPassWork
{
    TMsArray points{false, 0, 0, 0};  // (x, y, 0)
    TArray<TGridC> grids;
    PatternPieces pieces;
    TArray<MorphPassRecord>* records = nullptr;
    std::int32_t counter = 0;
    MorphClip clip;
};

// The patches across one side of a patch, edge by edge: valid patches of the
// same orientation only.
void NeighboursAcrossSide(const MorphGraph& graph, const MorphPatch& patch, int side,
                          TArray<std::int32_t>& out);
// The patch one-to-one across side 2 (previous) or 3 (next), or -1.
std::int32_t PreviousInStrip(const MorphGraph& graph, const MorphPatch& patch);
std::int32_t NextInStrip(const MorphGraph& graph, const MorphPatch& patch);

// A chain of patches joined through their perpendicular sides, with its
// neighbouring strips and the numbers of the passes it made.
struct MorphStrip
{
    MorphStrip(TArray<std::int32_t> chain, MorphGraph& graph, const MorphPassSettings& settings);

    void CollectNeighbourStrips();
    // The number of passes from side 0 to side 1, and its inverse.
    std::pair<int, double> PassCount() const;
    // The parameter a of the next point of the interior pass at b after a.
    double NextPassPoint(double a, double b, const MorphPatch& patch, const Cxy<double>& previous,
                         Cxy<double>& next) const;
    void Side0Runs(TArray<TArray<std::int32_t>>& runs) const;
    void Side1Runs(TArray<TArray<std::int32_t>>& runs);
    void MakeRunPasses(const TArray<TArray<std::int32_t>>& runs, MorphPassWork& work,
                       const MorphBoundaryList& boundaries, bool side0);
    void MakePasses(MorphPassWork& work, const MorphBoundaryList& boundaries);

    std::int32_t Number = 0;
    TArray<std::int32_t> Patches;
    MorphGraph* Graph;
    TArray<std::int32_t> PrecedingStrips;
    TArray<std::int32_t> FollowingStrips;
    TArray<std::int32_t> StartStrips;
    TArray<std::int32_t> Side0Strips;
    TArray<std::int32_t> EndStrips;
    TArray<std::int32_t> Side1Strips;
    TArray<std::int32_t> Side0Passes;
    std::int32_t FirstInteriorPass = -1;
    std::int32_t LastInteriorPass = -1;
    TArray<std::int32_t> Side1Passes;
    MorphPassSettings Settings;

private:
    void ToStripNumbers(TArray<std::int32_t>& list) const;
    void ClipAndRecord(MorphPassWork& work, std::int32_t kind, TArray<std::int32_t>* numbers);
};

// A connected group of strips, in the order their passes are made.
struct MorphRegion
{
    void OrderStrips();

    TArray<std::int32_t> Strips;
    TArray<std::int32_t> StripOrder;
    const TArray<MorphStrip>* StripList = nullptr;
};

// Chains the valid patches into strips, numbering each patch's strip.
void BuildMorphStrips(MorphGraph& graph, const MorphPassSettings& settings,
                      TArray<MorphStrip>& strips);
// Fills the strips' neighbour lists and groups them into ordered regions.
void BuildMorphRegions(TArray<MorphStrip>& strips, TArray<MorphRegion>& regions);
// The Before and After lists of every record.
void LinkMorphPassRecords(TArray<MorphPassRecord>& records, const TArray<MorphStrip>& strips);

// The largest sweep (radians) of one chord of an arc of radius r within tol.
// A tolerance that is not positive would ask for chords without end: it
// fails the run.
double LargestChordSweep(double radius, double tolerance);
