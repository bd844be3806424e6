/*
 * Ties the type number of each concrete tessellated entity listed here to a function that creates
 * an object of its class, and hands the pairs out as one read-only view. Code that has only a type
 * number can thus obtain an object of the right class and then call its virtual methods, such as
 * Load, without naming the class. The header of each listed class is included because a creator
 * can only be instantiated for a class whose definition is complete.
 */
#include "Tessellation/TessEntityTypes.h"

#include "Core/EntityTypeNumbers.h"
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
// The compiler does not check that number and class belong together, since all creators share one
// pointer type. If the editable boundary number were paired with CTessBoundaryCollection, the
// table would still compile. An editable record starts with the versions 1, 3, 1, though: the
// boundary loader would accept the first 1 as its own version, and the collection loader would
// then meet 3 where it accepts only 1 and raise 5712. Classes whose constructor demands a type
// number, such as CTessGeometryBase, or is protected, such as CCompletableCollection, have no row.
const SEntityCreatorRow kCreators[] = {
    {kTypeTessSimpleCurve, &CreateEntityOf<CTessSimpleCurve>},
    {kTypeTessPCurve, &CreateEntityOf<CTessPCurve>},
    {kTypeTessSimpleNet, &CreateEntityOf<CTessSimpleNet>},
    {kTypeTessUntrimmedSurface, &CreateEntityOf<CTessUntrimmedSurface>},
    {kTypeTessTrimmedSurface, &CreateEntityOf<CTessTrimmedSurface>},
    {kTypeTessStereoLithographySurface, &CreateEntityOf<CTessStereoLithographySurface>},
    {kTypeTessBoundary, &CreateEntityOf<CTessBoundary>},
    {kTypeTess2DStockModelSlice, &CreateEntityOf<CTess2DStockModelSlice>},
    {kTypeTessRawSurface, &CreateEntityOf<CTessRawSurface>},
    {kTypeTessBadTrimmedSurface, &CreateEntityOf<CTessBadTrimmedSurface>},
    {kTypeTessUnparametrizedUntrimmedSurfQuad,
     &CreateEntityOf<CTessUnparametrizedUntrimmedSurfQuad>},
    {kTypeTessUnparametrizedUntrimmedSurfTria,
     &CreateEntityOf<CTessUnparametrizedUntrimmedSurfTria>},
    {kTypeTriangulatedSurface, &CreateEntityOf<CTriangulatedSurface>},
    {kTypeBadTriangulatedSurface, &CreateEntityOf<CBadTriangulatedSurface>},
    {kTypeFullTriangulatedSurface, &CreateEntityOf<CFullTriangulatedSurface>},
    {kTypeUntrimmedTriangulatedSurface, &CreateEntityOf<CUntrimmedTriangulatedSurface>},
    {kTypeTriangulatedSurfacePCurve, &CreateEntityOf<CTriangulatedSurfacePCurve>},
    {kTypeInspectionVector, &CreateEntityOf<CInspectionVector>},
    {kTypeInspectionResult, &CreateEntityOf<CInspectionResult>},
    {kTypeDatumPoint, &CreateEntityOf<CDatumPoint>},
    {kTypeDrillingData, &CreateEntityOf<CDrillingData>},
    {kTypeHoleDataCollection, &CreateEntityOf<CHoleDataCollection>},
    {kTypeCollisionPoint, &CreateEntityOf<CCollisionPoint>},
    {kTypeCollisionPointCollection, &CreateEntityOf<CCollisionPointCollection>},
    {kTypeTessToolpathImported, &CreateEntityOf<CTessToolpathImported>},
    {kTypeTessToolpathZImported, &CreateEntityOf<CTessToolpathZImported>},
    {kTypeTessToolpath, &CreateEntityOf<CTessToolpath>},
    {kTypeTessToolpathRapid, &CreateEntityOf<CTessToolpathRapid>},
    {kTypeTessToolpathRapidBreak, &CreateEntityOf<CTessToolpathRapidBreak>},
    {kTypeTessToolpathMill, &CreateEntityOf<CTessToolpathMill>},
    {kTypeTessToolpathRampUp, &CreateEntityOf<CTessToolpathRampUp>},
    {kTypeTessToolpathRampDown, &CreateEntityOf<CTessToolpathRampDown>},
    {kTypeExternalToolpath, &CreateEntityOf<CExternalToolpath>},
    {kTypeTessToolpathDrilling, &CreateEntityOf<CTessToolpathDrilling>},
    {kTypeInspectionResultsCollection, &CreateEntityOf<CInspectionResultsCollection>},
    {kTypeInspectionVectorCollection, &CreateEntityOf<CInspectionVectorCollection>},
    {kTypeTessSurfaceCollection, &CreateEntityOf<CTessSurfaceCollection>},
    {kTypeDrillingDataCollection, &CreateEntityOf<CDrillingDataCollection>},
    {kTypeTessToolpathMachineAlongCurve, &CreateEntityOf<CTessToolpathMachineAlongCurve>},
    {kTypeColorDefinition, &CreateEntityOf<CColorDefinition>},
    {kTypeSystemColorDefinition, &CreateEntityOf<CSystemColorDefinition>},
    {kTypeTessWorkPlane, &CreateEntityOf<CTessWorkPlane>},
    {kTypeTessBoundaryCollection, &CreateEntityOf<CTessBoundaryCollection>},
    {kTypeTessToolpathCollection, &CreateEntityOf<CTessToolpathCollection>},
    {kTypeEntityCollection, &CreateEntityOf<CEntityCollection>},
    {kTypeTessCollection, &CreateEntityOf<CTessCollection>},
    {kTypeMachiningPassesCollection, &CreateEntityOf<CMachiningPassesCollection>},
    {kTypePlanCollection, &CreateEntityOf<CPlanCollection>},
    {kTypeTessToolpathAreaClear, &CreateEntityOf<CTessToolpathAreaClear>},
    {kTypeTessToolpathHorizontalArea, &CreateEntityOf<CTessToolpathHorizontalArea>},
    {kTypeTessToolpathWaterline, &CreateEntityOf<CTessToolpathWaterline>},
    {kTypeEditableBoundaryCollection, &CreateEntityOf<CEditableBoundaryCollection>},
    {kTypeTessToolpathCoreRoughing, &CreateEntityOf<CTessToolpathCoreRoughing>},
    {kTypeCompositeHoleShape, &CreateEntityOf<CCompositeHoleShape>},
    {kTypeTessToolpathShallow, &CreateEntityOf<CTessToolpathShallow>},
    {kTypeTessToolpathSteep, &CreateEntityOf<CTessToolpathSteep>},
};
}  // namespace

// A new concrete entity class needs its header included above and a row in the table; this
// function stays as it is. Callers get the rows to read only and cannot add to them or change
// them.
std::span<const SEntityCreatorRow> TessEntityCreators()
{
    // The span takes its length from the array, so no row count has to be kept in step by hand. It
    // owns nothing and copies nothing: the view stays valid because the table has static storage
    // and lasts as long as the program.
    return kCreators;
}
