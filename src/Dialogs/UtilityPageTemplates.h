#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the pages of the assorted and utility plan dialogs.
inline constexpr std::uint32_t kTemplatePlanarPatchGeneral = 7243;
inline constexpr std::uint32_t kTemplateMetaPlanGeneral = 7251;
inline constexpr std::uint32_t kTemplateSisterToolingGeneral = 7259;
inline constexpr std::uint32_t kTemplateShaftProfileGeneral = 7264;
inline constexpr std::uint32_t kTemplateSelectPlanGeneral = 7266;
inline constexpr std::uint32_t kTemplateMachineAlongCurvePasses = 7756;
inline constexpr std::uint32_t kTemplateImportedPassesGeneral = 7819;
inline constexpr std::uint32_t kTemplateToolpathCheckerGeneral = 8070;

// The colour button of the select plan's page.
inline constexpr std::int32_t kControlSelectPlanColour = 7331;

std::span<const SPageTemplate> UtilityPageTemplates();
