#pragma once
#include <cstdint>
#include <vector>

#include "Core/HeapContainers.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/RestFinishing/FilletPieces.h"

class CCutter;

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
    SFilletSettings settings;
    TList<CFillet> steepFillets;
    TList<CFillet> shallowFillets;
    TList<CFilletJoin> joins;
    TList<CFilletEndCap> endCaps;

    // The fillets of the chains for the reference cutter, as the areas to
    // machine ask, smoothed when asked.
    // The last item of a chain that drops below the lowest Z along a
    // vertical wall is lifted onto it, which changes its contacts.
    void BuildFillets(PencilChainLists& chains, const CCutter& reference,
                      const SFilletBuild& build);
    // Empties the lists, end caps and joins before the fillets they name.
    void Clear();
};

// The fillets of one chain above the height limit: each run that is
// uniformly steep (slope at least slopeLimit) or uniformly shallow becomes
// one fillet in the list of its kind, a closed chain's runs meeting across
// its start one cyclic fillet.
void AddChainFillets(PencilChain& chain, const CCutter& reference, float heightLimit,
                     double slopeLimit, TList<CFillet>* steep, TList<CFillet>* shallow);
