#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Database/GeometryBase.h"

inline constexpr std::int32_t kTypeMarlstoneDatum = 1208;

// Base of the geometry read from kernel parts: the geometry base, then the
// blank status and the dependency word (with the meaning of the IGES pair).
// Placeholder: nothing reads kernel parts yet.
class CMarlstoneBase : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    explicit CMarlstoneBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712

    std::int32_t blankStatus = 0;
    std::int32_t dependency = 0;
};

// A coordinate system of a kernel part: its axes and origin in the part's
// units, scaled to millimetres by its source entity's factor.
class CMarlstoneDatum : public CMarlstoneBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CMarlstoneDatum() : CMarlstoneBase(kTypeMarlstoneDatum) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712

    Cxyz<double> xAxis{1, 0, 0};
    Cxyz<double> yAxis{0, 1, 0};
    Cxyz<double> zAxis{0, 0, 1};
    Cxyz<double> origin;
};
