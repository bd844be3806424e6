#include "Machining/ToolBoxSet/LoopInteriorMeasure.h"

#include <cstdint>

#include "Geometry/MsArray.h"
#include "Machining/ToolBoxSet/ToolBoxSetMeasures.h"
#include "Machining/ToolBoxSet/ToolBoxSetRaw.h"

namespace {
// Chord height (mm) of the loops' arcs in the cells, and the cells' margin.
constexpr double kChordTolerance = 0.01;
constexpr float kCellMargin = 1.0f;
// How far the nearest-distance part looks (mm); only the sign is read.
constexpr double kReach = 1000;

class CToolBoxSetLoopInteriorMeasure final : public ILoopInteriorMeasure
{
public:
    CToolBoxSetLoopInteriorMeasure(const FMsArray& points, std::span<const FGridC> grids)
        : m_set(points, grids.data(), static_cast<std::uint32_t>(grids.size()), kChordTolerance,
                true, true, true),
          m_gridCount(static_cast<std::int64_t>(grids.size()))
    {
        // A pass of empty grids has no region: its set stays unbuilt, read
        // element by element over the rows the caller keeps, with no warning.
        if (m_set.region.count != 0)
            m_set.BuildToolBoxSetRoundEverything(false, -1, kCellMargin);
    }

    double MeasureGridInteriorDistance2D(std::size_t gridIndex, const Cxy<double>& point) override
    {
        // The identifiers are row + rows x position: the row picks the grid.
        return ::MeasureGridNInteriorDistance2D(point.x, point.y, kReach, m_set, m_gridCount,
                                                static_cast<std::int64_t>(gridIndex));
    }

private:
    ToolBoxSetRaw m_set;
    std::int64_t m_gridCount;
};
}  // namespace

std::unique_ptr<ILoopInteriorMeasure>
MakeToolBoxSetLoopInteriorMeasure(const FMsArray& points, std::span<const FGridC> grids)
{
    return std::make_unique<CToolBoxSetLoopInteriorMeasure>(points, grids);
}
