#include "IGES/IGESSubfigures.h"

#include <algorithm>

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
// their definitions, outermost first.
struct SExpansionPath
{
    std::vector<CEntityKey> instances;
    std::vector<CEntityKey> definitions;

    static bool Holds(const std::vector<CEntityKey>& keys, CEntityKey key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
};

// An entity whose matrix chain loops has no placement to compose: it is
// reported and left out of the expansion, as its matrices failed the load.
bool PlacementLoops(const IGESBase& entity)
{
    if (!TransformationChainLoops(*entity.GetDatabase(), entity.GetTransformKey()))
        return false;
    entity.LogMessage(kLogError, kMsgIGESTransformationCycle, entity.sequenceNumber);
    return true;
}

void Expand(const IGESSingularSubfigureInstance& instance, CEntityKey outerKey, EntityList& clones,
            SExpansionPath& path)
{
    if (SExpansionPath::Holds(path.definitions, instance.DefinitionKey)) {
        instance.LogMessage(kLogError, kMsgIGESSubfigureCycle, instance.sequenceNumber);
        return;
    }
    if (path.definitions.size() >= IGESSingularSubfigureInstance::kMaxNesting) {
        instance.LogMessage(kLogError, kMsgIGESSubfigureTooDeep, instance.sequenceNumber,
                            IGESSingularSubfigureInstance::kMaxNesting);
        return;
    }
    CEntityDatabase& database = *instance.GetDatabase();
    CEntityHolderR<IGESSubfigureDefinition> definition(&database, instance.DefinitionKey);
    if (PlacementLoops(*definition))
        return;
    CEntityKey outer = outerKey;
    const CEntityKey placed = ComposeTransformation(*definition, outer);
    path.instances.push_back(instance.GetKey());
    path.definitions.push_back(instance.DefinitionKey);
    for (const CEntityKey key : definition->EntityKeys) {
        if (key == kNoEntity)
            continue;
        // An instance being expanded is held already, the outermost one for
        // writing: reading it again would wait for ever.
        if (SExpansionPath::Holds(path.instances, key)) {
            instance.LogMessage(kLogError, kMsgIGESSubfigureCycle, instance.sequenceNumber);
            continue;
        }
        CEntityHolderR<IGESBase> entity(&database, key);
        if (PlacementLoops(*entity))
            continue;
        const auto* nested = dynamic_cast<const IGESSingularSubfigureInstance*>(entity.Get());
        if (!nested) {
            const CEntityKey clone = CloneIGESEntity(*entity, placed);
            if (clone != kNoEntity)
                clones.Add(clone);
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
    ExpandInstance(*this, InstanceTransformationKey, CloneList);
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

void ExpandInstance(const IGESSingularSubfigureInstance& instance, CEntityKey outerKey,
                    EntityList& clones)
{
    SExpansionPath path;
    Expand(instance, outerKey, clones, path);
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
