#include "IGES/EvaIGESSurfaceofRevolution.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Core/MathConstants.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/SubEvaluators.h"
#include "Geometry/SegmentsClosestApproach.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSurfaces.h"
#include "IGES/IGESTrimmedParametricSurface.h"
#include "IGES/IGESTrimmingEntities.h"
#include "Templates/TypedDtbObjectPtr.h"

namespace {
constexpr const char* kSource = "IGESGeometry\\EvaIGESSurfaceofRevolution";
// A sweep this close to 2 pi from 0 is a full turn: the float epsilon times 10.
constexpr double kFullTurn = 1.1920928955078125e-06;  // radians
// Trims this far past the angular range are worth a warning.
constexpr double kAngleSlack = 0.0001;  // radians

// The parameter-space trims of the trimming entity: of a 144 its outer
// boundary wherever N1 is not 0 and its inner ones, of a bounded surface its
// boundaries, of a face its loops, of a curve on a surface itself. Keys of 0
// name nothing to look at and are left out.
std::vector<CEntityKey> TrimmingKeys(CEntityDatabase& database, CEntityKey context)
{
    std::vector<CEntityKey> keys;
    const std::int32_t type = database.GetEntityStore().GetEntityType(context);
    if (type == kTypeIGESTrimmedParametricSurface) {
        CTypedDtbObjectPtrR<IGESTrimmedParametricSurface> trimmed;
        trimmed.Attach(&database, context);
        if (trimmed->OuterBoundaryFlag != 0)
            keys.push_back(trimmed->OuterBoundaryKey);
        keys.insert(keys.end(), trimmed->InnerBoundaryKeys.begin(),
                    trimmed->InnerBoundaryKeys.end());
    } else if (type == kTypeIGESBoundedSurface) {
        CTypedDtbObjectPtrR<IGESBoundedSurface> bounded;
        bounded.Attach(&database, context);
        keys = bounded->BoundaryKeys;
    } else if (type == kTypeIGESFace) {
        CTypedDtbObjectPtrR<IGESFace> face;
        face.Attach(&database, context);
        keys = face->LoopKeys;
    } else if (type == kTypeIGESBoundary || type == kTypeIGESCurveonaParametricSurface ||
               type == kTypeIGESLoop) {
        keys.push_back(context);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.erase(std::remove(keys.begin(), keys.end(), kNoEntity), keys.end());
    return keys;
}

Cxyz<double> Unit(const Cxyz<double>& v)
{
    const double length = Length(v);
    return length == 0 ? v : v / length;
}
}  // namespace

EvaIGESSurfaceofRevolution::EvaIGESSurfaceofRevolution(CEntityDatabase& database,
                                                       const CEntityKey& key,
                                                       const CEntityKey& workPlaneKey,
                                                       std::int32_t depth,
                                                       const CEntityKey& placementKey)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey),
      m_surface(EvaluatedEntityAs<IGESSurfaceofRevolution>(*this, kSource, 36))
{
    m_axis = CreateCurveEvaluatorHolder(database, m_surface.axisLineKey, GetDepth());
    if (!dynamic_cast<EvaIGESLine*>(m_axis.Get()))
        ThrowEvaluatorWrongType();
    // An axis whose ends coincide is refused here, with its line's record,
    // rather than at the first point of the surface.
    Axis().RotateAboutLine({0, 0, 0}, 0);
    m_generatrix = CreateCurveEvaluatorHolder(database, m_surface.generatrixKey, GetDepth());
    SetRanges();
}

EvaIGESLine& EvaIGESSurfaceofRevolution::Axis() const
{
    return static_cast<EvaIGESLine&>(*m_axis.Get());
}

void EvaIGESSurfaceofRevolution::SetRanges()
{
    const double t0 = m_generatrix->GetStart();
    const double t1 = m_generatrix->GetEnd();
    SetURange(t0 - GeneratrixShift, t1 - GeneratrixShift);
    SetVRange(m_surface.startAngle, m_surface.terminateAngle);
}

void EvaIGESSurfaceofRevolution::SetContextKey(CEntityKey key)
{
    EvaSurface::SetContextKey(key);
    GeneratrixShifted = false;
    GeneratrixShift = 0;
    const double sa = m_surface.startAngle;
    const double ta = m_surface.terminateAngle;
    CEntityDatabase& database = GetDatabase();
    const bool fullTurn = sa == 0 && std::abs(ta - TwoPi) < kFullTurn;
    const bool angularCheck = key != kNoEntity && !fullTurn;
    const std::int32_t generatrixType =
        database.GetEntityStore().GetEntityType(m_surface.generatrixKey);
    const bool arc = key != kNoEntity && (generatrixType == kTypeIGESCircularArc ||
                                          generatrixType == kTypeIGESConicArc);
    if (!angularCheck && !arc) {
        SetRanges();
        return;
    }
    bool haveU = false;
    SInterval uSpan{0, 0};
    for (const CEntityKey trim : TrimmingKeys(database, key)) {
        CEntityKey parameterCurve = kNoEntity;
        {
            CTypedDtbObjectPtrR<IGESCurveonaParametricSurface> curve;
            curve.Attach(&database, trim);
            parameterCurve = curve->parameterCurveKey;
        }
        if (parameterCurve == kNoEntity)
            continue;
        EvaluatorHolder<EvaCurve> b =
            CreateCurveEvaluatorHolder(database, parameterCurve, GetDepth());
        SInterval u{}, v{}, z{};
        b->GetSampledExtents(u, v, z);
        if (angularCheck && (sa > v.low || v.high > ta) &&
            (v.low < sa - kAngleSlack || v.high > ta + kAngleSlack))
            CLogFilePtr(kLogWarning, &database)
                .AppendText("Angular range on surface of revolution may need widening from (")
                .AppendDouble(sa)
                .AppendText(", ")
                .AppendDouble(ta)
                .AppendText(") to (")
                .AppendDouble(v.low)
                .AppendText(", ")
                .AppendDouble(v.high)
                .AppendText(")");
        if (arc) {
            uSpan = haveU ? SInterval{std::min(uSpan.low, u.low), std::max(uSpan.high, u.high)} : u;
            haveU = true;
        }
    }
    const double t0 = m_generatrix->GetStart();
    const double t1 = m_generatrix->GetEnd();
    // Arc parameters are angles: trims a turn below the arc's own range.
    if (haveU && (uSpan.low < t0 || uSpan.high > t1) && uSpan.low + TwoPi >= t0 &&
        uSpan.high + TwoPi <= t1) {
        GeneratrixShifted = true;
        GeneratrixShift = TwoPi;
    }
    SetRanges();
}

std::int32_t EvaIGESSurfaceofRevolution::GetBreakpointsU(TArray<double>& list)
{
    const auto count = static_cast<std::int32_t>(m_generatrix->GetBreakpoints(list));
    if (GeneratrixShifted)
        for (double& value : list)
            value -= GeneratrixShift;
    return count;
}

std::int32_t EvaIGESSurfaceofRevolution::GetBreakpointsV(TArray<double>& list)
{
    return RangeEndBreakpoints(list, GetVStart(), GetVEnd());
}

Cxyz<double> EvaIGESSurfaceofRevolution::Position(double u, double v)
{
    const Cxyz<double> g = m_generatrix->Position(u + GeneratrixShift);
    return TransformPoint(Axis().RotateAboutLine(g, v));
}

Cxyz<double> EvaIGESSurfaceofRevolution::DerivativeU(double u, double v)
{
    const Cxyz<double> g = m_generatrix->Position(u + GeneratrixShift);
    const Cxyz<double> d = m_generatrix->Derivative(u + GeneratrixShift, 0);
    return TransformVector(Axis().RotateAboutLine(g + d, v) - Axis().RotateAboutLine(g, v));
}

Cxyz<double> EvaIGESSurfaceofRevolution::DerivativeV(double u, double v)
{
    const Cxyz<double> g = m_generatrix->Position(u + GeneratrixShift);
    return TransformVector(Axis().RotationDerivative(g, v));
}

std::int32_t EvaIGESSurfaceofRevolution::DetectCylinderOrCone(
    const double& distanceTolerance, const double& angleTolerance, const bool& allowCone,
    SAxisSegment& axis, double& firstDiameter, double& secondDiameter, bool& straightIsU,
    bool& exact)
{
    straightIsU = true;
    exact = true;
    {
        EvaluatorHolder<EvaCurve> own =
            CreateCurveEvaluatorHolder(GetDatabase(), m_surface.generatrixKey, GetDepth());
        Cxyz<double> start, direction;
        if (!own->IsStraight(start, direction))
            return 0;
    }
    const Cxyz<double> g0 = TransformToOutput(Position(GetUStart(), 0));
    const Cxyz<double> g1 = TransformToOutput(Position(GetUEnd(), 0));
    Cxyz<double> p1, p2;
    {
        CTypedDtbObjectPtrR<IGESLine> line;
        line.Attach(&GetDatabase(), m_surface.axisLineKey);
        p1 = TransformToOutput({line->X1, line->Y1, line->Z1});
        p2 = TransformToOutput({line->X2, line->Y2, line->Z2});
    }
    const Cxyz<double> along = Unit(p2 - p1);
    const auto project = [&](const Cxyz<double>& p) {
        const double dd = LengthSquared(p2 - p1);
        const double s = dd == 0 ? 0.5 : Dot(p - p1, p2 - p1) / dd;
        return p1 + (p2 - p1) * s;
    };
    const Cxyz<double> e = project(g0);
    const Cxyz<double> j = project(g1);
    const Cxyz<double> g = Unit(g1 - g0);
    const double x = Dot(g, along);
    // Perpendicular to the axis: a disc or ring, no hole wall.
    if (!(std::abs(x) > angleTolerance))
        return 0;
    std::int32_t kind = 0;
    if (Length(Cross(g, along)) < angleTolerance) {
        const double d = Length(TransformToOutput(Position(GetUStart(), Pi)) - g0);
        firstDiameter = secondDiameter = d;
        axis = {e, j};
        kind = 1;
    } else if (allowCone) {
        const SClosestApproach closest = SegmentsClosestApproach(e, j, g0, g1);
        const Cxyz<double> onAxis = e + (j - e) * closest.s;
        const Cxyz<double> onGeneratrix = g0 + (g1 - g0) * closest.t;
        if (Length(onAxis - onGeneratrix) < distanceTolerance) {
            const double slope = std::abs(std::tan(std::acos(std::clamp(x, -1.0, 1.0))));
            const double de = 2 * Length(e - onAxis) * slope;
            const double dj = 2 * Length(j - onAxis) * slope;
            if (dj > de) {
                axis = {j, e};
                firstDiameter = dj;
                secondDiameter = de;
            } else {
                axis = {e, j};
                firstDiameter = de;
                secondDiameter = dj;
            }
            kind = 2;
        }
    }
    if (kind == 0)
        return 0;
    const double sweep = std::abs(m_surface.terminateAngle - m_surface.startAngle);
    if (sweep >= TwoPi - angleTolerance)
        return kind;
    return kind == 1 ? 3 : 4;
}
