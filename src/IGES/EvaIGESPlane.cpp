#include "IGES/EvaIGESPlane.h"

#include <cmath>

#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESSimpleCurves.h"
#include "IGES/IGESSurfaces.h"
#include "Templates/EntityHolder.h"

void SetPlaneFrame(EvaPlaneCommon& plane, const Cxyz<double>& origin, const Cxyz<double>& normal,
                   const Cxyz<double>* reference)
{
    plane.origin = origin;
    plane.normal = UnitOrZero(normal);
    const Cxyz<double>& n = plane.normal;
    if (reference)
        plane.reference = *reference;
    else
        plane.reference = DefaultAxialReference(n);
    plane.uDirection = UnitOrZero(plane.reference - n * Dot(plane.reference, n));
    plane.vDirection = UnitOrZero(Cross(n, plane.uDirection));
    if (!plane.ScanTrimmingCurves(false, false, nullptr))
        LogNoTrimmingCurves();
}

EvaIGESPlane::EvaIGESPlane(CEntityDatabase& database, const CEntityKey& key,
                           const CEntityKey& workPlaneKey, std::int32_t depth,
                           const CEntityKey& placementKey)
    : EvaPlaneCommon(database, key, workPlaneKey, depth, placementKey)
{
    const auto& plane = EvaluatedEntityAs<IGESPlane>(*this, "IGESGeometry\\EvaIGESPlane", 23);
    const Cxyz<double> abc{plane.coefficientA, plane.coefficientB, plane.coefficientC};
    const double squared = LengthSquared(abc);
    const Cxyz<double> foot = squared == 0 ? Cxyz<double>{} : abc * (plane.coefficientD / squared);
    SetPlaneFrame(*this, foot, abc, nullptr);
}

EvaIGESPlaneSurface::EvaIGESPlaneSurface(CEntityDatabase& database, const CEntityKey& key,
                                         const CEntityKey& workPlaneKey, std::int32_t depth,
                                         const CEntityKey& placementKey)
    : EvaPlaneCommon(database, key, workPlaneKey, depth, placementKey)
{
    const auto& surface =
        EvaluatedEntityAs<IGESPlaneSurface>(*this, "IGESGeometry\\EvaIGESPlaneSurface", 25);
    EvaluatorHolder<EvaIGESPoint> location;
    {
        EvaluatorHolder<EvaCurve> made =
            CreateCurveEvaluatorHolder(database, surface.LocationKey, GetDepth());
        location.Assign(made);
    }
    const auto direction = [&](CEntityKey directionKey) {
        CEntityHolderR<IGESDirection> entity(&database, directionKey);
        return Cxyz<double>{entity->X, entity->Y, entity->Z};
    };
    const Cxyz<double> normal = direction(surface.NormalKey);
    if (surface.formNumber == 1) {
        const Cxyz<double> reference = direction(surface.ReferenceDirectionKey);
        SetPlaneFrame(*this, location->Position(0), normal, &reference);
    } else {
        SetPlaneFrame(*this, location->Position(0), normal, nullptr);
    }
}
