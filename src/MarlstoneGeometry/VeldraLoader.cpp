/*
 * Reads a part file through the kernel installed for the process and turns its model into database
 * entities. LoadGeometry checks the detected file type, takes its own reference to the installed
 * kernel, and then under the kernel lock obtains session, stream, banner and container in that
 * order before handing the container to the inherited LoadModel walk. A second, short-lived lock
 * guards only the pointer to the installed kernel, so installing or fetching one does not wait for
 * a running load.
 */
#include "MarlstoneGeometry/VeldraLoader.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <new>

#include "Core/Exceptions.h"
#include "Core/FileTypes.h"
#include "Core/LiveWorkUnit.h"
#include "Core/LogFile.h"
#include "Core/Paths.h"
#include "Core/ThreadDatabase.h"
#include "Database/EntityDatabase.h"
#include "MeshFiles/MeshFileSupport.h"

namespace {
constexpr std::int32_t kFileTypeVeldra = 20;
constexpr std::int32_t kKernelError = kLogError | kLogKernelCategory;

// Every load talks to the one kernel under this lock, held for the whole load.
std::mutex& KernelLock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& BackendLock()
{
    static std::mutex lock;
    return lock;
}

// Returns a reference to the shared slot itself, so the caller must hold BackendLock for as long
// as it uses the result.
std::shared_ptr<IMarlstoneKernel>& Backend()
{
    static std::shared_ptr<IMarlstoneKernel> backend;
    return backend;
}

CString Lower(CString text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void InstallMarlstoneKernel(std::shared_ptr<IMarlstoneKernel> kernel)
{
    const std::lock_guard guard(BackendLock());
    Backend() = std::move(kernel);
}

// Hands out a copy, so a load keeps its kernel alive even if another is installed meanwhile.
std::shared_ptr<IMarlstoneKernel> InstalledMarlstoneKernel()
{
    const std::lock_guard guard(BackendLock());
    return Backend();
}

CVeldraLoader::CVeldraLoader(CString path, CEntityKey placementKey)
    : CMarlstoneParser(std::move(path)), m_placementKey(placementKey)
{
}

KHandle<IKernelStream> CVeldraLoader::OpenFileStream(IKernelSession& session)
{
    try {
        return session.OpenStream(ToLatin1(Path()));
    } catch (const CMarlstoneKernelError& error) {
        CLogFilePtr(kKernelError, GetThreadDatabase())
            .AppendText("CMarlstoneLoader::OpenFileStream : KXKernelError exception (")
            .AppendString(std::to_string(error.Code()))
            .AppendText(") caught\n");
        if (error.Code() != kMarlstoneErrorFileNotFound)
            throw;
        // Only the file name is lowered and the folder keeps its case. An exception from this
        // second open leaves the function directly, as handlers of the same try do not catch it.
        const CString lowered = JoinPath(GetFolderOfPath(Path()), Lower(GetFileName(Path())));
        return session.OpenStream(ToLatin1(lowered));
    } catch (const CMarlstoneKernelThrowable& thrown) {
        CLogFilePtr(kKernelError, GetThreadDatabase())
            .AppendText("CMarlstoneLoader::OpenFileStream : Marlstone exception (")
            .AppendString(KernelText(thrown.ClassName()))
            .AppendText(") caught");
        throw;
    } catch (...) {
        CLogFilePtr(kKernelError, GetThreadDatabase())
            .AppendText("CMarlstoneLoader::OpenFileStream : Unknown exception caught");
        throw;
    }
}

bool CVeldraLoader::LoadGeometry(CEntityDatabase& database, EntityList& keys, bool& accepted,
                                 LiveWorkUnit& workUnit)
{
    const CString extension = Lower(GetTypeExtension(Path()));
    if (DetectFileType(Path()) != kFileTypeVeldra)
        return false;
    // Without a kernel nothing can be read: the file is declined untouched.
    const std::shared_ptr<IMarlstoneKernel> kernel = InstalledMarlstoneKernel();
    if (!kernel)
        return false;
    CreateDefaultColor(database, keys);
    // Counted after the default colour is made, so that entity cannot pass for converted geometry.
    const std::uint64_t before = keys.Size();
    // Stays empty when an exception cuts the load short, which the final return treats as false.
    std::optional<bool> walked;
    try {
        // Declared before the handles, so on every way out they are released while the lock is
        // still held.
        const std::lock_guard guard(KernelLock());
        const KHandle<IKernelSession> session = kernel->GetSession();
        if (!session)
            return false;
        const KHandle<IKernelStream> stream = OpenFileStream(*session);
        if (!stream)
            return false;
        Version() = CMarlstoneVersionInformation(KernelText(session->ReadBanner(*stream)));
        if (extension != ".prt" && extension != ".xpr")
            return false;
        const KHandle<IKernelContainer> container = session->LoadModel(*stream, true);
        if (!container)
            return false;
        // Set before the walk, so it stays true even if the walk throws.
        accepted = true;
        walked = LoadModel(database, m_placementKey, container, workUnit);
    } catch (const CPlanTerminationException&) {
        // A cancel is the run's, not the kernel's: no other reader may follow.
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        CLogFilePtr(kKernelError, &database)
            .AppendText("CVeldraLoader::LoadGeometry : Caught exception thrown by Marlstone");
    }
    return walked.value_or(false) && keys.Size() > before;
}
