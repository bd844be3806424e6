/*
 * Supplies what curve evaluators share on top of their own Position, Derivative, GetBreakpoints
 * and GetArcData: default answers, arc data carried into output space, chord tests, grids and
 * boxes. Grids and boxes walk from breakpoint to breakpoint, sampling a span at a fixed rate
 * whatever its length, and rely on Breakpoints to refuse an empty list. Chord tests work in output
 * coordinates, grids and extents in model space. Curves on surfaces add (u, v) boxes and the step
 * from (u, v) to the surface, clamped into its ranges.
 */
#include "Evaluator/EvaCurve.h"

#include <algorithm>
#include <cmath>

#include "Core/TrivialOperations.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTransformationMatrix.h"
#include "Geometry/GridC.h"
#include "Geometry/Segment3D.h"
#include "Evaluator/OutputFrame.h"

namespace {
// A mapped arc axis whose X or Y part exceeds this no longer stands upright:
// the arc is not parallel to XY any more. The float epsilon 2^-23, times 10.
constexpr double kArcAxisTilt = 1.1920928955078125e-06;

// Sampling rates: 20 points a span for grids, 12 for boxes.
constexpr int kGridSamplesPerSpan = 20;
// Counts steps, not points: the loops run k from 1 to 11 inclusive, and with the span's start that
// makes 12 samples.
constexpr int kBoxSamplesPerSpan = 11;
// A chord test looks at the middle and at most this many fractions more.
constexpr int kMaxChordSamples = 7;
// A chord between 1 and 2 long asks for 2 samples, whose one inner fraction is the middle, already
// tested.
constexpr int kMinChordSamples = 3;

void Widen(SInterval& range, double value)
{
    range.low = std::min(range.low, value);
    range.high = std::max(range.high, value);
}

SInterval PointRange(double value)
{
    return {value, value};
}
}  // namespace

EvaCurve::EvaCurve(CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                   std::int32_t depth, const CEntityKey& placementKey)
    : EvaGeometryBase(database, key, workPlaneKey, depth, placementKey)
{
}

void EvaCurve::Prepare()
{
    NoOperation();
}

bool EvaCurve::IsStraight(Cxyz<double>&, Cxyz<double>&)
{
    return false;
}

double EvaCurve::ParameterOfPoint(const Cxyz<double>&)
{
    return m_start;
}

bool EvaCurve::IsClosed()
{
    return false;
}

void EvaCurve::SetRange(double start, double end)
{
    m_start = start;
    m_end = end;
}

bool EvaCurve::NoArcData(Cxyz<double>& centre, bool& clockwise, std::int32_t& count)
{
    centre = {0, 0, 0};
    clockwise = false;
    count = 0;
    return false;
}

bool EvaCurve::TransformArcData(bool isArc, Cxyz<double>& centre, bool& clockwise) const
{
    centre = TransformPoint(centre);
    // The image of +Z tells which side the arc is now seen from. A half turn about X gives axis.z
    // = -1 and determinant +1, so the sense turns once; a mirror in Z gives -1 for both and turns
    // it twice. Centre and sense are rewritten even when the answer is false.
    const Cxyz<double> axis = TransformVector({0, 0, 1});
    if (axis.z < 0)
        clockwise = !clockwise;
    // A mirroring chain turns the sense once more; a mirror in Z thus keeps it.
    if (const EvaTransformationMatrix* matrix = GetTransformation())
        if (matrix->ChainDeterminant() * matrix->Determinant() < 0)
            clockwise = !clockwise;
    if (isArc && (std::abs(axis.x) > kArcAxisTilt || std::abs(axis.y) > kArcAxisTilt))
        isArc = false;
    return isArc;
}

bool EvaCurve::GetArcDataInOutputSpace(double t, Cxyz<double>& centre, bool& clockwise,
                                       std::int32_t& count)
{
    bool isArc = GetArcData(t, centre, clockwise, count);
    centre = TransformToOutput(centre);
    const Cxyz<double> axis = TransformVectorToOutput({0, 0, 1});
    if (std::abs(axis.x) > kArcAxisTilt || std::abs(axis.y) > kArcAxisTilt)
        isArc = false;
    if (axis.z < 0)
        clockwise = !clockwise;
    // Just the sign of the product counts: a mirroring placement and a mirroring work plane, -1
    // times -1, cancel and leave the sense alone.
    double determinant = 1.0;
    if (const EvaTransformationMatrix* placement = GetPlacement())
        determinant = placement->Determinant() * placement->ChainDeterminant();
    if (const IOutputFrame* workPlane = GetWorkPlane())
        determinant *= workPlane->Determinant();
    if (determinant < 0)
        clockwise = !clockwise;
    return isArc;
}

TArray<double> EvaCurve::Breakpoints()
{
    TArray<double> list;
    GetBreakpoints(list);
    // Callers index the first breakpoint without a check of their own, so an empty list must not
    // get past here.
    if (list.empty())
        ThrowSourceLocationException(kMsgBadInputData);
    return list;
}

bool EvaCurve::DeviatesFromChordAt(double t0, double t1, const Cxyz<double>& a,
                                   const Cxyz<double>& b, double f, double limit, double& t,
                                   Cxyz<double>& p)
{
    // t and p are written before the test, so after a false answer they still hold the last sample
    // tried. A and B must already be in output coordinates, as p is.
    t = LerpParameter(t0, t1, f);
    p = TransformToOutput(Position(t));
    return SegmentDistanceSquared(p, a, b) > limit;
}

bool EvaCurve::SpanDeviatesFromChord(double t0, double t1, const Cxyz<double>& a,
                                     const Cxyz<double>& b, double limit, double& t,
                                     Cxyz<double>& p)
{
    if (DeviatesFromChordAt(t0, t1, a, b, 0.5, limit, t, p))
        return true;
    const double chordSquared = LengthSquared(a - b);
    // A chord no longer than 1 is judged by its middle alone.
    if (!(chordSquared > 1))
        return false;
    // About one sample a unit of chord length, between the two bounds.
    int samples = static_cast<int>(std::ceil(std::sqrt(chordSquared)));
    if (samples > kMaxChordSamples)
        samples = kMaxChordSamples;
    else if (samples < kMinChordSamples)
        return false;
    // The first sample beyond the limit ends the search, so t and p are not necessarily the
    // farthest. A chord of 4.2 gives 5 samples, at 0.2, 0.4, 0.6 and 0.8; one of 50 is capped at
    // 7, six inner fractions.
    for (int k = 1; k < samples; ++k)
        if (DeviatesFromChordAt(t0, t1, a, b, static_cast<double>(k) / samples, limit, t, p))
            return true;
    return false;
}

void EvaCurve::AppendSamplesToGrid(TArray<Cxyz<double>>& points, CGrid& grid)
{
    const TArray<double> breakpoints = Breakpoints();
    const auto append = [&](double t) {
        // The code is the index the point is about to get, so it must be taken before the push;
        // points may already hold those of other curves.
        grid.codes.push_back(CGridVal(points.size()));
        points.push_back(Position(t));
    };
    // The first point stands alone and each span then adds 19 inner points and its end, so joints
    // are not doubled: 3 spans give 61 points and, with the closing one, 62 codes. The closing
    // code is this curve's start only if the grid came in empty.
    append(breakpoints[0]);
    for (std::size_t i = 1; i < breakpoints.size(); ++i) {
        for (int k = 1; k < kGridSamplesPerSpan; ++k)
            append(LerpParameter(breakpoints[i - 1], breakpoints[i],
                                 static_cast<double>(k) / kGridSamplesPerSpan));
        append(breakpoints[i]);
    }
    // Closed: the start once more.
    grid.codes.push_back(grid.codes.front());
}

bool EvaCurve::GetSampledExtents(SInterval& x, SInterval& y, SInterval& z)
{
    const TArray<double> breakpoints = Breakpoints();
    const Cxyz<double> first = Position(breakpoints[0]);
    x = PointRange(first.x);
    y = PointRange(first.y);
    z = PointRange(first.z);
    const auto add = [&](const Cxyz<double>& p) {
        Widen(x, p.x);
        Widen(y, p.y);
        Widen(z, p.z);
    };
    for (std::size_t i = 1; i < breakpoints.size(); ++i) {
        add(Position(breakpoints[i - 1]));
        for (int k = 1; k <= kBoxSamplesPerSpan; ++k)
            add(Position(LerpParameter(breakpoints[i - 1], breakpoints[i],
                                       static_cast<double>(k) / kBoxSamplesPerSpan)));
    }
    return true;
}

EvaPCurve::EvaPCurve(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth,
                     const CEntityKey& placementKey)
    : EvaCurve(database, key, workPlaneKey, depth, placementKey)
{
}

EvaPCurve::~EvaPCurve() = default;

EvaSurface* EvaPCurve::GetSurface() const
{
    return m_surface.Get();
}

Cxyz<double> EvaPCurve::ClampedSurfacePoint(EvaSurface& surface, const Cxyz<double>& uv)
{
    // std::clamp needs low <= high, so the surface's ranges must be ascending.
    const double u = std::clamp(uv.x, surface.GetUStart(), surface.GetUEnd());
    const double v = std::clamp(uv.y, surface.GetVStart(), surface.GetVEnd());
    return surface.Position(u, v);
}

std::optional<Cxyz<double>> EvaPCurve::ClampedSurfaceDerivative(EvaSurface& surface,
                                                                const Cxyz<double>& uv,
                                                                const Cxyz<double>& duv)
{
    double u = std::clamp(uv.x, surface.GetUStart(), surface.GetUEnd());
    double v = std::clamp(uv.y, surface.GetVStart(), surface.GetVEnd());
    if (!surface.AdjustParameter(u, v))
        return std::nullopt;
    // The chain rule: duv = (2, 0.5) gives 2 S_u + 0.5 S_v. Both are taken at u and v as
    // AdjustParameter left them.
    return surface.DerivativeU(u, v) * duv.x + surface.DerivativeV(u, v) * duv.y;
}

void EvaPCurve::SetSurface(const CEvaluatorHolder& surface)
{
    m_surface.Assign(surface);
}

bool EvaPCurve::GetParameterSpaceExtents(SInterval& u, SInterval& v, bool widen)
{
    const TArray<double> breakpoints = Breakpoints();
    // u and v stay untouched on this path.
    if (breakpoints.size() < 2)
        return false;
    const Cxyz<double> first = ParameterSpacePosition(breakpoints[0]);
    u = PointRange(first.x);
    v = PointRange(first.y);
    for (std::size_t i = 1; i < breakpoints.size(); ++i) {
        const Cxyz<double> start = ParameterSpacePosition(breakpoints[i - 1]);
        SInterval spanU = PointRange(start.x);
        SInterval spanV = PointRange(start.y);
        for (int k = 1; k <= kBoxSamplesPerSpan; ++k) {
            const Cxyz<double> p = ParameterSpacePosition(LerpParameter(
                breakpoints[i - 1], breakpoints[i], static_cast<double>(k) / kBoxSamplesPerSpan));
            Widen(spanU, p.x);
            Widen(spanV, p.y);
        }
        // Samples can miss an extreme lying between them, hence the margin. A span sampled over
        // [2, 4] becomes [1.5, 4.5]; one that is constant in a direction has no size there and
        // gains nothing.
        if (widen) {
            const double growU = (spanU.high - spanU.low) * 0.25;
            const double growV = (spanV.high - spanV.low) * 0.25;
            spanU = {spanU.low - growU, spanU.high + growU};
            spanV = {spanV.low - growV, spanV.high + growV};
        }
        Widen(u, spanU.low);
        Widen(u, spanU.high);
        Widen(v, spanV.low);
        Widen(v, spanV.high);
    }
    return true;
}
