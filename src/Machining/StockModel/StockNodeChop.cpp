/*
 * Lowers one grid node to the deepest cut that a list of tool sets makes at its point, and records
 * the class of the tool and the surface direction there. Each set is chopped against the lowest
 * height so far, which is held in double precision and written back once at the end.
 */
#include <cmath>

#include "Machining/StockModel/PackDirection.h"
#include "Machining/StockModel/StockModel.h"
#include "Machining/ToolBoxSet/ToolBoxSet.h"
#include "Machining/ToolBoxSet/ToolChopPos.h"

namespace {
// The height of the top of the cutter's cutting part: the end of its last
// cutting outline segment, 0 for a cutter without an outline.
double ShaftReferenceHeight(const CCutter& cutter)
{
    const std::uint64_t count = cutter.cuttingSegmentCount;
    if (count == 0 || count > cutter.outline.size())
        return 0;
    return cutter.outline[static_cast<std::size_t>(count - 1)].y1;
}
}  // namespace

void SStockNode::ChopByToolSets(float& z, float& topZ, SampleAttribute& attribute, float x, float y,
                                const std::vector<SStockToolSet>& sets, float floor)
{
    double best = z;
    double top = topZ;
    const ToolBoxSet* winner = nullptr;
    Cxyz<double> normal{0, 0, 0};
    const Quaternion identity{0, 0, 0, 1};
    for (const SStockToolSet& entry : sets) {
        if (!entry.set)
            continue;
        ToolBoxSet& set = *entry.set;
        const CCutter cutter = set.GetCutter();
        CToolChopPos chop(x, y, best, cutter, set.chordTolerance);
        chop.ChopToolBoxSet(set, identity);
        // Strictly lower, so at equal heights the earlier set keeps the node.
        if (chop.height < best) {
            best = chop.height;
            winner = &set;
            normal = chop.vector;
        }
        // The chop keeps one height, which is also where the cutter's shaft
        // starts from.
        const double shaft = chop.height + ShaftReferenceHeight(cutter);
        if (shaft < top)
            top = shaft;
        // A cut through the floor leaves a flat bottom: with floor 2, a cut at 1.5 becomes 2 with
        // its normal straight up, and a top of 1.8 is raised to 2 as well.
        if (best < floor) {
            best = floor;
            normal = {0, 0, 1.0};
            if (top < floor)
                top = floor;
        }
    }
    // Without a cut nothing is written back, not even a lowered top.
    if (!winner)
        return;
    z = static_cast<float>(best);
    topZ = static_cast<float>(top);
    attribute.SetToolClass(
        static_cast<std::uint8_t>(winner->toolClass & SampleAttribute::kClassMask));
    const double length =
        std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // A zero normal stays zero instead of being divided by zero.
    const double divisor = length == 0 ? 1.0 : length;
    const std::array<std::uint8_t, 3> packed =
        PackDirection({normal.x / divisor, normal.y / divisor, normal.z / divisor});
    for (int i = 0; i < 3; ++i)
        attribute.normal[i] = packed[static_cast<std::size_t>(i)];
}
