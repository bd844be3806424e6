#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Machining/Linker/FragAdjacency.h"
#include "Machining/Linker/LinkerParameterIds.h"
#include "Machining/Linker/LinkerSettings.h"
#include "Support/TestToolpaths.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Linking/LinkingPlanFixture.h"

// Passes plans of real kinds over one surfaces plan, each with a passes
// collection as its first output and a frag adjacency beside it, and linking
// plans over them.
struct SLinkerPlans : SLinkingDatabase
{
    // Surfaces whose top lies at the height; with no points they have no top.
    explicit SLinkerPlans(float top = 20, std::int32_t points = 6)
        : surfacesPlan(SurfacesPlan(top, points))
    {
    }

    // A plan whose tessellations are surfaces with their top at the height.
    CEntityKey SurfacesPlan(float top, std::int32_t points = 6)
    {
        CEntityKey collection = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> surfaces(&database, kTypeTessSurfaceCollection,
                                                            collection);
            surfaces->extent = FloatBox{points, -10, 10, -10, 10, 0, top};
        }
        database.GetEntityStore().CommitEntity(collection);
        const CEntityKey plan = Make([](CPlanBase&) {});
        Edit(plan, [&](CPlanBase& p) {
            p.BindOutput(LinkerParam::Tessellations, collection, false, "Surfaces.");
        });
        return plan;
    }

    CEntityKey Adjacency(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CFragAdjacency> adjacency(&database, kTypeFragAdjacency, key);
            adjacency->followPairs = pairs;
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A passes plan of the kind whose first output holds the frags.
    CEntityKey Passes(std::int32_t kind, const std::vector<CEntityKey>& frags = {},
                      CEntityKey adjacency = kNoEntity)
    {
        const CEntityKey plan = MakePasses(kind);
        BindInput(plan, LinkerParam::Surfaces, surfacesPlan);
        const CEntityKey collection = CreatePassesCollection(database, frags);
        {
            CEntityHolderW<CMachiningPassesCollection> passes;
            passes.Attach(&database, collection);
            passes->fragAdjacencyKey = adjacency ? adjacency : Adjacency({});
        }
        Edit(plan, [&](CPlanBase& p) {
            p.BindOutput(LinkerParam::Toolpath, collection, false, "Passes.");
        });
        return plan;
    }

    // Drilling-cycle passes: their tool frame and shank, which such a plan
    // takes from the drilling data plan it names, set directly, as no such
    // plan is made.
    CEntityKey DrillingPasses(const std::vector<CEntityKey>& frags = {})
    {
        const CEntityKey plan = Passes(kTypeDrillingCyclePlan, frags);
        for (const std::int32_t id :
             {MachParam::ToolARotation, MachParam::ToolBRotation, MachParam::ToolCRotation})
            SetText(plan, id, "0");
        SetText(plan, MachParam::ToolShankDiameter, "6");
        return plan;
    }

    CEntityKey Linking(std::int32_t kind, CEntityKey passes,
                       std::initializer_list<std::pair<std::int32_t, const char*>> texts = {})
    {
        const CEntityKey plan = MakeLinking(kind, passes);
        for (const auto& [id, text] : texts)
            SetText(plan, id, text);
        return plan;
    }

    SLinkerSettings Settings(CEntityKey linking)
    {
        EvaPlan evaluator(database, linking, EvaPlan::SInteractive{});
        SLinkerSettings settings;
        settings.ReadLinkSettings(evaluator);
        return settings;
    }

    CEntityKey OutputOf(CEntityKey plan)
    {
        CEntityHolderR<CPlanBase> held(&database, plan);
        return held->GetOutputKey(0);
    }

    CEntityKey surfacesPlan = kNoEntity;
};
