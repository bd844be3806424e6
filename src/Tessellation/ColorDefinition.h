#pragma once
#include <array>
#include <cstdint>

#include "Database/EntityBase.h"

// The setting "Entity Default" under Options\Colors as 0xAABBGGRR, opaque
// (52, 128, 230) without one; read once per process.
std::uint32_t EntityDefaultColor();

// A colour as an entity: the material of whatever refers to it. The diffuse
// colour, red, green, blue and alpha in 0 to 1, is the colour proper.
class CColorDefinition : public CEntityBase
{
public:
    static constexpr std::uint32_t kClassVersion = 4;
    using SColor = std::array<float, 4>;

    // Starts with the entity default colour of the settings ("Entity
    // Default" under Options\Colors), opaque (52, 128, 230) without one.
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
    // The terms that reach GL, so that a drawing can dim a copy.
    struct SMaterial
    {
        SColor diffuse, ambient, specular, emission;
        float shininess;
    };
    SMaterial Material() const
    {
        return {{red, green, blue, alpha}, ambient, specular, emission, shininess};
    }
    // The material SetColor gives, without making an entity.
    static SMaterial LitMaterial(float newRed, float newGreen, float newBlue, float newAlpha);
    // Into the current GL context: the blend function for the alpha, then
    // for the display styles 2 to 20 the lit material (11, 12, 13, 17, 18)
    // or unlit state, and the colour.
    void ApplyMaterial(std::int32_t style) const { ApplyMaterial(Material(), style); }
    static void ApplyMaterial(const SMaterial& material, std::int32_t style);

    float red = 0, green = 0, blue = 0, alpha = 0;  // diffuse
    SColor ambient{};
    SColor fifthColor{};  // saved, never drawn
    SColor specular{};
    SColor emission{};
    float shininess = 0;
};

// A colour that follows a setting of the program: one of the system colours,
// or a default colour of an entity type. It keeps which colour it stands for
// and takes that colour anew whenever it is made or loaded, so that a saved
// project follows the settings of the program that opens it.
class CSystemColorDefinition : public CColorDefinition
{
public:
    static constexpr std::int32_t kClassVersion = 1;
    // Kinds: 1 selection, 2 axes and boundary, 3 default colour of a type,
    // 4 background, 5 front face, 6 back face, 7 a system colour by number;
    // any other keeps the colour it has.
    static constexpr std::int32_t kSelection = 1;
    static constexpr std::int32_t kDefaultOfType = 3;
    static constexpr std::int32_t kSystemColor = 7;

    CSystemColorDefinition() : CColorDefinition(kTypeSystemColorDefinition) {}

    void Save(EntityArchive& archive) override;
    // Version 1, else 5712; the colour read is replaced by the current one.
    void Load(EntityArchive& archive) override;

    // Sets the material colour from the kind's source; the selection colour
    // is matte. A system colour number the table does not hold keeps the
    // colour, as an unknown kind does.
    void UpdateColor();

    std::int32_t kind = 0;
    std::int32_t ownerType = 0;  // kind 3: the entity type
    std::int32_t index = -1;     // kind 3: the colour's index for the type; kind 7: the number
};
