/*
 * Checks which pages the dialogs built by CPlanDlgFactory hold for several plan kinds. A plain
 * CPlanBaseDlg on the same default plan supplies the expected standard pages, the additions of the
 * kind are appended to that list, and the result is compared with the created dialog. Pages are
 * compared by template id and bound parameter ids, since the two dialogs are separate objects.
 */
#include "Dialogs/BoundaryDlgs.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Dialogs/PlanDlgFactory.h"
#include "Dialogs/ZLevelPageTemplates.h"

namespace {
std::vector<std::uint32_t> TemplateIds(const std::vector<CPlanBasePage*>& pages)
{
    std::vector<std::uint32_t> ids;
    for (const CPlanBasePage* page : pages)
        ids.push_back(page->GetTemplateId());
    return ids;
}

std::vector<std::int32_t> BoundIds(const CPlanBasePage& page)
{
    std::vector<std::int32_t> ids;
    for (const SControlBinding& binding : page.Bindings())
        ids.push_back(binding.parameterId);
    return ids;
}
}  // namespace

TEST(BoundaryDialogs, EachKindShowsItsGeneralPageAndTheThinningPage)
{
    struct Case
    {
        std::int32_t kind;
        std::uint32_t general;
        // Compared as a sequence, so the order in which the page binds its parameters counts too.
        std::vector<std::int32_t> bound;
        bool thinning;
    };
    const Case cases[] = {
        {5182, kTemplateCombinedBoundariesGeneral, {6970, 6985}, true},
        {5183, kTemplateCombinedBoundariesGeneral, {6970, 6985}, true},
        {5184, kTemplateCombinedBoundariesGeneral, {6970, 6985}, true},
        {5181, kTemplateOffsetBoundaryGeneral, {7013, 7121, 6970, 6985}, true},
        {5188, kTemplateRollBoundaryGeneral, {7013, 6970, 6985}, true},
        {5160, kTemplateEditableBoundariesGeneral, {7614, 7615, 7616, 7617}, false},
        {5168, kTemplateEditableBoundariesGeneral, {7614, 7615, 7616, 7617}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Declared before the dialogs that are given it, so it is destroyed after them.
        CEntityDatabase database;
        const std::unique_ptr<CPlanBaseDlg> dialog =
            CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(c.kind));
        ASSERT_NE(dialog, nullptr);
        // The standard pages of the plain dialog, then the kind's own.
        const CPlanBaseDlg plain(database, database.GetDefaultPlan(c.kind));
        // For kind 5181 this becomes the plain dialog's shown pages followed by
        // kTemplateOffsetBoundaryGeneral, and the second list becomes the plain one followed by
        // kTemplateThinning.
        std::vector<std::uint32_t> shownIds = TemplateIds(plain.ShownPages());
        shownIds.push_back(c.general);
        std::vector<std::uint32_t> secondIds = TemplateIds(plain.SecondPages());
        if (c.thinning)
            secondIds.push_back(kTemplateThinning);
        const std::vector<CPlanBasePage*>& shown = dialog->ShownPages();
        // Fatal on a mismatch, because back() below needs a list that isn't empty; the expected
        // one holds at least the general page.
        ASSERT_EQ(TemplateIds(shown), shownIds);
        EXPECT_EQ(BoundIds(*shown.back()), c.bound);
        EXPECT_EQ(TemplateIds(dialog->SecondPages()), secondIds);
    }
}

TEST(BoundaryDialogs, CompositeHoleShapeHasOnlyTheStandardPages)
{
    CEntityDatabase database;
    const std::unique_ptr<CPlanBaseDlg> dialog =
        CPlanDlgFactory::Instance()->Create(&database, database.GetDefaultPlan(5229));
    ASSERT_NE(dialog, nullptr);
    // Compares the exact dynamic type, so a class derived from CCompositeHoleShapeDlg would not
    // pass.
    EXPECT_EQ(typeid(*dialog), typeid(CCompositeHoleShapeDlg));
    const CPlanBaseDlg plain(database, database.GetDefaultPlan(5229));
    EXPECT_EQ(TemplateIds(dialog->ShownPages()), TemplateIds(plain.ShownPages()));
    EXPECT_EQ(TemplateIds(dialog->SecondPages()), TemplateIds(plain.SecondPages()));
}
