#include <memory>

#include "Core/EntityTypeNumbers.h"
#include "Core/LiveWorkUnit.h"
#include "Database/EntityStore.h"
#include "Display/EvaToolpathFrag.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpath/FragHeightTrim.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/TessLinear.h"
#include "plans/Framework/EntityHolders.h"
#include "plans/Framework/Machining/EvaMachiningBasePlan.h"
#include "plans/MachiningParameters/MachiningKinds.h"
#include "plans/MachiningParameters/MachiningParameterIds.h"

using namespace MachParam;

namespace {

std::int32_t ToolpathNumberOf(CEntityDatabase& database, CEntityKey key)
{
    CEntityHolderR<CTessToolpath> toolpath(&database, key);
    return toolpath->toolpathNumber;
}

void Replace(EntityList& working, const EntityList& result)
{
    working.Clear();
    working.Unite(result);
}

// Whether a frag lies on a pass that core roughing already machines in its
// own sense: the kinds of the level's outer and inner pockets.
bool OnKeptDirectionPass(CEntityDatabase& database, CEntityKey fragKey)
{
    CEntityHolderR<CToolpathFrag> frag(&database, fragKey);
    CEntityHolderR<CTessLinearBase> toolpath(&database, frag->toolpathKey);
    if (frag->passIndex >= toolpath->passes.size())
        return false;
    const std::int32_t kind = toolpath->passes[frag->passIndex].passKind;
    return kind == 30 || kind == 31;
}
}  // namespace

void EvaMachiningBasePlan::AddOutputFrag(CEntityKey toolpath)
{
    const auto number = static_cast<std::int32_t>(m_outputFrags.Size());
    m_outputFrags.Add(toolpath);
    if (CFragAdjacency* adjacency = FragAdjacency())
        adjacency->AddToolpath(number);
}

void EvaMachiningBasePlan::LinkFrags(CEntityKey previous, CEntityKey next)
{
    const std::int32_t a = ToolpathNumberOf(Database(), previous);
    const std::int32_t b = ToolpathNumberOf(Database(), next);
    if (CFragAdjacency* adjacency = FragAdjacency())
        adjacency->Follow(b, a);
}

void EvaMachiningBasePlan::StartFragGroup()
{
    if (CFragAdjacency* adjacency = FragAdjacency())
        adjacency->StartGroup();
}

void EvaMachiningBasePlan::CommitFragAdjacency()
{
    if (!m_adjacency)
        return;
    m_adjacency.reset();
    Database().GetEntityStore().CommitEntity(m_adjacencyKey);
}

void EvaMachiningBasePlan::TrimPassesToBoundaries(const EntityList& frags, LiveWorkUnit& unit)
{
    TrimPasses(frags, GetBoolParameter(EnableTrimToBoundaries) ? &TrimBoundaryBoxSet() : nullptr,
               unit);
}

void EvaMachiningBasePlan::TrimPasses(const EntityList& frags, ToolBoxSet* boundaries,
                                      LiveWorkUnit& unit)
{
    EntityList working(frags.IsSorted());
    if (!GetBoolParameter(EnableTrimToBoundaries))
        working = frags;
    else if (boundaries)
        Replace(working, TrimToBoundaries(frags, *boundaries));

    // The Z-level kinds cut their levels inside the range already; above
    // it they keep the level at its top, which cuts nothing but which the
    // levels below are linked from and enter from: trimmed away, it takes
    // the first level down with it.
    if (GetBoolParameter(EnableTrimToZRange) && !IsZLevelKind(PlanKind()))
        Replace(working, TrimFragsToZRange(working, Database(), GetRealParameter(PosZLo),
                                           GetRealParameter(PosZHi)));

    if (GetBoolParameter(EnableTrimToSurfaces) && !GetBoolParameter(TrimToSurfaceSimultanious))
        Replace(working, TrimToSurfaces(working, unit));

    const std::int32_t kind = PlanKind();
    if (kind == kTypeToolpathEditingPlan && GetBoolParameter(EnableTrimToParametricValues)) {
        IntList counters;
        RealList parameters;
        GetIntListParameter(TrimSegmentIndices, counters);
        GetRealListParameter(TrimSegmentParametricValues, parameters);
        Replace(working, TrimFragsAtSegmentParameters(Database(), working, counters, parameters));
    }

    if (kind == kTypeCoreRoughingPassesPlan) {
        bool keep = false;
        for (const CEntityKey key : working.Elements())
            if ((keep = OnKeptDirectionPass(Database(), key)))
                break;
        if (!keep) {
            EntityList reversed;
            for (const CEntityKey key : working.Elements()) {
                CEntityKey copy = kNoEntity;
                reversed.Add(CreateToolpathFrag(copy, Database(), key));
            }
            Replace(working, reversed);
        }
    }

    {
        const CEntityKey output =
            GetPlan().Outputs().empty() ? kNoEntity : GetPlan().Outputs().front().key;
        CEntityHolderW<CEntityCollection> collection;
        collection.Attach(&Database(), output);
        collection->AddKeys(working);
    }

    if (GetBoolParameter(ShaftProfileEnable) && m_cellsReady) {
        const Quaternion identity{0, 0, 0, 1};
        for (const CEntityKey key : working.Elements()) {
            EvaluatorHolder<EvaToolpathFrag> frag(Database(), key, identity, 0);
            CoverFragOnShaftGrid(*frag.Get(), m_cover, identity);
        }
    }
    unit.SetProgress(1.0f);
}
