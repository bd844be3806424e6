#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the rest finishing plan's own pages.
inline constexpr std::uint32_t kTemplateRestFinishingPasses = 8129;
inline constexpr std::uint32_t kTemplateBitangency = 6708;

std::span<const SPageTemplate> RestFinishingPageTemplates();
