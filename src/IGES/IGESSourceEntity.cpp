/*
 * Forwards source entity creation to the maker installed last, held in one atomic pointer for the
 * whole process.
 */
#include "IGES/IGESSourceEntity.h"

#include <atomic>

namespace {
std::atomic<IGESSourceEntityMaker> g_maker{nullptr};
}  // namespace

void InstallIGESSourceEntityMaker(IGESSourceEntityMaker maker)
{
    g_maker = maker;
}

CEntityKey MakeIGESSourceEntity(CEntityDatabase& database, const CString& path,
                                const CString& system, const CString& preprocessor,
                                float unitFactor)
{
    // Loaded once, so the pointer tested is the one called even if another thread replaces it
    // meanwhile.
    const IGESSourceEntityMaker maker = g_maker;
    return maker ? maker(database, path, system, preprocessor, unitFactor) : kNoEntity;
}
