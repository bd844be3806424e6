/*
 * Evaluates two kinds of surface: one blended linearly between two rail curves, and a sphere in
 * longitude and latitude. For the ruled surface, setting the rails creates their evaluators and
 * settles which one supplies the U breakpoints; each evaluation then maps u onto both rails'
 * current ranges and mixes the results by v. Both rails must be in place before U breakpoints,
 * positions or derivatives are asked for. The sphere needs only its centre and radius, which are
 * read at each call.
 */
#include "Evaluator/EvaRuledSurface.h"

#include <cmath>

#include "Evaluator/EvaluatorFactory.h"

namespace {
constexpr const char* kRuledSurfaceSource = "Evaluator\\EvaRuledSurface";
constexpr int kFirstRailLine = 58;
constexpr int kSecondRailLine = 71;
// Where evaluating a surface whose rails are not both set is refused.
constexpr int kRailsMissingLine = 90;

double DegreesToRadiansFactor()
{
    static const double factor = 2 * std::acos(-1.0) / 360;
    return factor;
}
}  // namespace

EvaRuledSurface::EvaRuledSurface(CEntityDatabase& database, const CEntityKey& key,
                                 const CEntityKey& workPlaneKey, std::int32_t depth,
                                 const CEntityKey& placementKey)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey)
{
    SetURange(0, 1);
    SetVRange(0, 1);
}

EvaRuledSurface::~EvaRuledSurface() = default;

// The key and the holder are written only after the new evaluator has been created and assigned,
// so a throw on the way leaves the old rail in place. The line argument only tells the exception
// which of the two setters refused the key.
void EvaRuledSurface::SetRail(CEntityKey key, CEntityKey& railKey, EvaluatorHolder<EvaCurve>& rail,
                              int line)
{
    if (key == kNoEntity)
        ThrowSourceLocationException(kRuledSurfaceSource, line, kMsgBadInputData);
    CEntityKey noWorkPlane = kNoEntity;
    CEntityKey noPlacement = kNoEntity;
    CEvaluatorHolder noSurface;
    EvaluatorHolder<EvaCurve> created;
    created.Assign(CreateGeometryEvaluator(GetDatabase(), key, noWorkPlane, GetDepth(), false,
                                           noSurface, -1, noPlacement));
    railKey = key;
    rail = created;
    UpdateRailChoice();
}

void EvaRuledSurface::SetFirstRail(CEntityKey key)
{
    SetRail(key, m_firstRailKey, m_firstRail, kFirstRailLine);
}

void EvaRuledSurface::SetSecondRail(CEntityKey key)
{
    SetRail(key, m_secondRailKey, m_secondRail, kSecondRailLine);
}

// The key and the rail choice stay as SetRail left them. The new evaluator may have a different
// range, since start and end are read from the rail at each evaluation.
void EvaRuledSurface::ReplaceFirstRail(const CEvaluatorHolder& rail)
{
    m_firstRail.Assign(rail);
}

void EvaRuledSurface::ReplaceSecondRail(const CEvaluatorHolder& rail)
{
    m_secondRail.Assign(rail);
}

// While only one rail has a key this returns early; the call that sets the other one compares the
// counts. A tie goes to the first rail.
void EvaRuledSurface::UpdateRailChoice()
{
    if (m_firstRailKey == kNoEntity || m_secondRailKey == kNoEntity)
        return;
    TArray<double> first;
    TArray<double> second;
    m_railChoice = m_firstRail->GetBreakpoints(first) >= m_secondRail->GetBreakpoints(second);
}

void EvaRuledSurface::RequireRails() const
{
    if (!m_firstRail || !m_secondRail)
        ThrowSourceLocationException(kRuledSurfaceSource, kRailsMissingLine, kMsgBadInputData);
}

double EvaRuledSurface::FirstParameter(double u) const
{
    return LerpParameter(m_firstRail->GetStart(), m_firstRail->GetEnd(), u);
}

double EvaRuledSurface::SecondParameter(double u) const
{
    // With a second rail ranging from 0 to 8, u = 0.25 gives 2 when the rails run the same way and
    // 6 when sameDirection is false.
    const double along = sameDirection ? u : 1 - u;
    return LerpParameter(m_secondRail->GetStart(), m_secondRail->GetEnd(), along);
}

std::int32_t EvaRuledSurface::GetBreakpointsU(TArray<double>& list)
{
    RequireRails();
    EvaCurve& rail = m_railChoice ? *m_firstRail.Get() : *m_secondRail.Get();
    // Every value in the list after this call is rescaled, so the list should come in empty. A
    // rail ranging from 2 to 6 with breakpoints 2, 3 and 6 yields 0, 0.25 and 1. The other rail's
    // breakpoints are not merged in.
    rail.GetBreakpoints(list);
    const double start = rail.GetStart();
    const double span = rail.GetEnd() - start;
    // A rail of one point maps every breakpoint to 0 rather than divide by 0.
    for (double& t : list)
        t = span == 0 ? 0 : (t - start) / span;
    return static_cast<std::int32_t>(list.size());
}

std::int32_t EvaRuledSurface::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaRuledSurface::DerivativeU(double u, double v)
{
    RequireRails();
    // Per unit of u: each rail's parameter runs over its own range, the
    // second one backwards when the rails run opposite ways.
    const double span1 = m_firstRail->GetEnd() - m_firstRail->GetStart();
    const double span2 =
        (m_secondRail->GetEnd() - m_secondRail->GetStart()) * (sameDirection ? 1.0 : -1.0);
    const Cxyz<double> d1 = m_firstRail->Derivative(FirstParameter(u), 0) * span1;
    const Cxyz<double> d2 = m_secondRail->Derivative(SecondParameter(u), 0) * span2;
    return TransformVector(d1 * (1 - v) + d2 * v);
}

// The ruling is straight, so the rate is the same at every v. Where the rails meet it is zero, and
// so is a cross product taken with it.
Cxyz<double> EvaRuledSurface::DerivativeV(double u, double)
{
    RequireRails();
    const Cxyz<double> p1 = m_firstRail->Position(FirstParameter(u));
    const Cxyz<double> p2 = m_secondRail->Position(SecondParameter(u));
    return TransformVector(p2 - p1);
}

Cxyz<double> EvaRuledSurface::Position(double u, double v)
{
    RequireRails();
    const Cxyz<double> p1 = m_firstRail->Position(FirstParameter(u));
    const Cxyz<double> p2 = m_secondRail->Position(SecondParameter(u));
    return TransformPoint(p1 * (1 - v) + p2 * v);
}

EvaSphere::EvaSphere(CEntityDatabase& database, const CEntityKey& key,
                     const CEntityKey& workPlaneKey, std::int32_t depth,
                     const CEntityKey& placementKey)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey)
{
    SetURange(0, 360);
    SetVRange(-90, 90);
}

std::int32_t EvaSphere::GetBreakpointsU(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetUStart(), GetUEnd());
}

std::int32_t EvaSphere::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaSphere::Position(double u, double v)
{
    const double a = DegreesToRadiansFactor() * u;
    const double b = DegreesToRadiansFactor() * v;
    return TransformPoint(
        centre +
        Cxyz<double>{std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)} * radius);
}

// Shrinks with the cosine of the latitude to practically nothing at the poles. With the default V
// range, UnitNormal still finds a direction at v = 90 once BuildParameterWindows has run, because
// the window there moves v to 88.2, a hundredth of the 180 degree span inwards.
Cxyz<double> EvaSphere::DerivativeU(double u, double v)
{
    const double a = DegreesToRadiansFactor() * u;
    const double b = DegreesToRadiansFactor() * v;
    return TransformVector(Cxyz<double>{-std::sin(a) * std::cos(b), std::cos(a) * std::cos(b), 0} *
                           radius);
}

Cxyz<double> EvaSphere::DerivativeV(double u, double v)
{
    const double a = DegreesToRadiansFactor() * u;
    const double b = DegreesToRadiansFactor() * v;
    return TransformVector(
        Cxyz<double>{-std::cos(a) * std::sin(b), -std::sin(a) * std::sin(b), std::cos(b)} * radius);
}
