#include "Database/EntityDatabase.h"

#include <utility>

#include "Core/ChangeWatchers.h"
#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Database/DatabaseMessages.h"
#include "Database/DatabaseFactory.h"
#include "Database/EntityPageFile.h"
#include "plans/Framework/PlanScheduler.h"

CEntityDatabase::CEntityDatabase()
    : m_pageFile(std::make_unique<EntityPageFile>()),
      m_store(std::make_unique<CEntityStore>(m_pageFile.get(), &m_stopEvent)),
      m_planQueue(std::make_unique<CPlanScheduler>(this))
{
}

CEntityDatabase::~CEntityDatabase()
{
    RemoveGeometryWatchRegistrations(this);
    m_stopEvent.SetEvent();
    m_store.reset();
    m_logSink.reset();
    m_planQueue.reset();
    m_pageFile.reset();
}

bool CEntityDatabase::CreateEntity(std::uint32_t typeNumber, CEntityKey& key)
{
    if (!CreateEntityObject(typeNumber, key))
        return false;
    m_modified = true;
    return true;
}

bool CEntityDatabase::CreateEntityObject(std::uint32_t typeNumber, CEntityKey& key)
{
    if (key == kNoEntity || !m_store->ReserveKey(key))
        key = m_store->NewKey();
    std::unique_ptr<CEntityBase> entity =
        CDatabaseFactory::Instance().Create(static_cast<std::int32_t>(typeNumber));
    if (!entity) {
        CLogFilePtr(kLogWarning, this).AppendString(MessageText(kMsgUnknownEntityType, typeNumber));
        return false;
    }
    entity->SetKey(key);
    entity->SetDatabase(this);
    CSpinLockGuard storeLock(m_store->StoreLock());
    return m_store->Insert(key, entity);
}

void CEntityDatabase::ReleaseEntity(CEntityKey key)
{
    CSpinLockGuard storeLock(m_store->StoreLock());
    m_store->Release(key);
}

CDtbObjectPtrW<CEntityBase> CEntityDatabase::AcquireForWrite(CEntityKey key)
{
    CEntityBase* entity = CEntityStore::AcquireEntity(*m_store, key, kAcquireWrite, true);
    if (entity)
        m_modified = true;
    return CDtbObjectPtrW<CEntityBase>(entity);
}

CDtbObjectPtrR<CEntityBase> CEntityDatabase::AcquireForRead(CEntityKey key, bool wait)
{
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
    m_logSink = std::move(sink);
}

void ReleaseEntityReference(CEntityBase& entity)
{
    entity.GetDatabase()->ReleaseEntity(entity.GetKey());
}
