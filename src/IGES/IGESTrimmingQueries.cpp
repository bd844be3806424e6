/*
 * Answers questions about IGES trimming data for callers that hold only an evaluator or a surface
 * key. The evaluator queries look up the entity's type in the store first and open it as a
 * concrete class only when the type matches. The model-curve query instead scans the trimming
 * curves of the whole database and filters them by surface.
 */
#include "IGES/IGESTrimmingQueries.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Evaluator/evaBase.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Templates/EntityHolder.h"

namespace {
// The keys of every curve on a surface, boundary and loop, ascending.
std::vector<CEntityKey> TrimmingCurveKeys(CEntityStore& store)
{
    std::vector<CEntityKey> keys;
    for (const std::int32_t type :
         {kTypeIGESCurveonaParametricSurface, kTypeIGESBoundary, kTypeIGESLoop}) {
        const EntityList ofType = store.GetKeysOfType(type);
        keys.insert(keys.end(), ofType.Elements().begin(), ofType.Elements().end());
    }
    // Sorting gives callers a repeatable order and brings equal keys together, which std::unique
    // needs to drop duplicates.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}
}  // namespace

bool HasTrustedBoundaryOrientation(const EvaBase& evaluator)
{
    CEntityDatabase& database = evaluator.GetDatabase();
    const CEntityKey key = evaluator.GetEntityKey();
    switch (database.GetEntityStore().GetEntityType(key)) {
    case kTypeIGESFace:
    case kTypePKTrimmedSurface:
        return true;
    case kTypeIGESBoundedSurface: {
        CEntityHolderR<IGESBoundedSurface> surface(&database, key);
        // The mark starts at 0, so a bounded surface qualifies only after something has set it to
        // the reader's value.
        return surface->OrientationMark == IGESBoundedSurface::kOrientationFromReader;
    }
    default:
        return false;
    }
}

bool FaceHasOuterLoop(const EvaBase& evaluator)
{
    CEntityDatabase& database = evaluator.GetDatabase();
    const CEntityKey key = evaluator.GetEntityKey();
    // This test must precede the holder, which opens the entity as an IGESFace.
    if (database.GetEntityStore().GetEntityType(key) != kTypeIGESFace)
        return false;
    CEntityHolderR<IGESFace> face(&database, key);
    return face->OuterLoopFlag;
}

bool FaceIsInShell(const EvaBase& evaluator)
{
    CEntityDatabase& database = evaluator.GetDatabase();
    const CEntityKey key = evaluator.GetEntityKey();
    if (database.GetEntityStore().GetEntityType(key) != kTypeIGESFace)
        return false;
    CEntityHolderR<IGESFace> face(&database, key);
    return face->InShell;
}

bool IGESTrimmingModelCurves(CEntityDatabase& database, const CEntityBase& surface,
                             CEntityKey surfaceKey, std::vector<CEntityKey>& modelCurves)
{
    modelCurves.clear();
    if (!dynamic_cast<const IGESBase*>(&surface))
        return false;
    for (const CEntityKey key : TrimmingCurveKeys(database.GetEntityStore())) {
        // Boundaries and loops derive from this class, so one holder type serves all three, and
        // the inherited fields are compared. A model curve shared by two trimming curves is listed
        // twice.
        CEntityHolderR<IGESCurveonaParametricSurface> curveOnSurface(&database, key);
        if (curveOnSurface->surfaceKey == surfaceKey && curveOnSurface->modelCurveKey != kNoEntity)
            modelCurves.push_back(curveOnSurface->modelCurveKey);
    }
    return true;
}
