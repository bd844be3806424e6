#include "Machining/BoxSet/BoxSetFuncs.h"

#include "Core/Exceptions.h"
#include "Core/Messages.h"

void ThrowUnknownAreaKind()
{
    ThrowSourceLocationException("machining\\BoxSetFuncs", 300, kMsgUnspecifiedException);
}

void VisitUnbuiltStockCells()
{
    ThrowUnknownAreaKind();
}

Cxyz<float> RotateFacetPoint(const Cxyz<float>& p, const Quaternion* rotation)
{
    if (!rotation || rotation->w == 1.0)
        return p;
    const Cxyz<double> r = QuaternionRotate(*rotation, {p.x, p.y, p.z});
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)};
}
