#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "Database/EntityKey.h"
#include "Database/EntityStore.h"
#include "Platform/Event.h"
#include "Templates/DtbObjectPtr.h"

class CPlanScheduler;
class EntityPageFile;
class LogSink;

// The database of one host session: it owns the paging file, the entity
// store, the stop event that ends the threads it started, the plan queue and
// the optional log sink that log lines of its threads go to (a database
// without a sink drops them). Every entity is created through it. Any thread
// of the session may call it.
// Placeholder: type attributes, default colours, singleton entities, project settings, executioners and the plan defaults are missing.
class CEntityDatabase
{
public:
    CEntityDatabase();
    ~CEntityDatabase();  // sets the stop event, then deletes the store and the queue
    CEntityDatabase(const CEntityDatabase&) = delete;
    CEntityDatabase& operator=(const CEntityDatabase&) = delete;

    // Creates an entity under key when it is free, else under a new key; key
    // receives the key used in every case. False, with no entity under the
    // key, for a type the factory cannot create. The entity is not committed.
    bool CreateEntity(std::uint32_t typeNumber, CEntityKey& key);
    // The creation step alone: the modified flag stays.
    bool CreateEntityObject(std::uint32_t typeNumber, CEntityKey& key);
    // Gives back one read or write count of the key's entity.
    void ReleaseEntity(CEntityKey key);
    // Waits while others hold the entity; empty when the key has no entity.
    CDtbObjectPtrW<CEntityBase> AcquireForWrite(CEntityKey key);
    CDtbObjectPtrR<CEntityBase> AcquireForRead(CEntityKey key, bool wait);
    bool AddObserver(CEntityKey key, CEntityStore::CNotifier* notifier);

    CEntityStore& GetEntityStore() { return *m_store; }
    CEvent& GetStopEvent() { return m_stopEvent; }
    CPlanScheduler& GetPlanScheduler() { return *m_planQueue; }
    bool IsModified() const { return m_modified; }
    LogSink* GetLogSink() const { return m_logSink.get(); }
    void SetLogSink(std::unique_ptr<LogSink> sink);

private:
    std::unique_ptr<EntityPageFile> m_pageFile;
    CEvent m_stopEvent{false, true};  // manual reset: set once, at shutdown
    std::unique_ptr<CEntityStore> m_store;
    std::unique_ptr<CPlanScheduler> m_planQueue;
    std::unique_ptr<LogSink> m_logSink;
    std::atomic<bool> m_modified{false};  // set by the creating and writing threads
};

// Gives back one count of the entity through the store of its database.
void ReleaseEntityReference(CEntityBase& entity);
