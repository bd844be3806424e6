/*
 * Describes the controls of the linking plan pages as constant data and gathers them into one
 * table that LinkingPageTemplates() hands out. Blocks of controls used by several pages are joined
 * into longer lists at compile time, so an edit to a block reaches each page built from it. The
 * number on a control is the id it is bound by, and one id can stand on several pages under
 * different captions. A new page therefore needs a control list here, a number in the header and a
 * row in kTemplates. Nothing here changes at run time.
 */
#include "Dialogs/LinkingPageTemplates.h"

#include <array>

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
// The three Radio entries carry no id of their own and belong to the FirstRadio before them, so a
// choice is known by its position and their order matters. The stated array length must match the
// list: a longer list does not compile, but a shorter one compiles and leaves value-initialised
// controls at the end.
constexpr std::array<SPageControl, 6> kDirection = {
    Group("Direction"), FirstRadio(6768, "&One way"), Radio("&Bi-directional"), Radio("&Down mill"),
    Radio("&Up mill"),  Check(6763, "&Reverse"),
};

// Home point, retracts and start hint, as every general page ends.
constexpr std::array<SPageControl, 16> kHomeAndRetracts = {
    Group("Home Point"),
    Label("&XYZ:"),
    Edit(7391),
    Edit(7392),
    Edit(7393),
    Check(7432, "Start from home point"),
    Check(7431, "Return to home point"),
    Group("Retracts"),
    Label("Safe &Z:"),
    Edit(6755),
    Label("&Clearance plane:"),
    Edit(6756),
    Check(7840, "Use clearance plane onl&y"),
    Group(),
    Label("&Start hint:"),
    Edit(6753),
};
// Kept out of kHomeAndRetracts but joined directly after it on each general page that uses that
// block, so this edit follows Edit(6753) and both stand behind the one "&Start hint:" label.
// Anything joined between the two would part the pair.
constexpr std::array<SPageControl, 1> kStartHintY = {Edit(6754)};

// Join puts its second list after its first, so the innermost call comes first on the page: 6
// direction controls, 3 for ordering, 16 for home point and retracts, 1 for the hint, 26 in all.
constexpr auto kGeneral =
    Join(Join(Join(kDirection,
                   std::array<SPageControl, 3>{Group("Order Passes"), Check(6766, "R&everse order"),
                                               Check(6767, "S&imple ordering")}),
              kHomeAndRetracts),
         kStartHintY);

// The same as kGeneral without its three ordering controls, 23 in all. The ids 6766 and 6767
// therefore have no control on this page.
constexpr auto kBoundaryGeneral = Join(Join(kDirection, kHomeAndRetracts), kStartHintY);

// The direction block is written out because the caption of 6763 differs from the one in
// kDirection. The id 6766 is likewise captioned "&From first pass" here and "R&everse order" in
// kGeneral, so a change to what either value does shows up under both wordings.
constexpr auto kConstantStepoverGeneral =
    Join(Join(std::array<SPageControl, 9>{Group("Direction"), FirstRadio(6768, "&One way"),
                                          Radio("&Bi-directional"), Radio("&Down mill"),
                                          Radio("&Up mill"), Check(6763, "&Prefer reverse"),
                                          Group("Order Passes"), Check(6766, "&From first pass"),
                                          Check(6972, "&Islands at same time")},
              kHomeAndRetracts),
         kStartHintY);

// The second way along the surface has an id of its own, 6786, besides its place after 6785.
// kConstantStepoverStrategy has another choice in that same second place.
constexpr SPageControl kStrategy[] = {
    Group(),
    Label("&Stay on surface within:"),
    Edit(6943),
    Group("Along Surface"),
    FirstRadio(6785, "Straight &line"),
    Radio("Spline &curve", 6786),
    Group(),
    Label("Minimum &pass length:"),
    Edit(6919),
};

// Here the second choice of 6785 is a ramp, not a spline, so the position alone does not tell what
// is meant without knowing the page. Edit(6735) directly follows the ramp button, whose caption
// serves as its label. kImportedLinkingStrategy begins with this whole list.
constexpr std::array<SPageControl, 9> kConstantStepoverStrategy = {
    Label("&Stay on surface within:"),
    Edit(6943),
    Group("Along Surface"),
    FirstRadio(6785, "Straight &line"),
    Radio("&Ramp when possible, with angle:"),
    Edit(6735),
    Check(6944, "Use tan&gential ramp"),
    Label("Minimum &pass length:"),
    Edit(6919),
};

// The choice is bound to 7355 instead of 6768 and has three buttons, without the bi-directional
// one. Down mill is thus second here but third in kDirection, so a position taken from one set
// must not be used for the other.
constexpr auto kPencilGeneral =
    Join(Join(std::array<SPageControl, 5>{Group("Direction"), FirstRadio(7355, "&One way"),
                                          Radio("&Down mill"), Radio("&Up mill"),
                                          Check(7326, "&Prefer climb milling")},
              kHomeAndRetracts),
         kStartHintY);

// Climb milling is a single check, 7326, so this page has no radio buttons. kZigZagRoughingGeneral
// repeats these first five controls and kWaterlineGeneral some of them, written out separately, so
// a change here does not reach those pages.
constexpr auto kAreaClearanceGeneral = Join(
    Join(std::array<SPageControl, 5>{Check(7326, "Climb &milling"), Check(6725, "&Link by Z level"),
                                     Check(7398, "Link &per cluster"),
                                     Label("Min profile &diameter:"), Edit(6801)},
         kHomeAndRetracts),
    kStartHintY);

// Two groups keep the settings of the two sorts of pass apart: the profile group has the five
// leading controls of kAreaClearanceGeneral, the raster group uses the ids 6768, 6766 and 6763 of
// kGeneral. The raster choice stops after two buttons, which keep the positions they have in
// kDirection.
constexpr auto kZigZagRoughingGeneral =
    Join(Join(std::array<SPageControl, 11>{Group("Profile Passes"), Check(7326, "Climb &milling"),
                                           Check(6725, "&Link by Z level"),
                                           Check(7398, "Link &per cluster"),
                                           Label("Min profile &diameter:"), Edit(6801),
                                           Group("Raster Passes"), FirstRadio(6768, "&One way"),
                                           Radio("&Bi-directional"), Check(6766, "R&everse order"),
                                           Check(6763, "&Reverse")},
              kHomeAndRetracts),
         kStartHintY);

// The climb milling check 7326 of the other level-by-level pages gives way to a choice of three
// bound to 7356, the id that the steep region of kRestFinishingLinkingGeneral also uses, in the
// same order. There is no per-cluster check (7398) here.
constexpr auto kWaterlineGeneral =
    Join(Join(std::array<SPageControl, 6>{FirstRadio(7356, "Climb &milling"),
                                          Radio("C&onventional milling"), Radio("&Bi-directional"),
                                          Check(6725, "&Link by Z level"),
                                          Label("Min profile &diameter:"), Edit(6801)},
              kHomeAndRetracts),
         kStartHintY);

// Shortest-route retracts are not offered: its button stays bound but
// hidden.
constexpr std::array<SPageControl, 7> kVerticalRetractsOnly = {
    Group("Style"),
    {EPageControl::RadioButton, "InvisibleButton", 6939, true, true},
    Radio("&Minimal vertical retract"),
    Radio("&Full vertical retract"),
    Group("Clearance"),
    Label("Clear surface &by:"),
    Edit(6952),
};
// The two pages that use this block join it last, after the start hint, while kGeneral has its
// ordering controls before the home point. The reverse order check 6766 is left out.
constexpr std::array<SPageControl, 2> kSimpleOrderingOnly = {Group("Order Passes"),
                                                             Check(6767, "S&imple ordering")};

// Made from shared blocks only: 7 + 16 + 1 + 2 = 26 controls. It has no direction group, so the
// retract style comes first.
constexpr auto kDrillingCycleGeneral =
    Join(Join(Join(kVerticalRetractsOnly, kHomeAndRetracts), kStartHintY), kSimpleOrderingOnly);

// The 17 controls in the middle have the ids and the order of kHomeAndRetracts followed by
// kStartHintY. They are written out because the two home point checks have access keys here, T and
// E. An edit to the shared blocks does not reach this page and must be repeated here.
constexpr auto kAlongCurveLinkingGeneral =
    Join(Join(kVerticalRetractsOnly,
              std::array<SPageControl, 17>{
                  Group("Home Point"), Label("&XYZ:"), Edit(7391), Edit(7392), Edit(7393),
                  Check(7432, "S&tart from home point"), Check(7431, "R&eturn to home point"),
                  Group("Retracts"), Label("Safe &Z:"), Edit(6755), Label("&Clearance plane:"),
                  Edit(6756), Check(7840, "Use clearance plane onl&y"), Group(),
                  Label("&Start hint:"), Edit(6753), Edit(6754)}),
         kSimpleOrderingOnly);

// The along-curve and the imported leads pages start with this block. kAreaClearanceLeads spells
// out the same four controls, and kLeads does too with an extra id on the middle button, so a
// change to the fitting choice has to be made in all three places.
constexpr std::array<SPageControl, 4> kTrimmingFit = {
    Group("Fitting"),
    FirstRadio(6940, "Machine &all of pass"),
    Radio("&Minimize trimming"),
    Radio("&Fully trim pass"),
};

// Vertical and horizontal leads each have an in and an out length: 6945 and 6946, then 6909 and
// 6962. The lead extension 7769 is on this page alone.
constexpr auto kAlongCurveLinkingLeads = Join(
    kTrimmingFit,
    std::array<SPageControl, 18>{
        Group("Trimming"), Label("Max &trimming distance:"), Edit(6942), Group("Vertical Leads"),
        Label("Lead &in:"), Edit(6945), Label("Lead &out:"), Edit(6946), Group("Horizontal Leads"),
        Label("L&ead in:"), Edit(6909), Label("Lea&d out:"), Edit(6962), Group("Extensions"),
        Label("Ramp e&xtension:"), Edit(6956), Label("&Lead extension:"), Edit(7769)});

// The direction controls have the ids of kDirection, but the up mill button takes P as its access
// key, and the Z level check 6725 follows them inside the same group. With the ordering and the
// shared blocks this makes 10 + 16 + 1 = 27 controls.
constexpr auto kImportedLinkingGeneral =
    Join(Join(std::array<SPageControl, 10>{Group("Direction"), FirstRadio(6768, "&One way"),
                                           Radio("&Bi-directional"), Radio("&Down mill"),
                                           Radio("U&p mill"), Check(6763, "&Reverse"),
                                           Check(6725, "&Link by Z level"), Group("Order Passes"),
                                           Check(6766, "R&everse order"),
                                           Check(6767, "S&imple ordering")},
              kHomeAndRetracts),
         kStartHintY);

// Shared by the two ramping pages, which both append the helix diameter, 6729, behind it. That
// label stays outside the block because its access key differs: E where it is free, L on the
// imported page, where "&Enable" already takes E.
constexpr std::array<SPageControl, 8> kRampChoice = {
    Label("Ma&x ramp angle:"),
    Edit(6734),
    Label("&Ramp height offset:"),
    Edit(6740),
    FirstRadio(6744, "&Profile ramping"),
    Radio("&Helix ramping"),
    Label("Min profile &diameter to ramp on:"),
    Edit(6731),
};

// The enabling check 7865 comes ahead of the shared block: 1 + 8 + 2 = 11 controls.
constexpr auto kImportedLinkingRamping =
    Join(Join(std::array<SPageControl, 1>{Check(7865, "&Enable")}, kRampChoice),
         std::array<SPageControl, 2>{Label("He&lix diameter:"), Edit(6729)});

// Adds the link radius 6780 and clearance 6787 of kAreaClearanceStrategy. The radius label uses K
// as its access key here, since L already belongs to "Straight &line" in the list it is joined to.
constexpr auto kImportedLinkingStrategy = Join(
    kConstantStepoverStrategy, std::array<SPageControl, 4>{Label("Lin&king radius:"), Edit(6780),
                                                           Label("Link &clearance:"), Edit(6787)});

// The ramp angle 6734 and the height offset 6740 are also in kRampChoice, so the Ramping and the
// Leads page of the imported passes each have a control for the same two ids. A range or meaning
// changed for one applies to both.
constexpr auto kImportedLinkingLeads =
    Join(kTrimmingFit, std::array<SPageControl, 22>{Group("Trimming"),
                                                    Label("Max &trimming distance:"),
                                                    Edit(6942),
                                                    Group(),
                                                    Label("Ramp e&xtension:"),
                                                    Edit(6956),
                                                    Group("Vertical Leads"),
                                                    Label("Lead &in:"),
                                                    Edit(6945),
                                                    Label("Lead &out:"),
                                                    Edit(6946),
                                                    Group("Horizontal Leads"),
                                                    Label("L&ead in:"),
                                                    Edit(6909),
                                                    Label("Max ram&p angle:"),
                                                    Edit(6734),
                                                    Label("&Ramp height offset:"),
                                                    Edit(6740),
                                                    Label("Lea&d out:"),
                                                    Edit(6962),
                                                    Label("&Lead out angle:"),
                                                    Edit(6804)});

// Shallow and steep regions each have a direction; the order of the passes
// is not reversed here.
constexpr auto kRestFinishingLinkingGeneral = Join(
    Join(std::array<SPageControl, 10>{Group("Shallow Region Direction"),
                                      FirstRadio(6768, "&One way"), Radio("&Bi-directional"),
                                      Radio("&Down mill"), Radio("&Up mill"),
                                      Check(6763, "&Reverse"), Group("Steep Region Direction"),
                                      FirstRadio(7356, "Climb &milling"),
                                      Radio("Con&ventional milling"), Radio("B&i-directional")},
         kHomeAndRetracts),
    kStartHintY);

// The same as kImportedLinkingRamping without the enabling check, 10 controls in all.
constexpr auto kAreaClearanceRamping =
    Join(kRampChoice, std::array<SPageControl, 2>{Label("H&elix diameter:"), Edit(6729)});

// Three label and edit pairs without a group. There is no choice of the way along the surface
// (6785), and the minimum pass length 6919 is on kAreaClearanceAdvanced3 instead.
constexpr SPageControl kAreaClearanceStrategy[] = {
    Label("&Stay on surface within:"), Edit(6943), Label("&Linking radius:"), Edit(6780),
    Label("Link &clearance:"),         Edit(6787),
};

// Also the base that kHorizontalAreaLeads and kWaterlineLeads extend, so a control added here
// appears on three pages. The ids are those of kLeads except 6779, but trimming comes before the
// vertical leads here.
constexpr std::array<SPageControl, 14> kAreaClearanceLeads = {
    Group("Fitting"),
    FirstRadio(6940, "Machine &all of pass"),
    Radio("&Minimize trimming"),
    Radio("&Fully trim pass"),
    Group("Trimming"),
    Label("Max &trimming distance:"),
    Edit(6942),
    Label("Ramp e&xtension:"),
    Edit(6956),
    Group("Vertical Leads"),
    Label("Lead &in:"),
    Edit(6945),
    Label("Lead &out:"),
    Edit(6946),
};

// Only the way out gets a horizontal lead, a length and an angle: 14 + 5 = 19 controls.
constexpr auto kHorizontalAreaLeads =
    Join(kAreaClearanceLeads,
         std::array<SPageControl, 5>{Group("Horizontal Leads"), Label("Lea&d out:"), Edit(6962),
                                     Label("&Lead out angle:"), Edit(6804)});

// Adds a horizontal lead on the way in as well, with its ramp angle and height offset, before the
// same lead-out controls as kHorizontalAreaLeads: 14 + 11 = 25 controls.
constexpr auto kWaterlineLeads =
    Join(kAreaClearanceLeads,
         std::array<SPageControl, 11>{
             Group("Horizontal Leads"), Label("L&ead in:"), Edit(6909), Label("Max ram&p angle:"),
             Edit(6734), Label("&Ramp height offset:"), Edit(6740), Label("Lea&d out:"), Edit(6962),
             Label("&Lead out angle:"), Edit(6804)});

// One of three "Advanced 3" lists. They share 6941, 6919 and 6953; this one has the profile
// ramping step 6774 and no surface ramping, and it alone has the advance distance 7293.
constexpr SPageControl kAreaClearanceAdvanced3[] = {
    Group("Trimming"),
    Label("Trimming &optimize limit:"),
    Edit(6941),
    Group("Profile Ramping"),
    Label("&Step forward:"),
    Edit(6774),
    Group(),
    Label("Minimum &pass length:"),
    Edit(6919),
    Label("&Narrow cutter (%):"),
    Edit(6953),
    Label("&Advance distance:"),
    Edit(7293),
};

// The only "Advanced 3" list with both ramping groups: the surface values 6792, 6783 and 6784 of
// kAdvanced3 and the profile step 6774 of kAreaClearanceAdvanced3.
constexpr SPageControl kWaterlineAdvanced3[] = {
    Group("Trimming"),
    Label("Trimming &optimize limit:"),
    Edit(6941),
    Group("Surface Ramping"),
    Label("&Number of steps:"),
    Edit(6792),
    Label("&Ramp angle delta (%):"),
    Edit(6783),
    Label("Max &linear deviation:"),
    Edit(6784),
    Group("Profile Ramping"),
    Label("&Step forward:"),
    Edit(6774),
    Group(),
    Label("Minimum &pass length:"),
    Edit(6919),
    Label("Narrow &cutter (%):"),
    Edit(6953),
};

// The id 6972 is also the "&Islands at same time" check of kConstantStepoverGeneral. The captions
// ask for different things, so how the value is read depends on the plan kind.
constexpr SPageControl kWaterlineAdvanced4[] = {
    Check(6972, "&Disable intelligent ordering within pockets"),
};

// The three styles stand in the order that kVerticalRetractsOnly repeats with its first button
// hidden, so reordering them here would part the two pages. Edit(7338) has no label of its own:
// the caption of check 7339 leads into it. The "within" distance 6951 is missing from that shorter
// block, which has only 6952.
constexpr SPageControl kRetracts[] = {
    Group("Style"),
    FirstRadio(6939, "&Shortest route"),
    Radio("&Minimal vertical retract", 6773),
    Radio("&Full vertical retract", 6776),
    Group("Smoothing"),
    Label("&Radius:"),
    Edit(6949),
    Group("Tip Inspection/Change"),
    Check(7339, "Force retract ever&y: "),
    Edit(7338),
    Group("Clearance"),
    Label("Clear surface &within:"),
    Edit(6951),
    Label("&Clear surface by:"),
    Edit(6952),
    Group("Curls"),
    Label("Curl o&ver:"),
    Edit(6947),
    Label("Curl &down:"),
    Edit(6948),
};

// The middle fitting button has its own id, 6779, which the other leads pages do not give it.
constexpr SPageControl kLeads[] = {
    Group("Fitting"),
    FirstRadio(6940, "Machine &all of pass"),
    Radio("&Minimize trimming", 6779),
    Radio("&Fully trim pass"),
    Group("Vertical Leads"),
    Label("Lead &in:"),
    Edit(6945),
    Label("Lead &out:"),
    Edit(6946),
    Group("Trimming"),
    Label("Max &trimming distance:"),
    Edit(6942),
    Group(),
    Label("Ramp e&xtension:"),
    Edit(6956),
};

// Further values for the same subject, 6915, 6914 and 6937, are on kAdvanced4.
constexpr SPageControl kDownUpMill[] = {
    Group(),
    Label("&Pass overlap:"),
    Edit(6911),
    Check(6917, "M&aintain milling direction"),
    Label("&Shallow angle:"),
    Edit(6913),
    Label("&Merge (%):"),
    Edit(6916),
};

// Each check is followed by a label and edit pair, so 6924 goes with 6922 and 6925 with 6923. The
// ids are not in numerical order and sorting them would mix up the pairs.
constexpr SPageControl kCleanup[] = {
    Group("Spikes"), Check(6922, "&Remove spikes"),          Label("&Max acceptable angle:"),
    Edit(6924),      Check(6923, "Only remove &end spikes"), Label("&Non-spike allowance:"),
    Edit(6925),
};

// Two edits share the shaft diameter label, 7424 first and then 7423, so their order decides which
// value is seen first.
constexpr SPageControl kShaftProfile[] = {
    Group(),
    Check(7327, "&Enable"),
    Label("&Tolerance:"),
    Edit(6877),
    Label("&Slice height:"),
    Edit(6876),
    Label("Shaft &diameter:"),
    Edit(7424),
    Edit(7423),
};

// The two overlap checks double as labels for the edits after them: 6928 is the range of 6927, and
// 6931 that of 6930. Each such pair has to stay together.
constexpr SPageControl kAdvanced1[] = {
    Group("Ordering"),
    Check(6926, "&Machine whole level before next"),
    Check(6927, "Limit &same level overlap, range:"),
    Edit(6928),
    Check(6929, "A&pproach"),
    Check(6930, "Limit &adjacent level overlap, range:"),
    Edit(6931),
    Check(6938, "Use prerequisite &back stack"),
    Group("Wandering"),
    Check(7857, "&Enable"),
    Label("Mi&nimum ratio:"),
    Edit(6958),
    Label("&Initial offset:"),
    Edit(6957),
    Label("Ma&ximum ratio:"),
    Edit(6959),
};

// The retract group here has the smoothing angle 6950, while the smoothing radius 6949 is on
// kRetracts.
constexpr SPageControl kAdvanced2[] = {
    Group(),
    Label("&Tolerance:"),
    Edit(6860),
    Label("&Minimum horizontal step forward:"),
    Edit(6863),
    Label("Maximum change in contact point &normal:"),
    Edit(6861),
    Label("Minimum &arc angle:"),
    Edit(6954),
    Group("Retracts"),
    Label("T&hinning tolerance:"),
    Edit(6955),
    Label("&Smoothing angle:"),
    Edit(6950),
};

// The minimum pass length 6919 is on kStrategy too, so a dialog that shows both pages has two
// controls for one value.
constexpr SPageControl kAdvanced3[] = {
    Group("Trimming"),
    Label("Trimming &optimize limit:"),
    Edit(6941),
    Group("Surface Ramping"),
    Label("&Number of steps:"),
    Edit(6792),
    Label("&Ramp angle delta (%):"),
    Edit(6783),
    Label("Max &linear deviation:"),
    Edit(6784),
    Group(),
    Label("Minimum &pass length:"),
    Edit(6919),
    Label("Narrow &cutter (%):"),
    Edit(6953),
};

// Goes with kDownUpMill, whose page has the everyday values of the same step.
constexpr SPageControl kAdvanced4[] = {
    Group("Down/Up Milling"),
    Label("Ma&ximum iterations:"),
    Edit(6915),
    Label("M&ove breaks:"),
    Edit(6914),
    Check(6937, "&Coagulate bunches"),
};

// One row for each of the 34 numbers in the header. The number alone identifies a page: eleven
// rows are titled "General", so a search by title would be ambiguous. The lists have different
// lengths, and each row takes its own in full.
const SPageTemplate kTemplates[] = {
    {kTemplateLinkingGeneral, "General", kGeneral},
    {kTemplateLinkingStrategy, "Strategy", kStrategy},
    {kTemplateLinkingRetracts, "Retracts", kRetracts},
    {kTemplateLinkingLeads, "Leads", kLeads},
    {kTemplateLinkingDownUpMill, "Down/Up Mill", kDownUpMill},
    {kTemplateLinkingCleanup, "Cleanup", kCleanup},
    {kTemplateLinkingShaftProfile, "Shaft Profile", kShaftProfile},
    {kTemplateLinkingAdvanced1, "Advanced 1", kAdvanced1},
    {kTemplateLinkingAdvanced2, "Advanced 2", kAdvanced2},
    {kTemplateLinkingAdvanced3, "Advanced 3", kAdvanced3},
    {kTemplateLinkingAdvanced4, "Advanced 4", kAdvanced4},
    {kTemplateBoundaryLinkingGeneral, "General", kBoundaryGeneral},
    {kTemplateConstantStepoverGeneral, "General", kConstantStepoverGeneral},
    {kTemplateConstantStepoverStrategy, "Strategy", kConstantStepoverStrategy},
    {kTemplatePencilGeneral, "General", kPencilGeneral},
    {kTemplateAreaClearanceGeneral, "General", kAreaClearanceGeneral},
    {kTemplateAreaClearanceRamping, "Ramping", kAreaClearanceRamping},
    {kTemplateAreaClearanceStrategy, "Strategy", kAreaClearanceStrategy},
    {kTemplateAreaClearanceLeads, "Leads", kAreaClearanceLeads},
    {kTemplateAreaClearanceAdvanced3, "Advanced 3", kAreaClearanceAdvanced3},
    {kTemplateHorizontalAreaLeads, "Leads", kHorizontalAreaLeads},
    {kTemplateZigZagRoughingGeneral, "General", kZigZagRoughingGeneral},
    {kTemplateWaterlineGeneral, "General", kWaterlineGeneral},
    {kTemplateWaterlineLeads, "Leads", kWaterlineLeads},
    {kTemplateWaterlineAdvanced3, "Advanced 3", kWaterlineAdvanced3},
    {kTemplateWaterlineAdvanced4, "Advanced 4", kWaterlineAdvanced4},
    {kTemplateDrillingCycleGeneral, "General", kDrillingCycleGeneral},
    {kTemplateAlongCurveLinkingGeneral, "General", kAlongCurveLinkingGeneral},
    {kTemplateAlongCurveLinkingLeads, "Leads", kAlongCurveLinkingLeads},
    {kTemplateImportedLinkingGeneral, "General", kImportedLinkingGeneral},
    {kTemplateImportedLinkingRamping, "Ramping", kImportedLinkingRamping},
    {kTemplateImportedLinkingStrategy, "Strategy", kImportedLinkingStrategy},
    {kTemplateImportedLinkingLeads, "Leads", kImportedLinkingLeads},
    {kTemplateRestFinishingLinkingGeneral, "General", kRestFinishingLinkingGeneral},
};
}  // namespace

// The span covers the whole table, which has static storage, so a caller may keep it for the rest
// of the run. It copies no rows and gives read access only.
std::span<const SPageTemplate> LinkingPageTemplates()
{
    return kTemplates;
}
