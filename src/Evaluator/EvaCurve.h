#pragma once
#include <cstdint>
#include <optional>

#include "Core/HeapContainers.h"
#include "Evaluator/evaBase.h"
#include "Geometry/ParameterResults.h"

class CGrid;
class EvaSurface;

// (1 - f) a + f b, and a itself when a equals b exactly.
inline double LerpParameter(double a, double b, double f)
{
    return a == b ? a : (1 - f) * a + f * b;
}

// The interface of every curve evaluator. Parameters lie in the curve's own
// range; points and vectors are in model space, with the entity's own
// transformation chain applied and no output transform.
class EvaCurve : public EvaGeometryBase
{
public:
    EvaCurve(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
             std::int32_t depth, const CEntityKey& placementKey);

    // Replaces the list with the breakpoints, ascending; returns their count.
    virtual std::int64_t GetBreakpoints(TArray<double>& list) = 0;
    virtual void Prepare();
    // A straight segment sets its start and unit direction in output
    // coordinates and answers true; others leave both and answer false.
    virtual bool IsStraight(Cxyz<double>& start, Cxyz<double>& direction);
    virtual Cxyz<double> Position(double t) = 0;
    // side -1 at a breakpoint asks for the span that ends there.
    virtual Cxyz<double> Derivative(double t, std::int32_t side) = 0;
    // A circular arc in a plane parallel to XY (at t, for composites) sets its
    // centre, sense (clockwise seen from +Z) and count 1.
    virtual bool GetArcData(double t, Cxyz<double>& centre, bool& clockwise,
                            std::int32_t& count) = 0;
    virtual double ParameterOfPoint(const Cxyz<double>& p);
    virtual bool IsClosed();

    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    void SetRange(double start, double end);

    // Carries model-definition arc data through the transformation chain; an
    // arc whose plane is no longer parallel to XY stops being one.
    bool TransformArcData(bool isArc, Cxyz<double>& centre, bool& clockwise) const;
    // The arc data in output coordinates, as the triangulator wants them.
    bool GetArcDataInOutputSpace(double t, Cxyz<double>& centre, bool& clockwise,
                                 std::int32_t& count);

    // The breakpoints; a curve that reports none raises 5717.
    TArray<double> Breakpoints();
    // Whether the output point at lerp(t0, t1, f) lies farther than sqrt(limit)
    // from the output segment A-B; t and P receive the sample.
    bool DeviatesFromChordAt(double t0, double t1, const Cxyz<double>& a, const Cxyz<double>& b,
                             double f, double limit, double& t, Cxyz<double>& p);
    // The middle, then up to six more fractions by the chord's length.
    bool SpanDeviatesFromChord(double t0, double t1, const Cxyz<double>& a, const Cxyz<double>& b,
                               double limit, double& t, Cxyz<double>& p);
    // 20 model-space points a span and a closed grid over them.
    void AppendSamplesToGrid(TArray<Cxyz<double>>& points, CGrid& grid);
    // The box of 12 model-space samples a span; always true.
    bool GetSampledExtents(SInterval& x, SInterval& y, SInterval& z);

protected:
    // The answer of the evaluators that never see an arc.
    static bool NoArcData(Cxyz<double>& centre, bool& clockwise, std::int32_t& count);

private:
    double m_start = kUnsetRangeStart;
    double m_end = kUnsetRangeEnd;
};

// A curve lying on a surface, with its parameter-space form.
class EvaPCurve : public EvaCurve
{
public:
    // Which form the owner uses.
    static constexpr std::int32_t kParameterSpace = 1;
    static constexpr std::int32_t kModelSpace = 2;

    EvaPCurve(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
              std::int32_t depth, const CEntityKey& placementKey);
    ~EvaPCurve() override;

    // (u, v) in the first two coordinates.
    virtual Cxyz<double> ParameterSpacePosition(double t) = 0;
    virtual Cxyz<double> ParameterSpaceDerivative(double t, std::int32_t side) = 0;

    // The parameter-space box of 12 samples a span, each span's box grown by
    // a quarter of its size on each side when widen is set; false for a
    // curve of one breakpoint.
    bool GetParameterSpaceExtents(SInterval& u, SInterval& v, bool widen);

    EvaSurface* GetSurface() const;
    void SetSurface(const CEvaluatorHolder& surface);
    std::int32_t GetRepresentation() const { return m_representation; }
    void SetRepresentation(std::int32_t representation) { m_representation = representation; }

protected:
    // The surface's point at the curve's (u, v) clamped into the surface's
    // ranges: a curve in parameter space may stray past them by its fit.
    static Cxyz<double> ClampedSurfacePoint(EvaSurface& surface, const Cxyz<double>& uv);
    // The curve's derivative on the surface, S_u du + S_v dv, at the clamped
    // (u, v); none where the surface cannot adjust the parameter there.
    static std::optional<Cxyz<double>>
    ClampedSurfaceDerivative(EvaSurface& surface, const Cxyz<double>& uv, const Cxyz<double>& duv);

private:
    EvaluatorHolder<EvaSurface> m_surface;
    std::int32_t m_representation = 0;
};
