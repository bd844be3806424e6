#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Database/GeometryBase.h"
#include "Platform/CString.h"

// One walk over the fields of a CATIA entity in the order of its archive
// record: a class level's version, then its base's whole walk, then its own
// fields. Saving, loading and the referenced keys are walks of this kind, so
// the record and the keys of a class are written down once.
class CDETKFieldVisitor
{
public:
    virtual ~CDETKFieldVisitor() = default;

    virtual void Level() = 0;  // the 32-bit class version of one level
    virtual void GeometryBase(CGeometryBase& entity) = 0;
    virtual void Int(std::int32_t& value) = 0;
    virtual void Flag(bool& value) = 0;  // a 32-bit 0 or 1; any other value reads as set
    virtual void Real(double& value) = 0;
    virtual void Key(CEntityKey& key) = 0;
    virtual void Reals(std::vector<double>& values) = 0;
    virtual void Ints(std::vector<std::int32_t>& values) = 0;
    virtual void Keys(std::vector<CEntityKey>& keys) = 0;
    virtual void RealRows(std::vector<std::vector<double>>& rows) = 0;
    virtual void KeyRows(std::vector<std::vector<CEntityKey>>& rows) = 0;
    virtual void Text(CString& text) = 0;

    void Point(Cxyz<double>& p)
    {
        Real(p.x);
        Real(p.y);
        Real(p.z);
    }
};

// Base of the CATIA geometry entities: the geometry base and the two status
// words of the source entity, stored and loaded unchanged.
class CDETKBase : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    explicit CDETKBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    // Every level's version must be 1, else archive error 5712.
    void Save(EntityArchive& archive) final;
    void Load(EntityArchive& archive) final;
    // Every key the entity holds, empty ones left out.
    void GetReferencedKeys(MSet<CEntityKey>& keys) final;

    virtual void Describe(CDETKFieldVisitor& fields);

    std::int32_t blankedStatus = 0;    // the CATIA library's blanked status: 0 shown
    std::int32_t subordinateFlag = 0;  // 0 or 2: not physically dependent
};

// A class that adds nothing to its base but its name and a level of its own
// in the record.
template <std::int32_t Number, class TBase> class CDETKNamed : public TBase
{
public:
    explicit CDETKNamed(std::int32_t typeNumber = Number) : TBase(typeNumber) {}

    void Describe(CDETKFieldVisitor& fields) override
    {
        fields.Level();
        TBase::Describe(fields);
    }
};
