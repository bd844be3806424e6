#include "IGES/IGESEvaluators.h"

#include "Evaluator/SubEvaluators.h"
#include "IGES/EvaIGESAxialSurfaces.h"
#include "IGES/EvaIGESCurveonaParametricSurface.h"
#include "IGES/EvaIGESPlane.h"
#include "IGES/EvaIGESSurfaceofRevolution.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESParametricSplineCurve.h"
#include "IGES/IGESParametricSplineSurface.h"
#include "IGES/IGESRationalBSplineCurve.h"
#include "IGES/IGESRationalBSplineSurface.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSphere.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESSweptSurfaces.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"

namespace {
// Curves on surfaces take the surface holder and the trimming preference
// that the creator's surface and index arguments carry.
std::unique_ptr<EvaBase> MakeCurveOnSurface(CEntityDatabase& database, CEntityKey& key,
                                            CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                            CEvaluatorHolder& surface, std::int32_t index,
                                            CEntityKey& placementKey)
{
    return std::make_unique<EvaIGESCurveonaParametricSurface>(
        database, key, workPlaneKey, depth, placementKey, surface, TrimmingPreferenceOf(index));
}

// Trimmed and bounded surfaces and faces take the trimming preference that
// the creator's index argument carries.
template <class T>
std::unique_ptr<EvaBase> MakeBoundedBy(CEntityDatabase& database, CEntityKey& key,
                                       CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                       CEvaluatorHolder&, std::int32_t index, CEntityKey&)
{
    return std::make_unique<T>(database, key, workPlaneKey, depth, TrimmingPreferenceOf(index));
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {kTypeIGESCircularArc, "EvaIGESCircularArc", &MakePlaced<EvaIGESCircularArc>},
    {kTypeIGESCompositeCurve, "EvaIGESCompositeCurve", &MakePlaced<EvaIGESCompositeCurve>},
    {kTypeIGESConicArc, "EvaIGESConicArc", &MakePlaced<EvaIGESConicArc>},
    {kTypeIGESCopiousData, "EvaIGESCopiousData", &MakePlaced<EvaIGESCopiousData>},
    {kTypeIGESLine, "EvaIGESLine", &MakePlaced<EvaIGESLine>},
    {kTypeIGESPlane, "EvaIGESPlane", &MakePlaced<EvaIGESPlane>},
    {kTypeIGESPlaneSurface, "EvaIGESPlaneSurface", &MakePlaced<EvaIGESPlaneSurface>},
    {kTypeIGESParametricSplineCurve, "EvaIGESParametricSplineCurve",
     &MakePlaced<EvaIGESParametricSplineCurve>},
    {kTypeIGESParametricSplineSurface, "EvaIGESParametricSplineSurface",
     &MakePlaced<EvaIGESParametricSplineSurface>},
    {kTypeIGESPoint, "EvaIGESPoint", &MakePlaced<EvaIGESPoint>},
    {kTypeIGESRuledSurface, "EvaIGESRuledSurface", &MakePlaced<EvaIGESRuledSurface>},
    {kTypeIGESSurfaceofRevolution, "EvaIGESSurfaceofRevolution",
     &MakePlaced<EvaIGESSurfaceofRevolution>},
    {kTypeIGESTabulatedCylinder, "EvaIGESTabulatedCylinder", &MakePlaced<EvaIGESTabulatedCylinder>},
    {kTypeIGESRationalBSplineCurve, "EvaIGESRationalBSplineCurve",
     &MakePlaced<EvaIGESRationalBSplineCurve>},
    {kTypeIGESRationalBSplineSurface, "EvaIGESRationalBSplineSurface",
     &MakePlaced<EvaIGESRationalBSplineSurface>},
    {kTypeIGESOffsetCurve, "EvaIGESOffsetCurve", &MakePlaced<EvaIGESOffsetCurve>},
    {kTypeIGESOffsetSurface, "EvaIGESOffsetSurface", &MakePlaced<EvaIGESOffsetSurface>},
    {kTypeIGESBoundary, "EvaIGESCurveonaParametricSurface", &MakeCurveOnSurface},
    {kTypeIGESCurveonaParametricSurface, "EvaIGESCurveonaParametricSurface", &MakeCurveOnSurface},
    {kTypeIGESBoundedSurface, "EvaIGESBoundedSurface", &MakeBoundedBy<EvaIGESBoundedSurface>},
    {kTypeIGESTrimmedParametricSurface, "EvaIGESTrimmedParametricSurface",
     &MakeBoundedBy<EvaIGESTrimmedParametricSurface>},
    {kTypeIGESSphere, "EvaIGESSphere", &MakePlaced<EvaIGESSphere>},
    {kTypeIGESRightCircularCylindricalSurface, "EvaIGESRightCircularCylindricalSurface",
     &MakePlaced<EvaIGESRightCircularCylindricalSurface>},
    {kTypeIGESRightCircularConicalSurface, "EvaIGESRightCircularConicalSurface",
     &MakePlaced<EvaIGESRightCircularConicalSurface>},
    {kTypeIGESSphericalSurface, "EvaIGESSphericalSurface", &MakePlaced<EvaIGESSphericalSurface>},
    {kTypeIGESToroidalSurface, "EvaIGESToroidalSurface", &MakePlaced<EvaIGESToroidalSurface>},
    {kTypeIGESLoop, "EvaIGESCurveonaParametricSurface", &MakeCurveOnSurface},
    {kTypeIGESFace, "EvaIGESFace", &MakeBoundedBy<EvaIGESFace>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> IGESEvaluatorCreators()
{
    return kCreators;
}
