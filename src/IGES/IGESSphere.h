#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Evaluator/EvaRuledSurface.h"
#include "Evaluator/EvaSurface.h"
#include "IGES/IGESBase.h"

// IGES entity 158: the solid sphere of radius R about (X, Y, Z).
class IGESSphere : public IGESBase
{
public:
    IGESSphere() : IGESBase(kTypeIGESSphere) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Any form but 0 logs 5037 and fails the entity.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    double SphereRadius = 0;
    double CentreX = 0, CentreY = 0, CentreZ = 0;
};

// IGES entity 140: a base surface moved by D along its normal, on the side
// of the offset indicator (NX, NY, NZ).
class IGESOffsetSurface : public IGESBase
{
public:
    IGESOffsetSurface() : IGESBase(kTypeIGESOffsetSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    // The base surface, which users asking for the geometry evaluate.
    CEntityKey* GetKeyAddress() override { return &BaseSurfaceKey; }
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    double OffsetIndicatorX = 0, OffsetIndicatorY = 0, OffsetIndicatorZ = 0;
    double OffsetDistance = 0;
    CEntityKey BaseSurfaceKey = kNoEntity;
};

// The generic sphere over the entity: longitude and latitude in degrees
// about the world Z axis. A zero radius is refused at construction with an
// error line and "Bad input data."; a negative one mirrors the sphere.
class EvaIGESSphere : public EvaSphere
{
public:
    EvaIGESSphere(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                  std::int32_t depth, const CEntityKey& placementKey);
};

// The base surface's point moved along its unit normal, flipped once at
// construction to the indicator's side; the derivatives are the offset
// surface's own, the change of the normal included.
class EvaIGESOffsetSurface : public EvaSurface
{
public:
    EvaIGESOffsetSurface(CEntityDatabase& database, const CEntityKey& key,
                         const CEntityKey& workPlaneKey, std::int32_t depth,
                         const CEntityKey& placementKey);

    std::int32_t GetBreakpointsU(TArray<double>& list) override;
    std::int32_t GetBreakpointsV(TArray<double>& list) override;
    Cxyz<double> DerivativeU(double u, double v) override;
    Cxyz<double> DerivativeV(double u, double v) override;
    Cxyz<double> Position(double u, double v) override;

    bool FlipOffset = false;

private:
    double Distance() const;

    const IGESOffsetSurface& m_offset;
    EvaluatorHolder<EvaSurface> m_base;
};
