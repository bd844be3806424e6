#include "Machining/Tools/ToolGeometry.h"

#include <cmath>
#include <vector>

#include "Core/Exceptions.h"
#include "Core/Messages.h"
#include "Core/RotationAngles.h"
#include "Database/EntityArchive.h"
#include "Database/EntityHelpers.h"
#include "Tessellation/TessGeometryBase.h"

namespace {
// Flute top and shank within this of each other count as one diameter.
constexpr float kShankMatch = 0.001f;  // mm, compared in single precision
constexpr std::int32_t kShankRotationOnly = 999;
constexpr std::int32_t kKindNone = 0;
constexpr std::int32_t kKindRotationOnly = 4;

// -1 when the flank at the flute top is wider than the shank, 0 when they
// match, 1 when it is narrower.
std::int32_t ShankClass(const CLegacyToolRecord& r)
{
    double x = r.radius;
    if (r.taperAngle != 0) {
        const double s = std::sin(r.taperAngle);
        const double c = std::cos(r.taperAngle);
        // The flank leaves the corner arc at its tangent point and rises at
        // the taper angle up to the flute length.
        const double tangentRadius = r.radius - r.cornerRadius + r.cornerRadius * c;
        const double tangentHeight = r.cornerRadius - r.cornerRadius * s;
        x = tangentRadius + (r.fluteLength - tangentHeight) * s / c;
    }
    const float half = static_cast<float>(r.shankDiameter / 2);
    if (std::fabs(static_cast<float>(x) - half) < kShankMatch)
        return 0;
    return x > r.shankDiameter / 2 ? -1 : 1;
}
}  // namespace

void WriteRealList(EntityArchive& archive, const RealList& list)
{
    archive.WriteValue(static_cast<std::int32_t>(list.IsSorted() ? 1 : 0));
    WriteRealArray(archive, list.Elements());
}

void ReadRealList(EntityArchive& archive, RealList& list)
{
    std::int32_t sorted = 0;
    archive.ReadValue(sorted);
    std::vector<double> values;
    ReadRealArray(archive, values);
    list.Clear();
    list.SetSorted(false);
    for (const double value : values)
        list.Add(value);
    list.SetSorted(sorted != 0);
}

void CToolGeometry::Init(double cornerRadius, double diameter, double taperAngle, double radius,
                         double fluteLength, const RealList& body, const RealList& holder,
                         double thicknessXY, double thicknessZ, double extraValue)
{
    ToolCornerRadius = cornerRadius;
    ToolCutterDiameter = diameter;
    ToolTaperAngle = taperAngle;
    CutterRadius = radius;
    ToolFluteLength = fluteLength;
    ToolBodyDefinition = body;
    ToolHolderDefinition = holder;
    ToolThicknessXY = thicknessXY;
    ToolThicknessZ = thicknessZ;
    ToolExtraValue = extraValue;
}

void CToolGeometry::FromLegacyRecord(const CLegacyToolRecord& record)
{
    RealList body(false);
    for (const double value : {record.shankDiameter, 0.0, record.shankDiameter,
                               record.overallLength - record.fluteLength})
        body.Add(value);
    Init(record.cornerRadius, record.diameter, record.taperAngle, record.radius, record.fluteLength,
         body, record.holderDefinition, record.thicknessXY, record.thicknessZ, record.extraValue);
}

bool CToolGeometry::IsSameTool(const CToolGeometry& other) const
{
    return ToolCornerRadius == other.ToolCornerRadius &&
           ToolCutterDiameter == other.ToolCutterDiameter &&
           ToolTaperAngle == other.ToolTaperAngle && CutterRadius == other.CutterRadius &&
           ToolFluteLength == other.ToolFluteLength && ToolThicknessXY == other.ToolThicknessXY &&
           ToolThicknessZ == other.ToolThicknessZ &&
           ToolBodyDefinition.Elements() == other.ToolBodyDefinition.Elements();
}

void CToolGeometry::Save(EntityArchive& archive) const
{
    archive.WriteValue(kClassVersion);
    archive.WriteValue(ToolCornerRadius).WriteValue(ToolCutterDiameter).WriteValue(ToolTaperAngle);
    archive.WriteValue(CutterRadius).WriteValue(ToolFluteLength);
    WriteRealList(archive, ToolBodyDefinition);
    WriteRealList(archive, ToolHolderDefinition);
    archive.WriteValue(ToolThicknessXY).WriteValue(ToolThicknessZ).WriteValue(ToolExtraValue);
}

void CToolGeometry::Load(EntityArchive& archive)
{
    ReadClassVersion(archive, {kClassVersion});
    archive.ReadValue(ToolCornerRadius).ReadValue(ToolCutterDiameter).ReadValue(ToolTaperAngle);
    archive.ReadValue(CutterRadius).ReadValue(ToolFluteLength);
    ReadRealList(archive, ToolBodyDefinition);
    ReadRealList(archive, ToolHolderDefinition);
    archive.ReadValue(ToolThicknessXY).ReadValue(ToolThicknessZ).ReadValue(ToolExtraValue);
}

void CLegacyToolRecord::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, 3});
    archive.ReadValue(cornerRadius).ReadValue(diameter).ReadValue(taperAngle).ReadValue(radius);
    archive.ReadValue(fluteLength).ReadValue(shankDiameter);
    if (version >= 2)
        archive.ReadValue(shankClass);
    archive.ReadValue(overallLength);
    double angles[3] = {0, 0, 0};
    archive.ReadValue(angles[0]).ReadValue(angles[1]);
    if (version >= 2)
        archive.ReadValue(angles[2]);
    ReadRealList(archive, holderDefinition);
    ReadRealList(archive, secondList);
    // Archives of the related product line (those whose reader skips that
    // line's unknown types and logs message 43) keep one thickness for both
    // directions in version 3 as in the versions before it.
    archive.ReadValue(thicknessXY);
    if (version == 3 && !archive.SkipsUnrecognizedTypes())
        archive.ReadValue(thicknessZ);
    else
        thicknessZ = thicknessXY;
    archive.ReadValue(extraValue).ReadValue(kind);
    if (version >= 2) {
        rotation[0] = angles[0], rotation[1] = angles[1], rotation[2] = angles[2];
        return;
    }
    // The first records kept two angles and no shank class.
    if (kind == kKindNone)
        return;
    const SAngleTriple triple = CompleteAngleTriple(angles[0], angles[1]);
    rotation[0] = triple.a, rotation[1] = triple.b, rotation[2] = triple.c;
    shankClass = kind == kKindRotationOnly ? kShankRotationOnly : ShankClass(*this);
}
