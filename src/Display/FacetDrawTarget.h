#pragma once
#include <cstdint>

#include "Core/Cxyz.h"

// The drawing primitives that the parameter-space views and the trim-curve
// walks need beside the lines of CTessDisplayDrawBase: filled triangles,
// helix and arc pieces, and the line-end mode. A drawing target that draws
// them implements this too; the views draw only their lines on a target
// that does not.
class IFacetDrawTarget
{
public:
    static constexpr std::int32_t kTriangles = 0x0004;  // GL_TRIANGLES

    virtual ~IFacetDrawTarget() = default;

    virtual void DrawTriangle(const Cxyz<float>& a, const Cxyz<float>& b, const Cxyz<float>& c,
                              std::int32_t mode, std::int32_t element) = 0;
    // A piece of helix: an arc in a plane parallel to XY whose height runs
    // linearly from start to end.
    virtual void DrawArc(bool clockwise, const Cxyz<float>& start, const Cxyz<float>& centre,
                         const Cxyz<float>& end, bool continuing, std::int32_t element) = 0;
    // An arc in a vertical plane, the upper half when sense is set.
    virtual void DrawVerticalArc(bool sense, const Cxyz<double>& start, const Cxyz<double>& centre,
                                 const Cxyz<double>& end, bool continuing,
                                 std::int32_t element) = 0;
    // 0 no arrow heads, 1 one where a strip ends, 2 one after every segment.
    virtual void SetArrowMode(std::int32_t mode) = 0;
};
