#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"

inline constexpr std::uint32_t kTemplateDetectHolesGeneral = 7635;
inline constexpr std::uint32_t kTemplateDetectHolesFilter = 7755;
inline constexpr std::int32_t kControlDetectHolesColour = 7331;

std::span<const SPageTemplate> DrillingPageTemplates();

// The filter page of the detect holes dialog: the bound direction, range,
// dimension and colour controls, and a colour button that shows the
// selected colour while a colour mode is chosen.
// Placeholder: there is no window; the button is its state.
class CDetectHolesFilterPage : public CPlanBasePage
{
public:
    explicit CDetectHolesFilterPage(EvaPlan& evaluator);

    // As the page becomes active: the colour button follows "DetectByColour".
    void UpdateControls(bool force);
    // After an edit: the button shows the colour anew when it changed.
    void RefreshControls();

    bool ColourButtonEnabled() const { return m_buttonEnabled; }
    // 0x01BBGGRR: a palette-relative colour of the selected components.
    std::uint32_t ShownColour() const { return m_shownColour; }
    // How often the button was marked for repainting.
    int Repaints() const { return m_repaints; }

private:
    void UpdateColour();

    bool m_buttonEnabled = false;
    bool m_repaintPending = false;
    std::uint32_t m_shownColour = 0xFF000000u;
    int m_repaints = 0;
};

// The detect holes plan's dialog (kind 5226): a "General" page with the hole
// types, rotation configuration and tolerances, and the filter page. A
// refresh sets "DisplayGlobalRotation" from the rotation model chosen.
// Threads as CPlanBaseDlg.
class CDetectHolesDlg : public CPlanBaseDlg
{
public:
    CDetectHolesDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CDetectHolesDlg() override;

    // Selects "Any" in the rotation model list, without a change notice.
    void OnInitDialog();
    void RefreshActivePage() override;

    CPlanBasePage& GeneralPage() { return *m_general; }
    CDetectHolesFilterPage& FilterPage() { return *m_filter; }
    int SelectedRotationModel() const { return m_selectedModel; }

private:
    std::unique_ptr<CPlanBasePage> m_general;
    std::unique_ptr<CDetectHolesFilterPage> m_filter;
    int m_selectedModel = 0;
};
