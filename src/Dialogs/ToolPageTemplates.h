#pragma once
#include <cstdint>
#include <span>

#include "Dialogs/PlanPages.h"

// Templates of the tool pages every machining plan dialog shares, by tool
// kind: the tool page, the cutter page, the holder, technology and
// gouge-protection pages.
inline constexpr std::uint32_t kTemplateToolMilling = 7780;
inline constexpr std::uint32_t kTemplateToolBore = 7781;
inline constexpr std::uint32_t kTemplateToolDrill = 7783;
inline constexpr std::uint32_t kTemplateToolReamer = 7784;
inline constexpr std::uint32_t kTemplateToolTap = 7785;
inline constexpr std::uint32_t kTemplateCutterMilling = 7249;
inline constexpr std::uint32_t kTemplateCutterDrill = 7556;
inline constexpr std::uint32_t kTemplateCutterReamer = 7766;
inline constexpr std::uint32_t kTemplateCutterTap = 7767;
inline constexpr std::uint32_t kTemplateCutterBore = 7768;
inline constexpr std::uint32_t kTemplateHolder = 7786;
inline constexpr std::uint32_t kTemplateToolTechnology = 7764;
inline constexpr std::uint32_t kTemplateHoleToolTechnology = 7818;
inline constexpr std::uint32_t kTemplateGougeProtection = 7806;

// The page-own controls of the tool templates; the plans declare no
// parameter of these ids, so the pages drive them.
inline constexpr std::int32_t kCtrlToolPicture = 7273;
inline constexpr std::int32_t kCtrlRecentTools = 7324;
inline constexpr std::int32_t kCtrlRequiredBodyLength = 7362;
inline constexpr std::int32_t kCtrlRequiredBodyLengthLabel = 7290;
inline constexpr std::int32_t kCtrlBodyLength = 7621;
inline constexpr std::int32_t kCtrlShankDiameter = 7622;
inline constexpr std::int32_t kCtrlHolderBottomThickness = 7607;
inline constexpr std::int32_t kCtrlCuttingFeedrate = 7640;
inline constexpr std::int32_t kCtrlCuttingSpeed = 7641;

std::uint32_t ToolPageTemplate(std::int32_t toolKind);
std::uint32_t CutterPageTemplate(std::int32_t toolKind);
std::uint32_t TechnologyPageTemplate(std::int32_t toolKind);

std::span<const SPageTemplate> ToolPageTemplates();
