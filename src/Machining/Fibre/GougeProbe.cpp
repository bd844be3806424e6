#include "Machining/Fibre/GougeProbe.h"

#include <algorithm>

#include "Machining/Tools/Cutter.h"

namespace {
// Clearance added round the tool's widest radius (mm).
constexpr double kBoxMargin = 0.1;
}  // namespace

CGougeProbe::CGougeProbe(std::shared_ptr<IGougeBoxSet> boxSetHolder, CEntityKey surfaceKey,
                         const CCutter& toolShape, double probeDistance, const float (&probeBox)[7],
                         double probeOffset)
    : surfaces(surfaceKey), cornerRadius(toolShape.cornerRadius), radius(toolShape.radius),
      distance(probeDistance), boxSet(std::move(boxSetHolder)), offset(probeOffset)
{
    std::copy(std::begin(probeBox), std::end(probeBox), box);
    double widest = toolShape.radius;
    for (const CCutterProfileRow& row : toolShape.profile)
        widest = std::max(widest, row.radius);
    for (const CCutterOutlineSegment& s : toolShape.outline)
        widest = std::max({widest, s.x0, s.x1});
    const auto grow = static_cast<float>(widest + kBoxMargin);
    box[1] -= grow;
    box[2] += grow;
    box[3] -= grow;
    box[4] += grow;

    float extent[7];
    boxSet->Extent(extent);
    const double c = boxSet->ReferenceHeight() - (offset + 1);
    box[5] = static_cast<float>(c - 1);
    box[6] = static_cast<float>(std::max(c, static_cast<double>(extent[6])) + 1);

    CCutter cutter;
    cutter.InitFromRadii(radius, cornerRadius);
    boxSet->Prepare(cutter, box, static_cast<float>(distance));
}

std::pair<std::uint8_t, double> CGougeProbe::Probe(const Cxyz<double>& position,
                                                   const CCutter& first, const CCutter& second,
                                                   double offsetB) const
{
    const double start = position.z - (offset - offsetB);
    const double d1 = boxSet->Drop(first, position.x, position.y, start) - start;
    if (d1 <= 0)
        return {0, 0};
    const double d2 = boxSet->Drop(second, position.x, position.y, start) - start;
    return {d1 != d2 ? 2 : 1, std::max(d1, d2)};
}
