// The whole job over arbitrary bytes, as a new user runs it through the
// host interface: the input is read as IGES or as STL by its first bytes,
// loaded, its top-level surfaces kept and tessellated within a tolerance
// from the model's size, then finished with a raster of a few lines with a
// ball inside the model's box, linked and posted with the example G-code
// post into the run's folder. A model that reads must also machine: the
// job ends in a result or in the library's own error, never in a crash, a
// sanitizer report or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Host/KLVHBInterface.h"
#include "Support/WholeJob.h"

namespace {

// A host that drops every record: the answers of the calls are enough.
class CQuietHost : public CKLVHBInterface
{
public:
    void ReceiveRecord(std::uint32_t, void*) override {}
};

SWholeJobFolder& Folder()
{
    static SWholeJobFolder folder(KAVREL_SOURCE_DIR);
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CQuietHost host;
    // The sizing tessellation and the post plan are results a host may
    // only take when it asks for their summaries.
    host.AskForModelSummaries();
    host.AskForSummaries();
    host.AskForMessages();
    Folder().Run(host, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
