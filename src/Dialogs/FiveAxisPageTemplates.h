#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the five-axis plans' pages: the "Passes" page of each kind
// and the "Linking" and "Advanced::Debug" pages that the kinds share.
inline constexpr std::uint32_t kTemplateFiveAxisParallelCutsPasses = 8122;
inline constexpr std::uint32_t kTemplateFiveAxisMorphPasses = 8083;
inline constexpr std::uint32_t kTemplateFiveAxisSwarfPasses = 8054;
inline constexpr std::uint32_t kTemplateFiveAxisConversionPasses = 8053;
inline constexpr std::uint32_t kTemplateFiveAxisLinking = 8064;
inline constexpr std::uint32_t kTemplateFiveAxisDebug = 7984;

std::span<const SPageTemplate> FiveAxisPageTemplates();
