#pragma once
#include <cstdint>

#include "Core/Cxyz.h"
#include "Core/ValueList.h"
#include "Geometry/FloatBox.h"
#include "Machining/Tools/Cutter.h"
#include "Machining/Tools/ToolGeometry.h"

class CMeasureVectorRange;

// One outline of a tool: its (radius, height) segments from the cutter
// outline builder, the builder's count of cutting segments, and the box of
// the outline turned about the tool axis.
struct SToolOutline
{
    CutterOutline segments;
    std::uint64_t cuttingSegmentCount = 0;
    FloatBox box;
};

// The tool a toolpath collection shows: its tool geometry, the outlines of
// the body alone, with the holder and with an extra list, and the cutter
// over the holder outline with its offset form. A plain value; the outline
// vectors live on the private heap of the thread that built it.
class CToolShape
{
public:
    // Draw styles of MeasureExtent.
    static constexpr std::int32_t kStylePosition = 1;
    static constexpr std::int32_t kStyleCross = 3;

    // Not valid: an empty geometry, outlines and default cutters.
    CToolShape();

    // The shape of the geometry, its diameter and radius reduced by the
    // excess of the XY over the Z thickness (never below 0); a bad outline
    // value raises "Bad input data." as the outline builder does.
    static CToolShape Build(const CToolGeometry& geometry, const RealList& extraDefinition);

    // The box of the outline turned about the tool axis, always holding the
    // origin.
    static void OutlineBox(FloatBox& box, const CutterOutline& outline);

    // Measures the body, holder and extra outlines at the position along the
    // tool axis, each by its style: 1 the position, 3 a cross of half-size
    // 1 across X and Y, 11, 13, 14 and 17 the outline as a body of
    // revolution, any other nothing. The measure's rotation and count are
    // reset first.
    void MeasureExtent(CMeasureVectorRange& measure, std::int32_t bodyStyle,
                       std::int32_t holderStyle, std::int32_t extraStyle,
                       const Cxyz<double>& position, const Cxyz<double>& axis) const;

    bool IsValid() const { return m_valid; }
    const CToolGeometry& GetToolGeometry() const { return m_toolGeometry; }
    const SToolOutline& GetBodyOutline() const { return m_bodyOutline; }
    const SToolOutline& GetHolderOutline() const { return m_holderOutline; }
    const SToolOutline& GetExtraOutline() const { return m_extraOutline; }
    const CCutter& GetCutter() const { return m_cutter; }
    const CCutter& GetOffsetCutter() const { return m_offsetCutter; }

private:
    void MeasureOutline(CMeasureVectorRange& measure, std::int32_t style,
                        const SToolOutline& outline, const Cxyz<double>& position,
                        const Cxyz<double>& axis) const;

    bool m_valid = false;
    CToolGeometry m_toolGeometry;
    SToolOutline m_bodyOutline;
    SToolOutline m_holderOutline;
    SToolOutline m_extraOutline;
    CCutter m_cutter;
    CCutter m_offsetCutter;
    float m_crossSize = 1.0f;
};

// A tool outline as a body of revolution about the axis at the position:
// eleven rings at heights 0, c, ... 10c along the axis (c a tenth of the
// corner radius plus the outline's last height), each four points at the
// outline's radius at that height across the axis, or the axis point alone
// where that radius is below 0.0001.
void MeasureToolOutline(CMeasureVectorRange& measure, double cornerRadius,
                        const CutterOutline& outline, const Cxyz<double>& position,
                        const Cxyz<double>& axis);
