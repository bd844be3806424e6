#pragma once
#include <cstdint>

#include "DETKGeometry/DETKEvaluatorSupport.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaRationalBSplineCurve.h"

// The curve evaluators of the CATIA entities. Every one checks its entity's
// class (5715) and maps its results through the entity's transformation
// chain. Circles run in radians over [0, 2 pi], ellipses in degrees over
// [0, 360], hyperbolas and parabolas over [0, 1].

// The frame of a conic's placement; all zero without one.
class EvaDETKConic : public EvaCurve
{
public:
    EvaDETKConic(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                 std::int32_t depth);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

protected:
    // The angle of p about the frame wrapped into [start, end).
    double Wrapped(double angle) const;

    SDETKFrame m_frame;
};

class EvaDETKCircle : public EvaDETKConic
{
public:
    EvaDETKCircle(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                  std::int32_t depth);

    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;
    double ParameterOfPoint(const Cxyz<double>& p) override;
    bool IsClosed() override { return true; }

private:
    double m_radius;
};

class EvaDETKEllipse : public EvaDETKConic
{
public:
    EvaDETKEllipse(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                   std::int32_t depth);

    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    double ParameterOfPoint(const Cxyz<double>& p) override;
    bool IsClosed() override { return true; }

private:
    double m_a, m_b;
};

class EvaDETKHyperbola : public EvaDETKConic
{
public:
    EvaDETKHyperbola(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth);

    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    double ParameterOfPoint(const Cxyz<double>& p) override;

private:
    double m_a, m_b;
};

class EvaDETKParabola : public EvaDETKConic
{
public:
    EvaDETKParabola(CEntityDatabase& database, const CEntityKey& key,
                    const CEntityKey& workPlaneKey, std::int32_t depth);

    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    double ParameterOfPoint(const Cxyz<double>& p) override;

private:
    double m_f;
};

// pnt + t dir over [0, dir_magnitude].
class EvaDETKLine : public EvaCurve
{
public:
    EvaDETKLine(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    Cxyz<double> m_point, m_direction;
};

// Point i at parameter i; breakpoints only the two ends.
class EvaDETKPolyline : public EvaCurve
{
public:
    // Fewer than two points: 5717.
    EvaDETKPolyline(CEntityDatabase& database, const CEntityKey& key,
                    const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    TArray<Cxyz<double>> m_points;
};

// The generic B-spline set up from the entity with uniform knots and unit
// weights; the members then replace knots and weights.
class EvaDETKBSplineCurve : public EvaRationalBSplineCurve
{
public:
    EvaDETKBSplineCurve(CEntityDatabase& database, const CEntityKey& key,
                        const CEntityKey& workPlaneKey, std::int32_t depth);

protected:
    // Knots from distinct values and multiplicities, which must expand to
    // n + p + 1 knots (5717 otherwise); the range follows them.
    void SetKnotsFrom(const std::vector<double>& values,
                      const std::vector<std::int32_t>& multiplicities);
    void SetKnotRange();

    std::int32_t m_n = 0, m_p = 0;
};

class EvaDETKBSplineCurveWithKnots : public EvaDETKBSplineCurve
{
public:
    EvaDETKBSplineCurveWithKnots(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth);
};

class EvaDETKRationalBSplineCurveWithKnots : public EvaDETKBSplineCurve
{
public:
    // A weight of 0 or less logs 5056 and raises 5717.
    EvaDETKRationalBSplineCurveWithKnots(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth);
};

class EvaDETKBezierCurve : public EvaDETKBSplineCurve
{
public:
    EvaDETKBezierCurve(CEntityDatabase& database, const CEntityKey& key,
                       const CEntityKey& workPlaneKey, std::int32_t depth);
};

class EvaDETKQuasiUniformCurve : public EvaDETKBSplineCurve
{
public:
    EvaDETKQuasiUniformCurve(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth);
};

// The segments end to end, each over its own range; a segment whose
// same_sense is 0 runs backwards, so that the chain stays joined.
class EvaDETKCompositeCurve : public EvaCurve
{
public:
    // No segments: 5717. A segment count that differs from the list is
    // logged, and the list is used.
    EvaDETKCompositeCurve(CEntityDatabase& database, const CEntityKey& key,
                          const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    const CDETKSegmentChain& Chain() const { return m_chain; }

private:
    CDETKSegmentChain m_chain;
};

// The parent curve, through the segment's own chain as well.
class EvaDETKCompositeCurveSegment : public EvaCurve
{
public:
    EvaDETKCompositeCurveSegment(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    EvaluatorHolder<EvaCurve> m_parent;
};

// The basis curve between two trims. Point trims take the parameter of the
// point nearest on the basis. With sense_agreement set, or on an open basis
// whose trims ascend, the curve runs along the basis from t1 to t2 (a t2 at
// or below t1 gains the basis length); otherwise it runs against it, over
// [-t1, -t2].
class EvaDETKTrimmedCurve : public EvaCurve
{
public:
    EvaDETKTrimmedCurve(CEntityDatabase& database, const CEntityKey& key,
                        const CEntityKey& workPlaneKey, std::int32_t depth);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    bool RunsBackwards() const { return m_backwards; }

private:
    double BasisParameter(double t) const;

    EvaluatorHolder<EvaCurve> m_basis;
    bool m_backwards = false;
};
