/*
 * Takes passes that another plan already made, trims them again and can run the shaft profile
 * check over them. Evaluate finds the source plan among the inputs, prepares the surfaces under
 * the passes, trims the passes, hands on the source's adjacency and applies the shaft profile
 * last. The adjacency goes into this plan's own entity, so work done here leaves the source's
 * order as it was.
 */
#include "plans/Utility/EvaShaftProfilePlan.h"

#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Machining/BoxSet/EvaBoxSet.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

bool EvaShaftProfilePlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    CEntityKey sourceKey = kNoEntity;
    // The loop does not stop at a match, so the last input recorded under SourcePlan is the one
    // used.
    for (const CPlanIORecord& input : GetPlan().Inputs())
        if (input.parameterId == static_cast<std::uint32_t>(SourcePlan))
            sourceKey = input.key;
    CEntityHolderR<CPlanBase> source(&Database(), sourceKey);
    CEntityHolderR<CMachiningPassesCollection> passes(&Database(), source->GetOutputKey(0));

    const float margin = GetModelMargin(GetCutter(), 0);
    FloatBox box = BoundaryToolBoxSet().region;
    // The passes may reach beyond the boundary region, so the surfaces are prepared over a box
    // that holds both.
    box.Merge(passes->extent);
    {
        LiveWorkUnit child(unit, 0.1f);
        Surfaces().PrepareForPlan(*this, box, margin, true, child);
    }
    // The source's own constraint boundaries trim, not an offset copy of
    // them: a copy would go into an output this plan shares with the source.
    if (GetBoolParameter(EnableTrimToBoundaries))
        BoundaryToolBoxSet().BuildToolBoxSetRoundEverything(true, -1.0f, 1.0f);
    {
        LiveWorkUnit child(unit, 0.2f);
        TrimPassesToBoundaries(passes->GetMembers(), child);
    }
    CopySourceAdjacency(passes->fragAdjacencyKey);
    if (GetBoolParameter(ShaftProfileEnable)) {
        LiveWorkUnit child(unit, 1.0f);
        ApplyShaftProfile(child);
    }
    unit.SetProgress(1.0f);
    return true;
}

void EvaShaftProfilePlan::CopySourceAdjacency(CEntityKey sourceAdjacency)
{
    if (sourceAdjacency == kNoEntity)
        return;
    // The lists go through a local copy so that the read holder on the source is closed before
    // this plan's adjacency is written.
    CFragAdjacency copy;
    {
        CEntityHolderR<CFragAdjacency> adjacency(&Database(), sourceAdjacency);
        copy.followPairs = adjacency->followPairs;
        copy.fragGroups = adjacency->fragGroups;
        copy.groupLinks = adjacency->groupLinks;
    }
    if (CFragAdjacency* own = FragAdjacency()) {
        own->followPairs = copy.followPairs;
        own->fragGroups = copy.fragGroups;
        own->groupLinks = copy.groupLinks;
        CommitFragAdjacency();
        return;
    }
    // A source whose kind gets no adjacency of its own (a linking plan's
    // passes) still hands its order on, in a new entity of this plan.
    CEntityHolderW<CMachiningPassesCollection> output;
    output.Attach(&Database(), GetPlan().GetOutputKey(0));
    CEntityKey key = kNoEntity;
    {
        // The inner scope closes the write holder before the new entity is committed; only then
        // does the output collection point to it.
        CEntityHolderW<CFragAdjacency> made(&Database(),
                                            static_cast<std::uint32_t>(kTypeFragAdjacency), key);
        made->followPairs = copy.followPairs;
        made->fragGroups = copy.fragGroups;
        made->groupLinks = copy.groupLinks;
    }
    Database().GetEntityStore().CommitEntity(key);
    output->fragAdjacencyKey = key;
}
