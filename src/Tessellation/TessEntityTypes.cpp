#include "Tessellation/TessEntityTypes.h"

#include "Tessellation/CollisionPoint.h"
#include "Tessellation/CollisionPointCollection.h"
#include "Tessellation/ColorDefinition.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/DrillingData.h"
#include "Tessellation/DrillingDataCollections.h"
#include "Tessellation/EntityCollection.h"
#include "Tessellation/FullTriangulatedSurface.h"
#include "Tessellation/InspectionCollections.h"
#include "Tessellation/InspectionEntities.h"
#include "Tessellation/SurfaceTessellation.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TessCollections.h"
#include "Tessellation/TessLinear.h"
#include "Tessellation/TessRawSurface.h"
#include "Tessellation/TessSimpleCurve.h"
#include "Tessellation/TessSurfaceCollection.h"
#include "Tessellation/TessToolpathCollections.h"
#include "Tessellation/TessToolpathKinds.h"
#include "Tessellation/TessWorkPlane.h"
#include "Tessellation/TriangulatedSurface.h"

namespace {
const SEntityCreatorRow kCreators[] = {
    {5012, &CreateEntityOf<CTessSimpleCurve>},
    {5014, &CreateEntityOf<CTessPCurve>},
    {5020, &CreateEntityOf<CTessSimpleNet>},
    {5030, &CreateEntityOf<CTessUntrimmedSurface>},
    {5032, &CreateEntityOf<CTessTrimmedSurface>},
    {5034, &CreateEntityOf<CTessStereoLithographySurface>},
    {5036, &CreateEntityOf<CTessBoundary>},
    {5037, &CreateEntityOf<CTess2DStockModelSlice>},
    {5038, &CreateEntityOf<CTessRawSurface>},
    {5042, &CreateEntityOf<CTessBadTrimmedSurface>},
    {5043, &CreateEntityOf<CTessUnparametrizedUntrimmedSurfQuad>},
    {5044, &CreateEntityOf<CTessUnparametrizedUntrimmedSurfTria>},
    {5045, &CreateEntityOf<CTriangulatedSurface>},
    {5046, &CreateEntityOf<CBadTriangulatedSurface>},
    {5047, &CreateEntityOf<CFullTriangulatedSurface>},
    {5048, &CreateEntityOf<CUntrimmedTriangulatedSurface>},
    {5049, &CreateEntityOf<CTriangulatedSurfacePCurve>},
    {5051, &CreateEntityOf<CInspectionVector>},
    {5052, &CreateEntityOf<CInspectionResult>},
    {5053, &CreateEntityOf<CDatumPoint>},
    {5054, &CreateEntityOf<CDrillingData>},
    {5057, &CreateEntityOf<CHoleDataCollection>},
    {5058, &CreateEntityOf<CCollisionPoint>},
    {5059, &CreateEntityOf<CCollisionPointCollection>},
    {5068, &CreateEntityOf<CTessToolpathImported>},
    {5069, &CreateEntityOf<CTessToolpathZImported>},
    {5070, &CreateEntityOf<CTessToolpath>},
    {5072, &CreateEntityOf<CTessToolpathRapid>},
    {5073, &CreateEntityOf<CTessToolpathRapidBreak>},
    {5076, &CreateEntityOf<CTessToolpathMill>},
    {5077, &CreateEntityOf<CTessToolpathRampUp>},
    {5078, &CreateEntityOf<CTessToolpathRampDown>},
    {5088, &CreateEntityOf<CExternalToolpath>},
    {5089, &CreateEntityOf<CTessToolpathDrilling>},
    {5091, &CreateEntityOf<CInspectionResultsCollection>},
    {5092, &CreateEntityOf<CInspectionVectorCollection>},
    {5093, &CreateEntityOf<CTessSurfaceCollection>},
    {5098, &CreateEntityOf<CDrillingDataCollection>},
    {5099, &CreateEntityOf<CTessToolpathMachineAlongCurve>},
    {5100, &CreateEntityOf<CColorDefinition>},
    {5101, &CreateEntityOf<CSystemColorDefinition>},
    {5102, &CreateEntityOf<CTessWorkPlane>},
    {5103, &CreateEntityOf<CTessBoundaryCollection>},
    {5104, &CreateEntityOf<CTessToolpathCollection>},
    {5106, &CreateEntityOf<CEntityCollection>},
    {5107, &CreateEntityOf<CTessCollection>},
    {5108, &CreateEntityOf<CMachiningPassesCollection>},
    {5109, &CreateEntityOf<CPlanCollection>},
    {5113, &CreateEntityOf<CTessToolpathAreaClear>},
    {5114, &CreateEntityOf<CTessToolpathHorizontalArea>},
    {5115, &CreateEntityOf<CTessToolpathWaterline>},
    {5116, &CreateEntityOf<CEditableBoundaryCollection>},
    {5117, &CreateEntityOf<CTessToolpathCoreRoughing>},
    {5118, &CreateEntityOf<CCompositeHoleShape>},
    {5249, &CreateEntityOf<CTessToolpathShallow>},
    {5250, &CreateEntityOf<CTessToolpathSteep>},
};
}  // namespace

std::span<const SEntityCreatorRow> TessEntityCreators()
{
    return kCreators;
}
