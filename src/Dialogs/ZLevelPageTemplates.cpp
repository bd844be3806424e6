/*
 * Holds the control lists of the Z-level dialogs' pages and publishes them as one table through
 * ZLevelPageTemplates. An array describes a page as a sequence of controls, and kTemplates joins
 * it to a template number and a title; the Z-level dialogs pick pages by that number. Several
 * parameter numbers recur on purpose-built subpages: the passes pages carry switches such as 7096,
 * 7119 and 7774, and the page with the matching details repeats the switch. Both controls then
 * stand for one parameter, so a number changed in one array must be changed in the others too.
 */
#include "Dialogs/ZLevelPageTemplates.h"

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
// "Min" and "Max" are column heads: a row label below them is followed by two fields, the minimum
// first, so Z has 6855 and 6856, and the angle 6852 and 6853. "Adaptive" takes the letter d
// because the angle label already uses a; the passes pages without an "&Angle" label use a for it.
constexpr SPageControl kWaterlinePasses[] = {
    Group("Passes"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("To&lerance:"),
    Edit(6860),
    Label("&Stepdown:"),
    Edit(6874),
    Check(7096, "A&daptive stepdown"),
    Check(7119, "S&moothing"),
    Group("Cusp Height"),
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
    Label("Max se&gment length:"),
    Edit(6865),
};

// The two offset fields share one label; 6802, the first, is the minimum that the step-in is
// compared with when the dialog is confirmed. The three switches 7096, 7119 and 7774 reappear at
// the top of the adaptive stepdown, smoothing and anti-vibration pages.
constexpr SPageControl kAreaClearancePasses[] = {
    Group("Passes"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("To&lerance:"),
    Edit(6860),
    Label("&Stepdown:"),
    Edit(6874),
    Label("&Offsets:"),
    Edit(6802),
    Edit(6826),
    Check(7096, "&Adaptive stepdown"),
    Check(7119, "S&moothing"),
    Check(7774, "Anti-&vibration"),
    Group("Limits"),
    Label("Min"),
    Label("Max"),
    Label("&Z:"),
    Edit(6855),
    Edit(6856),
    Group("Point Spacing"),
    Check(8041, "Enable maximum"),
    Label("Max se&gment length:"),
    Edit(6865),
};

// Same controls as the area clearance page, plus switch 8199. A change to the common controls
// belongs in both arrays.
constexpr SPageControl kCoreRoughingPasses[] = {
    Group("Passes"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("To&lerance:"),
    Edit(6860),
    Label("&Stepdown:"),
    Edit(6874),
    Label("&Offsets:"),
    Edit(6802),
    Edit(6826),
    Check(7096, "&Adaptive stepdown"),
    Check(7119, "S&moothing"),
    Check(7774, "Anti-&vibration"),
    Check(8199, "Adapt &passes to input boundary"),
    Group("Limits"),
    Label("Min"),
    Label("Max"),
    Label("&Z:"),
    Edit(6855),
    Edit(6856),
    Group("Point Spacing"),
    Check(8041, "Enable maximum"),
    Label("Max se&gment length:"),
    Edit(6865),
};

// Has neither a stepdown field nor the adaptive switch, and its dialog lists no adaptive stepdown
// page. With no "&Stepdown" label the letter s is free, so "Smoothing" uses it here and m on the
// other pages. The cusp height pair 7845 and 7844 is shared with the waterline page.
constexpr SPageControl kHorizontalAreaPasses[] = {
    Group("Passes"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("To&lerance:"),
    Edit(6860),
    Label("Z Tol&erance:"),
    Edit(7671),
    Label("&Offsets:"),
    Edit(6802),
    Edit(6826),
    Check(7119, "&Smoothing"),
    Check(7774, "Anti-&vibration"),
    Group("Cusp Height"),
    Check(7845, "Cus&p height:"),
    Edit(7844),
    Group("Limits"),
    Label("Min"),
    Label("Max"),
    Label("&Z:"),
    Edit(6855),
    Edit(6856),
    Group("Point Spacing"),
    Check(8041, "Enable maximum"),
    Label("Max se&gment length:"),
    Edit(6865),
    Group("Horizontal Area Passes options"),
    Check(8202, "Machine from outer to inner profile"),
};

// Two sets of passes are described on one page. The raster angle 6872 is a single value, unlike
// the waterline page's range 6852 to 6853, and "Offset" is 8038, a different parameter from the
// offsets 6802 and 6826 of the area clearance page.
constexpr SPageControl kZigZagRoughingPasses[] = {
    Group("Profile Passes"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("To&lerance:"),
    Edit(6860),
    Label("&Stepdown:"),
    Edit(6874),
    Check(7096, "&Adaptive stepdown"),
    Check(7119, "S&moothing"),
    Group("Raster Passes"),
    Label("Stepo&ver:"),
    Edit(6873),
    Label("A&ngle:"),
    Edit(6872),
    Label("&Offset:"),
    Edit(8038),
    Check(8039, "Stagger passes"),
    Group("Limits"),
    Label("Min"),
    Label("Max"),
    Label("&Z:"),
    Edit(6855),
    Edit(6856),
    Group("Point Spacing"),
    Check(8041, "Enable maximum"),
    Label("Max se&gment length:"),
    Edit(6865),
};

// Used by the waterline dialog, while the other four take kOffsetSmoothing. No dialog lists both,
// so the title the two pages share does not clash within a sheet.
constexpr SPageControl kProfileSmoothing[] = {
    Check(7119, "S&moothing"),
    Label("Max r&adius:"),
    Edit(7122),
    Label("&Profile tolerance:"),
    Edit(7120),
};

// The profile smoothing controls with the offset tolerance 7127 added; the common part must be
// kept the same in both arrays.
constexpr SPageControl kOffsetSmoothing[] = {
    Check(7119, "S&moothing"),
    Label("Max r&adius:"),
    Edit(7122),
    Label("&Profile tolerance:"),
    Edit(7120),
    Label("&Offset tolerance:"),
    Edit(7127),
};

// Field 7100 is the step-in that must exceed the minimum offset 6802 when 7096 is on. The check
// happens when the dialog closes, not on this page.
constexpr SPageControl kAdaptiveStepdown[] = {
    Check(7096, "A&daptive stepdown"),
    Label("&Min stepdown:"),
    Edit(7097),
    Label("&Precision:"),
    Edit(7098),
    Label("P&rofile step-in:"),
    Edit(7100),
};

// Listed by the area clearance, core roughing and horizontal area dialogs, whose passes pages also
// show switch 7774.
constexpr SPageControl kAntiVibration[] = {
    Check(7774, "Anti-&vibration"), Label("Step-&in:"), Edit(7775), Label("Step-&up:"), Edit(7776),
};

// The page that DoModalCheckingStepIn takes off the sheet when trimming to surfaces is off. Its
// tolerance 7001 is separate from the passes tolerance 6860, and its gap length 7003 from the 6984
// of the boundary trimming page.
constexpr SPageControl kEditPasses[] = {
    Label("&Overthickness:"), Edit(6993), Label("R&esolution:"),     Edit(6999),
    Label("&Tolerance:"),     Edit(7001), Label("&Pass extension:"), Edit(7007),
    Label("&Join gaps of:"),  Edit(7003),
};

// "Enable" here is 7125; the inflexions and rest passes pages use the same caption for 7670 and
// 7730, so look these switches up by number and not by text.
constexpr SPageControl kUndercutRemoval[] = {
    Check(7125, "&Enable"),
    Check(7864, "Offset boundary to fix undercut removal failure"),
    Group("Relative Tolerance"),
    Label("Relative precision:"),
    Edit(7797),
    Label("TOLxyz safety factor:"),
    Edit(7798),
    Label("Debug Z level 1 :"),
    Edit(7139),
    Label("Debug Z level 2 :"),
    Edit(7140),
    Check(7814, "Debug output"),
};

// Tolerance 7102 and the separate 7104 for the lowest profile are two parameters; the field order
// does not follow the numbers.
constexpr SPageControl kInflexions[] = {
    Group("Inflexions"),
    Check(7670, "&Enable"),
    Label("Inflexion &gradient:"),
    Edit(7101),
    Label("Inflexion &avoidance:"),
    Edit(7103),
    Label("Inflexion &tolerance:"),
    Edit(7102),
    Label("Inflexion tolerance for &lowest profile:"),
    Edit(7104),
    Label("E&ven last steps:"),
    Edit(7105),
};

constexpr SPageControl kVoronoiWeave[] = {
    Group("Voronoi"),
    Label("&Parallel vanishing distance:"),
    Edit(7111),
    Label("Small &bisector length:"),
    Edit(7112),
    Label("&Maximum profile perturbation:"),
    Edit(7110),
    Label("Small &analytic bisector split:"),
    Edit(7113),
    Label("&Offset move limit:"),
    Label("&Inflexion push up:"),
    Edit(0),
    Group("Weave"),
    Check(7106, "Enable corner &sharpening"),
};

constexpr SPageControl kSmoothingOffset[] = {
    Label("&Point on bisector tolerance:"),
    Label("&Offset step precision:"),
    Edit(7117),
    Label("Offset step &bottleneck avoidance:"),
    Edit(7116),
    Label("&Min smoothing arc chord length:"),
    Edit(7123),
    Label("Min smoothing &radius:"),
    Edit(7168),
};

// The pages shared with the other machining dialogs: their controls bind
// these parameters.
constexpr SPageControl kRestPasses[] = {
    Group("Reference Cutter"),
    Check(7730, "&Enable"),
    Label("Cutter &diameter:"),
    Edit(6747),
    Label("Corner &radius:"),
    Edit(6745),
    Group("Boundaries"),
    Label("&XY overthickness:"),
    Edit(7732),
    Label("&Z overthickness:"),
    Edit(7733),
};

// The maximum segment length 6865 is also on the passes pages, so both places edit one parameter.
// The tolerance 6864 is not the passes tolerance 6860. Numbers run backwards in two places: the
// minimum length 6866 stands before the maximum 6865, and switch 7295 before its tolerance 7294.
constexpr SPageControl kThinning[] = {
    Group(),
    Label("&Tolerance:"),
    Edit(6864),
    Label("Mi&nimum segment length:"),
    Edit(6866),
    Label("Ma&ximum segment length:"),
    Edit(6865),
    Label("&Angle tolerance:"),
    Edit(6867),
    Label("&Offset profile tolerance:"),
    Edit(7792),
    Check(7295, "&Prefer straight lines"),
    Label("&Straight line tolerance:"),
    Edit(7294),
    Check(6868, "&Enable arcs"),
};

constexpr SPageControl kBoundaryTrimming[] = {
    Group(),    Label("&Boundary thickness:"), Edit(6981), Label("&Join gaps of:"),
    Edit(6984), Label("&Arc tolerance:"),      Edit(6987),
};

// A title does not decide where a page goes: "Passes::Smoothing/Offset*" is listed among the
// advanced pages by the dialogs. "Passes" names five rows and "Passes::Smoothing" two, so rows are
// told apart by template number.
const SPageTemplate kTemplates[] = {
    {kTemplateWaterlinePasses, "Passes", kWaterlinePasses},
    {kTemplateAreaClearancePasses, "Passes", kAreaClearancePasses},
    {kTemplateCoreRoughingPasses, "Passes", kCoreRoughingPasses},
    {kTemplateHorizontalAreaPasses, "Passes", kHorizontalAreaPasses},
    {kTemplateZigZagRoughingPasses, "Passes", kZigZagRoughingPasses},
    {kTemplateProfileSmoothing, "Passes::Smoothing", kProfileSmoothing},
    {kTemplateOffsetSmoothing, "Passes::Smoothing", kOffsetSmoothing},
    {kTemplateAdaptiveStepdown, "Passes::Adaptive Stepdown", kAdaptiveStepdown},
    {kTemplateAntiVibration, "Passes::Anti-Vibration", kAntiVibration},
    {kTemplateEditPasses, "Edit Passes", kEditPasses},
    {kTemplateUndercutRemoval, "Advanced::Undercut Removal", kUndercutRemoval},
    {kTemplateInflexions, "Advanced::Inflexions", kInflexions},
    {kTemplateVoronoiWeave, "Advanced::Voronoi*/Weave", kVoronoiWeave},
    {kTemplateSmoothingOffset, "Passes::Smoothing/Offset*", kSmoothingOffset},
    {kTemplateRestPasses, "Rest Passes", kRestPasses},
    {kTemplateThinning, "Advanced::Thinning", kThinning},
    {kTemplateBoundaryTrimming, "Advanced::Boundary Trimming", kBoundaryTrimming},
};
}  // namespace

std::span<const SPageTemplate> ZLevelPageTemplates()
{
    // The rows have static storage, so the span stays valid for as long as the program runs.
    return kTemplates;
}
