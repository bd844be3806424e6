#include "IGES/IGESSubfigures.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "Core/Exceptions.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Database/MemoryArchive.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"
#include "IGES/IGESTransformationIndex.h"
#include "IGES/IGESTransformationMatrix.h"
#include "Templates/EntityHolder.h"

namespace {
// The types an instance copies; every other is reported and left out.
constexpr std::int32_t kClonedTypes[] = {100, 102, 104, 106, 108, 110, 112, 116,
                                         122, 124, 126, 128, 142, 143, 144, 186};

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
            ++path.visits;
            if (path.OverBudget())
                break;
            if (database.GetEntityStore().GetEntityType(key) != kTypeIGESSingularSubfigureInstance)
                continue;
        }
        CEntityHolderR<IGESBase> entity(&database, key);
        if (PlacementLoops(*entity, path))
            continue;
        const auto* nested = dynamic_cast<const IGESSingularSubfigureInstance*>(entity.Get());
        if (!nested) {
            const CEntityKey clone = CloneIGESEntity(*entity, placed);
            if (clone != kNoEntity)
                clones.Add(clone);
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

CEntityKey CloneIGESEntity(const IGESBase& source, CEntityKey outerKey)
{
    CEntityDatabase& database = *source.GetDatabase();
    const std::int32_t type = source.GetTypeNumber();
    if (std::find(std::begin(kClonedTypes), std::end(kClonedTypes), type) ==
        std::end(kClonedTypes)) {
        CLogFilePtr(kLogError, &database)
            .AppendString(MessageText(kMsgIGESUnsupportedSubfigure, source.sequenceNumber))
            .AppendText(" : ")
            .AppendString(GetEntityTypeName(type));
        return kNoEntity;
    }
    // Before the clone is held: finding a matrix reads every matrix, and a
    // cloned matrix is one.
    CEntityKey outer = outerKey;
    const CEntityKey placement = ComposeTransformation(source, outer);
    // The record the source saves is the one the clone loads.
    CMemoryEntityArchive copy(&database);
    const_cast<IGESBase&>(source).Save(copy);
    CEntityKey key = kNoEntity;
    CEntityHolderW<IGESBase> clone(&database, static_cast<std::uint32_t>(type), key);
    clone->Load(copy);
    // Not the associativities and properties: they point at the source's
    // neighbours.
    clone->associativityCount = 0;
    clone->associativityPointers.clear();
    clone->propertyCount = 0;
    clone->propertyPointers.clear();
    {
        CEntityAttributesHolderR from;
        from.OpenForEntity(source);
        CEntityAttributesHolderW to(*clone.Get());
        to->CopySettingsFrom(*from);
    }
    clone->SetTransformKey(placement);
    if (const auto* matrix = dynamic_cast<const IGESTransformationMatrix*>(clone.Get()))
        NoteTransformationValues(*matrix);
    return key;
}
