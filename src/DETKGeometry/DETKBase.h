#pragma once
#include <cstdint>

#include "Database/GeometryBase.h"

inline constexpr std::int32_t kTypeDETKCompositeCurveSegment = 2007;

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
