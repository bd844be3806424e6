#include "Core/ModelElementKinds.h"

#include <algorithm>
#include <initializer_list>

#include "Core/EntityTypeNumbers.h"

namespace {
// Type numbers below this are the IGES entity numbers themselves.
constexpr std::int32_t kLastIGESType = 999;

bool IsOneOf(std::int32_t type, std::initializer_list<std::int32_t> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}
}  // namespace

EModelElementKind ModelElementKind(std::int32_t type)
{
    // The elements of VDA-FS files are no meshes: faces and top surfaces are
    // trimmed surfaces, curves on surfaces and their sets are curves.
    if (IsOneOf(type, {kTypeVDABoundedSurface, kTypeVDATopSurface}))
        return EModelElementKind::kTrimmedSurface;
    if (type == kTypeVDASurface)
        return EModelElementKind::kSurface;
    if (IsOneOf(type, {kTypeVDACircularArc, kTypeVDAPointSequence, kTypeVDAPointVectorSequence,
                       kTypeVDACurve, kTypeVDACurveOnSurface, kTypeVDAClosedCurveSetOnSurface}))
        return EModelElementKind::kCurve;
    if (type == kTypeVDAPoint)
        return EModelElementKind::kPoint;
    // Structure, as the IGES matrices and lists are.
    if (IsOneOf(type, {kTypeVDATMatrix, kTypeVDATList, kTypeVDAGroup}))
        return EModelElementKind::kNone;
    if (type > kLastIGESType)
        return EModelElementKind::kMesh;
    if (IsOneOf(type, {kTypeIGESBoundedSurface, kTypeIGESTrimmedParametricSurface, kTypeIGESFace}))
        return EModelElementKind::kTrimmedSurface;
    if (IsOneOf(type, {kTypeIGESPlane, kTypeIGESParametricSplineSurface, kTypeIGESRuledSurface,
                       kTypeIGESSurfaceofRevolution, kTypeIGESTabulatedCylinder,
                       kTypeIGESRationalBSplineSurface, kTypeIGESOffsetSurface, kTypeIGESSphere,
                       kTypeIGESPlaneSurface, kTypeIGESRightCircularCylindricalSurface,
                       kTypeIGESRightCircularConicalSurface, kTypeIGESSphericalSurface,
                       kTypeIGESToroidalSurface}))
        return EModelElementKind::kSurface;
    if (IsOneOf(type, {kTypeIGESCircularArc, kTypeIGESCompositeCurve, kTypeIGESConicArc,
                       kTypeIGESCopiousData, kTypeIGESLine, kTypeIGESParametricSplineCurve,
                       kTypeIGESRationalBSplineCurve, kTypeIGESOffsetCurve, kTypeIGESBoundary,
                       kTypeIGESCurveonaParametricSurface}))
        return EModelElementKind::kCurve;
    if (type == kTypeIGESPoint)
        return EModelElementKind::kPoint;
    return EModelElementKind::kNone;
}
