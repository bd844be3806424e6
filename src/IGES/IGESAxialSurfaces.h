#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "IGES/IGESBase.h"

// The analytic surfaces of revolution: a location, an axis direction, radii
// and, in form 1 only, a reference direction. Their point and directions are
// not referenced keys: the surfaces are their only users and read them
// when evaluated. Any form but 0 and 1 logs 5037 and fails the entity; radii
// are stored as read, the evaluators judge them.

// IGES entity 192: a cylinder by a point on its axis, the axis and a radius.
class IGESRightCircularCylindricalSurface : public IGESBase
{
public:
    IGESRightCircularCylindricalSurface() : IGESBase(kTypeIGESRightCircularCylindricalSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey LocationKey = kNoEntity;  // a point (116) on the axis
    CEntityKey AxisKey = kNoEntity;      // a direction (123)
    double Radius = 0;
    CEntityKey ReferenceDirectionKey = kNoEntity;  // form 1 only; written as 0 in form 0
};

// IGES entity 194: a cone by a point on its axis, where it has RADIUS, the
// axis and the semi-angle. The torus (198) keeps the same layout.
class IGESRightCircularConicalSurface : public IGESBase
{
public:
    IGESRightCircularConicalSurface() : IGESBase(kTypeIGESRightCircularConicalSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey LocationKey = kNoEntity;
    CEntityKey AxisKey = kNoEntity;
    double Radius = 0;
    double SemiAngle = 0;  // degrees
    CEntityKey ReferenceDirectionKey = kNoEntity;
};

// IGES entity 196: a sphere by its centre and radius; form 1 adds the pole
// axis and the reference direction.
class IGESSphericalSurface : public IGESBase
{
public:
    IGESSphericalSurface() : IGESBase(kTypeIGESSphericalSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey LocationKey = kNoEntity;  // the centre
    double Radius = 0;
    CEntityKey AxisKey = kNoEntity;                // form 1 only
    CEntityKey ReferenceDirectionKey = kNoEntity;  // form 1 only
};

// IGES entity 198: a torus by its centre, axis and the major and minor
// radii, read and saved in the cone's order: two keys, two reals, a key.
class IGESToroidalSurface : public IGESBase
{
public:
    IGESToroidalSurface() : IGESBase(kTypeIGESToroidalSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey LocationKey = kNoEntity;
    CEntityKey AxisKey = kNoEntity;
    double MajorRadius = 0;
    double MinorRadius = 0;
    CEntityKey ReferenceDirectionKey = kNoEntity;
};
