#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Machining/Tools/ToolGeometry.h"
#include "Tessellation/TessCollections.h"

// The places where a tool met the part, with the tool that met it.
class CCollisionPointCollection : public CTessCollection
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CCollisionPointCollection() : CTessCollection(kTypeCollisionPointCollection) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712

    void SetToolGeometry(const CToolGeometry& tool) { toolGeometry = tool; }

    CToolGeometry toolGeometry;  // empty until the detecting plan sets it
};
