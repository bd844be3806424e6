/*
 * Turns surfaces, meshes and other faceted entities into tessellation entities and files them in
 * the plan's output collections. Evaluate either works on edit surfaces or on the geometry plan's
 * members; both ways go through TessellateEntity, which chooses by category between triangulating,
 * placing a mesh and copying facets. AddResult gathers the keys in member lists, and FlushResults
 * writes these to the outputs once at the end of the loop. Reuse map, warning flags and skip
 * counters are shared by the whole run, and Evaluate turns the last two into messages and its
 * return value.
 */
#include "plans/Tessellation/EvaSurfaceTessellationPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/GeometryBase.h"
#include "Display/EvaTessBase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorFactory.h"
#include "Geometry/StripBuilder.h"
#include "Machining/BoxSet/BoxSetFuncs.h"
#include "Tessellation/EntityAttributeCopy.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/FullTriangulatedSurface.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessellationProvenance.h"
#include "Tessellation/TriangulatedSurface.h"
#include "Tessellation/Triangulator/Triangulator.h"
#include "plans/Tessellation/TessellationPlan.h"
#include "plans/Tessellation/TessellationPlanMessages.h"
#include "plans/Utility/DetectTopPlans.h"

namespace {
namespace P = TessellationParam;

constexpr std::int32_t kCategoryUntrimmed = 0;
constexpr std::int32_t kCategoryTrimmed = 1;
constexpr std::int32_t kCategoryRawMesh = 4;

std::int32_t CategoryOf(CEntityDatabase& database, CEntityKey key)
{
    return CDatabaseFactory::Instance().GetCategory(database.GetEntityStore().GetEntityType(key));
}

// The facets of an area with their vertices made unique.
struct SFacetCollector
{
    void AddFacet(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3,
                  const Quaternion* rotation)
    {
        const std::uint32_t a = Index(RotateFacetPoint(p1, rotation));
        const std::uint32_t b = Index(RotateFacetPoint(p2, rotation));
        const std::uint32_t c = Index(RotateFacetPoint(p3, rotation));
        triangles.push_back({a, b, c});
    }

    // Returns the position of a point in vertices and adds the point only at first sight. The
    // current size is offered as its index, which is the slot push_back then fills. Points match
    // only when all three floats are equal, so near neighbours stay apart. With A, B and C stored
    // as 0, 1 and 2, a facet B, C, D becomes 1, 2, 3 and the list grows to four.
    std::uint32_t Index(const Cxyz<float>& p)
    {
        const auto [at, added] =
            indices.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(vertices.size()));
        if (added)
            vertices.push_back(p);
        return at->second;
    }

    std::map<std::array<float, 3>, std::uint32_t> indices;
    std::vector<Cxyz<float>> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

const Quaternion kIdentity{0, 0, 0, 1};

// The base surface of a trimmed surface is evaluated without the placement,
// scale and work plane, which belong to the outermost evaluator, so its mesh
// comes out in model space; left there, every trimmed surface would be cut in
// the wrong place under any work plane but the identity. The mesh is moved
// to the trimmed surface's output once offset and measure, which work in the
// base surface's own space, are done.
void MapToTrimmedSurfaceOutput(Triangulator& triangulator)
{
    const EvaTrimmedSurface& trimmed = *triangulator.TrimmedSurface.Get();
    const double scale = static_cast<double>(triangulator.Surface->GetScale());
    for (PSVertex& v : triangulator.ResultMesh().Vertices) {
        Cxyz<double> p{v.X, v.Y, v.Z};
        // The base evaluator's own scale is divided out before the trimmed surface applies its
        // transform: a coordinate of 10 at scale 2 goes in as 5.
        if (scale != 1)
            p = p / scale;
        p = trimmed.TransformToOutput(p);
        v.X = p.x;
        v.Y = p.y;
        v.Z = p.z;
    }
}

// The kinds whose facets can be copied: the tessellated areas, the meshes,
// the triangulated surfaces and the stock model; a surface collection gives
// none.
constexpr std::int32_t kFacetedTypes[] = {kTypeTessUntrimmedSurface,
                                          kTypeTessTrimmedSurface,
                                          kTypeTessStereoLithographySurface,
                                          kTypeTessRawSurface,
                                          kTypeTessBadTrimmedSurface,
                                          kTypeTessUnparametrizedUntrimmedSurfQuad,
                                          kTypeTessUnparametrizedUntrimmedSurfTria,
                                          kTypeTriangulatedSurface,
                                          kTypeBadTriangulatedSurface,
                                          kTypeStockModel,
                                          kTypeTessSurfaceCollection};
}  // namespace

EvaSurfaceTessellationPlan::EvaSurfaceTessellationPlan(CEntityDatabase& database,
                                                       CEntityKey planKey)
    : EvaTessellationPlan(database, planKey)
{
}

EvaSurfaceTessellationPlan::EvaSurfaceTessellationPlan(CEntityDatabase& database,
                                                       CEntityKey planKey, SInteractive interactive)
    : EvaTessellationPlan(database, planKey, interactive)
{
}

bool EvaSurfaceTessellationPlan::Evaluate(LiveWorkUnit* workUnit)
{
    LiveWorkUnit detached;
    LiveWorkUnit& unit = workUnit ? *workUnit : detached;
    CEntityDatabase& database = Database();
    // A re-run lists what it made, not that and the earlier run's too.
    CheckSettings();
    const bool analyse = GetBoolParameter(P::NewTessellationAnalyse);
    CreateWorkPlane();
    EmptyOutputs();
    // The map is given the pool's address, so the pool has to be declared first and thereby
    // destroyed last.
    TessellationReusePool pool;
    TessellationReuseMap map(&pool);
    CollectReusableTessellations(map);

    bool edited = false;
    EntityList editKeys;
    // Edit surfaces take precedence: once they have been worked on, the geometry branch below is
    // skipped even when that input is set.
    if (ReadEditSurfaces(editKeys)) {
        EditTessellations(editKeys, GetIntParameter(P::TessellationEditType), map, unit);
        edited = true;
    }

    CEntityKey geometryKey = kNoEntity;
    TryGetEntityKeyParameter(P::Geometry, geometryKey);
    if (!edited && geometryKey != kNoEntity) {
        const std::int32_t kind = database.GetEntityStore().GetEntityType(geometryKey);
        // The output that holds the members depends on the kind of the input plan: a stock model
        // plan is read from P::Tessellations, a plan that detects top entities from P::Surfaces
        // and other kinds from P::Geometry.
        const EntityList geometry =
            ReadOutputMembers(geometryKey, kind == kTypeStockModelPlan          ? P::Tessellations
                                           : kind == kTypeDetectTopEntitiesPlan ? P::Surfaces
                                                                                : P::Geometry);
        if (geometry.IsEmpty())
            return true;
        IntList indices;
        GetIntListParameter(P::SurfaceIndices, indices);
        CEntityKey surfacesKey = kNoEntity;
        TryGetEntityKeyParameter(P::Surfaces, surfacesKey);
        // Redoing a part needs the flag, an earlier plan to take the rest from and a list of what
        // to redo. An empty list therefore means that everything is tessellated, not that nothing
        // is.
        bool redo = GetBoolParameter(P::RedoTriangulation) && surfacesKey != kNoEntity &&
                    !indices.IsEmpty();
        EntityList previous;
        if (redo) {
            previous = ReadOutputMembers(surfacesKey, P::Tessellations);
            // Earlier results are matched to surfaces by position alone, so the lists must be
            // equally long. With 10 surfaces now and 9 results before, a position could stand for
            // another surface; the run then logs an error and tessellates all 10.
            if (previous.Size() != geometry.Size()) {
                CString text;
                LoadMessageText(text, kMsgUnableToRedoTessellation);
                CLogFilePtr(kLogError, &database).AppendString(text);
                redo = false;
            }
        }
        TessellateCollection(geometry, redo, indices, previous, map, unit);
        const bool suppress = GetBoolParameter(P::SuppressDialogs);
        // The flags were raised while the surfaces were worked on, so this has to follow
        // TessellateCollection. Each flag gives one message for the run, however many surfaces
        // raised it.
        for (const auto& [flag, id] :
             {std::pair{SurfacesOutOfBounds, kMsgSurfacesOutOfBounds},
              std::pair{TrimCurvesOutsideSurface, kMsgTrimCurvesOutsideSurface}}) {
            if (!flag)
                continue;
            CString text;
            LoadMessageText(text, id);
            if (suppress)
                CLogFilePtr(kLogWarning, &database).AppendString(text);
            else
                ShowWarning(text);
        }
    }

    EntityList datumPoints;
    CreateDatumPoints(datumPoints);
    if (!datumPoints.IsEmpty())
        GetPlan().AddKeysToOutputCollection(P::DatumPoints, datumPoints);

    // The output collection is asked rather than m_unoffset, because FlushResults has emptied that
    // list by now.
    const CEntityKey unoffset = GetPlan().FindOutputKey(P::UnoffsetSurfaces);
    if (unoffset != kNoEntity) {
        bool any = false;
        {
            CEntityHolderR<CEntityCollection> collection(&database, unoffset);
            any = !collection->GetMembers().IsEmpty();
        }
        if (any) {
            CString text;
            if (analyse) {
                LoadMessageText(text, kMsgSurfacesNotOffset);
                CLogFilePtr(kLogWarning, &database).AppendString(text);
            } else {
                LoadMessageText(text, kMsgUnoffsetSurfacesFolder);
                ShowWarning(text);
            }
        }
    }
    // A tessellation missing a surface must not pass for a whole one: the
    // machining that reads it would cut through what is missing.
    if (m_skippedEntities > 0) {
        CString text;
        LoadMessageText(text, kMsgTessellationEntitiesSkipped, m_skippedEntities);
        CLogFilePtr(kLogError, &database).AppendString(text);
    }
    // Only lost surfaces make the run fail. A raw mesh or another entity that raised an exception
    // is counted in m_skippedEntities and logged above, but leaves the return value true.
    return SkippedSurfaces == 0;
}

// The results are dropped, so the method has an effect only through the reads themselves. Evaluate
// reads several of these settings again later, SuppressDialogs only after the surfaces have been
// tessellated.
void EvaSurfaceTessellationPlan::ReadRunSettings()
{
    CEntityKey key = kNoEntity;
    TryGetEntityKeyParameter(P::EditSurfacesInput, key);
    TryGetEntityKeyParameter(P::Surfaces, key);
    IntList indices;
    GetIntListParameter(P::SurfaceIndices, indices);
    GetBoolParameter(P::RedoTriangulation);
    GetBoolParameter(P::SuppressDialogs);
}

std::int32_t EvaSurfaceTessellationPlan::CategoryOfType(std::int32_t type)
{
    // The registrations are fixed; a run meets few types, mostly one after another.
    if (type != m_lastType) {
        m_lastCategory = CDatabaseFactory::Instance().GetCategory(type);
        m_lastType = type;
    }
    return m_lastCategory;
}

// Files one result by its outcome. A surface that should have been offset but was not goes to the
// unoffset list instead of the tessellations; a surface of a bad type is listed as broken in
// addition to either of them. A null key is dropped here, so callers may pass on whatever they
// got.
void EvaSurfaceTessellationPlan::AddResult(CEntityKey key, bool offsetFailed, bool offsetting)
{
    if (key == kNoEntity)
        return;
    const SKnownTessellation* known = FindKnown(key);
    // A key the run knows nothing about gets an empty optional rather than no entry, because keys
    // and boxes are paired by position.
    const std::optional<FloatBox> box =
        known ? std::optional<FloatBox>(known->box) : std::optional<FloatBox>();
    SResults& results = offsetting && offsetFailed ? m_unoffset : m_tessellations;
    results.keys.Add(key);
    results.boxes.push_back(box);
    const std::int32_t type =
        known ? known->typeNumber : Database().GetEntityStore().GetEntityType(key);
    if (type == kTypeTessBadTrimmedSurface || type == kTypeBadTriangulatedSurface) {
        m_broken.keys.Add(key);
        m_broken.boxes.push_back(box);
    }
}

// Writes the three result lists to their outputs and then empties them, so a later call cannot add
// the same keys twice. A list without keys leaves its collection unopened.
void EvaSurfaceTessellationPlan::FlushResults()
{
    CPlanBase& plan = GetPlan();
    for (const auto& [id, results] :
         {std::pair<std::int32_t, SResults*>{P::Tessellations, &m_tessellations},
          {P::BrokenSurfaces, &m_broken},
          {P::UnoffsetSurfaces, &m_unoffset}}) {
        if (!results->keys.IsEmpty()) {
            // The boxes read while collecting or making them are not read again.
            CEntityHolderW<CEntityCollection> collection;
            collection.Attach(&Database(), plan.FindOutputKey(id));
            // Only a CTessCollection takes boxes along with the keys; another collection class
            // gets the keys alone.
            if (auto* tess = dynamic_cast<CTessCollection*>(collection.Get()))
                tess->AddKeysWithBoxes(results->keys, results->boxes);
            else
                collection->AddKeys(results->keys);
        }
        results->keys.Clear();
        results->boxes.clear();
    }
}

void EvaSurfaceTessellationPlan::TessellateCollection(const EntityList& geometry, bool redo,
                                                      const IntList& indices,
                                                      const EntityList& previous,
                                                      TessellationReuseMap& map, LiveWorkUnit& unit)
{
    const bool offsetting = GetBoolParameter(P::NewTessellationEditOffsetSurfaces);
    const std::vector<CEntityKey>& keys = geometry.Elements();
    const std::size_t n = keys.size();
    m_tessellations.boxes.reserve(m_tessellations.boxes.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        // This is the share of the work done once member i is finished: with four members the
        // second gives 0.5. The child unit is bounded by it, and SetProgress moves the parent
        // there even when the member was null or carried over.
        const float end = static_cast<float>(i + 1) / static_cast<float>(n);
        if (keys[i] != kNoEntity) {
            bool offsetFailed = false;
            CEntityKey result = kNoEntity;
            // In a partial redo only the positions in the list are tessellated; the others keep
            // the result of the earlier run.
            if (!redo || IndexListHas(indices, static_cast<int>(i))) {
                LiveWorkUnit child(unit, end);
                result = TessellateEntity(keys[i], m_workPlaneKey, false, map, child, offsetFailed);
                child.Complete();
            } else {
                // The index is in range because Evaluate keeps redo set only when both lists have
                // the same size. A null key from the earlier run is ignored by AddResult.
                result = previous.Elements()[i];
            }
            AddResult(result, offsetFailed, offsetting);
        }
        unit.SetProgress(end);
    }
    FlushResults();
}

// Makes each member anew from the source it remembers, so the edit starts from the geometry and
// not from the facets already there. The old entity is only read, for its source, its work plane
// and its orientation.
void EvaSurfaceTessellationPlan::EditTessellations(const EntityList& keys, std::int32_t editType,
                                                   TessellationReuseMap& map, LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const bool offsetting = GetBoolParameter(P::NewTessellationEditOffsetSurfaces);
    const bool reverseAsked = GetBoolParameter(P::NewTessellationReverseOrientation);
    const std::vector<CEntityKey>& members = keys.Elements();
    const std::size_t n = members.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float end = static_cast<float>(i + 1) / static_cast<float>(n);
        bool offsetFailed = false;
        CEntityKey result = kNoEntity;
        if (database.GetEntityStore().GetEntityType(members[i]) == kTypeTessRawSurface) {
            // A raw surface is passed through as it is, with offsetFailed still false, so it
            // always lands among the tessellations.
            result = members[i];
        } else {
            CEntityKey source = kNoEntity, plane = kNoEntity;
            bool reverse = reverseAsked;
            {
                CEntityHolderR<CTriangulatedSurface> surface(&database, members[i]);
                source = surface->sourceKey;
                // The member's own plane wins over the plan's, so that an edited surface stays
                // where it was.
                plane = surface->workPlaneKey != kNoEntity ? surface->workPlaneKey : m_workPlaneKey;
                // The request is relative to how the surface stands now. A surface already
                // reversed comes back to its normal sense when reversing is asked for, and stays
                // reversed when it is not; without this second case an unrelated edit would turn
                // it over.
                if (surface->reversedOrientation)
                    reverse = !reverse;
            }
            if (editType == 1 && source != kNoEntity) {
                CEntityHolderR<CGeometryBase> geometry(&database, source);
                source = *geometry->GetKeyAddress();
            }
            // With another edit type, such as 2, the result stays null and AddResult drops it, so
            // the member does not appear in the output.
            if (editType == 0 || editType == 1 || editType == 3) {
                LiveWorkUnit child(unit, end);
                result = TessellateEntity(source, plane, reverse, map, child, offsetFailed);
                child.Complete();
            }
        }
        AddResult(result, offsetFailed, offsetting);
        unit.SetProgress(end);
    }
    FlushResults();
}

// Chooses the way to tessellate one entity by its category and returns the null key when nothing
// was made. Source location exceptions end here as a log entry and a count, so one bad entity
// costs only itself and the loops of the callers carry on; other exceptions pass through.
CEntityKey EvaSurfaceTessellationPlan::TessellateEntity(CEntityKey sourceKey,
                                                        CEntityKey workPlaneKey, bool reverse,
                                                        TessellationReuseMap& map,
                                                        LiveWorkUnit& unit, bool& offsetFailed)
{
    offsetFailed = false;
    CEntityDatabase& database = Database();
    // Only surfaces become triangulated surfaces: a source with one to reuse
    // is a surface, whose own record need not be looked at. A lookup that
    // fails fails again below, where it is reported.
    try {
        const CEntityKey reused =
            FindReusableTessellation(sourceKey, workPlaneKey, kTypeTriangulatedSurface, map);
        if (reused != kNoEntity)
            return reused;
    } catch (const CExceptionSourceLocation&) {
    }
    const std::int32_t category =
        CategoryOfType(database.GetEntityStore().GetEntityType(sourceKey));
    const bool surface = category == kCategoryUntrimmed || category == kCategoryTrimmed;
    try {
        if (surface) {
            // RunTriangulator raises this flag for the surface at hand, while Evaluate reads it
            // for the whole run. It is therefore cleared before the call and merged with its old
            // value after it. Left standing, it would count good surfaces too: with only surfaces
            // 1 and 3 of four out of bounds, SkippedSurfaces would reach 4 instead of 2.
            const bool outOfBounds = SurfacesOutOfBounds;
            SurfacesOutOfBounds = false;
            const CEntityKey key =
                TriangulateSurface(sourceKey, workPlaneKey, reverse, map, unit, offsetFailed);
            if (SurfacesOutOfBounds)
                ++SkippedSurfaces;
            SurfacesOutOfBounds = SurfacesOutOfBounds || outOfBounds;
            return key;
        }
        if (category == kCategoryRawMesh)
            return PlaceRawSurface(sourceKey, workPlaneKey, map);
        if (category == kCategoryOther) {
            // The other two ways enter their results in the map themselves; CopyAsRawSurface is
            // not given the map, so its result is entered here.
            const CEntityKey key = CopyAsRawSurface(sourceKey, workPlaneKey);
            map[sourceKey].push_back(key);
            return key;
        }
    } catch (const CExceptionSourceLocation&) {
        CString name;
        // Reading the name can raise for the same entity that has just failed. The message then
        // goes out with an empty name instead of the exception ending the run.
        try {
            name = DisplayName(sourceKey);
        } catch (const CExceptionSourceLocation&) {
        }
        CString text;
        LoadMessageText(text, kMsgTessellateInvalidEntity, name.c_str());
        CLogFilePtr(kLogWarning, &database).AppendString(text);
        // The first counter feeds the error that Evaluate logs at the end; the second, for
        // surfaces only, makes Evaluate return false.
        ++m_skippedEntities;
        if (surface)
            ++SkippedSurfaces;
    }
    // Reached after a failure that has been logged, and without any message for a category that
    // has no branch above.
    return kNoEntity;
}

// Without a work plane the mesh is already where it belongs and its own key is returned, so the
// output then lists the source entity itself. Otherwise a moved copy is made and entered in the
// map, where the lookup can find it for the same mesh and plane; a mesh listed twice need not be
// copied twice.
CEntityKey EvaSurfaceTessellationPlan::PlaceRawSurface(CEntityKey meshKey, CEntityKey workPlaneKey,
                                                       TessellationReuseMap& map)
{
    if (workPlaneKey == kNoEntity)
        return meshKey;
    const CEntityKey found =
        FindReusableTessellation(meshKey, workPlaneKey, kTypeTessRawSurface, map);
    if (found != kNoEntity)
        return found;
    CEntityDatabase& database = Database();
    CEntityKey key = kNoEntity;
    {
        CEntityHolderR<CTessRawSurface> source(&database, meshKey);
        CEntityHolderW<CTessRawSurface> placed(&database, kTypeTessRawSurface, key);
        placed->TransformFrom(*source, workPlaneKey, workPlaneKey, 0, 0, kIdentity, kIdentity);
        // The copy records its source mesh and plane, the same pair the lookup above is made with.
        placed->sourceKey = meshKey;
        placed->workPlaneKey = workPlaneKey;
    }
    database.GetEntityStore().CommitEntity(key);
    map[meshKey].push_back(key);
    return key;
}

// Collects the facets of an entity, moves their vertices into the work plane, packs the triangles
// into strips and writes them as a raw surface. A type outside kFacetedTypes raises before
// anything is created, and TessellateEntity then counts the entity as skipped.
CEntityKey EvaSurfaceTessellationPlan::CopyAsRawSurface(CEntityKey entityKey,
                                                        CEntityKey workPlaneKey)
{
    CEntityDatabase& database = Database();
    SFacetCollector facets;
    const std::int32_t type = database.GetEntityStore().GetEntityType(entityKey);
    if (std::find(std::begin(kFacetedTypes), std::end(kFacetedTypes), type) ==
        std::end(kFacetedTypes))
        ThrowSourceLocationException(kMsgUnspecifiedException);
    if (type != kTypeTessSurfaceCollection) {
        CEntityKey key = entityKey;
        Quaternion orientation = kIdentity;
        // No evaluator is not an error here: the collector stays empty and a mesh without facets
        // is written. An evaluator that is not an EvaTessBase has no triangles to visit and
        // raises.
        const std::unique_ptr<EvaBase> evaluator = CreateEvaluator(database, key, orientation, 0);
        if (evaluator) {
            auto* area = dynamic_cast<EvaTessBase*>(evaluator.get());
            if (!area)
                ThrowSourceLocationException(kMsgUnspecifiedException);
            VisitTessAreaTriangles(facets, area);
        }
    }
    // Without a plane the vertices are moved out of the collector, which may be used only for its
    // triangles from here on. Their indices stay right either way, because the mapping is of the
    // same points in the same order.
    std::vector<Cxyz<float>> vertices;
    if (workPlaneKey != kNoEntity)
        MapVerticesThroughWorkPlane(&database, workPlaneKey, facets.vertices.data(),
                                    facets.vertices.size(), vertices);
    else
        vertices = std::move(facets.vertices);
    FacetGroup group;
    {
        // The builder writes into the group's index words, so it is confined to this scope and
        // gone before SetMesh reads them.
        StripBuilder strips(group.indexWords, false);
        for (const auto& t : facets.triangles)
            strips.AddTriangleAnyRotation(t[0], t[1], t[2]);
    }
    CEntityKey key = kNoEntity;
    {
        CEntityHolderW<CTessRawSurface> mesh(&database, kTypeTessRawSurface, key);
        mesh->SetMesh(vertices, group);
        // The extents are derived from the mesh, so this must follow SetMesh.
        mesh->RecomputeExtents();
        CopyEntityAttributes(&database, entityKey, *mesh.Get());
        mesh->sourceKey = entityKey;
        mesh->workPlaneKey = workPlaneKey;
    }
    database.GetEntityStore().CommitEntity(key);
    return key;
}

// Puts the reuse lookup and the entry in the map around RunTriangulator. A null key is not
// entered, so a surface that failed or was left out is tried again if it is asked for once more.
CEntityKey EvaSurfaceTessellationPlan::TriangulateSurface(CEntityKey sourceKey,
                                                          CEntityKey workPlaneKey, bool reverse,
                                                          TessellationReuseMap& map,
                                                          LiveWorkUnit& unit, bool& offsetFailed)
{
    const CEntityKey found =
        FindReusableTessellation(sourceKey, workPlaneKey, kTypeTriangulatedSurface, map);
    if (found != kNoEntity)
        return found;
    const CEntityKey key =
        RunTriangulator(sourceKey, workPlaneKey, reverse, map, false, unit, offsetFailed);
    if (key != kNoEntity)
        map[sourceKey].push_back(key);
    return key;
}

// Looks for a full surface among all those in the database, not just in this run's map, and
// accepts one whose source and work plane are the same and whose plan has the same settings. Only
// when none fits is a new one made, with the normal orientation.
CEntityKey EvaSurfaceTessellationPlan::TriangulateSurfaceFull(CEntityKey sourceKey,
                                                              CEntityKey workPlaneKey,
                                                              TessellationReuseMap& map,
                                                              LiveWorkUnit& unit)
{
    CEntityDatabase& database = Database();
    const EntityList made = database.GetEntityStore().GetKeysOfType(kTypeFullTriangulatedSurface);
    for (const CEntityKey key : made.Elements()) {
        CEntityKey maker = kNoEntity;
        {
            CEntityHolderR<CFullTriangulatedSurface> full(&database, key);
            // The two keys are compared first because they are cheap; comparing settings further
            // down needs an evaluator for the other plan, so it is left to the few that pass.
            if (full->sourceKey != sourceKey || full->workPlaneKey != workPlaneKey)
                continue;
            maker = full->planKey;
        }
        // The plan that made it may be gone, or another kind by now.
        if (maker == kNoEntity ||
            database.GetEntityStore().GetEntityType(maker) != kTypeSurfaceTessellationPlan)
            continue;
        const std::unique_ptr<EvaPlan> other = EvaPlan::EvaPlanInteractive(database, maker);
        if (HasSameTessellationSettings(*other))
            return key;
    }
    bool offsetFailed = false;
    const CEntityKey key =
        RunTriangulator(sourceKey, workPlaneKey, false, map, true, unit, offsetFailed);
    if (key != kNoEntity)
        map[sourceKey].push_back(key);
    return key;
}

// Sets up the evaluator and the settings for one surface, triangulates it, and has the result
// written. The steps after Triangulate depend on each other: the offset changes the mesh, the
// analysis measures it as offset, a trimmed surface's mesh is then moved to its output, and only
// then are the vertices copied into the entity. Returns the null key when there is nothing to
// write; settings that do not pass the check raise instead.
CEntityKey EvaSurfaceTessellationPlan::RunTriangulator(CEntityKey sourceKey,
                                                       CEntityKey workPlaneKey, bool reverse,
                                                       TessellationReuseMap& map, bool full,
                                                       LiveWorkUnit& unit, bool& offsetFailed)
{
    offsetFailed = false;
    CString label;
    // A label that does not match is no failure: no flag is raised, so the surface is left out
    // without being counted as skipped.
    if (!MatchesSurfaceLabel(sourceKey, label))
        return kNoEntity;
    CEntityDatabase& database = Database();
    const bool trimmed = CategoryOf(database, sourceKey) == kCategoryTrimmed;
    Triangulator triangulator;
    {
        CEntityKey key = sourceKey;
        CEntityKey plane = workPlaneKey;
        CEntityKey noPlacement = kNoEntity;
        CEvaluatorHolder noSurface;
        const std::int32_t preference = trimmed ? GetIntParameter(P::TrimmingPreference) : -1;
        std::unique_ptr<EvaBase> evaluator = CreateGeometryEvaluator(
            database, key, plane, 0, false, noSurface, preference, noPlacement);
        if (trimmed) {
            triangulator.TrimmedSurface.Assign(std::move(evaluator));
            // A trimmed surface without a base surface has nothing to put a grid on. Raising the
            // flag makes TessellateEntity count it as skipped, like one out of bounds.
            if (!triangulator.TrimmedSurface->surface) {
                SurfacesOutOfBounds = true;
                unit.SetProgress(1.0f);
                return kNoEntity;
            }
            triangulator.Surface.Assign(triangulator.TrimmedSurface->surface);
        } else {
            triangulator.Surface.Assign(std::move(evaluator));
        }
    }
    TessellateRuledSurfaceRails(*triangulator.Surface.Get(), workPlaneKey, map);
    triangulator.Surface->BuildParameterWindows();

    const std::int32_t value = GetIntParameter(P::NewTessellationValue);
    // A trimmed surface need not be meshed with its trimming; this decides. The flag sets the grid
    // line limit below and, for a full surface, which facet groups are filled.
    const bool useTrimming = UsesPSInfo(trimmed, value);
    TriangulatorSettings& s = triangulator.Settings;
    SGridCellAdjustment& cells = s.GridCellAdjustment;
    cells.NewTessellationMaxSplitsForAspectRatio =
        GetIntParameter(P::NewTessellationMaxSplitsForAspectRatio);
    cells.NewTessellationMaxSplitsForCellSize =
        GetIntParameter(P::NewTessellationMaxSplitsForCellSize);
    cells.NewTessellationMinLengthForAspectCheck =
        GetRealParameter(P::NewTessellationMinLengthForAspectCheck);
    cells.NewTessellationMaxCellAspectRatio =
        GetRealParameter(P::NewTessellationMaxCellAspectRatio);
    cells.NewTessellationMaxCellSize = GetRealParameter(P::NewTessellationMaxCellSize);
    cells.NewTessellationAdjustGridCellSizes =
        GetBoolParameter(P::NewTessellationAdjustGridCellSizes);
    s.TolAdjustThresholds.NewTessellationTolAdjustAngleThreshold =
        GetRealParameter(P::NewTessellationTolAdjustAngleThreshold);
    s.TolAdjustThresholds.NewTessellationTolAdjustAreaThreshold =
        GetRealParameter(P::NewTessellationTolAdjustAreaThreshold);
    // The limit follows useTrimming and not trimmed, so a trimmed surface meshed without its
    // trimming gets the untrimmed limit.
    s.MaxNumberGridLines =
        GetIntParameter(useTrimming ? P::NewTessellationMaxNumberGridLinesTrimmed
                                    : P::NewTessellationMaxNumberGridLinesUntrimmed);
    s.NewTessellationMaximumValidCoordinate =
        GetRealParameter(P::NewTessellationMaximumValidCoordinate);
    s.NewTessellationEditTrimSurfaces = GetBoolParameter(P::NewTessellationEditTrimSurfaces);
    GetIntListParameter(P::NewTessellationEditTrimBoundaryList,
                        s.NewTessellationEditTrimBoundaryList);
    // One parameter feeds both curve tolerances, so boundary curves cannot be given a finer one of
    // their own.
    s.CurveTolerance = GetRealParameter(P::CurveTolerance);
    s.BoundaryCurveTolerance = GetRealParameter(P::CurveTolerance);
    s.Tolerance = GetRealParameter(P::Tolerance);
    triangulator.Database = &database;
    triangulator.Name = label;
    triangulator.UsePSInfo = useTrimming;
    triangulator.Unit = &unit;
    // The check looks at the finished settings, so a new setting has to be filled in above it.
    // When it fails the exception keeps Triangulate from running at all.
    if (!s.Check(label, &database)) {
        ThrowSourceLocationException(kMsgTessellationBadTolerance);
    }
    triangulator.Triangulate();

    // Out of bounds the meshes are dropped: the surface is left out and
    // reported, never written as an empty one.
    if (triangulator.Failed) {
        SurfacesOutOfBounds = true;
        unit.SetProgress(1.0f);
        return kNoEntity;
    }
    // The mesh is still used in this case; the flag only leads to a warning at the end of the run.
    if (triangulator.AreaUnbounded)
        TrimCurvesOutsideSurface = true;

    if (GetBoolParameter(P::NewTessellationEditOffsetSurfaces)) {
        const bool useHelp = GetBoolParameter(P::NewTessellationEditSurfaceOffsetUseHelpDir);
        Cxyz<double> help{GetRealParameter(P::NewTessellationOffsetHelpX),
                          GetRealParameter(P::NewTessellationOffsetHelpY),
                          GetRealParameter(P::NewTessellationOffsetHelpZ)};
        // The help direction is brought to unit length: (0, 3, 4) has length 5 and becomes (0,
        // 0.6, 0.8). A zero vector is passed on as it is, since dividing by its length would give
        // no numbers.
        const double length = std::sqrt(help.x * help.x + help.y * help.y + help.z * help.z);
        if (length > 0)
            help = {help.x / length, help.y / length, help.z / length};
        // A failed offset does not stop the surface. It is still written, and AddResult files it
        // with the unoffset surfaces so that Evaluate can warn about it.
        offsetFailed = !triangulator.OffsetResult(
            useHelp, help, GetRealParameter(P::NewTessellationEditSurfaceOffset));
    }

    const bool analyse = GetBoolParameter(P::NewTessellationAnalyse);
    // A value of -1 stands for "not measured". It remains in both when the mesh is not approximate
    // and nobody asked for an analysis, which keeps that case apart from a measured 0.
    double deviation = -1;
    std::int32_t count = -1;
    if (triangulator.NoFacets) {
        deviation = 0;
        count = 0;
    } else if (analyse || full || (triangulator.Approximate && !(triangulator.KeptTolerance > 0))) {
        // Besides an explicit request and a full surface, this is reached by an approximate mesh
        // without a positive kept tolerance, for which measuring is the only way to learn the
        // deviation. With a kept tolerance of 0.05 and no request, the next branch stores 0.05 and
        // leaves the count at -1.
        const PSMesh::SAnalysis analysis = triangulator.AnalyseResult();
        deviation = analysis.deviation;
        count = static_cast<std::int32_t>(analysis.beyond);
    } else if (triangulator.Approximate) {
        // Refined evenly at a coarser tolerance, the grid keeps that one: the
        // analysis would only measure it again, at the cost of the mesh.
        deviation = triangulator.KeptTolerance;
    }
    // An untrimmed mesh is left alone, because its evaluator is the outermost one and was given
    // the work plane itself.
    if (trimmed)
        MapToTrimmedSurfaceOutput(triangulator);
    CEntityKey key = kNoEntity;
    {
        LiveWorkUnit child(unit, 1.0f);
        key = BuildTriangulatedSurface(triangulator, full, useTrimming, deviation, count, sourceKey,
                                       workPlaneKey, reverse);
        child.Complete();
    }
    unit.SetProgress(1.0f);
    return key;
}

namespace {
// A mesh triangle's vertex indices, turned over when the surface is written
// reversed.
std::array<std::uint32_t, 3> Corners(const PSTriangle& t, bool flip)
{
    const auto a = static_cast<std::uint32_t>(t.Vertices[0]);
    const auto b = static_cast<std::uint32_t>(t.Vertices[1]);
    const auto c = static_cast<std::uint32_t>(t.Vertices[2]);
    // Exchanging the last two corners reverses the winding and keeps the first corner: 4, 7, 9
    // becomes 4, 9, 7.
    if (flip)
        return {a, c, b};
    return {a, b, c};
}

// Facets of one class (or of every class) of the mesh as one group.
// Either winding lets a strip run on through triangles whose sense the
// triangulator left open, as in the unlabelled class and the untrimmed grid.
FacetGroup StripsOf(const PSMesh& mesh, std::int32_t inside, bool anyClass, bool flip,
                    bool eitherWinding)
{
    FacetGroup group;
    // The box starts as an empty range and is not widened here, as the strips hold only indices;
    // whoever needs it must compute it from the vertices.
    group.box = EmptyFloatRange();
    StripBuilder strips(group.indexWords, eitherWinding);
    for (const PSTriangle& t : mesh.Triangles) {
        // With anyClass set the class is not looked at, which is why the call for the untrimmed
        // grid can pass 0 for it.
        if (!anyClass && t.Inside != inside)
            continue;
        const auto [a, b, c] = Corners(t, flip);
        strips.AddTriangleAnyRotation(a, b, c);
    }
    // The builder writes into the group being returned, so its last strip has to be written out
    // before the return.
    strips.Flush();
    return group;
}

// Copies every vertex in mesh order, even those that no kept triangle uses, because the strips
// refer to vertices by their position in the mesh. Leaving some out would shift all later indices.
void CopyVertices(const PSMesh& mesh, CTriangulatedSurface& surface)
{
    surface.vertices.reserve(mesh.Vertices.size());
    for (const PSVertex& v : mesh.Vertices)
        surface.vertices.push_back(
            {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)});
}

// The parameter-space form: what the parameter space plan and its displays
// read besides the 3D facets.
void FillFullSurface(const Triangulator& triangulator, bool useTrimming, bool flip,
                     CFullTriangulatedSurface& surface)
{
    const PSMesh& mesh = triangulator.ResultMesh();
    surface.uRange = {mesh.Box.UMin, mesh.Box.UMax};
    surface.vRange = {mesh.Box.VMin, mesh.Box.VMax};
    // BuildTriangulatedSurface must have set tessellationPlanKey before this.
    // TriangulateSurfaceFull later follows planKey to the plan whose settings it compares.
    surface.planKey = surface.tessellationPlanKey;
    if (useTrimming) {
        triangulator.BuildBoundaryGrids(surface.trimCurveGrids);
        surface.facetGroups.push_back(StripsOf(mesh, kInsideTrimmed, false, flip, false));
        surface.class2FacetGroups.push_back(StripsOf(mesh, kOutsideTrimmed, false, flip, false));
        surface.class0FacetGroups.push_back(StripsOf(mesh, kInsideUnlabelled, false, flip, true));
        surface.untrimmedFacetGroups.push_back(
            StripsOf(triangulator.GridMesh, 0, true, flip, true));
    } else {
        // Each list gets one empty group, so that the calls of front() below are valid whichever
        // branch was taken.
        for (std::vector<FacetGroup>* groups :
             {&surface.facetGroups, &surface.class2FacetGroups, &surface.class0FacetGroups,
              &surface.untrimmedFacetGroups}) {
            FacetGroup empty;
            empty.box = EmptyFloatRange();
            groups->push_back(std::move(empty));
        }
    }
    surface.hasClass2Facets = !surface.class2FacetGroups.front().indexWords.empty();
    CopyVertices(mesh, surface);
    // The parameters are added in the same order as the vertices, so one index serves for both the
    // point and its place in parameter space.
    surface.vertexParameters.reserve(mesh.Vertices.size());
    for (const PSVertex& v : mesh.Vertices)
        surface.vertexParameters.emplace_back(v.U, v.V);
    // The boxes are computed from the surface's vertices, so this must follow CopyVertices.
    for (std::vector<FacetGroup>* groups :
         {&surface.class2FacetGroups, &surface.class0FacetGroups, &surface.untrimmedFacetGroups})
        ComputeFacetGroupBoxes(*groups, surface.vertices.data(), surface.vertices.size());
    // An empty trimmed group is removed, so facetGroups ends with one group that has indices or
    // with none. The other three lists keep their single group even when it is empty.
    if (surface.facetGroups.front().indexWords.empty())
        surface.facetGroups.erase(surface.facetGroups.begin());
}
}  // namespace

// Writes the finished mesh as a new entity, commits it and returns its key. The entity type, the
// winding and the set of facets are settled here; the deviation and the count are stored as they
// were passed, including -1.
CEntityKey EvaSurfaceTessellationPlan::BuildTriangulatedSurface(
    Triangulator& triangulator, bool full, bool useTrimming, double deviation, std::int32_t count,
    CEntityKey sourceKey, CEntityKey workPlaneKey, bool reverse)
{
    CEntityDatabase& database = Database();
    bool reversedSource = false;
    {
        CEntityHolderR<CEntityBase> source(&database, sourceKey);
        if (auto* geometry = dynamic_cast<CGeometryBase*>(source.Get()))
            reversedSource = geometry->IsReversed();
    }
    // A reversed source and a request to reverse cancel each other: both or neither leave the
    // winding alone, and just one of them turns it over.
    const bool flip = reversedSource != reverse;
    const bool bad = triangulator.Abandoned;
    CEntityKey key = kNoEntity;
    {
        // A full surface keeps its type even when the triangulator gave up; only an ordinary one
        // is marked as bad, and by that type AddResult lists it as broken.
        const std::int32_t type = full  ? kTypeFullTriangulatedSurface
                                  : bad ? kTypeBadTriangulatedSurface
                                        : kTypeTriangulatedSurface;
        CEntityHolderW<CTriangulatedSurface> surface(&database, type, key);
        surface->tessellationPlanKey = PlanKey();
        if (full) {
            auto* fullSurface = dynamic_cast<CFullTriangulatedSurface*>(surface.Get());
            if (!fullSurface)
                ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
            FillFullSurface(triangulator, useTrimming, flip, *fullSurface);
        } else if (!triangulator.NoFacets) {
            // Only triangles labelled as inside the trimming are written; the unlabelled and
            // outside ones are kept in the full form alone. Without facets the surface is written
            // with no vertices and no group.
            const PSMesh& mesh = triangulator.ResultMesh();
            CopyVertices(mesh, *surface.Get());
            surface->facetGroups.push_back(StripsOf(mesh, kInsideTrimmed, false, flip, false));
        }
        // This needs the geometry filled in above and must come before RememberMade, which is
        // handed the box.
        surface->UpdateBounds();
        surface->measuredDeviation = deviation;
        surface->samplesOutOfTolerance = count;
        // Only the request is stored, not the flip that resulted, because the source's own sense
        // is read again at every run. EditTessellations compares a new request with this value.
        surface->reversedOrientation = reverse;
        CopyEntityAttributes(&database, sourceKey, *surface.Get());
        surface->sourceKey = sourceKey;
        surface->workPlaneKey = workPlaneKey;
        // Lets AddResult find the type and box of the new surface without opening the entity
        // again.
        RememberMade(key, {surface->GetTypeNumber(), workPlaneKey, surface->box});
    }
    // The write holder has ended with the scope above, so the record is complete and released when
    // it is committed.
    database.GetEntityStore().CommitEntity(key);
    return key;
}
