/*
 * Builds a gouge test in one call: a box set evaluator is made from the tessellations and the
 * rotation, wrapped as surfaces and given to a probe that the returned object holds by value. Each
 * later Drop passes its point, cutters and tolerance to that probe and returns the kind and depth
 * it answers with.
 */
#include "Machining/BoxSet/BoxSetGougeChecks.h"

#include "Machining/BoxSet/BoxSetFibreSurfaces.h"
#include "Machining/Fibre/GougeProbe.h"

namespace {
class CBoxSetGougeTest final : public IGougeTest
{
public:
    CBoxSetGougeTest(std::shared_ptr<IGougeBoxSet> surfaces, CEntityKey key, const CCutter& tool,
                     double boxWidth, const float (&box)[7], double axialThickness)
        : m_probe(std::move(surfaces), key, tool, boxWidth, box, axialThickness)
    {
    }

    std::pair<std::int32_t, double> Drop(const Cxyz<double>& point, const CCutter& tool,
                                         const CCutter& tip, double tolerance) const override
    {
        const auto [kind, depth] = m_probe.Probe(point, tool, tip, tolerance);
        return {kind, depth};
    }

private:
    CGougeProbe m_probe;
};
}  // namespace

std::unique_ptr<IGougeTest> MakeBoxSetGougeTest(CEntityDatabase& database, CEntityKey tessellations,
                                                const Quaternion& rotation, const CCutter& tool,
                                                double boxWidth, const FloatBox& extents,
                                                double axialThickness)
{
    EvaluatorHolder<EvaBoxSet> holder;
    holder.Assign(std::make_unique<EvaBoxSet>(database, tessellations, rotation, 0));
    // The order is fixed by position alone: the count first, then low and high for x, y and z in
    // turn. A swapped pair would still compile, since all seven are plain floats.
    const float box[7] = {static_cast<float>(extents.count),
                          extents.xmin,
                          extents.xmax,
                          extents.ymin,
                          extents.ymax,
                          extents.zmin,
                          extents.zmax};
    return std::make_unique<CBoxSetGougeTest>(std::make_shared<CBoxSetGougeSurfaces>(holder),
                                              tessellations, tool, boxWidth, box, axialThickness);
}
