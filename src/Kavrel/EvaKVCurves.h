#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaUnParametricAxialSurface.h"
#include "Kavrel/KVAxisRotator.h"

class KVBiarc;
struct KVBiarcNode;

// The data of one biarc span, rebuilt on every call.
struct SKVBiarcSpan
{
    enum EKind
    {
        kStraight,
        kSingleArc,
        kTwoArcs
    };
    EKind kind = kStraight;
    double t = 0;  // local parameter in [0, 1]
    Cxyz<double> p0{}, p1{};
    double r0 = 0, sense0 = 1, angle0 = 0;
    double r1 = 0, sense1 = 1, angle1 = 0;
    // One arc: centre, start tangent and sweep; two arcs: both centres and sweeps.
    Cxyz<double> centre{}, centre1{};
    double startAngle = 0, sweep = 0, sweep1 = 0;
};

// The second arc of a two-arc span, (radius, sense), tangent to the first
// arc (centre c0, radius r0, sense) and ending at p1 with end normal nu;
// (0, +1) when no case of the construction fits.
std::pair<double, double> SolveKVSecondArc(const Cxyz<double>& c0, double r0, double sense0,
                                           const Cxyz<double>& p1, const Cxyz<double>& nu);

// A planar chain of biarcs: node i at parameter i. Fewer than two nodes,
// or an empty range, are refused. One thread.
class EvaKVBiarc : public EvaCurve
{
public:
    EvaKVBiarc(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
               std::int32_t depth, const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    // One arc, or the first arc of two at the span's start (count 2), or the
    // second; none on a straight span.
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

    const SKVBiarcSpan& SpanAt(double x);

private:
    void SetUpSingleArc(bool major);
    void SetUpTwoArcs();
    std::pair<Cxyz<double>, Cxyz<double>> EvaluateSpan(double x);

    const KVBiarc& m_biarc;
    SKVBiarcSpan m_span;
};

// Turns the radius C - B about the axis D through A, a quarter turn a unit,
// over the second range (its end raised by 4 when below its start).
class EvaKVCircle : public EvaCurve
{
public:
    EvaKVCircle(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth, const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    // Centre A and sense always; true only for a plane parallel to XY.
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    KVAxisRotator m_rotator;
    Cxyz<double> m_radius{}, m_normal{}, m_centre{};
};

// A + t (B - A) over the first range.
class EvaKVLine : public EvaCurve
{
public:
    EvaKVLine(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
              std::int32_t depth, const CEntityKey& placementKey);

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;

private:
    Cxyz<double> m_start{}, m_direction{};
};

class EvaKVPoint : public EvaPoint
{
public:
    EvaKVPoint(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
               std::int32_t depth, const CEntityKey& placementKey);
};

// A polyline in the parameter space of its surface, point i at parameter i.
// A surface holder given must evaluate the p-curve's own surface.
class EvaKVPCurve : public EvaPCurve
{
public:
    EvaKVPCurve(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                std::int32_t depth, const CEntityKey& placementKey,
                const CEvaluatorHolder& surface);
    ~EvaKVPCurve() override;

    std::int64_t GetBreakpoints(TArray<double>& list) override;
    Cxyz<double> Position(double t) override;
    Cxyz<double> Derivative(double t, std::int32_t side) override;
    bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise, std::int32_t& count) override;
    Cxyz<double> ParameterSpacePosition(double t) override;
    Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) override;

private:
    // (u, v) clamped into the surface's ranges.
    std::pair<double, double> OnSurface(double t);

    const std::vector<std::pair<double, double>>& m_points;  // the entity's, held
};

// The breakpoints of the native curves: the range's ends and the whole
// numbers inside it; only the ends when an end is not finite or past 2^52,
// or the range spans more than 100,000 whole steps.
std::int64_t KVUnitStepBreakpoints(TArray<double>& list, double start, double end);
