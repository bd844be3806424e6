#include "Core/ChangeWatchers.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"

namespace {
constexpr std::uint32_t kStopCount = 8;  // transfer count of a stop request
}  // namespace

CDirWatchInfo::CDirWatchInfo(CString folder)
    : m_folder(std::move(folder)),
      m_fd(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

CDirWatchInfo::~CDirWatchInfo()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CDirectoryChangeWatcher::~CDirectoryChangeWatcher()
{
    UnwatchAllDirectories();
}

bool CDirectoryChangeWatcher::WatchDirectory(const CString& folder)
{
    auto info = std::make_unique<CDirWatchInfo>(folder);
    if (!info->IsOpen())
        return false;
    std::lock_guard lock(m_foldersLock);
    m_folders.push_back(info.release());
    if (!m_worker.joinable()) {
        m_working = true;
        m_worker = std::thread([this] {
            Work();
            m_working = false;
        });
    }
    return true;
}

std::size_t CDirectoryChangeWatcher::WatchedCount()
{
    std::lock_guard lock(m_foldersLock);
    return m_folders.size();
}

bool CDirectoryChangeWatcher::UnwatchAllDirectories()
{
    if (!m_worker.joinable())
        return false;
    {
        std::lock_guard lock(m_foldersLock);
        for (CDirWatchInfo*& info : m_folders) {
            UnwatchDirectory(*info);
            delete std::exchange(info, nullptr);
        }
        m_folders.clear();
    }
    // An empty completion ends the worker.
    Post({0, nullptr});
    m_worker.join();
    m_worker = std::thread();
    std::lock_guard lock(m_portLock);
    m_completions.clear();
    return true;
}

bool CDirectoryChangeWatcher::UnwatchDirectory(CDirWatchInfo& info)
{
    {
        std::lock_guard lock(info.m_lock);
        info.m_state = CDirWatchInfo::kStopRequested;
        Post({kStopCount, &info});
    }
    return WaitForFolderEvent(info.m_stopped, [this] { return m_working.load(); });
}

void CDirectoryChangeWatcher::Post(const SCompletion& completion)
{
    {
        std::lock_guard lock(m_portLock);
        m_completions.push_back(completion);
    }
    m_posted.notify_one();
}

void CDirectoryChangeWatcher::Work()
{
    for (;;) {
        SCompletion completion;
        {
            std::unique_lock lock(m_portLock);
            m_posted.wait(lock, [this] { return !m_completions.empty(); });
            completion = m_completions.front();
            m_completions.pop_front();
        }
        if (completion.count == 0 && !completion.key)
            return;
        if (completion.count == kStopCount && completion.key) {
            CDirWatchInfo& info = *completion.key;
            std::lock_guard lock(info.m_lock);
            if (info.m_state == CDirWatchInfo::kStopRequested)
                info.m_stopped.SetEvent();
        }
    }
}

bool WaitForFolderEvent(CEvent& event, const std::function<bool()>& setterAlive,
                        std::uint32_t roundMs)
{
    for (;;) {
        if (event.Lock(roundMs)) {
            event.ResetEvent();
            return true;
        }
        // A wait that cannot end any more gives up instead of going round
        // for ever.
        if (!setterAlive())
            return false;
    }
}

CGeometryChangeWatcher::CGeometryChangeWatcher()
    : m_geometryAssociativity(CProgramSettings::Instance().ReadInt(RegistryKeys().settings,
                                                                   "GeometryAssociativity", 0) != 0)
{
}

CGeometryChangeWatcher::~CGeometryChangeWatcher()
{
    CSpinLockGuard lock(m_listLock);
    m_directoryWatcher.UnwatchAllDirectories();
    for (CGeometryWatchEntry* entry : m_entries)
        delete entry;
    m_entries.clear();
}

void CGeometryChangeWatcher::RemoveDatabaseRegistrations(const CEntityDatabase* database)
{
    for (CGeometryWatchEntry* entry : m_entries) {
        CSpinLockGuard lock(entry->Lock());
        entry->Registrations().remove_if(
            [&](const CGeometryWatchEntry::SRegistration& r) { return r.database == database; });
    }
}

void RemoveGeometryWatchRegistrations(const CEntityDatabase* database)
{
    CGeometryChangeWatcher& watcher = *CGeometryChangeWatcher::Instance();
    CSpinLockGuard lock(watcher.ListLock());
    watcher.RemoveDatabaseRegistrations(database);
}
