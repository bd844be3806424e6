/*
 * Holds the fixed tables that describe the entity types of the database and hands them out as
 * read-only spans. A type number leads to a row with a text id and a creator function, and the
 * text id leads to a display name in a second table. Plan types have a further row whose two text
 * ids lead to expressions, one for the strategy and one for the default label. The tables are tied
 * together by these numbers alone, so a new type or text has to be entered in each table it
 * concerns.
 */
#include "Database/EntityTypeTable.h"

#include <iterator>

#include "Core/MessageTable.h"
#include "Database/EntityAttributes.h"
#include "Database/PendingEntity.h"
#include "Database/SourceEntity.h"

namespace {
// The placeholder of a number until the folder that owns its class hands
// the class's creator over at load.
template <std::int32_t Number>
constexpr EntityCreateFunction kPending = &CreateEntityOf<CPendingEntity<Number, CEntityBase>>;

// A row starts with the type number and the id of its display name in kTypeNames, and ends with
// the function that creates an entity of that type. Example: type 100 has text 5111, which is
// "IGES Circular Arc". Name ids may be shared: 5043 and 5044 both use 6120, 5140 and 5239 both use
// 6010, so a text id does not lead back to one type. The rows ascend by type number. In a
// placeholder row the number in kPending repeats the first column and must change with it, or the
// row would create a placeholder for another type. Rows 2, 9014 and 9015 name their real classes.
const SEntityTypeRow kEntityTypes[] = {
    {0, 6044, 12, 0, kPending<0>},                         // IGESNull
    {2, 6022, 12, 0, &CreateEntityOf<CEntityAttributes>},  // CEntityAttributes
    {100, 5111, 2, 3, kPending<100>},                      // IGESCircularArc
    {102, 5112, 2, 7, kPending<102>},                      // IGESCompositeCurve
    {104, 5113, 2, 4, kPending<104>},                      // IGESConicArc
    {106, 5114, 2, 8, kPending<106>},                      // IGESCopiousData
    {108, 5115, 0, 0, kPending<108>},                      // IGESPlane
    {110, 5116, 2, 2, kPending<110>},                      // IGESLine
    {112, 5117, 2, 2, kPending<112>},                      // IGESParametricSplineCurve
    {114, 5118, 0, 11, kPending<114>},                     // IGESParametricSplineSurface
    {116, 5119, 12, 1, kPending<116>},                     // IGESPoint
    {118, 5120, 0, 13, kPending<118>},                     // IGESRuledSurface
    {120, 5121, 0, 10, kPending<120>},                     // IGESSurfaceofRevolution
    {122, 5122, 0, 14, kPending<122>},                     // IGESTabulatedCylinder
    {123, 5123, 12, 0, kPending<123>},                     // IGESDirection
    {124, 5124, 12, 20, kPending<124>},                    // IGESTransformationMatrix
    {126, 5126, 2, 6, kPending<126>},                      // IGESRationalBSplineCurve
    {128, 5127, 0, 12, kPending<128>},                     // IGESRationalBSplineSurface
    {130, 5128, 2, 0, kPending<130>},                      // IGESOffsetCurve
    {140, 5133, 0, 19, kPending<140>},                     // IGESOffsetSurface
    {141, 5134, 3, 9, kPending<141>},                      // IGESBoundary
    {142, 5135, 3, 9, kPending<142>},                      // IGESCurveonaParametricSurface
    {143, 5136, 1, 16, kPending<143>},                     // IGESBoundedSurface
    {144, 5137, 1, 15, kPending<144>},                     // IGESTrimmedParametricSurface
    {158, 5144, 0, 0, kPending<158>},                      // IGESSphere
    {186, 5152, 12, 0, kPending<186>},                     // IGESManifoldSolidBRepObject
    {190, 5153, 0, 0, kPending<190>},                      // IGESPlaneSurface
    {192, 5154, 0, 0, kPending<192>},                      // IGESRightCircularCylindricalSurface
    {194, 5155, 0, 0, kPending<194>},                      // IGESRightCircularConicalSurface
    {196, 5156, 0, 0, kPending<196>},                      // IGESSphericalSurface
    {198, 5157, 0, 0, kPending<198>},                      // IGESToroidalSurface
    {308, 5174, 12, 0, kPending<308>},                     // IGESSubfigureDefinition
    {314, 5177, 12, 21, kPending<314>},                    // IGESColorDefinition
    {408, 5184, 12, 0, kPending<408>},                     // IGESSingularSubfigureInstance
    {502, 5194, 12, 0, kPending<502>},                     // IGESVertexList
    {504, 5196, 12, 0, kPending<504>},                     // IGESEdgeList
    {508, 5197, 3, 9, kPending<508>},                      // IGESLoop
    {510, 5198, 1, 16, kPending<510>},                     // IGESFace
    {514, 5199, 12, 0, kPending<514>},                     // IGESShell
    {1002, 4332, 2, 0, kPending<1002>},                    // KVBiarc
    {1003, 4331, 0, 0, kPending<1003>},                    // KVPolysurf
    {1004, 4330, 0, 0, kPending<1004>},                    // KVPlane
    {1005, 4329, 0, 0, kPending<1005>},                    // KVCylinder
    {1006, 4328, 0, 0, kPending<1006>},                    // KVCone
    {1007, 4327, 0, 0, kPending<1007>},                    // KVSphere
    {1008, 4326, 2, 0, kPending<1008>},                    // KVCircle
    {1009, 4325, 2, 0, kPending<1009>},                    // KVPoint
    {1010, 4324, 2, 0, kPending<1010>},                    // KVLine
    {1011, 4323, 2, 0, kPending<1011>},                    // KVTabcyl
    {1012, 4322, 0, 0, kPending<1012>},                    // KVRevsurf
    {1013, 4321, 3, 0, kPending<1013>},                    // KVPCurve
    {1017, 4320, 0, 0, kPending<1017>},                    // KVRulsurf
    {1018, 4319, 12, 0, kPending<1018>},                   // KVBoundary
    {1024, 4338, 2, 0, kPending<1024>},                    // KVNurbCurve
    {1025, 4339, 0, 0, kPending<1025>},                    // KVNurbSurface
    {1100, 4318, 1, 0, kPending<1100>},                    // KVTrimmedSurface
    {1200, 6277, 1, 16, kPending<1200>},                   // CMarlstoneFace
    {1201, 6276, 3, 0, kPending<1201>},                    // CMarlstoneBoundary
    {1202, 6279, 0, 0, kPending<1202>},                    // CMarlstoneBSplineSurface
    {1203, 6278, 2, 0, kPending<1203>},                    // CMarlstoneBSplineCurve
    {1204, 6280, 12, 0, kPending<1204>},                   // CMarlstoneCoordinateSystem
    {1205, 6281, 0, 0, kPending<1205>},                    // CMarlstonePlane
    {1206, 6282, 0, 0, kPending<1206>},                    // CMarlstoneCylinder
    {1207, 6283, 0, 0, kPending<1207>},                    // CMarlstoneCone
    {1208, 6284, 12, 0, kPending<1208>},                   // CMarlstoneDatum
    {1209, 6286, 2, 7, kPending<1209>},                    // CMarlstoneCompositeCurve
    {2001, 6128, 1, 16, kPending<2001>},                   // CDETKCurveBoundedSurface
    {2002, 6129, 0, 11, kPending<2002>},                   // CDETKParametricSurface
    {2003, 6130, 0, 11, kPending<2003>},                   // CDETKParametricPatch
    {2004, 6131, 0, 0, kPending<2004>},                    // CDETKUniformSurface
    {2005, 6132, 12, 1, kPending<2005>},                   // CDETKCartesianPoint
    {2006, 6133, 3, 0, kPending<2006>},                    // CDETKBoundaryCurve
    {2007, 6134, 2, 7, kPending<2007>},                    // CDETKCompositeCurveSegment
    {2008, 6135, 3, 0, kPending<2008>},                    // CDETKOuterBoundaryCurve
    {2009, 6136, 2, 0, kPending<2009>},                    // CDETKSurfaceCurve
    {2010, 6137, 12, 9, kPending<2010>},                   // CDETKPCurve
    {2011, 6138, 12, 0, kPending<2011>},                   // CDETKDefinitionalRepresentationItem
    {2012, 6139, 12, 0, kPending<2012>},                   // CDETKParametricRepresentationContext
    {2013, 6140, 2, 0, kPending<2013>},                    // CDETKQuasiUniformCurve
    {2014, 6141, 2, 2, kPending<2014>},                    // CDETKLine
    {2015, 6142, 2, 0, kPending<2015>},                    // CDETKSeamCurve
    {2016, 6143, 2, 0, kPending<2016>},                    // CDETKIntersectionCurve
    {2017, 6144, 12, 0, kPending<2017>},                   // CDETKVector
    {2018, 6145, 2, 0, kPending<2018>},                    // CDETKTrimmedCurve
    {2019, 6146, 0, 0, kPending<2019>},                    // CDETKPlane
    {2020, 6147, 2, 7, kPending<2020>},                    // CDETKCompositeCurve
    {2022, 6149, 12, 0, kPending<2022>},                   // CDETKTrimmingSelect
    {2023, 6150, 2, 0, kPending<2023>},                    // CDETKCircle
    {2024, 6151, 12, 0, kPending<2024>},                   // CDETKAxisPlacement2D
    {2025, 6152, 12, 0, kPending<2025>},                   // CDETKAxisPlacement3D
    {2026, 6153, 12, 0, kPending<2026>},                   // CDETKDirection
    {2027, 6154, 12, 0, kPending<2027>},                   // CDETKEllipse
    {2028, 6155, 12, 0, kPending<2028>},                   // CDETKHyperbola
    {2029, 6156, 12, 0, kPending<2029>},                   // CDETKGeometricSet
    {2030, 6157, 12, 0, kPending<2030>},                   // CDETKGeometricSetReplica
    {2031, 6158, 12, 0, kPending<2031>},                   // CDETKGeometricCurveSet
    {2032, 6159, 12, 0, kPending<2032>},                   // CDETKParabola
    {2033, 6160, 12, 0, kPending<2033>},                   // CDETKCartesianTransformationOperator
    {2035, 6161, 12, 0, kPending<2035>},                   // CDETKCartesianTransformationOperator2D
    {2036, 6162, 12, 0, kPending<2036>},                   // CDETKCartesianTransformationOperator3D
    {2037, 6163, 2, 0, kPending<2037>},                    // CDETKBSplineCurveWithKnots
    {2041, 6167, 12, 0, kPending<2041>},                   // CDETKConic
    {2045, 6172, 12, 0, kPending<2045>},                   // CDETKCompositeCurveOnSurface
    {2046, 6173, 2, 0, kPending<2046>},                    // CDETKBSplineCurve
    {2049, 6176, 0, 0, kPending<2049>},                    // CDETKBSplineSurface
    {2050, 6177, 12, 0, kPending<2050>},                   // CDETKCurveReplica
    {2052, 6179, 12, 0, kPending<2052>},                   // CDETKOffsetCurve2D
    {2054, 6181, 2, 0, kPending<2054>},                    // CDETKPolyline
    {2057, 6184, 2, 0, kPending<2057>},                    // CDETKUniformCurve
    {2058, 6185, 2, 0, kPending<2058>},                    // CDETKBezierCurve
    {2059, 6186, 2, 0, kPending<2059>},                    // CDETKRationalBSplineCurve
    {2060, 6187, 0, 0, kPending<2060>},                    // CDETKSweptSurface
    {2061, 6188, 0, 0, kPending<2061>},                    // CDETKOffsetSurface
    {2062, 6189, 0, 0, kPending<2062>},                    // CDETKSurfaceReplica
    {2065, 6192, 0, 0, kPending<2065>},                    // CDETKCylindricalSurface
    {2066, 6193, 0, 0, kPending<2066>},                    // CDETKConicalSurface
    {2067, 6194, 0, 0, kPending<2067>},                    // CDETKSphericalSurface
    {2068, 6195, 0, 0, kPending<2068>},                    // CDETKToroidalSurface
    {2070, 6197, 0, 0, kPending<2070>},                    // CDETKSurfaceOfLinearExtrusion
    {2071, 6198, 0, 0, kPending<2071>},                    // CDETKSurfaceOfRevolution
    {2074, 6201, 0, 0, kPending<2074>},                    // CDETKRectangularTrimmedSurface
    {2075, 6202, 0, 0, kPending<2075>},                    // CDETKRectangularCompositeSurface
    {2076, 6203, 0, 0, kPending<2076>},                    // CDETKBSplineSurfaceWithKnots
    {2077, 6204, 0, 0, kPending<2077>},                    // CDETKQuasiUniformSurface
    {2078, 6205, 0, 0, kPending<2078>},                    // CDETKBezierSurface
    {2079, 6206, 0, 0, kPending<2079>},                    // CDETKRationalBSplineSurface
    {2080, 6207, 0, 0, kPending<2080>},                    // CDETKSurfacePatch
    {2081, 6208, 12, 0, kPending<2081>},                   // CDETKAxis1Placement
    {2084, 6211, 12, 0, kPending<2084>},                   // CDETKOpenShell
    {2085, 6212, 12, 0, kPending<2085>},                   // CDETKClosedShell
    {2089, 6216, 12, 0, kPending<2089>},                   // CDETKEdgeLoop
    {2092, 6219, 12, 0, kPending<2092>},                   // CDETKOrientedFace
    {2093, 6220, 1, 0, kPending<2093>},                    // CDETKAdvancedFace
    {2094, 6221, 12, 0, kPending<2094>},                   // CDETKFaceBound
    {2095, 6222, 12, 0, kPending<2095>},                   // CDETKOrientedEdge
    {2097, 6224, 12, 0, kPending<2097>},                   // CDETKFace
    {2098, 6225, 2, 0, kPending<2098>},                    // CDETKRationalBSplineCurveWithKnots
    {2099, 6226, 0, 0, kPending<2099>},                    // CDETKRationalBSplineSurfaceWithKnots
    {2100, 6227, 12, 0, kPending<2100>},                   // CDETKFaceOuterBound
    {2101, 6228, 12, 0, kPending<2101>},                   // CDETKEdgeCurve
    {2102, 6262, 0, 13, kPending<2102>},                   // CDETKRuledSurface
    {2103, 6295, 1, 16, kPending<2103>},                   // CDETKGenericFace
    {3000, 6233, 0, 0, kPending<3000>},                    // CPKRationalBSplineSurface
    {3001, 6258, 3, 0, kPending<3001>},                    // CPKSPCurve
    {3002, 6259, 3, 0, kPending<3002>},                    // CPKBoundaryLoop
    {3003, 6260, 1, 16, kPending<3003>},                   // CPKTrimmedSurface
    {5012, 6053, 12, 29, kPending<5012>},                  // CTessSimpleCurve
    {5014, 6054, 12, 30, kPending<5014>},                  // CTessPCurve
    {5020, 6055, 12, 23, kPending<5020>},                  // CTessSimpleNet
    {5030, 6057, 12, 25, kPending<5030>},                  // CTessUntrimmedSurface
    {5032, 6058, 12, 26, kPending<5032>},                  // CTessTrimmedSurface
    {5034, 6059, 4, 18, kPending<5034>},                   // CTessStereoLithographySurface
    {5036, 6082, 12, 44, kPending<5036>},                  // CTessBoundary
    {5037, 6076, 12, 39, kPending<5037>},                  // CTess2DStockModelSlice
    {5038, 6084, 4, 17, kPending<5038>},                   // CTessRawSurface
    {5042, 6061, 12, 28, kPending<5042>},                  // CTessBadTrimmedSurface
    {5043, 6120, 12, 25, kPending<5043>},                  // CTessUnparametrizedUntrimmedSurfQuad
    {5044, 6120, 12, 25, kPending<5044>},                  // CTessUnparametrizedUntrimmedSurfTria
    {5045, 6077, 12, 26, kPending<5045>},                  // CTriangulatedSurface
    {5046, 6229, 12, 28, kPending<5046>},                  // CBadTriangulatedSurface
    {5047, 6230, 12, 26, kPending<5047>},                  // CFullTriangulatedSurface
    {5048, 6231, 12, 25, kPending<5048>},                  // CUntrimmedTriangulatedSurface
    {5049, 6232, 12, 30, kPending<5049>},                  // CTriangulatedSurfacePCurve
    {5051, 6239, 12, 98, kPending<5051>},                  // CInspectionVector
    {5052, 6241, 12, 101, kPending<5052>},                 // CInspectionResult
    {5053, 6242, 12, 102, kPending<5053>},                 // CDatumPoint
    {5054, 6243, 12, 104, kPending<5054>},                 // CDrillingData
    {5057, 6250, 10, 46, kPending<5057>},                  // CHoleDataCollection
    {5058, 6296, 12, 1, kPending<5058>},                   // CCollisionPoint
    {5059, 6297, 10, 46, kPending<5059>},                  // CCollisionPointCollection
    {5068, 6274, 12, 39, kPending<5068>},                  // CTessToolpathImported
    {5069, 6275, 12, 39, kPending<5069>},                  // CTessToolpathZImported
    {5070, 6063, 12, 37, kPending<5070>},                  // CTessToolpath
    {5072, 6064, 12, 38, kPending<5072>},                  // CTessToolpathRapid
    {5073, 6121, 12, 38, kPending<5073>},                  // CTessToolpathRapidBreak
    {5076, 6066, 12, 39, kPending<5076>},                  // CTessToolpathMill
    {5077, 6069, 12, 41, kPending<5077>},                  // CTessToolpathRampUp
    {5078, 6067, 12, 40, kPending<5078>},                  // CTessToolpathRampDown
    {5087, 6087, 12, 42, kPending<5087>},                  // CToolpathFrag
    {5088, 6008, 12, 37, kPending<5088>},                  // CExternalToolpath
    {5089, 6256, 12, 37, kPending<5089>},                  // CTessToolpathDrilling
    {5091, 6240, 10, 46, kPending<5091>},                  // CInspectionResultsCollection
    {5092, 6238, 10, 46, kPending<5092>},                  // CInspectionVectorCollection
    {5093, 6073, 10, 46, kPending<5093>},                  // CTessSurfaceCollection
    {5098, 6244, 10, 46, kPending<5098>},                  // CDrillingDataCollection
    {5099, 6257, 12, 37, kPending<5099>},                  // CTessToolpathMachineAlongCurve
    {5100, 6081, 12, 21, kPending<5100>},                  // CColorDefinition
    {5101, 6085, 12, 22, kPending<5101>},                  // CSystemColorDefinition
    {5102, 6083, 12, 0, kPending<5102>},                   // CTessWorkPlane
    {5103, 6108, 10, 46, kPending<5103>},                  // CTessBoundaryCollection
    {5104, 6086, 10, 46, kPending<5104>},                  // CTessToolpathCollection
    {5105, 6021, 12, 53, kPending<5105>},                  // CStockModel
    {5106, 6016, 10, 46, kPending<5106>},                  // CEntityCollection
    {5107, 6017, 10, 46, kPending<5107>},                  // CTessCollection
    {5108, 6025, 10, 46, kPending<5108>},                  // CMachiningPassesCollection
    {5109, 6042, 10, 46, kPending<5109>},                  // CPlanCollection
    {5113, 6068, 12, 39, kPending<5113>},                  // CTessToolpathAreaClear
    {5114, 6117, 12, 39, kPending<5114>},                  // CTessToolpathHorizontalArea
    {5115, 6119, 12, 39, kPending<5115>},                  // CTessToolpathWaterline
    {5116, 6171, 10, 46, kPending<5116>},                  // CEditableBoundaryCollection
    {5117, 6237, 12, 39, kPending<5117>},                  // CTessToolpathCoreRoughing
    {5118, 6251, 12, 110, kPending<5118>},                 // CCompositeHoleShape
    {5124, 6070, 6, 65, kPending<5124>},                   // CRasterPassesPlan
    {5128, 6006, 12, 48, kPending<5128>},                  // CMachiningBasePlan
    {5130, 6007, 5, 56, kPending<5130>},                   // CDetectShallowAreasPlan
    {5131, 6090, 5, 55, kPending<5131>},                   // CSilhouetteBoundaryPlan
    {5132, 6051, 6, 70, kPending<5132>},    // CConstantStepoverPassesFrom2DBoundariesPlan
    {5133, 6001, 6, 70, kPending<5133>},    // CConstantStepoverPassesFromPassesPlan
    {5134, 6091, 9, 96, kPending<5134>},    // CShaftProfilePlan
    {5135, 6012, 6, 71, kPending<5135>},    // CPencilPassesPlan
    {5136, 6011, 5, 58, kPending<5136>},    // CDetectRestAreasPlan
    {5138, 6015, 6, 69, kPending<5138>},    // CBoundaryPassesPlan
    {5140, 6010, 9, 73, kPending<5140>},    // CPostProcessorPlan
    {5141, 6019, 9, 43, kPending<5141>},    // CStockModelPlan
    {5142, 6020, 8, 48, kPending<5142>},    // CToolpathEditingPlan
    {5143, 6078, 6, 66, kPending<5143>},    // CRadialPassesPlan
    {5144, 6080, 6, 67, kPending<5144>},    // CSpiralPassesPlan
    {5148, 6096, 7, 72, kPending<5148>},    // CWaterlineLinkingPlan
    {5149, 6097, 7, 72, kPending<5149>},    // CAreaClearanceLinkingPlan
    {5151, 6098, 8, 94, kPending<5151>},    // CTrimPassesToSurfacePlan
    {5152, 6099, 7, 72, kPending<5152>},    // CConstantStepoverLinkingPlan
    {5153, 6100, 9, 91, kPending<5153>},    // CDatabaseLoaderPlan
    {5154, 6024, 9, 88, kPending<5154>},    // CDetectTopCurvesPlan
    {5155, 6023, 9, 87, kPending<5155>},    // CDetectTopSurfacesPlan
    {5156, 6014, 9, 50, kPending<5156>},    // CSurfaceTessellationPlan
    {5157, 6026, 5, 54, kPending<5157>},    // CBoundingBoxPlan
    {5158, 6027, 9, 48, kPending<5158>},    // CMetaPlan
    {5159, 6029, 5, 90, kPending<5159>},    // CBoundariesPlan
    {5160, 6028, 5, 60, kPending<5160>},    // CEditableBoundariesPlan
    {5161, 6030, 9, 92, kPending<5161>},    // CDatabaseArchiverPlan
    {5162, 6031, 9, 86, kPending<5162>},    // CFontGeometryPlan
    {5163, 6101, 7, 72, kPending<5163>},    // CRasterLinkingPlan
    {5164, 6102, 7, 72, kPending<5164>},    // CSpiralLinkingPlan
    {5165, 6103, 7, 72, kPending<5165>},    // CRadialLinkingPlan
    {5166, 6104, 7, 72, kPending<5166>},    // CBoundaryLinkingPlan
    {5167, 6105, 7, 72, kPending<5167>},    // CMorphedLinkingPlan
    {5168, 6032, 5, 78, kPending<5168>},    // CConvertToBoundaryPlan
    {5169, 6033, 5, 75, kPending<5169>},    // CConvexHullBoundaryPlan
    {5170, 6034, 5, 59, kPending<5170>},    // CDetectTheoreticalRestAreasPlan
    {5171, 6106, 6, 68, kPending<5171>},    // CMorphedPassesPlan
    {5172, 6107, 5, 57, kPending<5172>},    // CDetectContactAreasPlan
    {5173, 6036, 6, 62, kPending<5173>},    // CAreaClearancePassesPlan
    {5174, 6035, 6, 63, kPending<5174>},    // CWaterlinePassesPlan
    {5175, 6037, 9, 93, kPending<5175>},    // CPlanOfPlans
    {5177, 6040, 9, 52, kPending<5177>},    // CFilletSurfacesPlan
    {5178, 6041, 6, 64, kPending<5178>},    // CHorizontalAreaPassesPlan
    {5179, 6126, 6, 64, kPending<5179>},    // CAxiallyOffsetPassesPlan
    {5180, 6043, 9, 51, kPending<5180>},    // CPlanarPatchPlan
    {5181, 6046, 5, 76, kPending<5181>},    // COffsetBoundariesPlan
    {5182, 6047, 5, 81, kPending<5182>},    // CUnionBoundariesPlan
    {5183, 6048, 5, 79, kPending<5183>},    // CIntersectBoundariesPlan
    {5184, 6049, 5, 80, kPending<5184>},    // CSubtractBoundariesPlan
    {5185, 6050, 9, 48, kPending<5185>},    // CVRMLWriterPlan
    {5186, 6109, 7, 72, kPending<5186>},    // CPencilLinkingPlan
    {5188, 6052, 5, 122, kPending<5188>},   // CRollBoundariesPlan
    {5189, 6056, 6, 70, kPending<5189>},    // CConstantStepoverPassesFrom3DBoundariesPlan
    {5190, 6060, 9, 49, kPending<5190>},    // CCurveTessellationPlan
    {5191, 6062, 9, 48, kPending<5191>},    // CParameterSpacePlan
    {5192, 6065, 9, 83, kPending<5192>},    // CUntrimSurfacesPlan
    {5193, 6249, 9, 108, kPending<5193>},   // CEditTrimSurfacesPlan
    {5194, 6038, 9, 85, kPending<5194>},    // CCuttingParametersPlan
    {5195, 6110, 12, 48, kPending<5195>},   // CCompactMemoryPlan
    {5196, 6111, 7, 72, kPending<5196>},    // CHorizontalAreaLinkingPlan
    {5197, 6112, 9, 77, kPending<5197>},    // CTransformSurfaceTessellationPlan
    {5198, 6113, 9, 89, kPending<5198>},    // CTransformToolpathPlan
    {5199, 6114, 5, 48, kPending<5199>},    // CTransform2DBoundariesPlan
    {5200, 6115, 5, 48, kPending<5200>},    // CTransform3DBoundariesPlan
    {5201, 6116, 9, 48, kPending<5201>},    // CProjectSettingsPlan
    {5202, 6118, 9, 82, kPending<5202>},    // CBitmapWriterPlan
    {5203, 6013, 9, 74, kPending<5203>},    // CToolsheetPlan
    {5204, 7328, 9, 48, kPending<5204>},    // CConvertPCurveToTopCurvePlan
    {5205, 6009, 9, 48, kPending<5205>},    // CDatabaseCloserPlan
    {5206, 6112, 9, 77, kPending<5206>},    // CTransformCurveTessellationPlan
    {5207, 6122, 8, 48, kPending<5207>},    // CToolpathSisterToolingPlan
    {5208, 6123, 9, 48, kPending<5208>},    // CConvertToPrimaryOutputPlan
    {5209, 6124, 8, 94, kPending<5209>},    // CTrimPassesToHolderPlan
    {5210, 6125, 9, 48, kPending<5210>},    // CEditedPassesPlan
    {5211, 6071, 9, 95, kPending<5211>},    // C2DStockModelPlan
    {5212, 6074, 9, 48, kPending<5212>},    // CSelectPlan
    {5214, 7442, 9, 36, kPending<5214>},    // CLoadToolpathsPlan
    {5215, 6234, 7, 72, kPending<5215>},    // CCommonParametersLinkingPlan
    {5216, 6235, 6, 61, kPending<5216>},    // CCoreRoughingPassesPlan
    {5217, 6236, 7, 72, kPending<5217>},    // CCoreRoughingLinkingPlan
    {5218, 7469, 9, 97, kPending<5218>},    // CInspectionVectorsPlan
    {5219, 7486, 9, 99, kPending<5219>},    // CInspectionCNCFilePlan
    {5220, 7497, 9, 100, kPending<5220>},   // CInspectionResultsPlan
    {5221, 7534, 9, 103, kPending<5221>},   // CDrillingDataPlan
    {5222, 7544, 6, 105, kPending<5222>},   // CDrillingCyclePlan
    {5223, 6246, 7, 72, kPending<5223>},    // CDrillingCycleLinkingPlan
    {5224, 6248, 9, 106, kPending<5224>},   // CUVFineFinishingMacroPlan
    {5225, 6247, 6, 107, kPending<5225>},   // CWaterlinePlusParallelPencilPassesPlan
    {5226, 6255, 9, 109, kPending<5226>},   // CDetectHolesPlan
    {5227, 6252, 9, 48, kPending<5227>},    // CRAWWriterPlan
    {5228, 6253, 9, 48, kPending<5228>},    // CSTLWriterPlan
    {5229, 6254, 9, 110, kPending<5229>},   // CCompositeHoleShapePlan
    {5230, 7724, 9, 111, kPending<5230>},   // CDrillingDataTopFolderPlan
    {5231, 7748, 6, 112, kPending<5231>},   // CMachineAlongCurvePlan
    {5232, 6261, 7, 72, kPending<5232>},    // CMachineAlongCurveLinkingPlan
    {5233, 6264, 11, 128, kPending<5233>},  // CFiveAxisMorphBetweenSurfacesPlan
    {5234, 6269, 7, 72, kPending<5234>},    // CCombineToolpathsPlan
    {5235, 6270, 6, 48, kPending<5235>},    // CUVFineFinishingPassesPlan
    {5236, 6271, 6, 48, kPending<5236>},    // CImportedPassesPlan
    {5237, 6273, 7, 72, kPending<5237>},    // CImportedPassesLinkingPlan
    {5238, 6272, 9, 48, kPending<5238>},    // CAPTWriterPlan
    {5239, 6010, 9, 73, kPending<5239>},    // CPostProcessorKPOSTPlan
    {5240, 6039, 6, 125, kPending<5240>},   // CZigZagRoughingPassesPlan
    {5241, 6127, 7, 72, kPending<5241>},    // CZigZagRoughingLinkingPlan
    {5242, 6285, 11, 127, kPending<5242>},  // CFiveAxisConversionPlan
    {5243, 6079, 9, 123, kPending<5243>},   // CDetectTopPointsPlan
    {5244, 6045, 9, 124, kPending<5244>},   // CDetectTopEntitiesPlan
    {5245, 6287, 11, 126, kPending<5245>},  // CFiveAxisSwarfMachiningPlan
    {5246, 6288, 9, 7, kPending<5246>},     // CCompositeCurvesPlan
    {5247, 6289, 9, 48, kPending<5247>},    // CToolpathCheckerPlan
    {5248, 6290, 6, 129, kPending<5248>},   // CRestFinishingPassesPlan
    {5249, 6291, 12, 39, kPending<5249>},   // CTessToolpathShallow
    {5250, 6292, 12, 39, kPending<5250>},   // CTessToolpathSteep
    {5251, 6293, 11, 130, kPending<5251>},  // CFiveAxisParallelCutsPlan
    {5252, 6294, 7, 72, kPending<5252>},    // CRestFinishingPassesLinkingPlan
    {5253, 6298, 9, 43, kPending<5253>},    // CConvertToStockModelPlan
    {8100, 5330, 2, 3, kPending<8100>},     // VDACircularArc
    {8106, 5331, 2, 0, kPending<8106>},     // VDAPointSequence
    {8107, 5332, 2, 0, kPending<8107>},     // VDAPointVectorSequence
    {8112, 5333, 2, 5, kPending<8112>},     // VDACurve
    {8114, 5334, 0, 11, kPending<8114>},    // VDASurface
    {8116, 5335, 12, 0, kPending<8116>},    // VDAPoint
    {8124, 5336, 12, 20, kPending<8124>},   // VDATMatrix
    {8141, 5337, 3, 9, kPending<8141>},     // VDAClosedCurveSetOnSurface
    {8142, 5338, 3, 9, kPending<8142>},     // VDACurveOnSurface
    {8143, 5339, 1, 15, kPending<8143>},    // VDABoundedSurface
    {8500, 5340, 12, 0, kPending<8500>},    // VDATList
    {8501, 5341, 12, 0, kPending<8501>},    // VDAGroup
    {8502, 5342, 12, 0, kPending<8502>},    // VDATopSurface
    {9000, 6002, 12, 0, kPending<9000>},    // CFrameWindowEntity
    {9010, 6005, 12, 47, kPending<9010>},   // CTapeFileEntity
    {9011, 6004, 12, 47, kPending<9011>},   // CCLDFileEntity
    {9012, 6089, 12, 0, kPending<9012>},    // CFragAdjacency
    {9014, 6018, 12, 0, &CreateEntityOf<CSourceEntity>},
    {9015, 6263, 12, 0, &CreateEntityOf<CSolidWorksSourceEntity>},
};

// A plan type has a row here besides its row in kEntityTypes. The last two numbers are ids in
// kPlanDefaultTexts: first the strategy, then the default label, which usually builds on the
// strategy. Example: type 5141 has 7177, the text "Stock Model", and 7156, which joins the
// strategy, a blank and the instance number, so instance 3 is labelled "Stock Model 3". Texts are
// shared: 7458 is the label of many passes and linking plans, and 5132, 5133 and 5189 have the
// same strategy 7172. Changing such a text changes the defaults of all the plans that refer to it.
const SPlanTypeRow kPlanTypes[] = {
    {5124, 8, 7169, 7458},  {5130, 15, 7170, 7153}, {5131, 14, 7171, 7154}, {5132, 8, 7172, 7458},
    {5133, 8, 7172, 7458},  {5134, 25, 7376, 7378}, {5135, 8, 7173, 7458},  {5136, 15, 7174, 7155},
    {5138, 8, 7175, 7458},  {5140, 17, 7176, 7147}, {5141, 10, 7177, 7156}, {5142, 25, 7178, 7167},
    {5143, 8, 7179, 7458},  {5144, 8, 7180, 7458},  {5148, 9, 7182, 7458},  {5149, 9, 7183, 7458},
    {5151, 25, 7184, 7166}, {5152, 9, 7242, 7458},  {5153, 27, 7185, 7148}, {5154, 3, 7186, 7160},
    {5155, 2, 7187, 7161},  {5156, 6, 7188, 7130},  {5157, 14, 7189, 7162}, {5158, 25, 7082, 7080},
    {5159, 14, 7229, 7228}, {5160, 14, 7190, 7134}, {5161, 27, 7231, 7230}, {5162, 3, 7235, 7234},
    {5163, 9, 7191, 7458},  {5164, 9, 7192, 7458},  {5165, 9, 7193, 7458},  {5166, 9, 7194, 7458},
    {5167, 9, 7195, 7458},  {5168, 14, 7233, 7232}, {5169, 14, 7196, 7165}, {5170, 15, 7197, 7163},
    {5171, 8, 7198, 7458},  {5172, 15, 7199, 7164}, {5173, 8, 7200, 7458},  {5174, 8, 7201, 7458},
    {5175, 28, 6737, 6736}, {5177, 6, 7216, 7554},  {5178, 8, 7217, 7458},  {5179, 8, 7257, 7458},
    {5180, 2, 7219, 7207},  {5181, 14, 7220, 7208}, {5182, 14, 7221, 7210}, {5183, 14, 7222, 7212},
    {5184, 14, 7223, 7214}, {5185, 26, 7225, 7224}, {5186, 9, 7227, 7458},  {5188, 14, 7259, 7260},
    {5189, 8, 7172, 7458},  {5190, 7, 7236, 7237},  {5191, 1, 7241, 6880},  {5192, 2, 6886, 7245},
    {5193, 2, 7619, 7620},  {5194, 16, 7204, 7202}, {5195, 27, 7249, 7248}, {5196, 9, 7209, 7458},
    {5197, 6, 7215, 7211},  {5198, 9, 7218, 7213},  {5199, 14, 7252, 7250}, {5200, 14, 7253, 7251},
    {5201, 1, 7255, 7254},  {5202, 26, 7240, 7238}, {5203, 18, 7309, 7310}, {5204, 3, 7330, 7329},
    {5205, 27, 7333, 7334}, {5206, 7, 7215, 7211},  {5207, 9, 7341, 7340},  {5208, 25, 7348, 7347},
    {5209, 25, 7351, 7350}, {5210, 25, 7353, 7352}, {5211, 10, 7308, 7297}, {5212, 25, 7410, 7409},
    {5214, 9, 7444, 7443},  {5215, 9, 7447, 7446},  {5216, 8, 7438, 7458},  {5217, 9, 7439, 7458},
    {5218, 11, 7471, 7470}, {5219, 12, 7488, 7487}, {5220, 13, 7499, 7498}, {5221, 19, 7533, 7532},
    {5222, 20, 7546, 7545}, {5223, 9, 7580, 7590},  {5224, 21, 7594, 7593}, {5225, 8, 7608, 7458},
    {5226, 22, 7632, 7631}, {5227, 26, 7653, 7652}, {5228, 26, 7655, 7654}, {5229, 23, 7660, 7659},
    {5230, 24, 7726, 7725}, {5231, 8, 7735, 7458},  {5232, 9, 7771, 7458},  {5233, 9, 8087, 8155},
    {5234, 9, 7851, 7849},  {5235, 8, 7850, 7458},  {5236, 8, 7595, 7458},  {5237, 9, 7605, 7458},
    {5238, 26, 7596, 7854}, {5239, 17, 7176, 7147}, {5240, 8, 7203, 7458},  {5241, 9, 7205, 7458},
    {5242, 9, 7874, 7873},  {5243, 4, 7988, 7987},  {5244, 5, 7991, 7990},  {5245, 9, 8047, 8153},
    {5246, 3, 8063, 8062},  {5247, 25, 8074, 8075}, {5248, 8, 8147, 7458},  {5251, 9, 8124, 8154},
    {5252, 9, 7181, 7458},  {5253, 10, 8206, 8205},
};

// Display names of the types; three plan types have empty names.
const SMessageText kTypeNames[] = {
    {4318, "Kavrel Trimmed Surface"},
    {4319, "Kavrel Boundary"},
    {4320, "Kavrel Ruled Surface"},
    {4321, "Kavrel PCurve"},
    {4322, "Kavrel Rev Surface"},
    {4323, "Kavrel Tabcyl"},
    {4324, "Kavrel Line"},
    {4325, "Kavrel Point"},
    {4326, "Kavrel Circle"},
    {4327, "Kavrel Sphere"},
    {4328, "Kavrel Cone"},
    {4329, "Kavrel Cylinder"},
    {4330, "Kavrel Plane"},
    {4331, "Kavrel Polysurf"},
    {4332, "Kavrel Biarc"},
    {4338, "Kavrel NURB Curve"},
    {4339, "Kavrel NURB Surface"},
    {5111, "IGES Circular Arc"},
    {5112, "IGES Composite Curve"},
    {5113, "IGES Conic Arc"},
    {5114, "IGES Copious Data"},
    {5115, "IGES Plane"},
    {5116, "IGES Line"},
    {5117, "IGES Parametric Spline Curve"},
    {5118, "IGES Parametric Spline Surface"},
    {5119, "IGES Point"},
    {5120, "IGES Ruled Surface"},
    {5121, "IGES Surface Of Revolution"},
    {5122, "IGES Tabulated Cylinder"},
    {5123, "IGES Direction"},
    {5124, "IGES Transformation Matrix"},
    {5126, "IGES Rational B-Spline Curve"},
    {5127, "IGES Rational B-Spline Surface"},
    {5128, "IGES Offset Curve"},
    {5133, "IGES Offset Surface"},
    {5134, "IGES Boundary"},
    {5135, "IGES Curve On A Parametric Surface"},
    {5136, "IGES Bounded Surface"},
    {5137, "IGES Trimmed Parametric Surface"},
    {5144, "IGES Sphere"},
    {5152, "IGES Manifold Solid B-Rep Object"},
    {5153, "IGES Plane Surface"},
    {5154, "IGES Right Circular Cylindrical Surface"},
    {5155, "IGES Right Circular Conical Surface"},
    {5156, "IGES Spherical Surface"},
    {5157, "IGES Toroidal Surface"},
    {5174, "IGES Subfigure Definition"},
    {5177, "IGES Color Definition"},
    {5184, "IGES Singular Subfigure Instance"},
    {5194, "IGES Vertex List"},
    {5196, "IGES Edge List"},
    {5197, "IGES Loop"},
    {5198, "IGES Face"},
    {5199, "IGES Shell"},
    {5330, "VDA Circular Arc"},
    {5331, "VDA Point Sequence"},
    {5332, "VDA Vector Sequence"},
    {5333, "VDA Curve"},
    {5334, "VDA Surface"},
    {5335, "VDA Point"},
    {5336, "VDA Transformation Matrix"},
    {5337, "VDA Closed Curve Set On Surface"},
    {5338, "VDA Curve On Surface"},
    {5339, "VDA Bounded Surface"},
    {5340, "VDA Transformation Matrix"},
    {5341, "VDA Group"},
    {5342, "VDA Topology Of Surface"},
    {6001, "Constant Stepover Passes From Passes Plan"},
    {6002, "Frame Window"},
    {6004, "CLD File"},
    {6005, "Tape File"},
    {6006, "Machining Plan"},
    {6007, "Shallow Area Detection Plan"},
    {6008, "External toolpath"},
    {6009, "Database Closer Plan"},
    {6010, "Post Processor Plan"},
    {6011, "Rest Area Detection Plan"},
    {6012, "Pencil Passes Plan"},
    {6013, "Toolsheet Plan"},
    {6014, "Surface Tessellation Plan"},
    {6015, "Boundary Passes Plan"},
    {6016, "Entity Collection"},
    {6017, "Tess Collection"},
    {6018, "Source Entity"},
    {6019, "Stock Model Plan"},
    {6020, "Edit Passes to Boundaries Plan"},
    {6021, "Stock Model"},
    {6022, "Entity Attributes"},
    {6023, "Detect Top Surfaces Plan"},
    {6024, "Detect Top Curves Plan"},
    {6025, "Machining Passes Collection"},
    {6026, "Bounding Box Plan"},
    {6027, "Meta Plan"},
    {6028, "Editable Boundaries Plan"},
    {6029, "Boundaries Plan"},
    {6030, "Database Archiver Plan"},
    {6031, "Font Geometry Plan"},
    {6032, "Convert to Boundary Plan"},
    {6033, "Convex Hull Boundary Plan"},
    {6034, "Detect Theoretical Rest Areas Plan"},
    {6035, "Waterline Passes Plan"},
    {6036, "Area Clearance Passes Plan"},
    {6037, "Plan of Plans Plan"},
    {6038, "Cutting Parameters Plan"},
    {6039, "Zigzag Roughing Passes Plan "},
    {6040, "Fillet Surfaces Plan"},
    {6041, "Horizontal Area Passes Plan"},
    {6042, "Plan Collection"},
    {6043, "Planar Patch Plan"},
    {6044, "Null"},
    {6045, "Detect Top Entities Plan"},
    {6046, "Offset Boundaries Plan"},
    {6047, "Union Boundaries Plan"},
    {6048, "Intersect Boundaries Plan"},
    {6049, "Subtract Boundaries Plan"},
    {6050, "VRML Writer Plan"},
    {6051, "Constant Stepover Passes From 2D Boundaries Plan"},
    {6052, "Roll Boundaries Plan"},
    {6053, "Simple Curve Triangulation"},
    {6054, "P-Curve Triangulation"},
    {6055, "Simple Net Triangulation"},
    {6056, "Constant Stepover Passes From 3D Boundaries Plan"},
    {6057, "Filled Surface Triangulation"},
    {6058, "Trimmed Filled Surface Triangulation"},
    {6059, "STL Triangulation"},
    {6060, "Curve Tessellation Plan"},
    {6061, "Broken Trimmed Triangulation"},
    {6062, "Parameter Space Plan"},
    {6063, "Toolpath Unclassified"},
    {6064, "Toolpath Rapid"},
    {6065, "Untrim Surfaces Plan"},
    {6066, "Toolpath Mill"},
    {6067, "Toolpath Ramp Down"},
    {6068, "Toolpath Mill (Area Clear)"},
    {6069, "Toolpath Ramp Up"},
    {6070, "Raster Passes Plan"},
    {6071, "2D Stock Model Plan"},
    {6073, "Surface Collection"},
    {6074, "Select Plan"},
    {6076, "2D Stock Model Slice"},
    {6077, "Triangulated Surface"},
    {6078, "Radial Passes Plan"},
    {6079, "Detect Top Points Plan"},
    {6080, "Spiral Passes Plan"},
    {6081, "Color Definition"},
    {6082, "Boundary Curve"},
    {6083, "Work Plane"},
    {6084, "Raw Triangulation"},
    {6085, "System Color Definition"},
    {6086, "Toolpath Collection"},
    {6087, "Toolpath Fragment"},
    {6089, "Fragment Adjacency"},
    {6090, "Silhouette Boundary Plan"},
    {6091, "Shaft Profile Plan"},
    {6096, "Waterline Linking Plan"},
    {6097, "Area Clearance Linking Plan"},
    {6098, "Edit Passes to Surfaces Plan"},
    {6099, "Constant Surface Stepover Linking Plan"},
    {6100, "Database Loader Plan"},
    {6101, "Raster Linker Plan"},
    {6102, "Spiral Linker Plan"},
    {6103, "Radial Linker Plan"},
    {6104, "Boundarypasses Linker Plan"},
    {6105, "Morphed Passes Linker Plan"},
    {6106, "Morphed Passes Plan"},
    {6107, "Detect Cutter Contact Areas Plan"},
    {6108, "Boundary Collection"},
    {6109, "Pencil Linking Plan"},
    {6110, "Compact Memory Plan"},
    {6111, "Horizontal Area Passes Linking Plan"},
    {6112, "Transform Tessellation Plan"},
    {6113, "Transform Toolpath Plan"},
    {6114, "Transform 2D Boundaries Plan"},
    {6115, "Transform 3D Boundaries Plan"},
    {6116, "Project Settings Plan"},
    {6117, "Toolpath Mill (Horizontal Area)"},
    {6118, "Bitmap Writer Plan"},
    {6119, "Toolpath Mill (Waterline)"},
    {6120, "Unparametrized Filled Surface Triangulation (Fillet)"},
    {6121, "Toolpath Rapid Break"},
    {6122, "Sister Tooling Plan"},
    {6123, "Move To Primary Output Plan"},
    {6124, "Edit Passes to Toolholder Plan"},
    {6125, "Edited Passes Plan"},
    {6126, "Axially Offset Passes Plan"},
    {6127, "Zigzag Roughing Linker Plan"},
    {6128, "DETK Curve Bounded Surface"},
    {6129, "DETK Parametric Surface"},
    {6130, "DETK Parametric Patch"},
    {6131, "DETK Uniform Surface"},
    {6132, "DETK Cartesian Point"},
    {6133, "DETK Boundary Curve"},
    {6134, "DETK Composite Curve Segment"},
    {6135, "DETK Outer Boundary Curve"},
    {6136, "DETK Surface Curve"},
    {6137, "DETK P-Curve"},
    {6138, "DETK Definitional Representation Item"},
    {6139, "DETK Parametric Representation Context"},
    {6140, "DETK Quasi Uniform Curve"},
    {6141, "DETK Line"},
    {6142, "DETK Seam Curve"},
    {6143, "DETK Intersection Curve"},
    {6144, "DETK Vector"},
    {6145, "DETK Trimmed Curve"},
    {6146, "DETK Plane"},
    {6147, "DETK Composite Curve"},
    {6149, "DETK Trimming Select"},
    {6150, "DETK Circle"},
    {6151, "DETK Axis Placement 2D"},
    {6152, "DETK Axis Placement 3D"},
    {6153, "DETK Direction"},
    {6154, "DETK Ellipse"},
    {6155, "DETK Hyperbola"},
    {6156, "DETK Geometric Set"},
    {6157, "DETK Geometric Set Replica"},
    {6158, "DETK Geometric Curve Set"},
    {6159, "DETK Parabola"},
    {6160, "DETK Cartesian Transformation Operator"},
    {6161, "DETK Cartesian Transformation Operator 2D"},
    {6162, "DETK Cartesian Transformation Operator 3D"},
    {6163, "DETK B Spline Curve With Knots"},
    {6167, "DETK Conic"},
    {6171, "Editable Boundary Collection"},
    {6172, "DETK Composite Curve On Surface"},
    {6173, "DETK B-Spline Curve"},
    {6176, "DETK B-Spline Surface"},
    {6177, "DETK Curve Replica"},
    {6179, "DETK Offset Curve 2D"},
    {6181, "DETK Polyline"},
    {6184, "DETK Uniform Curve"},
    {6185, "DETK Bezier Curve"},
    {6186, "DETK Rational B-Spline Curve"},
    {6187, "DETK Swept Surface"},
    {6188, "DETK Offset Surface"},
    {6189, "DETK Surface Replica"},
    {6192, "DETK Cylindrical Surface"},
    {6193, "DETK Conical Surface"},
    {6194, "DETK Spherical Surface"},
    {6195, "DETK Toroidal Surface"},
    {6197, "DETK Surface Of Linear Extrusion"},
    {6198, "DETK Surface Of Revolution"},
    {6201, "DETK Rectangular Trimmed Surface"},
    {6202, "DETK Rectangular Composite Surface"},
    {6203, "DETK B-Spline Surface With Knots"},
    {6204, "DETK Quasi Uniform Surface"},
    {6205, "DETK Bezier Surface"},
    {6206, "DETK Rational B-Spline Surface"},
    {6207, "DETK Surface Patch"},
    {6208, "DETK Axis1 Placement"},
    {6211, "DETK Open Shell"},
    {6212, "DETK Closed Shell"},
    {6216, "DETK Edge Loop"},
    {6219, "DETK Oriented Face"},
    {6220, "DETK Advanced Face"},
    {6221, "DETK Face Bound"},
    {6222, "DETK Oriented Edge"},
    {6224, "DETK Face"},
    {6225, "DETK Rational B-Spline Curve With Knots"},
    {6226, "DETK Rational B-Spline Surface With Knots"},
    {6227, "DETK Face Outer Bound"},
    {6228, "DETK Edge Curve"},
    {6229, "Bad Triangulated Surface"},
    {6230, "Full Triangulated Surface"},
    {6231, "Untrimmed Triangulated Surface"},
    {6232, "Triangulated Surface P-Curve"},
    {6233, "PKRational BSpline Surface"},
    {6234, "Common Parameters Linker Plan"},
    {6235, "Core Roughing Passes Plan"},
    {6236, "Core Roughing Linking Plan"},
    {6237, "Toolpath Mill (Core Roughing)"},
    {6238, "Inspection Vector Collection"},
    {6239, "Inspection Vector"},
    {6240, "Inspection Results Collection"},
    {6241, "Inspection Result"},
    {6242, "Datum Point"},
    {6243, "Drilling Data"},
    {6244, "Drilling Data Collection"},
    {6246, "Drilling Cycle Linking Plan"},
    {6247, "Waterline + Parallel Pencil Passes Plan"},
    {6248, "UV Fine Finishing Macro Plan"},
    {6249, "Edit Trim Surfaces Plan"},
    {6250, "Hole Data Collection"},
    {6251, "CompositeHoleShape"},
    {6252, "RAW Writer Plan"},
    {6253, "STL Writer Plan"},
    {6254, "Composite Holes Plan"},
    {6255, "Detect Holes Plan"},
    {6256, "Drilling Toolpath"},
    {6257, "Along Curve Toolpath"},
    {6258, "Parasolid SP Curve"},
    {6259, "Parasolid Boundary Loop"},
    {6260, "Parasolid Trimmed Surface"},
    {6261, "Along Curve Linking Plan"},
    {6262, "DETK Ruled Surface"},
    {6263, "SolidWorks Source Entity"},
    {6264, "Five-Axis Morph Plan"},
    {6269, "Combine Toolpaths Plan"},
    {6270, "UV Fine Finishing Passes Plan"},
    {6271, "Imported Passes Plan"},
    {6272, "APT Writer Plan"},
    {6273, "Imported Linking Plan "},
    {6274, "Toolpath Mill (Imported)"},
    {6275, "Toolpath Mill (Z Imported)"},
    {6276, "Marlstone Boundary"},
    {6277, "Marlstone Face"},
    {6278, "Marlstone B-Spline Curve"},
    {6279, "Marlstone B-Spline Surface"},
    {6280, "Marlstone Coordinate System"},
    {6281, "Marlstone Plane"},
    {6282, "Marlstone Cylinder"},
    {6283, "Marlstone Cone"},
    {6284, "Marlstone Datum"},
    {6285, "Five-Axis Conversion Plan"},
    {6286, "Marlstone Composite Curve"},
    {6287, "Five-Axis Swarf Machining Plan"},
    {6288, ""},
    {6289, "Toolpath Checker Plan"},
    {6290, "Rest Finishing Passes Plan"},
    {6291, "Toolpath Mill (Shallow)"},
    {6292, "Toolpath Mill (Steep)"},
    {6293, "Five-Axis Parallel Cuts Plan"},
    {6294, "Rest Finishing Passes Linker Plan"},
    {6295, "DETK Generic Face"},
    {6296, "Collision Point"},
    {6297, "Collision Point Collection"},
    {6298, "Convert to Stock Model Plan"},
    {7328, ""},
    {7442, ""},
    {7469, "Inspection Vectors Plan"},
    {7486, "Inspection CNC-File Plan"},
    {7497, "Inspection Results Plan"},
    {7534, "Drilling Data Plan"},
    {7544, "Drilling Cycle Plan"},
    {7724, "Drilling Data Top Folder Plan"},
    {7748, "Along Curve Passes Plan"},
};

// Default expressions of the Strategy and DefaultEntityLabel parameters.
const SMessageText kPlanDefaultTexts[] = {
    {6736, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {6737, "\"Collection of Folders\""},
    {6880, "Strategy()"},
    {6886, "\"Untrimmed Surfaces\""},
    {7080, "\"Edited \" + Strategy() + \" \" + IntToString(PlanInstance())"},
    {7082, "EvaluateS(SourcePlan(), 7015)"},
    {7130,
     "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + DistanceToString(Tolerance(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"]\""},
    {7134, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7147, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7148, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7153,
     "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
     "ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), "
     "PreferredRotationModel(), GetAngleDecimalPlaces(), GetDecimalSymbol(), false) + \" \" + "
     "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, "
     "false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
     "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
     "ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), "
     "false, GetDecimalSymbol(), true, false)) + \"]\""},
    {7154, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7155,
     "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
     "ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), "
     "PreferredRotationModel(), GetAngleDecimalPlaces(), GetDecimalSymbol(), false) + \" \" + "
     "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, "
     "false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
     "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
     "ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), "
     "false, GetDecimalSymbol(), true, false)) + \"]\""},
    {7156, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7160, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7161, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7162,
     "Strategy() + \" \" + IntToString(PlanInstance()) + (InputIsLoadToolpathsPlan() ? \"\" : "
     "ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), "
     "PreferredRotationModel(), GetAngleDecimalPlaces(), GetDecimalSymbol(), true))"},
    {7163,
     "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
     "ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), "
     "PreferredRotationModel(), GetAngleDecimalPlaces(), GetDecimalSymbol(), false) + \" \" + "
     "DistanceToString(RestReferenceToolCutterDiameter(), GetDecimalPlaces(), false, "
     "GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(RestReferenceToolCornerRadius(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) +  \" \" + "
     "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, "
     "false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
     "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
     "ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), "
     "false, GetDecimalSymbol(), true, false)) + \"]\""},
    {7164,
     "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
     "ABCRotationLabel(ToolARotation(), ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), "
     "PreferredRotationModel(), GetAngleDecimalPlaces(), GetDecimalSymbol(), false) + \" \" + "
     "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, "
     "false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
     "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
     "ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), "
     "false, GetDecimalSymbol(), true, false)) + \"]\""},
    {7165, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7166, "\"Edited \" + Strategy() + \" \" + IntToString(PlanInstance())"},
    {7167, "\"Edited \" + Strategy() + \" \" + IntToString(PlanInstance())"},
    {7169, "\"Raster Passes\""},
    {7170, "\"Shallow Areas\""},
    {7171, "\"Silhouette Boundary\""},
    {7172, "\"Constant Surface Stepover\""},
    {7173, "\"Pencil Passes\""},
    {7174, "\"Rest Areas\""},
    {7175, "\"Boundary Passes\""},
    {7176, "\"Post Processor\""},
    {7177, "\"Stock Model\""},
    {7178, "EvaluateS(MachiningPassesIn(), 7015)"},
    {7179, "\"Radial Passes\""},
    {7180, "\"Spiral Passes\""},
    {7181, "\"Rest Finishing Toolpath\""},
    {7182, "\"Waterline Toolpath\""},
    {7183, "\"Area Clearance Toolpath\""},
    {7184, "EvaluateS(MachiningPassesIn(), 7015)"},
    {7185, "\"Database Loader\""},
    {7186, "\"Top Curves\""},
    {7187, "\"Top Surfaces\""},
    {7188, "\"Triangulated Surfaces\""},
    {7189, "\"Bounding Box\""},
    {7190, "\"Editable Boundaries\""},
    {7191, "\"Raster Toolpath\""},
    {7192, "\"Spiral Toolpath\""},
    {7193, "\"Radial Toolpath\""},
    {7194, "\"Boundary Toolpath\""},
    {7195, "\"Morphed Toolpath\""},
    {7196, "\"Convex Hull Boundary\""},
    {7197, "\"Theoretical Rest Areas\""},
    {7198, "\"Morphed Passes\""},
    {7199, "\"Cutter Contact Areas\""},
    {7200, "\"Area Clearance Passes\""},
    {7201, "\"Waterline Passes\""},
    {7202, "IsNullKey(ToolpathIn()) ? \"\" : EntityLabel(ToolpathIn())"},
    {7203, "\"Zigzag Roughing Passes\""},
    {7204, "\"Cutting Parameters\""},
    {7205, "\"Zigzag Roughing Toolpath\""},
    {7207, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [Z\" + "
           "DistanceToString(PlanarPatchZHeight(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"]\""},
    {7208, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7209, "\"Horizontal Area Toolpath\""},
    {7210, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7211, "\"Transformed \" + Strategy() + \" \" + IntToString(PlanInstance())"},
    {7212, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7213,
     "\"Transformed \" + Strategy() + \" \" + IntToString(PlanInstance()) + ( (ToolpathNumber() >= "
     "0) ? \" [\" + DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, "
     "GetDecimalSymbol(), true, false) + \"x\" + DistanceToString(ToolCornerRadius(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"] [\" + "
     "PathFindFileName(FileName()) + \":\" + IntToString(ToolpathNumber() + 1) + \"]\" : \" [\" + "
     "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, "
     "false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
     "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
     "ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), GetDecimalPlaces(), "
     "false, GetDecimalSymbol(), true, false)) + \"]\")"},
    {7214, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7215, "EvaluateS(Geometry(), 7015)"},
    {7216, "\"Fillet Surfaces\""},
    {7217, "\"Horizontal Area Passes\""},
    {7218, "EvaluateS(Geometry(), 7015)"},
    {7219, "\"Planar Patch\""},
    {7220, "\"Offset Boundaries\""},
    {7221, "\"Union Boundaries\""},
    {7222, "\"Intersect Boundaries\""},
    {7223, "\"Subtract Boundaries\""},
    {7224, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7225, "\"VRML Writer\""},
    {7227, "\"Pencil Passes Toolpath\""},
    {7228, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7229, "\"Boundaries\""},
    {7230, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7231, "\"Database Archiver\""},
    {7232, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7233, "\"Convert To Boundaries\""},
    {7234, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7235, "\"Font Geometry\""},
    {7236, "\"Triangulated Curves\""},
    {7237,
     "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + DistanceToString(Tolerance(), "
     "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false) + \"]\""},
    {7238, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7240, "\"Bitmap Writer\""},
    {7241, "\"Parameter Space Entities\""},
    {7242, "\"Constant Stepover Toolpath\""},
    {7245, "Strategy()"},
    {7248, "Strategy()"},
    {7249, "\"Compact Database\""},
    {7250, "Strategy()"},
    {7251, "Strategy()"},
    {7252, "\"Transformed 2D Boundaries\""},
    {7253, "\"Transformed 3D Boundaries\""},
    {7254, "Strategy()"},
    {7255, "\"Project Settings\""},
    {7257, "\"Axially Offset Passes\""},
    {7259, "\"Roll Boundaries\""},
    {7260, "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(ToolARotation(), "
           "ToolBRotation(), ToolCRotation(), DisplayGlobalRotation(), PreferredRotationModel(), "
           "GetAngleDecimalPlaces(), GetDecimalSymbol(), true)"},
    {7297, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7308, "\"2D Stock Model\""},
    {7309, "\"Toolsheet\""},
    {7310, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7329, "Strategy()"},
    {7330, "\"Converted p-curves\""},
    {7333, "\"Database Closer\""},
    {7334, "Strategy()"},
    {7340, "\"Sister \" + Strategy() + \" [\" + IntToString(IndexSisterTool() ) + \" of \" + "
           "IntToString(NumberSisterTools())+ \"]\""},
    {7341, "EvaluateS(ToolpathIn(), 7015)"},
    {7347, "\"Remaining \" + Strategy() + \" \" + IntToString(PlanInstance())"},
    {7348, "EvaluateS(SourcePlan(), 7015)"},
    {7350, "\"Edited \" + Strategy() + \" \" + IntToString(PlanInstance())"},
    {7351, "EvaluateS(MachiningPassesIn(), 7015)"},
    {7352, "\"Remaining \" + Strategy()+ \" \" + IntToString(PlanInstance())"},
    {7353, "EvaluateS(SourcePlan(), 7015)"},
    {7376, "EvaluateS(SourcePlan(), 7015)"},
    {7378, "EntityLabel(SourcePlan())"},
    {7409, "\"Edited \" + Strategy() + \" \" + IntToString(PlanInstance())"},
    {7410, "EvaluateS(SourcePlan(), 7015)"},
    {7438, "\"Core Roughing Passes\""},
    {7439, "\"Core Roughing Toolpath\""},
    {7443, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \"] [\" + PathFindFileName(FileName()) + \":\" + "
           "IntToString(ToolpathNumber() + 1) + \"]\""},
    {7444, "\"External Toolpath\""},
    {7446, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7447, "\"Common Parameters Linker\""},
    {7458, "(((RestPassesAllowed() && RestPassesEnable()) || IsStockModel(ProtectedSurfaces())) ? "
           "\"Rest \" : \"\" ) + Strategy() + \" \" + IntToString(PlanInstance()) + \" [\"  + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
           "ToolThicknessZ() ? \"\" : \",\" + DistanceToString(ToolThicknessZ(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\""},
    {7470, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7471, "\"Inspection Vectors\""},
    {7487, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7488, "\"Inspection CNC-File\""},
    {7498, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7499, "\"Inspection Results\""},
    {7532,
     "Strategy() + \" \" + IntToString(PlanInstance()) + ABCRotationLabel(DrillingToolARotation(), "
     "DrillingToolBRotation(), DrillingToolCRotation(), DisplayGlobalRotation(), "
     "PreferredRotationModel(), GetAngleDecimalPlaces(), GetDecimalSymbol(), true) + "
     "(((DrillingDiameter() != 0) || (DrillingDepth() != 0)) ? \" dia = \" + "
     "DistanceToString(DrillingDiameter(), GetReducedDecimalPlaces(), false, GetDecimalSymbol(), "
     "true, false) + \", dep = \" + DistanceToString(DrillingDepth(), GetReducedDecimalPlaces(), "
     "false, GetDecimalSymbol(), true, false) : \"\")"},
    {7533, "\"Drilling Data\""},
    {7545, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
           "DistanceToString(FluteDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), true, "
           "false) + \",\" + "
           "DistanceToString(DrillingToDepth()||(DrillingFromPlane()&&(!"
           "DrillingMeasureDepthFromPlane()))?0.0:DrillingDepth(), GetReducedDecimalPlaces(), "
           "false, GetDecimalSymbol(), true, false) + \" deep]\""},
    {7546, "DrillingCycleName(DrillingCycleType())"},
    {7554, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \"]\""},
    {7580, "EvaluateS(MachiningPasses(), 7015) + \"Toolpath\""},
    {7590, "EvaluateS(MachiningPasses(), 7015) + \"Toolpath \" + IntToString(PlanInstance()) + \" "
           "[\" + DistanceToString(FluteDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \",\" + DistanceToString(DrillingDepth(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \" deep]\""},
    {7593, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
           "ToolThicknessZ() ? \"\" : \",\" + DistanceToString(ToolThicknessZ(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\""},
    {7594, "\"UV Fine Finishing\""},
    {7595, "\"Imported Passes\""},
    {7596, "\"APT Writer\""},
    {7605, "\"Imported Toolpath\""},
    {7608, "\"Waterline + Parallel Pencil Passes\""},
    {7619, "\"Edit Trimmed Surfaces\""},
    {7620, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7631, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7632, "\"Detect Holes\""},
    {7652, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7653, "\"RAW Writer\""},
    {7654, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7655, "\"STL Writer\""},
    {7659, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7660, "\"Composite Hole Shape Plan\""},
    {7725, "Strategy() + \" \" + IntToString(PlanInstance()) + DrillingTopFolderAxisLabel()"},
    {7726, "\"Drilling Data Folders\""},
    {7735, "\"Along Curve Passes\""},
    {7771, "\"Along Curve Toolpath\""},
    {7849, "Strategy()"},
    {7850, "\"UV Fine Finishing Passes\""},
    {7851, "\"Combine Toolpaths\""},
    {7854, "Strategy() + \" [\" + PathFindFileName(FileName()) + \"]\""},
    {7873, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\" + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
           "ToolThicknessZ() ? \"\" : \", \" + DistanceToString(ToolThicknessZ(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\""},
    {7874, "\"Five-Axis \" + EvaluateS(ToolpathIn(), 7015)"},
    {7987, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7988, "\"Top Points\""},
    {7990, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {7991, "\"Top Entities\""},
    {8047, "\"Five-Axis Swarf Machining Toolpath\""},
    {8062, "Strategy()"},
    {8063, "\"Composite Curves\""},
    {8074, "\"Toolpath Checker\""},
    {8075, "Strategy() + \" \" + IntToString(PlanInstance()) + (IsNullKey(ToolpathIn()) ? \"\" : "
           "\" [\" + EntityLabel(ToolpathIn())) + \"]\""},
    {8087, "\"Five-Axis Morph Toolpath\""},
    {8124, "\"Five-Axis Parallel Cuts Toolpath\""},
    {8147, "\"Rest Finishing Passes\""},
    {8153, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\"  + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
           "ToolThicknessZ() ? \"\" : \",\" + DistanceToString(ToolThicknessZ(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\""},
    {8154, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\"  + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
           "ToolThicknessZ() ? \"\" : \",\" + DistanceToString(ToolThicknessZ(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\""},
    {8155, "Strategy() + \" \" + IntToString(PlanInstance()) + \" [\"  + "
           "DistanceToString(ToolCutterDiameter(), GetDecimalPlaces(), false, GetDecimalSymbol(), "
           "true, false) + \"x\" + DistanceToString(ToolCornerRadius(), GetDecimalPlaces(), false, "
           "GetDecimalSymbol(), true, false) + \", \" + DistanceToString(ToolThicknessXY(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)  + (ToolThicknessXY() == "
           "ToolThicknessZ() ? \"\" : \",\" + DistanceToString(ToolThicknessZ(), "
           "GetDecimalPlaces(), false, GetDecimalSymbol(), true, false)) + \"]\""},
    {8205, "Strategy() + \" \" + IntToString(PlanInstance())"},
    {8206, "\"Converted Stock Model\""},
};
}  // namespace

// The span refers to the static table itself: nothing is copied, and it stays valid for as long as
// the program runs. The rows are const, so a creator that replaces a placeholder at load has to be
// kept somewhere other than in this table.
std::span<const SEntityTypeRow> EntityTypeRows()
{
    return kEntityTypes;
}

// The span takes its length from the array, so a row added to the table reaches the callers
// without a count to adjust. It covers plan types alone; a type number from kEntityTypes such as
// 100 has no row here, and a search must allow for that.
std::span<const SPlanTypeRow> PlanTypeRows()
{
    return kPlanTypes;
}

// Pairs of text id and display name, to be searched by the second number of an entity type row and
// not by the type number. The two ranges overlap: 5124 is the type of a raster passes plan and
// also the text id of "IGES Transformation Matrix", so mixing them up gives a wrong name instead
// of no name.
std::span<const SMessageText> EntityTypeNameTexts()
{
    return kTypeNames;
}

// These texts are expressions to be evaluated, not finished labels. A fixed text therefore carries
// its own quotes inside the C++ string: without them Raster Passes would be read as names and not
// as text. Some strategies are taken from another entity, as in EvaluateS(SourcePlan(), 7015), so
// what they give depends on the plan's input. Long expressions are split over several C++
// literals, which the language joins without a blank; a blank needed at a break must stand inside
// one of the parts.
std::span<const SMessageText> PlanDefaultTexts()
{
    return kPlanDefaultTexts;
}
