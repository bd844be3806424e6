#include "Tessellation/TessWorkPlane.h"

#include "Database/PendingEntity.h"

void CTessWorkPlane::Save(EntityArchive&)
{
    RefusePendingEntitySave();
}

Cxyz<double> CTessWorkPlane::TransformPoint(const Cxyz<double>& p) const
{
    return TransformVector(p) + transform.origin;
}

Cxyz<double> CTessWorkPlane::TransformVector(const Cxyz<double>& v) const
{
    return transform.xAxis * v.x + transform.yAxis * v.y + transform.zAxis * v.z;
}

namespace {
double AxesDeterminant(const CWorkPlaneTransform& frame)
{
    return Dot(frame.xAxis, Cross(frame.yAxis, frame.zAxis));
}
}  // namespace

void CTessWorkPlane::UpdateDeterminant()
{
    determinant = AxesDeterminant(transform);
    hasDeterminant = true;
}

double CTessWorkPlane::Determinant() const
{
    return hasDeterminant ? determinant : AxesDeterminant(transform);
}
