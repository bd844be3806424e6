/*
 * Ties each VDA-FS entity type to a function that builds its evaluator, and hands the table out as
 * a span. Placed curves and surfaces, curves on a surface and faces need different constructor
 * arguments, so adapters bring them to one common signature.
 */
#include "VDAGeometry/VDAEvaluators.h"

#include "Evaluator/SubEvaluators.h"
#include "VDA/VDAEntities.h"
#include "VDAGeometry/EvaVDAClosedCurveSetOnSurface.h"
#include "VDAGeometry/EvaVDACurve.h"
#include "VDAGeometry/EvaVDASurface.h"

namespace {
// Curves on the surface take the surface holder and the trimming preference
// that the creator's surface and index arguments carry.
template <class T>
std::unique_ptr<EvaBase> MakeOnSurface(CEntityDatabase& database, CEntityKey& key,
                                       CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                       CEvaluatorHolder& surface, std::int32_t index,
                                       CEntityKey& placementKey)
{
    // The index argument is not passed on raw; TrimmingPreferenceOf turns it into the preference
    // by which EvaVDACurveOnSurface picks its mode.
    return std::make_unique<T>(database, key, workPlaneKey, depth, placementKey, surface,
                               TrimmingPreferenceOf(index));
}

std::unique_ptr<EvaBase> MakeFace(CEntityDatabase& database, CEntityKey& key,
                                  CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                  CEvaluatorHolder&, std::int32_t index, CEntityKey&)
{
    // The surface holder and placement key are ignored, since the face creates its own surface
    // evaluator and its constructor takes no placement.
    return std::make_unique<EvaVDABoundedSurface>(database, key, workPlaneKey, depth,
                                                  TrimmingPreferenceOf(index));
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeVDACircularArc, "EvaVDACircularArc", &MakePlaced<EvaVDACircularArc>},
    {kTypeVDACurve, "EvaVDACurve", &MakePlaced<EvaVDACurve>},
    {kTypeVDASurface, "EvaVDASurface", &MakePlaced<EvaVDASurface>},
    {kTypeVDAClosedCurveSetOnSurface, "EvaVDAClosedCurveSetOnSurface",
     &MakeOnSurface<EvaVDAClosedCurveSetOnSurface>},
    {kTypeVDACurveOnSurface, "EvaVDACurveOnSurface", &MakeOnSurface<EvaVDACurveOnSurface>},
    {kTypeVDABoundedSurface, "EvaVDABoundedSurface", &MakeFace},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> VDAEvaluatorCreators()
{
    // The span does not own the rows; it stays valid because the table has static storage.
    return kCreators;
}
