#pragma once
#include <cstdint>

#include "Database/EntityBase.h"

// A colour as an entity, red, green, blue and alpha in 0 to 1.
// Placeholder: save and load are missing; saving raises.
class CColorDefinition : public CEntityBase
{
public:
    explicit CColorDefinition(std::int32_t typeNumber = kTypeColorDefinition)
        : CEntityBase(typeNumber)
    {
    }

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive&) override {}

    // Unpacks the 8-bit channels of 0xAABBGGRR.
    void SetPackedColor(std::uint32_t packed);

    float red = 0, green = 0, blue = 0, alpha = 0;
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

    void Refresh();

    std::int32_t kind = 0;
    std::int32_t ownerType = 0;  // kind 3: the entity type
    std::int32_t index = 0;      // kind 3: the colour's index for the type
};
