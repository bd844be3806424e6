#include "IGES/IGESSubfigures.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>

#include "Core/EntityTypeNumbers.h"
#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/MemoryArchive.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGES/IGESTransformationIndex.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Templates/EntityHolder.h"

namespace {
// The types an instance copies; every other is reported and left out. The
// B-rep entities and the swept surfaces come with the entities they are
// made of.
constexpr std::int32_t kClonedTypes[] = {
    // curves and points
    kTypeIGESCircularArc, kTypeIGESCompositeCurve, kTypeIGESConicArc, kTypeIGESCopiousData,
    kTypeIGESLine, kTypeIGESParametricSplineCurve, kTypeIGESPoint, kTypeIGESRationalBSplineCurve,
    kTypeIGESOffsetCurve, kTypeIGESBoundary, kTypeIGESCurveonaParametricSurface,
    // surfaces
    kTypeIGESPlane, kTypeIGESParametricSplineSurface, kTypeIGESRuledSurface,
    kTypeIGESSurfaceofRevolution, kTypeIGESTabulatedCylinder, kTypeIGESRationalBSplineSurface,
    kTypeIGESOffsetSurface, kTypeIGESBoundedSurface, kTypeIGESTrimmedParametricSurface,
    // placements
    kTypeIGESTransformationMatrix,
    // B-rep entities
    kTypeIGESManifoldSolidBRepObject, kTypeIGESVertexList, kTypeIGESEdgeList, kTypeIGESLoop,
    kTypeIGESFace, kTypeIGESShell};

// Of those, the types whose entities refer to no other: copied alone, with
// nothing to look up.
constexpr std::int32_t kLeafTypes[] = {
    // curves and points
    kTypeIGESCircularArc, kTypeIGESConicArc, kTypeIGESCopiousData, kTypeIGESLine,
    kTypeIGESParametricSplineCurve, kTypeIGESPoint, kTypeIGESRationalBSplineCurve,
    // surfaces
    kTypeIGESParametricSplineSurface, kTypeIGESRationalBSplineSurface,
    // placements
    kTypeIGESTransformationMatrix};

bool IsLeafType(std::int32_t type)
{
    return std::find(std::begin(kLeafTypes), std::end(kLeafTypes), type) != std::end(kLeafTypes);
}

bool IsClonedType(std::int32_t type)
{
    return std::find(std::begin(kClonedTypes), std::end(kClonedTypes), type) !=
           std::end(kClonedTypes);
}

// The keys of an entity that lie in a surface's parameter space: they do not
// move with a placement, so the copies share them.
void ParameterSpaceKeys(const IGESBase& entity, std::vector<CEntityKey>& keys)
{
    if (const auto* curve = dynamic_cast<const IGESCurveonaParametricSurface*>(&entity))
        keys.push_back(curve->parameterCurveKey);
    if (const auto* loop = dynamic_cast<const IGESLoop*>(&entity))
        for (const std::vector<CEntityKey>& list : loop->PCurveKeys)
            keys.insert(keys.end(), list.begin(), list.end());
    if (const auto* boundary = dynamic_cast<const IGESBoundary*>(&entity)) {
        for (const std::vector<CEntityKey>& list : boundary->CurvePCurveKeys)
            keys.insert(keys.end(), list.begin(), list.end());
        keys.insert(keys.end(), boundary->CurvePCurveComposites.begin(),
                    boundary->CurvePCurveComposites.end());
    }
}

// The types whose evaluators map what their constituents give through
// their own matrix: a placed copy of one keeps its constituents as they
// are, or the placement would be applied once for each level.
constexpr std::int32_t kComposingTypes[] = {
    kTypeIGESCompositeCurve,    kTypeIGESRuledSurface, kTypeIGESSurfaceofRevolution,
    kTypeIGESTabulatedCylinder, kTypeIGESOffsetCurve,  kTypeIGESOffsetSurface};

// The curves on a surface map both the surface's points and their model-space
// curve through their own matrix, while the trimmed surface that holds them
// places the surface: a copy of one keeps its own matrix and places what it
// is made of instead, so that both representations move once.
constexpr std::int32_t kCurveOnSurfaceTypes[] = {kTypeIGESBoundary,
                                                 kTypeIGESCurveonaParametricSurface, kTypeIGESLoop};

bool IsComposingType(std::int32_t type)
{
    return std::find(std::begin(kComposingTypes), std::end(kComposingTypes), type) !=
           std::end(kComposingTypes);
}

bool IsCurveOnSurfaceType(std::int32_t type)
{
    return std::find(std::begin(kCurveOnSurfaceTypes), std::end(kCurveOnSurfaceTypes), type) !=
           std::end(kCurveOnSurfaceTypes);
}

// One entity a placed copy must copy, and whether its copy takes the
// placement or keeps the source's own matrix.
struct SCopiedEntity
{
    CEntityKey key;
    bool placed;
};

// The source and the model-space entities below it that a placed copy must
// copy, transitively, in the order found: the constituents of a composing
// entity are shared, not copied. The first entity of a type that is not
// copied is named in unsupported.
std::vector<SCopiedEntity> ModelSpaceClosure(CEntityDatabase& database, CEntityKey source,
                                             CEntityKey& unsupported)
{
    const auto typeOf = [&](CEntityKey key) {
        return database.GetEntityStore().GetEntityType(key);
    };
    std::vector<SCopiedEntity> order{{source, !IsCurveOnSurfaceType(typeOf(source))}};
    std::set<CEntityKey> seen{source};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t type = typeOf(order[i].key);
        if (IsLeafType(type) || IsComposingType(type))
            continue;
        CDtbObjectPtrR<CEntityBase> held = database.AcquireForRead(order[i].key, true);
        const auto* entity = dynamic_cast<const IGESBase*>(held.Get());
        if (!entity)
            continue;
        if (!IsClonedType(entity->GetTypeNumber())) {
            if (unsupported == kNoEntity)
                unsupported = order[i].key;
            continue;
        }
        EntityList referenced(false);
        const_cast<IGESBase*>(entity)->GetReferencedKeys(referenced);
        std::vector<CEntityKey> shared;
        ParameterSpaceKeys(*entity, shared);
        for (const CEntityKey key : referenced.Elements()) {
            if (key == kNoEntity || seen.count(key) ||
                std::find(shared.begin(), shared.end(), key) != shared.end())
                continue;
            seen.insert(key);
            order.push_back({key, !IsCurveOnSurfaceType(typeOf(key))});
        }
    }
    return order;
}

// Reads a saved record back with the keys of the copied entities replaced
// by their copies' keys.
class CRemappingArchive : public CMemoryEntityArchive
{
public:
    CRemappingArchive(CEntityDatabase* database, const std::map<CEntityKey, CEntityKey>& copies)
        : CMemoryEntityArchive(database), m_copies(copies)
    {
    }

    EntityArchive& ReadKey(CEntityKey& key) override
    {
        CMemoryEntityArchive::ReadKey(key);
        const auto found = m_copies.find(key);
        if (found != m_copies.end())
            key = found->second;
        return *this;
    }

private:
    const std::map<CEntityKey, CEntityKey>& m_copies;
};

SMatrixValues PlacementValues(const IGESSingularSubfigureInstance& instance)
{
    const double s = instance.S;
    return {{s, 0, 0, 0, s, 0, 0, 0, s, instance.X, instance.Y, instance.Z, s * s * s}};
}

// What one expansion has open above the entity it is at: the instances and
// their definitions, outermost first. A counting expansion makes and tells
// nothing: it only counts the entities the expansion would visit, and stops
// once they pass the budget.
struct SExpansionPath
{
    std::vector<CEntityKey> instances;
    std::vector<CEntityKey> definitions;
    bool counting = false;
    std::size_t visits = 0;
    std::size_t budget = IGESSingularSubfigureInstance::kMaxExpansionVisits;
    // A cycle or the nesting bound cut the count below the definition being
    // counted: that count depends on the path above and is not kept.
    bool cut = false;
    std::map<CEntityKey, std::size_t> definitionVisits;
    std::map<CEntityKey, std::size_t> closureSizes;  // of the members counted

    static bool Holds(const std::vector<CEntityKey>& keys, CEntityKey key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    bool OverBudget() const { return visits > budget; }
};

// An entity whose matrix chain loops has no placement to compose: it is
// reported and left out of the expansion, as its matrices failed the load.
bool PlacementLoops(const IGESBase& entity, const SExpansionPath& path)
{
    if (!TransformationChainLoops(*entity.GetDatabase(), entity.GetTransformKey()))
        return false;
    if (!path.counting)
        entity.LogMessage(kLogError, kMsgIGESTransformationCycle, entity.sequenceNumber);
    return true;
}

// A skip that the real expansion tells and a count remembers as a cut.
void Skip(const IGESSingularSubfigureInstance& instance, SExpansionPath& path, int id)
{
    if (path.counting)
        path.cut = true;
    else
        instance.LogMessage(kLogError, id, instance.sequenceNumber,
                            IGESSingularSubfigureInstance::kMaxNesting);
}

void Expand(const IGESSingularSubfigureInstance& instance, CEntityKey outerKey, EntityList& clones,
            SExpansionPath& path)
{
    if (SExpansionPath::Holds(path.definitions, instance.DefinitionKey)) {
        Skip(instance, path, kMsgIGESSubfigureCycle);
        return;
    }
    if (path.definitions.size() >= IGESSingularSubfigureInstance::kMaxNesting) {
        Skip(instance, path, kMsgIGESSubfigureTooDeep);
        return;
    }
    // A definition placed many times over is counted once.
    if (path.counting) {
        const auto counted = path.definitionVisits.find(instance.DefinitionKey);
        if (counted != path.definitionVisits.end()) {
            path.visits += counted->second;
            return;
        }
    }
    CEntityDatabase& database = *instance.GetDatabase();
    CEntityHolderR<IGESSubfigureDefinition> definition(&database, instance.DefinitionKey);
    if (PlacementLoops(*definition, path))
        return;
    const std::size_t visitsBefore = path.visits;
    const bool cutAbove = path.cut;
    path.cut = false;
    CEntityKey outer = outerKey;
    const CEntityKey placed = path.counting ? kNoEntity : ComposeTransformation(*definition, outer);
    path.instances.push_back(instance.GetKey());
    path.definitions.push_back(instance.DefinitionKey);
    for (const CEntityKey key : definition->EntityKeys) {
        if (key == kNoEntity)
            continue;
        // An instance being expanded is held already, the outermost one for
        // writing: reading it again would wait for ever.
        if (SExpansionPath::Holds(path.instances, key)) {
            Skip(instance, path, kMsgIGESSubfigureCycle);
            continue;
        }
        if (path.counting) {
            if (database.GetEntityStore().GetEntityType(key) !=
                kTypeIGESSingularSubfigureInstance) {
                // A solid is copied whole: every entity it is made of counts.
                auto size = path.closureSizes.find(key);
                if (size == path.closureSizes.end()) {
                    CEntityKey unsupported = kNoEntity;
                    size = path.closureSizes
                               .emplace(key, ModelSpaceClosure(database, key, unsupported).size())
                               .first;
                }
                path.visits += size->second;
                if (path.OverBudget())
                    break;
                continue;
            }
            ++path.visits;
            if (path.OverBudget())
                break;
        }
        CEntityHolderR<IGESBase> entity(&database, key);
        if (PlacementLoops(*entity, path))
            continue;
        const auto* nested = dynamic_cast<const IGESSingularSubfigureInstance*>(entity.Get());
        if (!nested) {
            CloneIGESEntity(*entity, placed, clones);
            continue;
        }
        if (path.counting) {
            Expand(*nested, kNoEntity, clones, path);
            continue;
        }
        CEntityKey above = placed;
        const CEntityKey composed = ComposeTransformation(*nested, above);
        const CEntityKey nestedOuter =
            nested->IsIdentityPlacement()
                ? composed
                : FindOrCreateTransformation(database, *nested, PlacementValues(*nested), composed);
        Expand(*nested, nestedOuter, clones, path);
    }
    path.instances.pop_back();
    path.definitions.pop_back();
    if (path.counting && !path.cut && !path.OverBudget())
        path.definitionVisits[instance.DefinitionKey] = path.visits - visitsBefore;
    path.cut = path.cut || cutAbove;
}
}  // namespace

bool IGESSubfigureDefinition::CheckDirectoryEntry(CIGESFile& file)
{
    IGESBase::CheckDirectoryEntry(file);
    structureKey = kNoEntity;
    viewKey = kNoEntity;
    return CheckStatus(file, "**??02??");
}

bool IGESSubfigureDefinition::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    Depth = record.ReadInteger();
    Name = record.ReadString();
    Count = record.ReadCount();
    EntityKeys.assign(static_cast<std::size_t>(Count), kNoEntity);
    for (CEntityKey& key : EntityKeys)
        key = record.ReadPointer();
    EndParameters(record);
    CheckForm(0, 0, 0);
    return true;
}

void IGESSubfigureDefinition::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    for (const CEntityKey key : EntityKeys)
        keys.Add(key);
}

void IGESSubfigureDefinition::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    archive.WriteValue(Depth).WriteString(Name).WriteValue(Count).WriteKeys(EntityKeys);
}

void IGESSubfigureDefinition::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    archive.ReadValue(Depth).ReadString(Name).ReadValue(Count).ReadKeys(EntityKeys);
}

bool IGESSingularSubfigureInstance::CheckDirectoryEntry(CIGESFile& file)
{
    IGESBase::CheckDirectoryEntry(file);
    structureKey = kNoEntity;
    return CheckStatus(file, "????????");
}

bool IGESSingularSubfigureInstance::ReadParameters(CIGESRecordPtr& record,
                                                   MSet<CEntityKey>& created)
{
    DefinitionKey = record.ReadPointer();
    X = record.ReadReal();
    Y = record.ReadReal();
    Z = record.ReadReal();
    // An empty S would collapse the geometry onto (X, Y, Z); the standard
    // gives 1.
    record.SkipBlanks();
    const bool emptyScale = record.AtEnd() || record.IsDelimiter(record.Current());
    S = record.ReadReal();
    if (emptyScale)
        S = 1.0;
    EndParameters(record);
    MakeInstanceTransform();
    if (InstanceTransformationKey != kNoEntity)
        created.Add(InstanceTransformationKey);
    return true;
}

bool IGESSingularSubfigureInstance::IsIdentityPlacement() const
{
    return X == 0 && Y == 0 && Z == 0 && S == 1;
}

void IGESSingularSubfigureInstance::MakeInstanceTransform()
{
    CheckForm(0, 0, 0);
    if (IsIdentityPlacement() && GetTransformKey() == kNoEntity) {
        InstanceTransformationKey = kNoEntity;
        return;
    }
    InstanceTransformationKey = FindOrCreateTransformation(
        *GetDatabase(), *this, PlacementValues(*this), GetTransformKey());
}

bool IGESSingularSubfigureInstance::Resolve(MSet<CEntityKey>& created)
{
    CloneList = EntityList();
    if (!ExpandInstance(*this, InstanceTransformationKey, CloneList))
        return false;
    for (const CEntityKey key : CloneList.Elements())
        created.Add(key);
    // The matrices the clones are placed under belong to the load as much.
    if (CTransformationIndexScope* index = CTransformationIndexScope::Active(GetDatabase()))
        for (const CEntityKey key : index->TakeMade())
            created.Add(key);
    return true;
}

void IGESSingularSubfigureInstance::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(DefinitionKey);
}

void IGESSingularSubfigureInstance::Save(EntityArchive& archive)
{
    archive.WriteValue(kInstanceVersion);
    WriteIGESBase(archive);
    archive.WriteKey(DefinitionKey);
    for (const double value : {X, Y, Z, S})
        archive.WriteValue(value);
    archive.WriteKey(InstanceTransformationKey).WriteKeyList(CloneList);
}

void IGESSingularSubfigureInstance::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadIGESClassVersionIn(archive, 1, kInstanceVersion);
    ReadIGESBase(archive);
    archive.ReadKey(DefinitionKey);
    for (double* value : {&X, &Y, &Z, &S})
        archive.ReadValue(*value);
    if (version == kInstanceVersion) {
        archive.ReadKey(InstanceTransformationKey).ReadKeyList(CloneList);
        return;
    }
    CloneList = EntityList();
    InstanceTransformationKey =
        GetDatabase() ? FindOrCreateTransformation(*GetDatabase(), *this, PlacementValues(*this),
                                                   GetTransformKey())
                      : kNoEntity;
}

bool ExpandInstance(const IGESSingularSubfigureInstance& instance, CEntityKey outerKey,
                    EntityList& clones)
{
    // Counted first, so that an expansion past the budget makes nothing that
    // would have to be taken back.
    CIGESFile* const file = CIGESFile::Loading(instance.GetDatabase());
    SExpansionPath count;
    count.counting = true;
    if (file)
        count.budget = file->SubfigureVisitsLeft();
    Expand(instance, outerKey, clones, count);
    if (count.OverBudget()) {
        instance.LogMessage(kLogError, kMsgIGESSubfigureTooLarge, instance.sequenceNumber,
                            static_cast<int>(IGESSingularSubfigureInstance::kMaxExpansionVisits));
        return false;
    }
    if (file)
        file->SpendSubfigureVisits(count.visits);
    SExpansionPath path;
    Expand(instance, outerKey, clones, path);
    return true;
}

namespace {
// A loaded copy made the source's in all but its neighbours: not the
// associativities and properties, which point at the source's neighbours,
// and placed under the placement.
void FinishClone(IGESBase& clone, const IGESBase& source, CEntityKey placement)
{
    clone.associativityCount = 0;
    clone.associativityPointers.clear();
    clone.propertyCount = 0;
    clone.propertyPointers.clear();
    {
        CEntityAttributesHolderR from;
        from.OpenForEntity(source);
        CEntityAttributesHolderW to(clone);
        to->CopySettingsFrom(*from);
    }
    clone.SetTransformKey(placement);
    // Reached through the instance's clone list, not by itself: a copy made
    // for a definition nested in another stays where it serves.
    clone.subordinateSwitch = 1;
    if (const auto* matrix = dynamic_cast<const IGESTransformationMatrix*>(&clone))
        NoteTransformationValues(*matrix);
}
}  // namespace

CEntityKey CloneIGESEntity(const IGESBase& source, CEntityKey outerKey, EntityList& clones)
{
    CEntityDatabase& database = *source.GetDatabase();
    CEntityKey unsupported = kNoEntity;
    const std::vector<SCopiedEntity> closure =
        ModelSpaceClosure(database, source.GetKey(), unsupported);
    if (unsupported != kNoEntity) {
        CDtbObjectPtrR<CEntityBase> held = database.AcquireForRead(unsupported, true);
        const auto* entity = dynamic_cast<const IGESBase*>(held.Get());
        const std::int32_t type = database.GetEntityStore().GetEntityType(unsupported);
        CLogFilePtr(kLogError, &database)
            .AppendString(MessageText(kMsgIGESUnsupportedSubfigure,
                                      entity ? entity->sequenceNumber : source.sequenceNumber))
            .AppendText(" : ")
            .AppendString(GetEntityTypeName(type));
        return kNoEntity;
    }
    // Before any copy is held: finding a matrix reads every matrix, and a
    // copied matrix is one.
    std::vector<CEntityKey> placements;
    placements.reserve(closure.size());
    for (const SCopiedEntity& copied : closure) {
        CEntityHolderR<IGESBase> entity(&database, copied.key);
        CEntityKey outer = outerKey;
        placements.push_back(copied.placed ? ComposeTransformation(*entity, outer)
                                           : entity->GetTransformKey());
    }
    const auto type = [&](CEntityKey key) {
        return static_cast<std::uint32_t>(database.GetEntityStore().GetEntityType(key));
    };
    if (closure.size() == 1) {
        CMemoryEntityArchive copy(&database);
        const_cast<IGESBase&>(source).Save(copy);
        CEntityKey key = kNoEntity;
        CEntityHolderW<IGESBase> clone(&database, type(source.GetKey()), key);
        clone->Load(copy);
        FinishClone(*clone, source, placements[0]);
        clones.Add(key);
        return key;
    }
    // Every copy is made before any is filled, so that each can point at the
    // others.
    std::map<CEntityKey, CEntityKey> copies;
    for (const SCopiedEntity& copied : closure) {
        CEntityKey copy = kNoEntity;
        CEntityHolderW<IGESBase> made(&database, type(copied.key), copy);
        copies.emplace(copied.key, copy);
    }
    const std::map<CEntityKey, CEntityKey> none;
    for (std::size_t i = 0; i < closure.size(); ++i) {
        const CEntityKey key = closure[i].key;
        CEntityHolderR<IGESBase> from(&database, key);
        // The record the source saves is the one the clone loads, pointing at
        // the other copies; a composing entity points at its constituents
        // still, even where another copied entity has them copied.
        CRemappingArchive copy(
            &database, IsComposingType(static_cast<std::int32_t>(type(key))) ? none : copies);
        const_cast<IGESBase&>(*from).Save(copy);
        CTypedDtbObjectPtrW<IGESBase> clone;
        clone.Attach(&database, copies.at(key));
        clone->Load(copy);
        FinishClone(*clone, *from, placements[i]);
        clones.Add(copies.at(key));
    }
    return copies.at(source.GetKey());
}

void MarkDefinitionMembersDependent(CEntityDatabase& database, CEntityKey definitionKey)
{
    std::vector<CEntityKey> order{definitionKey};
    std::set<CEntityKey> seen{definitionKey};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EntityList referenced(false);
        {
            CDtbObjectPtrW<CEntityBase> held = database.AcquireForWrite(order[i]);
            auto* entity = dynamic_cast<IGESBase*>(held.Get());
            if (!entity)
                continue;
            if (i > 0)
                entity->subordinateSwitch = 1;
            entity->GetReferencedKeys(referenced);
        }
        for (const CEntityKey key : referenced.Elements())
            if (key != kNoEntity && seen.insert(key).second &&
                database.GetEntityStore().GetEntityType(key) != kTypeUnknownEntity)
                order.push_back(key);
    }
}
