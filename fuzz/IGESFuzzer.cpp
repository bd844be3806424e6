// The IGES reader over arbitrary bytes, then the surface tessellation of
// whatever it loaded, as the loader and tessellation plans run them. Bad
// input must end in the library's own exceptions, never in a crash, a
// sanitizer report or a hang.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "Platform/Exception.h"
#include "plans/Tessellation/TessellationPlanFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = WriteFuzzInput(data, size, "part.igs");
    STessellationDatabase session;
    try {
        EntityList loaded(true);
        SIGESLoadRequest request;
        request.fileName = path;
        request.suppressDialogs = true;
        if (LoadIGESFile(session.database, request, nullptr, loaded) != kIGESLoaded ||
            loaded.Elements().empty())
            return 0;
        session.RunPlan(session.SurfacePlan(session.GeometryPlan(loaded)));
    } catch (const CException&) {
    }
    return 0;
}
