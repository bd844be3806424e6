#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Evaluator/KnotVector.h"
#include "Kavrel/KVBase.h"

// Knots an entity keeps live on the C run-time heap: the entity outlives the
// thread whose heap would otherwise hold them.
inline KnotVector RuntimeHeapKnots()
{
    return KnotVector{TArray<double>(HeapAllocator<double>(nullptr)), 0};
}

// One node of a biarc chain, in the chain's plane.
struct KVBiarcNode
{
    double x = 0, y = 0;
    double radius = 0;  // signed: negative turns clockwise
    double angle = 0;   // tangent angle, radians, folded into [0, 2 pi]
    // The span that starts here: 0 two arcs, 1 one minor arc, 2 one major arc.
    std::int32_t kind = 0;
};

// A planar chain of biarcs; node i sits at parameter i of the first range.
class KVBiarc : public KVBase
{
public:
    KVBiarc() : KVBase(kTypeKVBiarc) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // With the entry's transformation flag, the record's matrix becomes a
    // committed 124 entity in extra and the biarc's transformation.
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    double leading[3] = {};  // kept, not evaluated
    std::vector<KVBiarcNode> nodes;
};

// The node angle of the file folded: its absolute value, less one or two
// turns (kind 1 or 2) when it lies beyond them.
KVBiarcNode FoldBiarcNode(double x, double y, double radius, double angle);

// The plane, cylinder, cone, sphere, circle and line records: three points,
// a vector and a scalar.
class KVAnalyticBase : public KVBase
{
public:
    using KVBase::KVBase;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    Cxyz<double> A{}, B{}, C{}, D{};
    double E = 0;
};

template <std::int32_t Number> class KVAnalytic : public KVAnalyticBase
{
public:
    KVAnalytic() : KVAnalyticBase(Number) {}
};

using KVPlane = KVAnalytic<kTypeKVPlane>;
using KVCylinder = KVAnalytic<kTypeKVCylinder>;
using KVCone = KVAnalytic<kTypeKVCone>;
using KVSphere = KVAnalytic<kTypeKVSphere>;
using KVCircle = KVAnalytic<kTypeKVCircle>;
using KVLine = KVAnalytic<kTypeKVLine>;

class KVPoint : public KVBase
{
public:
    KVPoint() : KVBase(kTypeKVPoint) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    Cxyz<double> point{};
};

// A polyline in the parameter space of the surface it names.
class KVPCurve : public KVBase
{
public:
    KVPCurve() : KVBase(kTypeKVPCurve) {}
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // A surface name the file does not hold leaves the key null (warning 4336).
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    CEntityKey surfaceKey = kNoEntity;
    std::vector<std::pair<double, double>> points;  // (u, v)
};

// The surface name of a p-curve trailer: its three 4-byte groups stand last
// group first; the result is trimmed at both ends.
CString PCurveSurfaceName(const char* twelveBytes);

// The items a boundary names, normally p-curves, in file order.
class KVBoundary : public KVBase
{
public:
    KVBoundary() : KVBase(kTypeKVBoundary) {}
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // Members the file does not hold are left out (warning 4337).
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    std::vector<CEntityKey> members;
};

class KVNurbCurve : public KVBase
{
public:
    KVNurbCurve() : KVBase(kTypeKVNurbCurve) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    std::int32_t entryCount = 0;            // the directory entry's first count
    std::int32_t upperIndex = 0;            // n
    std::int32_t degree = 0;                // k
    std::int32_t spanCount = 1;             // n - k + 1
    std::int32_t polynomial = 0;            // 1 for a non-rational curve
    KnotVector knots = RuntimeHeapKnots();  // first index -k
    std::vector<double> weights, x, y, z;
};

class KVNurbSurface : public KVBase
{
public:
    KVNurbSurface() : KVBase(kTypeKVNurbSurface) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    std::int32_t entryFirstCount = 0, entrySecondCount = 0;
    std::int32_t uUpperIndex = 0, vUpperIndex = 0;  // nu, nv
    std::int32_t uDegree = 0, vDegree = 0;          // ku, kv
    std::int32_t uSpanCount = 1, vSpanCount = 1;
    std::int32_t polynomial = 0;  // 1 for a non-rational surface
    // First indices -ku and -kv.
    KnotVector uKnots = RuntimeHeapKnots();
    KnotVector vKnots = RuntimeHeapKnots();
    // (i, j) at index i (nv + 1) + j.
    std::vector<double> weights, x, y, z;
};

// A network of Hermite nodes: node (i, j), i in 0..M along u, j in 0..N
// along v, at index i (N + 1) + j.
class KVPolysurf : public KVBase
{
public:
    KVPolysurf() : KVBase(kTypeKVPolysurf) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    std::int32_t M = 0, N = 0;
    std::vector<Cxyz<double>> positions, uTangents, vTangents, twists;
    // Tangent-length factors of the edges that reach a node from smaller
    // parameters (start side) and leave it towards larger ones (end side).
    std::vector<double> uStartFactors, uEndFactors, vStartFactors, vEndFactors;

protected:
    explicit KVPolysurf(std::int32_t typeNumber) : KVBase(typeNumber) {}
    void ReadNetworkBody(CKVRecordPtr& record);
};

// A single row of nodes evaluated as a curve.
class KVTabcyl : public KVPolysurf
{
public:
    KVTabcyl() : KVPolysurf(kTypeKVTabcyl) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
};

// A network's columns joined by straight rulings.
class KVRulsurf : public KVPolysurf
{
public:
    KVRulsurf() : KVPolysurf(kTypeKVRulsurf) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
};

// A network's first column turned about an axis.
class KVRevsurf : public KVPolysurf
{
public:
    KVRevsurf() : KVPolysurf(kTypeKVRevsurf) {}
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    // The axis point and direction stand in the trailer's first six words.
    void InputKVRecord(CKVRecordPtr& record, EntityList& extra) override;

    Cxyz<double> axisDirection{}, axisPoint{};
};

// A surface with the "pctrim" item that trims it; made by the reader, never
// read from a record.
class KVTrimmedSurface : public KVBase
{
public:
    KVTrimmedSurface() : KVBase(kTypeKVTrimmedSurface) {}
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    CEntityKey* GetKeyAddress() override { return &surfaceKey; }
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
    void InputKVRecord(CKVRecordPtr&, EntityList&) override {}

    CEntityKey surfaceKey = kNoEntity;
    CEntityKey boundaryKey = kNoEntity;  // a boundary or a p-curve
};
