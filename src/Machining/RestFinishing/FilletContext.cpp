/*
 * Turns pencil chains into steep and shallow fillets. A chain is first cut into runs above a
 * height limit, then each run into stretches of one slope kind, and a stretch becomes a fillet in
 * the list of its kind. Runs are iterator pairs into the chain, so the chain must keep its items
 * while they are in use. Once all chains are in, degenerate and overlapping fillets go and the
 * rest are smoothed if asked.
 */
#include "Machining/RestFinishing/FilletContext.h"

#include <cmath>

#include "Machining/RestFinishing/FilletSmoothing.h"
#include "Machining/Tools/Cutter.h"

namespace {
using ItemIt = TList<PencilChainItem>::iterator;
// A run of a chain: its first item and the item it stops before.
using Run = std::pair<ItemIt, ItemIt>;

// A step this close to vertical drops along a wall.
constexpr double kVerticalStep = 0.999;

double ItemZ(const PencilChainItem& item)
{
    return item.Position(0, false).z;
}

Cxyz<double> StepBetween(const PencilChainItem& from, const PencilChainItem& to)
{
    // The coordinates are floats but are subtracted as doubles, so short steps do not lose digits
    // to float rounding.
    const Cxyz<float> a = from.Position(0, false), b = to.Position(0, false);
    return {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
}

// |dz| / length, 0 for a zero step.
double Slope(const PencilChainItem& from, const PencilChainItem& to)
{
    // The result is the sine of the step's angle to the horizontal, which is why the limit it is
    // compared with is a sine too. A step of (3, 0, 4) has length 5 and gives 0.8.
    const Cxyz<double> step = StepBetween(from, to);
    const double length = Length(step);
    return length == 0 ? 0 : std::fabs(step.z) / length;
}

// Sets both nodes and both crossing points to one height, skipping those that are null.
void LiftTo(PencilChainItem& item, float height)
{
    for (CSCutLB* node : {item.nodeA, item.nodeB})
        if (node != nullptr)
            node->tip.z = height;
    if (item.crossing != nullptr) {
        item.crossing->first.position.z = height;
        item.crossing->second.position.z = height;
    }
}

// With a limit of 0, heights 1, 2, -1, 3 give a run of the first two items and a run of the last.
// An item exactly at the limit counts as above.
TArray<Run> RunsAbove(PencilChain& chain, float height)
{
    TArray<Run> runs;
    bool open = false;
    ItemIt first = chain.end();
    for (ItemIt it = chain.begin(); it != chain.end(); ++it) {
        const bool above = ItemZ(*it) >= height;
        if (!open) {
            if (above) {
                open = true;
                first = it;
            }
            continue;
        }
        if (above)
            continue;
        const bool last = std::next(it) == chain.end();
        // A chain that ends by dropping down a wall keeps its last item, lifted to the limit, so
        // the run reaches the wall's foot at that height instead of stopping at the item before.
        if (last && it != chain.begin()) {
            const Cxyz<double> step = StepBetween(*std::prev(it), *it);
            const double length = Length(step);
            if (length > 0 && std::fabs(step.z / length) > kVerticalStep) {
                LiftTo(*it, height);
                runs.emplace_back(first, chain.end());
                return runs;
            }
        }
        runs.emplace_back(first, it);
        open = false;
    }
    if (open)
        runs.emplace_back(first, chain.end());
    return runs;
}

// Slope belongs to the segment between two items, so a run of one item yields nothing. With slopes
// 0.9, 0.9, 0.1 and a limit of 0.866, the steep stretch is items 0 to 2 and the shallow one items
// 2 to 3: both hold the item where the slope changes.
TArray<Run> SubRuns(const TArray<Run>& runs, double slopeLimit, bool steep)
{
    TArray<Run> subRuns;
    for (const Run& run : runs) {
        bool open = false;
        ItemIt first = run.first;
        for (ItemIt it = run.first; it != run.second && std::next(it) != run.second; ++it) {
            const double m = Slope(*it, *std::next(it));
            const bool qualifies = steep ? m >= slopeLimit : m < slopeLimit;
            if (qualifies && !open) {
                open = true;
                first = it;
            } else if (!qualifies && open) {
                // The run of qualifying segments ends at this item.
                subRuns.emplace_back(first, std::next(it));
                open = false;
            }
        }
        if (open)
            subRuns.emplace_back(first, run.second);
    }
    return subRuns;
}

bool IsClosed(const PencilChain& chain)
{
    // Two ends that both carry -1 do not make a chain closed.
    return chain.startId == chain.endId && chain.startId != -1;
}

void AddFilletsOfKind(PencilChain& chain, const TArray<Run>& runs, const CCutter& reference,
                      double slopeLimit, bool steep, TList<CFillet>& fillets)
{
    const TArray<Run> subRuns = SubRuns(runs, slopeLimit, steep);
    std::size_t begin = 0, end = subRuns.size();
    // On a closed chain the last and first stretches meet across the start, so they become one
    // cyclic fillet and the loop below leaves both out. Of four stretches, 3 and 0 are merged and
    // 1 and 2 follow as plain fillets.
    if (IsClosed(chain) && subRuns.size() >= 2 && subRuns.back().second == chain.end() &&
        subRuns.front().first == chain.begin()) {
        fillets.emplace_back(chain, subRuns.back().first, subRuns.front().second, reference, true);
        begin = 1;
        end = subRuns.size() - 1;
    }
    for (std::size_t k = begin; k < end; ++k)
        fillets.emplace_back(chain, subRuns[k].first, subRuns[k].second, reference, false);
}

// A piece of fewer than two sections has no surface to sample.
void DropDegenerate(TList<CFillet>& fillets)
{
    fillets.remove_if([](const CFillet& fillet) { return fillet.sections.size() < 2; });
}
}  // namespace

void AddChainFillets(PencilChain& chain, const CCutter& reference, float heightLimit,
                     double slopeLimit, TList<CFillet>* steep, TList<CFillet>* shallow)
{
    // Computed once for both kinds, since it may lift the chain's last item.
    const TArray<Run> runs = RunsAbove(chain, heightLimit);
    if (steep != nullptr)
        AddFilletsOfKind(chain, runs, reference, slopeLimit, true, *steep);
    if (shallow != nullptr)
        AddFilletsOfKind(chain, runs, reference, slopeLimit, false, *shallow);
}

// Appends to the lists without emptying them, so a second build needs Clear first unless the
// fillets are meant to add up.
void CFilletContext::BuildFillets(PencilChainLists& chains, const CCutter& reference,
                                  const SFilletBuild& build)
{
    const bool steep = build.areasToMachine == 0 || build.areasToMachine == 1;
    const bool shallow = build.areasToMachine == 0 || build.areasToMachine == 2;
    // For 60 degrees the limit is about 0.866.
    const double slopeLimit = std::sin(build.steepAngle * std::acos(-1.0) / 180);
    const auto heightLimit = static_cast<float>(settings.lowestZ - reference.cornerRadius);
    for (TList<PencilChain>& list : chains)
        for (PencilChain& chain : list)
            AddChainFillets(chain, reference, heightLimit, slopeLimit,
                            steep ? &steepFillets : nullptr, shallow ? &shallowFillets : nullptr);
    DropDegenerate(steepFillets);
    DropDegenerate(shallowFillets);
    RemoveOverlappingShallowFillets(build.smoothTolerance);
    if (!build.smooth)
        return;
    for (CFillet& fillet : steepFillets)
        SmoothFillet(fillet, build.smoothTolerance, false);
    for (CFillet& fillet : shallowFillets)
        SmoothFillet(fillet, build.smoothTolerance, true);
}

// The plan and the settings stay as they are.
void CFilletContext::Clear()
{
    sequences.clear();
    endCaps.clear();
    joins.clear();
    shallowFillets.clear();
    steepFillets.clear();
}
