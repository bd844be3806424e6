/*
 * Gives names to the numbers of the Z-level plan page templates and declares the function that
 * hands out their SPageTemplate rows. The numbers are all different but follow no sequence, so one
 * cannot be worked out from its neighbours.
 */
#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the Z-level plan pages.
inline constexpr std::uint32_t kTemplateWaterlinePasses = 7084;
inline constexpr std::uint32_t kTemplateAreaClearancePasses = 7083;
inline constexpr std::uint32_t kTemplateCoreRoughingPasses = 7540;
inline constexpr std::uint32_t kTemplateHorizontalAreaPasses = 7244;
inline constexpr std::uint32_t kTemplateZigZagRoughingPasses = 8037;
inline constexpr std::uint32_t kTemplateProfileSmoothing = 7255;
inline constexpr std::uint32_t kTemplateOffsetSmoothing = 7240;
inline constexpr std::uint32_t kTemplateAdaptiveStepdown = 6714;
inline constexpr std::uint32_t kTemplateAntiVibration = 7773;
inline constexpr std::uint32_t kTemplateEditPasses = 7268;
inline constexpr std::uint32_t kTemplateUndercutRemoval = 7254;
inline constexpr std::uint32_t kTemplateInflexions = 6712;
inline constexpr std::uint32_t kTemplateVoronoiWeave = 6711;
inline constexpr std::uint32_t kTemplateSmoothingOffset = 6710;
inline constexpr std::uint32_t kTemplateRestPasses = 7703;
inline constexpr std::uint32_t kTemplateThinning = 6968;
inline constexpr std::uint32_t kTemplateBoundaryTrimming = 6707;

// The span is a view that owns no rows, so the storage behind it has to outlive every user of the
// result.
std::span<const SPageTemplate> ZLevelPageTemplates();
