#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/Singleton.h"
#include "Platform/SpinLock.h"
#include "Platform/CString.h"
#include "Platform/CriticalSection.h"
#include "Platform/Event.h"

class CEntityDatabase;

// One watched folder of the directory watcher: its path and descriptor, the
// event the worker sets when it has stopped watching it, and its state.
class CDirWatchInfo
{
public:
    static constexpr std::uint32_t kStopRequested = 2;

    explicit CDirWatchInfo(CString folder);
    ~CDirWatchInfo();  // closes the folder
    CDirWatchInfo(const CDirWatchInfo&) = delete;
    CDirWatchInfo& operator=(const CDirWatchInfo&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const CString& Folder() const { return m_folder; }

private:
    friend class CDirectoryChangeWatcher;

    CString m_folder;
    int m_fd = -1;
    CCriticalSection m_lock;
    CEvent m_stopped{false, true};
    std::uint32_t m_state = 0;
};

// Watches folders through one worker thread fed by a completion queue. The
// library adds no watches, so in it the watcher stays without worker and only
// its stop path runs. Any thread may call it.
class CDirectoryChangeWatcher
{
public:
    CDirectoryChangeWatcher() = default;
    ~CDirectoryChangeWatcher();  // unwatches everything
    CDirectoryChangeWatcher(const CDirectoryChangeWatcher&) = delete;
    CDirectoryChangeWatcher& operator=(const CDirectoryChangeWatcher&) = delete;

    // Starts watching a folder, and the worker with the first one; false when
    // the folder cannot be opened. Change notifications are not delivered.
    bool WatchDirectory(const CString& folder);
    // Stops every watch, ends the worker and waits for it; false at once when
    // no worker runs.
    bool UnwatchAllDirectories();
    bool HasWorker() const { return m_worker.joinable(); }
    std::size_t WatchedCount();

private:
    struct SCompletion
    {
        std::uint32_t count;
        CDirWatchInfo* key;
    };

    // Asks the worker to stop watching the folder and waits until it has;
    // false when the request could not be posted.
    bool UnwatchDirectory(CDirWatchInfo& info);
    void Post(const SCompletion& completion);
    void Work();

    std::mutex m_portLock;  // over the completion queue
    std::condition_variable m_posted;
    std::deque<SCompletion> m_completions;
    std::thread m_worker;
    std::atomic<bool> m_working{false};  // false again once the worker's loop has ended
    CCriticalSection m_foldersLock;
    std::vector<CDirWatchInfo*> m_folders;
};

// Waits for a folder's stop event in rounds (5,000 milliseconds) for as long
// as the thread that sets it still runs; resets it and answers true when it
// came, false when it never can.
bool WaitForFolderEvent(CEvent& event, const std::function<bool()>& setterAlive,
                        std::uint32_t roundMs = 5000);

// One entry of the geometry watch registry: registrations of databases, each
// with a path, under the entry's own lock.
class CGeometryWatchEntry
{
public:
    struct SRegistration
    {
        CEntityDatabase* database;
        CString path;
    };

    virtual ~CGeometryWatchEntry() = default;

    SpinLockWord& Lock() { return m_lock; }
    std::list<SRegistration>& Registrations() { return m_registrations; }

private:
    SpinLockWord m_lock{0};
    std::list<SRegistration> m_registrations;
};

// The process-wide registry of watch entries that tie loaded geometry to the
// folders of its source files. In the library it is consulted only when a
// database shuts down and when the library unloads.
class CGeometryChangeWatcher : public CSingleton<CGeometryChangeWatcher>
{
public:
    CGeometryChangeWatcher();
    ~CGeometryChangeWatcher() override;  // stops the folder watches, deletes every entry

    // Guards the entry list; RemoveDatabaseRegistrations needs it held.
    SpinLockWord& ListLock() { return m_listLock; }
    // Unlinks every registration of the database from every entry.
    void RemoveDatabaseRegistrations(const CEntityDatabase* database);
    // Takes ownership of an entry; with the list lock held.
    void AddEntry(CGeometryWatchEntry* entry) { m_entries.push_back(entry); }

    CDirectoryChangeWatcher& DirectoryWatcher() { return m_directoryWatcher; }
    // The "GeometryAssociativity" setting when the watcher was built.
    bool GeometryAssociativity() const { return m_geometryAssociativity; }

private:
    SpinLockWord m_listLock{0};
    std::list<CGeometryWatchEntry*> m_entries;
    CDirectoryChangeWatcher m_directoryWatcher;
    bool m_geometryAssociativity;
};

// What a database does at shutdown: removes its registrations under the list
// lock, building the watcher on first use.
void RemoveGeometryWatchRegistrations(const CEntityDatabase* database);
