/*
 * Describes the controls on the passes pages of the raster, radial, spiral, boundary, morphed and
 * pencil plans as constant tables. Blocks that several pages share are written once and joined, in
 * page order, with the blocks that belong to one kind. The finished lists go into one table of id,
 * caption and controls, which PatternPageTemplates() hands out as a view.
 */
#include "Dialogs/PatternPageTemplates.h"

#include <array>

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
// The array length must equal the number of controls: too small does not compile, while too large
// compiles and leaves default entries at the end, which Join would carry into the page.
constexpr std::array<SPageControl, 7> kThicknessAndTolerance = {
    Group("Passes"), Label("&XY Thickness:"), Edit(7457), Label("Z &Thickness:"),
    Edit(7456),      Label("To&lerance:"),    Edit(6860),
};
// Has no group box of its own, so the joins put it directly behind the Passes block.
constexpr std::array<SPageControl, 2> kStepover = {Label("&Stepover:"), Edit(6873)};

constexpr std::array<SPageControl, 3> kCuspHeight = {Group("Cusp Height"),
                                                     Check(7845, "Cus&p height:"), Edit(7844)};
constexpr std::array<SPageControl, 10> kLimits = {
    Group("Limits"),  Label("Min"),
    Label("Max"),     Label("&Z:"),
    Edit(6855),       Edit(6856),
    Label("&Angle:"), Edit(6852),
    Edit(6853),       Check(6881, "&Contact areas only")};
constexpr std::array<SPageControl, 4> kPointSpacing = {Group("Point Spacing"),
                                                       Check(8041, "Enable maximum"),
                                                       Label("Max se&gment length:"), Edit(6865)};
// 17 controls: 3 for the cusp height, 10 for the limits and 4 for the point spacing. The raster
// page cannot use it, since its surface stepover block goes between the limits and the point
// spacing.
constexpr auto kCuspLimitsSpacing = Join(Join(kCuspHeight, kLimits), kPointSpacing);

// The letter after & is the access key and is distinct within a page. The limits block already
// takes A for its angle, so this angle uses E; check a new label against the blocks it is joined
// with.
constexpr std::array<SPageControl, 8> kRasterOwn = {
    Label("Angl&e:"),    Edit(6872), Label("Pass exte&nsion:"),    Edit(6871), Group("Roughing"),
    Label("Stepdo&wn:"), Edit(6874), Check(8039, "Stagger passes")};
// Keep the three buttons together: only the first carries an id, 7518, and the others have 0, so
// nothing but position ties them to it.
constexpr std::array<SPageControl, 6> kSurfaceStepover = {
    Group("Limit by Surface Stepover"), FirstRadio(7518, "&Disabled"), Radio("L&imit stepover"),
    Radio("&Fill in stepover"),         Label("C&utoff distance:"),    Edit(7519)};
constexpr auto kRasterPasses = Join(
    Join(Join(Join(kThicknessAndTolerance, kStepover), kRasterOwn), Join(kCuspHeight, kLimits)),
    Join(kSurfaceStepover, kPointSpacing));

constexpr std::array<SPageControl, 11> kRadialOwn = {
    Label("Center:"), Edit(6889), Edit(6890), Label("Angl&e:"),          Edit(6891), Edit(6892),
    Label("Rad&ii:"), Edit(6964), Edit(6965), Label("Pass exte&nsion:"), Edit(6871)};
constexpr auto kRadialPasses =
    Join(Join(Join(kThicknessAndTolerance, kStepover), kRadialOwn), kCuspLimitsSpacing);

// Centre and radii use the same ids as the radial block: 6889, 6890, 6964 and 6965.
constexpr std::array<SPageControl, 7> kSpiralOwn = {
    Label("Cente&r:"),        Edit(6889), Edit(6890), Label("Radii:"), Edit(6964), Edit(6965),
    Check(6738, "Clock&wise")};
constexpr auto kSpiralPasses =
    Join(Join(Join(kThicknessAndTolerance, kStepover), kSpiralOwn), kCuspLimitsSpacing);

constexpr std::array<SPageControl, 2> kSpiralAdvanced = {Label("&Linearisation tolerance:"),
                                                         Edit(6742)};

// Leaves out stepover and cusp height, so it joins limits and point spacing directly instead of
// taking kCuspLimitsSpacing.
constexpr auto kBoundaryPasses = Join(Join(kThicknessAndTolerance, kLimits), kPointSpacing);

constexpr auto kMorphedPasses = Join(Join(kThicknessAndTolerance, kStepover), kCuspLimitsSpacing);

constexpr std::array<SPageControl, 4> kPencilOwn = {Label("&Overthickness:"), Edit(6790),
                                                    Label("Bitangency a&ngle:"), Edit(6750)};
constexpr auto kPencilPasses =
    Join(Join(Join(kThicknessAndTolerance, kPencilOwn), kLimits), kPointSpacing);
// The step limits of the machining pages' stepforward page.
constexpr SPageControl kStepforward[] = {
    Group(),    Label("&Tolerance:"),
    Edit(6860), Label("Min &horizontal change:"),
    Edit(6863), Label("Max &vertical change:"),
    Edit(6971), Label("Max &change in contact point normal:"),
    Edit(6861), Label("Contact &angle tolerance:"),
    Edit(6854),
};

// Two ids recur elsewhere: 6742 is labelled linearisation tolerance on the advanced spiral page,
// and 6865 also stands in the point spacing block of the morphed passes page.
constexpr std::array<SPageControl, 8> kMorphedAdvanced = {
    Label("&Join gaps of:"),      Edit(6984), Label("&Curve tolerance:"),   Edit(6742),
    Label("Min segment length:"), Edit(6866), Label("Max segment length:"), Edit(6865)};

const SPageTemplate kTemplates[] = {
    {kTemplateRasterPasses, "Passes", kRasterPasses},
    {kTemplateRadialPasses, "Passes", kRadialPasses},
    {kTemplateSpiralPasses, "Passes", kSpiralPasses},
    {kTemplateSpiralAdvancedPasses, "Advanced::Passes", kSpiralAdvanced},
    {kTemplateBoundaryPasses, "Passes", kBoundaryPasses},
    {kTemplateMorphedPasses, "Passes", kMorphedPasses},
    {kTemplateMorphedAdvancedPasses, "Advanced::Passes", kMorphedAdvanced},
    {kTemplatePencilPasses, "Passes", kPencilPasses},
    // Of the shared machining pages, "Rest Passes" and "Advanced::Thinning"
    // come with the Z-level templates; the surfaces page shows its caption
    // only.
    {kTemplateMachiningSurfaces, "Advanced::Surfaces", {}},
    {kTemplateMachiningStepforward, "Advanced::Stepforward", kStepforward},
};
}  // namespace

std::span<const SPageTemplate> PatternPageTemplates()
{
    // The table has static storage, so the view stays valid for the whole run.
    return kTemplates;
}
