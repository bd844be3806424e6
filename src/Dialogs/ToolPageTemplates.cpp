/*
 * Describes the tool, cutter, holder, technology and gouge protection pages as constant tables of
 * controls, and picks the page that suits a tool kind. Rows shared by several pages are kept as
 * fragments and joined into whole pages at compile time, so editing a fragment changes each page
 * built from it. The finished pages stand in one table, each with its template id and title. The
 * functions that take a tool kind return only an id, which then has to be looked up in the span
 * from ToolPageTemplates. Nothing here changes at run time, so calls may come in any order.
 */
#include "Dialogs/ToolPageTemplates.h"

#include <array>

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
// Fills the control by position, so swapping fields in SPageControl would change what false and
// true mean here and could still compile. Both technology pages place the result directly after
// list 7142.
constexpr SPageControl Hidden(std::int32_t id)
{
    return {EPageControl::DropDownList, "", id, false, true};
}

// The rows every tool page template ends with.
constexpr std::array<SPageControl, 12> kToolPageTail = {Label("Shank defi&nition (d, z):"),
                                                        Edit(7206),
                                                        Label("T&oolholder (d, z):"),
                                                        Edit(6968),
                                                        Label("&Holder clearance:"),
                                                        Edit(6998),
                                                        Label("Required body length:"),
                                                        Edit(kCtrlRequiredBodyLength),
                                                        Label("Tool database:"),
                                                        Button(7633),
                                                        Button(7614),
                                                        Button(kCtrlToolPicture)};
// The array size is written out by hand: too many entries fail to compile, but a size larger than
// the list leaves blank controls at the end. The access letters d, r, a, f, s and b used here, and
// n, o and h in the tail, are all different, so a new caption needs another letter.
constexpr std::array<SPageControl, 16> kToolMillingHead = {Label("Recent tools:"),
                                                           List(kCtrlRecentTools),
                                                           Label("Tool name:"),
                                                           Edit(7144),
                                                           Label("Cutter &diameter:"),
                                                           Edit(7275),
                                                           Label("Corner &radius:"),
                                                           Edit(6845),
                                                           Label("T&aper (\u00b0 / side):"),
                                                           Edit(6995),
                                                           Label("&Flute length:"),
                                                           Edit(7000),
                                                           Label("&Shank diameter:"),
                                                           Edit(kCtrlShankDiameter),
                                                           Label("&Body length:"),
                                                           Edit(kCtrlBodyLength)};
// 16 head entries and 12 tail entries make a page of 28. The hole tool pages use kHoleToolTail
// instead of this tail, so a change to the shank, toolholder or database rows has to be made in
// both.
constexpr auto kToolMilling = Join(kToolMillingHead, kToolPageTail);

// The hole tools: the diameter row, tip angle, depth adjustment, then the
// body rows with the tip length.
constexpr std::array<SPageControl, 15> HoleToolHead(const char* listLabel, const char* diameter)
{
    // The head stops on the "Tip length:" caption, whose edit 7642 is the first entry of
    // kHoleToolTail. The two parts therefore belong together: a row inserted at the end of this
    // list would separate the caption from its field. Check 7643 carries its own text, so edit
    // 7644 beside it has no label.
    return {Label(listLabel),
            List(kCtrlRecentTools),
            Label("Tool name:"),
            Edit(7144),
            Label(diameter),
            Edit(7386),
            Label("Tip &angle:"),
            Edit(7602),
            Check(7643, "Depth adjustment:"),
            Edit(7644),
            Label("&Shank diameter:"),
            Edit(kCtrlShankDiameter),
            Label("Body l&ength:"),
            Edit(kCtrlBodyLength),
            Label("Tip length:")};
}
// Spelled out instead of calling HoleToolHead because the drill swaps two ids: kCtrlShankDiameter
// sits under "Drill diameter" and 7386 under "Shank diameter", the reverse of the reamer, tap and
// bore pages. Code that reads either field by id must know whether the page is a drill page.
constexpr std::array<SPageControl, 15> kDrillToolHead = {Label("Recent drills:"),
                                                         List(kCtrlRecentTools),
                                                         Label("Tool name:"),
                                                         Edit(7144),
                                                         Label("Drill &diameter:"),
                                                         Edit(kCtrlShankDiameter),
                                                         Label("Tip &angle:"),
                                                         Edit(7602),
                                                         Check(7643, "Depth adjustment:"),
                                                         Edit(7644),
                                                         Label("&Shank diameter:"),
                                                         Edit(7386),
                                                         Label("Body l&ength:"),
                                                         Edit(kCtrlBodyLength),
                                                         Label("Tip length:")};
// Begins with the field for the caption that ends the head, so it only makes sense after
// kDrillToolHead or a HoleToolHead result. With 15 entries before it and 13 here, each hole tool
// page has 28 controls.
constexpr std::array<SPageControl, 13> kHoleToolTail = {Edit(7642),
                                                        Label("Shank defi&nition (d, z):"),
                                                        Edit(7206),
                                                        Label("&Toolholder (d, z):"),
                                                        Edit(6968),
                                                        Label("&Holder clearance:"),
                                                        Edit(6998),
                                                        Label("Required body length:"),
                                                        Edit(kCtrlRequiredBodyLength),
                                                        Label("Tool database:"),
                                                        Button(7633),
                                                        Button(7614),
                                                        Button(kCtrlToolPicture)};
constexpr auto kToolDrill = Join(kDrillToolHead, kHoleToolTail);
constexpr auto kToolReamer =
    Join(HoleToolHead("Recent reamers:", "Ream &diameter:"), kHoleToolTail);
constexpr auto kToolTap = Join(HoleToolHead("Recent taps:", "Tap &diameter:"), kHoleToolTail);
constexpr auto kToolBore = Join(HoleToolHead("Recent bores:", "Bore &diameter:"), kHoleToolTail);

// A page of its own with no recent tools list and no toolholder rows. The name is edit 7146 where
// the tool pages have 7144, and the button after 7633 is 7600 where they have 7614.
constexpr SPageControl kCutterMilling[] = {Label("Cutter name:"),
                                           Edit(7146),
                                           Label("Cutter &diameter:"),
                                           Edit(7275),
                                           Label("Corner &radius:"),
                                           Edit(6845),
                                           Label("T&aper (\u00b0 / side):"),
                                           Edit(6995),
                                           Label("&Flute length:"),
                                           Edit(7000),
                                           Label("&Shank diameter:"),
                                           Edit(kCtrlShankDiameter),
                                           Label("&Body length:"),
                                           Edit(kCtrlBodyLength),
                                           Label("Shank defi&nition:"),
                                           Edit(7206),
                                           Label("Tool database:"),
                                           Button(7633),
                                           Button(7600),
                                           Button(kCtrlToolPicture)};

// Holds the rows that are the same for the drill and the other hole cutters. It ends before the
// shank diameter because that row's id depends on the kind.
constexpr std::array<SPageControl, 6> kHoleCutterMiddle = {
    Label("Tip &angle:"),   Edit(7602),           Label("Tip length:"), Edit(7642),
    Label("&Body length:"), Edit(kCtrlBodyLength)};
constexpr std::array<SPageControl, 8> kHoleCutterTail = {Check(7643, "Depth adjustment:"),
                                                         Edit(7644),
                                                         Label("Shank defi&nition:"),
                                                         Edit(7206),
                                                         Label("Tool database:"),
                                                         Button(7633),
                                                         Button(7600),
                                                         Button(kCtrlToolPicture)};
// Takes 7386 as the diameter field, which suits the reamer, tap and bore; the drill has its own
// head.
constexpr std::array<SPageControl, 4> HoleCutterHead(const char* name, const char* diameter)
{
    return {Label(name), Edit(7146), Label(diameter), Edit(7386)};
}
constexpr std::array<SPageControl, 2> kHoleCutterShank = {Label("&Shank diameter:"),
                                                          Edit(kCtrlShankDiameter)};
// Joins head, middle, shank and tail in that order: 4 + 6 + 2 + 8 gives 20 controls. The body
// length thus comes before the shank diameter, while on the hole tool pages it comes after.
constexpr auto HoleCutter(const char* name, const char* diameter)
{
    return Join(Join(Join(HoleCutterHead(name, diameter), kHoleCutterMiddle), kHoleCutterShank),
                kHoleCutterTail);
}
// Uses the same swap as kDrillToolHead, with kCtrlShankDiameter as the drill diameter.
// kDrillCutterShank holds the other half of the swap; changing one without the other would put the
// same id on the page twice.
constexpr std::array<SPageControl, 4> kDrillCutterHead = {
    Label("Drill name:"), Edit(7146), Label("Drill &diameter:"), Edit(kCtrlShankDiameter)};
constexpr std::array<SPageControl, 2> kDrillCutterShank = {Label("&Shank diameter:"), Edit(7386)};
// Repeats the joining order of HoleCutter with the drill's own head and shank, so a fragment added
// there has to be added here too.
constexpr auto kCutterDrill =
    Join(Join(Join(kDrillCutterHead, kHoleCutterMiddle), kDrillCutterShank), kHoleCutterTail);
constexpr auto kCutterReamer = HoleCutter("Reamer name:", "Ream &diameter:");
constexpr auto kCutterTap = HoleCutter("Tap name:", "Tap &diameter:");
constexpr auto kCutterBore = HoleCutter("Bore name:", "Bore &diameter:");

// Shares the toolholder and clearance fields 6968 and 6998 with the tool pages, but names the
// holder in 7157 and has 7601 after button 7633. The picture button comes early here, where the
// tool and cutter pages put it last.
constexpr SPageControl kHolder[] = {Label("Holder &name:"),
                                    Edit(7157),
                                    Button(kCtrlToolPicture),
                                    Button(kCtrlHolderBottomThickness),
                                    Label("T&oolholder (d, z):"),
                                    Edit(6968),
                                    Label("&Holder clearance:"),
                                    Edit(6998),
                                    Label("Tool &database:"),
                                    Button(7633),
                                    Button(7601)};

// Group entries only head the controls that follow them, up to the next group; the list itself
// stays flat. Moving an entry across a Group line therefore moves it to another section.
constexpr SPageControl kTechnology[] = {Group("Tool"),
                                        Label("&Tool number:"),
                                        Edit(7133),
                                        Group("Cutter"),
                                        Label("&Number of teeth:"),
                                        Edit(7258),
                                        Check(7804, "&Center cutting"),
                                        Label("Cutter step &over:"),
                                        Edit(7530),
                                        Label("Cutter step &down:"),
                                        Edit(7455),
                                        Group("Thickness"),
                                        Label("&XY Thickness:"),
                                        Edit(7457),
                                        Label("&Z Thickness:"),
                                        Edit(7456),
                                        Group("Machining"),
                                        Label("&Spindle speed:"),
                                        Edit(7141),
                                        Label("&Feed per tooth:"),
                                        Edit(7145),
                                        Label("Cutting feed&rate:"),
                                        Edit(kCtrlCuttingFeedrate),
                                        Label("Ramp do&wn:"),
                                        Edit(7805),
                                        Label("C&utting speed:"),
                                        Edit(kCtrlCuttingSpeed),
                                        Label("Cool&ant:"),
                                        List(7142),
                                        Hidden(7143)};
// Leaves out the cutter and thickness sections of kTechnology, so ids such as 7258, 7530 and 7457
// do not exist on this page. Field 7145 is on both pages but is captioned per turn here and per
// tooth there, so its value has to be read according to the page.
constexpr SPageControl kHoleTechnology[] = {Group("Tool"),
                                            Label("&Tool number:"),
                                            Edit(7133),
                                            Group("Machining"),
                                            Label("&Spindle speed:"),
                                            Edit(7141),
                                            Label("&Feed per turn:"),
                                            Edit(7145),
                                            Label("Cutting feed&rate:"),
                                            Edit(kCtrlCuttingFeedrate),
                                            Label("Ramp do&wn:"),
                                            Edit(7805),
                                            Label("C&utting speed:"),
                                            Edit(kCtrlCuttingSpeed),
                                            Label("Cool&ant:"),
                                            List(7142),
                                            Hidden(7143)};

// FirstRadio takes the id first and Radio takes the text first. The three ids, 7591, 6779 and
// 6773, are neither adjacent nor ascending, so the chosen option cannot be worked out as an offset
// from the first one.
constexpr SPageControl kGougeProtection[] = {
    Group("Gouge Protection"),       FirstRadio(7591, "&None"),       Radio("Holder &only", 6779),
    Radio("Holde&r and tool", 6773), Label("&Tool gouge allowance:"), Edit(7606)};

// Titles repeat: five rows are called "Tool" and two "Tool::Cutter::Advanced", so only the id
// tells the rows apart. Each id returned by the three functions below has a row here, and a new
// kind needs both a case there and a row here. The holder and gouge protection pages are not
// chosen by kind.
const SPageTemplate kTemplates[] = {
    {kTemplateToolMilling, "Tool", kToolMilling},
    {kTemplateToolBore, "Tool", kToolBore},
    {kTemplateToolDrill, "Tool", kToolDrill},
    {kTemplateToolReamer, "Tool", kToolReamer},
    {kTemplateToolTap, "Tool", kToolTap},
    {kTemplateCutterMilling, "Tool::Cutter", kCutterMilling},
    {kTemplateCutterDrill, "Tool::Drill", kCutterDrill},
    {kTemplateCutterReamer, "Tool::Reamer", kCutterReamer},
    {kTemplateCutterTap, "Tool::Tap", kCutterTap},
    {kTemplateCutterBore, "Tool::Bore", kCutterBore},
    {kTemplateHolder, "Tool::Holder", kHolder},
    {kTemplateToolTechnology, "Tool::Cutter::Advanced", kTechnology},
    {kTemplateHoleToolTechnology, "Tool::Cutter::Advanced", kHoleTechnology},
    {kTemplateGougeProtection, "Tool::Gouge Protection", kGougeProtection},
};
}  // namespace

// Returns an id and never fails: kinds without a case, including 0, 1, 6 and negative values, get
// the milling page.
std::uint32_t ToolPageTemplate(std::int32_t toolKind)
{
    switch (toolKind) {
    case 2:
        return kTemplateToolDrill;
    case 3:
        return kTemplateToolReamer;
    case 4:
        return kTemplateToolTap;
    case 5:
        return kTemplateToolBore;
    default:
        return kTemplateToolMilling;
    }
}

// Uses the same kind numbers as ToolPageTemplate, so both give pages for the same sort of tool;
// kind 3, for example, gives the reamer page in each. The two switches have to be extended
// together.
std::uint32_t CutterPageTemplate(std::int32_t toolKind)
{
    switch (toolKind) {
    case 2:
        return kTemplateCutterDrill;
    case 3:
        return kTemplateCutterReamer;
    case 4:
        return kTemplateCutterTap;
    case 5:
        return kTemplateCutterBore;
    default:
        return kTemplateCutterMilling;
    }
}

std::uint32_t TechnologyPageTemplate(std::int32_t toolKind)
{
    // The range goes one further than the cases of the other two functions. Kind 6 gets the hole
    // technology page here but the milling tool and cutter pages there, while kinds 1 and 7 get
    // milling pages from all three.
    return toolKind >= 2 && toolKind <= 6 ? kTemplateHoleToolTechnology : kTemplateToolTechnology;
}

std::span<const SPageTemplate> ToolPageTemplates()
{
    // The span views the static table without copying it, so it stays valid after the call and the
    // caller has nothing to free.
    return kTemplates;
}
