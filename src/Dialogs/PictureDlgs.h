#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "Dialogs/PlanBaseDlg.h"
#include "Dialogs/PlanPages.h"
#include "plans/DataExchange/FontGeometryPlan.h"

inline constexpr std::uint32_t kTemplateBitmapWriterGeneral = 6702;
inline constexpr std::uint32_t kTemplateFontGeometryGeneral = 6803;
inline constexpr std::int32_t kControlBitmapBackground = 7331;
inline constexpr std::int32_t kControlBitmapStandardViews = 7334;
inline constexpr std::int32_t kControlFontButton = 39368;
// The standard-views item that stands for any other rotation.
inline constexpr int kCustomViewItem = 10;

std::span<const SPageTemplate> PicturePageTemplates();

// The general page of the bitmap writer: the bound file, size, view, style
// and axes controls, a background colour button and the standard-views
// list, which show the parameters' values.
// Placeholder: there is no window; the button and the list are their state.
class CBitmapWriterGeneralPage : public CPlanBasePage
{
public:
    explicit CBitmapWriterGeneralPage(EvaPlan& evaluator);

    void UpdateControls(bool force) override;
    // After the dialog's refresh: the button and the list.
    void RefreshControls() override;
    void UpdateBackgroundButton();
    void UpdateStandardViewSelection();

    // 0x01BBGGRR; 0xFF000000 on a new page.
    std::uint32_t ButtonColour() const { return m_buttonColour; }
    // 0 "Side" to 9 "Back Left", 10 "Custom".
    int SelectedView() const { return m_selectedView; }

private:
    std::uint32_t m_buttonColour = 0xFF000000u;
    bool m_redraw = false;
    int m_selectedView = kCustomViewItem;
};

// The bitmap writer plan's dialog (kind 5202). Threads as CPlanBaseDlg.
class CBitmapWriterDlg : public CPlanBaseDlg
{
public:
    CBitmapWriterDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CBitmapWriterDlg() override;

    void RefreshActivePage() override;
    CBitmapWriterGeneralPage& GeneralPage() { return *m_general; }

private:
    std::unique_ptr<CBitmapWriterGeneralPage> m_general;
};

// The general page of the font geometry plan: the text and a font button.
// The preview is the font description the text is shown in.
// Placeholder: there is no window; the preview is its description.
class CFontGeometryGeneralPage : public CPlanBasePage
{
public:
    explicit CFontGeometryGeneralPage(EvaPlan& evaluator);

    void UpdateControls(bool force) override;
    // After the dialog's refresh: the preview.
    void RefreshControls() override;
    SFontDescription GetLogFont();
    void UpdateFontPreview();

    const SFontDescription& PreviewFont() const { return m_preview; }
    int PreviewUpdates() const { return m_previewUpdates; }

private:
    SFontDescription m_preview;
    int m_previewUpdates = 0;
};

// The font geometry plan's dialog (kind 5162). Threads as CPlanBaseDlg.
class CFontGeometryDlg : public CPlanBaseDlg
{
public:
    CFontGeometryDlg(CEntityDatabase& database, CEntityKey planKey);
    ~CFontGeometryDlg() override;

    void OnInitDialog();
    void RefreshActivePage() override;
    CFontGeometryGeneralPage& GeneralPage() { return *m_general; }

private:
    std::unique_ptr<CFontGeometryGeneralPage> m_general;
};
