#pragma once
#include <cstdint>
#include <initializer_list>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Core/Quaternion.h"
#include "Database/EntityBase.h"
#include "Geometry/FloatBox.h"

// The box of a tessellation that holds no points yet: count 0 and the bounds
// that every reader of an unset extent recognises.
FloatBox EmptyFloatRange();

// A class version of a tessellated record, one of those accepted; any other
// raises archive error 5712.
std::int32_t ReadClassVersion(EntityArchive& archive, std::initializer_list<std::int32_t> accepted);

// A point as the tessellated records keep it: three 4-byte floats.
void WriteFloatPoint(EntityArchive& archive, const Cxyz<float>& point);
Cxyz<float> ReadFloatPoint(EntityArchive& archive);

// Root of every tessellated entity; it adds no data of its own, only the
// first part of every tessellated archive record.
class CTessBase : public CEntityBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    explicit CTessBase(std::int32_t typeNumber) : CEntityBase(typeNumber) {}

    void Save(EntityArchive& archive) override { WriteTessBasePart(archive); }
    void Load(EntityArchive& archive) override { ReadTessBasePart(archive); }

    // The part bodies, which subclasses call directly for their base part.
    void WriteTessBasePart(EntityArchive& archive);
    void ReadTessBasePart(EntityArchive& archive);
};

// A tessellated entity with geometry: its extent, the entity it was made from
// and the work plane in whose frame it was made (none for the model frame).
class CTessGeometryBase : public CTessBase
{
public:
    static constexpr std::int32_t kClassVersion = 6;

    explicit CTessGeometryBase(std::int32_t typeNumber)
        : CTessBase(typeNumber), box(EmptyFloatRange())
    {
    }

    void Save(EntityArchive& archive) override { WriteTessGeometryPart(archive); }
    void Load(EntityArchive& archive) override { ReadTessGeometryPart(archive); }

    void WriteTessGeometryPart(EntityArchive& archive);
    // Versions 1 to 6; the retired fields of the older ones are read and dropped.
    void ReadTessGeometryPart(EntityArchive& archive);

    // Makes this new entity, held for writing, a copy of source (held for
    // reading) mapped through the work plane: a point p goes to
    // postRotation(frame(preRotation(p))). The tolerances are chord heights
    // (mm) for arcs that the frame cannot keep as arcs. The base copies the
    // source's attributes, empties the box and clears the source key; the
    // work-plane key stays as it is. Attributes that cannot be read raise
    // 5718, attributes of another class 5726.
    virtual void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                               const CEntityKey& secondKey, double tolerance,
                               double secondTolerance, const Quaternion& preRotation,
                               const Quaternion& postRotation);

    // The tool frame's rotation angles (radians) of an entity that carries
    // one, as the stock model does; false, angles untouched, for the others.
    virtual bool GetToolRotation(double& /*a*/, double& /*b*/, double& /*c*/) const
    {
        return false;
    }

    FloatBox box;
    CEntityKey sourceKey = kNoEntity;
    CEntityKey workPlaneKey = kNoEntity;

protected:
    // Copies the source's name, number, level and colours into attributes of
    // this entity's own (5718 or 5726 for attributes that cannot be read).
    void CopyAttributesFrom(const CEntityBase& source);
};
