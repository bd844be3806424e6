#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Database/EntityStore.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Support/TestTriangulatedSurfaces.h"
#include "plans/Framework/Machining/EvaMachLocBasePlan.h"
#include "plans/MachiningParameters/GroupPlanFixture.h"
#include "plans/MachiningParameters/ZLevelProfileParameters.h"

inline constexpr std::int32_t kOutputTessellations = 6810;
inline constexpr std::int32_t kOutputBoundaries = 6980;
inline constexpr std::int32_t kOutputLinkedToolpath = 6960;

// The bases are abstract: these evaluate nothing.
class CBoundaryTestEvaluator : public EvaMachBoundaryBasePlan
{
public:
    using EvaMachBoundaryBasePlan::EvaMachBoundaryBasePlan;
    bool Evaluate(LiveWorkUnit*) override { return true; }
};

class CLocationTestEvaluator : public EvaMachLocBasePlan
{
public:
    using EvaMachLocBasePlan::EvaMachLocBasePlan;
    bool Evaluate(LiveWorkUnit*) override { return true; }
};

// A machining plan of a kind over boxes of boundaries and an empty surface
// collection, each the output of a plan of its own, and a passes collection
// as its first output.
struct SMachiningBaseDatabase : SRecipeDatabase
{
    template <class T> CEntityKey MakeCollection(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<T> collection(&database, static_cast<std::uint32_t>(type), key);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A collection of one square surface over x, y -50..50 at the height.
    CEntityKey MakeFlatSurfaces(float z)
    {
        return MakeSurfaces(MakeTriangulatedSurface(
            database, {{-50, -50, z}, {50, -50, z}, {50, 50, z}, {-50, 50, z}},
            {{FacetRunStart(kRunTriangleList, 0), 1, 2, 0, 2, 3}}));
    }

    // A collection of the one surface.
    CEntityKey MakeSurfaces(CEntityKey surface)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessSurfaceCollection> collection(&database, kTypeTessSurfaceCollection,
                                                              key);
            collection->AddKey(surface);
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    CEntityKey MakeBoundaries(std::initializer_list<FloatBox> boxes)
    {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTessBoundaryCollection> collection(&database,
                                                               kTypeTessBoundaryCollection, key);
            for (const FloatBox& box : boxes)
                collection->AddKey(CreateBoxBoundary(database, box, false));
        }
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A plan whose one output is the entity.
    CEntityKey MakeSourcePlan(std::int32_t outputId, CEntityKey output)
    {
        const CEntityKey plan = Make([](CPlanBase&) {});
        Edit(plan, [&](CPlanBase& p) { p.BindOutput(outputId, output, false, "Output."); });
        return plan;
    }

    // The plan of the kind with its whole parameter set, the texts given
    // and its inputs bound; without boundaries given, one box x 0..10,
    // y 0..20.
    CEntityKey MakePlan(std::int32_t kind,
                        const std::vector<std::pair<std::int32_t, CString>>& texts,
                        CEntityKey boundaries = kNoEntity, bool withSurfaces = true,
                        CEntityKey surfaces = kNoEntity)
    {
        if (boundaries == kNoEntity)
            boundaries = MakeBoundaries({Box(0, 10, 0, 20)});
        // The core-roughing rows come with the kind's own constructor.
        const CEntityKey plan = Make(
            Driven(kind, [kind](CPlanBase& p) { DeclareCoreRoughingParameters(p, kind); }), kind);
        const CEntityKey passes =
            MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        Edit(plan, [&](CPlanBase& p) {
            // Linking plans read MachiningPasses as their input: their first
            // output is the linked toolpath.
            const std::int32_t outputId = GetEntityCategory(kind) == kCategoryLinkingPlans
                                              ? kOutputLinkedToolpath
                                              : MachParam::MachiningPasses;
            p.Outputs().insert(p.Outputs().begin(),
                               {static_cast<std::uint32_t>(outputId), kOutputKind, passes, false});
            // Plans that take their boundaries from a source plan read them
            // here from a plan of their own: the recipe plans have no source.
            if (!p.IsInputOrOutput(MachParam::ConstraintBoundaries))
                p.DeclareInput(MachParam::ConstraintBoundaries, kInputDependent, kNoEntity, false,
                               "Bounds.");
            for (const auto& [id, text] : texts) {
                CParameterDefinition* definition = p.FindParameter(id);
                if (!definition)
                    throw std::runtime_error("the plan does not declare " + std::to_string(id));
                definition->defaultText = text;
            }
        });
        BindInput(plan, MachParam::ConstraintBoundaries,
                  MakeSourcePlan(kOutputBoundaries, boundaries));
        if (withSurfaces && surfaces == kNoEntity)
            surfaces = MakeCollection<CTessSurfaceCollection>(kTypeTessSurfaceCollection);
        BindInput(plan, MachParam::Surfaces, MakeSourcePlan(kOutputTessellations, surfaces));
        return plan;
    }

    // The plan of the kind itself (its groups and parameters), its passes
    // output and inputs bound as the fixture binds them.
    CEntityKey MakeKindPlan(std::int32_t kind,
                            const std::vector<std::pair<std::int32_t, CString>>& texts,
                            CEntityKey boundaries = kNoEntity, CEntityKey surfaces = kNoEntity)
    {
        if (boundaries == kNoEntity)
            boundaries = MakeBoundaries({Box(0, 10, 0, 20)});
        if (surfaces == kNoEntity)
            surfaces = MakeCollection<CTessSurfaceCollection>(kTypeTessSurfaceCollection);
        CEntityKey plan = kNoEntity;
        if (!database.CreateEntity(static_cast<std::uint32_t>(kind), plan))
            throw std::runtime_error("no plan of kind " + std::to_string(kind));
        const CEntityKey passes =
            MakeCollection<CMachiningPassesCollection>(kTypeMachiningPassesCollection);
        Edit(plan, [&](CPlanBase& p) {
            p.Outputs().insert(p.Outputs().begin(),
                               {static_cast<std::uint32_t>(MachParam::MachiningPasses), kOutputKind,
                                passes, false});
            for (const auto& [id, text] : texts) {
                CParameterDefinition* definition = p.FindParameter(id);
                if (!definition)
                    throw std::runtime_error("the plan does not declare " + std::to_string(id));
                definition->defaultText = text;
            }
        });
        BindInput(plan, MachParam::ConstraintBoundaries,
                  MakeSourcePlan(kOutputBoundaries, boundaries));
        BindInput(plan, MachParam::Surfaces, MakeSourcePlan(kOutputTessellations, surfaces));
        return plan;
    }

    static FloatBox Box(float x0, float x1, float y0, float y1)
    {
        FloatBox box;
        box.count = 6;
        box.xmin = x0;
        box.xmax = x1;
        box.ymin = y0;
        box.ymax = y1;
        return box;
    }
};

// The message of the abort a construction raises; -1 for any other outcome.
inline int AbortMessage(const std::function<void()>& construct)
{
    try {
        construct();
    } catch (const CPlanAbortException& e) {
        return e.MessageId();
    }
    return -1;
}
