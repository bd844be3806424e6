#pragma once
#include <cstdint>

#include "Display/EvaTessBase.h"

class CTessSimpleCurve;
class CTessPCurve;

// Draws a tessellated curve's pass as lines, helices and arcs in three
// dimensions through the drawing target, in one strip that break vertices
// interrupt, and hands the same geometry to point visitors. Short-lived, one
// thread.
class EvaTessSimpleCurve : public EvaTessBase
{
public:
    // An entity that is not a tessellated curve raises 5726.
    EvaTessSimpleCurve(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                       std::int32_t depth);
    EvaTessSimpleCurve(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                       std::int32_t secondaryMode, std::int32_t depth);

    // Whatever the display mode.
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    void VisitPoints(CPointVisitor& visitor) override;

protected:
    const CTessSimpleCurve* m_curve = nullptr;
};

// A curve on a surface: in display mode 4 its 3D curve, in any other its
// (u, v) curve at height 0, with an arrow head on every segment in mode 9.
// Visits follow the primary mode.
class EvaTessPCurve : public EvaTessSimpleCurve
{
public:
    // An entity that is not a curve on a surface raises 5726.
    EvaTessPCurve(CEntityDatabase& database, const CEntityKey& key, const Quaternion& rotation,
                  std::int32_t depth);
    EvaTessPCurve(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                  std::int32_t secondaryMode, std::int32_t depth);

    void Draw(CTessDisplayDrawBase& context, float scale) override;
    void VisitPoints(CPointVisitor& visitor) override;

    static constexpr std::int32_t kSpaceCurveMode = 4;
    static constexpr std::int32_t kArrowedMode = 9;

private:
    const CTessPCurve* m_pcurve = nullptr;
};
