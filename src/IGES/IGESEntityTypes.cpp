#include "IGES/IGESEntityTypes.h"

#include "IGES/IGESColorDefinition.h"
#include "IGES/IGESNull.h"
#include "IGES/IGESRationalBSplineSurface.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGES/IGESTrimmingEntities.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {0, &CreateEntityOf<IGESNull>},
    {108, &CreateEntityOf<IGESPlane>},
    {120, &CreateEntityOf<IGESSurfaceofRevolution>},
    {124, &CreateEntityOf<IGESTransformationMatrix>},
    {128, &CreateEntityOf<IGESRationalBSplineSurface>},
    {141, &CreateEntityOf<IGESBoundary>},
    {142, &CreateEntityOf<IGESCurveonaParametricSurface>},
    {143, &CreateEntityOf<IGESBoundedSurface>},
    {192, &CreateEntityOf<IGESRightCircularCylindricalSurface>},
    {314, &CreateEntityOf<IGESColorDefinition>},
    {508, &CreateEntityOf<IGESLoop>},
    {510, &CreateEntityOf<IGESFace>},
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
