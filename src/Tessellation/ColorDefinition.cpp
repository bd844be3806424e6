#include "Tessellation/ColorDefinition.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/ProgramSettings.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityArchive.h"

namespace {
// The standard system colours by number, 0xBBGGRR with alpha 0 as the
// system gives them: a desktop without the system's colour scheme takes its
// usual ones. Window text (8) and highlight (13) are the program settings'.
constexpr std::uint32_t kRgb = 0x00FFFFFF;
constexpr std::uint32_t kSystemColors[] = {0xC8C8C8,
                                           0x000000,
                                           0xD1B499,
                                           0xDBCDBF,
                                           0xF0F0F0,
                                           0xFFFFFF,
                                           0x646464,
                                           0x000000,
                                           CProgramSettings::kSystemWindowText& kRgb,
                                           0x000000,
                                           0xB4B4B4,
                                           0xFCF7F4,
                                           0xABABAB,
                                           CProgramSettings::kSystemHighlight& kRgb,
                                           0xFFFFFF,
                                           0xF0F0F0,
                                           0xA0A0A0,
                                           0x6D6D6D,
                                           0x000000,
                                           0x000000,
                                           0xFFFFFF,
                                           0x696969,
                                           0xE3E3E3,
                                           0x000000,
                                           0xE1FFFF,
                                           0x000000,
                                           0xCC6600,
                                           0xEAD1B9,
                                           0xF2E4D7,
                                           0xFF9933,
                                           0xF0F0F0};

// Each channel to 8 bits, truncated: the form the settings hold colours in.
std::uint32_t PackChannel(float value, int shift)
{
    // A channel that is no number, or none a byte can hold, packs as 0.
    if (!(std::fabs(value) < 1e6f))
        return 0;
    return (static_cast<std::uint32_t>(static_cast<std::int64_t>(value * 255.0f)) & 0xFF) << shift;
}
// The entity default colour where the settings hold none: opaque (52, 128, 230).
constexpr std::uint32_t kEntityDefaultColor = 0xFFE68034;
}  // namespace

// Read once per process: colours are made in numbers while files load and
// pages come in, and each settings read opens its key anew.
std::uint32_t EntityDefaultColor()
{
    static const std::uint32_t color = static_cast<std::uint32_t>(
        CRegistrySettings::Instance().ReadInt("9\\Options\\Colors", "Entity Default",
                                              static_cast<std::int32_t>(kEntityDefaultColor)));
    return color;
}

namespace {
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
    SetColorRef(EntityDefaultColor());
}

CColorDefinition::SMaterial CColorDefinition::LitMaterial(float newRed, float newGreen,
                                                          float newBlue, float newAlpha)
{
    return {{newRed, newGreen, newBlue, newAlpha},
            {0.2f, 0.2f, 0.2f, 1.0f},
            {1.0f, 1.0f, 1.0f, 1.0f},
            {0.05f, 0.05f, 0.05f, 1.0f},
            65.0f};
}

void CColorDefinition::SetColor(float newRed, float newGreen, float newBlue, float newAlpha)
{
    const SMaterial lit = LitMaterial(newRed, newGreen, newBlue, newAlpha);
    red = newRed, green = newGreen, blue = newBlue, alpha = newAlpha;
    ambient = lit.ambient;
    fifthColor = {0.0f, 0.4f, 0.0f, 1.0f};
    specular = lit.specular;
    emission = lit.emission;
    shininess = lit.shininess;
}

void CColorDefinition::ApplyMaterial(const SMaterial& material, std::int32_t style)
{
    const auto& [red, green, blue, alpha] = material.diffuse;
    if (alpha == 1.0f)
        glBlendFunc(GL_ONE, GL_ZERO);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Styles outside 2 to 20 draw in whatever colour is current.
    if (style < 2 || style > 20)
        return;
    switch (style) {
    case 11:
    case 12:
    case 13:
    case 17:
    case 18:
        glDisable(GL_LINE_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_DITHER);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular.data());
        glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &material.shininess);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, material.emission.data());
        break;
    default:
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
        break;
    }
    glColor4f(red, green, blue, alpha);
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

void CSystemColorDefinition::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    CColorDefinition::Save(archive);
    archive.WriteValue(kind).WriteValue(ownerType).WriteValue(index);
}

void CSystemColorDefinition::Load(EntityArchive& archive)
{
    std::int32_t version = 0;
    archive.ReadValue(version);
    if (version != kClassVersion)
        ThrowEntityArchiveException(kMsgArchiveNewerVersion);
    CColorDefinition::Load(archive);
    archive.ReadValue(kind).ReadValue(ownerType).ReadValue(index);
    UpdateColor();
}

void CSystemColorDefinition::UpdateColor()
{
    std::uint32_t packed = PackChannel(red, 0) | PackChannel(green, 8) | PackChannel(blue, 16) |
                           PackChannel(alpha, 24);
    const CProgramSettings& settings = CProgramSettings::Instance();
    switch (kind) {
    case kSelection:
        packed = settings.GetSelectColour();
        break;
    case 2:
        packed = settings.GetOverlayColour();
        break;
    case kDefaultOfType:
        packed = settings.GetEntityColour(ownerType, static_cast<std::size_t>(std::max(index, 0)));
        break;
    case 4:
        packed = settings.GetGraphicsBackgroundColour();
        break;
    case 5:
        packed = settings.GetFrontFaceColour();
        break;
    case 6:
        packed = settings.GetBackFaceColour();
        break;
    case kSystemColor:
        if (index >= 0 && static_cast<std::size_t>(index) < std::size(kSystemColors))
            packed = kSystemColors[index];
        break;
    default:
        break;
    }
    const auto channel = [packed](int shift) {
        return static_cast<float>((packed >> shift) & 0xFF) / 255.0f;
    };
    if (kind == kSelection)
        SetMatteColor(channel(0), channel(8), channel(16), channel(24));
    else
        SetColor(channel(0), channel(8), channel(16), channel(24));
}
