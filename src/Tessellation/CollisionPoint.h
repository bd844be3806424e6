#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Tessellation/TessGeometryBase.h"

// One place where a check found the tool meeting the part, with the
// direction its marker points along. The toolpath checker makes one per
// gouge it reports. Locked like any entity.
class CCollisionPoint : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CCollisionPoint() : CTessGeometryBase(kTypeCollisionPoint) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712

    // The box and keys are left as they are.
    void Set(const Cxyz<float>& newPosition, const Cxyz<float>& newDirection)
    {
        position = newPosition;
        direction = newDirection;
    }

    Cxyz<float> position{0, 0, 0};
    Cxyz<float> direction{0, 0, 0};
};
