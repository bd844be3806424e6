#include "Tessellation/DrillingData.h"

#include "Core/DecimalSettings.h"
#include "Core/MessageTable.h"
#include "Core/NumberText.h"
#include "Database/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityDatabase.h"
#include "Tessellation/CompositeHoleShape.h"
#include "Tessellation/TessellationMessages.h"

namespace {
Cxyz<double> ReadSinglePoint(EntityArchive& archive)
{
    const Cxyz<float> p = ReadFloatPoint(archive);
    return {p.x, p.y, p.z};
}

Cxyz<double> ReadDoublePoint(EntityArchive& archive)
{
    Cxyz<double> p;
    archive.ReadValue(p.x).ReadValue(p.y).ReadValue(p.z);
    return p;
}

void WriteDoublePoint(EntityArchive& archive, const Cxyz<double>& p)
{
    archive.WriteValue(p.x).WriteValue(p.y).WriteValue(p.z);
}
}  // namespace

void CDrillingData::Save(EntityArchive& archive)
{
    archive.WriteValue(kClassVersion);
    WriteTessGeometryPart(archive);
    archive.WriteKey(shapeKey);
    WriteDoublePoint(archive, position);
    WriteDoublePoint(archive, axis);
    archive.WriteValue(static_cast<std::int32_t>(throughHole ? 1 : 0));
}

void CDrillingData::Load(EntityArchive& archive)
{
    const std::int32_t version = ReadClassVersion(archive, {1, 2, kClassVersion});
    ReadTessGeometryPart(archive);
    if (version == kClassVersion) {
        archive.ReadKey(shapeKey);
        position = ReadDoublePoint(archive);
        axis = ReadDoublePoint(archive);
        std::int32_t through = 0;
        archive.ReadValue(through);
        throughHole = through != 0;
        return;
    }
    const Cxyz<double> readPosition = ReadSinglePoint(archive);
    Cxyz<double> readAxis;
    double length = 0, top = 0, bottom = 0;
    if (version == 2) {
        readAxis = ReadSinglePoint(archive);
        archive.ReadValue(length).ReadValue(top).ReadValue(bottom);
    }
    SetPosition(readPosition, readAxis, false);
    SetShape(length, top, bottom);
}

void CDrillingData::GetReferencedKeys(MSet<CEntityKey>& keys)
{
    CTessGeometryBase::GetReferencedKeys(keys);
    if (shapeKey != kNoEntity)
        keys.Add(shapeKey);
}

void CDrillingData::SetPosition(const Cxyz<double>& newPosition, const Cxyz<double>& newAxis,
                                bool through)
{
    position = newPosition;
    axis = newAxis;
    throughHole = through;
    const int decimals = DecimalPlaces.load();
    const CString name =
        MessageText(kMsgDrillingDataName, FormatLength(position.x, decimals, DecimalSymbol).c_str(),
                    FormatLength(position.y, decimals, DecimalSymbol).c_str(),
                    FormatLength(position.z, decimals, DecimalSymbol).c_str());
    CEntityAttributesHolderW attributes(*this);
    attributes->SetName(name);
}

void CDrillingData::SetShape(double length, double topDiameter, double bottomDiameter)
{
    shapeKey = GetDatabase()->FindCompositeHoleShape(
        HoleShapeKey({length}, {topDiameter}, {bottomDiameter}));
}
