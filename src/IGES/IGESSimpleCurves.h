#pragma once
#include <cstdint>

#include "Core/EntityTypeNumbers.h"
#include "Core/Cxyz.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "IGES/IGESBase.h"

// IGES entity 116: a point, with the subfigure drawn at it.
class IGESPoint : public IGESBase
{
public:
    IGESPoint() : IGESBase(kTypeIGESPoint) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void GetReferencedKeys(MSet<CEntityKey>& keys) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    double X = 0, Y = 0, Z = 0;
    CEntityKey displaySymbolKey = kNoEntity;  // PTR: display only
};

// IGES entity 123: a direction that surfaces read; never transformed by its
// own directory entry, and its length is not tested.
class IGESDirection : public IGESBase
{
public:
    IGESDirection() : IGESBase(kTypeIGESDirection) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    double X = 0, Y = 0, Z = 0;
};

// IGES entity 110: a line segment; rays and unbounded lines are read as
// segments between their two points.
class IGESLine : public IGESBase
{
public:
    IGESLine() : IGESBase(kTypeIGESLine) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    void Load(EntityArchive& archive) override;

    double X1 = 0, Y1 = 0, Z1 = 0;
    double X2 = 0, Y2 = 0, Z2 = 0;
};

// IGES entity 100: an arc anticlockwise about (X1, Y1) from (X2, Y2) to
// (X3, Y3) at height ZT of its definition space.
class IGESCircularArc : public IGESBase
{
public:
    static constexpr std::int32_t kArcVersion = 2;

    IGESCircularArc() : IGESBase(kTypeIGESCircularArc) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    // Version 1 records carry six more reals, skipped.
    void Load(EntityArchive& archive) override;

    double ZT = 0;
    double X1 = 0, Y1 = 0;  // centre
    double X2 = 0, Y2 = 0;  // start
    double X3 = 0, Y3 = 0;  // end
};

// IGES entity 104: a conic arc A x^2 + B x y + C y^2 + D x + E y + F = 0 in
// standard position at height ZT; its form tells the kind (1 ellipse, 2
// hyperbola, 3 parabola), which reading corrects.
class IGESConicArc : public IGESBase
{
public:
    static constexpr std::int32_t kConicVersion = 3;

    IGESConicArc() : IGESBase(kTypeIGESConicArc) {}

    bool CheckDirectoryEntry(CIGESFile& file) override;
    bool ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>& created) override;
    void Save(EntityArchive& archive) override;
    // Versions 1 and 2 carry cached values, skipped.
    void Load(EntityArchive& archive) override;

    // Sets the form from the coefficients (with warning 5038) and warns with
    // 5074 when the end points are off the conic.
    void Classify();

    double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
    double ZT = 0;
    double X1 = 0, Y1 = 0;  // start
    double X2 = 0, Y2 = 0;  // end
};

// The point entity as a curve of one breakpoint.
class EvaIGESPoint : public EvaPoint
{
public:
    EvaIGESPoint(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                 std::int32_t depth, const CEntityKey& placementKey);
};

// A line over [0, 1], and the rotation axis of surfaces of revolution. It
// keeps no state between calls, so one evaluator may serve several threads.
class EvaIGESLine : public EvaCurve
{
public:
    EvaIGESLine(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth, const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    bool IsStraight(Cxyz<double>& start, Cxyz<double>& direction) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    // p turned by angle radians about the line, right-handed about P1 to
    // P2, and its derivative by the angle. A line whose ends coincide has no
    // axis: both log an error line and raise "Bad input data.".
    Cxyz<double> RotateAboutLine(const Cxyz<double>& p, double angle) const;
    Cxyz<double> RotationDerivative(const Cxyz<double>& p, double angle) const;

private:
    struct SAxisFrame
    {
        Cxyz<double> foot, radial, across;
    };
    SAxisFrame AxisFrame(const Cxyz<double>& p) const;

    const IGESLine& m_line;
};

// The circular arc over its angles in radians, or from 0 for the systems
// that count from the start point. Mismatched or zero radii are refused at
// construction with an error line and "Bad input data.".
class EvaIGESCircularArc : public EvaCurve
{
public:
    EvaIGESCircularArc(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth,
                       const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    // False for a full circle.
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    const IGESCircularArc& m_arc;
    double m_radius = 0;
    double m_offset = 0;  // added to the parameter to give the angle
};

// The conic arc in its own parameter: the angle of an ellipse, the
// tangent-angle of a hyperbola, the abscissa of a parabola. A conic that
// cannot be parameterised evaluates as the chord of its end points.
class EvaIGESConicArc : public EvaCurve
{
public:
    EvaIGESConicArc(CEntityDatabase& database, const CEntityKey& key,
                    const CEntityKey& workPlaneKey, std::int32_t depth,
                    const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    bool IsDegenerate() const { return m_degenerate; }
    double SemiAxisA() const { return m_a; }
    double SemiAxisB() const { return m_b; }

private:
    enum class EAxis
    {
        kX,
        kY
    };
    Cxyz<double> Point(double t) const;
    Cxyz<double> Tangent(double t) const;

    const IGESConicArc& m_conic;
    bool m_degenerate = false;
    double m_sigma = 1;  // -1 when the parameter runs against the axis
    EAxis m_axis = EAxis::kX;
    double m_a = 0, m_b = 0;
    double m_k = -1;  // the parabola's factor
};
