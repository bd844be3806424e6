/*
 * Builds the two pages of the dialog from static control tables and keeps a machining time
 * estimate beside the bound feed rates. The constructor registers the pages and then sets seven
 * parameters back to their defaults when the source is of one of two kinds. Opening must prepare
 * the pages, then read the source's lengths, then compute the estimate, because the estimate uses
 * the lengths stored on the general page. Later refreshes reuse those lengths and look up only the
 * feed rates again.
 */
#include "Dialogs/CuttingParametersDlg.h"

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityStore.h"
#include "Dialogs/PageControls.h"
#include "Templates/EntityHolder.h"
#include "Tessellation/TessToolpathCollections.h"
#include "plans/DataExchange/CuttingParametersPlan.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanParameterDefinition.h"

using namespace PageControls;

namespace {
using namespace CuttingParam;

constexpr std::int32_t kParamDefaultEntityLabel = 7131;
// The platform's time separator.
const char* const kTimeSeparator = ":";

constexpr const char* kCoolants[] = {"Off", "On", "Flood", "Air"};

// An ampersand marks the letter after it as the access key. The thirteen letters used on this page
// are all different, so a new label needs one that is still free. The machining time edit carries
// a control number; its text is the estimate the page computes.
constexpr SPageControl kGeneral[] = {
    Label("&Toolpath:"),
    Edit(kParamDefaultEntityLabel),
    Label("Tool &number:"),
    Edit(ToolpathToolNumber),
    Label("&Height offset:"),
    Edit(ToolpathToolLength),
    Label("&Spindle speed:"),
    Edit(ToolpathSpindleSpeed),
    Label("&Work offset:"),
    Edit(WorkOffset),
    Label("Datum o&ffset:"),
    Edit(ToolpathDatumOffset),
    Label("Cool&ant:"),
    List(ToolpathCoolant, kCoolants),
    Group("Feedrates"),
    Label("&Rapid:"),
    Edit(FeedrateRapid),
    Label("Ramp &down:"),
    Edit(FeedrateRampDown),
    Label("&Cutting:"),
    Edit(FeedrateCutting),
    Label("Ramp &up:"),
    Edit(FeedrateRampUp),
    Label("Est&imated machining time:"),
    Edit(kControlEstimatedMachiningTime),
    Group("Co&mment"),
    Edit(ToolpathComment),
};

constexpr SPageControl kOptimisation[] = {
    Group("Path Shape Optimisation"),
    Check(AdjustForPathShape, "Adjust feedrate for &path shape"),
    Label("M&in % :"),
    Edit(FeedrateControlMin),
    Label("M&ax % :"),
    Edit(FeedrateControlMax),
    Label("Min % chan&ge threshold:"),
    Edit(ChangeThreshold),
    Group("Full-Width Cut Optimisation"),
    Check(AdjustForFullWidthCuts, "Adjust feedrate for full-&width cuts"),
    Label("&Full-width cut % reduction:"),
    Edit(FullWidthCutReductionPercentage),
};

const SPageTemplate kTemplates[] = {
    {kTemplateCuttingParametersGeneral, "General", kGeneral},
    {kTemplateFeedrateOptimisation, "Feedrate Optimisation", kOptimisation},
};

// Height offset, work offset and datum offset are not in this list, so a reset leaves them as the
// plan has them.
constexpr std::int32_t kLoadedParameters[] = {
    ToolpathToolNumber, ToolpathSpindleSpeed, ToolpathCoolant, FeedrateRapid,
    FeedrateRampDown,   FeedrateCutting,      FeedrateRampUp};
}  // namespace

std::span<const SPageTemplate> CuttingParametersPageTemplates()
{
    return kTemplates;
}

CCuttingParametersGeneralPage::CCuttingParametersGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateCuttingParametersGeneral, 0)
{
}

void CCuttingParametersGeneralPage::OnInitDialog()
{
    // Cleared before the early return below, so a plan without a source shows an estimate over no
    // lengths and not over those of an earlier source.
    m_metrics.clear();
    EvaPlan& evaluator = GetEvaluator();
    CEntityKey source = kNoEntity;
    if (!evaluator.TryGetEntityKeyParameter(ToolpathIn, source) || source == kNoEntity)
        return;
    CEntityDatabase& database = evaluator.Database();
    // Only the key outlives the inner block: the holder on the source plan ends there, before the
    // one on the collection is made.
    CEntityKey collection = kNoEntity;
    {
        CEntityHolderR<CPlanBase> plan(&database, source);
        collection = plan->FindOutputKey(Toolpath);
    }
    CEntityHolderR<CTessToolpathCollection> toolpaths(&database, collection);
    m_metrics = toolpaths->GetCuttingMetricsByIndex(database);
}

void CCuttingParametersGeneralPage::UpdateControls(bool force)
{
    CPlanBasePage::UpdateControls(force);
    UpdateEstimatedTime();
}

void CCuttingParametersGeneralPage::RefreshControls()
{
    CPlanBasePage::RefreshControls();
    UpdateEstimatedTime();
}

// The feed rates are evaluated only when the cache has none, and only a successful evaluation is
// cached, so after a failure the next update tries again.
void CCuttingParametersGeneralPage::UpdateEstimatedTime()
{
    EvaPlan& evaluator = GetEvaluator();
    RealList feedRates(false);
    if (!evaluator.FindCachedRealListParameter(ToolpathFeedrates, feedRates) &&
        evaluator.GetRealListParameter(ToolpathFeedrates, feedRates))
        evaluator.CacheRealListParameter(ToolpathFeedrates, feedRates);
    m_estimatedTime =
        FormatMachiningTime(EstimateMachiningMinutes(m_metrics, feedRates), kTimeSeparator);
}

CCuttingParametersDlg::CCuttingParametersDlg(CEntityDatabase& database, CEntityKey planKey,
                                             CEntityKey sourceKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CCuttingParametersGeneralPage>(GetEvaluator())),
      m_optimisation(
          std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateFeedrateOptimisation, 0))
{
    AddOwnPages(*m_general, *m_optimisation);
    // Runs after the base is built, since it needs the evaluator and the plan, and before the
    // controls are prepared in OnInitDialog.
    ResetLoadedToolpathParameters(sourceKey);
}

CCuttingParametersDlg::~CCuttingParametersDlg()
{
    // The body of the destructor runs before the members free the pages, so the base is told to
    // drop each page while it still exists.
    RemovePage(m_general.get());
    RemovePage(m_optimisation.get());
}

void CCuttingParametersDlg::OnInitDialog()
{
    PreparePages();
    m_general->OnInitDialog();
    m_general->UpdateEstimatedTime();
}

// The estimate is renewed whichever page is active, as it is kept on the general page.
void CCuttingParametersDlg::RefreshActivePage()
{
    CPlanBaseDlg::RefreshActivePage();
    m_general->UpdateEstimatedTime();
}

void CCuttingParametersDlg::ResetLoadedToolpathParameters(CEntityKey sourceKey)
{
    // A key passed by the caller wins; without one the plan's own toolpath input is used, and with
    // neither nothing is reset.
    if (sourceKey == kNoEntity)
        GetEvaluator().TryGetEntityKeyParameter(ToolpathIn, sourceKey);
    if (sourceKey == kNoEntity)
        return;
    CEntityDatabase& database = GetDatabase();
    const std::int32_t type = database.GetEntityStore().GetEntityType(sourceKey);
    if (type != kTypeLoadToolpathsPlan && type != kTypeUVFineFinishingMacroPlan)
        return;
    const CEntityKey defaults = database.GetDefaultPlan(GetPlanKind());
    // The default texts are copied out first, so the holder on the default plan has ended before
    // this dialog's plan is written.
    std::map<std::int32_t, CString> texts;
    {
        CEntityHolderR<CPlanBase> plan(&database, defaults);
        for (const std::int32_t id : kLoadedParameters)
            if (const CParameterDefinition* definition = plan->FindParameter(id))
                texts[id] = definition->defaultText;
    }
    // The map goes through the parameters in ascending number, not in the order of the list above.
    // A parameter that either plan lacks is skipped.
    for (const auto& [id, text] : texts)
        if (GetPlan().FindParameter(id))
            InitParameterValue(id, text);
}
