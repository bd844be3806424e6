/*
 * Walks the codes of a curve's first pass and hands each line or arc to a sink, which either draws
 * it or reports its points to a visitor. WalkPass decodes the codes and leaves the lookup of
 * points to its caller: Walk3D takes them from the space points, WalkParameters from the surface
 * parameters, both by the same indices. Each segment comes with a flag telling whether it goes on
 * from the one before, so that joined segments form one strip. The display mode decides which of
 * the two walks a parameter curve takes.
 */
#include "Display/EvaTessSimpleCurve.h"

#include <functional>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Display/TessDisplayDrawBase.h"
#include "Geometry/GridC.h"
#include "Tessellation/MeasureVectorRange.h"
#include "Tessellation/TessSimpleCurve.h"

namespace {
// A vertex that no segment reaches: the next one starts a new strip.
bool IsBreakVertex(const CGridVal& code)
{
    // Only the bits from 28 up are compared: 0x40000007 shifted gives 4, whatever the lower bits
    // hold.
    return (code.code >> 28) == 4;
}

// What a walk meets, segment by segment.
struct SCurveSink
{
    std::function<void(const Cxyz<double>&, const Cxyz<double>&, bool)> line;
    // kind 4 or 5 helices, any other kind arcs in three dimensions.
    std::function<void(int, const Cxyz<double>&, const Cxyz<double>&, const Cxyz<double>&, bool)>
        arc;
    // Arcs other than helices are left out of the parameter space walk,
    // which still goes on from the arc's start.
    bool helicesOnly = false;
};

// The walk over one pass; a code naming no point ends the walk there.
void WalkPass(const GridC& pass, const std::function<bool(std::uint64_t, Cxyz<double>&)>& pointAt,
              const SCurveSink& sink)
{
    FGridC view(pass);
    const std::uint64_t size = pass.count;
    if (size == 0)
        return;
    bool continuing = false;
    // start trails current by one, and an arc uses up two codes, its centre and its end. For P0 P1
    // C2 P3 P4 the walk gives line P0-P1, arc P1-P3 about C2, then line P3-P4, because the extra
    // step moves start to 3 and current to 4.
    for (std::uint64_t start = 0, current = 1; current < size; ++start, ++current) {
        const CGridVal code = GetGridPoint(view, current);
        if (code.IsArcCentre()) {
            const std::uint64_t end = current + 1, from = current - 1;
            ++start;
            ++current;
            // An arc centre as the last code has no end point, and the walk stops there.
            if (end >= size)
                return;
            const CGridVal endCode = GetGridPoint(view, end);
            // The arc is dropped, but its end vertex becomes the start of the next segment, which
            // opens a new strip.
            if (IsBreakVertex(endCode)) {
                continuing = false;
                continue;
            }
            const int kind = code.Kind();
            // The flag stays true, so after a skipped arc P1-P3 a line P3-P4 reaches the sink as a
            // continuation, and a visitor is given P4 but not P3.
            if (sink.helicesOnly && kind != 4 && kind != 5) {
                continuing = true;
                continue;
            }
            Cxyz<double> a, c, b;
            if (!pointAt(GetGridPoint(view, from).PointIndex(), a) ||
                !pointAt(code.PointIndex(), c) || !pointAt(endCode.PointIndex(), b))
                return;
            sink.arc(kind, a, c, b, continuing);
            continuing = true;
            continue;
        }
        // For P0 P1 B2 P3, with B2 a break, the lines are P0-P1 and B2-P3, the second with
        // continuing false.
        if (IsBreakVertex(code)) {
            continuing = false;
            continue;
        }
        Cxyz<double> a, b;
        if (!pointAt(GetGridPoint(view, start).PointIndex(), a) || !pointAt(code.PointIndex(), b))
            return;
        sink.line(a, b, continuing);
        continuing = true;
    }
}

Cxyz<float> ToFloat(const Cxyz<double>& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

SCurveSink DrawingSink(CTessDisplayDrawBase& context)
{
    const Cxyz<float> up{0, 0, 1};
    SCurveSink sink;
    sink.line = [&context, up](const Cxyz<double>& a, const Cxyz<double>& b, bool continuing) {
        context.DrawLine(ToFloat(a), ToFloat(b), continuing, 0, up, up);
    };
    sink.arc = [&context, up](int kind, const Cxyz<double>& a, const Cxyz<double>& c,
                              const Cxyz<double>& b, bool continuing) {
        // Helices go out in floats with the flag telling kind 4 from 5. Other arcs keep double
        // precision, and their flag is set for kind 6 alone.
        if (kind == 4 || kind == 5)
            context.DrawArc(kind == 4, ToFloat(a), ToFloat(c), ToFloat(b), continuing, 0, up, up);
        else
            context.DrawVerticalArc(kind == 6, a, c, b, continuing, 0, {0, 0, 1}, {0, 0, 1});
    };
    return sink;
}

SCurveSink VisitingSink(CPointVisitor& visitor)
{
    auto* measure = dynamic_cast<CMeasureVectorRange*>(&visitor);
    SCurveSink sink;
    sink.line = [&visitor](const Cxyz<double>& a, const Cxyz<double>& b, bool continuing) {
        // A continuing segment starts where the last one ended, so its start is left out: P0-P1-P2
        // reports three points, not P1 twice.
        if (!continuing)
            visitor.AddPoint(ToFloat(a), 0);
        visitor.AddPoint(ToFloat(b), 0);
    };
    sink.arc = [&visitor, measure](int kind, const Cxyz<double>& a, const Cxyz<double>& c,
                                   const Cxyz<double>& b, bool continuing) {
        // A visitor of another class gets just the end points of an arc, so neither its centre nor
        // its bulge is reported. Only the measuring visitor is given the arc itself.
        if (!measure) {
            if (!continuing)
                visitor.AddPoint(ToFloat(a), 0);
            visitor.AddPoint(ToFloat(b), 0);
        } else if (kind == 4 || kind == 5) {
            VisitArc2D(*measure, kind == 4, ToFloat(a), ToFloat(c), ToFloat(b), continuing, 0);
        } else {
            VisitVerticalArc(*measure, kind == 6, a, c, b, continuing, 0);
        }
    };
    return sink;
}

const CTessSimpleCurve* TakeCurve(const CEntityBase* entity)
{
    const auto* curve = dynamic_cast<const CTessSimpleCurve*>(entity);
    if (!curve)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    return curve;
}

const CTessPCurve* TakePCurve(const CEntityBase* entity)
{
    const auto* curve = dynamic_cast<const CTessPCurve*>(entity);
    if (!curve)
        ThrowSourceLocationException(kMsgRecordNotOfTheExpectedType);
    return curve;
}

void Walk3D(const CTessSimpleCurve& curve, const SCurveSink& sink)
{
    const GridC* pass = curve.FirstPass();
    if (!pass)
        return;
    const auto pointAt = [&curve](std::uint64_t index, Cxyz<double>& out) {
        if (index >= curve.points.PointCount())
            return false;
        const Cxyz<float> p = curve.points.Point(index);
        out = {p.x, p.y, p.z};
        return true;
    };
    WalkPass(*pass, pointAt, sink);
}

void WalkParameters(const CTessPCurve& curve, SCurveSink sink)
{
    const GridC* pass = curve.FirstPass();
    if (!pass || curve.surfaceParameters.empty())
        return;
    const auto pointAt = [&curve](std::uint64_t index, Cxyz<double>& out) {
        // An index past the table answers false, which ends the whole walk; segments already
        // handed to the sink stay.
        if (index >= curve.surfaceParameters.size())
            return false;
        out = {curve.surfaceParameters[index].first, curve.surfaceParameters[index].second, 0};
        return true;
    };
    // The sink is taken by value, so this setting does not reach the caller's copy.
    sink.helicesOnly = true;
    WalkPass(*pass, pointAt, sink);
}
}  // namespace

EvaTessSimpleCurve::EvaTessSimpleCurve(CEntityDatabase& database, const CEntityKey& key,
                                       const Quaternion& rotation, std::int32_t depth)
    : EvaTessBase(database, key, rotation, depth), m_curve(TakeCurve(GetEntity()))
{
}

EvaTessSimpleCurve::EvaTessSimpleCurve(CEntityDatabase& database, const CEntityKey& key,
                                       std::int32_t primaryMode, std::int32_t secondaryMode,
                                       std::int32_t depth)
    : EvaTessBase(database, key, primaryMode, secondaryMode, depth), m_curve(TakeCurve(GetEntity()))
{
}

void EvaTessSimpleCurve::Draw(CTessDisplayDrawBase& context, float)
{
    // Nothing is begun without codes, so EndPrimitive is left out too.
    const GridC* pass = m_curve->FirstPass();
    if (!pass || pass->count == 0)
        return;
    Walk3D(*m_curve, DrawingSink(context));
    context.EndPrimitive();
}

void EvaTessSimpleCurve::VisitPoints(CPointVisitor& visitor)
{
    Walk3D(*m_curve, VisitingSink(visitor));
}

// The entity is checked twice, by the base as a simple curve and here as a parameter curve, and
// both pointers refer to the same held entity.
EvaTessPCurve::EvaTessPCurve(CEntityDatabase& database, const CEntityKey& key,
                             const Quaternion& rotation, std::int32_t depth)
    : EvaTessSimpleCurve(database, key, rotation, depth), m_pcurve(TakePCurve(GetEntity()))
{
}

EvaTessPCurve::EvaTessPCurve(CEntityDatabase& database, const CEntityKey& key,
                             std::int32_t primaryMode, std::int32_t secondaryMode,
                             std::int32_t depth)
    : EvaTessSimpleCurve(database, key, primaryMode, secondaryMode, depth),
      m_pcurve(TakePCurve(GetEntity()))
{
}

void EvaTessPCurve::Draw(CTessDisplayDrawBase& context, float scale)
{
    const std::int32_t mode = GetDisplayMode(scale);
    if (mode == kSpaceCurveMode) {
        EvaTessSimpleCurve::Draw(context, scale);
        return;
    }
    // The arrow mode belongs to the context, which outlives this call. It is set back to 0 at the
    // end even when no parameters were drawn, so that later drawing gets no arrows from here.
    if (mode == kArrowedMode)
        context.m_arrowMode = 2;
    const GridC* pass = m_pcurve->FirstPass();
    if (!m_pcurve->surfaceParameters.empty() && pass && pass->count != 0) {
        WalkParameters(*m_pcurve, DrawingSink(context));
        context.EndPrimitive();
    }
    if (mode == kArrowedMode)
        context.m_arrowMode = 0;
}

void EvaTessPCurve::VisitPoints(CPointVisitor& visitor)
{
    // A scale of 1 selects the primary mode, so the points visited follow that mode even where
    // drawing at another scale uses the secondary one.
    if (GetDisplayMode(1.0f) == kSpaceCurveMode)
        EvaTessSimpleCurve::VisitPoints(visitor);
    else
        WalkParameters(*m_pcurve, VisitingSink(visitor));
}
