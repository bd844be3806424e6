#pragma once
#include <cstdint>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Database/GeometryBase.h"
#include "Core/Cxyz.h"

// Base of the geometry copied out of the outside kernel's part files. The
// kernel is gone once a part is loaded: these are plain data holders, filled
// once by a loader and read through references afterwards. The two statuses
// mean what the IGES blank status and subordinate switch mean, so the
// detect-top plans judge every family alike.
class CMarlstoneBase : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    explicit CMarlstoneBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    std::int32_t blankStatus = 0;  // 0 shown, 1 blanked
    std::int32_t dependencyStatus =
        0;                       // 0 independent, 1 physically dependent, 2 logically, 3 both
    std::int32_t kernelId = -1;  // not stored: -1 after a reload

protected:
    // The base part that every class writes right after its own version.
    void SaveBasePart(EntityArchive& archive);
    void LoadBasePart(EntityArchive& archive);
};

class CMarlstoneFace : public CMarlstoneBase
{
public:
    static constexpr std::uint32_t kClassVersion = 2;

    CMarlstoneFace() : CMarlstoneBase(kTypeMarlstoneFace) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;  // surface, then boundaries
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // versions 1 and 2
    CEntityKey* GetKeyAddress() override { return &surfaceKey; }
    void CollectBoundaryKeys(MSet<CEntityKey>& keys) override;
    bool IsReversed() override { return reversed; }

    CEntityKey surfaceKey = kNoEntity;
    std::vector<CEntityKey> boundaryKeys;  // the outer boundary first when there is one
    bool noOuterBoundary = false;
    bool reversed = false;
};

class CMarlstoneBoundary : public CMarlstoneBase
{
public:
    static constexpr std::uint32_t kClassVersion = 2;

    CMarlstoneBoundary() : CMarlstoneBase(kTypeMarlstoneBoundary) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;  // the curves, then the surface
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // versions 1 and 2

    std::vector<CEntityKey> curveKeys;
    CEntityKey surfaceKey = kNoEntity;
    bool outer = true;
    bool modelSpace = false;  // false: the curves lie in the surface's (u, v) space
};

class CMarlstoneBSplineCurve : public CMarlstoneBase
{
public:
    CMarlstoneBSplineCurve() : CMarlstoneBase(kTypeMarlstoneBSplineCurve) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t degree = 0;
    std::vector<Cxyz<double>> controlPoints;
    std::vector<double> knots;
    std::vector<double> weights;  // empty for a polynomial curve
};

class CMarlstoneBSplineSurface : public CMarlstoneBase
{
public:
    CMarlstoneBSplineSurface() : CMarlstoneBase(kTypeMarlstoneBSplineSurface) {}

    void Save(EntityArchive& archive) override;
    // The control-point counts take the archive's count width.
    void Load(EntityArchive& archive) override;
    // The counts follow from the knots and degrees; the loader checks that the
    // points match their product beforehand.
    void SetData(std::int32_t degreeU, std::int32_t degreeV, const std::vector<double>& knotsU,
                 const std::vector<double>& knotsV, const std::vector<Cxyz<double>>& points,
                 const std::vector<double>& weights);

    std::int32_t degreeU = 0;
    std::int32_t degreeV = 0;
    std::int64_t countU = 0;
    std::int64_t countV = 0;
    std::vector<Cxyz<double>> controlPoints;
    std::vector<double> knotsU;
    std::vector<double> knotsV;
    std::vector<double> weights;
};

class CMarlstoneCompositeCurve : public CMarlstoneBase
{
public:
    CMarlstoneCompositeCurve() : CMarlstoneBase(kTypeMarlstoneCompositeCurve) {}

    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::vector<CEntityKey> segmentKeys;  // in chain order
};

class CMarlstoneCoordinateSystem : public CMarlstoneBase
{
public:
    CMarlstoneCoordinateSystem() : CMarlstoneBase(kTypeMarlstoneCoordinateSystem) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    Cxyz<double> xAxis{1, 0, 0};
    Cxyz<double> yAxis{0, 1, 0};
    Cxyz<double> zAxis{0, 0, 1};
    Cxyz<double> origin{0, 0, 0};

protected:
    explicit CMarlstoneCoordinateSystem(std::int32_t typeNumber) : CMarlstoneBase(typeNumber) {}
};

// A datum of the part: a coordinate system the tessellation plans turn into
// a datum point. Its record wraps the coordinate system's in a version of its own.
class CMarlstoneDatum : public CMarlstoneCoordinateSystem
{
public:
    CMarlstoneDatum() : CMarlstoneCoordinateSystem(kTypeMarlstoneDatum) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;
};

// Plane, cylinder and cone share one layout: a frame, one shape number (none
// for the plane) and the parameter ranges.
class CMarlstoneAnalyticSurface : public CMarlstoneBase
{
public:
    // The frame, which the evaluators read.
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    CEntityKey coordinateSystemKey = kNoEntity;
    double uStart = 0, uEnd = 0, vStart = 0, vEnd = 0;

protected:
    explicit CMarlstoneAnalyticSurface(std::int32_t typeNumber) : CMarlstoneBase(typeNumber) {}
    // The radius or half angle written after the frame; none for the plane.
    virtual double* Shape() { return nullptr; }
};

class CMarlstonePlane : public CMarlstoneAnalyticSurface
{
public:
    CMarlstonePlane() : CMarlstoneAnalyticSurface(kTypeMarlstonePlane) {}
};

class CMarlstoneCylinder : public CMarlstoneAnalyticSurface
{
public:
    CMarlstoneCylinder() : CMarlstoneAnalyticSurface(kTypeMarlstoneCylinder) {}

    double radius = 0;

protected:
    double* Shape() override { return &radius; }
};

class CMarlstoneCone : public CMarlstoneAnalyticSurface
{
public:
    CMarlstoneCone() : CMarlstoneAnalyticSurface(kTypeMarlstoneCone) {}

    double halfAngle = 0;  // radians

protected:
    double* Shape() override { return &halfAngle; }
};
