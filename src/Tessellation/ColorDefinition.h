#pragma once
#include <array>
#include <cstdint>

#include "Database/EntityBase.h"

// A colour as an entity: the material of whatever refers to it. The diffuse
// colour, red, green, blue and alpha in 0 to 1, is the colour proper.
class CColorDefinition : public CEntityBase
{
public:
    static constexpr std::uint32_t kClassVersion = 4;
    using SColor = std::array<float, 4>;

    explicit CColorDefinition(std::int32_t typeNumber = kTypeColorDefinition);

    // Version 4; versions 2 and 3 (and 1 marked so) read with an opaque
    // diffuse colour; any other raises 5712.
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // The diffuse colour with the lit material's other terms.
    void SetColor(float newRed, float newGreen, float newBlue, float newAlpha);
    // SetColor of the 8-bit channels of 0xAABBGGRR.
    void SetColorRef(std::uint32_t packed);
    // As SetColor, without specular, emission and shininess.
    void SetMatteColor(float newRed, float newGreen, float newBlue, float newAlpha);
    // Unpacks the 8-bit channels of 0xAABBGGRR into the diffuse colour only.
    void SetPackedColor(std::uint32_t packed);

    float red = 0, green = 0, blue = 0, alpha = 0;  // diffuse
    SColor ambient{};
    SColor fifthColor{};  // saved, never drawn
    SColor specular{};
    SColor emission{};
    float shininess = 0;
};

// A colour that follows a setting of the program: one of the system colours,
// or a default colour of an entity type.
// Placeholder: save and load are missing, and the settings' colour table
// does not exist yet, so Refresh takes fixed colours.
class CSystemColorDefinition : public CColorDefinition
{
public:
    // Kinds: 1 selection, 2 axes and boundary, 3 default colour of a type,
    // 4 background, 5 front face, 6 back face, 7 a system colour.
    static constexpr std::int32_t kDefaultOfType = 3;

    CSystemColorDefinition() : CColorDefinition(kTypeSystemColorDefinition) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive&) override {}

    void Refresh();

    std::int32_t kind = 0;
    std::int32_t ownerType = 0;  // kind 3: the entity type
    std::int32_t index = 0;      // kind 3: the colour's index for the type
};
