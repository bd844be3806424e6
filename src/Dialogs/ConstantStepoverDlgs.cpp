/*
 * Describes two pages as tables of controls and puts together the page sets of the
 * constant-stepover dialogs. The passes dialog creates its pages itself, registers each with its
 * base as shown or second, and owns them until its destructor. The 2D boundaries dialog passes
 * lists of template numbers to its base instead.
 */
#include "Dialogs/ConstantStepoverDlgs.h"

#include "Dialogs/MachiningPassesGeneralPage.h"
#include "Dialogs/PageControls.h"
#include "Dialogs/PatternPageTemplates.h"
#include "Dialogs/ZLevelPageTemplates.h"

using namespace PageControls;

namespace {
constexpr SPageControl kPasses[] = {
    Group("Passes"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("To&lerance:"),
    Edit(6860),
    Label("&Horizontal stepover:"),
    Edit(7085),
    Label("&Vertical stepover:"),
    Edit(7086),
    Check(6727, "Li&mit offsets to:"),
    Edit(7087),
    Check(7128, "H&orizontal offsets"),
    Check(7845, "Cus&p height:"),
    Edit(7844),
    Group("Limits"),
    Label("Min"),
    Label("Max"),
    Label("&Z:"),
    Edit(6855),
    Edit(6856),
    Label("&Angle:"),
    Edit(6852),
    Edit(6853),
    Check(6881, "&Contact areas only"),
    Group("Point Spacing"),
    Check(8041, "Enable maximum"),
    Edit(6865),
};

constexpr SPageControl kAdvanced[] = {
    Label("3D &boundary tolerance:"),
    Edit(7089),
    Label("Arc &tolerance:"),
    Edit(7090),
    Label("&Resolution:"),
    Edit(6970),
    Label("&Fibre endpoint tolerance:"),
    Edit(6994),
    Label("Min &horizontal step forward:"),
    Edit(6988),
    Label("Max &vertical step forward:"),
    Edit(6991),
};

const SPageTemplate kTemplates[] = {
    {kTemplateConstantStepoverPasses, "Passes", kPasses},
    {kTemplateConstantStepoverAdvanced, "Passes", kAdvanced},
};
}  // namespace

std::span<const SPageTemplate> ConstantStepoverPageTemplates()
{
    // The table has static storage, so the returned span stays valid for the whole run of the
    // program.
    return kTemplates;
}

CConstantStepoverPassesDlg::CConstantStepoverPassesDlg(CEntityDatabase& database,
                                                       CEntityKey planKey, bool fromPasses)
    : CPlanBaseDlg(database, planKey)
{
    // The base receives a reference before ownership moves into m_pages. Moving the unique_ptr, or
    // growing the vector later, does not move the page itself, so that reference stays valid.
    auto add = [&](std::unique_ptr<CPlanBasePage> page, bool shown) {
        if (shown)
            AddShownPage(*page);
        else
            AddSecondPage(*page);
        m_pages.push_back(std::move(page));
    };
    add(std::make_unique<CMachiningPassesGeneralPage>(GetEvaluator(),
                                                      kTemplateConstantStepoverPasses),
        true);
    add(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateMachiningShaftProfile, 0), true);
    // With fromPasses there are three shown and four second pages, without it two and three. The
    // order of the add calls is the order of registration.
    if (fromPasses)
        add(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateMachiningRestPasses, 0), true);
    for (const std::uint32_t id : {kTemplateConstantStepoverAdvanced, kTemplateMachiningStepforward,
                                   kTemplateMachiningThinning})
        add(std::make_unique<CPlanBasePage>(GetEvaluator(), id, 0), false);
    if (fromPasses)
        add(std::make_unique<CPlanBasePage>(GetEvaluator(), kTemplateBoundaryTrimming, 0), false);
}

CConstantStepoverPassesDlg::~CConstantStepoverPassesDlg()
{
    // The standard does not fix the order in which a vector destroys its elements, so popping from
    // the back enforces it. The pages are gone before the base part that was given references to
    // them is destroyed.
    while (!m_pages.empty())
        m_pages.pop_back();
}

CConstantStepoverPassesFrom2DBoundariesDlg::CConstantStepoverPassesFrom2DBoundariesDlg(
    CEntityDatabase& database, CEntityKey planKey)
    : CPatternPassesDlg(database, planKey,
                        {kTemplateConstantStepoverPasses, kTemplateMachiningShaftProfile,
                         kTemplateMachiningRestPasses},
                        {kTemplateConstantStepoverAdvanced, kTemplateMachiningStepforward,
                         kTemplateMachiningThinning})
{
}
