#include "Dialogs/PlanDlgFactory.h"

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
// Until a kind's own dialog class is written, its creator builds the base
// class that dialog derives from, with the arguments the dialog would pass
// to it; on the plan-building road that base is all the dialog does.
std::unique_ptr<CPlanBaseDlg> MakePlain(CEntityDatabase& database, CEntityKey key)
{
    return std::make_unique<CPlanBaseDlg>(database, key);
}

template <class TDialog>
std::unique_ptr<CPlanBaseDlg> MakeDialog(CEntityDatabase& database, CEntityKey key)
{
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
    return std::make_unique<CRasterPassesDlg>(database, key, 0);
}

template <std::uint32_t FileType>
std::unique_ptr<CPlanBaseDlg> MakeFileWriter(CEntityDatabase& database, CEntityKey key)
{
    return std::make_unique<CPlanFileDlg>(database, key, FileType, false);
}

std::unique_ptr<CPlanBaseDlg> MakePostProcessor(CEntityDatabase& database, CEntityKey key)
{
    return std::make_unique<CPostProcessorDlg>(database, key, kTemplatePostProcessorGeneral);
}

struct SRegistration
{
    std::int32_t kind;
    PlanDlgCreator creator;
};
}  // namespace

CPlanDlgFactory::CPlanDlgFactory()
{
    RegisterAll();
}

bool CPlanDlgFactory::Register(std::int32_t planKind, PlanDlgCreator creator)
{
    return m_creators.emplace(planKind, creator).second;
}

std::unique_ptr<CPlanBaseDlg> CPlanDlgFactory::Create(CEntityDatabase* database,
                                                      CEntityKey planKey) const
{
    const std::int32_t kind = database->GetEntityStore().GetEntityType(planKey);
    if (const PlanDlgCreator creator = FindCreator(kind))
        return creator(*database, planKey);
    return std::make_unique<CPlanBaseDlg>(*database, planKey);
}

PlanDlgCreator CPlanDlgFactory::FindCreator(std::int32_t planKind) const
{
    const auto found = m_creators.find(planKind);
    return found == m_creators.end() ? nullptr : found->second;
}

void CPlanDlgFactory::RegisterAll()
{
    // Each kind with the dialog class it will have.
    static const SRegistration kRegistrations[] = {
        {5124, &MakeRasterPasses},
        {5130, &MakeDialog<CDetectShallowAreasDlg>},
        {5131, &MakeDialog<CSilhouetteBoundaryDlg>},
        {5132, &MakeDialog<CConstantStepoverPassesFrom2DBoundariesDlg>},
        {5133, &MakeDialog<CConstantStepoverPassesFromPassesDlg>},
        {5134, &MakeDialog<CShaftProfileDlg>},
        {5135, &MakeDialog<CPencilPassesDlg>},
        {5136, &MakeDialog<CDetectRestAreasDlg>},
        {5138, &MakeDialog<CBoundaryPassesDlg>},
        {5140, &MakePostProcessor},  // CPostProcessorDlg
        {5141, &MakeDialog<CStockModelDlg>},
        {5142, &MakeDialog<CToolpathEditingDlg>},
        {5143, &MakeDialog<CRadialPassesDlg>},
        {5144, &MakeDialog<CSpiralPassesDlg>},
        {5148, &MakeDialog<CWaterlineLinkingDlg>},      // linking
        {5149, &MakeDialog<CAreaClearanceLinkingDlg>},  // linking
        {5151, &MakeDialog<CTrimPassesToSurfaceDlg>},
        {5152, &MakeDialog<CConstantStepoverLinkingDlg>},  // linking
        {5153, &MakeDialog<CDatabaseLoaderDlg>},           // CDatabaseLoaderDlg
        {5154, &MakeDialog<CDetectTopCurvesDlg>},
        {5155, &MakeDialog<CDetectTopSurfacesDlg>},
        {5156, &MakeDialog<CTessellationDlg>},
        {5157, &MakeDialog<CBoundingBoxDlg>},
        {5158, &MakeDialog<CMetaPlanDlg>},
        {5160, &MakeDialog<CEditableBoundariesDlg>},
        {5161, &MakeFileWriter<0>},  // CDatabaseArchiverDlg
        {5162, &MakeDialog<CFontGeometryDlg>},
        {5163, &MakeDialog<CRasterLinkingDlg>},    // linking
        {5164, &MakeDialog<CSpiralLinkingDlg>},    // linking
        {5165, &MakeDialog<CRadialLinkingDlg>},    // linking
        {5166, &MakeDialog<CBoundaryLinkingDlg>},  // linking
        {5167, &MakeDialog<CMorphedLinkingDlg>},   // linking
        {5168, &MakeDialog<CEditableBoundariesDlg>},
        {5170, &MakeDialog<CDetectTheoreticalRestAreasDlg>},
        {5171, &MakeDialog<CMorphedPassesDlg>},
        {5172, &MakeDialog<CDetectContactAreasDlg>},
        {5173, &MakeDialog<CAreaClearancePassesDlg>},
        {5174, &MakeDialog<CWaterlinePassesDlg>},
        {5177, &MakeDialog<CFilletSurfacesDlg>},
        {5178, &MakeDialog<CHorizontalAreaPassesDlg>},
        {5179, &MakeDialog<CAxiallyOffsetPassesDlg>},
        {5180, &MakeDialog<CPlanarPatchDlg>},
        {5181, &MakeDialog<COffsetBoundaryDlg>},
        {5182, &MakeDialog<CUnionBoundariesDlg>},
        {5183, &MakeDialog<CIntersectBoundariesDlg>},
        {5184, &MakeDialog<CSubtractBoundariesDlg>},
        {5185, &MakeFileWriter<8>},              // CVRMLWriterDlg
        {5186, &MakeDialog<CPencilLinkingDlg>},  // linking
        {5188, &MakeDialog<CRollBoundaryDlg>},
        {5189, &MakeDialog<CConstantStepoverPassesFrom3DBoundariesDlg>},
        {5190, &MakeDialog<CTessellationDlg>},
        {5194, &MakeDialog<CCuttingParametersDlg>},
        {5196, &MakeDialog<CHorizontalAreaLinkingDlg>},  // linking
        {5197, &MakeDialog<CWorkPlaneDlg>},
        {5198, &MakeDialog<CWorkPlaneDlg>},
        {5199, &MakeDialog<CWorkPlaneDlg>},
        {5200, &MakeDialog<CWorkPlaneDlg>},
        {5201, &MakeDialog<CProjectSettingsDlg>},
        {5202, &MakeDialog<CBitmapWriterDlg>},
        {5203, &MakeDialog<CToolsheetDlg>},       // CToolsheetDlg
        {5205, &MakeDialog<CDatabaseCloserDlg>},  // CDatabaseCloserDlg
        {5206, &MakeDialog<CWorkPlaneDlg>},
        {5207, &MakeDialog<CToolpathSisterToolingDlg>},
        {5209, &MakeDialog<CTrimPassesToToolHolderDlg>},
        {5211, &MakeDialog<C2DStockModelDlg>},
        {5212, &MakeDialog<CSelectPlanDlg>},
        {5216, &MakeDialog<CCoreRoughingPassesDlg>},
        {5217, &MakeDialog<CCoreRoughingLinkingDlg>},  // linking
        {5218, &MakeDialog<CInspectionVectorsDlg>},
        {5219, &MakeDialog<CInspectionCNCFileDlg>},
        {5220, &MakeDialog<CInspectionResultsDlg>},
        {5221, &MakeDialog<CDrillingDataDlg>},
        {5222, &MakeDialog<CDrillingCycleDlg>},
        {5223, &MakeDialog<CDrillingCycleLinkingDlg>},  // linking
        {5224, &MakeDialog<CUVFineFinishingMacroDlg>},
        {5225, &MakeDialog<CWaterlinePlusParallelPencilPassesDlg>},
        {5226, &MakeDialog<CDetectHolesDlg>},
        {5227, &MakeFileWriter<9>},   // CRAWWriterDlg
        {5228, &MakeFileWriter<10>},  // CSTLWriterDlg
        {5229, &MakeDialog<CCompositeHoleShapeDlg>},
        {5231, &MakeDialog<CMachineAlongCurveDlg>},
        {5232, &MakeDialog<CMachineAlongCurveLinkingDlg>},  // linking
        {5233, &MakeDialog<CFiveAxisMorphBetweenSurfacesDlg>},
        {5234, &MakeDialog<CCombineToolpathsDlg>},
        {5235, &MakeDialog<CUVFineFinishingPassesDlg>},
        {5236, &MakeDialog<CImportedPassesDlg>},
        {5237, &MakeDialog<CImportedPassesLinkingDlg>},  // linking
        {5238, &MakeFileWriter<15>},                     // CAPTWriterDlg
        {5239, &MakeDialog<CPostProcessorKPOSTDlg>},
        {5240, &MakeDialog<CZigZagRoughingPassesDlg>},
        {5241, &MakeDialog<CZigZagRoughingLinkingDlg>},  // linking
        {5242, &MakeDialog<CFiveAxisConversionDlg>},
        {5243, &MakeDialog<CDetectTopPointsDlg>},
        {5244, &MakeDialog<CDetectTopEntitiesDlg>},
        {5245, &MakeDialog<CFiveAxisSwarfMachiningDlg>},
        {5247, &MakeDialog<CToolpathCheckerDlg>},
        {5248, &MakeDialog<CRestFinishingPassesDlg>},  // rest finishing
        {5251, &MakeDialog<CFiveAxisParallelCutsDlg>},
        {5252, &MakeDialog<CRestFinishingPassesLinkingDlg>},  // linking
        {5253, &MakeDialog<CConvertToStockModelDlg>},
    };
    for (const SRegistration& registration : kRegistrations)
        Register(registration.kind, registration.creator);
}
