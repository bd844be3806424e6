#include "Dialogs/DatabaseLoaderDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Dialogs/KLVFileDialog.h"
#include "Dialogs/PlanPages.h"
#include "plans/DataExchange/DatabaseCloserPlan.h"
#include "plans/DataExchange/DatabaseLoaderPlan.h"
#include "plans/DataExchange/FileKinds.h"
#include "plans/Framework/EvaPlan.h"

namespace {
// Answers OK with the path, the check box ticked as told.
class CTickingChooser : public IFileChooser
{
public:
    // Installs itself and keeps the chooser it displaced, which the destructor puts back; nested
    // choosers therefore have to be destroyed in reverse order. The members tick and seen are
    // declared ahead of m_previous, so they are ready before the chooser is installed.
    CTickingChooser() : m_previous(SetFileChooser(this)) {}
    ~CTickingChooser() override { SetFileChooser(m_previous); }

    int Choose(const SFileChooserRequest& request, std::vector<CString>& paths) override
    {
        seen = request;
        paths = {"/parts/die.igs"};
        return 1;
    }
    int ChooseWithCheckBox(const SFileChooserRequest& request, std::vector<CString>& paths,
                           bool& checked) override
    {
        // The tick is the user's answer, while the box's initial state arrives in the request and
        // stays readable in seen.
        checked = tick;
        return Choose(request, paths);
    }

    bool tick = true;
    SFileChooserRequest seen;

private:
    IFileChooser* m_previous;
};
}  // namespace

// The list: all types, the documents, then the outside kernels' kinds in the
// loader's order, and all files last; the box sets "UseMarlstoneReader".
TEST(CDatabaseLoaderDlg, OffersEveryInputKindAndItsCheckBoxSetsTheMarlstoneReader)
{
    CEntityDatabase database;
    CTickingChooser chooser;
    CDatabaseLoaderDlg dialog(database, database.GetDefaultPlan(kTypeDatabaseLoaderPlan));
    EXPECT_EQ(dialog.FileTypes(), (std::vector<std::uint32_t>{1, 11, 12, 13, 14, 19, 17, 18}));
    ASSERT_EQ(dialog.DoModal(), 1);

    std::vector<std::string> descriptions;
    for (const SFileFilter& filter : chooser.seen.filters)
        descriptions.push_back(filter.description);
    // One entry for all types, ten kinds, seven kinds of the outside kernels and one for all files
    // make 19. The slices below rely on this count: indices 1 to 10, then 11 to 17.
    ASSERT_EQ(descriptions.size(), 19u);
    EXPECT_EQ(descriptions.front().rfind("All Types (", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(descriptions.begin() + 1, descriptions.begin() + 11),
              (std::vector<std::string>{
                  "Entity Archives (*.hba;*.tpa)", "IGES Files (*.igs;*.ige;*.iges)",
                  "VDA Files (*.vda)", "Kavrel Databases (*.dtb;*.hdb)", "STL Files (*.stl)",
                  "RAW Files (*.raw)", "TTR Files (*.ttr)", "TRI Files (*.tri)",
                  "Machining Triangles (*.hmt)", "CLD Files (*.cld)"}));
    EXPECT_EQ(std::vector<std::string>(descriptions.begin() + 11, descriptions.end() - 1),
              (std::vector<std::string>{"Catia Files (*.exp;*.model;*.mod;*.dlv;*.cat)",
                                        "Catia v5 Files (*.CATPart;*.CATProduct)",
                                        "Parasolid Files (*.x_t;*.x_b;*.p_t;*.p_b)",
                                        "SolidWorks Files (*.sldprt;*.sldasm;*.slddrw)",
                                        "STEP Files (*.stp;*.step)", "Marlstone Files (*.g.*)",
                                        "Veldra Files (*.prt.*;*.asm.*;*.xpr;*.xas)"}));
    // Index 17 is the last entry before all files. Its description shows short forms such as
    // *.prt.*, but the patterns spell out numbered endings, from *.1 up to *.450.
    const SFileFilter& veldra = chooser.seen.filters[17];
    EXPECT_EQ(veldra.patterns.rfind("*.prt;*.asm;*.xpr;*.xas;*.1;", 0), 0u);
    EXPECT_TRUE(veldra.patterns.ends_with(";*.450;"));
    EXPECT_EQ(chooser.seen.checkBoxCaption, "Use Marlstone Reader");
    // The box was offered unticked, so the true value read next can only come from the chooser's
    // answer.
    EXPECT_FALSE(chooser.seen.checkBoxChecked);
    EXPECT_TRUE(dialog.GetEvaluator().GetBoolParameter(kParamUseMarlstoneReader));
    EXPECT_EQ(dialog.GetEvaluator().GetStringParameter(kParamFileName), "/parts/die.igs");

    // Shown ticked from the plan, and cleared by the user.
    chooser.tick = false;
    // The same dialog runs again, so the tick stored by the first run is what the box now starts
    // from.
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_TRUE(chooser.seen.checkBoxChecked);
    EXPECT_FALSE(dialog.GetEvaluator().GetBoolParameter(kParamUseMarlstoneReader));
}

TEST(CDatabaseCloserDlg, GeneralPageBindsItsCheckBoxToCloseApplication)
{
    CEntityDatabase database;
    CDatabaseCloserDlg dialog(database, database.GetDefaultPlan(kTypeDatabaseCloserPlan));
    CPlanBasePage& page = dialog.GeneralPage();
    EXPECT_EQ(page.GetTemplateId(), 7257u);
    EXPECT_EQ(page.GetCaption(), "General");
    EXPECT_NE(std::ranges::find(dialog.ShownPages(), &page), dialog.ShownPages().end());
    ASSERT_EQ(page.Bindings().size(), 1u);
    EXPECT_EQ(page.Bindings()[0].parameterId, kParamCloseApplication);
    // A binding holds the index of its control in Controls(), not a pointer to it.
    EXPECT_EQ(page.Controls()[page.Bindings()[0].control].label, std::string("&Close application"));
    dialog.PreparePages();
    // Ticking changes the page; the evaluator is read only after CommitPages has passed the value
    // on.
    EXPECT_TRUE(page.SetCheck(kParamCloseApplication, true));
    dialog.CommitPages();
    EXPECT_TRUE(dialog.GetEvaluator().GetBoolParameter(kParamCloseApplication));
}
