// The VDA-FS reader over arbitrary bytes, as the loader runs it (the format
// check, the file pass, each element's record), then the surface
// tessellation of whatever it loaded. Bad input must end in the library's own
// exceptions, never in a crash, a sanitizer report, a read outside the
// mapping or a hang.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "Database/GeometryBase.h"
#include "Platform/Exception.h"
#include "Templates/TypedDtbObjectPtr.h"
#include "VDA/VDAFile.h"
#include "plans/Tessellation/TessellationPlanFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = WriteFuzzInput(data, size, "part.vda");
    STessellationDatabase session;
    try {
        CVDAFile file(path);
        file.SetCollectErrors(false);
        if (!file.ReadHeader())
            return 0;
        file.SetCollectErrors(true);
        EntityList keys(false);
        if (!file.Read(session.database, keys))
            return 0;
        EntityList loaded(true);
        EntityList extra(false);
        for (const CEntityKey key : keys.Elements()) {
            try {
                CTypedDtbObjectPtrW<CGeometryBase> entity;
                entity.Attach(&session.database, key);
                if (file.InputRecord(*entity, key, extra))
                    loaded.Add(key);
            } catch (const CExceptionSourceLocation&) {
            }
            session.database.GetEntityStore().CommitEntity(key);
        }
        loaded.Unite(extra);
        if (loaded.Elements().empty())
            return 0;
        session.RunPlan(session.SurfacePlan(session.GeometryPlan(loaded)));
    } catch (const CException&) {
    }
    return 0;
}
