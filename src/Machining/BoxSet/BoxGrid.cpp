#include "Machining/BoxSet/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kRangeStart = 99999.99f;
constexpr float kRangeEnd = -8.88888e28f;
constexpr std::int32_t kBoxSet = 6;
}  // namespace

CBoxGrid::CBoxGrid() : xmin(kRangeStart), xmax(kRangeEnd), ymin(kRangeStart), ymax(kRangeEnd)
{
    box.count = 0;
    box.xmin = box.ymin = box.zmin = kRangeStart;
    box.xmax = box.ymax = box.zmax = kRangeEnd;
}

void CBoxGrid::InitFromBoundaries(const std::vector<float>& xBoundaries,
                                  const std::vector<float>& yBoundaries,
                                  const std::pair<float, float>& heightRange)
{
    nx = static_cast<std::int32_t>(xBoundaries.size()) - 1;
    ny = static_cast<std::int32_t>(yBoundaries.size()) - 1;
    // An empty list would leave no first boundary to read: it gives no
    // cells, like a single boundary.
    if (nx <= 0 || ny <= 0)
        return;
    count = nx * ny;
    xmin = xBoundaries.front();
    xmax = xBoundaries.back();
    ymin = yBoundaries.front();
    ymax = yBoundaries.back();
    box.count = kBoxSet;
    box.xmin = static_cast<float>(xmin);
    box.xmax = static_cast<float>(xmax);
    box.ymin = static_cast<float>(ymin);
    box.ymax = static_cast<float>(ymax);
    box.zmin = heightRange.first;
    box.zmax = heightRange.second;
    flagA = flagB = 0;
    for (const float x : xBoundaries)
        xBounds.push_back(x);
    for (const float y : yBoundaries)
        yBounds.push_back(y);
    const double dy = (ymax - ymin) / ny, dx = (xmax - xmin) / nx;
    cellDiagonal = std::sqrt(dy * dy + dx * dx);
    tolerance = std::min(0.02 * cellDiagonal, 0.01);
}
