/*
 * Lists geometry found behind the members of an input plan's first output: the surfaces under the
 * trims, the source surfaces, or the areas and trim curves in parameter space. The three
 * evaluators follow one path: empty the outputs, take the input's members, then look at entity
 * types and add keys. Holders live in short blocks that copy out keys and flags, so none is open
 * while an output collection changes. New entities are filled under a write holder, committed once
 * it closes, and only then listed.
 */
#include "plans/Utility/SurfaceGeometryPlans.h"

#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/EntityAttributeCopy.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/FullTriangulatedSurface.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TessellationProvenance.h"
#include "Tessellation/TriangulatedSurface.h"
#include "plans/Framework/PlanOutputCollections.h"
#include "plans/Framework/PlanWords.h"
#include "plans/Tessellation/EvaSurfaceTessellationPlan.h"

namespace {

// The members of the first output of the plan the input names. They are
// copied and the tessellation released before anything is written, so that
// no plan ever waits on a collection it holds itself.
EntityList InputTessellationMembers(EvaPlan& evaluator, std::int32_t inputId)
{
    return ReadFirstOutputMembers(evaluator.Database(), FindInputKey(evaluator.GetPlan(), inputId));
}

void SetProgress(LiveWorkUnit* workUnit, std::size_t done, std::size_t count)
{
    // A null unit means nobody wants progress. The callers divide by the size of the list they are
    // walking, from inside the loop, so the count is never zero; the second of 4 members reports
    // 0.5.
    if (workUnit)
        workUnit->SetProgress(static_cast<float>(done) / static_cast<float>(count));
}

bool IsTriangulatedSurface(std::int32_t type)
{
    // Both types are opened through CTriangulatedSurface holders, so a key that passes here may be
    // read as that class.
    return type == kTypeTriangulatedSurface || type == kTypeBadTriangulatedSurface;
}

// The geometry of a tessellation's source; a surface of a database always
// has one, so none is a broken reference.
template <class T> CEntityKey SourceOf(CEntityDatabase& database, CEntityKey tessellationKey)
{
    const CEntityHolderR<T> tessellation(&database, tessellationKey);
    // Evaluate of the untrim plan takes kNoEntity to mean that there is nothing to list. Without
    // this check a surface with a broken reference would drop out of the result silently.
    if (tessellation->sourceKey == kNoEntity)
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    return tessellation->sourceKey;
}
}  // namespace

CTessellationGeometryListPlan::CTessellationGeometryListPlan(std::int32_t kind) : CSimplePlan(kind)
{
    DeclareInput(kParamSurfaceTessellations, kInputDependent, kNoEntity, true,
                 PlanWords().undocumentedParameter);
}

bool CTessellationGeometryListPlan::CreateOutputs(EvaPlan&)
{
    // This is the plan's first output, and the two list evaluators find it by position, with
    // Outputs().at(0). An output declared ahead of it would receive their keys instead.
    return CreateOutput(kParamSurfaceGeometry, kTypeEntityCollection, false,
                        PlanWords().undocumentedParameter);
}

EvaUntrimSurfacesPlan::EvaUntrimSurfacesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

// The entity type decides how far a member is from the geometry to list: an untrimmed surface
// names it directly, a trimmed one through its untrimmed area, and a mesh is the geometry itself.
// Several trimmed members may lead to the same source, and each of them adds its key by a call of
// its own.
bool EvaUntrimSurfacesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    EmptyOutputCollections(database, GetPlan());
    const EntityList members = InputTessellationMembers(*this, kParamSurfaceTessellations);
    const std::int32_t outputId = static_cast<std::int32_t>(GetPlan().Outputs().at(0).parameterId);
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CEntityKey key = keys[i];
        CEntityKey geometry = kNoEntity;
        switch (database.GetEntityStore().GetEntityType(key)) {
        case kTypeTessUntrimmedSurface:
            geometry = SourceOf<CTessUntrimmedSurface>(database, key);
            break;
        case kTypeTessTrimmedSurface:
        case kTypeTessBadTrimmedSurface: {
            // The area's key is copied out and the trimmed record closed before the area is
            // opened, as a CTessSimpleNet. It is the source of that net, not of the trimmed
            // surface, that gets listed.
            CEntityKey net = kNoEntity;
            {
                const CEntityHolderR<CTessTrimmedSurface> trimmed(&database, key);
                net = trimmed->untrimmedArea;
            }
            geometry = SourceOf<CTessSimpleNet>(database, net);
            break;
        }
        case kTypeTessStereoLithographySurface:
        case kTypeTessRawSurface:
            geometry = key;
            break;
        case kTypeTriangulatedSurface:
        case kTypeBadTriangulatedSurface: {
            const CEntityHolderR<CTriangulatedSurface> surface(&database, key);
            const CEntityHolderR<CGeometryBase> source(&database, surface->sourceKey);
            // The key listed is the one the opened geometry record gives for itself, so the source
            // must open as a CGeometryBase.
            geometry = *source->GetKeyAddress();
            break;
        }
        // Other types leave geometry at kNoEntity and add nothing, but still count towards
        // progress.
        default:
            break;
        }
        if (geometry != kNoEntity)
            GetPlan().AddToOutputCollection(outputId, geometry);
        SetProgress(workUnit, i + 1, keys.size());
    }
    return true;
}

EvaEditTrimSurfacesPlan::EvaEditTrimSurfacesPlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaEditTrimSurfacesPlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    EmptyOutputCollections(database, GetPlan());
    const EntityList members = InputTessellationMembers(*this, kParamSurfaceTessellations);
    EntityList sources(false);
    CollectSourceKeys(database, members, sources);
    // CollectSourceKeys gathers the sources of all members in one call, so there is no loop to
    // report from and progress goes straight to 1. With no sources the output stays empty and the
    // run still succeeds.
    if (!sources.IsEmpty())
        GetPlan().AddKeysToOutputCollection(
            static_cast<std::int32_t>(GetPlan().Outputs().at(0).parameterId), sources);
    if (workUnit)
        workUnit->SetProgress(1.0f);
    return true;
}

CParameterSpacePlan::CParameterSpacePlan() : CSimplePlan(kTypeParameterSpacePlan)
{
    DeclareInput(kParamSurfaceGeometry, kInputDependent, kNoEntity, false,
                 PlanWords().undocumentedParameter);
}

bool CParameterSpacePlan::CreateOutputs(EvaPlan&)
{
    const CString& help = PlanWords().undocumentedParameter;
    // The chain stops at the first output that cannot be made, and the later ones are not tried.
    // The evaluator addresses these three by id, so their order does not matter to it.
    return CreateOutput(kParamTrimPCurves, kTypeTessCollection, true, help) &&
           CreateOutput(kParamUntrimmedArea, kTypeTessCollection, true, help) &&
           CreateOutput(kParamTrimmedArea, kTypeTessCollection, true, help);
}

EvaParameterSpacePlan::EvaParameterSpacePlan(CEntityDatabase& database, CEntityKey planKey)
    : EvaPlan(database, planKey)
{
}

bool EvaParameterSpacePlan::Evaluate(LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    EmptyOutputCollections(database, GetPlan());
    const EntityList members = InputTessellationMembers(*this, kParamSurfaceGeometry);
    // The choice is made for the whole list. When the test fails, triangulated surfaces go through
    // MixedPass too, and are then made again with kNoEntity in place of their own work plane.
    if (AreAllSurfacesTriangulated(database, members, false))
        CurrentTriangulationPass(members, workUnit);
    else
        MixedPass(members, workUnit);
    return true;
}

void EvaParameterSpacePlan::CurrentTriangulationPass(const EntityList& members,
                                                     LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::int32_t type = database.GetEntityStore().GetEntityType(keys[i]);
        if (type == kTypeTessRawSurface) {
            // A raw surface is listed as it is: nothing is triangulated again and no views are
            // made for it.
            GetPlan().AddToOutputCollection(kParamUntrimmedArea, keys[i]);
        } else if (IsTriangulatedSurface(type)) {
            CEntityKey workPlane = kNoEntity;
            {
                // The surface is released here because MakeParameterSpaceEntities opens it again
                // and then creates and writes entities.
                const CEntityHolderR<CTriangulatedSurface> surface(&database, keys[i]);
                workPlane = surface->workPlaneKey;
            }
            MakeParameterSpaceEntities(keys[i], workPlane);
            SetProgress(workUnit, i + 1, keys.size());
        }
    }
}

// Older records already hold their areas and curves as entities, so those keys are simply listed.
// Only triangulated surfaces need new entities.
void EvaParameterSpacePlan::MixedPass(const EntityList& members, LiveWorkUnit* workUnit)
{
    CEntityDatabase& database = Database();
    CPlanBase& plan = GetPlan();
    const std::vector<CEntityKey>& keys = members.Elements();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CEntityKey key = keys[i];
        const std::int32_t type = database.GetEntityStore().GetEntityType(key);
        if (type == kTypeTessUntrimmedSurface) {
            // An untrimmed surface is listed among the trimmed areas, as the trimmed types are
            // below, so that output has an entry for each member of these three types.
            plan.AddToOutputCollection(kParamTrimmedArea, key);
        } else if (type == kTypeTessTrimmedSurface || type == kTypeTessBadTrimmedSurface) {
            EntityList curves(false);
            CEntityKey untrimmed = kNoEntity;
            {
                const CEntityHolderR<CTessTrimmedSurface> trimmed(&database, key);
                untrimmed = trimmed->untrimmedArea;
                trimmed->CollectTrimCurveKeys(curves);
            }
            if (untrimmed != kNoEntity)
                plan.AddToOutputCollection(kParamUntrimmedArea, untrimmed);
            if (!curves.IsEmpty())
                plan.AddKeysToOutputCollection(kParamTrimPCurves, curves);
            plan.AddToOutputCollection(kParamTrimmedArea, key);
        } else if (IsTriangulatedSurface(type)) {
            CEntityKey maker = kNoEntity;
            {
                const CEntityHolderR<CTriangulatedSurface> surface(&database, key);
                maker = surface->FindTessellationPlan();
            }
            // Triangulating again needs the plan that made the surface. A surface without one is
            // passed over, with no entry in any output.
            if (maker != kNoEntity)
                MakeParameterSpaceEntities(key, kNoEntity);
        }
        SetProgress(workUnit, i + 1, keys.size());
    }
}

// Runs the maker plan's triangulator on the source once more to get a full surface, then makes
// small views that refer to it by key. A source with 3 trim curves gives one full surface, one
// untrimmed view and p-curve views with curve indexes 0, 1 and 2.
void EvaParameterSpacePlan::MakeParameterSpaceEntities(CEntityKey surfaceKey,
                                                       CEntityKey workPlaneKey)
{
    CEntityDatabase& database = Database();
    CEntityKey source = kNoEntity;
    CEntityKey maker = kNoEntity;
    {
        const CEntityHolderR<CTriangulatedSurface> surface(&database, surfaceKey);
        source = surface->sourceKey;
        maker = surface->FindTessellationPlan();
    }
    if (source == kNoEntity)
        ThrowSourceLocationException(kMsgRecordNotOfExpectedType);
    CEntityKey full = kNoEntity;
    {
        // The evaluator is built on the maker's key, so that plan's settings shape the triangles,
        // while the results are listed in the outputs of this plan.
        EvaSurfaceTessellationPlan tessellation(database, maker, SInteractive{});
        // The plan's settings may have been edited since its run: a value the
        // triangulator cannot take is refused here as there.
        tessellation.CheckSettings();
        // The reuse map is new on each call, so nothing carries over from one surface to the next.
        // The triangulator gets a unit of its own, because the passes report progress by whole
        // surfaces.
        TessellationReuseMap map;
        LiveWorkUnit detached;
        full = tessellation.TriangulateSurfaceFull(source, workPlaneKey, map, detached);
    }
    bool trimmed = false;
    std::size_t curves = 0;
    {
        const CEntityHolderR<CFullTriangulatedSurface> surface(&database, full);
        trimmed = surface->hasClass2Facets;
        curves = surface->trimCurveGrids.size();
    }
    // The full surface itself serves as the trimmed area, and is listed only if it has class 2
    // facets. The untrimmed view is made in either case.
    if (trimmed)
        GetPlan().AddToOutputCollection(kParamTrimmedArea, full);

    // Shared by both kinds of view: attributes come from the source geometry, not from the
    // triangulated surface. The link to the full surface is set by each caller.
    const auto fill = [&](CTessGeometryBase& view) {
        CopyEntityAttributes(&database, source, view);
        view.sourceKey = source;
        view.workPlaneKey = workPlaneKey;
    };
    CEntityKey untrimmed = kNoEntity;
    {
        CEntityHolderW<CUntrimmedTriangulatedSurface> view(
            &database, kTypeUntrimmedTriangulatedSurface, untrimmed);
        view->fullSurfaceKey = full;
        fill(*view.Get());
    }
    // The holder put the new key into untrimmed. Committing after it closes and before the key is
    // listed keeps the output from naming an uncommitted entity.
    database.GetEntityStore().CommitEntity(untrimmed);
    GetPlan().AddToOutputCollection(kParamUntrimmedArea, untrimmed);

    EntityList pcurves(false);
    for (std::size_t j = 0; j < curves; ++j) {
        CEntityKey key = kNoEntity;
        {
            CEntityHolderW<CTriangulatedSurfacePCurve> view(&database,
                                                            kTypeTriangulatedSurfacePCurve, key);
            view->fullSurfaceKey = full;
            // The index is the curve's position in the full surface's trimCurveGrids. Together
            // with the full surface's key it is what ties this view to its curve.
            view->curveIndex = static_cast<std::int32_t>(j);
            fill(*view.Get());
        }
        database.GetEntityStore().CommitEntity(key);
        pcurves.Add(key);
    }
    if (!pcurves.IsEmpty())
        GetPlan().AddKeysToOutputCollection(kParamTrimPCurves, pcurves);
}
