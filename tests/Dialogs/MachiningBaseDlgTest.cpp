/*
 * Checks which catalogue links a machining dialog drops when a parameter that a catalogue had
 * written gets a value. Each case runs on a new dialog and sets the same parameter twice, before
 * and after SetWatchedParameterValue, then looks in TypedTexts for the link parameters.
 */
#include <gtest/gtest.h>

#include "Database/EntityDatabase.h"
#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/MachiningBaseDlg.h"

namespace {
constexpr std::int32_t kParamDatabaseForTool = 7158;
constexpr std::int32_t kParamDatabaseIDForTool = 7159;
constexpr std::int32_t kParamToolLibraryCatalogue = 7262;
constexpr std::int32_t kParamDatabasesForHolder = 7203;
}  // namespace

TEST(CMachiningBaseDlg, NewValueOfAWatchedParameterUntiesItsCatalogueLinks)
{
    // Comes before GetDefaultPlan, which is asked for this plan type below.
    RegisterBuilderTestPlan();
    CEntityDatabase database;
    struct Case
    {
        std::int32_t id;
        const char* text;
        // Links expected to be untied: a corner radius drops tool and cutter, a holder name drops
        // tool and holder, a tool name the tool alone.
        bool tool, cutter, holder;
    };
    const Case cases[] = {
        {kParamToolName, "\"T2\"", true, false, false},
        {kParamToolCornerRadius, "1", true, true, false},
        {kParamToolHolderName, "\"H2\"", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CMachiningBaseDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan),
                                 kMachiningDlgPasses, kToolKindMillingCutter);
        // Not written by a catalogue: nothing is untied.
        dialog.SetParameterValue(c.id, c.text);
        EXPECT_TRUE(dialog.TypedTexts().count(kParamDatabaseForTool) == 0);

        // The text is the same as before, so it is the watch, not a changed text, that makes the
        // next call untie the links.
        ASSERT_TRUE(dialog.SetWatchedParameterValue(c.id, c.text));
        dialog.SetParameterValue(c.id, c.text);
        EXPECT_EQ(dialog.TypedTexts().count(kParamDatabaseForTool) == 1, c.tool);
        EXPECT_EQ(dialog.TypedTexts().count(kParamToolLibraryCatalogue) == 1, c.cutter);
        EXPECT_EQ(dialog.TypedTexts().count(kParamDatabasesForHolder) == 1, c.holder);
        if (c.tool) {
            EXPECT_EQ(dialog.FindParameterText(kParamDatabaseForTool), "\"\"");
            // The database and the ID within it are reset together.
            EXPECT_EQ(dialog.FindParameterText(kParamDatabaseIDForTool), "-1");
        }
        if (c.holder) {
            EXPECT_EQ(dialog.FindParameterText(kParamDatabasesForHolder), "[s: ]");
        }
    }
}
