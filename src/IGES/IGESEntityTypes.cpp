#include "IGES/IGESEntityTypes.h"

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
const SEntityCreatorRow kCreators[] = {
    {0, &CreateEntityOf<IGESNull>},
    {100, &CreateEntityOf<IGESCircularArc>},
    {102, &CreateEntityOf<IGESCompositeCurve>},
    {104, &CreateEntityOf<IGESConicArc>},
    {106, &CreateEntityOf<IGESCopiousData>},
    {108, &CreateEntityOf<IGESPlane>},
    {110, &CreateEntityOf<IGESLine>},
    {112, &CreateEntityOf<IGESParametricSplineCurve>},
    {114, &CreateEntityOf<IGESParametricSplineSurface>},
    {116, &CreateEntityOf<IGESPoint>},
    {118, &CreateEntityOf<IGESRuledSurface>},
    {120, &CreateEntityOf<IGESSurfaceofRevolution>},
    {122, &CreateEntityOf<IGESTabulatedCylinder>},
    {123, &CreateEntityOf<IGESDirection>},
    {124, &CreateEntityOf<IGESTransformationMatrix>},
    {126, &CreateEntityOf<IGESRationalBSplineCurve>},
    {128, &CreateEntityOf<IGESRationalBSplineSurface>},
    {130, &CreateEntityOf<IGESOffsetCurve>},
    {140, &CreateEntityOf<IGESOffsetSurface>},
    {141, &CreateEntityOf<IGESBoundary>},
    {142, &CreateEntityOf<IGESCurveonaParametricSurface>},
    {143, &CreateEntityOf<IGESBoundedSurface>},
    {144, &CreateEntityOf<IGESTrimmedParametricSurface>},
    {158, &CreateEntityOf<IGESSphere>},
    {186, &CreateEntityOf<IGESManifoldSolidBRepObject>},
    {190, &CreateEntityOf<IGESPlaneSurface>},
    {192, &CreateEntityOf<IGESRightCircularCylindricalSurface>},
    {194, &CreateEntityOf<IGESRightCircularConicalSurface>},
    {196, &CreateEntityOf<IGESSphericalSurface>},
    {198, &CreateEntityOf<IGESToroidalSurface>},
    {308, &CreateEntityOf<IGESSubfigureDefinition>},
    {314, &CreateEntityOf<IGESColorDefinition>},
    {408, &CreateEntityOf<IGESSingularSubfigureInstance>},
    {502, &CreateEntityOf<IGESVertexList>},
    {504, &CreateEntityOf<IGESEdgeList>},
    {508, &CreateEntityOf<IGESLoop>},
    {510, &CreateEntityOf<IGESFace>},
    {514, &CreateEntityOf<IGESShell>},
};
}  // namespace

std::span<const SEntityCreatorRow> IGESEntityCreators()
{
    return kCreators;
}

std::unique_ptr<CEntityBase> CreateIGESPlaceholder(std::int32_t igesType)
{
    auto placeholder = std::make_unique<IGESNull>();
    placeholder->SetIGESEntityType(igesType);
    return placeholder;
}
