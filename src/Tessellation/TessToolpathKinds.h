#pragma once
#include <cstdint>

#include "Tessellation/TessLinear.h"

inline constexpr std::int32_t kTypeTessToolpathMill = 5076;

// The cutting toolpath of the machining plans, and the base of the mill
// kinds; it adds only its own class version.
class CTessToolpathMill : public CTessToolpath
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CTessToolpathMill() : CTessToolpath(kTypeTessToolpathMill) {}
    explicit CTessToolpathMill(std::int32_t typeNumber) : CTessToolpath(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessToolpathMillPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessToolpathMillPart(archive); }

    void WriteTessToolpathMillPart(EntityArchive& archive);
    void ReadTessToolpathMillPart(EntityArchive& archive);

    // A new target is a mill toolpath.
    CEntityKey CopyWithOffset(CEntityKey target, double distance,
                              std::int32_t toolpathNumber) override;
};
