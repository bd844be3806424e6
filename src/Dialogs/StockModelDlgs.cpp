/*
 * Builds the "General" pages of three plan dialogs from shared groups of controls, joined at
 * compile time into one array per template and listed in a table by template number. The dialog's
 * constructor makes one page for the number it is given and adds it to the sheet.
 */
#include "Dialogs/StockModelDlgs.h"

#include <array>

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
constexpr std::array<SPageControl, 3> kResolution = {Group(), Label("&Resolution:"), Edit(6970)};
constexpr std::array<SPageControl, 6> kLimits = {Group("Limits"), Label("Min"), Label("Max"),
                                                 Label("&Z:"),    Edit(6855),   Edit(6856)};
constexpr std::array<SPageControl, 1> kContactOnly = {Check(6881, "&Contact areas only")};
constexpr std::array<SPageControl, 3> kZSteps = {Label("Z &steps:"), Edit(7394), Edit(7380)};

constexpr auto kStockModel = Join(Join(kResolution, kLimits), kContactOnly);
constexpr auto k2DStockModel = Join(Join(kResolution, kZSteps), kLimits);
constexpr auto kConvertToStockModel = Join(kResolution, kLimits);

const SPageTemplate kTemplates[] = {
    {kTemplateStockModelGeneral, "General", kStockModel},
    {kTemplate2DStockModelGeneral, "General", k2DStockModel},
    {kTemplateConvertToStockModelGeneral, "General", kConvertToStockModel},
};
}  // namespace

std::span<const SPageTemplate> StockModelPageTemplates()
{
    // The span points at the static table, so it stays valid after the call.
    return kTemplates;
}

CStockModelPlanDlg::CStockModelPlanDlg(CEntityDatabase& database, CEntityKey planKey,
                                       std::uint32_t templateId)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CPlanBasePage>(GetEvaluator(), templateId, 0))
{
    // The sheet is given a reference; m_general stays the owner.
    AddShownPage(*m_general);
}

CStockModelPlanDlg::~CStockModelPlanDlg() = default;
