/*
 * Tests the two colour option pages against the process-wide CProgramSettings. The pages are used
 * as plain objects: OnInitDialog loads them, the tests then change their public fields as a user
 * would through the controls, and OnApply writes the result back. Because the settings are shared,
 * the tests work inside a CSettingsSandbox, and those that apply a page also restore the entity
 * colour table through SColourTableScope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/ProgramSettings.h"
#include "Core/RegistryKeys.h"
#include "Dialogs/ColourOptionPages.h"
#include "Support/ScratchFolder.h"

namespace {
// The settings' colour table as it was, put back after the test.
struct SColourTableScope
{
    // Copies the whole table by value; the destructor assigns it back even when a fatal assertion
    // leaves the test early.
    SColourTableScope() : saved(CProgramSettings::Instance().EditEntityColours()) {}
    ~SColourTableScope() { CProgramSettings::Instance().EditEntityColours() = saved; }
    std::map<std::int32_t, SEntityColours> saved;
};

// Finds the list row of an entity type, since the selection holds row indices and not types. Gives
// -1 when the type isn't listed.
int RowOf(const CEntityDefaultColorOptionsPage& page, std::int32_t type)
{
    for (std::size_t i = 0; i < page.rows.size(); ++i)
        if (page.rows[i].type == type)
            return static_cast<int>(i);
    return -1;
}
}  // namespace

TEST(SystemColorOptionsPage, DefaultsAndTheirDrawnColours)
{
    CSettingsSandbox sandbox;
    CSystemColorOptionsPage page;
    EXPECT_EQ(page.systemColours,
              (std::array<ColourWord, 6>{CProgramSettings::kSystemHighlight,
                                         CProgramSettings::kSystemWindowText, 0xFFBE9673,
                                         0xFFE68034, 0xFFFF0000, 0xFF0000FF}));
    EXPECT_EQ(page.systemButtons[CSystemColorOptionsPage::kGraphicsBackground].value, 0xFFBE9673u);
    // The lowest byte is red and the third is blue: 0xFFBE9673 splits into FF, BE, 96, 73, so red
    // is 0x73 and blue 0xBE. The top byte plays no part in the three values checked.
    const SDrawnColour drawn = DrawnColour(0xFFBE9673);
    EXPECT_EQ(drawn.red, 0x73);
    EXPECT_EQ(drawn.green, 0x96);
    EXPECT_EQ(drawn.blue, 0xBE);
}

TEST(SystemColorOptionsPage, ToolColoursAreWrittenOnlyWhenOwned)
{
    CSettingsSandbox sandbox;
    SColourTableScope scope;
    // Runs once with the record on default colours and once with its own. The edited tool colours
    // may reach the record in the second pass only, while the system colour must be stored in
    // both.
    for (const bool useDefault : {true, false}) {
        SCOPED_TRACE(useDefault);
        // A reference into the shared table, so the lines below change the settings directly;
        // indexing creates the record if type 5104 has none.
        SEntityColours& record = CProgramSettings::Instance().EditEntityColours()[5104];
        record.useDefault = useDefault;
        record.colours = {1, 2, 3, 4, 5, 6};
        CSystemColorOptionsPage page;
        page.OnInitDialog();
        // The third colour of the record is 3, and the button shows it even in the pass where the
        // record is on defaults.
        EXPECT_EQ(page.toolButtons[2].value, 3u);
        page.toolColours = {11, 12, 13, 14, 15, 16};
        page.systemColours[CSystemColorOptionsPage::kFrontFace] = 0xFF00FF00;
        CDataExchange controls;
        ASSERT_TRUE(page.OnApply(controls));
        // Looked up anew, so the check reads what the table holds after OnApply.
        const SEntityColours& after = CProgramSettings::Instance().EditEntityColours()[5104];
        const std::vector<ColourWord> expected =
            useDefault ? std::vector<ColourWord>{1, 2, 3, 4, 5, 6}
                       : std::vector<ColourWord>{11, 12, 13, 14, 15, 16};
        EXPECT_EQ(after.colours, expected);
        EXPECT_EQ(after.useDefault, useDefault);
        EXPECT_EQ(CProgramSettings::Instance().GetFrontFaceColour(), 0xFF00FF00u);
    }
}

TEST(EntityDefaultColorOptionsPage, UpdateColourButtonsMergesTheSelection)
{
    CSettingsSandbox sandbox;
    struct Case
    {
        const char* what;
        std::vector<SEntityColours> records;  // one per selected row; absent when empty name
        // Runs parallel to records. Where it is false the row is selected but its record is not
        // entered, so the type has no entry in the working copy.
        std::vector<bool> present;
        // Number of visible buttons; the loops below treat them as the leading ones, positions 0
        // to shown - 1.
        int shown;
        std::vector<int> indeterminate;  // positions
        std::vector<std::pair<int, ColourWord>> colours;
        int state;  // -1: the earlier state stays
        bool enabled;
    };
    // The merge shows as many buttons as the longest selected record has colours. A position where
    // the records disagree is indeterminate, and one that a shorter record lacks takes its colour
    // from the longer: {1, 2, 3} next to {1, 2, 3, 40, 50} gives five buttons with 40 at position
    // 3. Mixing own colours with defaults, or with a type that has no record, hides the buttons
    // and gives state 2.
    const Case cases[] = {
        {"colour 0 agrees, colour 1 differs",
         {{false, {10, 20}}, {false, {10, 21}}},
         {true, true},
         2,
         {1},
         {{0, 10}},
         0,
         true},
        {"default mixed with own colours",
         {{true, {}}, {false, {10}}},
         {true, true},
         0,
         {},
         {},
         2,
         true},
        {"three next to five",
         {{false, {1, 2, 3}}, {false, {1, 2, 3, 40, 50}}},
         {true, true},
         5,
         {},
         {{0, 1}, {2, 3}, {3, 40}, {4, 50}},
         0,
         true},
        {"own colours next to a type without a record",
         {{false, {7}}, {}},
         {true, false},
         0,
         {},
         {},
         2,
         true},
        {"empty selection", {}, {}, 0, {}, {}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEntityDefaultColorOptionsPage page;
        page.working.clear();
        page.OnInitDialog();
        // OnInitDialog selects row 0, which would otherwise be merged with the rows of the case.
        page.selection.clear();
        // The types given to the first and second record of a case.
        const std::int32_t types[2] = {110, 5104};
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            if (c.present[i])
                page.working[types[i]] = c.records[i];
            page.selection.insert(RowOf(page, types[i]));
        }
        page.UpdateColourButtons();
        int shown = 0;
        for (const SColourButton& button : page.buttons)
            shown += button.visible ? 1 : 0;
        EXPECT_EQ(shown, c.shown);
        // Hidden buttons are left out, as their other fields say nothing to the user.
        for (int p = 0; p < c.shown; ++p) {
            const bool expected = std::find(c.indeterminate.begin(), c.indeterminate.end(), p) !=
                                  c.indeterminate.end();
            EXPECT_EQ(page.buttons[static_cast<std::size_t>(p)].indeterminate, expected) << p;
        }
        for (const auto& [p, colour] : c.colours)
            EXPECT_EQ(page.buttons[static_cast<std::size_t>(p)].value, colour) << p;
        if (c.state >= 0) {
            EXPECT_EQ(page.useDefaultState, c.state);
        }
        EXPECT_EQ(page.useDefaultEnabled, c.enabled);
    }
}

TEST(EntityDefaultColorOptionsPage, ListsTheTypesAndAppliesTheWorkingCopy)
{
    CSettingsSandbox sandbox;
    // Built after the sandbox and so destroyed before it: the table is put back while the sandbox
    // still exists.
    SColourTableScope scope;
    CEntityDefaultColorOptionsPage page;
    page.OnInitDialog();
    ASSERT_EQ(page.rows.size(), 49u);
    EXPECT_EQ(page.rows.front().type, 100);
    EXPECT_EQ(page.rows.front().name, "IGES Circular Arc");
    EXPECT_EQ(page.rows.back().type, 508);
    EXPECT_EQ(page.selection, std::set<int>{0});
    // Fourteen colours, 5 to 18, two more than the settings are to keep for this type.
    page.working[110] = {false, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}};
    CDataExchange controls;
    ASSERT_TRUE(page.OnApply(controls));
    const SEntityColours& stored = CProgramSettings::Instance().EditEntityColours()[110];
    EXPECT_FALSE(stored.useDefault);
    // Applying cuts the list to its first twelve colours, so index 11 holds 5 + 11 = 16 and the
    // values 17 and 18 are dropped.
    ASSERT_EQ(stored.colours.size(), 12u);
    EXPECT_EQ(stored.colours[11], 16u);
}
