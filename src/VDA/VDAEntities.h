#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Database/GeometryBase.h"
#include "Platform/CString.h"

class CVDARecordPtr;
class EntityList;

// The base of the VDA-FS elements: each reads its own statement's parameters
// from its record, after the file pass made it empty and named it. A value
// that cannot be read raises CVDARecordException out of InputVDARecord, the
// entity keeping what it had read. Counts from the file are checked against
// the values left in the record before they size anything.
class CVDABase : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    explicit CVDABase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    // Entities this element makes go to newKeys.
    virtual bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) = 0;
    bool InputVDARecord(CVDARecordPtr& record) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // A line of the database's log.
    void LogMessage(std::int32_t level, int id, ...) const;
    CString Name() const;

protected:
    // Each class's own version 1, then the base part.
    void SaveHead(EntityArchive& archive);
    void LoadHead(EntityArchive& archive);
};

class VDAPoint : public CVDABase
{
public:
    VDAPoint() : CVDABase(kTypeVDAPoint) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    Cxyz<double> point{0, 0, 0};
};

// centre + radius (V1 cos a + V2 sin a) for a from the start to the end
// angle, in degrees.
class VDACircularArc : public CVDABase
{
public:
    VDACircularArc() : CVDABase(kTypeVDACircularArc) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    Cxyz<double> centre{0, 0, 0};
    double radius = 0;
    Cxyz<double> axis1{0, 0, 0};
    Cxyz<double> axis2{0, 0, 0};
    double startAngle = 0;
    double endAngle = 0;
};

// The rotation row by row, then the translation. Only archives make it: a
// file's "TMAT" becomes the IGES matrix 124.
class VDATMatrix : public CVDABase
{
public:
    VDATMatrix() : CVDABase(kTypeVDATMatrix) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::array<double, 12> values{};
};

class VDAPointSequence : public CVDABase
{
public:
    VDAPointSequence() : CVDABase(kTypeVDAPointSequence) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t count = 0;
    std::vector<double> x, y, z;
};

class VDAPointVectorSequence : public CVDABase
{
public:
    VDAPointVectorSequence() : CVDABase(kTypeVDAPointVectorSequence) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t count = 0;
    std::vector<double> x, y, z;
    std::vector<double> vx, vy, vz;
};

class VDAGroup : public CVDABase
{
public:
    VDAGroup() : CVDABase(kTypeVDAGroup) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t count = 0;
    std::vector<CEntityKey> members;
};

// Gives each member the matrix as its transformation while it reads.
class VDATList : public CVDABase
{
public:
    VDATList() : CVDABase(kTypeVDATList) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t count = 0;
    CEntityKey matrixKey = kNoEntity;
    std::vector<CEntityKey> members;
};

// Polynomial segments: segment i of order k is sum a_j s^j per coordinate in
// its local parameter s.
class VDACurve : public CVDABase
{
public:
    VDACurve() : CVDABase(kTypeVDACurve) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t count = 0;
    std::vector<std::int32_t> orders;
    std::vector<double> parameters;  // count + 1
    std::vector<std::vector<double>> x, y, z;
};

// A grid of polynomial patches; patch (i, j) has the index i + j nu, and its
// coefficient of u^p v^q stands at q ku + p.
class VDASurface : public CVDABase
{
public:
    VDASurface() : CVDABase(kTypeVDASurface) {}
    // False, after 5310, for a patch count below 1.
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    // The indices must name a patch whose lists hold its orders.
    Cxyz<double> PatchPosition(double a, double b, std::int32_t i, std::int32_t j) const;
    Cxyz<double> PatchDerivativeU(double a, double b, std::int32_t i, std::int32_t j) const;
    Cxyz<double> PatchDerivativeV(double a, double b, std::int32_t i, std::int32_t j) const;

    std::int32_t nu = 0;
    std::int32_t nv = 0;
    std::vector<std::int32_t> uOrders, vOrders;
    std::vector<double> uParameters, vParameters;
    std::vector<std::vector<double>> x, y, z;

private:
    // The polynomial, or its first derivative in a (du 1) or in b (dv 1).
    Cxyz<double> PatchTerm(double a, double b, std::int32_t i, std::int32_t j, int du,
                           int dv) const;
};

class VDACurveOnSurface : public CVDABase
{
public:
    VDACurveOnSurface() : CVDABase(kTypeVDACurveOnSurface) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    CEntityKey* GetKeyAddress() override { return &surfaceKey; }

    // (u, v, 0) of a segment whose lists hold its order.
    Cxyz<double> SegmentPosition(double s, std::int32_t index) const;

    std::int32_t count = 0;
    std::vector<std::int32_t> orders;
    std::vector<double> parameters;
    CEntityKey surfaceKey = kNoEntity;
    CEntityKey curveKey = kNoEntity;
    double s1 = 0;
    double s2 = 0;
    std::vector<std::vector<double>> u, v;
};

// One closed boundary of a face, made and read by the face.
class VDAClosedCurveSetOnSurface : public CVDABase
{
public:
    VDAClosedCurveSetOnSurface() : CVDABase(kTypeVDAClosedCurveSetOnSurface) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    CEntityKey* GetKeyAddress() override { return &surfaceKey; }

    void ReadClosedCurveSet(CVDARecordPtr& record, CEntityKey surface);

    std::int32_t count = -1;
    CEntityKey surfaceKey = kNoEntity;
    std::vector<CEntityKey> members;
    std::vector<double> cumulative;  // count + 1, from 0
    std::vector<double> starts, ends;
};

class VDABoundedSurface : public CVDABase
{
public:
    VDABoundedSurface() : CVDABase(kTypeVDABoundedSurface) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    CEntityKey* GetKeyAddress() override { return &surfaceKey; }
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;

    std::int32_t count = 0;
    CEntityKey surfaceKey = kNoEntity;
    std::vector<CEntityKey> boundaries;
};

// Pairs of face sides; side 2i and 2i + 1 belong to pair i.
class VDATopSurface : public CVDABase
{
public:
    VDATopSurface() : CVDABase(kTypeVDATopSurface) {}
    bool InputVDARecord(CVDARecordPtr& record, EntityList& newKeys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t count = 0;
    std::vector<std::int32_t> curveCounts;
    std::vector<CEntityKey> faceKeys;
    std::vector<std::vector<CEntityKey>> curveKeys;
    std::vector<std::vector<double>> starts, ends;
    std::vector<std::int32_t> continuity;
};
