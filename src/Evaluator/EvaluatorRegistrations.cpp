#include "Evaluator/EvaluatorRegistrations.h"

#include <cassert>
#include <cstring>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaTransformationMatrix.h"

namespace {
const SEvaluatorRegistration kRegistrations[] = {
    {100, EEvaluatorKind::kGeometry, "EvaIGESCircularArc"},
    {102, EEvaluatorKind::kGeometry, "EvaIGESCompositeCurve"},
    {104, EEvaluatorKind::kGeometry, "EvaIGESConicArc"},
    {106, EEvaluatorKind::kGeometry, "EvaIGESCopiousData"},
    {108, EEvaluatorKind::kGeometry, "EvaIGESPlane"},
    {110, EEvaluatorKind::kGeometry, "EvaIGESLine"},
    {112, EEvaluatorKind::kGeometry, "EvaIGESParametricSplineCurve"},
    {114, EEvaluatorKind::kGeometry, "EvaIGESParametricSplineSurface"},
    {116, EEvaluatorKind::kGeometry, "EvaIGESPoint"},
    {118, EEvaluatorKind::kGeometry, "EvaIGESRuledSurface"},
    {120, EEvaluatorKind::kGeometry, "EvaIGESSurfaceofRevolution"},
    {122, EEvaluatorKind::kGeometry, "EvaIGESTabulatedCylinder"},
    {124, EEvaluatorKind::kGeometry, "EvaTransformationMatrix"},
    {126, EEvaluatorKind::kGeometry, "EvaIGESRationalBSplineCurve"},
    {128, EEvaluatorKind::kGeometry, "EvaIGESRationalBSplineSurface"},
    {130, EEvaluatorKind::kGeometry, "EvaIGESOffsetCurve"},
    {140, EEvaluatorKind::kGeometry, "EvaIGESOffsetSurface"},
    {141, EEvaluatorKind::kGeometry, "EvaIGESCurveonaParametricSurface"},
    {142, EEvaluatorKind::kGeometry, "EvaIGESCurveonaParametricSurface"},
    {143, EEvaluatorKind::kGeometry, "EvaIGESBoundedSurface"},
    {144, EEvaluatorKind::kGeometry, "EvaIGESTrimmedParametricSurface"},
    {158, EEvaluatorKind::kGeometry, "EvaIGESSphere"},
    {190, EEvaluatorKind::kGeometry, "EvaIGESPlaneSurface"},
    {192, EEvaluatorKind::kGeometry, "EvaIGESRightCircularCylindricalSurface"},
    {194, EEvaluatorKind::kGeometry, "EvaIGESRightCircularConicalSurface"},
    {196, EEvaluatorKind::kGeometry, "EvaIGESSphericalSurface"},
    {198, EEvaluatorKind::kGeometry, "EvaIGESToroidalSurface"},
    {508, EEvaluatorKind::kGeometry, "EvaIGESCurveonaParametricSurface"},
    {510, EEvaluatorKind::kGeometry, "EvaIGESFace"},
    {1002, EEvaluatorKind::kGeometry, "EvaKVBiarc"},
    {1003, EEvaluatorKind::kGeometry, "EvaKVPolysurf"},
    {1004, EEvaluatorKind::kGeometry, "EvaKVPlane"},
    {1005, EEvaluatorKind::kGeometry, "EvaKVCylinder"},
    {1006, EEvaluatorKind::kGeometry, "EvaKVCone"},
    {1007, EEvaluatorKind::kGeometry, "EvaKVSphere"},
    {1008, EEvaluatorKind::kGeometry, "EvaKVCircle"},
    {1009, EEvaluatorKind::kGeometry, "EvaKVPoint"},
    {1010, EEvaluatorKind::kGeometry, "EvaKVLine"},
    {1011, EEvaluatorKind::kGeometry, "EvaKVTabcyl"},
    {1012, EEvaluatorKind::kGeometry, "EvaKVRevsurf"},
    {1013, EEvaluatorKind::kGeometry, "EvaKVPCurve"},
    {1017, EEvaluatorKind::kGeometry, "EvaKVRulsurf"},
    {1025, EEvaluatorKind::kGeometry, "EvaKVNurbSurface"},
    {1100, EEvaluatorKind::kGeometry, "EvaKVTrimmedSurface"},
    {1200, EEvaluatorKind::kGeometry, "EvaMarlstoneFace"},
    {1201, EEvaluatorKind::kGeometry, "EvaMarlstoneBoundary"},
    {1202, EEvaluatorKind::kGeometry, "EvaMarlstoneBSplineSurface"},
    {1203, EEvaluatorKind::kGeometry, "EvaMarlstoneBSplineCurve"},
    {1205, EEvaluatorKind::kGeometry, "EvaMarlstonePlane"},
    {1206, EEvaluatorKind::kGeometry, "EvaMarlstoneCylinder"},
    {1207, EEvaluatorKind::kGeometry, "EvaMarlstoneCone"},
    {1209, EEvaluatorKind::kGeometry, "EvaMarlstoneCompositeCurve"},
    {2001, EEvaluatorKind::kGeometry, "EvaDETKCurveBoundedSurface"},
    {2002, EEvaluatorKind::kGeometry, "EvaDETKParametricSurface"},
    {2003, EEvaluatorKind::kGeometry, "EvaDETKParametricPatch"},
    {2004, EEvaluatorKind::kGeometry, "EvaDETKUniformSurface"},
    {2006, EEvaluatorKind::kGeometry, "EvaDETKBoundaryCurve"},
    {2007, EEvaluatorKind::kGeometry, "EvaDETKCompositeCurveSegment"},
    {2008, EEvaluatorKind::kGeometry, "EvaDETKOuterBoundaryCurve"},
    {2013, EEvaluatorKind::kGeometry, "EvaDETKQuasiUniformCurve"},
    {2014, EEvaluatorKind::kGeometry, "EvaDETKLine"},
    {2018, EEvaluatorKind::kGeometry, "EvaDETKTrimmedCurve"},
    {2019, EEvaluatorKind::kGeometry, "EvaDETKPlane"},
    {2020, EEvaluatorKind::kGeometry, "EvaDETKCompositeCurve"},
    {2023, EEvaluatorKind::kGeometry, "EvaDETKCircle"},
    {2027, EEvaluatorKind::kGeometry, "EvaDETKEllipse"},
    {2028, EEvaluatorKind::kGeometry, "EvaDETKHyperbola"},
    {2032, EEvaluatorKind::kGeometry, "EvaDETKParabola"},
    {2037, EEvaluatorKind::kGeometry, "EvaDETKBSplineCurveWithKnots"},
    {2054, EEvaluatorKind::kGeometry, "EvaDETKPolyline"},
    {2058, EEvaluatorKind::kGeometry, "EvaDETKBezierCurve"},
    {2061, EEvaluatorKind::kGeometry, "EvaDETKOffsetSurface"},
    {2067, EEvaluatorKind::kGeometry, "EvaDETKSphericalSurface"},
    {2070, EEvaluatorKind::kGeometry, "EvaDETKSurfaceOfLinearExtrusion"},
    {2071, EEvaluatorKind::kGeometry, "EvaDETKSurfaceOfRevolution"},
    {2074, EEvaluatorKind::kGeometry, "EvaDETKRectangularTrimmedSurface"},
    {2076, EEvaluatorKind::kGeometry, "EvaDETKBSplineSurfaceWithKnots"},
    {2098, EEvaluatorKind::kGeometry, "EvaDETKRationalBSplineCurveWithKnots"},
    {2099, EEvaluatorKind::kGeometry, "EvaDETKRationalBSplineSurfaceWithKnots"},
    {2102, EEvaluatorKind::kGeometry, "EvaDETKRuledSurface"},
    {2103, EEvaluatorKind::kGeometry, "EvaDETKGenericFace"},
    {3000, EEvaluatorKind::kGeometry, "EvaPKRationalBSplineSurface"},
    {3001, EEvaluatorKind::kGeometry, "EvaPKSPCurve"},
    {3002, EEvaluatorKind::kGeometry, "EvaPKBoundaryLoop"},
    {3003, EEvaluatorKind::kGeometry, "EvaPKTrimmedSurface"},
    {5012, EEvaluatorKind::kOptions, "EvaTessSimpleCurve"},
    {5012, EEvaluatorKind::kGeneral, "EvaTessSimpleCurve"},
    {5014, EEvaluatorKind::kOptions, "EvaTessPCurve"},
    {5014, EEvaluatorKind::kGeneral, "EvaTessPCurve"},
    {5020, EEvaluatorKind::kOptions, "EvaTessSimpleNet"},
    {5030, EEvaluatorKind::kOptions, "EvaTessUntrimmedSurface"},
    {5030, EEvaluatorKind::kGeneral, "EvaTessUntrimmedSurface"},
    {5032, EEvaluatorKind::kOptions, "EvaTessTrimmedSurface"},
    {5032, EEvaluatorKind::kGeneral, "EvaTessTrimmedSurface"},
    {5034, EEvaluatorKind::kOptions, "EvaTessRawSurface"},
    {5034, EEvaluatorKind::kGeneral, "EvaTessRawSurface"},
    {5038, EEvaluatorKind::kOptions, "EvaTessRawSurface"},
    {5038, EEvaluatorKind::kGeneral, "EvaTessRawSurface"},
    {5042, EEvaluatorKind::kOptions, "EvaTessTrimmedSurface"},
    {5042, EEvaluatorKind::kGeneral, "EvaTessTrimmedSurface"},
    {5043, EEvaluatorKind::kOptions, "EvaTessUntrimmedSurface"},
    {5043, EEvaluatorKind::kGeneral, "EvaTessUntrimmedSurface"},
    {5044, EEvaluatorKind::kOptions, "EvaTessUntrimmedSurface"},
    {5044, EEvaluatorKind::kGeneral, "EvaTessUntrimmedSurface"},
    {5045, EEvaluatorKind::kOptions, "EvaTriangulatedSurface"},
    {5045, EEvaluatorKind::kGeneral, "EvaTriangulatedSurface"},
    {5046, EEvaluatorKind::kOptions, "EvaTriangulatedSurface"},
    {5046, EEvaluatorKind::kGeneral, "EvaTriangulatedSurface"},
    {5047, EEvaluatorKind::kOptions, "EvaFullTriangulatedSurface"},
    {5047, EEvaluatorKind::kGeneral, "EvaFullTriangulatedSurface"},
    {5048, EEvaluatorKind::kOptions, "EvaUntrimmedTriangulatedSurface"},
    {5048, EEvaluatorKind::kGeneral, "EvaUntrimmedTriangulatedSurface"},
    {5049, EEvaluatorKind::kOptions, "EvaTriangulatedSurfacePCurve"},
    {5049, EEvaluatorKind::kGeneral, "EvaTriangulatedSurfacePCurve"},
    {5051, EEvaluatorKind::kOptions, "EvaInspectionVector"},
    {5052, EEvaluatorKind::kOptions, "EvaInspectionResult"},
    {5053, EEvaluatorKind::kOptions, "EvaDatumPoint"},
    {5054, EEvaluatorKind::kOptions, "EvaDrillingData"},
    {5057, EEvaluatorKind::kOptions, "EvaHoleDataCollection"},
    {5058, EEvaluatorKind::kOptions, "EvaCollisionPoint"},
    {5059, EEvaluatorKind::kOptions, "EvaCollisionPointCollection"},
    {5087, EEvaluatorKind::kOptions, "EvaToolpathFrag"},
    {5087, EEvaluatorKind::kGeneral, "EvaToolpathFrag"},
    {5091, EEvaluatorKind::kOptions, "EvaInspectionResultsCollection"},
    {5092, EEvaluatorKind::kOptions, "EvaInspectionVectorCollection"},
    {5093, EEvaluatorKind::kOptions, "EvaDrawSurfaceCollection"},
    {5093, EEvaluatorKind::kGeneral, "EvaBoxSet"},
    {5098, EEvaluatorKind::kOptions, "EvaDrillingDataCollection"},
    {5103, EEvaluatorKind::kOptions, "EvaDrawTessBoundaryCollection"},
    {5103, EEvaluatorKind::kGeneral, "EvaToolBoxBoundaries"},
    {5104, EEvaluatorKind::kOptions, "EvaToolpathCollection"},
    {5104, EEvaluatorKind::kGeneral, "EvaToolBoxFrags"},
    {5105, EEvaluatorKind::kOptions, "EvaStockModel"},
    {5105, EEvaluatorKind::kGeneral, "EvaStockModel"},
    {5107, EEvaluatorKind::kOptions, "EvaDrawCurveCollection"},
    {5108, EEvaluatorKind::kOptions, "EvaToolpathCollection"},
    {5108, EEvaluatorKind::kGeneral, "EvaToolBoxFrags"},
    {5113, EEvaluatorKind::kGeneral, "EvaTessToolpathAreaClear"},
    {5114, EEvaluatorKind::kGeneral, "EvaTessToolpathAreaClear"},
    {5116, EEvaluatorKind::kOptions, "EvaDrawTessBoundaryCollection"},
    {5116, EEvaluatorKind::kGeneral, "EvaToolBoxBoundaries"},
    {5117, EEvaluatorKind::kGeneral, "EvaTessToolpathAreaClear"},
    {5118, EEvaluatorKind::kOptions, "EvaCompositeHoleShape"},
    {5124, EEvaluatorKind::kPlan, "EvaRasterPassesPlan"},
    {5130, EEvaluatorKind::kPlan, "EvaAreaDetectShallowPlan"},
    {5131, EEvaluatorKind::kPlan, "EvaSilhouetteBoundaryPlan"},
    {5132, EEvaluatorKind::kPlan, "EvaConstantStepoverPassesFrom2DBoundariesPlan"},
    {5133, EEvaluatorKind::kPlan, "EvaConstantStepoverPassesFromPassesPlan"},
    {5134, EEvaluatorKind::kPlan, "EvaShaftProfilePlan"},
    {5135, EEvaluatorKind::kPlan, "EvaPencilPassesPlan"},
    {5136, EEvaluatorKind::kPlan, "EvaAreaDetectRestPlan"},
    {5138, EEvaluatorKind::kPlan, "EvaBoundaryPassesPlan"},
    {5140, EEvaluatorKind::kPlan, "EvaPostProcessorPlan"},
    {5141, EEvaluatorKind::kPlan, "EvaStockModelPlan"},
    {5142, EEvaluatorKind::kPlan, "EvaToolpathEditingPlan"},
    {5143, EEvaluatorKind::kPlan, "EvaRadialPassesPlan"},
    {5144, EEvaluatorKind::kPlan, "EvaSpiralPassesPlan"},
    {5148, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5149, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5151, EEvaluatorKind::kPlan, "EvaTrimPassesToSurfacePlan"},
    {5152, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5153, EEvaluatorKind::kPlan, "EvaDatabaseLoaderPlan"},
    {5154, EEvaluatorKind::kPlan, "EvaDetectTopCurvesPlan"},
    {5155, EEvaluatorKind::kPlan, "EvaDetectTopSurfacesPlan"},
    {5156, EEvaluatorKind::kPlan, "EvaSurfaceTessellationPlan"},
    {5157, EEvaluatorKind::kPlan, "EvaBoundingBoxPlan"},
    {5158, EEvaluatorKind::kPlan, "EvaMetaPlan"},
    {5159, EEvaluatorKind::kPlan, "EvaBoundariesPlan"},
    {5160, EEvaluatorKind::kPlan, "EvaEditableBoundariesPlan"},
    {5161, EEvaluatorKind::kPlan, "EvaDatabaseArchiverPlan"},
    {5162, EEvaluatorKind::kPlan, "EvaFontGeometryPlan"},
    {5163, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5164, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5165, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5166, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5167, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5168, EEvaluatorKind::kPlan, "EvaConvertToBoundaryPlan"},
    {5169, EEvaluatorKind::kPlan, "EvaConvexHullBoundaryPlan"},
    {5170, EEvaluatorKind::kPlan, "EvaAreaDetectTheoreticalRestPlan"},
    {5171, EEvaluatorKind::kPlan, "EvaMorphedPassesPlan"},
    {5172, EEvaluatorKind::kPlan, "EvaAreaDetectCutterContactPlan"},
    {5173, EEvaluatorKind::kPlan, "EvaAreaClearancePlan"},
    {5174, EEvaluatorKind::kPlan, "EvaWaterlinePassesPlan"},
    {5175, EEvaluatorKind::kPlan, "EvaPlanOfPlans"},
    {5177, EEvaluatorKind::kPlan, "EvaFilletSurfacesPlan"},
    {5178, EEvaluatorKind::kPlan, "EvaHorizontalAreaClearancePlan"},
    {5179, EEvaluatorKind::kPlan, "EvaAxiallyOffsetPassesPlan"},
    {5180, EEvaluatorKind::kPlan, "EvaPlanarPatchPlan"},
    {5181, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {5182, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {5183, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {5184, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {5185, EEvaluatorKind::kPlan, "EvaVRMLWriterPlan"},
    {5186, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5188, EEvaluatorKind::kPlan, "EvaCombinedBoundariesPlan"},
    {5189, EEvaluatorKind::kPlan, "EvaConstantStepoverPassesFrom3DBoundariesPlan"},
    {5190, EEvaluatorKind::kPlan, "EvaCurveTessellationPlan"},
    {5191, EEvaluatorKind::kPlan, "EvaParameterSpacePlan"},
    {5192, EEvaluatorKind::kPlan, "EvaUntrimSurfacesPlan"},
    {5193, EEvaluatorKind::kPlan, "EvaEditTrimSurfacesPlan"},
    {5194, EEvaluatorKind::kPlan, "EvaCuttingParametersPlan"},
    {5195, EEvaluatorKind::kPlan, "EvaCompactMemoryPlan"},
    {5196, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5197, EEvaluatorKind::kPlan, "EvaWorkPlaneTransformationPlan"},
    {5198, EEvaluatorKind::kPlan, "EvaTransformToolpathFragPlan"},
    {5199, EEvaluatorKind::kPlan, "EvaTransformToolpathFragPlan"},
    {5200, EEvaluatorKind::kPlan, "EvaTransformToolpathFragPlan"},
    {5201, EEvaluatorKind::kPlan, "EvaProjectSettingsPlan"},
    {5202, EEvaluatorKind::kPlan, "EvaBitmapWriterPlan"},
    {5203, EEvaluatorKind::kPlan, "EvaToolsheetPlan"},
    {5204, EEvaluatorKind::kPlan, "EvaConvertPCurveToTopCurvePlan"},
    {5205, EEvaluatorKind::kPlan, "EvaDatabaseCloserPlan"},
    {5206, EEvaluatorKind::kPlan, "EvaWorkPlaneTransformationPlan"},
    {5207, EEvaluatorKind::kPlan, "EvaToolpathSisterToolingPlan"},
    {5208, EEvaluatorKind::kPlan, "EvaConvertToPrimaryOutputPlan"},
    {5209, EEvaluatorKind::kPlan, "EvaTrimPassesToSurfacePlan"},
    {5210, EEvaluatorKind::kPlan, "EvaConvertToPrimaryOutputPlan"},
    {5211, EEvaluatorKind::kPlan, "Eva2DStockModelPlan"},
    {5212, EEvaluatorKind::kPlan, "EvaSelectPlan"},
    {5214, EEvaluatorKind::kPlan, "EvaLoadToolpathsPlan"},
    {5215, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5216, EEvaluatorKind::kPlan, "EvaCoreRoughingPassesPlan"},
    {5217, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5218, EEvaluatorKind::kPlan, "EvaInspectionVectorsPlan"},
    {5219, EEvaluatorKind::kPlan, "EvaInspectionCNCFilePlan"},
    {5220, EEvaluatorKind::kPlan, "EvaInspectionResultsPlan"},
    {5221, EEvaluatorKind::kPlan, "EvaDrillingDataPlan"},
    {5222, EEvaluatorKind::kPlan, "EvaDrillingCyclePlan"},
    {5223, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5224, EEvaluatorKind::kPlan, "EvaUVFineFinishingMacroPlan"},
    {5225, EEvaluatorKind::kPlan, "EvaWaterlinePlusParallelPencilPassesPlan"},
    {5226, EEvaluatorKind::kPlan, "EvaDetectHolesPlan"},
    {5227, EEvaluatorKind::kPlan, "EvaRAWWriterPlan"},
    {5228, EEvaluatorKind::kPlan, "EvaSTLWriterPlan"},
    {5229, EEvaluatorKind::kPlan, "EvaCompositeHoleShapePlan"},
    {5230, EEvaluatorKind::kPlan, "EvaDrillingDataTopFolderPlan"},
    {5231, EEvaluatorKind::kPlan, "EvaMachineAlongCurvePlan"},
    {5232, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5233, EEvaluatorKind::kPlan, "EvaFiveAxisMorphBetweenSurfacesPlan"},
    {5234, EEvaluatorKind::kPlan, "EvaCombineToolpathsPlan"},
    {5235, EEvaluatorKind::kPlan, "EvaUVFineFinishingPassesPlan"},
    {5236, EEvaluatorKind::kPlan, "EvaImportedPassesPlan"},
    {5237, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5238, EEvaluatorKind::kPlan, "EvaAPTWriterPlan"},
    {5239, EEvaluatorKind::kPlan, "EvaPostProcessorKPOSTPlan"},
    {5240, EEvaluatorKind::kPlan, "EvaZigZagRoughingPassesPlan"},
    {5241, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5242, EEvaluatorKind::kPlan, "EvaFiveAxisConversionPlan"},
    {5243, EEvaluatorKind::kPlan, "EvaDetectTopPointsPlan"},
    {5244, EEvaluatorKind::kPlan, "EvaDetectTopEntitiesPlan"},
    {5245, EEvaluatorKind::kPlan, "EvaFiveAxisSwarfMachiningPlan"},
    {5246, EEvaluatorKind::kPlan, "EvaCompositeCurvesPlan"},
    {5247, EEvaluatorKind::kPlan, "EvaToolpathCheckerPlan"},
    {5248, EEvaluatorKind::kPlan, "EvaRestFinishingPassesPlan"},
    {5251, EEvaluatorKind::kPlan, "EvaFiveAxisParallelCutsPlan"},
    {5252, EEvaluatorKind::kPlan, "EvaGeneralLinkerPlan"},
    {5253, EEvaluatorKind::kPlan, "EvaConvertToStockModelPlan"},
    {8100, EEvaluatorKind::kGeometry, "EvaVDACircularArc"},
    {8112, EEvaluatorKind::kGeometry, "EvaVDACurve"},
    {8114, EEvaluatorKind::kGeometry, "EvaVDASurface"},
    {8141, EEvaluatorKind::kGeometry, "EvaVDAClosedCurveSetOnSurface"},
    {8142, EEvaluatorKind::kGeometry, "EvaVDACurveOnSurface"},
    {8143, EEvaluatorKind::kGeometry, "EvaVDABoundedSurface"},
    {9012, EEvaluatorKind::kGeneral, "EvaFragAdjacency"},
};

// The creators of rows whose class is missing: nothing is made, and the
// caller sees what an unregistered number gives.
std::unique_ptr<EvaBase> MissingOptions(CEntityDatabase& database, CEntityKey& key, std::int32_t,
                                        std::int32_t, std::int32_t)
{
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(key));
}

std::unique_ptr<EvaBase> MissingPlan(CEntityDatabase& database, CEntityKey& planKey)
{
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(planKey));
}

std::unique_ptr<EvaBase> MissingGeometry(CEntityDatabase& database, CEntityKey& key, CEntityKey&,
                                         std::int32_t, bool, CEvaluatorHolder&, std::int32_t,
                                         CEntityKey&)
{
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(key));
}

std::unique_ptr<EvaBase> MissingGeneral(CEntityDatabase& database, CEntityKey& key, Quaternion&,
                                        std::int32_t)
{
    return LogNoEvaluator(database, database.GetEntityStore().GetEntityType(key));
}

constexpr EvaluatorCreator kMissingCreators[] = {&MissingOptions, &MissingPlan, &MissingGeometry,
                                                 &MissingGeneral};

constexpr SEvaluatorCreatorRow kGenericCreators[] = {
    {124, "EvaTransformationMatrix", &MakeCurveKind<EvaTransformationMatrix>},
};

EEvaluatorKind KindOf(const EvaluatorCreator& creator)
{
    return static_cast<EEvaluatorKind>(creator.index());
}

const SEvaluatorCreatorRow* FindInstalled(std::int32_t typeNumber, EEvaluatorKind kind)
{
    for (const std::span<const SEvaluatorCreatorRow> table : InstalledEvaluatorCreators())
        for (const SEvaluatorCreatorRow& row : table)
            if (row.typeNumber == typeNumber && KindOf(row.creator) == kind)
                return &row;
    return nullptr;
}

// An installed creator must build the class its table row names: a creator
// for a pair the table lacks, or of another class, is a fault of the build.
[[maybe_unused]] bool MatchesTable(const SEvaluatorCreatorRow& creator)
{
    for (const SEvaluatorRegistration& row : kRegistrations)
        if (row.typeNumber == creator.typeNumber && row.kind == KindOf(creator.creator))
            return std::strcmp(row.evaluatorClass, creator.evaluatorClass) == 0;
    return false;
}
}  // namespace

std::span<const SEvaluatorRegistration> EvaluatorRegistrationRows()
{
    return kRegistrations;
}

bool IsEvaluatorClassBuilt(const SEvaluatorRegistration& row)
{
    return FindInstalled(row.typeNumber, row.kind) != nullptr;
}

std::span<const SEvaluatorCreatorRow> GenericEvaluatorCreators()
{
    return kGenericCreators;
}

void CEvaluatorFactory::RegisterAll()
{
    const auto enter = [this](std::int32_t typeNumber, const EvaluatorCreator& creator) {
        std::visit([&](auto function) { Register(typeNumber, function); }, creator);
    };
    for (const SEvaluatorRegistration& row : kRegistrations)
        enter(row.typeNumber, kMissingCreators[static_cast<int>(row.kind)]);
    for (const std::span<const SEvaluatorCreatorRow> table : InstalledEvaluatorCreators())
        for (const SEvaluatorCreatorRow& creator : table) {
            assert(MatchesTable(creator));
            enter(creator.typeNumber, creator.creator);
        }
}
