#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "Core/HeapContainers.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/RestFinishing/FilletPieces.h"
#include "Machining/RestFinishing/FilletProjection.h"
#include "Machining/RestFinishing/FilletSequences.h"

class CCutter;
class LiveWorkUnit;

// The plan's settings that the fillet code reads, once per run.
struct SFilletSettings
{
    double maxDepthOfCut = 0;
    double minDepthOfCut = 0;
    double stepdown = 0;
    double stepover = 0;
    double lowestZ = 0;
    bool spiral = false;
    bool spiralOffSurface = false;
    double squaredGap = 0;  // (min(25 x StepMachTolerance, 1))^2
};

// What the fillet building reads of the plan when it runs.
struct SFilletBuild
{
    std::int32_t areasToMachine = 0;  // 0 all, 1 steep, 2 shallow
    double steepAngle = 60;           // degrees
    bool smooth = true;
    double smoothTolerance = 0.02;
};

using PencilChainLists = std::vector<TList<PencilChain>>;

// Everything between the pencil chains and the passes: the fillet pieces,
// each in its list on the worker's private heap, and the plan's settings.
// Destroying the context destroys its pieces. One worker thread.
class CFilletContext
{
public:
    // Null in a context built without a plan: every operation then does
    // nothing or answers empty results.
    SFilletPlan* plan = nullptr;
    SFilletSettings settings;
    TList<CFillet> steepFillets;
    TList<CFillet> shallowFillets;
    TList<CFilletJoin> joins;
    TList<CFilletEndCap> endCaps;
    TList<CFilletSequence> sequences;

    // The fillets of the chains for the reference cutter, as the areas to
    // machine ask; shallow fillets lying over others go, then the rest are
    // smoothed when asked.
    // The last item of a chain that drops below the lowest Z along a
    // vertical wall is lifted onto it, which changes its contacts.
    void BuildFillets(PencilChainLists& chains, const CCutter& reference,
                      const SFilletBuild& build);
    // Empties the lists: sequences, end caps and joins before the fillets
    // they name.
    void Clear();

    // The fillets of the chains, then their sequences with the positions of
    // their passes. A stepdown or stepover that is not finite and above 0
    // fails the plan with a message before anything is projected.
    void BuildFilletSequences(PencilChainLists& chains, const SFilletBuild& build);
    // One projected sequence per sequence, in order; the unit's progress
    // moves to j / n after sequence j.
    void ProjectSequences(TList<CProjectedFilletSequence>& out, LiveWorkUnit& unit);

    // Sequences and merging.
    void RemoveOverlappingShallowFillets(double tolerance);
    void MakeSequences();
    void Merge(bool join, bool threeD, bool filletMode, bool endCaps, double angleLimit,
               double squaredGap);
    void RemoveSequenceFolds();
    void RemoveEmptySequences();
    void OrderSteepSequences(double limit);

    // Pass positions; the counts are capped (a message names the sequence).
    void PrepareSequences(double stepdown, double stepover);
    // index names the sequence in the message of a capped count.
    void MakeStations(CFilletSequence& sequence, double stepdown, std::size_t index = 0) const;
    void MakeCrossPositions(CFilletSequence& sequence, double stepover, std::size_t index = 0);

    // Projection.
    CFilletProjection ProjectOnPiece(const CFilletBase& piece, double s, double t,
                                     const FilletPoint& point, bool useSurface,
                                     bool ballCutter) const;
    CFilletProjection ProjectAlong(const CFilletBase& piece, const FilletPoint& start,
                                   const FilletPoint& direction) const;
    bool NeedsSplit(const CFilletProjection& earlier, CFilletProjection& later,
                    bool averageDirections) const;
    // Refines the gap before the pass's last sample; answers the samples
    // inserted. At most kMaxInsertsPerGap go into one gap and the budget's
    // worth into the pass; a gap left unrefined by either sets capped.
    std::uint32_t RefinePass(ProjectedPass& pass, bool averageDirections,
                             std::uint32_t* passBudget = nullptr, bool* capped = nullptr) const;
    void CrossPasses(const CFilletSequence& sequence, CProjectedFilletSequence& out) const;
    void AlongPasses(const CFilletSequence& sequence, CProjectedFilletSequence& out,
                     bool clockwise) const;
    void DepthFilter(CProjectedFilletSequence& sequence) const;
    void SpiralFilter(CProjectedFilletSequence& sequence) const;

    // Fold cleaning.
    bool StepIsClear(const CFilletProjection& earlier, const CFilletProjection& later) const;
    // Whether the straight move between two tips stays clear of the part:
    // the plan cutter's ball, thinned by the tolerance, dropped along it at
    // steps of a quarter of its radius is raised by the part no higher than
    // the move, and where the body reaches (SFilletPlan::bodyReaches) the
    // whole thinned cutter as well. A caller walking a pass passes the last
    // point found clear (none: null): moves meet at their samples, and a
    // point dropped once is not dropped again. It holds the move's last
    // point when clear. With endsClear (both ends samples whose pushes left
    // the ball clear, CFilletProjection::clear) a move no longer than the
    // plan's clearMoveSquared lets is clear between its ends without a
    // drop.
    bool MoveIsClear(const FilletPoint& from, const FilletPoint& to,
                     std::optional<FilletPoint>* clearPoint = nullptr,
                     bool endsClear = false) const;
    // Whether the pass's straight move from one sample to the next stays
    // clear: the step test, and along the whole move for a sample not near
    // the previous one or farther from it than half the cutter's radius,
    // where a clear midpoint does not make a clear move (a pass end placed
    // up a wall).
    bool SegmentIsClear(const CFilletProjection& earlier, const CFilletProjection& later,
                        std::optional<FilletPoint>* clearPoint = nullptr) const;
    // The lowest height at the tip's XY where the plan cutter's ball
    // narrowed by the tolerance clears the part as the box set's drop finds
    // it, when that lies more than the tolerance above the tip; else the
    // tip's own height. The drops of the clearance tests start the
    // tolerance above the point tested: a drop only raises its tip, so
    // whether it rises past that start is the answer of a drop from the
    // point itself, and what lies no higher is passed over unsolved.
    // With clear (the tip a sample whose push left the ball clear) the
    // narrowed ball lies inside the pushed one and cannot rise: no drop.
    double LowestClearTip(const FilletPoint& tip, bool clear = false) const;
    // The tip height of the thinned ball dropped from the tolerance above
    // p, no lower than that start: one of the narrowed ball's last two
    // drops when that was made at p and the two balls are alike. Where the
    // body reaches, no lower than the whole thinned cutter's drop either.
    double ClearanceTipZ(const FilletPoint& p) const;
    void CleanFolds(CProjectedFilletSequence& sequence, double coarse, double fine,
                    double squaredShort, std::int32_t cycles) const;

    // Counters for the benchmarks.
    mutable std::uint64_t insertedSamples = 0;
};

// The sum of total over the sequence's fillets.
double FilletLength(const CFilletSequence& sequence);

// The fillets of one chain above the height limit: each run that is
// uniformly steep (slope at least slopeLimit) or uniformly shallow becomes
// one fillet in the list of its kind, a closed chain's runs meeting across
// its start one cyclic fillet.
void AddChainFillets(PencilChain& chain, const CCutter& reference, float heightLimit,
                     double slopeLimit, TList<CFillet>* steep, TList<CFillet>* shallow);
