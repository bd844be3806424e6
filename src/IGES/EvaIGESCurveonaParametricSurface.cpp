/*
 * Evaluates a curve lying on a surface from one of two stored curves, one in the surface's (u, v)
 * and one in model space. The constructor settles the surface first, then the curve, turning to
 * the other curve when the chosen one is absent or cannot be built. The representation fixed there
 * steers every later evaluation: a model-space result is only transformed, while a (u, v) result
 * goes through the surface first.
 */
#include "IGES/EvaIGESCurveonaParametricSurface.h"

#include <algorithm>

#include "Core/EntityTypeNumbers.h"
#include "Core/LogFile.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESTrimmingEntities.h"

namespace {
constexpr const char* kSource = "IGESGeometry\\EvaIGESCurveonaParametricSurface";
}  // namespace

// Judged by the entity type in the database, not by the evaluator's class; a type missing from
// this list counts as parametrised.
bool IsUnparametrisedSurface(const EvaSurface& surface)
{
    const std::int32_t type =
        surface.GetDatabase().GetEntityStore().GetEntityType(surface.GetEntityKey());
    return type == kTypeIGESPlane || type == kTypeIGESPlaneSurface ||
           type == kTypeIGESRightCircularCylindricalSurface ||
           type == kTypeIGESRightCircularConicalSurface || type == kTypeIGESSphericalSurface ||
           type == kTypeIGESToroidalSurface;
}

EvaIGESCurveonaParametricSurface::EvaIGESCurveonaParametricSurface(
    CEntityDatabase& database, const CEntityKey& key, const CEntityKey& workPlaneKey,
    std::int32_t depth, const CEntityKey& placementKey, const CEvaluatorHolder& surface,
    std::int32_t request)
    : EvaPCurve(database, key, workPlaneKey, depth, placementKey)
{
    const auto& entity = EvaluatedEntityAs<IGESCurveonaParametricSurface>(*this, kSource, 24);
    if (request == 0)
        request = entity.preference;
    if (surface) {
        // A surface handed in must be the one the entity names, since (u, v) values mean nothing
        // on another.
        if (surface.Get()->GetEntityKey() != entity.surfaceKey)
            ThrowSourceLocationException(kSource, 36, kMsgEntityWrongTypeInEvaluator);
        SetSurface(surface);
    } else {
        SetSurface(CreateSurfaceEvaluatorHolder(database, entity.surfaceKey, GetDepth()));
    }
    const bool unparametrised = IsUnparametrisedSurface(*GetSurface());
    // Request 1 insists on parameter space and 2 on model space; other values leave it to the
    // surface. On a sphere, 1 gives model space with a warning and 3 gives it silently; on a
    // parametrised surface, 3 gives parameter space.
    std::int32_t chosen = kParameterSpace;
    if (request == 1) {
        if (unparametrised) {
            chosen = kModelSpace;
            entity.LogMessage(kLogWarning, kMsgIGESUnparametrisedPCurve);
        }
    } else if (request == 2 || unparametrised) {
        chosen = kModelSpace;
    }
    const auto keyOf = [&](std::int32_t representation) {
        return representation == kParameterSpace ? entity.parameterCurveKey : entity.modelCurveKey;
    };
    const std::int32_t other = chosen == kParameterSpace ? kModelSpace : kParameterSpace;
    CString failure;
    if (!TryRepresentation(chosen, keyOf(chosen), failure)) {
        CString otherFailure;
        if (!TryRepresentation(other, keyOf(other), otherFailure))
            ThrowSourceLocationException(kSource, 121, kMsgBadInputData);
        // A fault of the preferred curve would otherwise go unseen.
        if (!failure.empty())
            entity.LogMessage(kLogWarning, kMsgIGESPCurveOtherRepresentation, entity.sequenceNumber,
                              failure.c_str());
    }
    // The derivative keeps its (u, v) out of the windows about the surface's
    // breakpoints; a surface that nobody has prepared yet gets them here,
    // once, whether it is this curve's own or shared with its trimmed surface.
    EvaSurface& onSurface = *GetSurface();
    if (GetRepresentation() == kParameterSpace && onSurface.GetUWindows().empty())
        onSurface.BuildParameterWindows();
}

// False covers two cases: no curve, which leaves failure untouched, and a curve whose construction
// threw, which fills it. The constructor warns only about the second. Other exception types pass
// through.
bool EvaIGESCurveonaParametricSurface::TryRepresentation(std::int32_t representation,
                                                         CEntityKey curveKey, CString& failure)
{
    if (curveKey == kNoEntity)
        return false;
    try {
        m_curve = CreateCurveEvaluatorHolder(GetDatabase(), curveKey, GetDepth());
    } catch (const CExceptionSourceLocation& exception) {
        failure = ExceptionText(exception);
        return false;
    }
    // Set only once the curve exists, so a failed attempt leaves nothing behind for the next.
    // Taking over the curve's own range lets t be handed to it without rescaling.
    SetRepresentation(representation);
    SetRange(m_curve->GetStart(), m_curve->GetEnd());
    return true;
}

std::int64_t EvaIGESCurveonaParametricSurface::GetBreakpoints(TArray<double>& list)
{
    return Curve().GetBreakpoints(list);
}

Cxyz<double> EvaIGESCurveonaParametricSurface::Position(double t)
{
    if (GetRepresentation() == kModelSpace)
        return TransformPoint(Curve().Position(t));
    // Here the curve yields a (u, v) pair, not a place, so the surface must map it before the
    // transform.
    EvaSurface& surface = *GetSurface();
    return TransformPoint(ClampedSurfacePoint(surface, Curve().Position(t)));
}

Cxyz<double> EvaIGESCurveonaParametricSurface::Derivative(double t, std::int32_t side)
{
    if (GetRepresentation() == kModelSpace)
        return TransformVector(Curve().Derivative(t, side));
    EvaSurface& surface = *GetSurface();
    // The tangent depends on where the curve stands in (u, v) as well as on its rate there, so the
    // surface gets both. When it has no derivative to give, the result is the zero vector, which
    // callers must not normalise blindly.
    const Cxyz<double> uv = Curve().Position(t);
    const Cxyz<double> duv = Curve().Derivative(t, side);
    return TransformVector(ClampedSurfaceDerivative(surface, uv, duv).value_or(Cxyz<double>{}));
}

bool EvaIGESCurveonaParametricSurface::GetArcData(double, Cxyz<double>& centre, bool& clockwise,
                                                  std::int32_t& count)
{
    return NoArcData(centre, clockwise, count);
}

void EvaIGESCurveonaParametricSurface::RequireParameterSpace() const
{
    // A model-space curve has no (u, v) of its own; answering one would be
    // a guess.
    if (GetRepresentation() != kParameterSpace)
        ThrowSourceLocationException(kSource, 190, kMsgBadInputData);
}

// Gives the raw (u, v), with neither surface nor transform applied. The check is needed even after
// a request for parameter space, because the constructor may have settled on model space.
Cxyz<double> EvaIGESCurveonaParametricSurface::ParameterSpacePosition(double t)
{
    RequireParameterSpace();
    return Curve().Position(t);
}

Cxyz<double> EvaIGESCurveonaParametricSurface::ParameterSpaceDerivative(double t, std::int32_t side)
{
    RequireParameterSpace();
    return Curve().Derivative(t, side);
}
