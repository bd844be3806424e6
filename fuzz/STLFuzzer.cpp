// The STL reader over arbitrary bytes: both tests, then the load as the
// loader plan runs it.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "MeshFiles/STLFile.h"
#include "Platform/Exception.h"
#include "Support/LogCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = WriteFuzzInput(data, size, "part.stl");
    SCapturedLogDatabase logged;
    CScopedThreadDatabase context(&logged.database);
    try {
        CSTLFile file(path);
        file.SetCollectErrors(false);
        const bool recognised = file.IsBinarySTL() || file.IsAsciiSTL();
        file.SetCollectErrors(true);
        EntityList keys(false);
        if (recognised)
            file.Load(logged.database, keys, nullptr);
    } catch (const CException&) {
    }
    return 0;
}
