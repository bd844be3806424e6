/*
 * Lists which evaluator class serves an entity type for a given kind of request, and fills the
 * factory from that list. Registration runs in two passes: each listed pair of type number and
 * kind first gets a placeholder that only logs, then the installed creators are entered after the
 * placeholders. A creator's kind is read from which function signature its variant holds, so the
 * variant, the kind enumeration and the placeholder array must share one order. The same pair of
 * number and kind decides whether a listed class counts as built, and that answer comes from the
 * installed tables, not from the factory.
 */
#include "Evaluator/EvaluatorRegistrations.h"

#include <cassert>
#include <cstring>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaTransformationMatrix.h"

namespace {
// A row is identified by its type number and kind together, not by the number alone.
// kTypeTessSurfaceCollection has two rows, EvaDrawSurfaceCollection for kOptions and EvaBoxSet for
// kGeneral, and both are needed. The class name need not be unique: many linking plans share
// EvaGeneralLinkerPlan, and kTypeIGESLoop and kTypeIGESBoundary share
// EvaIGESCurveonaParametricSurface. The name is plain text that creates nothing; it is compared
// with the name in a creator row, so the two spellings must agree to the letter. A row may stand
// here without an installed creator, in which case its placeholder stays in force.
const SEvaluatorRegistration kRegistrations[] = {
    {kTypeIGESCircularArc, EEvaluatorKind::kGeometry, "EvaIGESCircularArc"},
    {kTypeIGESCompositeCurve, EEvaluatorKind::kGeometry, "EvaIGESCompositeCurve"},
    {kTypeIGESConicArc, EEvaluatorKind::kGeometry, "EvaIGESConicArc"},
    {kTypeIGESCopiousData, EEvaluatorKind::kGeometry, "EvaIGESCopiousData"},
    {kTypeIGESPlane, EEvaluatorKind::kGeometry, "EvaIGESPlane"},
    {kTypeIGESLine, EEvaluatorKind::kGeometry, "EvaIGESLine"},
    {kTypeIGESParametricSplineCurve, EEvaluatorKind::kGeometry, "EvaIGESParametricSplineCurve"},
    {kTypeIGESParametricSplineSurface, EEvaluatorKind::kGeometry, "EvaIGESParametricSplineSurface"},
    {kTypeIGESPoint, EEvaluatorKind::kGeometry, "EvaIGESPoint"},
    {kTypeIGESRuledSurface, EEvaluatorKind::kGeometry, "EvaIGESRuledSurface"},
    {kTypeIGESSurfaceofRevolution, EEvaluatorKind::kGeometry, "EvaIGESSurfaceofRevolution"},
    {kTypeIGESTabulatedCylinder, EEvaluatorKind::kGeometry, "EvaIGESTabulatedCylinder"},
    {kTypeIGESTransformationMatrix, EEvaluatorKind::kGeometry, "EvaTransformationMatrix"},
    {kTypeIGESRationalBSplineCurve, EEvaluatorKind::kGeometry, "EvaIGESRationalBSplineCurve"},
    {kTypeIGESRationalBSplineSurface, EEvaluatorKind::kGeometry, "EvaIGESRationalBSplineSurface"},
    {kTypeIGESOffsetCurve, EEvaluatorKind::kGeometry, "EvaIGESOffsetCurve"},
    {kTypeIGESOffsetSurface, EEvaluatorKind::kGeometry, "EvaIGESOffsetSurface"},
    {kTypeIGESBoundary, EEvaluatorKind::kGeometry, "EvaIGESCurveonaParametricSurface"},
    {kTypeIGESCurveonaParametricSurface, EEvaluatorKind::kGeometry,
     "EvaIGESCurveonaParametricSurface"},
    {kTypeIGESBoundedSurface, EEvaluatorKind::kGeometry, "EvaIGESBoundedSurface"},
    {kTypeIGESTrimmedParametricSurface, EEvaluatorKind::kGeometry,
     "EvaIGESTrimmedParametricSurface"},
    {kTypeIGESSphere, EEvaluatorKind::kGeometry, "EvaIGESSphere"},
    {kTypeIGESPlaneSurface, EEvaluatorKind::kGeometry, "EvaIGESPlaneSurface"},
    {kTypeIGESRightCircularCylindricalSurface, EEvaluatorKind::kGeometry,
     "EvaIGESRightCircularCylindricalSurface"},
    {kTypeIGESRightCircularConicalSurface, EEvaluatorKind::kGeometry,
     "EvaIGESRightCircularConicalSurface"},
    {kTypeIGESSphericalSurface, EEvaluatorKind::kGeometry, "EvaIGESSphericalSurface"},
    {kTypeIGESToroidalSurface, EEvaluatorKind::kGeometry, "EvaIGESToroidalSurface"},
    {kTypeIGESLoop, EEvaluatorKind::kGeometry, "EvaIGESCurveonaParametricSurface"},
    {kTypeIGESFace, EEvaluatorKind::kGeometry, "EvaIGESFace"},
    {kTypeKVBiarc, EEvaluatorKind::kGeometry, "EvaKVBiarc"},
    {kTypeKVPolysurf, EEvaluatorKind::kGeometry, "EvaKVPolysurf"},
    {kTypeKVPlane, EEvaluatorKind::kGeometry, "EvaKVPlane"},
    {kTypeKVCylinder, EEvaluatorKind::kGeometry, "EvaKVCylinder"},
    {kTypeKVCone, EEvaluatorKind::kGeometry, "EvaKVCone"},
    {kTypeKVSphere, EEvaluatorKind::kGeometry, "EvaKVSphere"},
    {kTypeKVCircle, EEvaluatorKind::kGeometry, "EvaKVCircle"},
    {kTypeKVPoint, EEvaluatorKind::kGeometry, "EvaKVPoint"},
    {kTypeKVLine, EEvaluatorKind::kGeometry, "EvaKVLine"},
    {kTypeKVTabcyl, EEvaluatorKind::kGeometry, "EvaKVTabcyl"},
    {kTypeKVRevsurf, EEvaluatorKind::kGeometry, "EvaKVRevsurf"},
    {kTypeKVPCurve, EEvaluatorKind::kGeometry, "EvaKVPCurve"},
    {kTypeKVRulsurf, EEvaluatorKind::kGeometry, "EvaKVRulsurf"},
    {kTypeKVNurbSurface, EEvaluatorKind::kGeometry, "EvaKVNurbSurface"},
    {kTypeKVTrimmedSurface, EEvaluatorKind::kGeometry, "EvaKVTrimmedSurface"},
    {kTypeMarlstoneFace, EEvaluatorKind::kGeometry, "EvaMarlstoneFace"},
    {kTypeMarlstoneBoundary, EEvaluatorKind::kGeometry, "EvaMarlstoneBoundary"},
    {kTypeMarlstoneBSplineSurface, EEvaluatorKind::kGeometry, "EvaMarlstoneBSplineSurface"},
    {kTypeMarlstoneBSplineCurve, EEvaluatorKind::kGeometry, "EvaMarlstoneBSplineCurve"},
    {kTypeMarlstonePlane, EEvaluatorKind::kGeometry, "EvaMarlstonePlane"},
    {kTypeMarlstoneCylinder, EEvaluatorKind::kGeometry, "EvaMarlstoneCylinder"},
    {kTypeMarlstoneCone, EEvaluatorKind::kGeometry, "EvaMarlstoneCone"},
    {kTypeMarlstoneCompositeCurve, EEvaluatorKind::kGeometry, "EvaMarlstoneCompositeCurve"},
    {kTypeDETKCurveBoundedSurface, EEvaluatorKind::kGeometry, "EvaDETKCurveBoundedSurface"},
    {kTypeDETKParametricSurface, EEvaluatorKind::kGeometry, "EvaDETKParametricSurface"},
    {kTypeDETKParametricPatch, EEvaluatorKind::kGeometry, "EvaDETKParametricPatch"},
    {kTypeDETKUniformSurface, EEvaluatorKind::kGeometry, "EvaDETKUniformSurface"},
    {kTypeDETKBoundaryCurve, EEvaluatorKind::kGeometry, "EvaDETKBoundaryCurve"},
    {kTypeDETKCompositeCurveSegment, EEvaluatorKind::kGeometry, "EvaDETKCompositeCurveSegment"},
    {kTypeDETKOuterBoundaryCurve, EEvaluatorKind::kGeometry, "EvaDETKOuterBoundaryCurve"},
    {kTypeDETKQuasiUniformCurve, EEvaluatorKind::kGeometry, "EvaDETKQuasiUniformCurve"},
    {kTypeDETKLine, EEvaluatorKind::kGeometry, "EvaDETKLine"},
    {kTypeDETKTrimmedCurve, EEvaluatorKind::kGeometry, "EvaDETKTrimmedCurve"},
    {kTypeDETKPlane, EEvaluatorKind::kGeometry, "EvaDETKPlane"},
    {kTypeDETKCompositeCurve, EEvaluatorKind::kGeometry, "EvaDETKCompositeCurve"},
    {kTypeDETKCircle, EEvaluatorKind::kGeometry, "EvaDETKCircle"},
    {kTypeDETKEllipse, EEvaluatorKind::kGeometry, "EvaDETKEllipse"},
    {kTypeDETKHyperbola, EEvaluatorKind::kGeometry, "EvaDETKHyperbola"},
    {kTypeDETKParabola, EEvaluatorKind::kGeometry, "EvaDETKParabola"},
    {kTypeDETKBSplineCurveWithKnots, EEvaluatorKind::kGeometry, "EvaDETKBSplineCurveWithKnots"},
    {kTypeDETKPolyline, EEvaluatorKind::kGeometry, "EvaDETKPolyline"},
    {kTypeDETKBezierCurve, EEvaluatorKind::kGeometry, "EvaDETKBezierCurve"},
    {kTypeDETKOffsetSurface, EEvaluatorKind::kGeometry, "EvaDETKOffsetSurface"},
    {kTypeDETKSphericalSurface, EEvaluatorKind::kGeometry, "EvaDETKSphericalSurface"},
    {kTypeDETKSurfaceOfLinearExtrusion, EEvaluatorKind::kGeometry,
     "EvaDETKSurfaceOfLinearExtrusion"},
    {kTypeDETKSurfaceOfRevolution, EEvaluatorKind::kGeometry, "EvaDETKSurfaceOfRevolution"},
    {kTypeDETKRectangularTrimmedSurface, EEvaluatorKind::kGeometry,
     "EvaDETKRectangularTrimmedSurface"},
    {kTypeDETKBSplineSurfaceWithKnots, EEvaluatorKind::kGeometry, "EvaDETKBSplineSurfaceWithKnots"},
    {kTypeDETKRationalBSplineCurveWithKnots, EEvaluatorKind::kGeometry,
     "EvaDETKRationalBSplineCurveWithKnots"},
    {kTypeDETKRationalBSplineSurfaceWithKnots, EEvaluatorKind::kGeometry,
     "EvaDETKRationalBSplineSurfaceWithKnots"},
    {kTypeDETKRuledSurface, EEvaluatorKind::kGeometry, "EvaDETKRuledSurface"},
    {kTypeDETKGenericFace, EEvaluatorKind::kGeometry, "EvaDETKGenericFace"},
    {kTypePKRationalBSplineSurface, EEvaluatorKind::kGeometry, "EvaPKRationalBSplineSurface"},
    {kTypePKSPCurve, EEvaluatorKind::kGeometry, "EvaPKSPCurve"},
    {kTypePKBoundaryLoop, EEvaluatorKind::kGeometry, "EvaPKBoundaryLoop"},
    {kTypePKTrimmedSurface, EEvaluatorKind::kGeometry, "EvaPKTrimmedSurface"},
    {kTypeTessSimpleCurve, EEvaluatorKind::kOptions, "EvaTessSimpleCurve"},
    {kTypeTessSimpleCurve, EEvaluatorKind::kGeneral, "EvaTessSimpleCurve"},
    {kTypeTessPCurve, EEvaluatorKind::kOptions, "EvaTessPCurve"},
    {kTypeTessPCurve, EEvaluatorKind::kGeneral, "EvaTessPCurve"},
    {kTypeTessSimpleNet, EEvaluatorKind::kOptions, "EvaTessSimpleNet"},
    {kTypeTessUntrimmedSurface, EEvaluatorKind::kOptions, "EvaTessUntrimmedSurface"},
    {kTypeTessUntrimmedSurface, EEvaluatorKind::kGeneral, "EvaTessUntrimmedSurface"},
    {kTypeTessTrimmedSurface, EEvaluatorKind::kOptions, "EvaTessTrimmedSurface"},
    {kTypeTessTrimmedSurface, EEvaluatorKind::kGeneral, "EvaTessTrimmedSurface"},
    {kTypeTessStereoLithographySurface, EEvaluatorKind::kOptions, "EvaTessRawSurface"},
    {kTypeTessStereoLithographySurface, EEvaluatorKind::kGeneral, "EvaTessRawSurface"},
    {kTypeTessRawSurface, EEvaluatorKind::kOptions, "EvaTessRawSurface"},
    {kTypeTessRawSurface, EEvaluatorKind::kGeneral, "EvaTessRawSurface"},
    {kTypeTessBadTrimmedSurface, EEvaluatorKind::kOptions, "EvaTessTrimmedSurface"},
    {kTypeTessBadTrimmedSurface, EEvaluatorKind::kGeneral, "EvaTessTrimmedSurface"},
    {kTypeTessUnparametrizedUntrimmedSurfQuad, EEvaluatorKind::kOptions, "EvaTessUntrimmedSurface"},
    {kTypeTessUnparametrizedUntrimmedSurfQuad, EEvaluatorKind::kGeneral, "EvaTessUntrimmedSurface"},
    {kTypeTessUnparametrizedUntrimmedSurfTria, EEvaluatorKind::kOptions, "EvaTessUntrimmedSurface"},
    {kTypeTessUnparametrizedUntrimmedSurfTria, EEvaluatorKind::kGeneral, "EvaTessUntrimmedSurface"},
    {kTypeTriangulatedSurface, EEvaluatorKind::kOptions, "EvaTriangulatedSurface"},
    {kTypeTriangulatedSurface, EEvaluatorKind::kGeneral, "EvaTriangulatedSurface"},
    {kTypeBadTriangulatedSurface, EEvaluatorKind::kOptions, "EvaTriangulatedSurface"},
    {kTypeBadTriangulatedSurface, EEvaluatorKind::kGeneral, "EvaTriangulatedSurface"},
    {kTypeFullTriangulatedSurface, EEvaluatorKind::kOptions, "EvaFullTriangulatedSurface"},
    {kTypeFullTriangulatedSurface, EEvaluatorKind::kGeneral, "EvaFullTriangulatedSurface"},
    {kTypeUntrimmedTriangulatedSurface, EEvaluatorKind::kOptions,
     "EvaUntrimmedTriangulatedSurface"},
    {kTypeUntrimmedTriangulatedSurface, EEvaluatorKind::kGeneral,
     "EvaUntrimmedTriangulatedSurface"},
    {kTypeTriangulatedSurfacePCurve, EEvaluatorKind::kOptions, "EvaTriangulatedSurfacePCurve"},
    {kTypeTriangulatedSurfacePCurve, EEvaluatorKind::kGeneral, "EvaTriangulatedSurfacePCurve"},
    {kTypeInspectionVector, EEvaluatorKind::kOptions, "EvaInspectionVector"},
    {kTypeInspectionResult, EEvaluatorKind::kOptions, "EvaInspectionResult"},
    {kTypeDatumPoint, EEvaluatorKind::kOptions, "EvaDatumPoint"},
    {kTypeDrillingData, EEvaluatorKind::kOptions, "EvaDrillingData"},
    {kTypeHoleDataCollection, EEvaluatorKind::kOptions, "EvaHoleDataCollection"},
    {kTypeCollisionPoint, EEvaluatorKind::kOptions, "EvaCollisionPoint"},
    {kTypeCollisionPointCollection, EEvaluatorKind::kOptions, "EvaCollisionPointCollection"},
    {kTypeToolpathFrag, EEvaluatorKind::kOptions, "EvaToolpathFrag"},
    {kTypeToolpathFrag, EEvaluatorKind::kGeneral, "EvaToolpathFrag"},
    {kTypeInspectionResultsCollection, EEvaluatorKind::kOptions, "EvaInspectionResultsCollection"},
    {kTypeInspectionVectorCollection, EEvaluatorKind::kOptions, "EvaInspectionVectorCollection"},
    {kTypeTessSurfaceCollection, EEvaluatorKind::kOptions, "EvaDrawSurfaceCollection"},
    {kTypeTessSurfaceCollection, EEvaluatorKind::kGeneral, "EvaBoxSet"},
    {kTypeDrillingDataCollection, EEvaluatorKind::kOptions, "EvaDrillingDataCollection"},
    {kTypeTessBoundaryCollection, EEvaluatorKind::kOptions, "EvaDrawTessBoundaryCollection"},
    {kTypeTessBoundaryCollection, EEvaluatorKind::kGeneral, "EvaToolBoxBoundaries"},
    {kTypeTessToolpathCollection, EEvaluatorKind::kOptions, "EvaToolpathCollection"},
    {kTypeTessToolpathCollection, EEvaluatorKind::kGeneral, "EvaToolBoxFrags"},
    {kTypeStockModel, EEvaluatorKind::kOptions, "EvaStockModel"},
    {kTypeStockModel, EEvaluatorKind::kGeneral, "EvaStockModel"},
    {kTypeTessCollection, EEvaluatorKind::kOptions, "EvaDrawCurveCollection"},
    {kTypeMachiningPassesCollection, EEvaluatorKind::kOptions, "EvaToolpathCollection"},
    {kTypeMachiningPassesCollection, EEvaluatorKind::kGeneral, "EvaToolBoxFrags"},
    {kTypeTessToolpathAreaClear, EEvaluatorKind::kGeneral, "EvaTessToolpathAreaClear"},
    {kTypeTessToolpathHorizontalArea, EEvaluatorKind::kGeneral, "EvaTessToolpathAreaClear"},
    {kTypeEditableBoundaryCollection, EEvaluatorKind::kOptions, "EvaDrawTessBoundaryCollection"},
    {kTypeEditableBoundaryCollection, EEvaluatorKind::kGeneral, "EvaToolBoxBoundaries"},
    {kTypeTessToolpathCoreRoughing, EEvaluatorKind::kGeneral, "EvaTessToolpathAreaClear"},
    {kTypeCompositeHoleShape, EEvaluatorKind::kOptions, "EvaCompositeHoleShape"},
    {kTypeRasterPassesPlan, EEvaluatorKind::kPlan, "EvaRasterPassesPlan"},
    {kTypeDetectShallowAreasPlan, EEvaluatorKind::kPlan, "EvaAreaDetectShallowPlan"},
    {kTypeSilhouetteBoundaryPlan, EEvaluatorKind::kPlan, "EvaSilhouetteBoundaryPlan"},
    {kTypeConstantStepoverPassesFrom2DBoundariesPlan, EEvaluatorKind::kPlan,
     "EvaConstantStepoverPassesFrom2DBoundariesPlan"},
    {kTypeConstantStepoverPassesFromPassesPlan, EEvaluatorKind::kPlan,
     "EvaConstantStepoverPassesFromPassesPlan"},
    {kTypeShaftProfilePlan, EEvaluatorKind::kPlan, "EvaShaftProfilePlan"},
    {kTypePencilPassesPlan, EEvaluatorKind::kPlan, "EvaPencilPassesPlan"},
    {kTypeDetectRestAreasPlan, EEvaluatorKind::kPlan, "EvaAreaDetectRestPlan"},
    {kTypeBoundaryPassesPlan, EEvaluatorKind::kPlan, "EvaBoundaryPassesPlan"},
    {kTypePostProcessorPlan, EEvaluatorKind::kPlan, "EvaPostProcessorPlan"},
    {kTypeStockModelPlan, EEvaluatorKind::kPlan, "EvaStockModelPlan"},
    {kTypeToolpathEditingPlan, EEvaluatorKind::kPlan, "EvaToolpathEditingPlan"},
    {kTypeRadialPassesPlan, EEvaluatorKind::kPlan, "EvaRadialPassesPlan"},
    {kTypeSpiralPassesPlan, EEvaluatorKind::kPlan, "EvaSpiralPassesPlan"},
    {kTypeWaterlineLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeAreaClearanceLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeTrimPassesToSurfacePlan, EEvaluatorKind::kPlan, "EvaTrimPassesToSurfacePlan"},
    {kTypeConstantStepoverLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeDatabaseLoaderPlan, EEvaluatorKind::kPlan, "EvaDatabaseLoaderPlan"},
    {kTypeDetectTopCurvesPlan, EEvaluatorKind::kPlan, "EvaDetectTopCurvesPlan"},
    {kTypeDetectTopSurfacesPlan, EEvaluatorKind::kPlan, "EvaDetectTopSurfacesPlan"},
    {kTypeSurfaceTessellationPlan, EEvaluatorKind::kPlan, "EvaSurfaceTessellationPlan"},
    {kTypeBoundingBoxPlan, EEvaluatorKind::kPlan, "EvaBoundingBoxPlan"},
    {kTypeMetaPlan, EEvaluatorKind::kPlan, "EvaMetaPlan"},
    {kTypeBoundariesPlan, EEvaluatorKind::kPlan, "EvaBoundariesPlan"},
    {kTypeEditableBoundariesPlan, EEvaluatorKind::kPlan, "EvaEditableBoundariesPlan"},
    {kTypeDatabaseArchiverPlan, EEvaluatorKind::kPlan, "EvaDatabaseArchiverPlan"},
    {kTypeFontGeometryPlan, EEvaluatorKind::kPlan, "EvaFontGeometryPlan"},
    {kTypeRasterLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeSpiralLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeRadialLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeBoundaryLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeMorphedLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeConvertToBoundaryPlan, EEvaluatorKind::kPlan, "EvaConvertToBoundaryPlan"},
    {kTypeConvexHullBoundaryPlan, EEvaluatorKind::kPlan, "EvaConvexHullBoundaryPlan"},
    {kTypeDetectTheoreticalRestAreasPlan, EEvaluatorKind::kPlan,
     "EvaAreaDetectTheoreticalRestPlan"},
    {kTypeMorphedPassesPlan, EEvaluatorKind::kPlan, "EvaMorphedPassesPlan"},
    {kTypeDetectContactAreasPlan, EEvaluatorKind::kPlan, "EvaAreaDetectCutterContactPlan"},
    {kTypeAreaClearancePassesPlan, EEvaluatorKind::kPlan, "EvaAreaClearancePlan"},
    {kTypeWaterlinePassesPlan, EEvaluatorKind::kPlan, "EvaWaterlinePassesPlan"},
    {kTypePlanOfPlans, EEvaluatorKind::kPlan, "EvaPlanOfPlans"},
    {kTypeFilletSurfacesPlan, EEvaluatorKind::kPlan, "EvaFilletSurfacesPlan"},
    {kTypeHorizontalAreaPassesPlan, EEvaluatorKind::kPlan, "EvaHorizontalAreaClearancePlan"},
    {kTypeAxiallyOffsetPassesPlan, EEvaluatorKind::kPlan, "EvaAxiallyOffsetPassesPlan"},
    {kTypePlanarPatchPlan, EEvaluatorKind::kPlan, "EvaPlanarPatchPlan"},
    {kTypeOffsetBoundariesPlan, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {kTypeUnionBoundariesPlan, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {kTypeIntersectBoundariesPlan, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {kTypeSubtractBoundariesPlan, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {kTypeVRMLWriterPlan, EEvaluatorKind::kPlan, "EvaVRMLWriterPlan"},
    {kTypePencilLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeRollBoundariesPlan, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {kTypeConstantStepoverPassesFrom3DBoundariesPlan, EEvaluatorKind::kPlan,
     "EvaConstantStepoverPassesFrom3DBoundariesPlan"},
    {kTypeCurveTessellationPlan, EEvaluatorKind::kPlan, "EvaCurveTessellationPlan"},
    {kTypeParameterSpacePlan, EEvaluatorKind::kPlan, "EvaParameterSpacePlan"},
    {kTypeUntrimSurfacesPlan, EEvaluatorKind::kPlan, "EvaUntrimSurfacesPlan"},
    {kTypeEditTrimSurfacesPlan, EEvaluatorKind::kPlan, "EvaEditTrimSurfacesPlan"},
    {kTypeCuttingParametersPlan, EEvaluatorKind::kPlan, "EvaCuttingParametersPlan"},
    {kTypeCompactMemoryPlan, EEvaluatorKind::kPlan, "EvaCompactMemoryPlan"},
    {kTypeHorizontalAreaLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeTransformSurfaceTessellationPlan, EEvaluatorKind::kPlan,
     "EvaWorkPlaneTransformationPlan"},
    {kTypeTransformToolpathPlan, EEvaluatorKind::kPlan, "EvaTransformToolpathFragPlan"},
    {kTypeTransform2DBoundariesPlan, EEvaluatorKind::kPlan, "EvaTransformToolpathFragPlan"},
    {kTypeTransform3DBoundariesPlan, EEvaluatorKind::kPlan, "EvaTransformToolpathFragPlan"},
    {kTypeProjectSettingsPlan, EEvaluatorKind::kPlan, "EvaProjectSettingsPlan"},
    {kTypeBitmapWriterPlan, EEvaluatorKind::kPlan, "EvaBitmapWriterPlan"},
    {kTypeToolsheetPlan, EEvaluatorKind::kPlan, "EvaToolsheetPlan"},
    {kTypeConvertPCurveToTopCurvePlan, EEvaluatorKind::kPlan, "EvaConvertPCurveToTopCurvePlan"},
    {kTypeDatabaseCloserPlan, EEvaluatorKind::kPlan, "EvaDatabaseCloserPlan"},
    {kTypeTransformCurveTessellationPlan, EEvaluatorKind::kPlan, "EvaWorkPlaneTransformationPlan"},
    {kTypeToolpathSisterToolingPlan, EEvaluatorKind::kPlan, "EvaToolpathSisterToolingPlan"},
    {kTypeConvertToPrimaryOutputPlan, EEvaluatorKind::kPlan, "EvaConvertToPrimaryOutputPlan"},
    {kTypeTrimPassesToHolderPlan, EEvaluatorKind::kPlan, "EvaTrimPassesToSurfacePlan"},
    {kTypeEditedPassesPlan, EEvaluatorKind::kPlan, "EvaConvertToPrimaryOutputPlan"},
    {kType2DStockModelPlan, EEvaluatorKind::kPlan, "Eva2DStockModelPlan"},
    {kTypeSelectPlan, EEvaluatorKind::kPlan, "EvaSelectPlan"},
    {kTypeLoadToolpathsPlan, EEvaluatorKind::kPlan, "EvaLoadToolpathsPlan"},
    {kTypeCommonParametersLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeCoreRoughingPassesPlan, EEvaluatorKind::kPlan, "EvaCoreRoughingPassesPlan"},
    {kTypeCoreRoughingLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeInspectionVectorsPlan, EEvaluatorKind::kPlan, "EvaInspectionVectorsPlan"},
    {kTypeInspectionCNCFilePlan, EEvaluatorKind::kPlan, "EvaInspectionCNCFilePlan"},
    {kTypeInspectionResultsPlan, EEvaluatorKind::kPlan, "EvaInspectionResultsPlan"},
    {kTypeDrillingDataPlan, EEvaluatorKind::kPlan, "EvaDrillingDataPlan"},
    {kTypeDrillingCyclePlan, EEvaluatorKind::kPlan, "EvaDrillingCyclePlan"},
    {kTypeDrillingCycleLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeUVFineFinishingMacroPlan, EEvaluatorKind::kPlan, "EvaUVFineFinishingMacroPlan"},
    {kTypeWaterlinePlusParallelPencilPassesPlan, EEvaluatorKind::kPlan,
     "EvaWaterlinePlusParallelPencilPassesPlan"},
    {kTypeDetectHolesPlan, EEvaluatorKind::kPlan, "EvaDetectHolesPlan"},
    {kTypeRAWWriterPlan, EEvaluatorKind::kPlan, "EvaRAWWriterPlan"},
    {kTypeSTLWriterPlan, EEvaluatorKind::kPlan, "EvaSTLWriterPlan"},
    {kTypeCompositeHoleShapePlan, EEvaluatorKind::kPlan, "EvaCompositeHoleShapePlan"},
    {kTypeDrillingDataTopFolderPlan, EEvaluatorKind::kPlan, "EvaDrillingDataTopFolderPlan"},
    {kTypeMachineAlongCurvePlan, EEvaluatorKind::kPlan, "EvaMachineAlongCurvePlan"},
    {kTypeMachineAlongCurveLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeFiveAxisMorphBetweenSurfacesPlan, EEvaluatorKind::kPlan,
     "EvaFiveAxisMorphBetweenSurfacesPlan"},
    {kTypeCombineToolpathsPlan, EEvaluatorKind::kPlan, "EvaCombineToolpathsPlan"},
    {kTypeUVFineFinishingPassesPlan, EEvaluatorKind::kPlan, "EvaUVFineFinishingPassesPlan"},
    {kTypeImportedPassesPlan, EEvaluatorKind::kPlan, "EvaImportedPassesPlan"},
    {kTypeImportedPassesLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeAPTWriterPlan, EEvaluatorKind::kPlan, "EvaAPTWriterPlan"},
    {kTypePostProcessorKPOSTPlan, EEvaluatorKind::kPlan, "EvaPostProcessorKPOSTPlan"},
    {kTypeZigZagRoughingPassesPlan, EEvaluatorKind::kPlan, "EvaZigZagRoughingPassesPlan"},
    {kTypeZigZagRoughingLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeFiveAxisConversionPlan, EEvaluatorKind::kPlan, "EvaFiveAxisConversionPlan"},
    {kTypeDetectTopPointsPlan, EEvaluatorKind::kPlan, "EvaDetectTopPointsPlan"},
    {kTypeDetectTopEntitiesPlan, EEvaluatorKind::kPlan, "EvaDetectTopEntitiesPlan"},
    {kTypeFiveAxisSwarfMachiningPlan, EEvaluatorKind::kPlan, "EvaFiveAxisSwarfMachiningPlan"},
    {kTypeCompositeCurvesPlan, EEvaluatorKind::kPlan, "EvaCompositeCurvesPlan"},
    {kTypeToolpathCheckerPlan, EEvaluatorKind::kPlan, "EvaToolpathCheckerPlan"},
    {kTypeRestFinishingPassesPlan, EEvaluatorKind::kPlan, "EvaRestFinishingPassesPlan"},
    {kTypeFiveAxisParallelCutsPlan, EEvaluatorKind::kPlan, "EvaFiveAxisParallelCutsPlan"},
    {kTypeRestFinishingPassesLinkingPlan, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {kTypeConvertToStockModelPlan, EEvaluatorKind::kPlan, "EvaConvertToStockModelPlan"},
    {kTypeVDACircularArc, EEvaluatorKind::kGeometry, "EvaVDACircularArc"},
    {kTypeVDACurve, EEvaluatorKind::kGeometry, "EvaVDACurve"},
    {kTypeVDASurface, EEvaluatorKind::kGeometry, "EvaVDASurface"},
    {kTypeVDAClosedCurveSetOnSurface, EEvaluatorKind::kGeometry, "EvaVDAClosedCurveSetOnSurface"},
    {kTypeVDACurveOnSurface, EEvaluatorKind::kGeometry, "EvaVDACurveOnSurface"},
    {kTypeVDABoundedSurface, EEvaluatorKind::kGeometry, "EvaVDABoundedSurface"},
    {kTypeFragAdjacency, EEvaluatorKind::kGeneral, "EvaFragAdjacency"},
};

// The creators of rows whose class is missing: nothing is made, and the
// caller sees what an unregistered number gives.
std::unique_ptr<EvaBase> MissingOptions(CEntityDatabase& database, CEntityKey& key, std::int32_t,
                                        std::int32_t, std::int32_t)
{
    // The type is read back from the entity because one function serves all the kOptions rows and
    // a plain function pointer cannot carry the row's number. The three integers are left unnamed
    // since nothing here depends on them; they stay in the list so that the signature fits the
    // variant.
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(key));
}

// Stands in for the kPlan rows. It has the shortest parameter list of the four placeholders, and
// that list is what makes its address land in the plan alternative of EvaluatorCreator.
std::unique_ptr<EvaBase> MissingPlan(CEntityDatabase& database, CEntityKey& planKey)
{
    // The plan is itself an entity in the database, so its type number is found through planKey in
    // the same way as for the other kinds. Whatever LogNoEvaluator returns is passed on unchanged.
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(planKey));
}

// Stands in for the kGeometry rows. The parameter list must repeat that of the geometry creators
// exactly, references included, because function pointers with different parameter lists do not
// convert to one another and the array of placeholders would no longer compile.
std::unique_ptr<EvaBase> MissingGeometry(CEntityDatabase& database, CEntityKey& key, CEntityKey&,
                                         std::int32_t, bool, CEvaluatorHolder&, std::int32_t,
                                         CEntityKey&)
{
    // Only the first key is used, as it names the entity that was asked for. The second and third
    // keys and the holder come in by reference but are unnamed, so this function leaves them as
    // the caller set them.
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(key));
}

// Stands in for the kGeneral rows, such as the EvaBoxSet one when no creator for it is installed.
// The orientation and the integer after it have no bearing on the result.
std::unique_ptr<EvaBase> MissingGeneral(CEntityDatabase& database, CEntityKey& key, Quaternion&,
                                        std::int32_t)
{
    // The database must hold the entity under key, since its store is asked for the type before
    // anything is logged.
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(key));
}

// Indexed by the numeric value of EEvaluatorKind, so the order is part of the meaning: kOptions
// has to be 0, kPlan 1, kGeometry 2 and kGeneral 3. Swapping two entries would still compile, but
// rows of one kind would then get a placeholder with the signature of another. A further kind
// needs an entry here at its own position, or the lookup in RegisterAll would read past the end of
// the array.
constexpr EvaluatorCreator kMissingCreators[] = {&MissingOptions, &MissingPlan, &MissingGeometry,
                                                 &MissingGeneral};

// The number and class name repeat the kGeometry row of kRegistrations, which is what MatchesTable
// compares them with. No kind is written down: it follows from the signature of MakeCurveKind,
// which must therefore be that of the geometry creators. Taking the address of the template for
// EvaTransformationMatrix is also why the header of that class is included above.
constexpr SEvaluatorCreatorRow kGenericCreators[] = {
    {kTypeIGESTransformationMatrix, "EvaTransformationMatrix",
     &MakeCurveKind<EvaTransformationMatrix>},
};

// Derives the kind from the creator itself, so a row cannot claim one kind while holding a
// function of another.
EEvaluatorKind KindOf(const EvaluatorCreator& creator)
{
    // index() is the position of the alternative held, counted from 0 in the order the variant
    // declares them. The cast is right only while the enumerators have those same values. For
    // example, a creator held as the third alternative gives 2, which has to be kGeometry.
    // Reordering either the variant or the enumeration alone would make the searches below look
    // for the wrong kind.
    return static_cast<EEvaluatorKind>(creator.index());
}

// Finds the installed creator row for a pair of type number and kind, or null when there is none.
// The class name plays no part in the match. The result points into the installed table itself, so
// it is good for as long as that table exists and must not be deleted.
const SEvaluatorCreatorRow* FindInstalled(std::int32_t typeNumber, EEvaluatorKind kind)
{
    // A plain search through the tables in turn, stopping at the first hit. Both parts of the pair
    // have to agree: with only a kOptions creator installed for kTypeStockModel, a search for its
    // kGeneral creator runs on to the end. The loop variable table is just a view, so the address
    // of a row stays good after the loop, while row has to remain a reference, or the address
    // would be that of a local copy.
    for (const std::span<const SEvaluatorCreatorRow> table : InstalledEvaluatorCreators())
        for (const SEvaluatorCreatorRow& row : table)
            if (row.typeNumber == typeNumber && KindOf(row.creator) == kind)
                return &row;
    // Null is an ordinary answer here, meaning that the pair has no creator in the installed
    // tables; nothing is logged for it.
    return nullptr;
}

// An installed creator must build the class its table row names: a creator
// for a pair the table lacks, or of another class, is a fault of the build.
[[maybe_unused]] bool MatchesTable(const SEvaluatorCreatorRow& creator)
{
    // The first row with the same number and kind settles the answer, so a repeated pair would be
    // judged by its earlier row alone. strcmp compares the characters of the names; comparing the
    // pointers would not do, because equal literals in different source files need not share an
    // address. For the row in kGenericCreators the search stops at the
    // kTypeIGESTransformationMatrix row with kind kGeometry, where both names read
    // EvaTransformationMatrix, and the result is true.
    for (const SEvaluatorRegistration& row : kRegistrations)
        if (row.typeNumber == creator.typeNumber && row.kind == KindOf(creator.creator))
            return std::strcmp(row.evaluatorClass, creator.evaluatorClass) == 0;
    // Reached when the pair is not listed at all. A number listed under another kind ends here
    // too: a kPlan creator for kTypeIGESLine would fail, as that number has only a kGeometry row.
    // A new evaluator therefore needs its row in kRegistrations as well as its creator.
    return false;
}
}  // namespace

// Gives callers the full list, including rows whose class has no installed creator;
// IsEvaluatorClassBuilt tells the two sorts apart.
std::span<const SEvaluatorRegistration> EvaluatorRegistrationRows()
{
    // The array has static storage, so the view does not dangle after the return, and its length
    // follows the number of rows.
    return kRegistrations;
}

// Tells whether a creator is installed for the number and kind of the row. It reads the installed
// tables and not the factory, so the answer does not depend on RegisterAll having run, and a
// placeholder does not count as built.
bool IsEvaluatorClassBuilt(const SEvaluatorRegistration& row)
{
    // Only the number and kind are passed on; the class name in the row is not looked at. The
    // agreement of names is left to the check in RegisterAll. Each call searches the tables
    // afresh, so asking about all the rows costs one search per row.
    return FindInstalled(row.typeNumber, row.kind) != nullptr;
}

// Exposes the creators defined here in the same form as the other creator tables. They take part
// in registration and lookup only where InstalledEvaluatorCreators includes this view among its
// tables.
std::span<const SEvaluatorCreatorRow> GenericEvaluatorCreators()
{
    // The rows are constant and live as long as the program, which callers rely on when they keep
    // pointers into them, as FindInstalled does.
    return kGenericCreators;
}

// Fills the factory in two passes whose order matters. The first gives each listed pair its
// placeholder, the second enters the real creators for the same pairs. This counts on a later
// Register for a number and signature taking the place of the earlier one; with the passes
// swapped, the placeholders would come last and hide the classes that are installed. The pair of
// kTypeTessSurfaceCollection and kGeneral, for instance, first gets MissingGeneral and then, if a
// creator for EvaBoxSet is installed, that creator.
void CEvaluatorFactory::RegisterAll()
{
    // Both passes go through this one helper, so placeholders and real creators are entered in
    // exactly the same way. It captures this in order to call Register on the factory being
    // filled.
    const auto enter = [this](std::int32_t typeNumber, const EvaluatorCreator& creator) {
        // visit unpacks the variant, and the generic lambda is compiled once per alternative, so
        // function has the exact pointer type of its kind. That type is all that tells Register
        // which kind is meant, as no kind is passed. It is also what keeps the kOptions and
        // kGeneral entries of one type number apart. An alternative that Register does not accept
        // is a compile error here.
        std::visit([&](auto function) { Register(typeNumber, function); }, creator);
    };
    // The kind of the row picks the placeholder, so a kPlan row such as kTypeBoundingBoxPlan takes
    // the entry at index 1, MissingPlan. After this loop each listed pair has been entered,
    // whether or not its class is installed.
    for (const SEvaluatorRegistration& row : kRegistrations)
        enter(row.typeNumber, kMissingCreators[static_cast<int>(row.kind)]);
    // Takes the installed tables in the order they are given. Should two of them hold the same
    // number and kind, both are entered and the later one comes last, whereas FindInstalled would
    // return the earlier, so a pair belongs in one table only.
    for (const std::span<const SEvaluatorCreatorRow> table : InstalledEvaluatorCreators())
        for (const SEvaluatorCreatorRow& creator : table) {
            // Catches a creator row that has drifted from kRegistrations, through a wrong number,
            // signature or class name, as soon as the factory is filled. With NDEBUG defined the
            // assert and its call disappear, which is why MatchesTable is marked maybe_unused; a
            // change to either table should therefore be run once in a build with asserts on.
            assert(MatchesTable(creator));
            // Uses the number from the creator row itself. Because the placeholder was entered
            // under the same number and signature, the two meet in the same place in the factory.
            enter(creator.typeNumber, creator.creator);
        }
}
