#include "Dialogs/Drilling/DrillingPageTemplates.h"

#include <array>

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
// The part list and the picture have no parameter: the pages keep them
// themselves. The buttons "&Insert Part", "&Delete Part" and "&Reset" do
// nothing and are left out.
constexpr std::array<SPageControl, 13> kDrillingData = {
    Group("Tool Axis"),
    Label("&A rotation:"),
    Edit(7614),
    Label("&B rotation:"),
    Edit(7615),
    Label("&C rotation:"),
    Edit(7616),
    Check(7617, "Re&verse rotations"),
    Group("Load Drilling Data"),
    Check(7597, "&Load points in the geometry file as drilling data"),
    Check(7831, "Load points from a text &file"),
    Label("Filename:"),
    Edit(7832),
};

// The two part choices are drop-down lists whose selected index is the
// parameter's value: the page model binds them as edits of that index.
constexpr std::array<SPageControl, 30> kDrillingCycle = {
    Group("Cycle Parameters"),
    Label("&From start of part:"),
    Edit(7699),
    Label("&To end of part:"),
    Edit(7700),
    Label("Offset &start by:"),
    Edit(7830),
    Check(7704, "Dri&ll to depth"),
    Label("Setup &clearance:"),
    Edit(7555),
    Label("Dept&h:"),
    Edit(7542),
    Label("&Peck depth:"),
    Edit(7543),
    Label("D&well:"),
    Edit(7557),
    Label("P&itch:"),
    Edit(7559),
    Label("Bore &offset:"),
    Edit(7558),
    Label("&Diameter:"),
    Edit(7745),
    Group("Drilling From a Plane"),
    Check(7829, "Start drilling &at:"),
    Edit(7828),
    Check(7833, "&Measure depth from plane"),
    Label("Reference &XYZ:"),
    Edit(7825),
    Edit(7826),
    Edit(7827),
};

const SPageTemplate kTemplates[] = {
    {kTemplateDrillingDataGeneral, "Drilling Data", kDrillingData},
    {kTemplateDrillingCycleGeneralPage, "Cycle", kDrillingCycle},
};
}  // namespace

std::span<const SPageTemplate> DrillingPlanPageTemplates()
{
    return kTemplates;
}
