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

void CTessWorkPlane::UpdateDeterminant()
{
    determinant = Dot(transform.xAxis, Cross(transform.yAxis, transform.zAxis));
    hasDeterminant = true;
}
