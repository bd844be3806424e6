#include "Tessellation/ColorDefinition.h"

#include <iterator>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Database/EntityArchive.h"
#include "Database/PendingEntity.h"

namespace {
// Packed 0xAABBGGRR colours of the kinds 0 to 7 until the settings hold them.
constexpr std::uint32_t kKindColors[] = {0xFF808080, 0xFF00FFFF, 0xFF00FF00, 0xFFC0C0C0,
                                         0xFF000000, 0xFFC0C0C0, 0xFF808080, 0xFF808080};
// The entity default colour until the settings hold it: opaque (52, 128, 230).
constexpr std::uint32_t kEntityDefaultColor = 0xFFE68034;

void WriteColor(EntityArchive& archive, const CColorDefinition::SColor& color)
{
    archive.WriteCount(color.size());
    for (const float value : color)
        archive.WriteValue(value);
}

// A vector of another length than four keeps its first four values, the
// rest zero: every colour here is four values long.
void ReadColor(EntityArchive& archive, CColorDefinition::SColor& color)
{
    const std::size_t count = archive.ReadBoundedCount(sizeof(float));
    color = {};
    for (std::size_t i = 0; i < count; ++i) {
        float value = 0;
        archive.ReadValue(value);
        if (i < color.size())
            color[i] = value;
    }
}
}  // namespace

CColorDefinition::CColorDefinition(std::int32_t typeNumber) : CEntityBase(typeNumber)
{
    SetColorRef(kEntityDefaultColor);
}

void CColorDefinition::SetColor(float newRed, float newGreen, float newBlue, float newAlpha)
{
    red = newRed, green = newGreen, blue = newBlue, alpha = newAlpha;
    ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    fifthColor = {0.0f, 0.4f, 0.0f, 1.0f};
    specular = {1.0f, 1.0f, 1.0f, 1.0f};
    emission = {0.05f, 0.05f, 0.05f, 1.0f};
    shininess = 65.0f;
}

void CColorDefinition::SetMatteColor(float newRed, float newGreen, float newBlue, float newAlpha)
{
    SetColor(newRed, newGreen, newBlue, newAlpha);
    specular = {0.0f, 0.0f, 0.0f, 1.0f};
    emission = {0.0f, 0.0f, 0.0f, 1.0f};
    shininess = 0.0f;
}

void CColorDefinition::SetColorRef(std::uint32_t packed)
{
    constexpr float kByte = 0.003921569f;
    SetColor(static_cast<float>(packed & 0xFF) * kByte,
             static_cast<float>((packed >> 8) & 0xFF) * kByte,
             static_cast<float>((packed >> 16) & 0xFF) * kByte,
             static_cast<float>(packed >> 24) * kByte);
}

void CColorDefinition::SetPackedColor(std::uint32_t packed)
{
    red = static_cast<float>(packed & 0xFF) / 255.0f;
    green = static_cast<float>((packed >> 8) & 0xFF) / 255.0f;
    blue = static_cast<float>((packed >> 16) & 0xFF) / 255.0f;
    alpha = static_cast<float>(packed >> 24) / 255.0f;
}

void CColorDefinition::Save(EntityArchive& archive)
{
    archive.WriteUInt32(kClassVersion);
    CEntityBase::Save(archive);
    WriteColor(archive, {red, green, blue, alpha});
    WriteColor(archive, ambient);
    WriteColor(archive, fifthColor);
    WriteColor(archive, specular);
    WriteColor(archive, emission);
    archive.WriteValue(shininess);
}

void CColorDefinition::Load(EntityArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadUInt32(version);
    if (version == 1) {
        std::uint32_t marker = 0;
        archive.ReadUInt32(marker);
        if (marker != 1)
            ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    } else if (version < 1 || version > kClassVersion) {
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    }
    archive.ReadEntityBase(*this);
    SColor diffuse{};
    ReadColor(archive, diffuse);
    red = diffuse[0], green = diffuse[1], blue = diffuse[2], alpha = diffuse[3];
    ReadColor(archive, ambient);
    ReadColor(archive, fifthColor);
    ReadColor(archive, specular);
    ReadColor(archive, emission);
    archive.ReadValue(shininess);
    // Before version 4 colours had no transparency.
    if (version < kClassVersion)
        alpha = 1.0f;
}

void CSystemColorDefinition::Save(EntityArchive&)
{
    RefusePendingEntitySave();
}

void CSystemColorDefinition::Refresh()
{
    const bool known = kind >= 0 && kind < static_cast<std::int32_t>(std::size(kKindColors));
    SetPackedColor(kKindColors[known ? kind : 0]);
}
