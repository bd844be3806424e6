/*
 * Opens stock-model dialogs through the plan dialog factory, over the default plans of a fresh
 * database, and checks how their general page is bound. One test compares the bound parameter ids
 * with a literal set and with the controls of the page template; the other types into a control
 * and reads the value back from the evaluator. Both cast the factory's base pointer down first,
 * since the pages are reached through the derived class.
 */
#include "Dialogs/StockModelDlgs.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Database/EntityDatabase.h"
#include "Dialogs/PlanDlgFactory.h"
#include "plans/Framework/EvaPlan.h"

namespace {
TEST(CStockModelDlg, EachKindBindsItsGeneralPageByParameterId)
{
    struct SCase
    {
        std::int32_t kind;
        std::uint32_t page;
        std::set<std::int32_t> bound;
    };
    const SCase cases[] = {
        {5141, kTemplateStockModelGeneral, {6970, 6855, 6856, 6881}},
        {5211, kTemplate2DStockModelGeneral, {6970, 7394, 7380, 6855, 6856}},
        {5253, kTemplateConvertToStockModelGeneral, {6970, 6855, 6856}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.kind);
        CEntityDatabase database;
        const std::unique_ptr<CPlanBaseDlg> made =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        auto* dialog = dynamic_cast<CStockModelPlanDlg*>(made.get());
        ASSERT_NE(dialog, nullptr);
        ASSERT_FALSE(dialog->ShownPages().empty());
        EXPECT_EQ(dialog->ShownPages().back(), &dialog->GeneralPage());
        EXPECT_EQ(dialog->GeneralPage().GetCaption(), "General");
        const SPageTemplate* page = FindPageTemplate(c.page);
        ASSERT_NE(page, nullptr);
        std::set<std::int32_t> bound;
        // The set hides repeated ids, so the later size check counts the bindings themselves.
        for (const SControlBinding& binding : dialog->GeneralPage().Bindings())
            bound.insert(binding.parameterId);
        EXPECT_EQ(bound, c.bound);
        // Every control with an id is bound: none names a parameter the
        // plan lacks.
        std::size_t withId = 0;
        for (const SPageControl& control : page->controls)
            withId += control.id != 0;
        EXPECT_EQ(dialog->GeneralPage().Bindings().size(), withId);
    }
}

TEST(CStockModelDlg, AnEditReachesThePlanThroughItsId)
{
    CEntityDatabase database;
    const std::unique_ptr<CPlanBaseDlg> dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5211));
    auto& stock = dynamic_cast<CStockModelPlanDlg&>(*dialog);
    // Pages are prepared before the edit, and the evaluator is read only after the commit; 2.5 is
    // exact in binary, so plain equality holds.
    stock.PreparePages();
    ASSERT_TRUE(stock.GeneralPage().EditText(7380, "2.5"));
    stock.CommitPages();
    EXPECT_EQ(stock.GetEvaluator().GetRealParameter(7380), 2.5);
}
}  // namespace
