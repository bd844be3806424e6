#include "IGES/IGESLoad.h"

#include <map>
#include <new>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/EntityDatabase.h"
#include "IGES/IGESBase.h"
#include "IGES/IGESBRepEntities.h"
#include "Database/EntityHelpers.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESSubfigures.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "IGES/IGESTransformationIndex.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
constexpr std::uint64_t kSmallestIGESFile = 480;

// What one load made, deleted again when the load does not go through.
class CMadeEntities
{
public:
    explicit CMadeEntities(CEntityDatabase& database) : m_database(database) {}

    void Add(const MSet<CEntityKey>& keys)
    {
        m_keys.insert(m_keys.end(), keys.Elements().begin(), keys.Elements().end());
    }
    void Erase(const MSet<CEntityKey>& keys) { EraseWithAttributes(keys.Elements()); }
    void EraseAll()
    {
        EraseWithAttributes(m_keys);
        m_keys.clear();
    }

private:
    void EraseWithAttributes(const std::vector<CEntityKey>& keys)
    {
        EraseEntitiesWithAttributes(m_database, keys);
    }

    CEntityDatabase& m_database;
    std::vector<CEntityKey> m_keys;
};

// Whether the entity refers, through its pointers or its placing matrix,
// to one of the gone keys.
bool DependsOn(CEntityDatabase& database, CEntityKey key, const EntityList& gone)
{
    CDtbObjectPtrR<CEntityBase> entity = database.AcquireForRead(key, true);
    if (!entity)
        return false;
    EntityList referenced(true);
    entity->GetReferencedKeys(referenced);
    for (const CEntityKey other : referenced.Elements())
        if (gone.Contains(other))
            return true;
    const auto* geometry = dynamic_cast<const CGeometryBase*>(entity.Get());
    return geometry && geometry->GetTransformKey() != kNoEntity &&
           gone.Contains(geometry->GetTransformKey());
}

// Moves from loaded to gone every entity that depends on a gone one, until
// nothing changes.
void DropDependants(CEntityDatabase& database, EntityList& loaded, EntityList& gone)
{
    bool changed = true;
    while (changed) {
        changed = false;
        EntityList kept(true);
        for (const CEntityKey key : loaded.Elements()) {
            if (DependsOn(database, key, gone)) {
                gone.InsertSorted(key);
                changed = true;
            } else {
                kept.InsertSorted(key);
            }
        }
        loaded.Assign(kept);
    }
}

// The order of the parameter pass: vertex and edge lists first, since loops
// take their edges' curves from them while they are read; then the rest in
// key order.
std::vector<CEntityKey> ParameterOrder(CEntityStore& store, const EntityList& created)
{
    std::vector<CEntityKey> order;
    order.reserve(created.Size());
    const auto isList = [&](CEntityKey key) {
        const std::int32_t type = store.GetEntityType(key);
        return type == kTypeIGESVertexList || type == kTypeIGESEdgeList;
    };
    for (const CEntityKey key : created.Elements())
        if (isList(key))
            order.push_back(key);
    for (const CEntityKey key : created.Elements())
        if (!isList(key))
            order.push_back(key);
    return order;
}

// The trimmed surface and the curve on the surface that a bounded plane made
// of itself while it was read.
struct SBoundedPlaneMade
{
    CEntityKey trimmed = kNoEntity;
    CEntityKey curve = kNoEntity;
};

SBoundedPlaneMade BoundedPlaneMade(CEntityStore& store,
                                   const std::map<CEntityKey, EntityList>& madeBy, CEntityKey plane)
{
    SBoundedPlaneMade found;
    const auto made = madeBy.find(plane);
    if (plane == kNoEntity || store.GetEntityType(plane) != kTypeIGESPlane || made == madeBy.end())
        return found;
    for (const CEntityKey key : made->second.Elements()) {
        if (store.GetEntityType(key) == kTypeIGESTrimmedParametricSurface)
            found.trimmed = key;
        else if (store.GetEntityType(key) == kTypeIGESCurveonaParametricSurface)
            found.curve = key;
    }
    return found;
}

// A bounded plane that is the base of a trimmed surface of the file serves
// that surface: the face it made of itself is not one of the model's, and a
// trimmed surface that flags an outer boundary but points at none is bounded
// by the plane's own curve rather than by nothing.
void ServeBoundedPlaneBases(CEntityDatabase& database, const EntityList& loaded,
                            const std::map<CEntityKey, EntityList>& madeBy)
{
    CEntityStore& store = database.GetEntityStore();
    for (const CEntityKey key : loaded.Elements()) {
        if (store.GetEntityType(key) != kTypeIGESTrimmedParametricSurface || !madeBy.count(key))
            continue;
        CTypedDtbObjectPtrW<IGESTrimmedParametricSurface> trimmed;
        trimmed.Attach(&database, key);
        const SBoundedPlaneMade made = BoundedPlaneMade(store, madeBy, trimmed->SurfaceKey);
        if (made.trimmed == kNoEntity || made.trimmed == key)
            continue;
        CTypedDtbObjectPtrR<IGESBase> plane;
        plane.Attach(&database, trimmed->SurfaceKey);
        if (trimmed->OuterBoundaryFlag != 0 && trimmed->OuterBoundaryKey == kNoEntity &&
            plane->formNumber == 1 && made.curve != kNoEntity) {
            trimmed->OuterBoundaryKey = made.curve;
            trimmed->LogMessage(kLogWarning, kMsgIGESPlaneBoundaryAdopted, trimmed->sequenceNumber);
        }
        CTypedDtbObjectPtrW<IGESBase> own;
        own.Attach(&database, made.trimmed);
        own->subordinateSwitch = 1;
    }
}
}  // namespace

int LoadIGESFile(CEntityDatabase& database, const SIGESLoadRequest& request, LiveWorkUnit* workUnit,
                 EntityList& output)
{
    // Sorted, so that every membership test is a search.
    EntityList loaded(true);
    CIGESFile file(request.fileName);
    if (!file.IsOpen())
        return kIGESNotMapped;
    file.SetCollectErrors(false);
    if (file.Size() < kSmallestIGESFile || !file.Recognise())
        return kIGESNotLoaded;
    file.SetCollectErrors(true);
    file.SetVerboseMessages(request.verboseMessages);

    const CIGESFile::CLoadingScope loading(file, database);
    CMadeEntities made(database);
    // Instances look their matrices up by value, many times over.
    CTransformationIndexScope transformationIndex(database);
    EntityList created(true);
    EntityList readerCreated(true);
    std::map<CEntityKey, EntityList> madeBy;  // what each reader made
    EntityList failed(true);
    std::int32_t wrongSequenceNumbers = 0;
    bool stopped = false;
    try {
        const bool sectionsRead = file.ReadSections(database, created);
        made.Add(created);
        made.Add(file.CustomColourKeys());
        if (!sectionsRead) {
            made.EraseAll();
            return kIGESNotLoaded;
        }
        bool ask = false;
        const std::uint64_t count = created.Size();
        std::uint64_t done = 0;
        // The record's number says which entity; the line, where to look.
        const auto recordFailed = [&](std::int32_t number, CEntityKey key) {
            file.AddError(kMsgIGESParameterRecordFailed, number);
            if (const std::uint64_t line = file.ParameterFileLine(key))
                file.AddError(kMsgIGESRecordLeftOutAt, number,
                              static_cast<unsigned long long>(line), request.fileName.c_str());
        };
        for (const CEntityKey key : ParameterOrder(database.GetEntityStore(), created)) {
            std::int32_t number = 0;
            // Kept when the reader raises too, so that what it made goes with it.
            EntityList& readerMade = madeBy.emplace(key, EntityList(true)).first->second;
            try {
                {
                    CTypedDtbObjectPtrR<IGESBase> entity;
                    entity.Attach(&database, key);
                    number = entity->sequenceNumber;
                }
                const int result =
                    file.ReadParameterRecord(key, database, readerMade, ask, wrongSequenceNumbers);
                if (result == CIGESFile::kRecordRead)
                    loaded.InsertSorted(key);
                else if (result == CIGESFile::kLoadStopped)
                    stopped = true;
                else
                    recordFailed(number, key);
            } catch (const CIGESRecordException&) {
                recordFailed(number, key);
            } catch (const CExceptionSourceLocation& exception) {
                recordFailed(number, key);
                file.AddError(kMsgSourceLocation, MessageText(exception.MessageId()).c_str(),
                              exception.File().c_str(), exception.Line());
            } catch (const std::bad_alloc&) {
                // A count the file got wrong never fails more than its entity.
                recordFailed(number, key);
            } catch (const CPlanTerminationException&) {
                throw;
            } catch (const CException&) {
                file.AddError(kMsgUnknownException);
                stopped = true;
            }
            readerCreated.Unite(readerMade);
            if (stopped)
                break;
            if (!loaded.Contains(key))
                failed.InsertSorted(key);
            ++done;
            if (workUnit)
                workUnit->SetProgress(static_cast<float>(done) / static_cast<float>(count));
        }
        made.Add(readerCreated);
        if (stopped) {
            made.EraseAll();
            if (wrongSequenceNumbers > 0)
                file.AddWarning(kMsgIGESWrongSequenceNumbers, wrongSequenceNumbers);
            return kIGESNotLoaded;
        }
        loaded.Unite(readerCreated);
        ServeBoundedPlaneBases(database, loaded, madeBy);
        // The resolve pass: keys that resolving makes sort last and are
        // resolved in their turn.
        for (std::size_t i = 0; i < loaded.Elements().size(); ++i) {
            const CEntityKey key = loaded.Elements()[i];
            bool resolved = false;
            std::int32_t number = 0;
            EntityList resolveMade(true);
            try {
                CTypedDtbObjectPtrW<IGESBase> entity;
                entity.Attach(&database, key);
                number = entity->sequenceNumber;
                resolved = entity->Resolve(resolveMade);
            } catch (const CExceptionSourceLocation& exception) {
                file.AddError(kMsgSourceLocation, MessageText(exception.MessageId()).c_str(),
                              exception.File().c_str(), exception.Line());
            }
            made.Add(resolveMade);
            for (const CEntityKey madeKey : resolveMade.Elements())
                loaded.InsertSorted(madeKey);
            if (!resolved) {
                recordFailed(number, key);
                failed.InsertSorted(key);
            }
        }
        for (const CEntityKey key : loaded.Elements())
            if (database.GetEntityStore().GetEntityType(key) == kTypeIGESSubfigureDefinition)
                MarkDefinitionMembersDependent(database, key);
        loaded.Subtract(failed);
        file.Properties().refusedEntities = static_cast<std::int32_t>(failed.Size());
        if (!failed.IsEmpty()) {
            DropDependants(database, loaded, failed);
            // The curves a failed loop or boundary joined its own curves into
            // are of no use without it.
            EntityList orphans(true);
            for (const CEntityKey key : failed.Elements()) {
                const auto found = madeBy.find(key);
                if (found != madeBy.end())
                    orphans.Unite(found->second);
            }
            loaded.Subtract(orphans);
            failed.Unite(orphans);
            if (request.suppressDialogs || !request.warnUser)
                file.AddWarning(kMsgIGESSurfacesRemoved);
            else
                request.warnUser(MessageText(kMsgIGESSurfacesRemoved));
            // Failed and dropped entities go before the rest is committed.
            made.Erase(failed);
        }
        for (const CEntityKey key : loaded.Elements())
            database.GetEntityStore().CommitEntity(key);
        const EntityList colours = file.CustomColourKeys();
        for (const CEntityKey key : colours.Elements())
            database.GetEntityStore().CommitEntity(key);
    } catch (...) {
        made.EraseAll();
        throw;
    }
    output.Unite(loaded);
    file.Properties().errorCountsById = file.ErrorCountsById();
    database.AddInputFileProperties(
        CountedPtr<CInputFileProperties>(file.TakeProperties().release()));
    if (wrongSequenceNumbers > 0)
        file.AddWarning(kMsgIGESWrongSequenceNumbers, wrongSequenceNumbers);
    return kIGESLoaded;
}
