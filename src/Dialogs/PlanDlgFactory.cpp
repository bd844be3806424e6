/*
 * Chooses the dialog class for a plan by the type number of its entity. Construction fills a map
 * from plan kind to creator function, and Create looks up the kind of the given key and calls the
 * creator found, or builds the plain base dialog when there is none. The creators share one
 * signature so that they fit in one table; the small wrapper functions supply the extra
 * constructor arguments that some dialogs take.
 */
#include "Dialogs/PlanDlgFactory.h"

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/AreaDetectionDlgs.h"
#include "Dialogs/BoundaryDlgs.h"
#include "Dialogs/CuttingParametersDlg.h"
#include "Dialogs/DatabaseLoaderDlg.h"
#include "Dialogs/DetectHolesDlg.h"
#include "Dialogs/FiveAxisDlgs.h"
#include "Dialogs/DetectTopDlgs.h"
#include "Dialogs/MacroPlanDlgs.h"
#include "Dialogs/ProjectSettingsDlg.h"
#include "Dialogs/TessellationDlg.h"
#include "Dialogs/InspectionDlgs.h"
#include "Dialogs/Drilling/DrillingCycleDlg.h"
#include "Dialogs/Drilling/DrillingDataDlg.h"
#include "Dialogs/LinkingDlg.h"
#include "Dialogs/MachiningBaseDlg.h"
#include "Dialogs/MachiningUtilityDlgs.h"
#include "Dialogs/AxiallyOffsetPassesDlg.h"
#include "Dialogs/ConstantStepoverDlgs.h"
#include "Dialogs/PatternPassesDlg.h"
#include "Dialogs/PictureDlgs.h"
#include "Dialogs/PlanFileDlg.h"
#include "Dialogs/PostProcessorDlg.h"
#include "Dialogs/PostProcessorKPOSTDlg.h"
#include "Dialogs/StockModelDlgs.h"
#include "Dialogs/RestFinishingPassesDlg.h"
#include "Dialogs/TrimPassesDlgs.h"
#include "Dialogs/UtilityPlanDlgs.h"
#include "Dialogs/ZLevelDlgs.h"
#include "plans/Framework/EvaPlan.h"

namespace {
// Gives each dialog class a plain function of the creator signature, whose address can stand in
// the registration table. TDialog must derive from CPlanBaseDlg and be constructible from a
// database and a key.
template <class TDialog>
std::unique_ptr<CPlanBaseDlg> MakeDialog(CEntityDatabase& database, CEntityKey key)
{
    // Converts to a pointer to the base class on return. Deleting through it later runs the
    // derived destructor, because the base destructor is virtual.
    return std::make_unique<TDialog>(database, key);
}

template <std::uint32_t Flags>
std::unique_ptr<CPlanBaseDlg> MakeMachining(CEntityDatabase& database, CEntityKey key)
{
    auto dialog = std::make_unique<CMachiningBaseDlg>(database, key, Flags, kToolKindMillingCutter);
    dialog->AddStandardPages();
    return dialog;
}

// The factory's raster dialog opens on its first page.
std::unique_ptr<CPlanBaseDlg> MakeRasterPasses(CEntityDatabase& database, CEntityKey key)
{
    // Needs its own function because MakeDialog passes only the database and the key, with no
    // place for the page number.
    return std::make_unique<CRasterPassesDlg>(database, key, 0);
}

// The file type is a template argument because a creator receives nothing but database and key.
// MakeFileWriter<8> and MakeFileWriter<9> are thus two separate functions that build the same
// dialog class with different types.
template <std::uint32_t FileType>
std::unique_ptr<CPlanBaseDlg> MakeFileWriter(CEntityDatabase& database, CEntityKey key)
{
    return std::make_unique<CPlanFileDlg>(database, key, FileType, false);
}

// Binds the template constant that the constructor takes as its third argument, so the creator
// keeps the common two-parameter signature.
std::unique_ptr<CPlanBaseDlg> MakePostProcessor(CEntityDatabase& database, CEntityKey key)
{
    return std::make_unique<CPostProcessorDlg>(database, key, kTemplatePostProcessorGeneral);
}

// One row of the table in RegisterAll. The rows are brace-initialised by position, so the kind
// must stay ahead of the creator.
struct SRegistration
{
    std::int32_t kind;
    PlanDlgCreator creator;
};
}  // namespace

// Registers the built-in kinds during construction, so Create can find them from the first call
// on.
CPlanDlgFactory::CPlanDlgFactory()
{
    RegisterAll();
}

// The first registration of a kind wins: emplace leaves an existing entry untouched and this
// answers false. Registering another creator for kTypeStockModelPlan after construction, for
// example, changes nothing, and CStockModelDlg stays in use.
bool CPlanDlgFactory::Register(std::int32_t planKind, PlanDlgCreator creator)
{
    return m_creators.emplace(planKind, creator).second;
}

// The database pointer is dereferenced at once and so must not be null. The caller owns the dialog
// returned, and an exception from a dialog's constructor passes through to the caller.
std::unique_ptr<CPlanBaseDlg> CPlanDlgFactory::Create(CEntityDatabase* database,
                                                      CEntityKey planKey) const
{
    // The kind is read from the entity itself, so the caller supplies only the key. The same key
    // then goes to the dialog, which builds its evaluator over that plan.
    const std::int32_t kind = database->GetEntityStore().GetEntityType(planKey);
    // A null creator means the kind is not registered, and control falls through to the base
    // dialog.
    if (const PlanDlgCreator creator = FindCreator(kind))
        return creator(*database, planKey);
    // The base dialog works for a kind without a class of its own: its constructor sets up the
    // page of all parameters, and the inputs page if the plan has inputs. Create therefore does
    // not answer null for an unknown kind.
    return std::make_unique<CPlanBaseDlg>(*database, planKey);
}

// Answers null for an unregistered kind instead of throwing, which leaves the choice of a fallback
// to the caller.
PlanDlgCreator CPlanDlgFactory::FindCreator(std::int32_t planKind) const
{
    // Uses find and not operator[], which would insert an empty entry for each unknown kind and
    // could not be called in a const method.
    const auto found = m_creators.find(planKind);
    return found == m_creators.end() ? nullptr : found->second;
}

// The table is a function-local static, built once and shared by all factories, and holds just
// type numbers and function addresses, so no dialog is made here. Several kinds may share a class:
// the five transform kinds all open CWorkPlaneDlg, surface and curve tessellation both open
// CTessellationDlg, and editable boundaries and conversion to a boundary both open
// CEditableBoundariesDlg. A new row needs the header of its dialog class included above, and a
// wrapper if the constructor takes more than a database and a key.
void CPlanDlgFactory::RegisterAll()
{
    // Each kind with the dialog class it will have.
    static const SRegistration kRegistrations[] = {
        {kTypeRasterPassesPlan, &MakeRasterPasses},
        {kTypeDetectShallowAreasPlan, &MakeDialog<CDetectShallowAreasDlg>},
        {kTypeSilhouetteBoundaryPlan, &MakeDialog<CSilhouetteBoundaryDlg>},
        {kTypeConstantStepoverPassesFrom2DBoundariesPlan,
         &MakeDialog<CConstantStepoverPassesFrom2DBoundariesDlg>},
        {kTypeConstantStepoverPassesFromPassesPlan,
         &MakeDialog<CConstantStepoverPassesFromPassesDlg>},
        {kTypeShaftProfilePlan, &MakeDialog<CShaftProfileDlg>},
        {kTypePencilPassesPlan, &MakeDialog<CPencilPassesDlg>},
        {kTypeDetectRestAreasPlan, &MakeDialog<CDetectRestAreasDlg>},
        {kTypeBoundaryPassesPlan, &MakeDialog<CBoundaryPassesDlg>},
        {kTypePostProcessorPlan, &MakePostProcessor},  // CPostProcessorDlg
        {kTypeStockModelPlan, &MakeDialog<CStockModelDlg>},
        {kTypeToolpathEditingPlan, &MakeDialog<CToolpathEditingDlg>},
        {kTypeRadialPassesPlan, &MakeDialog<CRadialPassesDlg>},
        {kTypeSpiralPassesPlan, &MakeDialog<CSpiralPassesDlg>},
        {kTypeWaterlineLinkingPlan, &MakeDialog<CWaterlineLinkingDlg>},          // linking
        {kTypeAreaClearanceLinkingPlan, &MakeDialog<CAreaClearanceLinkingDlg>},  // linking
        {kTypeTrimPassesToSurfacePlan, &MakeDialog<CTrimPassesToSurfaceDlg>},
        {kTypeConstantStepoverLinkingPlan, &MakeDialog<CConstantStepoverLinkingDlg>},  // linking
        {kTypeDatabaseLoaderPlan, &MakeDialog<CDatabaseLoaderDlg>},  // CDatabaseLoaderDlg
        {kTypeDetectTopCurvesPlan, &MakeDialog<CDetectTopCurvesDlg>},
        {kTypeDetectTopSurfacesPlan, &MakeDialog<CDetectTopSurfacesDlg>},
        {kTypeSurfaceTessellationPlan, &MakeDialog<CTessellationDlg>},
        {kTypeBoundingBoxPlan, &MakeDialog<CBoundingBoxDlg>},
        {kTypeMetaPlan, &MakeDialog<CMetaPlanDlg>},
        {kTypeEditableBoundariesPlan, &MakeDialog<CEditableBoundariesDlg>},
        {kTypeDatabaseArchiverPlan, &MakeFileWriter<0>},  // CDatabaseArchiverDlg
        {kTypeFontGeometryPlan, &MakeDialog<CFontGeometryDlg>},
        {kTypeRasterLinkingPlan, &MakeDialog<CRasterLinkingDlg>},      // linking
        {kTypeSpiralLinkingPlan, &MakeDialog<CSpiralLinkingDlg>},      // linking
        {kTypeRadialLinkingPlan, &MakeDialog<CRadialLinkingDlg>},      // linking
        {kTypeBoundaryLinkingPlan, &MakeDialog<CBoundaryLinkingDlg>},  // linking
        {kTypeMorphedLinkingPlan, &MakeDialog<CMorphedLinkingDlg>},    // linking
        {kTypeConvertToBoundaryPlan, &MakeDialog<CEditableBoundariesDlg>},
        {kTypeDetectTheoreticalRestAreasPlan, &MakeDialog<CDetectTheoreticalRestAreasDlg>},
        {kTypeMorphedPassesPlan, &MakeDialog<CMorphedPassesDlg>},
        {kTypeDetectContactAreasPlan, &MakeDialog<CDetectContactAreasDlg>},
        {kTypeAreaClearancePassesPlan, &MakeDialog<CAreaClearancePassesDlg>},
        {kTypeWaterlinePassesPlan, &MakeDialog<CWaterlinePassesDlg>},
        {kTypeFilletSurfacesPlan, &MakeDialog<CFilletSurfacesDlg>},
        {kTypeHorizontalAreaPassesPlan, &MakeDialog<CHorizontalAreaPassesDlg>},
        {kTypeAxiallyOffsetPassesPlan, &MakeDialog<CAxiallyOffsetPassesDlg>},
        {kTypePlanarPatchPlan, &MakeDialog<CPlanarPatchDlg>},
        {kTypeOffsetBoundariesPlan, &MakeDialog<COffsetBoundaryDlg>},
        {kTypeUnionBoundariesPlan, &MakeDialog<CUnionBoundariesDlg>},
        {kTypeIntersectBoundariesPlan, &MakeDialog<CIntersectBoundariesDlg>},
        {kTypeSubtractBoundariesPlan, &MakeDialog<CSubtractBoundariesDlg>},
        {kTypeVRMLWriterPlan, &MakeFileWriter<8>},                 // CVRMLWriterDlg
        {kTypePencilLinkingPlan, &MakeDialog<CPencilLinkingDlg>},  // linking
        {kTypeRollBoundariesPlan, &MakeDialog<CRollBoundaryDlg>},
        {kTypeConstantStepoverPassesFrom3DBoundariesPlan,
         &MakeDialog<CConstantStepoverPassesFrom3DBoundariesDlg>},
        {kTypeCurveTessellationPlan, &MakeDialog<CTessellationDlg>},
        {kTypeCuttingParametersPlan, &MakeDialog<CCuttingParametersDlg>},
        {kTypeHorizontalAreaLinkingPlan, &MakeDialog<CHorizontalAreaLinkingDlg>},  // linking
        {kTypeTransformSurfaceTessellationPlan, &MakeDialog<CWorkPlaneDlg>},
        {kTypeTransformToolpathPlan, &MakeDialog<CWorkPlaneDlg>},
        {kTypeTransform2DBoundariesPlan, &MakeDialog<CWorkPlaneDlg>},
        {kTypeTransform3DBoundariesPlan, &MakeDialog<CWorkPlaneDlg>},
        {kTypeProjectSettingsPlan, &MakeDialog<CProjectSettingsDlg>},
        {kTypeBitmapWriterPlan, &MakeDialog<CBitmapWriterDlg>},
        {kTypeToolsheetPlan, &MakeDialog<CToolsheetDlg>},            // CToolsheetDlg
        {kTypeDatabaseCloserPlan, &MakeDialog<CDatabaseCloserDlg>},  // CDatabaseCloserDlg
        {kTypeTransformCurveTessellationPlan, &MakeDialog<CWorkPlaneDlg>},
        {kTypeToolpathSisterToolingPlan, &MakeDialog<CToolpathSisterToolingDlg>},
        {kTypeTrimPassesToHolderPlan, &MakeDialog<CTrimPassesToToolHolderDlg>},
        {kType2DStockModelPlan, &MakeDialog<C2DStockModelDlg>},
        {kTypeSelectPlan, &MakeDialog<CSelectPlanDlg>},
        {kTypeCoreRoughingPassesPlan, &MakeDialog<CCoreRoughingPassesDlg>},
        {kTypeCoreRoughingLinkingPlan, &MakeDialog<CCoreRoughingLinkingDlg>},  // linking
        {kTypeInspectionVectorsPlan, &MakeDialog<CInspectionVectorsDlg>},
        {kTypeInspectionCNCFilePlan, &MakeDialog<CInspectionCNCFileDlg>},
        {kTypeInspectionResultsPlan, &MakeDialog<CInspectionResultsDlg>},
        {kTypeDrillingDataPlan, &MakeDialog<CDrillingDataDlg>},
        {kTypeDrillingCyclePlan, &MakeDialog<CDrillingCycleDlg>},
        {kTypeDrillingCycleLinkingPlan, &MakeDialog<CDrillingCycleLinkingDlg>},  // linking
        {kTypeUVFineFinishingMacroPlan, &MakeDialog<CUVFineFinishingMacroDlg>},
        {kTypeWaterlinePlusParallelPencilPassesPlan,
         &MakeDialog<CWaterlinePlusParallelPencilPassesDlg>},
        {kTypeDetectHolesPlan, &MakeDialog<CDetectHolesDlg>},
        {kTypeRAWWriterPlan, &MakeFileWriter<9>},   // CRAWWriterDlg
        {kTypeSTLWriterPlan, &MakeFileWriter<10>},  // CSTLWriterDlg
        {kTypeCompositeHoleShapePlan, &MakeDialog<CCompositeHoleShapeDlg>},
        {kTypeMachineAlongCurvePlan, &MakeDialog<CMachineAlongCurveDlg>},
        {kTypeMachineAlongCurveLinkingPlan, &MakeDialog<CMachineAlongCurveLinkingDlg>},  // linking
        {kTypeFiveAxisMorphBetweenSurfacesPlan, &MakeDialog<CFiveAxisMorphBetweenSurfacesDlg>},
        {kTypeCombineToolpathsPlan, &MakeDialog<CCombineToolpathsDlg>},
        {kTypeUVFineFinishingPassesPlan, &MakeDialog<CUVFineFinishingPassesDlg>},
        {kTypeImportedPassesPlan, &MakeDialog<CImportedPassesDlg>},
        {kTypeImportedPassesLinkingPlan, &MakeDialog<CImportedPassesLinkingDlg>},  // linking
        {kTypeAPTWriterPlan, &MakeFileWriter<15>},                                 // CAPTWriterDlg
        {kTypePostProcessorKPOSTPlan, &MakeDialog<CPostProcessorKPOSTDlg>},
        {kTypeZigZagRoughingPassesPlan, &MakeDialog<CZigZagRoughingPassesDlg>},
        {kTypeZigZagRoughingLinkingPlan, &MakeDialog<CZigZagRoughingLinkingDlg>},  // linking
        {kTypeFiveAxisConversionPlan, &MakeDialog<CFiveAxisConversionDlg>},
        {kTypeDetectTopPointsPlan, &MakeDialog<CDetectTopPointsDlg>},
        {kTypeDetectTopEntitiesPlan, &MakeDialog<CDetectTopEntitiesDlg>},
        {kTypeFiveAxisSwarfMachiningPlan, &MakeDialog<CFiveAxisSwarfMachiningDlg>},
        {kTypeToolpathCheckerPlan, &MakeDialog<CToolpathCheckerDlg>},
        {kTypeRestFinishingPassesPlan, &MakeDialog<CRestFinishingPassesDlg>},  // rest finishing
        {kTypeFiveAxisParallelCutsPlan, &MakeDialog<CFiveAxisParallelCutsDlg>},
        {kTypeRestFinishingPassesLinkingPlan,
         &MakeDialog<CRestFinishingPassesLinkingDlg>},  // linking
        {kTypeConvertToStockModelPlan, &MakeDialog<CConvertToStockModelDlg>},
    };
    // Rows are registered from top to bottom. Since Register keeps the first entry, the order
    // matters only between rows of the same kind, where the upper one would win.
    for (const SRegistration& registration : kRegistrations)
        Register(registration.kind, registration.creator);
}
