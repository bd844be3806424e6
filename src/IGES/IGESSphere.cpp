#include "IGES/IGESSphere.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Core/LogFile.h"
#include "Core/MessageTable.h"
#include "Core/ValueList.h"
#include "Database/EntityArchive.h"
#include "Evaluator/SubEvaluators.h"
#include "IGES/IGESEvaluatorSupport.h"
#include "IGES/IGESMessages.h"
#include "IGES/IGESRecordPtr.h"

bool IGESSphere::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "????00**");
}

bool IGESSphere::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    for (double* value : {&SphereRadius, &CentreX, &CentreY, &CentreZ})
        *value = record.ReadReal();
    EndParameters(record);
    RequireForm(0, 0);
    return true;
}

void IGESSphere::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    for (const double value : {SphereRadius, CentreX, CentreY, CentreZ})
        archive.WriteValue(value);
}

void IGESSphere::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    for (double* value : {&SphereRadius, &CentreX, &CentreY, &CentreZ})
        archive.ReadValue(*value);
}

bool IGESOffsetSurface::CheckDirectoryEntry(CIGESFile& file)
{
    return CheckGeometryDirectory(file, "??????**");
}

bool IGESOffsetSurface::ReadParameters(CIGESRecordPtr& record, MSet<CEntityKey>&)
{
    for (double* value : {&OffsetIndicatorX, &OffsetIndicatorY, &OffsetIndicatorZ, &OffsetDistance})
        *value = record.ReadReal();
    BaseSurfaceKey = record.ReadPointer();
    EndParameters(record);
    CheckForm(0, 0, 0);
    return true;
}

void IGESOffsetSurface::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    keys.Add(BaseSurfaceKey);
}

void IGESOffsetSurface::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteIGESBase(archive);
    for (const double value :
         {OffsetIndicatorX, OffsetIndicatorY, OffsetIndicatorZ, OffsetDistance})
        archive.WriteValue(value);
    archive.WriteKey(BaseSurfaceKey);
}

void IGESOffsetSurface::Load(EntityArchive& archive)
{
    ReadIGESClassVersion(archive);
    ReadIGESBase(archive);
    for (double* value : {&OffsetIndicatorX, &OffsetIndicatorY, &OffsetIndicatorZ, &OffsetDistance})
        archive.ReadValue(*value);
    archive.ReadKey(BaseSurfaceKey);
}

EvaIGESSphere::EvaIGESSphere(CEntityDatabase& database, const CEntityKey& key,
                             const CEntityKey& workPlaneKey, std::int32_t depth,
                             const CEntityKey& placementKey)
    : EvaSphere(database, key, workPlaneKey, depth, placementKey)
{
    const auto& sphere = EvaluatedEntityAs<IGESSphere>(*this, "IGESGeometry\\EvaIGESSphere", 21);
    // A sphere of no radius is one point: no normal anywhere.
    if (sphere.SphereRadius == 0) {
        CLogFilePtr(kLogError, &database)
            .AppendString(MessageText(kMsgIGESZeroRadius, sphere.sequenceNumber));
        ThrowSourceLocationException("IGESGeometry\\EvaIGESSphere", 30, kMsgBadInputData);
    }
    centre = {sphere.CentreX, sphere.CentreY, sphere.CentreZ};
    radius = sphere.SphereRadius;
}

EvaIGESOffsetSurface::EvaIGESOffsetSurface(CEntityDatabase& database, const CEntityKey& key,
                                           const CEntityKey& workPlaneKey, std::int32_t depth,
                                           const CEntityKey& placementKey)
    : EvaSurface(database, key, workPlaneKey, depth, placementKey),
      m_offset(
          EvaluatedEntityAs<IGESOffsetSurface>(*this, "IGESGeometry\\EvaIGESOffsetSurface", 22))
{
    m_base = CreateSurfaceEvaluatorHolder(database, m_offset.BaseSurfaceKey, GetDepth());
    m_base->BuildParameterWindows();
    const Cxyz<double> middle = m_base->UnitNormal((m_base->GetUStart() + m_base->GetUEnd()) / 2,
                                                   (m_base->GetVStart() + m_base->GetVEnd()) / 2);
    const Cxyz<double> indicator{m_offset.OffsetIndicatorX, m_offset.OffsetIndicatorY,
                                 m_offset.OffsetIndicatorZ};
    FlipOffset = !(Dot(middle, indicator) >= 0);
    SetURange(m_base->GetUStart(), m_base->GetUEnd());
    SetVRange(m_base->GetVStart(), m_base->GetVEnd());
}

std::int32_t EvaIGESOffsetSurface::GetBreakpointsU(TArray<double>& list)
{
    return m_base->GetBreakpointsU(list);
}

std::int32_t EvaIGESOffsetSurface::GetBreakpointsV(TArray<double>& list)
{
    return m_base->GetBreakpointsV(list);
}

namespace {
// Below this sine of the angle between the base's derivatives the normal is
// taken from the windowed evaluation instead.
constexpr double kParallelDerivatives = 1e-10;
// The step of the normal's difference quotient, a fraction of the range.
constexpr double kNormalStep = 1e-6;

// The base's normal at (u, v) itself. The windowed normal is read a little
// inside the range at an edge; the offset distance magnifies that shift into
// a visible error, so it serves only where the derivatives give no normal.
Cxyz<double> ExactUnitNormal(EvaSurface& base, double u, double v)
{
    const Cxyz<double> du = base.DerivativeU(u, v);
    const Cxyz<double> dv = base.DerivativeV(u, v);
    const Cxyz<double> normal = Cross(du, dv);
    const double length = Length(normal);
    if (length > kParallelDerivatives * Length(du) * Length(dv))
        return normal / length;
    return base.UnitNormal(u, v);
}

// The change of the normal between a and b, per unit of the parameter, with
// both kept in [start, end]; zero where either end has no normal.
Cxyz<double> NormalChange(const std::function<Cxyz<double>(double)>& normal, double x, double start,
                          double end)
{
    const double step = kNormalStep * std::max(std::abs(end - start), 1.0);
    const double a = std::max(std::min(start, end), x - step);
    const double b = std::min(std::max(start, end), x + step);
    if (!(b > a))
        return {0, 0, 0};
    const Cxyz<double> na = normal(a);
    const Cxyz<double> nb = normal(b);
    if (Length(na) == 0 || Length(nb) == 0)
        return {0, 0, 0};
    return (nb - na) / (b - a);
}
}  // namespace

double EvaIGESOffsetSurface::Distance() const
{
    return FlipOffset ? -m_offset.OffsetDistance : m_offset.OffsetDistance;
}

// d/du (S + d N) = S_u + d N_u; the normal's change is a difference quotient,
// the base evaluators giving no second derivatives.
Cxyz<double> EvaIGESOffsetSurface::DerivativeU(double u, double v)
{
    const Cxyz<double> change = NormalChange(
        [&](double x) { return ExactUnitNormal(*m_base.Get(), x, v); }, u, GetUStart(), GetUEnd());
    return TransformVector(m_base->DerivativeU(u, v) + change * Distance());
}

Cxyz<double> EvaIGESOffsetSurface::DerivativeV(double u, double v)
{
    const Cxyz<double> change = NormalChange(
        [&](double x) { return ExactUnitNormal(*m_base.Get(), u, x); }, v, GetVStart(), GetVEnd());
    return TransformVector(m_base->DerivativeV(u, v) + change * Distance());
}

Cxyz<double> EvaIGESOffsetSurface::Position(double u, double v)
{
    return TransformPoint(m_base->Position(u, v) +
                          ExactUnitNormal(*m_base.Get(), u, v) * Distance());
}
