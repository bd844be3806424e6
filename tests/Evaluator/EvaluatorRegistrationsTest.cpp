#include "Evaluator/EvaluatorRegistrations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "EvaluatorTestSupport.h"
#include "Support/FailureText.h"
#include "Support/TestToolpaths.h"
#include "Support/UnbuiltKind.h"
#include "Tessellation/TessGeometryBase.h"
#include "IGES/IGESCompositeCurve.h"
#include "IGES/IGESRationalBSplineSurface.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSphere.h"
#include "IGES/IGESAxialSurfaces.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESSweptSurfaces.h"
#include "IGES/IGESTransformationMatrix.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Machining/Toolpath/ToolpathFrag.h"
#include "Tessellation/FullTriangulatedSurface.h"
#include "Tessellation/TessToolpathKinds.h"

namespace {

// Per type number the evaluator class of each creator kind, null for a kind
// the number does not have; kept apart from the program's own table.
struct SExpectedKinds
{
    std::int32_t typeNumber;
    const char* options;
    const char* plan;
    const char* geometry;
    const char* general;
};

const SExpectedKinds kExpectedKinds[] = {
    {100, nullptr, nullptr, "EvaIGESCircularArc", nullptr},
    {102, nullptr, nullptr, "EvaIGESCompositeCurve", nullptr},
    {104, nullptr, nullptr, "EvaIGESConicArc", nullptr},
    {106, nullptr, nullptr, "EvaIGESCopiousData", nullptr},
    {108, nullptr, nullptr, "EvaIGESPlane", nullptr},
    {110, nullptr, nullptr, "EvaIGESLine", nullptr},
    {112, nullptr, nullptr, "EvaIGESParametricSplineCurve", nullptr},
    {114, nullptr, nullptr, "EvaIGESParametricSplineSurface", nullptr},
    {116, nullptr, nullptr, "EvaIGESPoint", nullptr},
    {118, nullptr, nullptr, "EvaIGESRuledSurface", nullptr},
    {120, nullptr, nullptr, "EvaIGESSurfaceofRevolution", nullptr},
    {122, nullptr, nullptr, "EvaIGESTabulatedCylinder", nullptr},
    {124, nullptr, nullptr, "EvaTransformationMatrix", nullptr},
    {126, nullptr, nullptr, "EvaIGESRationalBSplineCurve", nullptr},
    {128, nullptr, nullptr, "EvaIGESRationalBSplineSurface", nullptr},
    {130, nullptr, nullptr, "EvaIGESOffsetCurve", nullptr},
    {140, nullptr, nullptr, "EvaIGESOffsetSurface", nullptr},
    {141, nullptr, nullptr, "EvaIGESCurveonaParametricSurface", nullptr},
    {142, nullptr, nullptr, "EvaIGESCurveonaParametricSurface", nullptr},
    {143, nullptr, nullptr, "EvaIGESBoundedSurface", nullptr},
    {144, nullptr, nullptr, "EvaIGESTrimmedParametricSurface", nullptr},
    {158, nullptr, nullptr, "EvaIGESSphere", nullptr},
    {190, nullptr, nullptr, "EvaIGESPlaneSurface", nullptr},
    {192, nullptr, nullptr, "EvaIGESRightCircularCylindricalSurface", nullptr},
    {194, nullptr, nullptr, "EvaIGESRightCircularConicalSurface", nullptr},
    {196, nullptr, nullptr, "EvaIGESSphericalSurface", nullptr},
    {198, nullptr, nullptr, "EvaIGESToroidalSurface", nullptr},
    {508, nullptr, nullptr, "EvaIGESCurveonaParametricSurface", nullptr},
    {510, nullptr, nullptr, "EvaIGESFace", nullptr},
    {1002, nullptr, nullptr, "EvaKVBiarc", nullptr},
    {1003, nullptr, nullptr, "EvaKVPolysurf", nullptr},
    {1004, nullptr, nullptr, "EvaKVPlane", nullptr},
    {1005, nullptr, nullptr, "EvaKVCylinder", nullptr},
    {1006, nullptr, nullptr, "EvaKVCone", nullptr},
    {1007, nullptr, nullptr, "EvaKVSphere", nullptr},
    {1008, nullptr, nullptr, "EvaKVCircle", nullptr},
    {1009, nullptr, nullptr, "EvaKVPoint", nullptr},
    {1010, nullptr, nullptr, "EvaKVLine", nullptr},
    {1011, nullptr, nullptr, "EvaKVTabcyl", nullptr},
    {1012, nullptr, nullptr, "EvaKVRevsurf", nullptr},
    {1013, nullptr, nullptr, "EvaKVPCurve", nullptr},
    {1017, nullptr, nullptr, "EvaKVRulsurf", nullptr},
    {1025, nullptr, nullptr, "EvaKVNurbSurface", nullptr},
    {1100, nullptr, nullptr, "EvaKVTrimmedSurface", nullptr},
    {1200, nullptr, nullptr, "EvaMarlstoneFace", nullptr},
    {1201, nullptr, nullptr, "EvaMarlstoneBoundary", nullptr},
    {1202, nullptr, nullptr, "EvaMarlstoneBSplineSurface", nullptr},
    {1203, nullptr, nullptr, "EvaMarlstoneBSplineCurve", nullptr},
    {1205, nullptr, nullptr, "EvaMarlstonePlane", nullptr},
    {1206, nullptr, nullptr, "EvaMarlstoneCylinder", nullptr},
    {1207, nullptr, nullptr, "EvaMarlstoneCone", nullptr},
    {1209, nullptr, nullptr, "EvaMarlstoneCompositeCurve", nullptr},
    {2001, nullptr, nullptr, "EvaDETKCurveBoundedSurface", nullptr},
    {2002, nullptr, nullptr, "EvaDETKParametricSurface", nullptr},
    {2003, nullptr, nullptr, "EvaDETKParametricPatch", nullptr},
    {2004, nullptr, nullptr, "EvaDETKUniformSurface", nullptr},
    {2006, nullptr, nullptr, "EvaDETKBoundaryCurve", nullptr},
    {2007, nullptr, nullptr, "EvaDETKCompositeCurveSegment", nullptr},
    {2008, nullptr, nullptr, "EvaDETKOuterBoundaryCurve", nullptr},
    {2013, nullptr, nullptr, "EvaDETKQuasiUniformCurve", nullptr},
    {2014, nullptr, nullptr, "EvaDETKLine", nullptr},
    {2018, nullptr, nullptr, "EvaDETKTrimmedCurve", nullptr},
    {2019, nullptr, nullptr, "EvaDETKPlane", nullptr},
    {2020, nullptr, nullptr, "EvaDETKCompositeCurve", nullptr},
    {2023, nullptr, nullptr, "EvaDETKCircle", nullptr},
    {2027, nullptr, nullptr, "EvaDETKEllipse", nullptr},
    {2028, nullptr, nullptr, "EvaDETKHyperbola", nullptr},
    {2032, nullptr, nullptr, "EvaDETKParabola", nullptr},
    {2037, nullptr, nullptr, "EvaDETKBSplineCurveWithKnots", nullptr},
    {2054, nullptr, nullptr, "EvaDETKPolyline", nullptr},
    {2058, nullptr, nullptr, "EvaDETKBezierCurve", nullptr},
    {2061, nullptr, nullptr, "EvaDETKOffsetSurface", nullptr},
    {2067, nullptr, nullptr, "EvaDETKSphericalSurface", nullptr},
    {2070, nullptr, nullptr, "EvaDETKSurfaceOfLinearExtrusion", nullptr},
    {2071, nullptr, nullptr, "EvaDETKSurfaceOfRevolution", nullptr},
    {2074, nullptr, nullptr, "EvaDETKRectangularTrimmedSurface", nullptr},
    {2076, nullptr, nullptr, "EvaDETKBSplineSurfaceWithKnots", nullptr},
    {2098, nullptr, nullptr, "EvaDETKRationalBSplineCurveWithKnots", nullptr},
    {2099, nullptr, nullptr, "EvaDETKRationalBSplineSurfaceWithKnots", nullptr},
    {2102, nullptr, nullptr, "EvaDETKRuledSurface", nullptr},
    {2103, nullptr, nullptr, "EvaDETKGenericFace", nullptr},
    {3000, nullptr, nullptr, "EvaPKRationalBSplineSurface", nullptr},
    {3001, nullptr, nullptr, "EvaPKSPCurve", nullptr},
    {3002, nullptr, nullptr, "EvaPKBoundaryLoop", nullptr},
    {3003, nullptr, nullptr, "EvaPKTrimmedSurface", nullptr},
    {5012, "EvaTessSimpleCurve", nullptr, nullptr, "EvaTessSimpleCurve"},
    {5014, "EvaTessPCurve", nullptr, nullptr, "EvaTessPCurve"},
    {5020, "EvaTessSimpleNet", nullptr, nullptr, nullptr},
    {5030, "EvaTessUntrimmedSurface", nullptr, nullptr, "EvaTessUntrimmedSurface"},
    {5032, "EvaTessTrimmedSurface", nullptr, nullptr, "EvaTessTrimmedSurface"},
    {5034, "EvaTessRawSurface", nullptr, nullptr, "EvaTessRawSurface"},
    {5038, "EvaTessRawSurface", nullptr, nullptr, "EvaTessRawSurface"},
    {5042, "EvaTessTrimmedSurface", nullptr, nullptr, "EvaTessTrimmedSurface"},
    {5043, "EvaTessUntrimmedSurface", nullptr, nullptr, "EvaTessUntrimmedSurface"},
    {5044, "EvaTessUntrimmedSurface", nullptr, nullptr, "EvaTessUntrimmedSurface"},
    {5045, "EvaTriangulatedSurface", nullptr, nullptr, "EvaTriangulatedSurface"},
    {5046, "EvaTriangulatedSurface", nullptr, nullptr, "EvaTriangulatedSurface"},
    {5047, "EvaFullTriangulatedSurface", nullptr, nullptr, "EvaFullTriangulatedSurface"},
    {5048, "EvaUntrimmedTriangulatedSurface", nullptr, nullptr, "EvaUntrimmedTriangulatedSurface"},
    {5049, "EvaTriangulatedSurfacePCurve", nullptr, nullptr, "EvaTriangulatedSurfacePCurve"},
    {5051, "EvaInspectionVector", nullptr, nullptr, nullptr},
    {5052, "EvaInspectionResult", nullptr, nullptr, nullptr},
    {5053, "EvaDatumPoint", nullptr, nullptr, nullptr},
    {5054, "EvaDrillingData", nullptr, nullptr, nullptr},
    {5057, "EvaHoleDataCollection", nullptr, nullptr, nullptr},
    {5058, "EvaCollisionPoint", nullptr, nullptr, nullptr},
    {5059, "EvaCollisionPointCollection", nullptr, nullptr, nullptr},
    {5087, "EvaToolpathFrag", nullptr, nullptr, "EvaToolpathFrag"},
    {5091, "EvaInspectionResultsCollection", nullptr, nullptr, nullptr},
    {5092, "EvaInspectionVectorCollection", nullptr, nullptr, nullptr},
    {5093, "EvaDrawSurfaceCollection", nullptr, nullptr, "EvaBoxSet"},
    {5098, "EvaDrillingDataCollection", nullptr, nullptr, nullptr},
    {5103, "EvaDrawTessBoundaryCollection", nullptr, nullptr, "EvaToolBoxBoundaries"},
    {5104, "EvaToolpathCollection", nullptr, nullptr, "EvaToolBoxFrags"},
    {5105, "EvaStockModel", nullptr, nullptr, "EvaStockModel"},
    {5107, "EvaDrawCurveCollection", nullptr, nullptr, nullptr},
    {5108, "EvaToolpathCollection", nullptr, nullptr, "EvaToolBoxFrags"},
    {5113, nullptr, nullptr, nullptr, "EvaTessToolpathAreaClear"},
    {5114, nullptr, nullptr, nullptr, "EvaTessToolpathAreaClear"},
    {5116, "EvaDrawTessBoundaryCollection", nullptr, nullptr, "EvaToolBoxBoundaries"},
    {5117, nullptr, nullptr, nullptr, "EvaTessToolpathAreaClear"},
    {5118, "EvaCompositeHoleShape", nullptr, nullptr, nullptr},
    {5124, nullptr, "EvaRasterPassesPlan", nullptr, nullptr},
    {5130, nullptr, "EvaAreaDetectShallowPlan", nullptr, nullptr},
    {5131, nullptr, "EvaSilhouetteBoundaryPlan", nullptr, nullptr},
    {5132, nullptr, "EvaConstantStepoverPassesFrom2DBoundariesPlan", nullptr, nullptr},
    {5133, nullptr, "EvaConstantStepoverPassesFromPassesPlan", nullptr, nullptr},
    {5134, nullptr, "EvaShaftProfilePlan", nullptr, nullptr},
    {5135, nullptr, "EvaPencilPassesPlan", nullptr, nullptr},
    {5136, nullptr, "EvaAreaDetectRestPlan", nullptr, nullptr},
    {5138, nullptr, "EvaBoundaryPassesPlan", nullptr, nullptr},
    {5140, nullptr, "EvaPostProcessorPlan", nullptr, nullptr},
    {5141, nullptr, "EvaStockModelPlan", nullptr, nullptr},
    {5142, nullptr, "EvaToolpathEditingPlan", nullptr, nullptr},
    {5143, nullptr, "EvaRadialPassesPlan", nullptr, nullptr},
    {5144, nullptr, "EvaSpiralPassesPlan", nullptr, nullptr},
    {5148, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5149, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5151, nullptr, "EvaTrimPassesToSurfacePlan", nullptr, nullptr},
    {5152, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5153, nullptr, "EvaDatabaseLoaderPlan", nullptr, nullptr},
    {5154, nullptr, "EvaDetectTopCurvesPlan", nullptr, nullptr},
    {5155, nullptr, "EvaDetectTopSurfacesPlan", nullptr, nullptr},
    {5156, nullptr, "EvaSurfaceTessellationPlan", nullptr, nullptr},
    {5157, nullptr, "EvaBoundingBoxPlan", nullptr, nullptr},
    {5158, nullptr, "EvaMetaPlan", nullptr, nullptr},
    {5159, nullptr, "EvaBoundariesPlan", nullptr, nullptr},
    {5160, nullptr, "EvaEditableBoundariesPlan", nullptr, nullptr},
    {5161, nullptr, "EvaDatabaseArchiverPlan", nullptr, nullptr},
    {5162, nullptr, "EvaFontGeometryPlan", nullptr, nullptr},
    {5163, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5164, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5165, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5166, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5167, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5168, nullptr, "EvaConvertToBoundaryPlan", nullptr, nullptr},
    {5169, nullptr, "EvaConvexHullBoundaryPlan", nullptr, nullptr},
    {5170, nullptr, "EvaAreaDetectTheoreticalRestPlan", nullptr, nullptr},
    {5171, nullptr, "EvaMorphedPassesPlan", nullptr, nullptr},
    {5172, nullptr, "EvaAreaDetectCutterContactPlan", nullptr, nullptr},
    {5173, nullptr, "EvaAreaClearancePlan", nullptr, nullptr},
    {5174, nullptr, "EvaWaterlinePassesPlan", nullptr, nullptr},
    {5175, nullptr, "EvaPlanOfPlans", nullptr, nullptr},
    {5177, nullptr, "EvaFilletSurfacesPlan", nullptr, nullptr},
    {5178, nullptr, "EvaHorizontalAreaClearancePlan", nullptr, nullptr},
    {5179, nullptr, "EvaAxiallyOffsetPassesPlan", nullptr, nullptr},
    {5180, nullptr, "EvaPlanarPatchPlan", nullptr, nullptr},
    {5181, nullptr, "EvaCombinedBoundariesPlan", nullptr, nullptr},
    {5182, nullptr, "EvaCombinedBoundariesPlan", nullptr, nullptr},
    {5183, nullptr, "EvaCombinedBoundariesPlan", nullptr, nullptr},
    {5184, nullptr, "EvaCombinedBoundariesPlan", nullptr, nullptr},
    {5185, nullptr, "EvaVRMLWriterPlan", nullptr, nullptr},
    {5186, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5188, nullptr, "EvaCombinedBoundariesPlan", nullptr, nullptr},
    {5189, nullptr, "EvaConstantStepoverPassesFrom3DBoundariesPlan", nullptr, nullptr},
    {5190, nullptr, "EvaCurveTessellationPlan", nullptr, nullptr},
    {5191, nullptr, "EvaParameterSpacePlan", nullptr, nullptr},
    {5192, nullptr, "EvaUntrimSurfacesPlan", nullptr, nullptr},
    {5193, nullptr, "EvaEditTrimSurfacesPlan", nullptr, nullptr},
    {5194, nullptr, "EvaCuttingParametersPlan", nullptr, nullptr},
    {5195, nullptr, "EvaCompactMemoryPlan", nullptr, nullptr},
    {5196, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5197, nullptr, "EvaWorkPlaneTransformationPlan", nullptr, nullptr},
    {5198, nullptr, "EvaTransformToolpathFragPlan", nullptr, nullptr},
    {5199, nullptr, "EvaTransformToolpathFragPlan", nullptr, nullptr},
    {5200, nullptr, "EvaTransformToolpathFragPlan", nullptr, nullptr},
    {5201, nullptr, "EvaProjectSettingsPlan", nullptr, nullptr},
    {5202, nullptr, "EvaBitmapWriterPlan", nullptr, nullptr},
    {5203, nullptr, "EvaToolsheetPlan", nullptr, nullptr},
    {5204, nullptr, "EvaConvertPCurveToTopCurvePlan", nullptr, nullptr},
    {5205, nullptr, "EvaDatabaseCloserPlan", nullptr, nullptr},
    {5206, nullptr, "EvaWorkPlaneTransformationPlan", nullptr, nullptr},
    {5207, nullptr, "EvaToolpathSisterToolingPlan", nullptr, nullptr},
    {5208, nullptr, "EvaConvertToPrimaryOutputPlan", nullptr, nullptr},
    {5209, nullptr, "EvaTrimPassesToSurfacePlan", nullptr, nullptr},
    {5210, nullptr, "EvaConvertToPrimaryOutputPlan", nullptr, nullptr},
    {5211, nullptr, "Eva2DStockModelPlan", nullptr, nullptr},
    {5212, nullptr, "EvaSelectPlan", nullptr, nullptr},
    {5214, nullptr, "EvaLoadToolpathsPlan", nullptr, nullptr},
    {5215, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5216, nullptr, "EvaCoreRoughingPassesPlan", nullptr, nullptr},
    {5217, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5218, nullptr, "EvaInspectionVectorsPlan", nullptr, nullptr},
    {5219, nullptr, "EvaInspectionCNCFilePlan", nullptr, nullptr},
    {5220, nullptr, "EvaInspectionResultsPlan", nullptr, nullptr},
    {5221, nullptr, "EvaDrillingDataPlan", nullptr, nullptr},
    {5222, nullptr, "EvaDrillingCyclePlan", nullptr, nullptr},
    {5223, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5224, nullptr, "EvaUVFineFinishingMacroPlan", nullptr, nullptr},
    {5225, nullptr, "EvaWaterlinePlusParallelPencilPassesPlan", nullptr, nullptr},
    {5226, nullptr, "EvaDetectHolesPlan", nullptr, nullptr},
    {5227, nullptr, "EvaRAWWriterPlan", nullptr, nullptr},
    {5228, nullptr, "EvaSTLWriterPlan", nullptr, nullptr},
    {5229, nullptr, "EvaCompositeHoleShapePlan", nullptr, nullptr},
    {5230, nullptr, "EvaDrillingDataTopFolderPlan", nullptr, nullptr},
    {5231, nullptr, "EvaMachineAlongCurvePlan", nullptr, nullptr},
    {5232, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5233, nullptr, "EvaFiveAxisMorphBetweenSurfacesPlan", nullptr, nullptr},
    {5234, nullptr, "EvaCombineToolpathsPlan", nullptr, nullptr},
    {5235, nullptr, "EvaUVFineFinishingPassesPlan", nullptr, nullptr},
    {5236, nullptr, "EvaImportedPassesPlan", nullptr, nullptr},
    {5237, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5238, nullptr, "EvaAPTWriterPlan", nullptr, nullptr},
    {5239, nullptr, "EvaPostProcessorKPOSTPlan", nullptr, nullptr},
    {5240, nullptr, "EvaZigZagRoughingPassesPlan", nullptr, nullptr},
    {5241, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5242, nullptr, "EvaFiveAxisConversionPlan", nullptr, nullptr},
    {5243, nullptr, "EvaDetectTopPointsPlan", nullptr, nullptr},
    {5244, nullptr, "EvaDetectTopEntitiesPlan", nullptr, nullptr},
    {5245, nullptr, "EvaFiveAxisSwarfMachiningPlan", nullptr, nullptr},
    {5246, nullptr, "EvaCompositeCurvesPlan", nullptr, nullptr},
    {5247, nullptr, "EvaToolpathCheckerPlan", nullptr, nullptr},
    {5248, nullptr, "EvaRestFinishingPassesPlan", nullptr, nullptr},
    {5251, nullptr, "EvaFiveAxisParallelCutsPlan", nullptr, nullptr},
    {5252, nullptr, "EvaGeneralLinkerPlan", nullptr, nullptr},
    {5253, nullptr, "EvaConvertToStockModelPlan", nullptr, nullptr},
    {8100, nullptr, nullptr, "EvaVDACircularArc", nullptr},
    {8112, nullptr, nullptr, "EvaVDACurve", nullptr},
    {8114, nullptr, nullptr, "EvaVDASurface", nullptr},
    {8141, nullptr, nullptr, "EvaVDAClosedCurveSetOnSurface", nullptr},
    {8142, nullptr, nullptr, "EvaVDACurveOnSurface", nullptr},
    {8143, nullptr, nullptr, "EvaVDABoundedSurface", nullptr},
    {9012, nullptr, nullptr, nullptr, "EvaFragAdjacency"},
};

const char* ExpectedClass(const SExpectedKinds& row, EEvaluatorKind kind)
{
    switch (kind) {
    case EEvaluatorKind::kOptions:
        return row.options;
    case EEvaluatorKind::kPlan:
        return row.plan;
    case EEvaluatorKind::kGeometry:
        return row.geometry;
    case EEvaluatorKind::kGeneral:
        return row.general;
    }
    return nullptr;
}

bool HasCreator(const CEvaluatorCreators& creators, EEvaluatorKind kind)
{
    switch (kind) {
    case EEvaluatorKind::kOptions:
        return creators.options != nullptr;
    case EEvaluatorKind::kPlan:
        return creators.plan != nullptr;
    case EEvaluatorKind::kGeometry:
        return creators.geometry != nullptr;
    case EEvaluatorKind::kGeneral:
        return creators.general != nullptr;
    }
    return false;
}

constexpr EEvaluatorKind kKinds[] = {EEvaluatorKind::kOptions, EEvaluatorKind::kPlan,
                                     EEvaluatorKind::kGeometry, EEvaluatorKind::kGeneral};

TEST(CEvaluatorFactory, EveryTypeNumberHasItsKindsAndClasses)
{
    const CEvaluatorFactory& factory = *CEvaluatorFactory::Instance();
    std::map<std::pair<std::int32_t, EEvaluatorKind>, const SEvaluatorRegistration*> registered;
    for (const SEvaluatorRegistration& row : EvaluatorRegistrationRows())
        EXPECT_TRUE(registered.emplace(std::make_pair(row.typeNumber, row.kind), &row).second)
            << "a pair registered twice: " << row.typeNumber;
    std::set<std::pair<std::int32_t, EEvaluatorKind>> expectedPairs;
    for (const SExpectedKinds& expected : kExpectedKinds) {
        SCOPED_TRACE(expected.typeNumber);
        const CEvaluatorCreators* creators = factory.Find(expected.typeNumber);
        ASSERT_NE(creators, nullptr);
        for (const EEvaluatorKind kind : kKinds) {
            const char* evaluatorClass = ExpectedClass(expected, kind);
            EXPECT_EQ(HasCreator(*creators, kind), evaluatorClass != nullptr)
                << static_cast<int>(kind);
            const auto found = registered.find({expected.typeNumber, kind});
            ASSERT_EQ(found != registered.end(), evaluatorClass != nullptr);
            if (!evaluatorClass)
                continue;
            expectedPairs.insert({expected.typeNumber, kind});
            EXPECT_STREQ(found->second->evaluatorClass, evaluatorClass);
        }
    }
    for (const auto& [pair, row] : registered)
        EXPECT_EQ(expectedPairs.count(pair), 1u) << "a row nobody expects: " << pair.first;
}

// The entry point of the creator's kind on the entity under key.
std::unique_ptr<EvaBase> CreateOfKind(CEntityDatabase& database, CEntityKey key,
                                      EEvaluatorKind kind)
{
    Quaternion orientation = IdentityOrientation();
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    switch (kind) {
    case EEvaluatorKind::kOptions:
        return CreateEvaluatorWithOptions(database, key, 1, 1);
    case EEvaluatorKind::kPlan:
        return CreatePlanEvaluator(database, key);
    case EEvaluatorKind::kGeometry:
        return CreateGeometryEvaluator(database, key, noWorkPlane, 0, false, noSurface, -1,
                                       noPlacement);
    case EEvaluatorKind::kGeneral:
        return CreateEvaluator(database, key, orientation, 0);
    }
    return nullptr;
}

// An entity of the type that its evaluators accept: a frag needs its
// toolpath, a transformation matrix its rows; the others are built empty.
bool IsOneOfZLevelKinds(std::int32_t typeNumber)
{
    return typeNumber == 5173 || typeNumber == 5174 || typeNumber == 5178 || typeNumber == 5216 ||
           typeNumber == 5240;
}

// The pattern passes engines, which need the same.
bool IsOneOfPatternMachiningKinds(std::int32_t typeNumber)
{
    return typeNumber == 5124 || typeNumber == 5138 || typeNumber == 5143 || typeNumber == 5144 ||
           typeNumber == 5171;
}

// The machining utility plans: along curve, pencil, shaft profile and
// imported passes.
bool IsOneOfMachiningUtilityKinds(std::int32_t typeNumber)
{
    return typeNumber == 5231 || typeNumber == 5135 || typeNumber == 5134 || typeNumber == 5236;
}

// The linking kinds, whose one evaluator needs the passes plan it links.
bool IsOneOfLinkingKinds(std::int32_t typeNumber)
{
    static const std::set<std::int32_t> kinds = {5148, 5149, 5152, 5163, 5164, 5165,
                                                 5166, 5167, 5186, 5196, 5215, 5217,
                                                 5223, 5232, 5237, 5241, 5252};
    return kinds.contains(typeNumber);
}

CEntityKey MakeEvaluatedEntity(CEntityDatabase& database, std::int32_t typeNumber)
{
    if (typeNumber == kTypeToolpathFrag)
        return CreateTestFrag(database, {{{0, 0, 0}, {1, 0, 0}}, {0, 1}, {}, {}},
                              kTypeTessToolpathMill);
    if (typeNumber == kTypeIGESTransformationMatrix)
        return MakeMatrix(database, kIdentityRows, {1, 2, 3});
    CEntityKey key = kNoEntity;
    EXPECT_TRUE(database.CreateEntity(typeNumber, key));
    // Boundaries and loops cannot be saved yet: committed, the pager would
    // log that it cannot write them.
    if (typeNumber != kTypeIGESBoundary && typeNumber != kTypeIGESLoop)
        database.GetEntityStore().CommitEntity(key);
    // The IGES entities that cannot be evaluated empty: a unit arc and
    // sphere, a chain of one line, and curves, trims and offsets of a
    // default B-spline surface.
    const auto make = [&](std::int32_t type) {
        CEntityKey made = kNoEntity;
        EXPECT_TRUE(database.CreateEntity(type, made));
        database.GetEntityStore().CommitEntity(made);
        return made;
    };
    if (typeNumber == kTypeIGESCircularArc) {
        CTypedDtbObjectPtrW<IGESCircularArc> arc;
        arc.Attach(&database, key);
        arc->X2 = arc->Y3 = 1;
    } else if (typeNumber == kTypeIGESCompositeCurve) {
        const CEntityKey line = make(kTypeIGESLine);
        CTypedDtbObjectPtrW<IGESCompositeCurve> composite;
        composite.Attach(&database, key);
        composite->SetCurves({line}, nullptr);
    } else if (typeNumber == kTypeIGESCurveonaParametricSurface ||
               typeNumber == kTypeIGESBoundary || typeNumber == kTypeIGESLoop) {
        const CEntityKey surface = make(kTypeIGESRationalBSplineSurface);
        const CEntityKey line = make(kTypeIGESLine);
        CTypedDtbObjectPtrW<IGESCurveonaParametricSurface> curve;
        curve.Attach(&database, key);
        curve->surfaceKey = surface;
        curve->modelCurveKey = line;
    } else if (typeNumber == kTypeIGESTabulatedCylinder) {
        const CEntityKey line = make(kTypeIGESLine);
        CTypedDtbObjectPtrW<IGESTabulatedCylinder> cylinder;
        cylinder.Attach(&database, key);
        cylinder->DirectrixKey = line;
    } else if (typeNumber == kTypeIGESRuledSurface) {
        const CEntityKey first = make(kTypeIGESLine);
        const CEntityKey second = make(kTypeIGESLine);
        CTypedDtbObjectPtrW<IGESRuledSurface> ruled;
        ruled.Attach(&database, key);
        ruled->FirstCurveKey = first;
        ruled->SecondCurveKey = second;
    } else if (typeNumber == kTypeIGESSurfaceofRevolution) {
        const CEntityKey axis = make(kTypeIGESLine);
        const CEntityKey generatrix = make(kTypeIGESLine);
        {
            CTypedDtbObjectPtrW<IGESLine> line;
            line.Attach(&database, axis);
            line->Z2 = 1;
        }
        CTypedDtbObjectPtrW<IGESSurfaceofRevolution> revolution;
        revolution.Attach(&database, key);
        revolution->axisLineKey = axis;
        revolution->generatrixKey = generatrix;
    } else if (typeNumber == kTypeIGESPlaneSurface) {
        const CEntityKey point = make(kTypeIGESPoint);
        const CEntityKey normal = make(kTypeIGESDirection);
        CTypedDtbObjectPtrW<IGESPlaneSurface> plane;
        plane.Attach(&database, key);
        plane->LocationKey = point;
        plane->NormalKey = normal;
    } else if (typeNumber == kTypeIGESRightCircularCylindricalSurface ||
               typeNumber == kTypeIGESRightCircularConicalSurface ||
               typeNumber == kTypeIGESSphericalSurface || typeNumber == kTypeIGESToroidalSurface) {
        const CEntityKey point = make(kTypeIGESPoint);
        const CEntityKey axis = make(kTypeIGESDirection);
        {
            CTypedDtbObjectPtrW<IGESDirection> direction;
            direction.Attach(&database, axis);
            direction->Z = 1;
        }
        CTypedDtbObjectPtrW<IGESBase> surface;
        surface.Attach(&database, key);
        if (auto* cylinder = dynamic_cast<IGESRightCircularCylindricalSurface*>(surface.Get()))
            cylinder->LocationKey = point, cylinder->AxisKey = axis, cylinder->Radius = 1;
        if (auto* cone = dynamic_cast<IGESRightCircularConicalSurface*>(surface.Get()))
            cone->LocationKey = point, cone->AxisKey = axis, cone->Radius = 1;
        if (auto* sphere = dynamic_cast<IGESSphericalSurface*>(surface.Get()))
            sphere->LocationKey = point, sphere->Radius = 1;
        if (auto* torus = dynamic_cast<IGESToroidalSurface*>(surface.Get()))
            torus->LocationKey = point, torus->AxisKey = axis, torus->MajorRadius = 2,
            torus->MinorRadius = 1;
    } else if (typeNumber == kTypeIGESSphere) {
        CTypedDtbObjectPtrW<IGESSphere> sphere;
        sphere.Attach(&database, key);
        sphere->SphereRadius = 1;
    } else if (typeNumber == kTypeIGESOffsetSurface) {
        const CEntityKey surface = make(kTypeIGESRationalBSplineSurface);
        CTypedDtbObjectPtrW<IGESOffsetSurface> offset;
        offset.Attach(&database, key);
        offset->BaseSurfaceKey = surface;
    } else if (typeNumber == kTypeIGESTrimmedParametricSurface) {
        const CEntityKey surface = make(kTypeIGESRationalBSplineSurface);
        CTypedDtbObjectPtrW<IGESTrimmedParametricSurface> trimmed;
        trimmed.Attach(&database, key);
        trimmed->SurfaceKey = surface;
    } else if (typeNumber == kTypeUntrimmedTriangulatedSurface ||
               typeNumber == kTypeTriangulatedSurfacePCurve) {
        // The views name a full surface, and a p-curve one of its trim curves.
        const CEntityKey full = make(kTypeFullTriangulatedSurface);
        {
            CTypedDtbObjectPtrW<CFullTriangulatedSurface> surface;
            surface.Attach(&database, full);
            surface->trimCurveGrids.resize(1);
        }
        CTypedDtbObjectPtrW<CTessGeometryBase> view;
        view.Attach(&database, key);
        if (auto* untrimmed = dynamic_cast<CUntrimmedTriangulatedSurface*>(view.Get()))
            untrimmed->fullSurfaceKey = full;
        else
            static_cast<CTriangulatedSurfacePCurve&>(*view).fullSurfaceKey = full;
    } else if (typeNumber == kTypeIGESBoundedSurface) {
        const CEntityKey surface = make(kTypeIGESRationalBSplineSurface);
        CTypedDtbObjectPtrW<IGESBoundedSurface> bounded;
        bounded.Attach(&database, key);
        bounded->SurfaceKey = surface;
    } else if (typeNumber == kTypeIGESFace) {
        const CEntityKey surface = make(kTypeIGESRationalBSplineSurface);
        CTypedDtbObjectPtrW<IGESFace> face;
        face.Attach(&database, key);
        face->SurfaceKey = surface;
    }
    return key;
}

// The class's name as the ABI spells a class of the global namespace.
std::string MangledClassName(const char* evaluatorClass)
{
    return std::to_string(std::strlen(evaluatorClass)) + evaluatorClass;
}

TEST(CEvaluatorFactory, EveryInstalledCreatorBuildsTheClassItsRowNames)
{
    std::map<std::pair<std::int32_t, EEvaluatorKind>, const char*> table;
    for (const SEvaluatorRegistration& row : EvaluatorRegistrationRows())
        table[{row.typeNumber, row.kind}] = row.evaluatorClass;
    std::size_t installed = 0;
    for (const std::span<const SEvaluatorCreatorRow> creators : InstalledEvaluatorCreators()) {
        for (const SEvaluatorCreatorRow& creator : creators) {
            const auto kind = static_cast<EEvaluatorKind>(creator.creator.index());
            SCOPED_TRACE(std::to_string(creator.typeNumber) + " " + creator.evaluatorClass);
            const auto row = table.find({creator.typeNumber, kind});
            ASSERT_NE(row, table.end());
            EXPECT_STREQ(row->second, creator.evaluatorClass);
            // The Z-level, pattern, drilling cycle, stock model and rest
            // finishing engines need a plan with its surfaces and boundaries
            // bound; their own tests build them over such a plan.
            if (IsOneOfZLevelKinds(creator.typeNumber) ||
                IsOneOfPatternMachiningKinds(creator.typeNumber) || creator.typeNumber == 5222 ||
                creator.typeNumber == 5141 || creator.typeNumber == 5211 ||
                creator.typeNumber == 5253 || creator.typeNumber == 5248 ||
                creator.typeNumber == 5207 ||  // sister tooling, likewise
                creator.typeNumber == 5132 || creator.typeNumber == 5133 ||
                creator.typeNumber == 5189 ||  // constant stepover
                creator.typeNumber == 5179 ||  // axially offset passes
                creator.typeNumber == 5142 || creator.typeNumber == 5151 ||
                creator.typeNumber == 5209 ||  // edit plans, over a source's passes
                creator.typeNumber == 5130 || creator.typeNumber == 5136 ||
                creator.typeNumber == 5172 || creator.typeNumber == 5170 ||  // area detection
                creator.typeNumber == 5131 ||                                // silhouette, likewise
                creator.typeNumber == 5177 ||  // fillet surfaces, likewise
                creator.typeNumber == 5225 ||  // waterline plus pencil, likewise
                IsOneOfLinkingKinds(creator.typeNumber) ||
                IsOneOfMachiningUtilityKinds(creator.typeNumber))
                continue;
            // The VDA-FS curves, surfaces and faces refuse empty lists; their
            // own tests build them from files.
            if (creator.typeNumber >= 8112 && creator.typeNumber <= 8143 &&
                creator.typeNumber != 8116)
                continue;
            // The CATIA evaluators refuse entities without their geometry;
            // their own tests build them over filled entities.
            if (creator.typeNumber >= 2001 && creator.typeNumber <= 2103)
                continue;
            // The native database evaluators refuse an empty record; their own
            // tests build them over records read from files.
            if ((creator.typeNumber >= 1002 && creator.typeNumber <= 1025) ||
                creator.typeNumber == 1100)
                continue;
            // The kernel part evaluators refuse empty chains, frames and faces
            // without a surface; their own tests build them over whole entities.
            if (creator.typeNumber >= 1200 && creator.typeNumber <= 1209)
                continue;
            // The outside kernel's B-spline forms refuse empty counts and knots
            // likewise; their own tests build them from standard forms.
            if (creator.typeNumber >= 3000 && creator.typeNumber <= 3003)
                continue;
            SEvaluatorDatabase db;
            const CEntityKey key = MakeEvaluatedEntity(db.database, creator.typeNumber);
            std::unique_ptr<EvaBase> evaluator;
            EXPECT_EQ(FailureText([&] { evaluator = CreateOfKind(db.database, key, kind); }),
                      "<no exception>");
            ASSERT_NE(evaluator, nullptr);
            const EvaBase& made = *evaluator;
            EXPECT_EQ(typeid(made).name(), MangledClassName(creator.evaluatorClass));
            std::vector<std::string> texts = db.window.Texts();
            // The stock model's evaluator reports the draw accelerator it built;
            // an area-clearance set builds at once and warns of the empty
            // toolpath it was given.
            std::erase_if(texts, [&](const std::string& text) {
                return (creator.typeNumber == kTypeStockModel &&
                        text.starts_with("information: Created VC Draw Accelerate: ")) ||
                       (std::string_view(creator.evaluatorClass) == "EvaTessToolpathAreaClear" &&
                        text.find("Attempting to build boxset for invalid region") !=
                            std::string::npos);
            });
            EXPECT_TRUE(texts.empty()) << texts.front();
            ++installed;
        }
    }
    EXPECT_GT(installed, 0u);
}

TEST(CEvaluatorFactory, RowWithoutItsClassLogsTheFactoryLineOnce)
{
    for (const SEvaluatorRegistration& row : EvaluatorRegistrationRows()) {
        if (IsEvaluatorClassBuilt(row))
            continue;
        SCOPED_TRACE(std::to_string(row.typeNumber) + " " + row.evaluatorClass);
        SEvaluatorDatabase db;
        CEntityKey key = kNoEntity;
        if (!db.database.CreateEntity(row.typeNumber, key))
            continue;  // the entity class is not built either
        EXPECT_EQ(CreateOfKind(db.database, key, row.kind), nullptr);
        EXPECT_EQ(db.window.Texts(),
                  (std::vector<std::string>{"error: Cannot create an evaluator for unknown "
                                            "entity type " +
                                            std::to_string(row.typeNumber) + ".\n"}));
    }
}

TEST(CEvaluatorFactory, UnlistedTypesHaveNoEntry)
{
    const CEvaluatorFactory& factory = *CEvaluatorFactory::Instance();
    for (const std::int32_t type : {1, 5128, 5115, 9010, 9011})
        EXPECT_EQ(factory.Find(type), nullptr) << type;
}

TEST(CEvaluatorFactory, RowsWithoutTheirClassCreateNothing)
{
    SEvaluatorDatabase db;
    CEntityKey surface = kNoEntity;
    ASSERT_TRUE(db.database.CreateEntity(5032, surface));
    CEntityKey plan = kNoEntity;
    ASSERT_TRUE(db.database.CreateEntity(UnbuiltPlanKind(), plan));
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    EXPECT_EQ(CreateGeometryEvaluator(db.database, surface, noWorkPlane, 0, false, noSurface, -1,
                                      noPlacement),
              nullptr);
    EXPECT_EQ(CreatePlanEvaluator(db.database, plan), nullptr);
    EXPECT_EQ(db.window.Texts(),
              (std::vector<std::string>{
                  "error: Cannot create an evaluator for unknown entity type 5032.\n",
                  "error: Cannot create an evaluator for unknown entity type 9945.\n"}));
}

}  // namespace
