#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the area detection plans' own pages.
inline constexpr std::uint32_t kTemplateRestAreaBoundaries = 6709;
inline constexpr std::uint32_t kTemplateShallowAreaBoundaries = 7022;
inline constexpr std::uint32_t kTemplateContactAreaBoundaries = 6704;
inline constexpr std::uint32_t kTemplateTheoreticalRestBoundaries = 7026;
inline constexpr std::uint32_t kTemplateAreaSmoothing = 7081;
inline constexpr std::uint32_t kTemplateAreaOffsetting = 7023;
// No resource id of its own is known for this page: one the others leave free.
inline constexpr std::uint32_t kTemplateFilletSurfacesGeneral = 7029;

std::span<const SPageTemplate> AreaDetectionPageTemplates();
