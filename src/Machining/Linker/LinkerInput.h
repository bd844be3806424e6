#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Core/EntityKey.h"
#include "Platform/CString.h"
#include "Core/ValueList.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Linker/EvaFragAdjacency.h"

class CEntityDatabase;
class EvaPlan;
class LiveWorkUnit;
struct SLinkerSettings;

// The first stage of a linking run: the outputs some passes kinds carry
// beside the linked toolpath, the adjacency of the input passes, and the
// input frag list, the frags to link in a first order with reversed copies
// where the direction settings ask. Reversed copies are new frag entities;
// the frags of the input are never changed. One run, one worker thread.
class CLinkerInput
{
public:
    // Writes the boundaries of a weave over the plan's boundary set offset
    // by the distance, under the name, into the target boundary output: the
    // machining base's, handed in by the linker.
    using ExtensionBoundaryBuilder =
        std::function<void(float offset, const CString& name, CEntityKey target)>;

    CLinkerInput(const SLinkerSettings& settings, EvaPlan& linking);

    // Prepares the outputs, opens the adjacency, builds the frag list and
    // loads the toolpaths of its frags into the adjacency. Progress ends at
    // 1; without a builder core roughing writes no extension boundaries.
    void ReadInputPasses(LiveWorkUnit* unit, const ExtensionBoundaryBuilder& extensions);
    // The adjacency evaluator of the input's frag adjacency (5715 for
    // another class), replacing the one held.
    void OpenAdjacency();

    EntityList MakeFragListFromInput();
    EntityList MakeLevelFragListFromInput();
    EntityList MakeHorizontalAreaFragListFromInput();
    EntityList MakeDefaultFragListFromInput();
    EntityList MakeZigZagFragListFromInput();
    EntityList MakeRestFinishingFragListFromInput();

    // One sorted set of the toolpath's frags per pass level, from pass 0
    // along the pass pairs; in front of the levels before when reverseOrder.
    // A frag whose pass lies on no level is in no set. Pass pairs in a cycle
    // raise "Bad input data.".
    void OrderFragsByPassLevels(CEntityKey toolpath, const EntityList& frags,
                                std::vector<EntityList>& levels, bool reverseOrder);
    // The frag's pass is of kind 30 or 31 in its toolpath.
    bool UsesSecondDirection(CEntityKey frag);

    EvaFragAdjacency& Adjacency() const { return *m_adjacency.Get(); }
    const EvaluatorHolder<EvaFragAdjacency>& AdjacencyHolder() const { return m_adjacency; }
    const EntityList& FragKeys() const { return m_fragKeys; }

private:
    EntityList InputFrags() const;
    void Append(EntityList& out, CEntityKey frag, bool reversed);

    CEntityDatabase& m_database;
    const SLinkerSettings& m_settings;
    EvaPlan& m_linking;
    EvaluatorHolder<EvaFragAdjacency> m_adjacency;
    EntityList m_fragKeys{false};
};

// Appends each frag's key to the entry of the toolpath it names and that
// toolpath to toolpaths, which ends sorted without repeats.
void CollectFragsByToolpath(CEntityDatabase& database, std::map<CEntityKey, EntityList>& byToolpath,
                            EntityList& toolpaths, const EntityList& frags);
