/*
 * Runs the database from start to shutdown: it creates entities through the factory, inserts them
 * in the store under a key and links them to the attributes entity their type shares. Type
 * attributes, default colours and hole shapes are made on first request and remembered. Their
 * lookups hold a lock briefly, and the making happens outside that lock because creation comes
 * back into the same lookups. Settings, input files and required bodies share m_projectMutex.
 * Construction builds page file, store and plan queue in that order, and Shutdown stops the work
 * before it destroys what the work uses.
 */
#include "Database/EntityDatabase.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Core/ChangeWatchers.h"
#include "Core/Exceptions.h"
#include "Core/MessageTable.h"
#include "Core/Messages.h"
#include "Database/DatabaseFactory.h"
#include "Database/DatabaseMessages.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityPageFile.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/DatabaseServices.h"
#include "Templates/EntityHolder.h"

namespace {
// The system colours in the order of their keys: kind and name.
struct SSystemColor
{
    std::int32_t kind;
    int nameId;
};
// The position here is also the index into m_systemColors. It does not follow from the kind: index
// 2 holds kind 4, as kind 3 is absent.
constexpr SSystemColor kSystemColors[CEntityDatabase::kSystemColorCount] = {
    {1, kMsgSelectionColor},
    {2, kMsgAxesBoundaryColor},
    {4, kMsgBackgroundColor},
    {5, kMsgFrontFaceColor},
    {6, kMsgBackFaceColor}};

// A creation that must succeed.
void CreateOrRaise(CEntityDatabase& database, std::uint32_t typeNumber, CEntityKey& key)
{
    if (!database.CreateEntity(typeNumber, key))
        ThrowSourceLocationException("Templates\\EntityHolderW", 87, kMsgFailedToCreateEntity);
}

void NameEntity(const CEntityBase& entity, const CString& name)
{
    // The write holder first gives the entity attributes of its own, so the name does not spread
    // to the other entities of its type.
    CEntityAttributesHolderW attributes(entity);
    attributes->SetName(name);
}
}  // namespace

void CDatabaseErrorLog::PostLogLine(std::int32_t level, std::unique_ptr<CString> line)
{
    // Only the low byte of level is compared; higher bits do not affect whether the line is kept.
    if ((level & 0xFF) < kLogError || !line)
        return;
    std::lock_guard guard(m_mutex);
    m_lines.push_back(std::move(*line));
}

std::vector<CString> CDatabaseErrorLog::TakeLines()
{
    std::lock_guard guard(m_mutex);
    // The exchange leaves an empty list behind, so each line is handed out once.
    return std::exchange(m_lines, {});
}

CEntityDatabase::CEntityDatabase() : CEntityDatabase(SPagingEnvironment{}) {}

CEntityDatabase::CEntityDatabase(const SPagingEnvironment& paging)
    : m_logSink(std::make_unique<LogSink>("Database", LogSink::kWindowMode, &m_errorLog))
{
    // A constructor that throws gets no destructor call, so the catch block has to run the ordered
    // shutdown itself.
    try {
        m_pageFile = std::make_unique<EntityPageFile>(this);
        m_store = std::make_unique<CEntityStore>(m_pageFile.get(), &m_stopEvent, paging);
        m_planQueue = DatabaseServices().MakePlanQueue(*this, m_stopEvent);
        // The colour types get empty default lists before any colour is made. Otherwise making a
        // default colour would ask for the default colours of its own type, and that request would
        // make another colour, without end.
        m_defaultColors.emplace(kTypeColorDefinition, EntityList());
        m_defaultColors.emplace(kTypeSystemColorDefinition, EntityList());
        MakeSystemColors();
        LoadStartupPlanDefaults();
    } catch (...) {
        Shutdown();
        throw;
    }
}

CEntityDatabase::~CEntityDatabase()
{
    Shutdown();
}

void CEntityDatabase::MakeSystemColors()
{
    // Each colour stays locked for writing until all are set up and named.
    std::vector<CTypedDtbObjectPtrW<CEntityBase>> held(kSystemColorCount);
    for (int i = 0; i < kSystemColorCount; ++i) {
        CreateOrRaise(*this, kTypeSystemColorDefinition, m_systemColors[i]);
        held[i].Attach(this, m_systemColors[i]);
        DatabaseServices().SetUpSystemColor(*held[i].Get(), kSystemColors[i].kind);
        NameEntity(*held[i].Get(), MessageText(kSystemColors[i].nameId));
    }
    while (!held.empty())  // the last made first
        held.pop_back();
}

void CEntityDatabase::LoadStartupPlanDefaults()
{
    const CString profile = CRegistrySettings::Instance().ReadString(RegistryKeys().planDefaults,
                                                                     "DefaultPlanDefaults");
    {
        // The lock ends with this block, before the profile is loaded, because GetProjectSettings
        // and other members take the same mutex.
        std::lock_guard guard(m_projectMutex);
        m_projectSettings.defaultsProfileName = profile;
    }
    LoadPlanDefaultsProfile(profile, true);
}

void CEntityDatabase::Shutdown()
{
    // The constructor's catch block and the destructor both come here; a second call does nothing.
    if (m_shutDown)
        return;
    m_shutDown = true;
    RemoveGeometryWatchRegistrations(this);
    // The event is set before the threads are stopped, since the store and the plan queue were
    // both given it to watch.
    m_stopEvent.SetEvent();
    // Store and queue can be null when construction failed halfway.
    if (m_store)
        m_store->StopLazyThreads();
    if (m_planQueue)
        m_planQueue->Stop();
    // The store goes before the page file, to which it holds a plain pointer. The queue has
    // stopped by now, but its object outlives the store.
    m_store.reset();
    {
        std::lock_guard guard(m_projectMutex);
        m_inputFileProperties.clear();
    }
    {
        std::lock_guard guard(m_holeShapeMutex);
        m_holeShapes.clear();
    }
    m_defaultColors.clear();
    m_planQueue.reset();
    m_typeAttributes.clear();
    m_onDemand.clear();
    m_planDefaults.clear();
    m_pageFile.reset();
    // The log sink goes last, so the steps above can still log.
    m_logSink.reset();
}

CEntityKey CEntityDatabase::FindCompositeHoleShape(const SHoleShapeDescriptor& shape)
{
    {
        std::lock_guard guard(m_holeShapeMutex);
        if (const auto found = m_holeShapes.find(shape); found != m_holeShapes.end())
            return found->second;
    }
    // Made without the lock: creating and filling an entity can wait on the
    // store, and a lookup from whatever that wakes must not deadlock.
    CEntityKey key = kNoEntity;
    {
        // The holder's block ends before the key is published in m_holeShapes, so the shape is
        // filled and released by then.
        CEntityHolderW<CEntityBase> holeShape(this, kTypeCompositeHoleShape, key);
        NameEntity(*holeShape.Get(), MessageText(kMsgCompositeHoleShape));
        DatabaseServices().SetUpHoleShape(*holeShape.Get(), shape);
    }
    CEntityKey winner = key;
    {
        std::lock_guard guard(m_holeShapeMutex);
        // Emplace leaves an existing entry alone and returns it. If two threads make the same
        // shape as keys 40 and 41 and 40 is entered first, the second thread gets 40 back as
        // winner and erases its 41.
        winner = m_holeShapes.emplace(shape, key).first->second;
    }
    if (winner != key) {
        // Another thread made the same shape first: its entity is the one;
        // ours, never committed, goes with its own attributes.
        std::vector<CEntityKey> loser{key};
        // Naming normally gave the shape its own attributes, which must go too. The type's shared
        // attributes are spared because other entities use them.
        const CEntityKey attributes = m_store->GetAttributesKey(key);
        if (attributes != kNoEntity && attributes != GetTypeAttributes(kTypeCompositeHoleShape))
            loser.push_back(attributes);
        m_store->EraseEntities(loser);
        return winner;
    }
    m_store->CommitEntity(key);
    return key;
}

void CEntityDatabase::AddCompositeHoleShape(const SHoleShapeDescriptor& shape, CEntityKey key)
{
    std::lock_guard guard(m_holeShapeMutex);
    // A shape that is already known keeps its first key.
    m_holeShapes.emplace(shape, key);
}

CProjectSettings CEntityDatabase::GetProjectSettings() const
{
    std::lock_guard guard(m_projectMutex);
    // A draft is seen only by the thread it belongs to; other threads go on reading the settings
    // proper. Both are returned as copies, so the caller needs no lock.
    if (m_settingsDraft && m_settingsDraftThread == std::this_thread::get_id())
        return *m_settingsDraft;
    return m_projectSettings;
}

void CEntityDatabase::SetProjectSettings(const CProjectSettings& settings)
{
    std::lock_guard guard(m_projectMutex);
    m_projectSettings = settings;
}

void CEntityDatabase::AddInputFileProperties(CountedPtr<CInputFileProperties> properties)
{
    std::lock_guard guard(m_projectMutex);
    m_inputFileProperties.push_back(std::move(properties));
}

std::vector<CountedPtr<CInputFileProperties>> CEntityDatabase::GetInputFileProperties() const
{
    std::lock_guard guard(m_projectMutex);
    // The list is copied under the lock, so a caller can walk it while other threads add files.
    return m_inputFileProperties;
}

bool CEntityDatabase::CreateEntity(std::uint32_t typeNumber, CEntityKey& key)
{
    if (!CreateEntityObject(typeNumber, key))
        return false;
    // Attributes entities get no attributes themselves; they would otherwise need a further
    // attributes entity for their own type.
    if (typeNumber != static_cast<std::uint32_t>(kTypeEntityAttributes)) {
        const CEntityKey shared = GetTypeAttributes(m_store->GetEntityType(key));
        m_store->SetAttributesKey(key, shared);
    }
    m_modified = true;
    return true;
}

bool CEntityDatabase::CreateEntityObject(std::uint32_t typeNumber, CEntityKey& key)
{
    // The key passed in is a wish: it is used if the store can reserve it, and replaced by a new
    // one if not, or if it is kNoEntity. It may have changed even when the function answers false,
    // so callers must go by the result and not by the key.
    if (key == kNoEntity || !m_store->ReserveKey(key))
        key = m_store->NewKey();
    std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(static_cast<std::int32_t>(typeNumber));
    if (!entity) {
        CLogFilePtr(kLogWarning, this).AppendString(MessageText(kMsgUnknownEntityType, typeNumber));
        return false;
    }
    // Key and database are set before the insertion, so whoever finds the entity in the store
    // finds it complete.
    entity->SetKey(key);
    entity->SetDatabase(this);
    CSpinLockGuard storeLock(m_store->StoreLock());
    return m_store->Insert(key, entity);
}

CEntityKey CEntityDatabase::GetTypeAttributes(std::int32_t typeNumber)
{
    // Looks up under the spin lock alone, which is released before anything is created.
    const auto find = [&]() -> std::optional<CEntityKey> {
        CSpinLockGuard lock(m_typeAttributesLock);
        const auto found = m_typeAttributes.find(typeNumber);
        return found == m_typeAttributes.end() ? std::nullopt : std::optional(found->second);
    };
    if (const std::optional<CEntityKey> known = find())
        return *known;
    // One thread at a time makes per-type entities. The second lookup catches a type that another
    // thread finished while this one waited. GetDefaultColorKeys below takes the same mutex on
    // this thread, so the mutex has to allow its owner to lock it again.
    std::lock_guard creation(m_perTypeCreation);
    if (const std::optional<CEntityKey> known = find())
        return *known;
    CEntityKey key = kNoEntity;
    if (!CreateEntityObject(kTypeEntityAttributes, key))
        return key;
    {
        // The write reference must end before the commit, hence the block.
        CTypedDtbObjectPtrW<CEntityAttributes> attributes;
        attributes.Attach(this, key);
        attributes->ownerType = typeNumber;
        attributes->colours.Assign(GetDefaultColorKeys(typeNumber));
    }
    m_store->CommitEntity(key);
    CSpinLockGuard lock(m_typeAttributesLock);
    // Entered last: the quick lookup can then never return attributes that are still being filled.
    m_typeAttributes.emplace(typeNumber, key);
    return key;
}

std::optional<EntityList> CEntityDatabase::FindDefaultColorKeys(std::int32_t typeNumber)
{
    // Answers with a copy and creates nothing, so it suits callers that must not make entities,
    // such as the saving and loading of attributes.
    CSpinLockGuard lock(m_defaultColorLock);
    const auto found = m_defaultColors.find(typeNumber);
    return found == m_defaultColors.end() ? std::nullopt : std::optional(found->second);
}

EntityList CEntityDatabase::GetDefaultColorKeys(std::int32_t typeNumber)
{
    if (std::optional<EntityList> known = FindDefaultColorKeys(typeNumber))
        return *known;
    std::lock_guard creation(m_perTypeCreation);
    if (std::optional<EntityList> known = FindDefaultColorKeys(typeNumber))
        return *known;
    // The spin lock must not be held here: naming the new colours can lead back to
    // FindDefaultColorKeys, which takes it.
    EntityList made = MakeDefaultColors(typeNumber);
    CSpinLockGuard lock(m_defaultColorLock);
    return m_defaultColors.insert_or_assign(typeNumber, std::move(made)).first->second;
}

EntityList CEntityDatabase::MakeDefaultColors(std::int32_t typeNumber)
{
    // The settings' table of colours per type does not exist yet: every type
    // has the one colour of a type without an entry.
    constexpr std::int32_t kColorsOfUnconfiguredType = 1;
    const CString name = MessageText(kMsgDefaultColorFor, GetEntityTypeName(typeNumber).c_str());
    EntityList made;
    for (std::int32_t index = 0; index < kColorsOfUnconfiguredType; ++index) {
        CEntityKey key = kNoEntity;
        CreateOrRaise(*this, kTypeSystemColorDefinition, key);
        CTypedDtbObjectPtrW<CEntityBase> color;
        color.Attach(this, key);
        // Naming may make the shared attributes of the system colour type. That ends there, as the
        // constructor registered an empty colour list for this type.
        NameEntity(*color.Get(), name);
        DatabaseServices().SetUpDefaultColor(*color.Get(), typeNumber, index);
        made.Add(key);
    }
    return made;
}

void CEntityDatabase::CopyDefaultColorKeys(std::int32_t typeNumber, MSet<CEntityKey>& target)
{
    // Cleared first, so target ends up with the default colours alone and not with a union.
    target.Clear();
    target.Unite(GetDefaultColorKeys(typeNumber));
}

CEntityKey CEntityDatabase::GetSingletonEntity(std::int32_t typeNumber)
{
    // Plan defaults that were loaded or saved take precedence over a plan made on demand.
    if (const std::optional<CEntityKey> defaults = FindPlanDefaults(typeNumber))
        return *defaults;
    return GetDefaultPlan(typeNumber);
}

std::vector<CEntityKey> CEntityDatabase::SingletonEntityKeys()
{
    std::vector<CEntityKey> keys;
    {
        CSpinLockGuard lock(m_planDefaultsLock);
        for (const auto& [type, key] : m_planDefaults)
            keys.push_back(key);
    }
    for (const auto& [type, key] : m_onDemand)
        keys.push_back(key);
    return keys;
}

CEntityKey CEntityDatabase::GetDefaultPlan(std::int32_t typeNumber)
{
    CEntityKey& entry = m_onDemand[typeNumber];
    if (entry != kNoEntity)
        return entry;
    // A key without an entity would be handed out again on every call.
    CEntityKey key = kNoEntity;
    CreateOrRaise(*this, static_cast<std::uint32_t>(typeNumber), key);
    m_store->CommitEntity(key);
    // Recorded only once the plan exists and is committed; after a raise the next call tries
    // again.
    entry = key;
    return key;
}

void CEntityDatabase::SetPlanDefaults(std::map<std::int32_t, CEntityKey> planDefaults)
{
    CSpinLockGuard lock(m_planDefaultsLock);
    // The swap keeps the lock short: the old map ends up in the parameter and is destroyed after
    // the lock is released.
    m_planDefaults.swap(planDefaults);
}

void CEntityDatabase::SetSavedDefaultPlan(std::int32_t typeNumber, CEntityKey key)
{
    CSpinLockGuard lock(m_planDefaultsLock);
    m_planDefaults.insert_or_assign(typeNumber, key);
}

std::uint32_t CEntityDatabase::GetPlanCount(std::int32_t typeNumber) const
{
    std::lock_guard lock(m_projectMutex);
    // Uses find because the map is const here; a type without an entry counts as 0.
    const auto found = m_projectSettings.planCounts.find(typeNumber);
    return found == m_projectSettings.planCounts.end() ? 0 : found->second;
}

void CEntityDatabase::RaisePlanCount(std::int32_t typeNumber)
{
    std::lock_guard lock(m_projectMutex);
    // A missing entry starts at 0, so the first call for a type makes it 1.
    ++m_projectSettings.planCounts[typeNumber];
}

void CEntityDatabase::SetRequiredBody(CEntityKey toolpathPlan, SRequiredBody body)
{
    std::lock_guard lock(m_projectMutex);
    // A plan has one required body at most; a later one replaces it.
    m_requiredBodies.insert_or_assign(toolpathPlan, std::move(body));
}

std::optional<SRequiredBody> CEntityDatabase::FindRequiredBody(CEntityKey toolpathPlan) const
{
    std::lock_guard lock(m_projectMutex);
    const auto found = m_requiredBodies.find(toolpathPlan);
    if (found == m_requiredBodies.end())
        return std::nullopt;
    return found->second;
}

std::optional<CEntityKey> CEntityDatabase::FindPlanDefaults(std::int32_t typeNumber)
{
    CSpinLockGuard lock(m_planDefaultsLock);
    const auto found = m_planDefaults.find(typeNumber);
    return found == m_planDefaults.end() ? std::nullopt : std::optional(found->second);
}

CEntityKey CEntityDatabase::MakeQueuedPlansCollection()
{
    return m_planQueue->MakeQueuedPlansCollection();
}

bool CEntityDatabase::StartSingleExecutioner(CEntityKey planKey)
{
    // The queue is not asked about kNoEntity; the answer is simply false.
    return planKey != kNoEntity && m_planQueue->StartSingleExecutioner(planKey);
}

CPlanScheduler& CEntityDatabase::GetPlanScheduler()
{
    return m_planQueue->Scheduler();
}

std::int32_t CEntityDatabase::ResolvePlanGroup(CEntityKey key)
{
    return DatabaseServices().ResolvePlanGroup(*this, key);
}

std::int32_t CEntityDatabase::ResolvePlanKind(CEntityKey key)
{
    return DatabaseServices().ResolvePlanKind(*this, key);
}

void CEntityDatabase::ReleaseEntity(CEntityKey key)
{
    // Release, like Insert, is called with the store lock held.
    CSpinLockGuard storeLock(m_store->StoreLock());
    m_store->Release(key);
}

CDtbObjectPtrW<CEntityBase> CEntityDatabase::AcquireForWrite(CEntityKey key)
{
    CEntityBase* entity = CEntityStore::AcquireEntity(*m_store, key, kAcquireWrite, true);
    // Taking a write reference already counts as a modification, whether or not the caller then
    // changes anything. A failed acquisition leaves the flag alone.
    if (entity)
        m_modified = true;
    return CDtbObjectPtrW<CEntityBase>(entity);
}

CDtbObjectPtrR<CEntityBase> CEntityDatabase::AcquireForRead(CEntityKey key, bool wait)
{
    // Reading does not mark the database modified. The wait choice is the caller's here, whereas
    // AcquireForWrite always passes true.
    return CDtbObjectPtrR<CEntityBase>(
        CEntityStore::AcquireEntity(*m_store, key, kAcquireRead, wait));
}

bool CEntityDatabase::AddObserver(CEntityKey key, CEntityStore::CNotifier* notifier)
{
    m_store->AddObserver(key, notifier);
    return true;
}

void CEntityDatabase::SetLogSink(std::unique_ptr<LogSink> sink)
{
    // This destroys the previous sink; the one made at construction was tied to m_errorLog, so
    // collecting errors there afterwards depends on the new sink.
    m_logSink = std::move(sink);
}

void ReleaseEntityReference(CEntityBase& entity)
{
    // The entity must belong to a database. Its key and database are both read before the release,
    // after which the caller must not use the reference.
    entity.GetDatabase()->ReleaseEntity(entity.GetKey());
}
