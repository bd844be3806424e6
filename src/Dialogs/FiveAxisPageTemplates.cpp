/*
 * Lays out five-axis pages as constant arrays of groups, labels and controls, and lists them by
 * template number. A control made with a number is bound to the parameter of that id, while groups
 * and labels carry only text. A dialog picks its page by the number it hands to the page's
 * constructor, so each number in kTemplates must stay paired with its own array.
 */
#include "Dialogs/FiveAxisPageTemplates.h"

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
// The order of the texts is the order of the drop-down's entries: counting from 0, "4 Axis" is
// entry 1. Inserting a text in the middle moves the index of those after it.
constexpr const char* kOutputTypes[] = {"5 Axis", "4 Axis", "3 Axis"};
constexpr const char* kFourthAxes[] = {"Rotate  about X", "Rotate about Y", "Rotate about Z"};
constexpr const char* kCuttingTypes[] = {"One way", "Zig-zag", "Spiral"};
constexpr const char* kCuttingDirections[] = {"Climb", "Conventional"};
constexpr const char* kTiltPreferences[] = {"No Tilt",
                                            "Tilt relative to cut direction",
                                            "Tilt through point",
                                            "Tilt away from point",
                                            "Tilt through curve",
                                            "Tilt away from curve"};
constexpr const char* kAxes[] = {"X", "Y", "Z"};
constexpr const char* kLinkStrategies[] = {"Direct - straight line",   "Direct - spline curve",
                                           "Direct -  follow surface", "Retract to ramp distance",
                                           "Retract to lead distance", "Retract to clearance area"};
constexpr const char* kLeads[] = {"Direct", "Tangential arc", "Vertical tangential arc",
                                  "Horizontal tangential arc", "Tangential line"};

// Several edits may follow one label, as 8025, 8026 and 8027 do for the X, Y and Z of the tilt
// point. An ampersand marks the next letter as the keyboard shortcut, so "T&ilt" answers to I.
constexpr SPageControl kParallelCutsPasses[] = {
    Label("&Output type:"),
    List(8020, kOutputTypes),
    Label("&4th axis rotation:"),
    List(8021, kFourthAxes),
    Label("&Cutting tolerance:"),
    Edit(7983),
    Group("Path"),
    Label("Angle from &X to Y:"),
    Edit(8127),
    Label("C&utting type:"),
    List(8055, kCuttingTypes),
    Label("Angle from &Z to XY:"),
    Edit(8128),
    Label("Cu&tting direction:"),
    List(8057, kCuttingDirections),
    Label("St&epover:"),
    Edit(8059),
    Label("&Start point hint:"),
    Edit(8090),
    Edit(8091),
    Edit(8092),
    Group("Tilt Preference"),
    Label("Tilt &preference:"),
    List(8022, kTiltPreferences),
    Label("T&ilt point XYZ:"),
    Edit(8025),
    Edit(8026),
    Edit(8027),
    Label("&Lead/lag angle:"),
    Edit(8023),
    Label("S&ide tilt angle:"),
    Edit(8024),
    Group("Gouge Avoidance"),
    Check(8116, "Test &for holder gouging:"),
    Label("C&heck-surface clearance:"),
    Edit(8149),
    Check(7871, "Use p&rimary strategy - Tilt to side:"),
    Check(7882, "Test &Drive:"),
    Check(7883, "Test Chec&k:"),
    Check(7995, "Use seco&ndary strategy -  Retract along tool axis:"),
    Check(8002, "Test Dri&ve:"),
    Check(8003, "Test Check:"),
};

// The two Radio entries carry no id and belong to the group that FirstRadio opens for 7901, so
// they must follow it directly. The fields of plane, cylinder and sphere are all listed, whichever
// is chosen.
constexpr SPageControl kLinking[] = {
    Group("Clearance area"),
    FirstRadio(7901, "&Plane"),
    Radio("C&ylinder"),
    Radio("&Sphere"),
    Label("&Direction:"),
    List(7902, kAxes),
    Label("&Height:"),
    Edit(7903),
    Label("D&irection:"),
    List(8065, kAxes),
    Label("&Radius:"),
    Edit(7904),
    Label("&Through point:"),
    Edit(7905),
    Edit(7906),
    Edit(7907),
    Label("Ra&dius:"),
    Edit(8066),
    Label("&Centre:"),
    Edit(8067),
    Edit(8068),
    Edit(8069),
    Label("C&lear surface by:"),
    Edit(7911),
    Group("Strategy"),
    Label("Strategy:"),
    List(8146, kLinkStrategies),
    Group("Leads"),
    Label("Lead i&n:"),
    List(8028, kLeads),
    Label("Radi&us:"),
    Edit(8030),
    Label("&arc (deg):"),
    Edit(7921),
    Label("L&ength:"),
    Edit(7920),
    Label("Lead &out:"),
    List(8029, kLeads),
    Label("Radius:"),
    Edit(8031),
    Label("arc (de&g):"),
    Edit(7930),
    Label("Length:"),
    Edit(7929),
};

constexpr SPageControl kDebug[] = {
    Check(7985, " &Output bin file"),
    Check(7986, " &Activate development interface"),
};

const SPageTemplate kTemplates[] = {
    {kTemplateFiveAxisParallelCutsPasses, "Passes", kParallelCutsPasses},
    {kTemplateFiveAxisLinking, "Linking", kLinking},
    {kTemplateFiveAxisDebug, "Advanced::Debug", kDebug},
};
}  // namespace

std::span<const SPageTemplate> FiveAxisPageTemplates()
{
    return kTemplates;
}
