/*
 * Tests the cutting parameters dialog over plans built in a fresh entity database for each test.
 * The fixture makes a source plan, then a cutting parameters plan that links to it and carries
 * edited texts, and the dialog opens on that second plan. What it shows depends on the source: the
 * toolpath there feeds the time estimate, and the source's kind decides whether the plan's own
 * texts stand or give way to defaults. Plans have to be complete before a dialog is constructed,
 * because the texts are settled by then.
 */
#include "Dialogs/CuttingParametersDlg.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Core/EntityTypeNumbers.h"
#include "Database/EntityDatabase.h"
#include "Support/TestToolpaths.h"
#include "plans/DataExchange/CuttingParametersPlan.h"
#include "plans/Framework/EvaPlan.h"
#include "plans/Framework/PlanBase.h"
#include "plans/Framework/PlanParameterDefinition.h"
#include "plans/Framework/PlanTestSupport.h"

namespace {
using namespace CuttingParam;

struct SDialogJob
{
    // The database member is constructed before this body runs, so the kinds are registered after
    // it exists but before Plan can ask for one of them.
    SDialogJob() { RegisterTestPlanKinds(); }

    CEntityKey Plan(std::int32_t type)
    {
        CEntityKey key = kNoEntity;
        EXPECT_TRUE(database.CreateEntity(static_cast<std::uint32_t>(type), key));
        database.GetEntityStore().CommitEntity(key);
        return key;
    }

    // A cutting parameters plan over the source, its texts edited.
    CEntityKey Cutting(CEntityKey source, const std::map<std::int32_t, CString>& texts)
    {
        const CEntityKey key = Plan(kTypeCuttingParametersPlan);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&database, key);
        // The source is linked through the first input, so this depends on the order in which the
        // plan declares its inputs.
        plan->Inputs().front().key = source;
        // Each id has to be a parameter the plan declares, because the definition found is written
        // through directly.
        for (const auto& [id, text] : texts)
            plan->FindParameter(id)->defaultText = text;
        return key;
    }

    CEntityDatabase database;
};
}  // namespace

TEST(CCuttingParametersDlg, PagesBindTheirParametersByIdAndListTheCoolants)
{
    SDialogJob job;
    CCuttingParametersDlg dialog(job.database, job.Cutting(kNoEntity, {}));
    const std::vector<CPlanBasePage*>& pages = dialog.ShownPages();
    // Guards the index below: size() is unsigned, so with fewer than two pages size() - 2 would
    // wrap round.
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(pages[pages.size() - 2], &dialog.GeneralPage());
    EXPECT_EQ(pages.back(), &dialog.OptimisationPage());
    EXPECT_EQ(dialog.OptimisationPage().GetCaption(), "Feedrate Optimisation");
    std::set<std::int32_t> bound;
    for (const SControlBinding& binding : dialog.GeneralPage().Bindings())
        bound.insert(binding.parameterId);
    EXPECT_EQ(bound, (std::set<std::int32_t>{7131, ToolpathToolNumber, ToolpathToolLength,
                                             ToolpathSpindleSpeed, WorkOffset, ToolpathDatumOffset,
                                             ToolpathCoolant, FeedrateRapid, FeedrateRampDown,
                                             FeedrateCutting, FeedrateRampUp, ToolpathComment}));
    for (const SPageControl& control : dialog.GeneralPage().Controls())
        if (control.id == ToolpathCoolant) {
            ASSERT_EQ(control.items.size(), 4u);
            EXPECT_EQ(std::string(control.items[3]), "Air");
        }
}

TEST(CCuttingParametersDlg, TheEstimateTakesEachLengthAtTheFeedRateOfItsIndex)
{
    SDialogJob job;
    const CEntityKey source = job.Plan(kTypeBareTestPlan);
    {
        // The inner scope ends the write hold on the source before the dialog is built over it.
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&job.database, source);
        plan->BindOutput(
            Toolpath,
            CreatePassesCollection(
                job.database,
                {CreateKindFrag(job.database, {0, 0, 200}, {0, 0, 0}, kTypeTessToolpathRapid),
                 CreateKindFrag(job.database, {0, 0, 0}, {1000, 0, 0}, kTypeTessToolpathMill)},
                0, 0, 0, kTypeTessToolpathCollection),
            true, "");
    }
    CCuttingParametersDlg dialog(
        job.database, job.Cutting(source, {{ToolpathFeedrates, "[r: 10000, 100, 500, 500]"}}));
    dialog.OnInitDialog();
    // The 200 mm rapid at 10000 a minute takes 1.2 s and the 1000 mm cut at 500 takes 120 s; 121.2
    // s shows as 00:02:01.
    EXPECT_EQ(dialog.GeneralPage().EstimatedTime(), "00:02:01");
    EXPECT_FALSE(dialog.OptimisationPage().IsControlEnabled(FeedrateControlMax));
    // Only the third rate changes, and that is the one the milling move uses: 1000 mm at 1000
    // takes 60 s, and with the 1.2 s rapid the total shows as 00:01:01.
    EXPECT_TRUE(dialog.SetParameterValue(ToolpathFeedrates, "[r: 10000, 100, 1000, 500]"));
    // Values already evaluated are dropped before the refresh, so the estimate is worked out from
    // the new list.
    dialog.GetEvaluator().ClearParameterCache();
    dialog.RefreshActivePage();
    EXPECT_EQ(dialog.GeneralPage().EstimatedTime(), "00:01:01");
}

TEST(CCuttingParametersDlg, LoadedToolpathsTakeTheKindsDefaultExpressions)
{
    SDialogJob job;
    const std::map<std::int32_t, CString> edited = {{FeedrateRapid, "123"},
                                                    {ToolpathToolNumber, "9"}};
    // Over a linked toolpath the plan's own texts stand.
    {
        CCuttingParametersDlg dialog(job.database,
                                     job.Cutting(job.Plan(kTypeBareTestPlan), edited));
        EXPECT_EQ(dialog.FindParameterText(FeedrateRapid), "123");
    }
    const CEntityKey loaded = job.Plan(kTypeLoadToolpathsPlan);
    {
        // An empty collection is enough here, since the source's kind is what matters and not its
        // moves.
        const CEntityKey toolpaths =
            CreatePassesCollection(job.database, {}, 0, 0, 0, kTypeTessToolpathCollection);
        CEntityHolderW<CPlanBase> plan;
        plan.Attach(&job.database, loaded);
        plan->BindOutput(Toolpath, toolpaths, true, "");
    }
    CCuttingParametersDlg dialog(job.database, job.Cutting(loaded, edited));
    const CEntityKey defaults = job.database.GetDefaultPlan(kTypeCuttingParametersPlan);
    CEntityHolderR<CPlanBase> kind(&job.database, defaults);
    for (const std::int32_t id :
         {ToolpathToolNumber, ToolpathSpindleSpeed, ToolpathCoolant, FeedrateRapid,
          FeedrateRampDown, FeedrateCutting, FeedrateRampUp}) {
        SCOPED_TRACE(id);
        // Checked before OnInitDialog, so the defaults must already be in place once the dialog is
        // constructed. The edited 123 and 9 must be gone from both the current and the initial
        // text.
        EXPECT_EQ(dialog.FindParameterText(id), kind->FindParameter(id)->defaultText);
        EXPECT_EQ(dialog.FindInitialText(id), kind->FindParameter(id)->defaultText);
    }
    dialog.OnInitDialog();
    // The four feed rates are locked over a loaded toolpath, while the tool number can still be
    // edited although its text was replaced too.
    for (const std::int32_t id : {FeedrateRapid, FeedrateRampDown, FeedrateCutting, FeedrateRampUp})
        EXPECT_FALSE(dialog.GeneralPage().IsControlEnabled(id)) << id;
    EXPECT_TRUE(dialog.GeneralPage().IsControlEnabled(ToolpathToolNumber));
}
