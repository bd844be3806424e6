#pragma once
#include <cstdint>

#include "Core/ValueList.h"

class EntityArchive;

// The larger tool record of older archives, read only to be turned into a
// tool geometry. Lengths in millimetres, angles in radians.
struct CLegacyToolRecord
{
    // Versions 1 to 3, else 5712.
    void Load(EntityArchive& archive);

    double cornerRadius = 0;
    double diameter = 0;
    double taperAngle = 0;
    double radius = 0;
    double fluteLength = 0;
    double shankDiameter = 0;
    // -1 flute top wider than the shank, 0 equal, 1 narrower; 999 rotation only.
    std::int32_t shankClass = 0;
    double overallLength = 0;
    double rotation[3] = {0, 0, 0};
    RealList holderDefinition;
    RealList secondList;  // not part of a tool geometry
    double thicknessXY = 0;
    double thicknessZ = 0;
    double extraValue = 0;
    std::int32_t kind = 0;  // 0 nothing, 4 a rotation without tool, else a tool
};

// The compact description of the tool that made a set of passes, which
// boundary and passes collections keep with themselves. Lengths in
// millimetres, angles in radians. A plain value; copy freely.
struct CToolGeometry
{
    static constexpr std::int32_t kClassVersion = 1;

    void Init(double cornerRadius, double diameter, double taperAngle, double radius,
              double fluteLength, const RealList& body, const RealList& holder, double thicknessXY,
              double thicknessZ, double extraValue);
    // The shank becomes the body: diameter D from the flute top up to the
    // overall length.
    void FromLegacyRecord(const CLegacyToolRecord& record);
    // Same numbers and body, exactly; holders and the extra value may differ.
    bool IsSameTool(const CToolGeometry& other) const;

    void Save(EntityArchive& archive) const;
    void Load(EntityArchive& archive);  // version 1 only, else 5712

    double ToolCornerRadius = 0;
    double ToolCutterDiameter = 0;
    double ToolTaperAngle = 0;
    double CutterRadius = 0;
    double ToolFluteLength = 0;
    RealList ToolBodyDefinition;    // (diameter, height) pairs
    RealList ToolHolderDefinition;  // (diameter, height) pairs
    double ToolThicknessXY = 0;
    double ToolThicknessZ = 0;
    double ToolExtraValue = 0;
};

// A real list as its 32-bit sorted flag and its values (an 8-byte count on
// writing, the stream's count width on reading).
void WriteRealList(EntityArchive& archive, const RealList& list);
void ReadRealList(EntityArchive& archive, RealList& list);
