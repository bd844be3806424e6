#include <gtest/gtest.h>

#include "Dialogs/DialogTestPlans.h"
#include "Dialogs/KLVFileDialog.h"
#include "Dialogs/PlanFileDlg.h"
#include "Support/LogCapture.h"
#include "plans/Framework/EvaPlan.h"

namespace {
// Keeps the request for later checks and replaces the path list with the one answer. The 1 it
// returns is also what DoModal is expected to return.
class CAnsweringChooser : public IFileChooser
{
public:
    int Choose(const SFileChooserRequest& request, std::vector<CString>& paths) override
    {
        seen = request;
        paths = {answer};
        return 1;
    }
    CString answer;
    SFileChooserRequest seen;
};
}  // namespace

TEST(CPlanFileDlg, ChosenPathBecomesTheQuotedFileName)
{
    RegisterBuilderTestPlan();
    CEntityDatabase database;
    CAnsweringChooser chooser;
    chooser.answer = "C:\\parts\\die \"A\".hba";
    // The chooser is shared by all dialogs and this one is a local object, so the previous one is
    // kept and put back before the test ends.
    IFileChooser* previous = SetFileChooser(&chooser);

    CPlanFileDlg dialog(database, database.GetDefaultPlan(kTypeBuilderTestPlan), 0, false);
    dialog.InitParameterValue(kParamFileName, "\"/old/name.hba\"");
    dialog.FileTypes().push_back(8);
    dialog.SetInitialFilterCode(17);
    const int answer = dialog.DoModal();
    SetFileChooser(previous);

    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(chooser.seen.open);
    // The stored name has quotes around it; the chooser must get it without them.
    EXPECT_EQ(chooser.seen.initialFileName, "/old/name.hba");
    EXPECT_EQ(chooser.seen.filters,
              (std::vector<SFileFilter>{{"Entity Archives (*.hba;*.tpa)", "*.hba;*.tpa"},
                                        {"VRML (*.wrl)", "*.wrl"}}));
    EXPECT_EQ(chooser.seen.filterIndex, 2u);
    // As a macro string each backslash is doubled and each inner quote gets a backslash.
    // Evaluating the parameter, as the next line does, must undo this and give the chosen path.
    EXPECT_EQ(dialog.FindParameterText(kParamFileName), "\"C:\\\\parts\\\\die \\\"A\\\".hba\"");
    EXPECT_EQ(dialog.GetEvaluator().GetStringParameter(kParamFileName), chooser.answer);
}

TEST(CPlanFileDlg, CancelledChoiceKeepsTheFileNameAndIsLogged)
{
    RegisterBuilderTestPlan();
    SCapturedLogDatabase captured;
    CPlanFileDlg dialog(captured.database, captured.database.GetDefaultPlan(kTypeBuilderTestPlan),
                        1, true);
    dialog.InitParameterValue(kParamFileName, "\"part.igs\"");
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(dialog.FindParameterText(kParamFileName), "\"part.igs\"");
    // The test kind has no strategy or label texts, which the plan's program
    // reports too; the cancelled choice is the one warning.
    std::vector<std::string> warnings;
    for (const CCollectingLogWindow::SLine& line : captured.window.Lines())
        if (line.level == kLogWarning)
            warnings.push_back(line.text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "warning: No file was chosen; the file name stays \"part.igs\".\n");
}
