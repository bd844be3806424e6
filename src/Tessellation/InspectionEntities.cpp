#include "Tessellation/InspectionEntities.h"

#include <cmath>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RegistryKeys.h"
#include "Core/RegistrySettings.h"
#include "Database/EntityArchive.h"

namespace {
// The axis length of datum frames without a setting.
constexpr float kDefaultAxisLength = 20.0f;  // mm

void WriteFlag(EntityArchive& archive, bool flag)
{
    archive.WriteValue(static_cast<std::int32_t>(flag ? 1 : 0));
}

bool ReadFlag(EntityArchive& archive)
{
    std::int32_t flag = 0;
    archive.ReadValue(flag);
    return flag != 0;
}

double Dot(const Cxyz<float>& a, const Cxyz<float>& b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
           static_cast<double>(a.z) * b.z;
}

double LengthOf(const Cxyz<float>& v)
{
    return std::sqrt(Dot(v, v));
}

// v over its length in double precision, rounded to single; a zero length
// counts as 1.
Cxyz<float> UnitOrSelf(const Cxyz<float>& v)
{
    double length = LengthOf(v);
    if (length == 0)
        length = 1;
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
            static_cast<float>(v.z / length)};
}
}  // namespace

void CInspectionResult::Set(const Cxyz<float>& p, const Cxyz<float>& q, const Cxyz<float>& m,
                            const CString& newName, double zoomFactor, double overSizeTolerance,
                            double underSizeTolerance, const Cxyz<float>& calibration,
                            double inspectionOffset)
{
    if (p == q)
        ThrowSourceLocationException(kMsgBadInputData);
    directionPoint = p;
    nominalPoint = q;
    measuredPoint = m;
    name = newName;
    shiftedDirectionPoint = p + calibration;
    const Cxyz<float> u = UnitOrSelf(p - q);
    shiftedNominalPoint = q + calibration + u * static_cast<float>(inspectionOffset);
    deviationVector = m - shiftedNominalPoint;
    deviation = LengthOf(deviationVector);
    if (Dot(u, deviationVector) < 0)
        deviation = -deviation;
    displayPoint = q + u * static_cast<float>(deviation * zoomFactor);
    positive = deviation >= 0;
    inTolerance = underSizeTolerance <= deviation && deviation <= overSizeTolerance;
}

void CInspectionResult::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    WriteFloatPoint(archive, directionPoint);
    WriteFloatPoint(archive, nominalPoint);
    WriteFloatPoint(archive, measuredPoint);
    archive.WriteString(name);
    WriteFloatPoint(archive, deviationVector);
    archive.WriteValue(deviation);
    WriteFloatPoint(archive, displayPoint);
    WriteFlag(archive, positive);
    WriteFlag(archive, inTolerance);
    WriteFloatPoint(archive, shiftedDirectionPoint);
    WriteFloatPoint(archive, shiftedNominalPoint);
}

void CInspectionResult::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    ReadTessGeometryPart(archive);
    directionPoint = ReadFloatPoint(archive);
    nominalPoint = ReadFloatPoint(archive);
    measuredPoint = ReadFloatPoint(archive);
    archive.ReadString(name);
    deviationVector = ReadFloatPoint(archive);
    archive.ReadValue(deviation);
    displayPoint = ReadFloatPoint(archive);
    if (version == 1) {
        double retired[2] = {0, 0};
        archive.ReadValue(retired[0]).ReadValue(retired[1]);
    }
    positive = ReadFlag(archive);
    inTolerance = ReadFlag(archive);
    if (version == kClassVersion) {
        shiftedDirectionPoint = ReadFloatPoint(archive);
        shiftedNominalPoint = ReadFloatPoint(archive);
    } else {
        shiftedDirectionPoint = directionPoint;
        shiftedNominalPoint = nominalPoint;
    }
}

Cxyz<float> CInspectionVector::PointAtDistance(double d) const
{
    const Cxyz<float> u = UnitOrSelf(start - end);
    return end + u * static_cast<float>(d);
}

void CInspectionVector::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    WriteFloatPoint(archive, start);
    WriteFloatPoint(archive, end);
    archive.WriteString(name);
    WriteFlag(archive, hasMarkers);
    WriteFloatPoint(archive, firstMarker);
    WriteFloatPoint(archive, secondMarker);
    archive.WriteValue(markerRadius);
    WriteFlag(archive, onCircle);
    WriteFloatPoint(archive, circleCentre);
    archive.WriteValue(circleAxis.x).WriteValue(circleAxis.y).WriteValue(circleAxis.z);
    archive.WriteValue(circleRadius);
}

void CInspectionVector::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessGeometryPart(archive);
    start = ReadFloatPoint(archive);
    end = ReadFloatPoint(archive);
    archive.ReadString(name);
    hasMarkers = ReadFlag(archive);
    firstMarker = ReadFloatPoint(archive);
    secondMarker = ReadFloatPoint(archive);
    archive.ReadValue(markerRadius);
    onCircle = ReadFlag(archive);
    circleCentre = ReadFloatPoint(archive);
    archive.ReadValue(circleAxis.x).ReadValue(circleAxis.y).ReadValue(circleAxis.z);
    archive.ReadValue(circleRadius);
}

Cxyz<float> CDatumPoint::AxisEnd(const Cxyz<float>& axis) const
{
    const float length = CRegistrySettings::Instance().ReadFloat(RegistryKeys().axesOptions,
                                                                 "Length", kDefaultAxisLength);
    return origin + axis * static_cast<float>(length * scale);
}

void CDatumPoint::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    WriteFloatPoint(archive, origin);
    WriteFloatPoint(archive, xAxis);
    WriteFloatPoint(archive, yAxis);
    WriteFloatPoint(archive, zAxis);
    archive.WriteValue(scale);
}

void CDatumPoint::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    ReadTessGeometryPart(archive);
    origin = ReadFloatPoint(archive);
    xAxis = ReadFloatPoint(archive);
    yAxis = ReadFloatPoint(archive);
    zAxis = ReadFloatPoint(archive);
    archive.ReadValue(scale);
}
