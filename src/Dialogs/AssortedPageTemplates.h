#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Pages of the tessellation, work-plane, detect-top, project settings and
// parameter-set plan dialogs.
inline constexpr std::uint32_t kTemplateTessellationGeneral = 6992;
inline constexpr std::uint32_t kTemplateTessellationWorkplane = 6989;
inline constexpr std::uint32_t kTemplateWorkPlaneDlg = 7269;
inline constexpr std::uint32_t kTemplateWorkPlaneRotate = 7711;
inline constexpr std::uint32_t kTemplateWorkPlaneTranslate = 7718;
inline constexpr std::uint32_t kTemplateWorkPlaneScale = 7719;
inline constexpr std::uint32_t kTemplateWorkPlaneMirror = 7720;
inline constexpr std::uint32_t kTemplateProjectSettingsGeneral = 7248;
inline constexpr std::uint32_t kTemplateUserVariables = 7706;
inline constexpr std::uint32_t kTemplateUVMacroPasses = 7595;
inline constexpr std::uint32_t kTemplateUVMacroLinking = 7276;
inline constexpr std::uint32_t kTemplateUVMacroCuttingParameters = 7274;
inline constexpr std::uint32_t kTemplateWaterlinePencilPasses = 7596;

// Controls the pages drive themselves.
inline constexpr std::int32_t kControlDifferentTolerancesLabel = 7605;
inline constexpr std::int32_t kControlWorkPlaneList = 6716;
inline constexpr std::int32_t kControlWorkPlaneRotate = 6717;
inline constexpr std::int32_t kControlWorkPlaneTranslate = 6718;
inline constexpr std::int32_t kControlWorkPlaneScale = 6719;
inline constexpr std::int32_t kControlWorkPlaneMirror = 6720;
inline constexpr std::int32_t kControlWorkPlaneEdit = 6721;
inline constexpr std::int32_t kControlWorkPlaneClearAll = 6723;
inline constexpr std::int32_t kControlCuttingSpeedUnit = 7646;
inline constexpr std::int32_t kControlUserVariablesList = 7705;

std::span<const SPageTemplate> AssortedPlanPageTemplates();
