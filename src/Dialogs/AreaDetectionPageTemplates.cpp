#include "Dialogs/AreaDetectionPageTemplates.h"

#include <array>

#include "Dialogs/PageControls.h"

using namespace PageControls;

namespace {
constexpr std::array<SPageControl, 6> kThicknessAndResolution = {
    Label("&XY Thickness:"), Edit(7457), Label("Z &Thickness:"), Edit(7456),
    Label("Re&solution:"),   Edit(6970)};
constexpr std::array<SPageControl, 9> kLimits = {
    Group("Limits"),  Label("&Z:"), Edit(6855), Edit(6856),
    Label("&Angle:"), Edit(6852),   Edit(6853), Check(6881, "&Contact areas only")};

constexpr std::array<SPageControl, 6> kRestOwn = {Label("Min &material depth:"),
                                                  Edit(6741),
                                                  Label("Min d&iameter:"),
                                                  Edit(6985),
                                                  Label("&Offset:"),
                                                  Edit(6976)};
constexpr auto kRestBoundaries = Join(Join(kThicknessAndResolution, kRestOwn), kLimits);

constexpr std::array<SPageControl, 4> kShallowOwn = {Label("&Min diameter:"), Edit(6985),
                                                     Label("&Offset:"), Edit(6976)};
constexpr auto kShallowBoundaries = Join(Join(kThicknessAndResolution, kShallowOwn), kLimits);

const char* const kConstrainItems[] = {"centre point", "contact point"};
constexpr std::array<SPageControl, 16> kContactBoundaries = {Label("&XY Thickness:"),
                                                             Edit(7457),
                                                             Label("Z &Thickness:"),
                                                             Edit(7456),
                                                             Label("&Overthickness:"),
                                                             Edit(7291),
                                                             Label("Re&solution:"),
                                                             Edit(6970),
                                                             Label("&Min diameter:"),
                                                             Edit(6985),
                                                             Label("O&ffset:"),
                                                             Edit(6976),
                                                             Label("Co&nstrain:"),
                                                             List(7289, kConstrainItems),
                                                             Group("Surf/Surf Tolerances"),
                                                             Label("Maximum &gap:")};
constexpr std::array<SPageControl, 12> kContactRest = {Edit(7760),
                                                       Label("Maximum &lip:"),
                                                       Edit(7747),
                                                       Group("Limits"),
                                                       Label("&Z:"),
                                                       Edit(6855),
                                                       Edit(6856),
                                                       Label("&Angle:"),
                                                       Edit(6852),
                                                       Edit(6853),
                                                       Check(6881, "&Contact areas only"),
                                                       Check(7763, "Allo&w encroachment")};
constexpr auto kContactPage = Join(kContactBoundaries, kContactRest);

constexpr SPageControl kTheoreticalRestBoundaries[] = {
    Group("Reference Cutter"),
    Label("Cutter &diameter:"),
    Edit(6747),
    Label("Corner &radius:"),
    Edit(6745),
    Group("Boundaries"),
    Label("&XY Thickness:"),
    Edit(7457),
    Label("Z &Thickness:"),
    Edit(7456),
    Label("Min d&iameter:"),
    Edit(6985),
    Label("&Offset:"),
    Edit(6976),
    Group("Limits"),
    Label("&Z:"),
    Edit(6855),
    Edit(6856),
    Label("Min &material depth:"),
    Edit(6741),
    Group(),
    Label("Re&solution:"),
    Edit(6970),
};

constexpr SPageControl kSmoothing[] = {Label("&Max divergence:"), Edit(6982)};
constexpr SPageControl kOffsetting[] = {
    Label("&Fibre endpoint tolerance:"),        Edit(6973),
    Label("&Offset fibre endpoint tolerance:"), Edit(6994),
    Label("Minimum &horizontal step forward:"), Edit(6988),
    Label("Maximum &vertical step forward:"),   Edit(6991),
};

constexpr SPageControl kFilletGeneral[] = {
    Label("&Tolerance:"), Edit(6860), Label("Re&solution:"),       Edit(7287),
    Label("Minimum &Z:"), Edit(6855), Label("Number of &facets:"), Edit(6830),
};

const SPageTemplate kTemplates[] = {
    {kTemplateRestAreaBoundaries, "Boundaries", kRestBoundaries},
    {kTemplateShallowAreaBoundaries, "Boundaries", kShallowBoundaries},
    {kTemplateContactAreaBoundaries, "Boundaries", kContactPage},
    {kTemplateTheoreticalRestBoundaries, "Boundaries", kTheoreticalRestBoundaries},
    {kTemplateAreaSmoothing, "Smoothing", kSmoothing},
    {kTemplateAreaOffsetting, "Offsetting", kOffsetting},
    {kTemplateFilletSurfacesGeneral, "General", kFilletGeneral},
};
}  // namespace

std::span<const SPageTemplate> AreaDetectionPageTemplates()
{
    return kTemplates;
}
