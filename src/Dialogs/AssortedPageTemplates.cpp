#include "Dialogs/AssortedPageTemplates.h"

#include <array>

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
constexpr SPageControl Hidden(EPageControl kind, const char* label, std::int32_t id)
{
    return {kind, label, id, false, true};
}
constexpr SPageControl PushButton(std::int32_t id, const char* label)
{
    return {EPageControl::Button, label, id, false};
}

constexpr SPageControl kDetectTopGeneral[] = {
    Group(),
    Check(6796, "Include &hidden geometry"),
    Check(6809, "Include &physically dependent geometry"),
    Label("Include &levels:"),
    Edit(6887),
};

constexpr const char* kTrimmingItems[] = {"As in geometry file", "Prefer UV", "Prefer XYZ"};

constexpr SPageControl kTessellationGeneral[] = {
    Group("Tolerances"),
    Label("&General:"),
    Edit(6813),
    Label("&P-Curve:"),
    Edit(6812),
    Group("Trimming"),
    Label("&Trimming:"),
    List(6814, kTrimmingItems),
    Group("Offset"),
    Check(7648, "O&ffset selected surfaces"),
    Label("Offs&et:"),
    Edit(7663),
    Check(7664, "&Use help direction:"),
    Edit(7665),
    Edit(7666),
    Edit(7667),
    Check(7621, "E&xternally trim selected surfaces"),
    Check(7603, "Re-tr&iangulate selected surfaces"),
    Check(8042, "Re&verse orientation of selected surfaces"),
    Hidden(EPageControl::Label, "This folder contains surfaces tessellated to different tolerances",
           kControlDifferentTolerancesLabel),
};

// The list view is no parameter control: the page fills it.
constexpr std::array<SPageControl, 7> kTessellationWorkplane = {
    PushButton(kControlWorkPlaneList, ""),
    PushButton(kControlWorkPlaneRotate, "&Rotate..."),
    PushButton(kControlWorkPlaneTranslate, "&Translate..."),
    PushButton(kControlWorkPlaneScale, "&Scale..."),
    PushButton(kControlWorkPlaneMirror, "&Mirror..."),
    PushButton(kControlWorkPlaneEdit, "&Edit..."),
    PushButton(kControlWorkPlaneClearAll, "&Clear All"),
};

constexpr auto kWorkPlaneDlg = Join(kTessellationWorkplane, std::array<SPageControl, 2>{
                                                                Label("Re&peat:"),
                                                                Edit(7437),
                                                            });

constexpr SPageControl kRotate[] = {
    Label("&Angle:"), Edit(7716),       FirstRadio(7712, "&X Axis"),
    Radio("&Y Axis"), Radio("&Z Axis"), Radio("&Custom:"),
    Edit(7713),       Edit(7714),       Edit(7715),
    Label("A&bout:"), Edit(7841),       Edit(7842),
    Edit(7843),
};

constexpr SPageControl kTranslate[] = {
    Label("&XYZ:"),
    Edit(7713),
    Edit(7714),
    Edit(7715),
};

constexpr SPageControl kScale[] = {
    FirstRadio(7712, "&Uniform:"),
    Radio("&Differential:"),
    Edit(7759),
    Edit(7716),
    Edit(7757),
    Edit(7758),
    Label("A&bout:"),
    Edit(7841),
    Edit(7842),
    Edit(7843),
};

constexpr SPageControl kMirror[] = {
    FirstRadio(7712, "&XY Plane"),
    Radio("&YZ Plane"),
    Radio("&ZX Plane"),
    Radio("&Custom:"),
    Edit(7713),
    Edit(7714),
    Edit(7715),
    Label("&About:"),
    Edit(7841),
    Edit(7842),
    Edit(7843),
};

constexpr const char* kSystemDefaults[] = {"<system defaults>"};
constexpr const char* kSystemDefault[] = {"<system default>"};
constexpr const char* kNoMaterial[] = {"<no material set>"};

constexpr SPageControl kProjectSettingsGeneral[] = {
    Label("&Folder:"),
    Edit(7019),
    Label("&Tape folder:"),
    Edit(7448),
    Label("T&oolsheet Folder:"),
    Edit(7858),
    Label("&Prefix:"),
    Edit(7020),
    Label("&Defaults:"),
    List(6850, kSystemDefaults),
    Label("&Engineer:"),
    Edit(7269),
    Label("Tool data&base:"),
    List(7637, kSystemDefault),
    Label("&Material:"),
    List(7592, kNoMaterial),
    Label("C&utting speed:"),
    Edit(7820),
    {EPageControl::Label, "mm/min", kControlCuttingSpeedUnit, false},
    Label("&Next tape number:"),
    Edit(7451),
    Label("&Comments:"),
    Edit(7022),
};

constexpr SPageControl kUserVariables[] = {
    Label("&Spark gap:"),
    Edit(7454),
    PushButton(kControlUserVariablesList, ""),
    Hidden(EPageControl::Edit, "", 7707),
    Hidden(EPageControl::Edit, "", 7708),
    Hidden(EPageControl::Edit, "", 8034),
};

constexpr SPageControl kUVMacroPasses[] = {
    Group("Passes"), Label("&XY Thickness:"), Edit(7457), Label("Z &Thickness:"),
    Edit(7456),      Label("To&lerance:"),    Edit(6860), Label("&Stepover:"),
    Edit(6873),
};

constexpr SPageControl kUVMacroLinking[] = {
    Group("Home Point"),
    Label("&XYZ:"),
    Edit(7391),
    Edit(7392),
    Edit(7393),
    Check(7431, "Return to home point"),
    Group("Plunging/Retracts "),
    Label("&Clearance plane:"),
    Edit(6756),
    Label("&Feedrate plane:"),
    Edit(7599),
};

constexpr SPageControl kUVMacroCuttingParameters[] = {
    Group("Cutter"),     Label("Cutter &diameter:"),
    Edit(7275),          Label("Corner &radius:"),
    Edit(6845),          Group("Feedrates"),
    Label("&Plunging:"), Edit(7598),
    Label("&Cutting:"),  Edit(6776),
};

constexpr SPageControl kWaterlinePencilPasses[] = {
    Group("Passes"), Label("To&lerance:"),
    Edit(6860),      Label("&Normal step length:"),
    Edit(7610),      Label("&Final step length:"),
    Edit(7611),      Group("Limits"),
    Label("&Z:"),    Edit(6855),
    Edit(6856),      Label("T&ransition angle:"),
    Edit(7609),      Label("Tr&ansition overlap"),
    Edit(7613),
};

const SPageTemplate kTemplates[] = {
    {6794, "General", kDetectTopGeneral},
    {6793, "General", kDetectTopGeneral},
    {6797, "General", kDetectTopGeneral},
    {6798, "General", kDetectTopGeneral},
    {kTemplateTessellationGeneral, "General", kTessellationGeneral},
    {kTemplateTessellationWorkplane, "Workplane", kTessellationWorkplane},
    {kTemplateWorkPlaneDlg, "Workplane", kWorkPlaneDlg},
    {kTemplateWorkPlaneRotate, "General", kRotate},
    {kTemplateWorkPlaneTranslate, "General", kTranslate},
    {kTemplateWorkPlaneScale, "General", kScale},
    {kTemplateWorkPlaneMirror, "General", kMirror},
    {kTemplateProjectSettingsGeneral, "General", kProjectSettingsGeneral},
    {kTemplateUserVariables, "User Variables", kUserVariables},
    {kTemplateUVMacroPasses, "Passes", kUVMacroPasses},
    {kTemplateUVMacroLinking, "Linking", kUVMacroLinking},
    {kTemplateUVMacroCuttingParameters, "Cutting Parameters", kUVMacroCuttingParameters},
    {kTemplateWaterlinePencilPasses, "Passes", kWaterlinePencilPasses},
};
}  // namespace

std::span<const SPageTemplate> AssortedPlanPageTemplates()
{
    return kTemplates;
}
