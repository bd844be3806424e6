#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Display/EvaTessBase.h"
#include "Templates/EntityHolder.h"

class CCompositeHoleShape;
class CDrillingData;

// The render style of drilling data, the setting "DrillingDataRenderStyle"
// under Options\Graphics: 1 (the default) outlines the sections, 2 draws
// them solid, every other value draws only the hole's top and axis.
std::int32_t DrillingDataRenderStyle();

// The display evaluator of drilling data: the hole's top as a marker of
// constant size on screen, its axis, and the sections of its shape in the
// render style. The points of the sections (the top, then the bottom of each
// section down the axis) are worked out once. Holds the drilling data and
// their shape for reading for its life, which blocks writers of the shape
// meanwhile; one thread.
class EvaDrillingData : public EvaTessBase
{
public:
    // An entity that is not drilling data raises 5726; a shape key that
    // names nothing 5718, one that names another class 5726.
    EvaDrillingData(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                    std::int32_t secondaryMode, std::int32_t depth);
    ~EvaDrillingData() override;

    // The element colour is 2 for a through hole, 1 for a blind one.
    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // The top, then the bottom of the hole ((0, 0, 0) without sections).
    void VisitPoints(CPointVisitor& visitor) override;

    const std::vector<Cxyz<double>>& GetSectionPoints() const { return m_sectionPoints; }

private:
    const CDrillingData* m_drillingData = nullptr;
    std::vector<Cxyz<double>> m_sectionPoints;
    bool m_throughHole = false;
    CEntityHolderR<CCompositeHoleShape> m_shape;
};
