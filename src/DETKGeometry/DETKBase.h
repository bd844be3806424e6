#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Database/GeometryBase.h"

inline constexpr std::int32_t kTypeDETKCompositeCurveSegment = 2007;
inline constexpr std::int32_t kTypeDETKCartesianTransformationOperator3D = 2036;

// Base of the CATIA geometry entities: the geometry base and two values of
// the CATIA reader, stored and loaded unchanged.
// Placeholder: evaluation and reading from CATIA files are missing.
class CDETKBase : public CGeometryBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    explicit CDETKBase(std::int32_t typeNumber) : CGeometryBase(typeNumber) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t blankedStatus = 0;    // the CATIA library's blanked status: 0 shown
    std::int32_t subordinateFlag = 0;  // 0 or 2: not physically dependent
};

// One segment of a CATIA composite curve: two values of the reader and the
// curve it belongs to.
class CDETKCompositeCurveSegment : public CDETKBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CDETKCompositeCurveSegment() : CDETKBase(kTypeDETKCompositeCurveSegment) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    std::int32_t segmentValue1 = 0;
    std::int32_t segmentValue2 = 0;
    CEntityKey parentCurve = kNoEntity;
};

// A cartesian transformation operator of a CATIA file: its three axes, its
// local origin and its scale, in the order the file gives them.
// Placeholder: nothing reads it from CATIA files yet.
class CDETKCartesianTransformationOperator3D : public CDETKBase
{
public:
    static constexpr std::uint32_t kClassVersion = 1;

    CDETKCartesianTransformationOperator3D() : CDETKBase(kTypeDETKCartesianTransformationOperator3D)
    {
    }

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712

    Cxyz<double> firstAxis{1, 0, 0};
    Cxyz<double> secondAxis{0, 1, 0};
    Cxyz<double> localOrigin;
    double scale = 1;
    Cxyz<double> thirdAxis{0, 0, 1};
};
