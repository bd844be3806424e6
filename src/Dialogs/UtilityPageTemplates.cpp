/*
 * Holds the control lists of the utility plan dialogs' pages and publishes them as one table. Each
 * constexpr array describes one page as a sequence of groups, labels, check boxes, buttons and
 * fields, where the numbers tie a control to what it edits. A row of kTemplates joins a template
 * number, a page title and one such array, and UtilityPageTemplates returns a span over the rows.
 * A page is therefore changed in its array, while a new page needs an array, a number in the
 * header and a row.
 */
#include "Dialogs/UtilityPageTemplates.h"

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
constexpr SPageControl kPlanarPatch[] = {
    Group(),
    Label("&Height:"),
    Edit(7244),
};

// Static storage lets the constexpr page table below refer to these names.
constexpr const char* kMetaOperations[] = {"Union", "Minus", "Intersection"};

constexpr SPageControl kMetaPlan[] = {
    Label("Output &ID:"),    Edit(6844), Label("&Operation:"), List(6843, kMetaOperations),
    Label("&Meta indices:"), Edit(7299),
};

constexpr SPageControl kSisterTooling[] = {
    Group(),    Label("&Sister tools:"),   Edit(7342), Label("&Tool index:"),
    Edit(7343), Label("Ramp e&xtension:"), Edit(6956), Label("&Look ahead:"),
    Edit(7345), Label("Look &behind:"),    Edit(7723),
};

// The diameter label is followed by two fields, 7424 and then 7423, so the second has no label of
// its own.
constexpr SPageControl kShaftProfile[] = {
    Group(),    Label("&Tolerance:"),      Edit(6877), Label("&Slice height:"),
    Edit(6876), Label("Shaft &diameter:"), Edit(7424), Edit(7423),
};

// The level field and the colour button have no labels; the check box before each of them serves
// as its caption.
constexpr SPageControl kSelectPlan[] = {
    Check(7411, "Select by level:"),
    Edit(6887),
    Check(7413, "Select by color:"),
    Button(kControlSelectPlanColour),
};

// The side distance stands beside "&Left" in the window; here it follows the
// buttons, which must stay together to bind as one group.
constexpr SPageControl kAlongCurvePasses[] = {
    Group("Parameters"),
    Label("&Z offset:"),
    Edit(7750),
    Group("Offset"),
    FirstRadio(7794, "On the &curve"),
    Radio("&Left"),
    Radio("&Right"),
    Edit(7795),
    Group("Cutter Compensation"),
    FirstRadio(7870, "&Off"),
    Radio("Le&ft"),
    Radio("R&ight"),
    Label("&XY Thickness:"),
    Edit(7751),
    Check(7793, "Re&verse"),
};

constexpr SPageControl kImportedPasses[] = {
    Label("File&name:"),
    Edit(6807),
    Group("Passes"),
    Check(7863, "Constant &Z levels"),
    Group("Ordering"),
    Check(7855, "&Connect pairs"),
    Check(7856, "Closed &passes"),
};

// The letters marked with & are distinct on this page (g, t, s, a, r, p, c, o, z, l). A new label
// needs an unused letter, or its Alt key becomes ambiguous.
constexpr SPageControl kToolpathChecker[] = {
    Group("Gouges"),
    Check(8079, "Enable &gouge check"),
    Label("&Tolerance:"),
    Edit(8071),
    Label("&Step:"),
    Edit(8072),
    Group("Arcs"),
    Check(8081, "Enable &arc check"),
    Label("&Radii tolerance:"),
    Edit(8077),
    Label("Deviation from &plane(\u00b0):"),
    Edit(8078),
    Group("Continuity"),
    Check(8080, "Enable gap &check"),
    Label("Gap t&olerance:"),
    Edit(8076),
    Group("Null Frags"),
    Check(8082, "Enable &zero length frag check"),
    Group("Output"),
    Label("&Limit errors to maximum:"),
    Edit(8073),
};

// Five rows carry the title "General", so a title does not identify a page; the template number
// does.
const SPageTemplate kTemplates[] = {
    {kTemplatePlanarPatchGeneral, "General", kPlanarPatch},
    {kTemplateMetaPlanGeneral, "General", kMetaPlan},
    {kTemplateSisterToolingGeneral, "Sister Tooling", kSisterTooling},
    {kTemplateShaftProfileGeneral, "General", kShaftProfile},
    {kTemplateSelectPlanGeneral, "General", kSelectPlan},
    {kTemplateMachineAlongCurvePasses, "Passes", kAlongCurvePasses},
    {kTemplateImportedPassesGeneral, "General", kImportedPasses},
    {kTemplateToolpathCheckerGeneral, "Toolpath Checker", kToolpathChecker},
};
}  // namespace

std::span<const SPageTemplate> UtilityPageTemplates()
{
    // The span views an array with static storage, so it stays valid after the call and the caller
    // frees nothing.
    return kTemplates;
}
