#include "Tessellation/ColorDefinition.h"

#include <iterator>

#include "Database/PendingEntity.h"

namespace {
// Packed 0xAABBGGRR colours of the kinds 0 to 7 until the settings hold them.
constexpr std::uint32_t kKindColors[] = {0xFF808080, 0xFF00FFFF, 0xFF00FF00, 0xFFC0C0C0,
                                         0xFF000000, 0xFFC0C0C0, 0xFF808080, 0xFF808080};
}  // namespace

void CColorDefinition::Save(EntityArchive&)
{
    RefusePendingEntitySave();
}

void CColorDefinition::SetPackedColor(std::uint32_t packed)
{
    red = static_cast<float>(packed & 0xFF) / 255.0f;
    green = static_cast<float>((packed >> 8) & 0xFF) / 255.0f;
    blue = static_cast<float>((packed >> 16) & 0xFF) / 255.0f;
    alpha = static_cast<float>(packed >> 24) / 255.0f;
}

void CSystemColorDefinition::Refresh()
{
    const bool known = kind >= 0 && kind < static_cast<std::int32_t>(std::size(kKindColors));
    SetPackedColor(kKindColors[known ? kind : 0]);
}
