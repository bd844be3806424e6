#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

inline constexpr std::uint32_t kTemplateCuttingParametersGeneral = 6701;
inline constexpr std::uint32_t kTemplateFeedrateOptimisation = 7761;
inline constexpr std::int32_t kControlEstimatedMachiningTime = 6777;

std::span<const SPageTemplate> CuttingParametersPageTemplates();

// The "General" page of the cutting parameters dialog: tool, offsets,
// coolant, feed rates and comment, and the machining time of the source
// toolpaths at the feed rates shown, which the page keeps up to date.
// Placeholder: there is no window; the time edit is its text.
class CCuttingParametersGeneralPage : public CPlanBasePage
{
public:
    explicit CCuttingParametersGeneralPage(EvaPlan& evaluator);

    // Reads the lengths of the source toolpaths by feed-rate index, once.
    void OnInitDialog();
    // As the page becomes active: the bound controls, then the estimate.
    void UpdateControls(bool force) override;
    void RefreshControls() override;
    void UpdateEstimatedTime();

    const CString& EstimatedTime() const { return m_estimatedTime; }
    bool EstimatedTimeEnabled() const { return false; }

private:
    std::map<std::int32_t, double> m_metrics;
    CString m_estimatedTime;
};

// The cutting parameters plan's dialog (kind 5194): the General page and the
// feed-rate optimisation page. Over a load-toolpaths or UV fine finishing
// macro source the tool number, spindle speed, coolant and the four feed
// rates are set back to the kind's default expressions, so that they follow
// the values stored with the loaded toolpaths. Threads as CPlanBaseDlg.
class CCuttingParametersDlg : public CPlanBaseDlg
{
public:
    CCuttingParametersDlg(CEntityDatabase& database, CEntityKey planKey,
                          CEntityKey sourceKey = kNoEntity);
    ~CCuttingParametersDlg() override;

    void OnInitDialog();
    void RefreshActivePage() override;
    // Makes and records the kind's default plan when there is none.
    void ResetLoadedToolpathParameters(CEntityKey sourceKey);

    CCuttingParametersGeneralPage& GeneralPage() { return *m_general; }
    CPlanBasePage& OptimisationPage() { return *m_optimisation; }

private:
    std::unique_ptr<CCuttingParametersGeneralPage> m_general;
    std::unique_ptr<CPlanBasePage> m_optimisation;
};
