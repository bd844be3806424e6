/*
 * Provides the general pages of the bitmap writer and font geometry dialogs, with the templates
 * they are built from. Each dialog owns one page and registers it in its constructor. The base
 * classes handle the controls bound to parameters; the code here then works out the rest: button
 * colour, selected standard view and font preview. That order matters, because the view selection
 * compares the text of a bound control.
 */
#include "Dialogs/PictureDlgs.h"

#include <array>
#include <numbers>

#include "Core/DecimalSettings.h"
#include "Core/NumberText.h"
#include "Core/Quaternion.h"
#include "Core/RotationAngles.h"
#include "Dialogs/PageControls.h"
#include "plans/DataExchange/BitmapWriterPlan.h"
#include "plans/Framework/EvaPlan.h"

using namespace PageControls;

namespace {
using namespace BitmapWriterParam;

// The index is the view number passed to StandardViewQuaternion(), so the order must not change on
// its own; Custom has to stay at 10, the value of kCustomViewItem.
constexpr const char* kStandardViews[] = {"Side",       "Down X",    "End",        "Down Y",
                                          "Top",        "Bottom",    "Front Left", "Front Right",
                                          "Back Right", "Back Left", "Custom"};
constexpr const char* kRenderingStyles[] = {"Bounding box",  "Flat shaded",
                                            "Smooth shaded", "Shaded with Edge",
                                            "Wireframe",     "Wireframe with HLR"};

// The background button and the standard-views list carry control ids instead of parameter ids;
// the page works out their state itself.
constexpr SPageControl kBitmapWriter[] = {
    Label("&Filename:"),
    Edit(FileName),
    Label("Bitmap &size:"),
    Edit(BitmapWidth),
    Label("x"),
    Edit(BitmapHeight),
    Label("Bac&kground:"),
    Button(kControlBitmapBackground),
    Label("Standard vie&ws:"),
    {EPageControl::DropDownList, "", kControlBitmapStandardViews, false, false, kStandardViews},
    Label("&View (A,B,C):"),
    Edit(ViewToolAxis),
    Label("&Rendering style:"),
    List(DrawType, kRenderingStyles),
    Check(DrawAxes, "&Display axes"),
};

constexpr SPageControl kFontGeometry[] = {
    Edit(FontGeometryParam::Text),
    Button(kControlFontButton),
};

const SPageTemplate kTemplates[] = {
    {kTemplateBitmapWriterGeneral, "General", kBitmapWriter},
    {kTemplateFontGeometryGeneral, "General", kFontGeometry},
};

// Turns radians into degrees, so pi / 2 becomes 90. The result is compared with a control's text,
// so its format has to match that text character for character.
CString Degrees(double radians, int decimals)
{
    return FormatReal(radians * 360.0 / (2 * std::numbers::pi), decimals, false, ".", true, false);
}
}  // namespace

std::span<const SPageTemplate> PicturePageTemplates()
{
    return kTemplates;
}

CBitmapWriterGeneralPage::CBitmapWriterGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateBitmapWriterGeneral, 0)
{
}

void CBitmapWriterGeneralPage::UpdateControls(bool force)
{
    // The bound controls go first, because the view selection below reads the text of one of them.
    CPlanBasePage::UpdateControls(force);
    UpdateBackgroundButton();
    UpdateStandardViewSelection();
}

// The dialog's refresh has refreshed the bound controls already.
void CBitmapWriterGeneralPage::RefreshControls()
{
    UpdateBackgroundButton();
    UpdateStandardViewSelection();
}

void CBitmapWriterGeneralPage::UpdateBackgroundButton()
{
    EvaPlan& evaluator = GetEvaluator();
    // Keeps the low eight bits, so 256 counts as 0 and -1 as 255, and no channel can spill into
    // its neighbour.
    const auto byte = [&](std::int32_t id) {
        return static_cast<std::uint32_t>(evaluator.GetIntParameter(id)) & 0xFFu;
    };
    // Red 255, green 128 and blue 0 give 0x010080FF. The top byte is 1, so the result never equals
    // the 0xFF000000 of a new page and the first call always stores a colour.
    const std::uint32_t colour = 0x01000000u + byte(BackgroundBlue) * 65536 +
                                 byte(BackgroundGreen) * 256 + byte(BackgroundRed);
    if (colour != m_buttonColour || m_redraw) {
        m_buttonColour = colour;
        m_redraw = false;
    }
}

void CBitmapWriterGeneralPage::UpdateStandardViewSelection()
{
    CString text;
    if (const CPlanBaseDlg* dialog = GetPlanDialog())
        text = dialog->FindParameterText(ViewToolAxis);
    // Custom is the answer unless a view matches, which covers a page without a dialog and an
    // empty text.
    m_selectedView = kCustomViewItem;
    if (text.empty())
        return;
    // Read once so that the angles compared in this pass all use the same number of places, even
    // if the setting changes meanwhile.
    const int decimals = DecimalPlaces.load();
    for (int view = 0; view < kStandardViewCount; ++view) {
        const SAngleTriple angles = QuaternionToEulerAngles(StandardViewQuaternion(view), 0);
        const CString standard = "[r: " + Degrees(angles.a, decimals) + ", " +
                                 Degrees(angles.b, decimals) + ", " + Degrees(angles.c, decimals) +
                                 "]";
        // Matching is by displayed text and not by the rotation itself, so a difference too small
        // to show still counts as the standard view. The first match wins.
        if (standard == text) {
            m_selectedView = view;
            return;
        }
    }
}

CBitmapWriterDlg::CBitmapWriterDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CBitmapWriterGeneralPage>(GetEvaluator()))
{
    AddShownPage(*m_general);
}

CBitmapWriterDlg::~CBitmapWriterDlg() = default;

void CBitmapWriterDlg::RefreshActivePage()
{
    CPlanBaseDlg::RefreshActivePage();
    m_general->RefreshControls();
}

CFontGeometryGeneralPage::CFontGeometryGeneralPage(EvaPlan& evaluator)
    : CPlanBasePage(evaluator, kTemplateFontGeometryGeneral, 0)
{
}

void CFontGeometryGeneralPage::UpdateControls(bool force)
{
    CPlanBasePage::UpdateControls(force);
    UpdateFontPreview();
}

void CFontGeometryGeneralPage::RefreshControls()
{
    UpdateFontPreview();
}

SFontDescription CFontGeometryGeneralPage::GetLogFont()
{
    return ReadFontDescription(GetEvaluator());
}

void CFontGeometryGeneralPage::UpdateFontPreview()
{
    // Reads the font again on each call, and the counter rises even when the font is the same, so
    // it counts updates and not changes.
    m_preview = GetLogFont();
    ++m_previewUpdates;
}

CFontGeometryDlg::CFontGeometryDlg(CEntityDatabase& database, CEntityKey planKey)
    : CPlanBaseDlg(database, planKey),
      m_general(std::make_unique<CFontGeometryGeneralPage>(GetEvaluator()))
{
    AddShownPage(*m_general);
}

CFontGeometryDlg::~CFontGeometryDlg() = default;

void CFontGeometryDlg::OnInitDialog()
{
    PreparePages();
    m_general->UpdateFontPreview();
}

void CFontGeometryDlg::RefreshActivePage()
{
    // The page's RefreshControls() updates only the preview, so refreshing the bound text edit is
    // left to this call.
    CPlanBaseDlg::RefreshActivePage();
    m_general->RefreshControls();
}
