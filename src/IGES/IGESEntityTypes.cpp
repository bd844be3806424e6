/*
 * Links IGES entity type numbers to the classes that stand for them. A constant table pairs each
 * number with a function made from the CreateEntityOf template, and IGESEntityCreators hands that
 * table out for other code to search. CreateIGESPlaceholder works apart from the table and makes a
 * null entity that carries a given IGES type number. Nothing here changes after start-up, so both
 * functions can be called in any order.
 */
#include "IGES/IGESEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESBRepEntities.h"
#include "IGES/IGESColorDefinition.h"
#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESCopiousData.h"
#include "IGES/IGESNull.h"
#include "IGES/IGESParametricSplineCurve.h"
#include "IGES/IGESParametricSplineSurface.h"
#include "IGES/IGESRationalBSplineCurve.h"
#include "IGES/IGESRationalBSplineSurface.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSphere.h"
#include "IGES/IGESSubfigures.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESSweptSurfaces.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"

namespace {
// A new entity class needs its header included above and a row here, or the table offers no way to
// create it. The number and the class in a row must belong together: the compiler accepts a wrong
// pair, and an entity of one type would then be built as another class.
const SEntityCreatorRow kCreators[] = {
    {kTypeIGESNull, &CreateEntityOf<IGESNull>},
    {kTypeIGESCircularArc, &CreateEntityOf<IGESCircularArc>},
    {kTypeIGESCompositeCurve, &CreateEntityOf<IGESCompositeCurve>},
    {kTypeIGESConicArc, &CreateEntityOf<IGESConicArc>},
    {kTypeIGESCopiousData, &CreateEntityOf<IGESCopiousData>},
    {kTypeIGESPlane, &CreateEntityOf<IGESPlane>},
    {kTypeIGESLine, &CreateEntityOf<IGESLine>},
    {kTypeIGESParametricSplineCurve, &CreateEntityOf<IGESParametricSplineCurve>},
    {kTypeIGESParametricSplineSurface, &CreateEntityOf<IGESParametricSplineSurface>},
    {kTypeIGESPoint, &CreateEntityOf<IGESPoint>},
    {kTypeIGESRuledSurface, &CreateEntityOf<IGESRuledSurface>},
    {kTypeIGESSurfaceofRevolution, &CreateEntityOf<IGESSurfaceofRevolution>},
    {kTypeIGESTabulatedCylinder, &CreateEntityOf<IGESTabulatedCylinder>},
    {kTypeIGESDirection, &CreateEntityOf<IGESDirection>},
    {kTypeIGESTransformationMatrix, &CreateEntityOf<IGESTransformationMatrix>},
    {kTypeIGESRationalBSplineCurve, &CreateEntityOf<IGESRationalBSplineCurve>},
    {kTypeIGESRationalBSplineSurface, &CreateEntityOf<IGESRationalBSplineSurface>},
    {kTypeIGESOffsetCurve, &CreateEntityOf<IGESOffsetCurve>},
    {kTypeIGESOffsetSurface, &CreateEntityOf<IGESOffsetSurface>},
    {kTypeIGESBoundary, &CreateEntityOf<IGESBoundary>},
    {kTypeIGESCurveonaParametricSurface, &CreateEntityOf<IGESCurveonaParametricSurface>},
    {kTypeIGESBoundedSurface, &CreateEntityOf<IGESBoundedSurface>},
    {kTypeIGESTrimmedParametricSurface, &CreateEntityOf<IGESTrimmedParametricSurface>},
    {kTypeIGESSphere, &CreateEntityOf<IGESSphere>},
    {kTypeIGESManifoldSolidBRepObject, &CreateEntityOf<IGESManifoldSolidBRepObject>},
    {kTypeIGESPlaneSurface, &CreateEntityOf<IGESPlaneSurface>},
    {kTypeIGESRightCircularCylindricalSurface,
     &CreateEntityOf<IGESRightCircularCylindricalSurface>},
    {kTypeIGESRightCircularConicalSurface, &CreateEntityOf<IGESRightCircularConicalSurface>},
    {kTypeIGESSphericalSurface, &CreateEntityOf<IGESSphericalSurface>},
    {kTypeIGESToroidalSurface, &CreateEntityOf<IGESToroidalSurface>},
    {kTypeIGESSubfigureDefinition, &CreateEntityOf<IGESSubfigureDefinition>},
    {kTypeIGESColorDefinition, &CreateEntityOf<IGESColorDefinition>},
    {kTypeIGESSingularSubfigureInstance, &CreateEntityOf<IGESSingularSubfigureInstance>},
    {kTypeIGESVertexList, &CreateEntityOf<IGESVertexList>},
    {kTypeIGESEdgeList, &CreateEntityOf<IGESEdgeList>},
    {kTypeIGESLoop, &CreateEntityOf<IGESLoop>},
    {kTypeIGESFace, &CreateEntityOf<IGESFace>},
    {kTypeIGESShell, &CreateEntityOf<IGESShell>},
};
}  // namespace

// The span points into the static table, so it stays valid for the whole run and callers need not
// copy it.
std::span<const SEntityCreatorRow> IGESEntityCreators()
{
    return kCreators;
}

// The number is stored as given and not looked up in kCreators, so a type that has a class of its
// own also gets an IGESNull here. The caller owns the result and sees it as a CEntityBase.
std::unique_ptr<CEntityBase> CreateIGESPlaceholder(std::int32_t igesType)
{
    auto placeholder = std::make_unique<IGESNull>();
    placeholder->SetIGESEntityType(igesType);
    return placeholder;
}
