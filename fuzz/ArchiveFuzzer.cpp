// The entity archive reader over arbitrary bytes, as a project file is
// opened.
#include <cstddef>
#include <cstdint>

#include "Database/EntityArchiveFile.h"
#include "FuzzInput.h"
#include "Platform/Exception.h"
#include "Support/LogCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = WriteFuzzInput(data, size, "project.hba");
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    try {
        LoadEntityArchive(logged.database, path.c_str());
    } catch (const CException&) {
    }
    return 0;
}
