#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

inline constexpr std::uint32_t kTemplateDrillingDataGeneral = 7530;
inline constexpr std::uint32_t kTemplateDrillingCycleGeneralPage = 7539;

// The controls of the drilling data and drilling cycle pages.
std::span<const SPageTemplate> DrillingPlanPageTemplates();
