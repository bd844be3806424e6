#pragma once
#include <algorithm>

#include "Core/Cxyz.h"

// The least and greatest of a facet's corners along each axis, in floats.
struct SFacetBounds
{
    float low[3], high[3];
};

inline SFacetBounds FacetBounds(const Cxyz<float>& p1, const Cxyz<float>& p2, const Cxyz<float>& p3)
{
    const auto least = [](float u, float v, float w) { return std::min(std::min(u, v), w); };
    const auto most = [](float u, float v, float w) { return std::max(std::max(u, v), w); };
    return {{least(p1.x, p2.x, p3.x), least(p1.y, p2.y, p3.y), least(p1.z, p2.z, p3.z)},
            {most(p1.x, p2.x, p3.x), most(p1.y, p2.y, p3.y), most(p1.z, p2.z, p3.z)}};
}
