#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "IGES/IGESBase.h"

// IGES entity 108: the plane A x + B y + C z = D, possibly bounded by a curve
// (form 1) or cut by it (form -1). Reading a bounded plane makes the curve on
// the plane (142) and the trimmed surface (144) through which the rest of
// the system trims it.
class IGESPlane : public IGESBase
{
public:
    IGESPlane() : IGESBase(kTypeIGESPlane) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // A form outside -1 to 1 (5037) or all-zero coefficients (5046) fail the
    // entity before anything is made; the keys of the 142 and 144 of a
    // bounded plane go into created, in that order.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    // The computed vectors are read back as stored, not recomputed.
    void Load(EntityArchive& archive) override;

    // The 142 of the boundary and the 144 over the plane.
    void MakeTrimmedSurface(MSet<CEntityKey>& created);

    double coefficientA = 0, coefficientB = 0, coefficientC = 0, coefficientD = 0;
    CEntityKey boundaryKey = kNoEntity;
    double symbolX = 0, symbolY = 0, symbolZ = 0, symbolSize = 0;  // display only
    Cxyz<double> normal, frameU, frameV, planePoint;
};

// IGES entity 120: a generatrix curve turned about an axis line.
class IGESSurfaceofRevolution : public IGESBase
{
public:
    IGESSurfaceofRevolution() : IGESBase(kTypeIGESSurfaceofRevolution) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // A terminate angle below the start angle logs 5040 and raises "Bad
    // input data.", failing the entity. A sweep past a full turn is cut to
    // one turn from the end nearer 0, with a warning.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey axisLineKey = kNoEntity;
    CEntityKey generatrixKey = kNoEntity;
    double startAngle = 0, terminateAngle = 0;  // radians
};

// IGES entity 190: a plane by a point, a normal and, in form 1, a reference
// direction.
class IGESPlaneSurface : public IGESBase
{
public:
    IGESPlaneSurface() : IGESBase(kTypeIGESPlaneSurface) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    // Any form but 0 and 1 logs 5037 and fails the entity.
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey LocationKey = kNoEntity;            // a point (116)
    CEntityKey NormalKey = kNoEntity;              // a direction (123)
    CEntityKey ReferenceDirectionKey = kNoEntity;  // a direction, form 1 only
};
