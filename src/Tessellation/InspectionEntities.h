#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Platform/CString.h"
#include "Tessellation/TessGeometryBase.h"

// One measured probe point: where the probe came from (P) and should have
// touched (Q), where it touched (M), the same two points moved by the
// calibration (P', Q'), and the signed deviation along the probing
// direction with its verdict against the tolerances. Made by the inspection
// results plan, one per line of a results file. Locked like any entity.
class CInspectionResult : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 3;

    CInspectionResult() : CTessGeometryBase(kTypeInspectionResult) {}

    void Save(EntityArchive& archive) override;
    // Versions 1 to 3, else 5712; the older ones had no calibrated points
    // and read them as P and Q.
    void Load(EntityArchive& archive) override;

    // Fills every field from one measurement: the deviation is |M − Q'|,
    // negative when M lies beyond Q' seen from P, and the display point is
    // Q moved along the probing direction by the deviation times the zoom.
    // P = Q gives no probing direction and so no sign: it raises "Bad input
    // data." and changes nothing.
    void Set(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& m, const CString& name,
             double zoomFactor, double overSizeTolerance, double underSizeTolerance,
             const Cxyz<float>& calibration, double inspectionOffset);
    const CString& GetName() const { return name; }

    Cxyz<float> directionPoint{0, 0, 0};         // P
    Cxyz<float> nominalPoint{0, 0, 0};           // Q
    Cxyz<float> shiftedDirectionPoint{0, 0, 0};  // P'
    Cxyz<float> shiftedNominalPoint{0, 0, 0};    // Q'
    Cxyz<float> measuredPoint{0, 0, 0};          // M
    CString name;                          // results sharing a name are one group of the display
    Cxyz<float> deviationVector{0, 0, 0};  // M − Q'
    double deviation = 0;
    Cxyz<float> displayPoint{0, 0, 0};
    bool positive = false;
    bool inTolerance = false;
};

// One probing vector from its approach point A to the probed surface point
// B, optionally with two marker spheres or as part of an inspection circle.
// Locked like any entity.
class CInspectionVector : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CInspectionVector() : CTessGeometryBase(kTypeInspectionVector) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712

    const CString& GetName() const { return name; }
    // The point d from B towards A; for A = B, B itself.
    Cxyz<float> PointAtDistance(double d) const;

    Cxyz<float> start{0, 0, 0};  // A
    Cxyz<float> end{0, 0, 0};    // B
    CString name;
    bool hasMarkers = false;
    Cxyz<float> firstMarker{0, 0, 0};
    Cxyz<float> secondMarker{0, 0, 0};
    double markerRadius = 0;
    bool onCircle = false;
    Cxyz<float> circleCentre{0, 0, 0};
    Cxyz<double> circleAxis{0, 0, 0};
    double circleRadius = 0;
    // Left out of the probing program. The archive record has no place for
    // it, so it is not saved: a loaded vector is never excluded.
    bool excluded = false;
};

// A datum frame: an origin and three axis directions, drawn as axes of the
// length the settings give ("Length" under Options\Axes, 20 mm without one)
// times the scale. Locked like any entity.
class CDatumPoint : public CTessGeometryBase
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    CDatumPoint() : CTessGeometryBase(kTypeDatumPoint) {}

    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;  // version 1, else 5712

    // The setting is read on every call, so a changed length shows at once.
    Cxyz<float> GetXAxisEnd() const { return AxisEnd(xAxis); }
    Cxyz<float> GetYAxisEnd() const { return AxisEnd(yAxis); }
    Cxyz<float> GetZAxisEnd() const { return AxisEnd(zAxis); }

    Cxyz<float> origin{0, 0, 0};
    Cxyz<float> xAxis{0, 0, 0};
    Cxyz<float> yAxis{0, 0, 0};
    Cxyz<float> zAxis{0, 0, 0};
    double scale = 1.0;

private:
    Cxyz<float> AxisEnd(const Cxyz<float>& axis) const;
};
