#pragma once
#include <cstdint>
#include <vector>

#include "Database/HoleShapeDescriptor.h"
#include "Tessellation/TessGeometryBase.h"

// The profile of a drilled hole as a stack of coaxial sections from the top
// of the hole downwards, each a cylinder or cone given by its length and its
// diameters at top and bottom. Every value is kept rounded to three decimals,
// so shapes that look the same are one entity, shared through the
// database's hole-shape index. Locked like any entity.
class CCompositeHoleShape : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CCompositeHoleShape() : CTessGeometryBase(kTypeCompositeHoleShape) {}

    void Save(EntityArchive& archive) override;
    // Versions 1 and 2, else 5712; a shape read whole enters the database's
    // hole-shape index under its profile.
    void Load(EntityArchive& archive) override;

    // Appends one section a length, each value rounded; for a shape without
    // sections. Lists of different lengths raise 5710.
    void SetSections(const std::vector<double>& lengths, const std::vector<double>& topDiameters,
                     const std::vector<double>& bottomDiameters);
    // The depth of the hole; 0 without sections.
    double SumOfLengths() const;
    // The order hole detection sorts shapes by: the last section's top
    // diameter, the depth, the section count, then section by section,
    // each value as whole thousandths. A shape without sections has no last
    // top diameter and is ordered from the depth on.
    bool Less(const CCompositeHoleShape& other) const;
    SHoleShapeDescriptor Descriptor() const;

    std::uint64_t sectionCount = 0;
    std::vector<double> lengths;
    std::vector<double> topDiameters;
    std::vector<double> bottomDiameters;
};

// The key of the hole-shape index for a profile: each value rounded to three
// decimals as a shape keeps it. Lists of different lengths raise 5710.
SHoleShapeDescriptor HoleShapeKey(const std::vector<double>& lengths,
                                  const std::vector<double>& topDiameters,
                                  const std::vector<double>& bottomDiameters);
