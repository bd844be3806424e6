#include "VDA/VDAFile.h"

#include <atomic>

#include "Database/InputFileProperties.h"

namespace {
std::atomic<VDAFileMaker> g_maker{nullptr};
}  // namespace

void InstallVDAFileMaker(VDAFileMaker maker)
{
    g_maker.store(maker);
}

std::unique_ptr<CVDAFile> OpenVDAFile(const CString& path)
{
    const VDAFileMaker maker = g_maker.load();
    return maker ? maker(path) : nullptr;
}
