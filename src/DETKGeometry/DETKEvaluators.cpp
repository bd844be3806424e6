#include "DETKGeometry/DETKEvaluators.h"

#include "Core/EntityTypeNumbers.h"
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
    {kTypeDETKCurveBoundedSurface, "EvaDETKCurveBoundedSurface",
     &MakeCurveKind<EvaDETKCurveBoundedSurface>},
    {kTypeDETKParametricSurface, "EvaDETKParametricSurface",
     &MakeCurveKind<EvaDETKParametricSurface>},
    {kTypeDETKParametricPatch, "EvaDETKParametricPatch", &MakeCurveKind<EvaDETKParametricPatch>},
    {kTypeDETKUniformSurface, "EvaDETKUniformSurface", &MakeCurveKind<EvaDETKUniformSurface>},
    {kTypeDETKBoundaryCurve, "EvaDETKBoundaryCurve", &MakeOnSurface<EvaDETKBoundaryCurve>},
    {kTypeDETKCompositeCurveSegment, "EvaDETKCompositeCurveSegment",
     &MakeCurveKind<EvaDETKCompositeCurveSegment>},
    {kTypeDETKOuterBoundaryCurve, "EvaDETKOuterBoundaryCurve",
     &MakeOnSurface<EvaDETKOuterBoundaryCurve>},
    {kTypeDETKQuasiUniformCurve, "EvaDETKQuasiUniformCurve",
     &MakeCurveKind<EvaDETKQuasiUniformCurve>},
    {kTypeDETKLine, "EvaDETKLine", &MakeCurveKind<EvaDETKLine>},
    {kTypeDETKTrimmedCurve, "EvaDETKTrimmedCurve", &MakeCurveKind<EvaDETKTrimmedCurve>},
    {kTypeDETKPlane, "EvaDETKPlane", &MakeCurveKind<EvaDETKPlane>},
    {kTypeDETKCompositeCurve, "EvaDETKCompositeCurve", &MakeCurveKind<EvaDETKCompositeCurve>},
    {kTypeDETKCircle, "EvaDETKCircle", &MakeCurveKind<EvaDETKCircle>},
    {kTypeDETKEllipse, "EvaDETKEllipse", &MakeCurveKind<EvaDETKEllipse>},
    {kTypeDETKHyperbola, "EvaDETKHyperbola", &MakeCurveKind<EvaDETKHyperbola>},
    {kTypeDETKParabola, "EvaDETKParabola", &MakeCurveKind<EvaDETKParabola>},
    {kTypeDETKBSplineCurveWithKnots, "EvaDETKBSplineCurveWithKnots",
     &MakeCurveKind<EvaDETKBSplineCurveWithKnots>},
    {kTypeDETKPolyline, "EvaDETKPolyline", &MakeCurveKind<EvaDETKPolyline>},
    {kTypeDETKBezierCurve, "EvaDETKBezierCurve", &MakeCurveKind<EvaDETKBezierCurve>},
    {kTypeDETKOffsetSurface, "EvaDETKOffsetSurface", &MakeCurveKind<EvaDETKOffsetSurface>},
    {kTypeDETKSphericalSurface, "EvaDETKSphericalSurface", &MakeCurveKind<EvaDETKSphericalSurface>},
    {kTypeDETKSurfaceOfLinearExtrusion, "EvaDETKSurfaceOfLinearExtrusion",
     &MakeCurveKind<EvaDETKSurfaceOfLinearExtrusion>},
    {kTypeDETKSurfaceOfRevolution, "EvaDETKSurfaceOfRevolution",
     &MakeCurveKind<EvaDETKSurfaceOfRevolution>},
    {kTypeDETKRectangularTrimmedSurface, "EvaDETKRectangularTrimmedSurface",
     &MakeCurveKind<EvaDETKRectangularTrimmedSurface>},
    {kTypeDETKBSplineSurfaceWithKnots, "EvaDETKBSplineSurfaceWithKnots",
     &MakeCurveKind<EvaDETKBSplineSurfaceWithKnots>},
    {kTypeDETKRationalBSplineCurveWithKnots, "EvaDETKRationalBSplineCurveWithKnots",
     &MakeCurveKind<EvaDETKRationalBSplineCurveWithKnots>},
    {kTypeDETKRationalBSplineSurfaceWithKnots, "EvaDETKRationalBSplineSurfaceWithKnots",
     &MakeCurveKind<EvaDETKRationalBSplineSurfaceWithKnots>},
    {kTypeDETKRuledSurface, "EvaDETKRuledSurface", &MakeCurveKind<EvaDETKRuledSurface>},
    {kTypeDETKGenericFace, "EvaDETKGenericFace", &MakeCurveKind<EvaDETKGenericFace>},
};
}  // namespace

std::span<const SEvaluatorCreatorRow> DETKEvaluatorCreators()
{
    return kCreators;
}
