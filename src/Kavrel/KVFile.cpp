/*
 * Keeps the installed reader maker in one atomic pointer; opening a path yields null while none is
 * installed.
 */
#include "Kavrel/KVFile.h"

#include <atomic>

#include "Database/InputFileProperties.h"

namespace {
std::atomic<KVFileMaker> g_maker{nullptr};
}  // namespace

void InstallKVFileMaker(KVFileMaker maker)
{
    g_maker.store(maker);
}

std::unique_ptr<CKVFile> OpenKVFile(const CString& path)
{
    const KVFileMaker maker = g_maker.load();
    return maker ? maker(path) : nullptr;
}
