#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Core/ProgramSettings.h"
#include "Dialogs/OptionsPage.h"

// A colour button as data: the colour word it holds (its low three bytes
// are drawn) or no swatch while indeterminate.
struct SColourButton
{
    ColourWord value = 0xFF000000;
    bool indeterminate = false;
    bool visible = true;
    int repaints = 0;

    // Stores and repaints when the colour differs or the button was
    // indeterminate; otherwise nothing happens.
    void SetColour(ColourWord colour);
    void SetIndeterminate();
};

// The red, green and blue a colour word draws with.
struct SDrawnColour
{
    std::uint8_t red, green, blue;
};
SDrawnColour DrawnColour(ColourWord colour);

// The graphics colours and the tool picture colours.
class CSystemColorOptionsPage final : public COptionsPage
{
public:
    enum ESystemColour
    {
        kSelect,
        kOverlay,
        kGraphicsBackground,
        kEntityDefault,
        kFrontFace,
        kBackFace
    };

    CSystemColorOptionsPage();
    CString Caption() const override { return "System colors"; }
    // Takes the tool colours from the toolpath collection type's record.
    void OnInitDialog();

    std::array<ColourWord, 6> systemColours{};
    std::array<ColourWord, 6> toolColours{};
    std::array<SColourButton, 6> systemButtons;
    std::array<SColourButton, 6> toolButtons;
    bool toolColoursOwned = false;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};

// The colours entities of the listed types are drawn in.
class CEntityDefaultColorOptionsPage final : public COptionsPage
{
public:
    static constexpr std::size_t kButtons = 12;
    // The listed types, in row order.
    static const std::array<std::int32_t, 49> kListedTypes;

    struct STypeRow
    {
        std::int32_t type;
        CString name;
        std::int32_t image;
    };

    CEntityDefaultColorOptionsPage();
    CString Caption() const override { return "Entity colors"; }
    void OnInitDialog();
    void FillTypeList();
    // Merges the records of the selected types into the buttons and check
    // box 520.
    virtual void UpdateColourButtons();

    std::array<SColourButton, kButtons> buttons;
    std::vector<STypeRow> rows;
    std::set<int> selection;  // row indices
    std::map<std::int32_t, SEntityColours> working;
    int useDefaultState = 0;  // 0 clear, 1 set, 2 mixed
    bool useDefaultEnabled = false;

protected:
    bool WriteSettings(CDataExchange& exchange) override;
};
