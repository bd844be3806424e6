/*
 * Describes two dialog pages as constant tables of controls and hands them out as one span. Each
 * page template ties an id and a title to its control table, and in the tables a label stands
 * directly before the field or list it names. Everything has static storage, so the span stays
 * valid after the call.
 */
#include "Dialogs/RestFinishingPageTemplates.h"

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
constexpr const char* kAreas[] = {"All", "Steep", "Shallow"};
constexpr const char* kSpiralConnections[] = {"None", "On surface", "Off surface"};
constexpr const char* kCornerConnections[] = {"None", "XY plane", "3D"};

// The ampersand marks a keyboard mnemonic, and no letter is used twice on this page; a new caption
// needs one that is still free, such as F, H or K. Under "Limits" the Min and Max labels head two
// columns, so Z and cut depth each have two edits.
constexpr SPageControl kPasses[] = {
    Group("Passes"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("To&lerance:"),
    Edit(6860),
    Label("Bitangency a&ngle:"),
    Edit(6750),
    Label("&Stepdown:"),
    Edit(6874),
    Label("Step&over:"),
    Edit(6873),
    Label("St&eep angle:"),
    Edit(8133),
    Group("Reference Cutter"),
    Label("Cutter &diameter:"),
    Edit(6747),
    Label("Corner &radius:"),
    Edit(6745),
    Group("Limits"),
    Label("Min"),
    Label("Max"),
    Label("&Z:"),
    Edit(6855),
    Edit(6856),
    Label("C&ut depth:"),
    Edit(8134),
    Edit(8135),
    Label("&Areas:"),
    List(8131, kAreas),
    Group("Connections"),
    Label("S&piral:"),
    List(8130, kSpiralConnections),
    Label("&Corner:"),
    List(8132, kCornerConnections),
    Label("Corner angle l&imit:"),
    Edit(8136),
    Check(8201, "Clock&wise"),
    Group("Point Spacing"),
    Check(8041, "Ena&ble maximum"),
    Label("Max se&gment length:"),
    Edit(6865),
};

// The rows are offset by one: each edit belongs to the label at the end of the row above, so 6752
// is the horizontal change.
constexpr SPageControl kBitangency[] = {
    Group(),    Label("Min &horizontal change:"),
    Edit(6752), Label("Max &vertical change:"),
    Edit(6759), Label("Change in contact point normal &threshold:"),
    Edit(6788), Label("Max contact point cho&rdal change:"),
    Edit(6751), Label("Change in contact point ch&ord threshold:"),
    Edit(6789), Label("&Big cell resolution:"),
    Edit(6749), Label("Re&solution:"),
    Edit(7287),
};

const SPageTemplate kTemplates[] = {
    {kTemplateRestFinishingPasses, "Passes", kPasses},
    {kTemplateBitangency, "Bitangency", kBitangency},
};
}  // namespace

std::span<const SPageTemplate> RestFinishingPageTemplates()
{
    return kTemplates;
}
