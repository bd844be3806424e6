#pragma once
#include <cstdint>
#include <vector>

#include "Core/Cxyz.h"
#include "Display/EvaTessBase.h"
#include "Geometry/GridC.h"

class CInspectionVector;

// The display evaluator of an inspection vector: the vector as a two-point
// polyline, its marker spheres when it has them (element 2) and its
// inspection circle when it lies on one (element 1). One thread.
class EvaInspectionVector : public EvaTessBase
{
public:
    // An entity that is not an inspection vector raises 5726.
    EvaInspectionVector(CEntityDatabase& database, const CEntityKey& key, std::int32_t primaryMode,
                        std::int32_t secondaryMode, std::int32_t depth);

    void Draw(CTessDisplayDrawBase& context, float scale) override;
    // The two points, then the markers; the circle is not visited.
    void VisitPoints(CPointVisitor& visitor) override;

private:
    const CInspectionVector* m_vector = nullptr;
    std::vector<Cxyz<float>> m_points;
    GridC m_grid;
};
