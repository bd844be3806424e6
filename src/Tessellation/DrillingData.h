#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Tessellation/TessGeometryBase.h"

// One hole to drill: its top, the axis pointing out of the hole (the hole
// runs along minus the axis), whether it goes through the part, and the
// shared composite hole shape of its profile. Written by its makers, then
// only read. Locked like any entity.
class CDrillingData : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    CDrillingData() : CTessGeometryBase(kTypeDrillingData) {}

    void Save(EntityArchive& archive) override;
    // Versions 1 to 3, else 5712. The older records held their profile
    // inline: reading one names the entity after its position and finds or
    // makes its one-section shape in the database.
    void Load(EntityArchive& archive) override;
    // The shape: a reference walk that keeps the hole keeps its profile.
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;

    // Sets the three fields and names the entity after the position, in the
    // current length unit; the entity must be in a database.
    void SetPosition(const Cxyz<double>& newPosition, const Cxyz<double>& newAxis, bool through);
    // The shape of one section with these values, found or made.
    void SetShape(double length, double topDiameter, double bottomDiameter);

    CEntityKey shapeKey = kNoEntity;  // a CCompositeHoleShape, or none
    Cxyz<double> position;
    Cxyz<double> axis;
    bool throughHole = false;
};
