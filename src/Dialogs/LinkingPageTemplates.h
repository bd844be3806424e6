/*
 * Numbers the linking pages and declares the one function that gives access to their templates. A
 * dialog names a page by its number, and the table behind LinkingPageTemplates() has one row for
 * each number. The numbers are not consecutive and must stay distinct, since several pages share a
 * title.
 */
#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the linking plan pages.
inline constexpr std::uint32_t kTemplateLinkingGeneral = 6974;
inline constexpr std::uint32_t kTemplateLinkingStrategy = 7260;
inline constexpr std::uint32_t kTemplateLinkingRetracts = 6977;
inline constexpr std::uint32_t kTemplateLinkingLeads = 6961;
inline constexpr std::uint32_t kTemplateLinkingDownUpMill = 6983;
inline constexpr std::uint32_t kTemplateLinkingCleanup = 6980;
inline constexpr std::uint32_t kTemplateLinkingShaftProfile = 7256;
inline constexpr std::uint32_t kTemplateLinkingAdvanced1 = 6986;
// 7000 is also a parameter id in kCutterValues of the machining dialog, as is 7258 below. Template
// numbers and parameter ids overlap, so one must not be looked up as the other.
inline constexpr std::uint32_t kTemplateLinkingAdvanced2 = 7000;
inline constexpr std::uint32_t kTemplateLinkingAdvanced3 = 7252;
inline constexpr std::uint32_t kTemplateLinkingAdvanced4 = 7004;
inline constexpr std::uint32_t kTemplateBoundaryLinkingGeneral = 7017;
// The constant-stepover kind replaces two pages of the standard set, this one and its strategy
// page.
inline constexpr std::uint32_t kTemplateConstantStepoverGeneral = 6726;
inline constexpr std::uint32_t kTemplateConstantStepoverStrategy = 7270;
inline constexpr std::uint32_t kTemplatePencilGeneral = 6715;
// The pages of the kinds whose passes are made level by level.
inline constexpr std::uint32_t kTemplateAreaClearanceGeneral = 6724;
inline constexpr std::uint32_t kTemplateAreaClearanceRamping = 7209;
inline constexpr std::uint32_t kTemplateAreaClearanceStrategy = 7202;
inline constexpr std::uint32_t kTemplateAreaClearanceLeads = 7028;
inline constexpr std::uint32_t kTemplateAreaClearanceAdvanced3 = 7009;
inline constexpr std::uint32_t kTemplateHorizontalAreaLeads = 7258;
inline constexpr std::uint32_t kTemplateZigZagRoughingGeneral = 8036;
// The waterline pages replace the general, leads and third advanced page of the level-by-level set
// and add a fourth advanced one.
inline constexpr std::uint32_t kTemplateWaterlineGeneral = 7215;
inline constexpr std::uint32_t kTemplateWaterlineLeads = 7002;
inline constexpr std::uint32_t kTemplateWaterlineAdvanced3 = 7253;
inline constexpr std::uint32_t kTemplateWaterlineAdvanced4 = 7211;
inline constexpr std::uint32_t kTemplateDrillingCycleGeneral = 7581;
inline constexpr std::uint32_t kTemplateAlongCurveLinkingGeneral = 7770;
inline constexpr std::uint32_t kTemplateAlongCurveLinkingLeads = 7790;
inline constexpr std::uint32_t kTemplateImportedLinkingGeneral = 7820;
inline constexpr std::uint32_t kTemplateImportedLinkingRamping = 7856;
inline constexpr std::uint32_t kTemplateImportedLinkingStrategy = 7854;
inline constexpr std::uint32_t kTemplateImportedLinkingLeads = 7855;
inline constexpr std::uint32_t kTemplateRestFinishingLinkingGeneral = 8138;

// Returns a view of a table with static storage, in the order of its rows, which is not numerical.
std::span<const SPageTemplate> LinkingPageTemplates();
