#include "plans/Framework/ParameterChoices.h"

#include <algorithm>
#include <string>

namespace {
constexpr const char* k6733[] = {"Off", "On", "Flood", "Air"};         // ToolpathCoolant
constexpr const char* k6744[] = {"Profile ramping", "Helix ramping"};  // ProfileRampStyle
constexpr const char* k6768[] = {"One way", "Bi-directional", "Down mill",
                                 "Up mill"};                        // LinkDirectionStyle
constexpr const char* k6785[] = {"Straight line", "Spline curve"};  // SurfaceRampStyle
constexpr const char* k6814[] = {"As in geometry file", "Prefer UV",
                                 "Prefer XYZ"};                      // TrimmingPreference
constexpr const char* k6843[] = {"Union", "Minus", "Intersection"};  // MetaOperation
constexpr const char* k6869[] = {"Millimetres", "Inches"};           // TapefileUnits
constexpr const char* k6939[] = {"Shortest route", "Minimal vertical retract",
                                 "Full vertical retract"};  // LinkRetractStyle
constexpr const char* k6940[] = {"Machine all of pass", "Minimize trimming",
                                 "Fully trim pass"};                // LinkTrimmingStyle
constexpr const char* k6978[] = {"Inside", "Outside"};              // KeepExteriorOfPasses
constexpr const char* k7121[] = {"Inwards", "Outwards", "Both"};    // OfffsetDirection
constexpr const char* k7289[] = {"centre point", "contact point"};  // BoundaryOffsetContactEnable
constexpr const char* k7334[] = {"Side",       "Down X",    "End",        "Down Y",
                                 "Top",        "Bottom",    "Front Left", "Front Right",
                                 "Back Right", "Back Left", "Custom"};
constexpr const char* k7349[] = {"Bounding box",  "Flat shaded",
                                 "Smooth shaded", "Shaded with Edge",
                                 "Wireframe",     "Wireframe with HLR"};  // BitmapDrawType
constexpr const char* k7355[] = {"One way", "Down mill", "Up mill"};  // LinkPencilDirectionStyle
constexpr const char* k7356[] = {"Climb milling", "Conventional milling",
                                 "Bi-directional"};  // LinkWaterlineDirectionStyle
constexpr const char* k7518[] = {"Disabled", "Limit stepover",
                                 "Fill in stepover"};  // RasterStepoverMode
// DrillingCycleType, by the strategy names of the cycles.
constexpr const char* k7548[] = {"Spot drilling",
                                 "Deep drilling",
                                 "Deep drilling - chip breaker",
                                 "Reaming",
                                 "Tapping - right-hand",
                                 "Tapping - left-hand",
                                 "Boring",
                                 "Boring - spindle orientate",
                                 "Bore milling"};
constexpr const char* k7560[] = {"Cones", "Disks"};  // InspectionResultsDisplayType
constexpr const char* k7591[] = {"None", "Holder only",
                                 "Holder and tool"};  // DrillingGougeProtection
constexpr const char* k7630[] = {"Simple ordering", "Adjacent ordering",
                                 "Pocket ordering"};  // LinkOrderingType
constexpr const char* k7636[] = {"Find cylindrical, conical and composite holes",
                                 "Find cylindrical and conical holes",
                                 "Find cylindrical holes only"};  // CheckHoleTypes
constexpr const char* k7645[] = {"First", "Second"};              // DetectHolesRestrictedAxis
constexpr const char* k7646[] = {"Positive", "Negative"};         // DetectHolesRestrictedAxisRange
constexpr const char* k7712[] = {"X Axis", "Y Axis", "Z Axis",
                                 "Custom"};                // WorkPlaneTransformationType
constexpr const char* k7740[] = {"All axes", "Axis ABC"};  // DetectByAxes
constexpr const char* k7742[] = {"All colors", "Include selected color",
                                 "Exclude selected color"};         // DetectByColour
constexpr const char* k7794[] = {"On the curve", "Left", "Right"};  // MachineAlongCurveSide
constexpr const char* k7870[] = {"Off", "Left", "Right"};           // MachineAlongCurveCutterComp
constexpr const char* k7901[] = {"Plane", "Cylinder", "Sphere"};    // FiveAxisLinkClearanceType
constexpr const char* k7902[] = {"X", "Y", "Z"};                 // FiveAxisLinkClearanceAxisPlane
constexpr const char* k8020[] = {"5 Axis", "4 Axis", "3 Axis"};  // FiveAxisCurOutputType
constexpr const char* k8021[] = {"Rotate  about X", "Rotate about Y",
                                 "Rotate about Z"};  // FiveAxisCur4Axis
constexpr const char* k8022[] = {"No Tilt",
                                 "Tilt relative to cut direction",
                                 "Tilt through point",
                                 "Tilt away from point",
                                 "Tilt through curve",
                                 "Tilt away from curve"};  // FiveAxis3to5ToolAxisControl
constexpr const char* k8028[] = {"Direct", "Tangential arc", "Vertical tangential arc",
                                 "Horizontal tangential arc",
                                 "Tangential line"};  // FiveAxis3to5LinkEntryType
constexpr const char* k8029[] = {"Direct", "Tangential arc", "Vertical tangential arc",
                                 "Horizontal tangential arc",
                                 "Tangential line"};               // FiveAxis3to5LinkExitType
constexpr const char* k8055[] = {"One way", "Zig-zag", "Spiral"};  // FiveAxisCurMachType
constexpr const char* k8057[] = {"Climb", "Conventional"};         // FiveAxisSwarfDirForOneWay
constexpr const char* k8060[] = {"Parallel to surface ruling", "Orthogonal to lead curve",
                                 " Orthogonal to toolpath"};  // FiveAxisCurSideTiltDefType
constexpr const char* k8065[] = {"X", "Y", "Z"};              // FiveAxisLinkClearanceAxisCyl
constexpr const char* k8121[] = {"Morph between curves", "Morph from curve",
                                 "Morph between surfaces",
                                 "Morph from surface"};                 // FiveAxisMorphPathPattern
constexpr const char* k8130[] = {"None", "On surface", "Off surface"};  // SpiralConnections
constexpr const char* k8131[] = {"All", "Steep", "Shallow"};            // RestAreasToMachine
constexpr const char* k8132[] = {"None", "XY plane", "3D"};             // CornerConnections
constexpr const char* k8146[] = {
    "Direct - straight line",   "Direct - spline curve",
    "Direct -  follow surface", "Retract to ramp distance",
    "Retract to lead distance", "Retract to clearance area"};  // FiveAxisLocalLinkStrategy
constexpr const char* k8189[] = {
    "None",      "Retract along tool axis", "Retract in Z", "Tilt", "Tilt (new)",
    "Side Tilt", "Lead/Lag Tilt",           "End toolpath"};  // FiveAxis3to5DlgColl1GougeAvoidance
constexpr const char* k8190[] = {
    "None",      "Retract along tool axis", "Retract in Z", "Tilt", "Tilt (new)",
    "Side Tilt", "Lead/Lag Tilt",           "End toolpath"};  // FiveAxis3to5DlgColl2GougeAvoidance

// Ordered by id. The meanings are those the plan dialogs offer in their radio
// groups and drop-down lists; the dialogs' tests hold them to this table.
// A parameter no dialog offers takes the choices its help text lists.
constexpr SParameterChoices kChoices[] = {
    {6733, k6733},       {6744, k6744},       {6768, k6768},       {6785, k6785}, {6814, k6814},
    {6843, k6843},       {6869, k6869, true}, {6939, k6939},       {6940, k6940}, {6978, k6978},
    {7121, k7121},       {7289, k7289},       {7334, k7334},       {7349, k7349}, {7355, k7355},
    {7356, k7356},       {7518, k7518},       {7548, k7548, true}, {7560, k7560}, {7591, k7591},
    {7630, k7630, true}, {7636, k7636},       {7645, k7645},       {7646, k7646}, {7712, k7712},
    {7740, k7740},       {7742, k7742},       {7794, k7794},       {7870, k7870}, {7901, k7901},
    {7902, k7902},       {8020, k8020},       {8021, k8021},       {8022, k8022}, {8028, k8028},
    {8029, k8029},       {8055, k8055},       {8057, k8057},       {8060, k8060}, {8065, k8065},
    {8121, k8121},       {8130, k8130},       {8131, k8131},       {8132, k8132}, {8146, k8146},
    {8189, k8189},       {8190, k8190},
};
}  // namespace

const SParameterChoices* FindParameterChoices(std::int32_t id)
{
    const auto found = std::ranges::lower_bound(kChoices, id, {}, &SParameterChoices::id);
    return found != std::end(kChoices) && found->id == id ? &*found : nullptr;
}

std::span<const SParameterChoices> AllParameterChoices()
{
    return kChoices;
}

CString ChoiceText(const SParameterChoices& choices, std::size_t value)
{
    return std::to_string(value) + " (" + choices.meanings[value] + ")";
}

CString ChoicesText(const SParameterChoices& choices)
{
    std::string text;
    for (std::size_t value = 0; value < choices.meanings.size(); ++value)
        text += (value ? ", " : "") + ChoiceText(choices, value);
    return text;
}
