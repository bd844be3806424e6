#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Geometry/GridC.h"
#include "Tessellation/TessLinear.h"

// A pair of doubles: (u, v) parameters or (x, y) points of a plane.
using DoublePair = std::pair<double, double>;

// A curve of a part tessellated into a polyline: the points and their pass,
// with the curve's parameter at each point as its tessellation plan handed
// them over. Filled once, then read.
class CTessSimpleCurve : public CTessLinearBase
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CTessSimpleCurve() : CTessSimpleCurve(kTypeTessSimpleCurve) {}

    void Save(EntityArchive& archive) override { WriteSimpleCurvePart(archive); }
    // Versions 2 and 1 (the geometry part, the points, the parameters and
    // one grid, which becomes the only pass), else 5712.
    void Load(EntityArchive& archive) override { ReadSimpleCurvePart(archive); }
    void WriteSimpleCurvePart(EntityArchive& archive);
    void ReadSimpleCurvePart(EntityArchive& archive);

    // Fills a new curve: the points as a three-dimensional array, the
    // parameters, the grid as its one pass and both keys; the box takes the
    // pass as drawn (arcs by their extent, nothing for hidden segments or a
    // pass of fewer than two positions).
    void SetCurve(const Cxyz<double>* curvePoints, std::size_t pointCount,
                  const double* parameterValues, std::size_t parameterCount, const GridC& grid,
                  CEntityKey source, CEntityKey workPlane);

    // The linear copy, keeping the source's own source and taking secondKey
    // as its work plane; parameters are not carried over.
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;

    // The pass a curve is made of; null when it has none.
    const GridC* FirstPass() const { return passes.empty() ? nullptr : &passes.front(); }

    std::vector<double> curveParameters;  // by point index

protected:
    explicit CTessSimpleCurve(std::int32_t typeNumber) : CTessLinearBase(typeNumber) {}
};

// A curve on a surface that also keeps its points in the surface's
// parameter space, and two keys stored with it that nothing here reads.
class CTessPCurve : public CTessSimpleCurve
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CTessPCurve() : CTessSimpleCurve(kTypeTessPCurve) {}

    void Save(EntityArchive& archive) override;
    // Versions 2 and 1 (without the keys), else 5712.
    void Load(EntityArchive& archive) override;
    void TransformFrom(const CEntityBase& source, const CEntityKey& workPlaneKey,
                       const CEntityKey& secondKey, double tolerance, double secondTolerance,
                       const Quaternion& preRotation, const Quaternion& postRotation) override;

    std::vector<DoublePair> surfaceParameters;  // (u, v)
    CEntityKey firstKey = kNoEntity;
    CEntityKey secondKey = kNoEntity;
};

// Two families of lines over points of a plane; each line is an old-style
// grid whose codes index netPoints.
class CTessSimpleNet : public CTessLinearBase
{
public:
    static constexpr std::int32_t kClassVersion = 2;

    CTessSimpleNet() : CTessLinearBase(kTypeTessSimpleNet) {}

    void Save(EntityArchive& archive) override;
    // Versions 2 and 1 (whose own point array replaces the linear part's),
    // else 5712.
    void Load(EntityArchive& archive) override;

    std::vector<DoublePair> netPoints;  // (x, y)
    std::vector<CGrid> firstLines;
    std::vector<CGrid> secondLines;
};

// The pair form of the tessellated records: an 8-byte count, then two 8-byte
// values an element; a count beyond the bytes left raises 5709.
void WritePairVector(EntityArchive& archive, const std::vector<DoublePair>& pairs);
void ReadPairVector(EntityArchive& archive, std::vector<DoublePair>& pairs);
