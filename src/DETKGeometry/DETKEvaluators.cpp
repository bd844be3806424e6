#include "DETKGeometry/DETKEvaluators.h"

#include "DETKGeometry/EvaDETKBounded.h"
#include "DETKGeometry/EvaDETKCurves.h"
#include "DETKGeometry/EvaDETKSurfaces.h"

namespace {
// Boundary curves share the surface holder that the creator's surface
// argument carries.
template <class T>
std::unique_ptr<EvaBase> MakeOnSurface(CEntityDatabase& database, CEntityKey& key,
                                       CEntityKey& workPlaneKey, std::int32_t depth, bool,
                                       CEvaluatorHolder& surface, std::int32_t, CEntityKey&)
{
    return std::make_unique<T>(database, key, workPlaneKey, depth, surface);
}

constexpr SEvaluatorCreatorRow kCreators[] = {
    {2001, "EvaDETKCurveBoundedSurface", &MakeCurveKind<EvaDETKCurveBoundedSurface>},
    {2002, "EvaDETKParametricSurface", &MakeCurveKind<EvaDETKParametricSurface>},
    {2003, "EvaDETKParametricPatch", &MakeCurveKind<EvaDETKParametricPatch>},
    {2004, "EvaDETKUniformSurface", &MakeCurveKind<EvaDETKUniformSurface>},
    {2006, "EvaDETKBoundaryCurve", &MakeOnSurface<EvaDETKBoundaryCurve>},
    {2007, "EvaDETKCompositeCurveSegment", &MakeCurveKind<EvaDETKCompositeCurveSegment>},
    {2008, "EvaDETKOuterBoundaryCurve", &MakeOnSurface<EvaDETKOuterBoundaryCurve>},
    {2013, "EvaDETKQuasiUniformCurve", &MakeCurveKind<EvaDETKQuasiUniformCurve>},
    {2014, "EvaDETKLine", &MakeCurveKind<EvaDETKLine>},
    {2018, "EvaDETKTrimmedCurve", &MakeCurveKind<EvaDETKTrimmedCurve>},
    {2019, "EvaDETKPlane", &MakeCurveKind<EvaDETKPlane>},
    {2020, "EvaDETKCompositeCurve", &MakeCurveKind<EvaDETKCompositeCurve>},
    {2023, "EvaDETKCircle", &MakeCurveKind<EvaDETKCircle>},
    {2027, "EvaDETKEllipse", &MakeCurveKind<EvaDETKEllipse>},
    {2028, "EvaDETKHyperbola", &MakeCurveKind<EvaDETKHyperbola>},
    {2032, "EvaDETKParabola", &MakeCurveKind<EvaDETKParabola>},
    {2037, "EvaDETKBSplineCurveWithKnots", &MakeCurveKind<EvaDETKBSplineCurveWithKnots>},
    {2054, "EvaDETKPolyline", &MakeCurveKind<EvaDETKPolyline>},
    {2058, "EvaDETKBezierCurve", &MakeCurveKind<EvaDETKBezierCurve>},
    {2061, "EvaDETKOffsetSurface", &MakeCurveKind<EvaDETKOffsetSurface>},
    {2067, "EvaDETKSphericalSurface", &MakeCurveKind<EvaDETKSphericalSurface>},
    {2070, "EvaDETKSurfaceOfLinearExtrusion", &MakeCurveKind<EvaDETKSurfaceOfLinearExtrusion>},
    {2071, "EvaDETKSurfaceOfRevolution", &MakeCurveKind<EvaDETKSurfaceOfRevolution>},
    {2074, "EvaDETKRectangularTrimmedSurface", &MakeCurveKind<EvaDETKRectangularTrimmedSurface>},
    {2076, "EvaDETKBSplineSurfaceWithKnots", &MakeCurveKind<EvaDETKBSplineSurfaceWithKnots>},
    {2098, "EvaDETKRationalBSplineCurveWithKnots",
     &MakeCurveKind<EvaDETKRationalBSplineCurveWithKnots>},
    {2099, "EvaDETKRationalBSplineSurfaceWithKnots",
     &MakeCurveKind<EvaDETKRationalBSplineSurfaceWithKnots>},
    {2102, "EvaDETKRuledSurface", &MakeCurveKind<EvaDETKRuledSurface>},
    {2103, "EvaDETKGenericFace", &MakeCurveKind<EvaDETKGenericFace>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DETKEvaluatorCreators()
{
    return kCreators;
}
