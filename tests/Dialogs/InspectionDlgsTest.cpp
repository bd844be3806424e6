/*
 * Drives the three inspection dialogs and checks what they read from a plan and write back to it.
 * Each test takes a plan from the database of an SInspectionFixture, opens a dialog on it, acts on
 * the dialog or its pages and reads the result, mostly as parameter text. Page edits reach the
 * parameters through CommitPages or the colour page's OnApply. The browsing tests install a file
 * chooser with a fixed answer, so that both the request and the stored path can be checked.
 */
#include "Dialogs/InspectionDlgs.h"

#include <gtest/gtest.h>

#include <set>

#include "Dialogs/PlanParameterCtrl.h"
#include "Macro/MacroFileLookup.h"
#include "plans/DataExchange/InspectionFixture.h"

namespace {
// Answers every request with one path and keeps the request.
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

TEST(CInspectionVectorsDlg, ChoosingATableProbeGivesItsLengthAndHolder)
{
    // Declared ahead of the dialog so that the table outlives it. Its state is asserted first,
    // because a table that failed to load would make the later checks fail for reasons outside the
    // dialog.
    const CScopedProbeTable probes(kProbeP1);
    ASSERT_EQ(probes.Table().State(), CInspectionProbeTable::kStateReady)
        << probes.Table().Message();
    SInspectionFixture job;
    CInspectionVectorsDlg dialog(job.database, job.VectorsPlan({}));
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.ProbeNames(), std::vector<CString>{"P1"});
    CPlanParameterComboBoxCtrl* combo = dialog.ProbeCombo();
    ASSERT_NE(combo, nullptr);
    // The plan's "TS632" is none of the table's.
    EXPECT_EQ(combo->GetSelection(), -1);
    ASSERT_TRUE(dialog.GeneralPage().SelectItem(InspectionVectorsParam::ProbeName, 0));
    dialog.CommitPages();
    EXPECT_EQ(dialog.FindParameterText(InspectionVectorsParam::ProbeName), "\"P1\"");
    EvaPlan& evaluator = dialog.GetEvaluator();
    // Drops values the evaluator may have cached before the probe was chosen, so that the length,
    // diameter and holder below are worked out from the name P1.
    evaluator.ClearParameterCache();
    EXPECT_EQ(evaluator.GetRealParameter(InspectionVectorsParam::ProbeLength), 50.0);
    EXPECT_EQ(evaluator.GetRealParameter(InspectionVectorsParam::ProbeDiameter), 6.0);
    RealList holder(false);
    ASSERT_TRUE(evaluator.GetRealListParameter(InspectionVectorsParam::ProbeHolder, holder));
    EXPECT_EQ(holder.Elements(), (std::vector<double>{10, 0, 12, 30}));
}

TEST(CInspectionVectorsDlg, ABrokenTableLeavesTheComboEmptyAndSaysWhy)
{
    const CScopedProbeTable probes("[parameter]\n");
    SInspectionFixture job;
    const CEntityKey plan = job.VectorsPlan({});
    // The dialog is built twice on one plan, since the error has to be logged at each start and
    // not just the first time. The combo must exist both times, only without items.
    for (int start = 0; start < 2; ++start) {
        CInspectionVectorsDlg dialog(job.database, plan);
        dialog.OnInitDialog();
        EXPECT_TRUE(dialog.ProbeNames().empty());
        ASSERT_NE(dialog.ProbeCombo(), nullptr);
        EXPECT_TRUE(dialog.ProbeCombo()->Items().empty());
    }
    std::size_t logged = 0;
    for (const std::string& line : job.ErrorLines())
        logged += line == "error: Inspection ini file has incorrect header line. Line number 1: "
                          "[parameter]\n";
    EXPECT_GE(logged, 2u);
}

TEST(CInspectionCNCFileDlg, ListsEveryVectorAndCountsTheValidOnes)
{
    SInspectionFixture job;
    // The first point is the end of the move and the second gives the side it starts from. This
    // vector is sound in itself, so only the flag makes it invalid.
    STestVector excluded{{0, 0, 0}, {0, 0, 1}, "X"};
    excluded.excluded = true;
    const CEntityKey vectors = job.VectorsPlan({{{10, 20, 5}, {10, 20, 15}, "Bore1"},
                                                {{1, 1, 1}, {1, 1, 1}, "Still"},
                                                excluded,
                                                {{0, 0, 5}, {0, 0, 0}, "Down"},
                                                {{0, 0, 0}, {3, 0, 0}, "Level"}});
    CInspectionCNCFileDlg dialog(job.database, job.CNCFilePlan(vectors, job.folder / "p.tab"));
    dialog.OnInitDialog();
    const CKLVListCtrl& list = dialog.VectorList();
    EXPECT_EQ(list.Headers(), (std::vector<CString>{"Name", "MP", "StartX", "StartY", "StartZ",
                                                    "EndX", "EndY", "EndZ", "Task"}));
    ASSERT_EQ(list.Rows().size(), 5u);
    // The start lies 9 from the end, towards the second point: Bore1 starts at z 5 + 9 = 14, Down
    // at 5 - 9 = -4. Still has two equal points and so no direction, which leaves its start on its
    // end. Invalid rows show **** and the excluded one XXXX, yet they keep their place in the
    // numbering, so Level is MP5 and not MP2.
    const std::vector<std::vector<CString>> expected = {
        {"MP", "MP1", "10", "20", "14", "10", "20", "5", "Bore1"},
        {"MP", "****", "1", "1", "1", "1", "1", "1", "Still"},
        {"MP", "XXXX", "0", "0", "9", "0", "0", "0", "X"},
        {"MP", "****", "0", "0", "-4", "0", "0", "5", "Down"},
        {"MP", "MP5", "9", "0", "0", "0", "0", "0", "Level"},
    };
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        std::vector<CString> cells;
        for (int column = 0; column < 9; ++column)
            cells.push_back(list.Cell(row, column));
        EXPECT_EQ(cells, expected[static_cast<std::size_t>(row)]);
        EXPECT_EQ(list.FindRow(row), row);
    }
    EXPECT_EQ(dialog.FindParameterText(InspectionCNCParam::ValidPoints), "2");
    EXPECT_EQ(dialog.FindParameterText(InspectionCNCParam::InvalidPoints), "3");
    EXPECT_EQ(dialog.GeneralPage().ShownText(InspectionCNCParam::ValidPoints), "2");
}

TEST(CInspectionCNCFileDlg, BrowsingSavesUnderTheInspectionFileType)
{
    SInspectionFixture job;
    CInspectionCNCFileDlg dialog(job.database,
                                 job.CNCFilePlan(job.VectorsPlan({}), job.folder / "p.tab"));
    CAnsweringChooser chooser;
    chooser.answer = job.folder / "chosen \"one\".tab";
    IFileChooser* previous = SetFileChooser(&chooser);
    const int answer = dialog.BrowseFileName();
    // Put back before the checks, since the installed pointer refers to a local object that dies
    // with this test.
    SetFileChooser(previous);
    EXPECT_EQ(answer, 1);
    EXPECT_FALSE(chooser.seen.open);
    EXPECT_EQ(chooser.seen.initialFileName, job.folder / "p.tab");
    EXPECT_EQ(chooser.seen.filters,
              (std::vector<SFileFilter>{{"Heidenhain inspection files (*.tab)", "*.tab"}}));
    EXPECT_EQ(chooser.seen.defaultExtension, "tab");
    EXPECT_EQ(InspectionFilterText("Heidenhain inspection files", "tab"),
              "\nHeidenhain inspection files (*.tab)\n*.tab");
    EXPECT_EQ(dialog.FindParameterText(InspectionCNCParam::FileName),
              QuoteMacroString(chooser.answer));
}

TEST(CInspectionResultsDlg, TheColourPageShowsAndWritesBackTheTwelveComponents)
{
    SInspectionFixture job;
    CInspectionResultsDlg dialog(job.database, job.ResultsPlan(kNoEntity));
    CInspectionResultsColorPage& page = dialog.ColourPage();
    // A colour packs red in the lowest byte, then green, then blue, under a top byte of FF.
    // 0xFF19AF19 is thus 0x19, 0xAF, 0x19, or 25, 175, 25, the first three texts below.
    EXPECT_EQ(page.Colour(0), 0xFF19AF19u);
    EXPECT_EQ(page.Colour(1), 0xFF0000FFu);
    EXPECT_EQ(page.Colour(2), 0xFF000000u);
    EXPECT_EQ(page.Colour(3), 0xFFFF0000u);
    EXPECT_EQ(page.GetCaption(), "Colors");
    ASSERT_TRUE(page.OnApply(dialog));
    const char* const unchanged[] = {"25", "175", "25", "255", "0", "0",
                                     "0",  "0",   "0",  "0",   "0", "255"};
    for (std::int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(dialog.FindParameterText(kParamInspectionFirstColour + i), unchanged[i]) << i;
    // Control 7578 sets the triple 7572 to 7574. The low byte of 0x00102030 is 0x30 = 48 and
    // becomes red, followed by 0x20 = 32 and 0x10 = 16.
    ASSERT_TRUE(page.PickColour(7578, 0x00102030));
    ASSERT_TRUE(page.OnApply(dialog));
    EXPECT_EQ(dialog.FindParameterText(7572), "48");
    EXPECT_EQ(dialog.FindParameterText(7573), "32");
    EXPECT_EQ(dialog.FindParameterText(7574), "16");
    EXPECT_FALSE(page.PickColour(7579, 0));
}

TEST(CInspectionResultsDlg, TheDisplayTypeRadiosBindConesAndDisks)
{
    SInspectionFixture job;
    CInspectionResultsDlg dialog(job.database, job.ResultsPlan(kNoEntity));
    std::vector<std::int32_t> values;
    std::set<std::int32_t> bound;
    for (const SControlBinding& binding : dialog.GeneralPage().Bindings()) {
        bound.insert(binding.parameterId);
        // Each radio button has a binding of its own, with the same parameter and a different
        // value. The list therefore gets two entries, while the set counts the parameter once
        // among its 17.
        if (binding.parameterId == kParamInspectionDisplayType)
            values.push_back(binding.value);
    }
    EXPECT_EQ(values, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(bound.size(), 17u);
    EXPECT_TRUE(bound.count(kParamInspectionResultsFileName));
}

TEST(CInspectionResultsDlg, BrowsingOpensWithTheFilterOfTheProbingProgram)
{
    SInspectionFixture job;
    const CEntityKey cnc = job.CNCFilePlan(job.VectorsPlan({}), job.folder / "p.tab");
    // The results dialog builds its filter from these texts, which are macro strings with their
    // own quotes. The start name comes from the same plan and stays p.tab although the filter is
    // now *.pt.
    job.SetText(cnc, InspectionCNCParam::FileType, "\"Probe tables\"");
    job.SetText(cnc, InspectionCNCParam::FileExtension, "\"pt\"");
    CInspectionResultsDlg dialog(job.database, job.ResultsPlan(cnc));
    CAnsweringChooser chooser;
    chooser.answer = job.folder / "measured.pt";
    IFileChooser* previous = SetFileChooser(&chooser);
    EXPECT_EQ(dialog.BrowseFileName(), 1);
    SetFileChooser(previous);
    EXPECT_TRUE(chooser.seen.open);
    EXPECT_EQ(chooser.seen.initialFileName, job.folder / "p.tab");
    EXPECT_EQ(chooser.seen.filters, (std::vector<SFileFilter>{{"Probe tables (*.pt)", "*.pt"}}));
    EXPECT_EQ(dialog.FindParameterText(kParamInspectionResultsFileName),
              QuoteMacroString(chooser.answer));
}
