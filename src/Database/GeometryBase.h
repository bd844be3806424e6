#pragma once
#include "Database/EntityBase.h"

// Base of the geometry entities read from CAD and exchange files: the source
// entity describing the file and the transformation placing the geometry.
class CGeometryBase : public CEntityBase
{
public:
    static constexpr std::uint32_t kClassVersion = 3;

    explicit CGeometryBase(std::int32_t typeNumber) : CEntityBase(typeNumber) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // The key of the geometry to evaluate: its own, or for a wrapper (bounded
    // surface, face, boundary) the key of the geometry it wraps.
    virtual CEntityKey* GetKeyAddress();
    // Adds the keys of the geometry's boundary entities; the base has none.
    virtual void CollectBoundaryKeys(MSet<CEntityKey>& keys);
    virtual bool IsReversed();

    CEntityKey GetSourceKey() const { return m_sourceKey; }
    void SetSourceKey(CEntityKey key) { m_sourceKey = key; }
    CEntityKey GetTransformKey() const { return m_transformKey; }
    void SetTransformKey(CEntityKey key) { m_transformKey = key; }

private:
    CEntityKey m_sourceKey = kNoEntity;
    CEntityKey m_transformKey = kNoEntity;
};
