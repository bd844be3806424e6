/*
 * Ties the four Parasolid type numbers to the functions that build their evaluators. The surface
 * and the SP-curve go through the shared MakePlaced template, while the loop and the trimmed
 * surface have adapters here because their constructors take different arguments.
 */
#include "ParasolidGeometry/ParasolidEvaluators.h"

#include "Evaluator/EvaluatorHolder.h"
#include "ParasolidGeometry/EvaParasolid.h"
#include "ParasolidGeometry/ParasolidEntities.h"

namespace {
// A loop shares the trimmed surface's surface evaluator when it is given one.
std::unique_ptr<EvaBase> MakeLoop(CEntityDatabase& database, CEntityKey& key,
                                  CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                  CEvaluatorHolder& surface, std::int32_t, CEntityKey& placementKey)
{
    // The constructor takes the placement key before the surface holder, the reverse of the
    // creator's own parameter order.
    return std::make_unique<EvaPKBoundaryLoop>(database, key, workPlaneKey, depth, placementKey,
                                               surface);
}

std::unique_ptr<EvaBase> MakeTrimmed(CEntityDatabase& database, CEntityKey& key,
                                     CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                     CEvaluatorHolder&, std::int32_t, CEntityKey&)
{
    // The surface holder and placement key passed in are not used for a trimmed surface.
    return std::make_unique<EvaPKTrimmedSurface>(database, key, workPlaneKey, depth);
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypePKRationalBSplineSurface, "EvaPKRationalBSplineSurface",
     &MakePlaced<EvaPKRationalBSplineSurface>},
    {kTypePKSPCurve, "EvaPKSPCurve", &MakePlaced<EvaPKSPCurve>},
    {kTypePKBoundaryLoop, "EvaPKBoundaryLoop", &MakeLoop},
    {kTypePKTrimmedSurface, "EvaPKTrimmedSurface", &MakeTrimmed},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> ParasolidEvaluatorCreators()
{
    return kCreators;
}
