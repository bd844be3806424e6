/*
 * Keeps the state behind two colour option pages and moves it between the program settings and the
 * buttons. The system page reads its graphics colours on construction and its tool colours in
 * OnInitDialog, then writes both in WriteSettings. The entity page edits its own copy of the
 * colour table, so the settings see no change until WriteSettings copies it back. Its buttons are
 * derived from the selected rows and have to be recomputed with UpdateColourButtons after the
 * selection or the copy changes.
 */
#include "Dialogs/ColourOptionPages.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Core/RegistryKeys.h"
#include "Database/EntityTypeTable.h"

void SColourButton::SetColour(ColourWord colour)
{
    if (colour == value && !indeterminate)
        return;
    indeterminate = false;
    value = colour;
    ++repaints;
}

void SColourButton::SetIndeterminate()
{
    // The value keeps the last colour while no swatch is shown. That is why SetColour also tests
    // this flag: setting that same colour again must still bring the swatch back.
    indeterminate = true;
    ++repaints;
}

SDrawnColour DrawnColour(ColourWord colour)
{
    // Red sits in the lowest byte and the top byte is ignored: 0x00FF8040 gives red 64, green 128
    // and blue 255.
    return {static_cast<std::uint8_t>(colour & 0xFF),
            static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

namespace {
// Indexed by ESystemColour, as is the array filled in the constructor, so the three orders must
// change together. The strings are the value names written to the settings.
constexpr const char* kSystemColourNames[6] = {"Select",         "Overlay",   "Graphics Background",
                                               "Entity Default", "FrontFace", "BackFace"};
// The order in which apply writes them.
constexpr int kWriteOrder[6] = {CSystemColorOptionsPage::kSelect,
                                CSystemColorOptionsPage::kOverlay,
                                CSystemColorOptionsPage::kGraphicsBackground,
                                CSystemColorOptionsPage::kFrontFace,
                                CSystemColorOptionsPage::kBackFace,
                                CSystemColorOptionsPage::kEntityDefault};
}  // namespace

CSystemColorOptionsPage::CSystemColorOptionsPage()
{
    const CProgramSettings& s = CProgramSettings::Instance();
    systemColours = {
        s.GetSelectColour(),        s.GetOverlayColour(),   s.GetGraphicsBackgroundColour(),
        s.GetEntityDefaultColour(), s.GetFrontFaceColour(), s.GetBackFaceColour()};
    for (std::size_t i = 0; i < systemColours.size(); ++i)
        systemButtons[i].SetColour(systemColours[i]);
}

void CSystemColorOptionsPage::OnInitDialog()
{
    // The tool picture colours are kept as the toolpath collections' own.
    const SEntityColours& record =
        CProgramSettings::Instance().EditEntityColours()[kTypeTessToolpathCollection];
    // A record with fewer than six colours leaves the remaining buttons at 0, which draws as
    // black.
    for (std::size_t i = 0; i < toolColours.size(); ++i) {
        toolColours[i] = i < record.colours.size() ? record.colours[i] : 0;
        toolButtons[i].SetColour(toolColours[i]);
    }
    // While the record uses the defaults this stays false, and WriteSettings then leaves the
    // toolpath collection's record alone.
    toolColoursOwned = !record.useDefault;
}

bool CSystemColorOptionsPage::WriteSettings(CDataExchange& exchange)
{
    CProgramSettings& s = CProgramSettings::Instance();
    bool written = true;
    // The call stands to the left of &&, so every colour is still written after one has failed,
    // while written stays false once any write has failed.
    for (const int index : kWriteOrder)
        written =
            s.WriteInt(RegistryKeys().colourOptions, kSystemColourNames[index],
                       static_cast<std::int32_t>(systemColours[static_cast<std::size_t>(index)])) &&
            written;
    if (toolColoursOwned) {
        SEntityColours& record = s.EditEntityColours()[kTypeTessToolpathCollection];
        for (std::size_t i = 0; i < toolColours.size(); ++i)
            record.SetColour(i, toolColours[i]);
        record.useDefault = false;
    }
    return ReportSettingsWrite(exchange, written, false);
}

const std::array<std::int32_t, 49> CEntityDefaultColorOptionsPage::kListedTypes = {
    kTypeIGESCircularArc,
    kTypeIGESCompositeCurve,
    kTypeIGESConicArc,
    kTypeIGESCopiousData,
    kTypeIGESPlane,
    kTypeIGESLine,
    kTypeIGESParametricSplineCurve,
    kTypeIGESParametricSplineSurface,
    kTypeIGESRuledSurface,
    kTypeIGESSurfaceofRevolution,
    kTypeIGESTabulatedCylinder,
    kTypeIGESRationalBSplineCurve,
    kTypeIGESRationalBSplineSurface,
    kTypeIGESOffsetCurve,
    kTypeIGESOffsetSurface,
    kTypeIGESBoundary,
    kTypeIGESCurveonaParametricSurface,
    kTypeIGESBoundedSurface,
    kTypeIGESTrimmedParametricSurface,
    kTypeTessSimpleCurve,
    kTypeTessPCurve,
    kTypeTessSimpleNet,
    kTypeTessUntrimmedSurface,
    kTypeTessTrimmedSurface,
    kTypeTessStereoLithographySurface,
    kTypeTess2DStockModelSlice,
    kTypeTessRawSurface,
    kTypeTessBadTrimmedSurface,
    kTypeTriangulatedSurface,
    kTypeBadTriangulatedSurface,
    kTypeFullTriangulatedSurface,
    kTypeUntrimmedTriangulatedSurface,
    kTypeTriangulatedSurfacePCurve,
    kTypeInspectionVector,
    kTypeInspectionResult,
    kTypeDatumPoint,
    kTypeDrillingData,
    kTypeToolpathFrag,
    kTypeStockModel,
    kTypeVDACircularArc,
    kTypeVDACurve,
    kTypeVDASurface,
    kTypeVDAClosedCurveSetOnSurface,
    kTypeVDACurveOnSurface,
    kTypeVDABoundedSurface,
    kTypeTessToolpathCollection,
    kTypeMachiningPassesCollection,
    kTypeIGESFace,
    kTypeIGESLoop};

CEntityDefaultColorOptionsPage::CEntityDefaultColorOptionsPage()
    : working(CProgramSettings::Instance().EntityColours())
{
}

void CEntityDefaultColorOptionsPage::OnInitDialog()
{
    FillTypeList();
    UpdateColourButtons();
}

void CEntityDefaultColorOptionsPage::FillTypeList()
{
    rows.clear();
    const auto table = EntityTypeRows();
    for (const std::int32_t type : kListedTypes) {
        const auto found =
            std::find_if(table.begin(), table.end(),
                         [type](const SEntityTypeRow& r) { return r.number == type; });
        // A type that the table does not know still gets a row, named by its number and with image
        // -1. Row i therefore stays kListedTypes[i].
        if (found == table.end())
            rows.push_back({type, FormatInt(type), -1});
        else
            rows.push_back({type, MessageText(static_cast<int>(found->nameId)), found->imageIndex});
    }
    selection = {0};
}

// The lowest selected row supplies the base record and the others are compared with it. With
// colours {A, B} in the first record and {A, C, D} in the second, button 0 shows A, button 1
// becomes indeterminate and button 2 shows D, taken from the second record. The buttons appear
// only if none of the selected types uses the default.
void CEntityDefaultColorOptionsPage::UpdateColourButtons()
{
    SEntityColours merged;
    merged.useDefault = true;
    std::array<bool, kButtons> differs;
    differs.fill(true);
    std::size_t count = 0;
    const auto recordOf = [this](int row) -> const SEntityColours* {
        if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
            return nullptr;
        const auto found = working.find(rows[static_cast<std::size_t>(row)].type);
        return found == working.end() ? nullptr : &found->second;
    };
    if (!selection.empty()) {
        if (const SEntityColours* first = recordOf(*selection.begin())) {
            merged = *first;
            for (std::size_t p = 0; p < std::min(merged.colours.size(), kButtons); ++p)
                differs[p] = false;
        }
        useDefaultState = merged.useDefault ? 1 : 0;
        count = merged.colours.size();
        for (const int row : selection) {
            const SEntityColours* record = recordOf(row);
            if (!record) {
                // A type without a record counts as using the default, so it makes the state mixed
                // only when the base record has colours of its own.
                if (!merged.useDefault)
                    useDefaultState = 2;
                continue;
            }
            const std::size_t shared = std::min(record->colours.size(), count);
            for (std::size_t p = 0; p < std::min(shared, kButtons); ++p)
                if (record->colours[p] != merged.colours[p])
                    differs[p] = true;
            // Colours past the end of the merged record are adopted from the first record that has
            // them, and later rows are compared with those.
            for (std::size_t p = count; p < std::min(record->colours.size(), kButtons); ++p) {
                merged.SetColour(p, record->colours[p]);
                differs[p] = false;
            }
            count = std::max(count, record->colours.size());
            if (record->useDefault != merged.useDefault)
                useDefaultState = 2;
        }
        count = std::min(count, kButtons);
    }
    // With an empty selection count is 0, so all buttons are hidden whatever value useDefaultState
    // kept from the previous call.
    const std::size_t shown = useDefaultState == 0 ? count : 0;
    for (std::size_t p = 0; p < kButtons; ++p) {
        SColourButton& button = buttons[p];
        button.visible = p < shown;
        if (!button.visible)
            continue;
        if (differs[p])
            button.SetIndeterminate();
        else
            button.SetColour(merged.colours[p]);
    }
    useDefaultEnabled = !selection.empty();
}

bool CEntityDefaultColorOptionsPage::WriteSettings(CDataExchange&)
{
    // The table reaches the settings file when the settings object goes.
    auto& table = CProgramSettings::Instance().EditEntityColours();
    for (const auto& [type, record] : working) {
        SEntityColours& target = table[type];
        // Colours past the twelfth have no button and are not copied, so the target keeps the ones
        // it has there. Types missing from working keep their whole record.
        for (std::size_t i = 0; i < std::min(record.colours.size(), kButtons); ++i)
            target.SetColour(i, record.colours[i]);
        target.useDefault = record.useDefault;
    }
    return true;
}
