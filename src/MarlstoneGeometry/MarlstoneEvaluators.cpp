/*
 * Maps geometry type numbers to functions that build the matching evaluators, and returns the map
 * as a span over a static table. The functions share one signature so that they fit the same
 * column, and the two written here leave the arguments they do not use unnamed. Most rows use the
 * MakePlaced template instead.
 */
#include "MarlstoneGeometry/MarlstoneEvaluators.h"

#include "Evaluator/EvaluatorHolder.h"
#include "MarlstoneGeometry/EvaMarlstone.h"
#include "MarlstoneGeometry/MarlstoneEntities.h"

namespace {
// A boundary shares the face's surface evaluator when it is given one.
std::unique_ptr<EvaBase> MakeBoundary(CEntityDatabase& database, CEntityKey& key,
                                      CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                      CEvaluatorHolder& surface, std::int32_t,
                                      CEntityKey& placementKey)
{
    // The surface holder goes last here, although the maker receives it before the placement key.
    return std::make_unique<EvaMarlstoneBoundary>(database, key, workPlaneKey, depth, placementKey,
                                                  surface);
}

// A face is given neither the caller's surface holder nor its placement key.
std::unique_ptr<EvaBase> MakeFace(CEntityDatabase& database, CEntityKey& key,
                                  CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                  CEvaluatorHolder&, std::int32_t, CEntityKey&)
{
    return std::make_unique<EvaMarlstoneFace>(database, key, workPlaneKey, depth);
}

// Type number, name and maker must agree within a row. Coordinate systems and datums have no row.
constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeMarlstoneFace, "EvaMarlstoneFace", &MakeFace},
    {kTypeMarlstoneBoundary, "EvaMarlstoneBoundary", &MakeBoundary},
    {kTypeMarlstoneBSplineSurface, "EvaMarlstoneBSplineSurface",
     &MakePlaced<EvaMarlstoneBSplineSurface>},
    {kTypeMarlstoneBSplineCurve, "EvaMarlstoneBSplineCurve", &MakePlaced<EvaMarlstoneBSplineCurve>},
    {kTypeMarlstonePlane, "EvaMarlstonePlane", &MakePlaced<EvaMarlstonePlane>},
    {kTypeMarlstoneCylinder, "EvaMarlstoneCylinder", &MakePlaced<EvaMarlstoneCylinder>},
    {kTypeMarlstoneCone, "EvaMarlstoneCone", &MakePlaced<EvaMarlstoneCone>},
    {kTypeMarlstoneCompositeCurve, "EvaMarlstoneCompositeCurve",
     &MakePlaced<EvaMarlstoneCompositeCurve>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> MarlstoneEvaluatorCreators()
{
    return kCreators;
}
