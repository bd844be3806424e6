/*
 * Numbers the page templates of the pattern passes dialogs and declares the table that describes
 * them. The dialogs build their pages from these ids and the rows of the table carry them too, so
 * both sides meet through the constants here.
 */
#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the pattern passes plans' pages and of the shared machining
// pages they show.
inline constexpr std::uint32_t kTemplateRasterPasses = 6966;
inline constexpr std::uint32_t kTemplateRadialPasses = 6733;
inline constexpr std::uint32_t kTemplateSpiralPasses = 6739;
inline constexpr std::uint32_t kTemplateSpiralAdvancedPasses = 7021;
inline constexpr std::uint32_t kTemplateBoundaryPasses = 7014;
inline constexpr std::uint32_t kTemplateMorphedPasses = 7247;
// Lower than the id of the passes page it belongs with, so the numbers say nothing about page
// order.
inline constexpr std::uint32_t kTemplateMorphedAdvancedPasses = 7246;
inline constexpr std::uint32_t kTemplatePencilPasses = 7078;
inline constexpr std::uint32_t kTemplateMachiningShaftProfile = 7256;
inline constexpr std::uint32_t kTemplateMachiningRestPasses = 7703;
inline constexpr std::uint32_t kTemplateMachiningSurfaces = 7245;
inline constexpr std::uint32_t kTemplateMachiningStepforward = 6703;
inline constexpr std::uint32_t kTemplateMachiningThinning = 6968;
inline constexpr std::uint32_t kTemplateMachiningBitangency = 6708;
inline constexpr std::uint32_t kTemplateMachiningBoundaryTrimming = 6707;

std::span<const SPageTemplate> PatternPageTemplates();
